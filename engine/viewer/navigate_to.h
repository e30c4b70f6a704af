// The navigate-to address: another program (or the program's start parameters) names a place to be
// guided to. This reader is pure; the device viewer's Navega_A_Direccion (navigate_to.cpp) acts on it.
//
// Address layout (the prefix and the parameter names in any letter case; values percent-decoded):
//   "sarvik://navigateto/" ["?"] name "=" value { "&" name "=" value }
//   lat          decimal degrees, -90..90 (required)
//   lon          decimal degrees, -180..180 (required)
//   vehicle      "foot", "bike" or "car" (optional; other values are ignored)
//   mode         "offroad" or "onroad" (optional; other values are ignored)
//   description  the destination's name, kept as written (optional)
// The first occurrence of a name counts; unknown names are passed over.
#pragma once

#include <string>

struct TDireccionNavega {
    static constexpr const char* kPrefijo = "sarvik://navigateto/";
    // Vehicle and mode values as the settings store them; -1 when absent or not one of the listed.
    static constexpr int kSinValor = -1;

    double lat = 0.0;
    double lon = 0.0;
    int vehiculo = kSinValor; // "TiempoReal" / "Vehicle_Type": 0 foot, 1 bike, 2 car
    int modo = kSinValor;     // "TiempoReal" / "OffRoadOnRoadMode2": 0 off road, 1 on road
    std::string descripcion;
};

// Reads an address; false (the record unspecified) when the prefix is missing, lat or lon is missing,
// empty, not a finite number or out of range, or a value holds a malformed "%" escape or a control
// character.
bool Lee_Direccion_Navega(const char* texto, TDireccionNavega& direccion);
