// A format plug-in library for the waypoint tests, built three ways by ORVAN_PLUGIN_KIND:
//   1 declares "twp" files and hands their waypoints to the request's callback ("OrvanPlugIn_Read_Wpts2");
//   2 declares "twt" files and hands back the file's own bytes as waypoint text ("OrvanPlugIn_Read_Wpts");
//   3 declares "tnr" files and exports no waypoint reader.
// A path holding "unreadable" fails with the plug-in's own message.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "waypoints/waypoint_plugins.h"

#ifndef ORVAN_PLUGIN_KIND
#error "ORVAN_PLUGIN_KIND must be 1, 2 or 3"
#endif

#if ORVAN_PLUGIN_KIND != 3
namespace {

bool Ilegible(const char* fichero) {
    return fichero == nullptr || std::strstr(fichero, "unreadable") != nullptr;
}

} // namespace
#endif

extern "C" {

__attribute__((visibility("default"))) int32_t OrvanPlugIn_Version() {
    return 5;
}

__attribute__((visibility("default"))) int32_t OrvanPlugIn_Init(int32_t* bloque) {
    return bloque != nullptr ? 1 : 0;
}

__attribute__((visibility("default"))) void OrvanPlugIn_Close() {}

__attribute__((visibility("default"))) const char* OrvanPlugIn_GetTipoArchivos() {
#if ORVAN_PLUGIN_KIND == 1
    return "9|Test waypoints|twp|1008|Test tracks|tim";
#elif ORVAN_PLUGIN_KIND == 2
    return "9|Test waypoint text|twt";
#else
    return "9|No reader|tnr|4|Dropped|twp";
#endif
}

#if ORVAN_PLUGIN_KIND == 1
// Two waypoints and one the host must refuse (latitude out of range).
__attribute__((visibility("default"))) int32_t
OrvanPlugIn_Read_Wpts2(const char* fichero, TPeticionDatosPlugIn* peticion, TRespuestaPlugIn* error) {
    if (Ilegible(fichero) || peticion == nullptr || peticion->recibe == nullptr) {
        error->asigna(error, "Test plug-in: cannot read the file");
        return 0;
    }
    struct Punto {
        double lon, lat, alt;
        const char *nombre, *descripcion, *simbolo;
        int32_t radio;
    } puntos[] = {
        {2.0, 41.5, 120.0, "Alpha", "First point", "Flag, Red", 30},
        {-3.7, 40.4, -9999.0, "Beta", "", nullptr, 0},
        {1.0, 200.0, 0.0, "Wrong", "", nullptr, 0},
    };
    for (const Punto& p : puntos) {
        TRegistroBaliza r;
        r.lon = p.lon;
        r.lat = p.lat;
        r.altitud = p.alt;
        r.nombre = p.nombre;
        r.descripcion = p.descripcion;
        r.simbolo = p.simbolo;
        r.radio = p.radio;
        peticion->recibe(peticion, 0, &r);
    }
    return 1;
}
#elif ORVAN_PLUGIN_KIND == 2
__attribute__((visibility("default"))) int32_t OrvanPlugIn_Read_Wpts(const char* fichero, TRespuestaPlugIn* wpts,
                                                                     TRespuestaPlugIn* error) {
    FILE* f = Ilegible(fichero) ? nullptr : std::fopen(fichero, "rb");
    if (f == nullptr) {
        error->asigna(error, "Test plug-in: cannot read the file");
        return 0;
    }
    std::string texto;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        texto.append(buf, n);
    std::fclose(f);
    wpts->asigna(wpts, texto.c_str());
    return 1;
}
#endif

} // extern "C"
