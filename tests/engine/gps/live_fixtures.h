// Shared pieces of the live position tests: fixes as a receiver's records, settings put back when a test
// ends, and a controllable tick.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "base/time_values.h"
#include "engine/geodesy/datum_table.h"
#include "gps/gps_state.h"
#include "gps/live/mobile.h"
#include "platform/system_clock.h"
#include "settings/config.h"

namespace live_test {

// 2023-11-14 22:13:20 UTC: the fixes' times start here.
constexpr double kT0 = 1700000000.0;
// Monaco, the corpus's own area.
constexpr double kLon0 = 7.4246, kLat0 = 43.7384;
// Degrees of latitude per metre (mean sphere).
constexpr double kGradosPorMetro = 1.0 / 111195.0;

// An NMEA-made fix with a date: position, time (s since 1970), altitude, satellites and HDOP.
inline TDatosGPSActual Fix(double lon, double lat, double t, float alt = 50.0f, int sats = 8, float hdop = 1.0f) {
    TDatosGPSActual d;
    d.posicion.De_Doubles(lon, lat);
    d.posicion.altitude = alt;
    d.hora.SetSegs1970(t);
    d.horaValida = true;
    d.fechaValida = true;
    d.fixValido = true;
    d.satelites = sats;
    d.hdop = hdop;
    d.protocolo = "NMEA";
    d.ultimaFrase = "GPGGA,";
    d.estadoEnlace = TDatosGPSActual::kEnlaceRecibiendo;
    d.simulado = true; // the device clock stays put unless a test says otherwise
    return d;
}

// A fix metres north of the first place.
inline TDatosGPSActual FixNorte(double metros, double t, float alt = 50.0f) {
    return Fix(kLon0, kLat0 + metros * kGradosPorMetro, t, alt);
}

// Runs the undo when it leaves scope.
class AlSalir {
public:
    explicit AlSalir(std::function<void()> f) : f_(std::move(f)) {}
    ~AlSalir() { f_(); }
    AlSalir(const AlSalir&) = delete;
    AlSalir& operator=(const AlSalir&) = delete;

private:
    std::function<void()> f_;
};

// A setting set for the scope of a test.
template <class T, class V> class Ajuste {
public:
    Ajuste(T& ajuste, V valor) : ajuste_(ajuste) {
        ajuste_.GetValorStr(antes_);
        ajuste_ = valor;
    }
    ~Ajuste() { ajuste_.SetValorStr(antes_.c_str(), true); }
    Ajuste(const Ajuste&) = delete;
    Ajuste& operator=(const Ajuste&) = delete;

private:
    T& ajuste_;
    DString antes_;
};

// The tick the stopwatches and the viewer position read, stepped by the test.
inline uint32_t& Tick() {
    static uint32_t tick = 1000000;
    return tick;
}
class TickFijo {
public:
    TickFijo() {
        GetTickCountAdv_SetSource([] { return Tick(); });
    }
    ~TickFijo() { GetTickCountAdv_SetSource(nullptr); }
};

// Datums loaded, the process-wide intake state and the device clock as at start.
inline void Prepara() {
    Carga_Tabla_Datums();
    TDatosMovilMovingMap::ReiniciaEstadoProceso();
    orvan_platform::ResetSimulatedClock();
}

} // namespace live_test
