// Writes the program's default colour ramp file "default.hipcolrs": the tint table of elevations over
// 0 to 4000 m that the hypsometric ramp falls back to (graphics/color_ramp.h), through the ramp's own
// writer, so the shipped file is what the engine writes.
#include <cstdio>

#include "graphics/color_ramp.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.hipcolrs\n", argv[0]);
        return 2;
    }
    TColorVariableHipsometrico rampa;
    rampa.SetDefault();
    if (!rampa.Guarda(TStringNomFitx(argv[1]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
