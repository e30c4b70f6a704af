// The distance and bearing text between two positions; see distance_bearing_text.h. Route hover texts
// call it on the user-interface thread.
#include "model/fields/distance_bearing_text.h"

#include <cmath>
#include <cstdio>
#include <exception>

#include "base/program_language.h"
#include "geodesy/distances.h"
#include "geodesy/units.h"
#include "model/fields/field_catalogue.h"
#include "model/fields/field_ids.h"

namespace {

// Language texts: distance {E7}, slope distance {I167}, the bearing's closing text {E97}.
constexpr int kTextoDistancia = 7;
constexpr int kTextoDistanciaInclinada = 167;
constexpr int kTextoFinRumbo = 97;
// Altitudes below this are no altitude in the slope distance.
constexpr double kAltitudMinima = -950.0;
constexpr const char* kFinLinea = "\r\n";

const char* Texto(const char* seccion, int n) {
    const char* t = Texto_Idioma_Seccion(seccion, n);
    return t != nullptr ? t : "";
}

void AnyadeLongitud(DString& texto, double metros) {
    TEnumUnidades unidad{};
    DString valor;
    Unidades().Convierte_a_Longitud_Oportuna(metros, unidad, valor, true, 0, true);
    texto << valor;
}

double Altitud(const TPuntoCoord& p) {
    return p.altitude < kAltitudMinima ? 0.0 : double(p.altitude);
}

} // namespace

void Texto_Distancia_Rumbo(const TPuntoCoord& a, const TPuntoCoord& b, DString& texto, double segunda) {
    try {
        const double distancia = a.Distancia(b, kDistanciaCirculoMaximo);
        texto << Texto("DezorOZI", kTextoDistancia) << "= ";
        AnyadeLongitud(texto, distancia);
        texto << kFinLinea;
        if (segunda <= 0.0) {
            const double dz = Altitud(a) - Altitud(b);
            segunda = std::sqrt(distancia * distancia + dz * dz);
        }
        texto << Texto("Vuelos", kTextoDistanciaInclinada) << "= ";
        AnyadeLongitud(texto, segunda);
        texto << kFinLinea;
        DString caption;
        Abreviacion_Campo(CAMPO_RUMBO_MOVIL, caption);
        float rumbo = a.Rumbo(b, false);
        if (rumbo < 0.0f) rumbo = 0.0f;
        char grados[16];
        std::snprintf(grados, sizeof grados, "%03d",
                      int(std::lround(Unidades().Convierte_a_Usuario(rumbo, MAG_ANGULO))));
        texto << caption << "=" << grados << Texto("DezorOZI", kTextoFinRumbo);
    } catch (const std::exception&) {
        // The text ends where the failure stopped it.
    }
}
