// Writes the program's default colour ramp file "default.hipcolrs" through the ramp's own writer, so the
// shipped file is what the engine writes: the tint table of elevations with the stops of the ramp's class
// default (graphics/color_ramp.h: sea to -10 m, the coast at 1 m, then 1000, 2000, 3000 and 4000 m) in
// muted colours. The relief lies under the map: light, greyed tints leave the roads, labels and the position
// marker readable over it, and the hill shading drawn over the maps gives the ground its form. The class
// default (pure blue, green, yellow...) stays the fallback when no file can be read.
#include <cstdio>
#include <vector>

#include "graphics/color_ramp.h"

namespace {

// The stops: the value (fixed), then red, green, blue.
struct TParadaTinta {
    double valor;
    int r, g, b;
};
constexpr TParadaTinta kParadas[] = {
    {-10000.0, 80, 104, 140}, // the deep sea
    {-5000.0, 120, 150, 184}, //
    {-10.0, 190, 216, 234},   // shallow water, and the sea level itself up to the coast
    {1.0, 190, 216, 234},     //
    {1.001, 206, 222, 188},   // the coast: pale sage
    {1000.0, 228, 222, 188},  // pale beige
    {2000.0, 210, 192, 166},  // light brown
    {3000.0, 236, 232, 226},  // rock and snow
    {4000.0, 246, 248, 250},  //
};
// The range the stops cover (the ramp file keeps it; fixed stops do not follow it).
constexpr double kMinimo = 0.0, kMaximo = 4000.0;

// The ramp with the muted stops, set through the presets' own path.
class TRampaTintas : public TColorVariableHipsometrico {
public:
    TRampaTintas() {
        std::vector<TColorDeg> paradas;
        for (const TParadaTinta& p : kParadas) {
            TColorDeg d;
            d.color = TColorIG(p.r, p.g, p.b);
            d.valor_fijo = d.valor_calculado = p.valor;
            d.fijo = true;
            paradas.push_back(d);
        }
        Preset(paradas);
        SetRango(kMinimo, kMaximo);
    }
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.hipcolrs\n", argv[0]);
        return 2;
    }
    TRampaTintas rampa;
    if (!rampa.Guarda(TStringNomFitx(argv[1]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
