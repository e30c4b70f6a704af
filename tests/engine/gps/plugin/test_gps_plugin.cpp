// A format plug-in library for the plug-in position source tests. It declares GPS sources (file type 10)
// over a scripted device: the tests set the real-time answers, the download's items and its stop checks
// through the "TestGps_*" functions and read back what the engine handed over. ORVAN_GPS_PLUGIN_KIND 2
// builds a second library that declares the same key and lacks the download entry point.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "maps/plugin_records.h"

// Plays the device's side of the conversation from file-level state: the script functions set it
// before the engine calls in, and the getters read it afterwards. A real-time read takes the next
// scripted code, a download hands its items one by one to the request's recibe callback, and a
// save writes a log of what arrived. One set of state serves the whole library, so all connections
// share it. Script calls have to come before the engine call they shape.
#define EXPORTA extern "C" __attribute__((visibility("default")))

namespace {

std::vector<int32_t> g_respuestas;
// Index of the next unread answer. It stops at the size of g_respuestas, and from there on a read
// answers 0.
size_t g_siguiente = 0;
std::string g_nmea;
int32_t g_llamadas = 0;
int32_t g_modo = 0;
int32_t g_paradas = 0;
int32_t g_pasos = 0;
// Kind of the last request. Downloads and saves store it as it is, a deletion stores it negated,
// so a test can tell the two apart.
int32_t g_tipo_peticion = 0;
int32_t g_selector = 0;
// Borrowed from the engine, not copied; null while no connection is held.
TConexionGPSPlugIn* g_conexion = nullptr;
// Log of the last save: "open " plus the name, the accepted point names, then "close". It outlives
// the close and is emptied by the next accepted open.
std::vector<std::string> g_guardados;

// A waypoint item at a longitude, named.
[[maybe_unused]] TRegistroBaliza Baliza(double lon, const char* nombre) {
    TRegistroBaliza r;
    r.lon = lon;
    r.lat = 43.73;
    r.altitud = 12.0;
    r.nombre = nombre;
    r.descripcion = "";
    return r;
}

TPuntoTrackGPSPlugIn Punto(double lon, double alt, double alt2, double tiempo) {
    TPuntoTrackGPSPlugIn p{};
    p.tamanyo = int32_t(sizeof p);
    p.lon = lon;
    p.lat = 43.73;
    p.altitud = alt;
    p.altitud2 = alt2;
    p.tiempo = tiempo;
    return p;
}

} // namespace

// ---- Script ----
EXPORTA void TestGps_Respuestas(const int32_t* respuestas, int32_t n, const char* nmea) {
    // Copies the codes, so the caller may drop its array. The index, text and call count restart
    // with them, keeping one script from leaking into the next.
    g_respuestas.assign(respuestas, respuestas + n);
    g_siguiente = 0;
    g_nmea = nmea != nullptr ? nmea : "";
    g_llamadas = 0;
}
EXPORTA int32_t TestGps_Llamadas() {
    return g_llamadas;
}
// 0 plain items; 1 a track item with a wrong size word; 2 the download asks for a stop after each item.
EXPORTA void TestGps_Modo(int32_t modo) {
    g_modo = modo;
    g_paradas = 0;
    g_pasos = 0;
}
EXPORTA int32_t TestGps_Paradas() {
    return g_paradas;
}
EXPORTA int32_t TestGps_TipoPeticion() {
    return g_tipo_peticion;
}
EXPORTA int32_t TestGps_Selector() {
    return g_selector;
}
EXPORTA TConexionGPSPlugIn* TestGps_Conexion() {
    return g_conexion;
}
EXPORTA int32_t TestGps_Guardados() {
    return int32_t(g_guardados.size());
}
EXPORTA const char* TestGps_Guardado(int32_t i) {
    // An index out of range gives an empty text. Otherwise the pointer belongs to the log's
    // string, so read it before another save changes the log.
    return i >= 0 && size_t(i) < g_guardados.size() ? g_guardados[size_t(i)].c_str() : "";
}

// ---- Declaration ----
EXPORTA int32_t OrvanPlugIn_Version() {
    return 5;
}
EXPORTA int32_t OrvanPlugIn_GetCodepage() {
    return 1;
}
EXPORTA const char* OrvanPlugIn_VersionStr() {
    return "Test GPS plug-in 1.0";
}
EXPORTA int32_t OrvanPlugIn_Init(int32_t* bloque) {
    return bloque != nullptr ? 1 : 0;
}
EXPORTA void OrvanPlugIn_Close() {}
EXPORTA const char* OrvanPlugIn_GetTipoArchivos() {
#if ORVAN_GPS_PLUGIN_KIND == 2
    return "10|Second test receiver|testgps|10|Receiver without downloads|nodownload";
#else
    return "10|Test receiver|testgps|10|Identified receiver|testgpsid";
#endif
}

// ---- GPS ----
EXPORTA int32_t OrvanPlugIn_GPS_GetProtocolData(const char* clave, TCapacidadesGPSPlugIn* caps) {
    // A record whose size word differs has another layout, so it is refused before any field is
    // written.
    if (caps == nullptr || caps->tamanyo != int32_t(sizeof *caps)) return 0;
    // The empty entry between 9600 and 38400 makes whoever splits the list cope with a blank
    // speed.
    caps->velocidades = "4800,9600,,38400";
    caps->velocidad_defecto = 9600;
    caps->texto_velocidades = "bauds";
    caps->fin_frase = '\n';
    caps->banderas[1] = std::strcmp(clave, "testgpsid") == 0 ? 1 : 0; // identify on connection
    caps->banderas[2] = 1;                                            // byte 6: capability query 5
    return 1;
}

EXPORTA int32_t OrvanPlugIn_GPS_Open(const char*, TConexionGPSPlugIn* conexion, TRespuestaPlugIn* error) {
    // Checked before the pointer is stored, so a refused open leaves the earlier g_conexion in
    // place.
    if (conexion == nullptr || conexion->tamanyo != int32_t(sizeof *conexion)) {
        error->asigna(error, "bad connection record");
        return 0;
    }
    g_conexion = conexion;
    return 1;
}

EXPORTA int32_t OrvanPlugIn_GPS_Close(TConexionGPSPlugIn* conexion) {
    // Closing some other connection must not forget the one held here.
    if (conexion == g_conexion) g_conexion = nullptr;
    return 1;
}

EXPORTA int32_t OrvanPlugIn_GPS_GetVersion(TConexionGPSPlugIn*, TRespuestaPlugIn* version, TRespuestaPlugIn*) {
    version->asigna(version, "version=Test GPS 3.1\r\nSN=12345\r\nuser=tester");
    return 1;
}

EXPORTA int32_t OrvanPlugIn_GPS_GetRealTimeData(TConexionGPSPlugIn*, TRespuestaPlugIn* datos,
                                                TPeticionDatosGPSPlugIn* peticion, TRespuestaPlugIn* error) {
    // Counted before the request is checked, so refused calls show up in the total too.
    ++g_llamadas;
    if (peticion == nullptr || peticion->tamanyo != int32_t(sizeof *peticion)) return 0;
    // With answers 1, 2 the first call delivers the text and returns 1, the second returns 2 with
    // no text, and the third finds the script used up, sets the error and returns 0.
    const int32_t r = g_siguiente < g_respuestas.size() ? g_respuestas[g_siguiente++] : 0;
    if (r == 0) error->asigna(error, "No data from the device");
    if (r != 0 && r != 2) datos->asigna(datos, g_nmea.c_str());
    return r;
}

#if ORVAN_GPS_PLUGIN_KIND != 2
EXPORTA int32_t OrvanPlugIn_GPS_Download_Data(TConexionGPSPlugIn*, int32_t selector, TPeticionDatosGPSPlugIn* p,
                                              TProgresoPlugIn* progreso, TRespuestaPlugIn* error) {
    if (p == nullptr || p->tamanyo != int32_t(sizeof *p) || p->recibe == nullptr) {
        error->asigna(error, "bad request");
        return 0;
    }
    g_tipo_peticion = p->tipo;
    g_selector = selector;
    // Progress is optional: without a record carrying the right mark, its callback is not touched.
    const bool vale = progreso != nullptr && progreso->marca == TProgresoPlugIn::kMarca;
    if (vale) progreso->progreso(progreso, TProgresoPlugIn::kInicia, 4);
    // Reports one step, then in mode 2 asks whether to stop. False means the caller should give
    // up; without a usable progress record it is always true.
    auto paso = [&]() {
        if (!vale) return true;
        progreso->progreso(progreso, TProgresoPlugIn::kIncrementa, 1);
        ++g_pasos;
        if (g_modo == 2 && progreso->progreso(progreso, TProgresoPlugIn::kHayStop, 0) != 0) {
            ++g_paradas;
            return false;
        }
        return true;
    };
    TCabeceraGPSPlugIn cabecera{};
    cabecera.tamanyo = int32_t(sizeof cabecera);
    switch (p->tipo) {
    case TPeticionDatosGPSPlugIn::kBalizas: {
        // The item with longitude 1e300 sits between two good ones, so a receiver that drops it
        // must still go on to take TWO.
        const TRegistroBaliza a = Baliza(7.41, "ONE"), b = Baliza(7.42, "TWO"), malo = Baliza(1e300, "BAD");
        p->recibe(p, &cabecera, &a);
        p->recibe(p, &cabecera, &malo);
        p->recibe(p, &cabecera, &b);
        return 1;
    }
    case TPeticionDatosGPSPlugIn::kRutas: {
        // The route name travels in the header, so the change from A to B after two points is what
        // separates the routes.
        const char* nombres[4] = {"A", "A", "B", "B"};
        for (int i = 0; i < 4; ++i) {
            cabecera.nombre_ruta = nombres[i];
            const TRegistroBaliza r = Baliza(7.40 + 0.01 * i, nombres[i]);
            // Sent before the stop check, so a stop at the first step still leaves one point
            // delivered. Header and item are locals reused or gone by the next turn; the receiver
            // must copy what it keeps.
            p->recibe(p, &cabecera, &r);
            if (!paso()) {
                error->asigna(error, "stopped");
                return 0;
            }
        }
        return 1;
    }
    case TPeticionDatosGPSPlugIn::kTracks: {
        TPuntoTrackGPSPlugIn uno = Punto(7.41, -1000.0, 350.0, 1.7e9), dos = Punto(7.42, 100.0, 0.0, 1.7e9 + 10);
        // Only the first point gets the wrong size; the second stays valid.
        if (g_modo == 1) uno.tamanyo = 12;
        p->recibe(p, &cabecera, &uno);
        if (!paso()) {
            error->asigna(error, "stopped");
            return 0;
        }
        p->recibe(p, &cabecera, &dos);
        // The result is ignored because nothing is left to send: a stop here is counted, yet the
        // download succeeds.
        paso();
        return 1;
    }
    default:
        break;
    }
    error->asigna(error, "Nothing of that kind");
    return 0;
}
#endif

EXPORTA int32_t OrvanPlugIn_GPS_GetTrackList(TConexionGPSPlugIn*, TPeticionDatosGPSPlugIn* p, TProgresoPlugIn*,
                                             TRespuestaPlugIn*) {
    if (p == nullptr || p->tamanyo != int32_t(sizeof *p) || p->recibe == nullptr) return 0;
    TCabeceraGPSPlugIn cabecera{};
    cabecera.tamanyo = int32_t(sizeof cabecera);
    cabecera.identificador = 7;
    cabecera.duracion = 3725;
    TPuntoTrackGPSPlugIn item = Punto(0, 0, 0, 1700000000.0); // 2023-11-14 22:13:20 UTC
    p->recibe(p, &cabecera, &item);
    cabecera.identificador = 8;
    cabecera.duracion = 0;
    // tiempo still holds the earlier value, so this entry carries both a number and a differing
    // date text.
    item.fecha_hora = "2024-02-03;04:05:06";
    p->recibe(p, &cabecera, &item);
    return 1;
}

EXPORTA int32_t OrvanPlugIn_GPS_Save_Data_Open(TConexionGPSPlugIn*, const char* nombre, TPeticionDatosGPSPlugIn* p,
                                               TRespuestaPlugIn* error) {
    if (p == nullptr || p->tamanyo != int32_t(sizeof *p)) {
        error->asigna(error, "bad request");
        return 0;
    }
    // Cleared only after the request passes, so a refused open keeps the previous log.
    g_guardados.clear();
    g_guardados.push_back(std::string("open ") + nombre);
    g_tipo_peticion = p->tipo;
    return 1;
}

EXPORTA int32_t OrvanPlugIn_GPS_Save_Data_NewPoint(TConexionGPSPlugIn*, TPeticionDatosGPSPlugIn*,
                                                   TCabeceraGPSPlugIn* cabecera, TRegistroBaliza* punto,
                                                   TRespuestaPlugIn* error) {
    if (cabecera == nullptr || cabecera->tamanyo != int32_t(sizeof *cabecera) || punto == nullptr) {
        error->asigna(error, "bad header");
        return 0;
    }
    // This name triggers a refusal in mid-save: the point is not logged, while earlier ones stay.
    if (punto->nombre != nullptr && std::strcmp(punto->nombre, "REFUSED") == 0) {
        error->asigna(error, "The device refused the point");
        return 0;
    }
    // A point without a name is logged as an empty text, so the count still grows.
    g_guardados.push_back(punto->nombre != nullptr ? punto->nombre : "");
    return 1;
}

EXPORTA int32_t OrvanPlugIn_GPS_Save_Data_Close(TConexionGPSPlugIn*, int32_t) {
    g_guardados.push_back("close");
    return 1;
}

EXPORTA int32_t OrvanPlugIn_GPS_Delete_Data(TConexionGPSPlugIn*, int32_t, TPeticionDatosGPSPlugIn* p,
                                            TRespuestaPlugIn*) {
    g_tipo_peticion = p != nullptr ? -p->tipo : 0;
    return 1;
}
