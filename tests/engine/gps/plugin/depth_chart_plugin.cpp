// A format plug-in library for the terrain query tests: it declares "nv2" files as charts and reads their
// depth fields at a point off Monaco's harbour. West of 7.4250 degrees it answers a depth area (shallow
// 2.5 m, deep 5.0 m), east of it a sounding of 12.5 m. A path holding "unreadable" fails, one holding
// "nodepth" answers fields without depth, and a request other than the chart query answers nothing.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "waypoints/waypoint_plugins.h"

namespace {

constexpr double kLonSonda = 7.4250;

void Campo(TPeticionDatosPlugIn* peticion, const char* nombre, const char* valor) {
    TRegistroBaliza r;
    r.nombre = nombre;
    r.descripcion = valor;
    peticion->recibe(peticion, 0, &r);
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) int32_t OrvanPlugIn_Version() {
    return 5;
}

__attribute__((visibility("default"))) int32_t OrvanPlugIn_Init(int32_t* bloque) {
    return bloque != nullptr ? 1 : 0;
}

__attribute__((visibility("default"))) void OrvanPlugIn_Close() {}

__attribute__((visibility("default"))) const char* OrvanPlugIn_GetTipoArchivos() {
    return "2|Test chart|nv2";
}

__attribute__((visibility("default"))) int32_t
OrvanPlugIn_Read_Data(const char* fichero, TPeticionDatosPlugIn* peticion, TRespuestaPlugIn* error) {
    if (fichero == nullptr || std::strstr(fichero, "unreadable") != nullptr) {
        error->asigna(error, "Test chart: unreadable");
        return 0;
    }
    double lon = 0.0, lat = 0.0, radio = 0.0;
    int modo = -1;
    const char* opciones = peticion->opciones != nullptr ? peticion->opciones : "";
    if (std::sscanf(opciones, "/posX=%lf /posY=%lf /rad=%lf /readMode=%d", &lon, &lat, &radio, &modo) != 4 ||
        radio != 15.0 || modo != 1)
        return 1;
    Campo(peticion, "EXT/navionics:POI/OBJNAM", "Port Hercule");
    if (std::strstr(fichero, "nodepth") != nullptr) return 1;
    if (lon < kLonSonda) {
        Campo(peticion, "EXT/navionics:POI/DRVAL2", "5.0");
        Campo(peticion, "EXT/navionics:POI/DRVAL1", "2.5");
    } else {
        Campo(peticion, "EXT/navionics:POI/VALDCO", "12.5");
    }
    return 1;
}

} // extern "C"
