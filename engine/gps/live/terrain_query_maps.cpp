// The live depth fields' terrain query over the set of loaded maps: chart maps served by a format
// plug-in are asked for their depth fields at the place.
#include "gps/live/terrain_query_maps.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>

#include "base/dstring.h"
#include "geodesy/point.h"
#include "maps/map.h"
#include "maps/map_plugins.h"
#include "maps/map_set.h"
#include "model/dataset/data_set.h"
#include "waypoints/waypoint_plugins.h"

namespace {

// The chart fields of a depth area (its shallow and deep limits) and of a sounding.
constexpr const char* kCampoSomero = "EXT/navionics:POI/DRVAL1";
constexpr const char* kCampoProfundo = "EXT/navionics:POI/DRVAL2";
constexpr const char* kCampoSonda = "EXT/navionics:POI/VALDCO";
// The plug-in's read mode of a chart query.
constexpr int kModoLecturaCarta = 1;

// The fields one chart read hands back; the plug-in calls the request's callback on the caller's thread.
struct TCamposCarta {
    TPeticionDatosPlugIn peticion;
    std::map<std::string, std::string> campos;
};

int32_t RecibeCampo(TPeticionDatosPlugIn* peticion, int32_t /*valor*/, const TRegistroBaliza* registro) {
    if (peticion == nullptr || registro == nullptr || registro->nombre == nullptr) return 0;
    // The request is the first member of its record.
    auto* lectura = reinterpret_cast<TCamposCarta*>(peticion);
    lectura->campos[registro->nombre] = registro->descripcion != nullptr ? registro->descripcion : "";
    return 1;
}

// A field's text as a finite real; false when it is missing or not a number.
bool Real(const TCamposCarta& lectura, const char* campo, float& valor) {
    const auto it = lectura.campos.find(campo);
    if (it == lectura.campos.end()) return false;
    const char* texto = it->second.c_str();
    char* fin = nullptr;
    const double v = std::strtod(texto, &fin);
    if (fin == texto || !std::isfinite(v) || std::fabs(v) > 1e9) return false;
    valor = float(v);
    return true;
}

} // namespace

bool ProfundidadCarta(const TStringNomFitx& fichero, const TPuntoCoord& lugar, float& somero, float& profundo) {
    if (!lugar.Rellenado()) return false;
    DString opciones;
    opciones.Dsprintf("/posX=%f /posY=%f /rad=%f /readMode=%d", lugar.Longitud(), lugar.Latitud(),
                      kRadioProfundidadCarta, kModoLecturaCarta);
    TCamposCarta lectura;
    lectura.peticion.tipo = TPeticionDatosPlugIn::kTipoBalizas;
    lectura.peticion.recibe = RecibeCampo;
    lectura.peticion.opciones = opciones.c_str();
    DString error;
    if (!TListaMapasPlugIn::Inst().Read_Data(fichero, error, lectura.peticion)) return false;
    float a = 0.0f, b = 0.0f;
    bool hay = false;
    if (Real(lectura, kCampoSomero, a) && Real(lectura, kCampoProfundo, b)) {
        somero = a;
        profundo = b;
        hay = true;
    }
    if (Real(lectura, kCampoSonda, a)) {
        somero = profundo = a;
        hay = true;
    }
    return hay;
}

bool ProfundidadEnMapas(TCjtoCharts& mapas, const TPuntoCoord& lugar, float& somero, float& profundo) {
    if (!lugar.Rellenado()) return false;
    for (TElementoGPS* e : mapas.EnUso()) {
        auto* m = dynamic_cast<TMapa*>(e);
        if (m == nullptr || !m->EsDeTipo1(TMapa::kTipoDirecciones) || !m->Cubre_Punto(lugar, 0)) continue;
        if (ProfundidadCarta(m->Nombre(), lugar, somero, profundo)) return true;
    }
    return false;
}

bool ConsultaTerrenoMapas(TDatos_Orvandal* datos, const TPuntoCoord& lugar, float& somero, float& profundo) {
    if (datos == nullptr) return false;
    auto* mapas = dynamic_cast<TCjtoCharts*>(&datos->Mapas());
    return mapas != nullptr && ProfundidadEnMapas(*mapas, lugar, somero, profundo);
}
