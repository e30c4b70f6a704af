// The SiRF binary protocol (sirf_protocol.h).
//
// Frame on the wire (multi-byte values big-endian):
//   | bytes | content                                                   |
//   | 1     | start 0xA0                                                |
//   | 1     | start 0xA2                                                |
//   | 2     | payload length n (at most 500)                            |
//   | n     | payload; byte 0 the message identifier                    |
//   | 2     | checksum: sum of the payload bytes modulo 2^15            |
//   | 2     | end 0xB0 0xB3                                             |
// Message 2, navigation (41 bytes or more): X, Y, Z metres earth-centred (signed 32-bit) at 1, 5, 9; velocity
// X, Y, Z in eighths of a metre per second (signed 16-bit) at 13, 15, 17; mode byte 1 at 19 (bits 0-2 the
// solution, 0 none; bit 6 DOP mask exceeded; bit 7 solution validated); HDOP x 5 at 20 (signed); GPS week modulo
// 1024 at 22 (16-bit); time of week in hundredths of a second at 24 (32-bit); satellites in the fix at 28; their
// numbers in the 12 bytes from 29. Message 4, tracker (185 bytes or more): channel count at 7; 12 blocks of 15
// bytes from 8: satellite, azimuth (x 1.5 degrees), elevation (x 0.5 degree), state (16-bit), signal values.
// Speed and course come from the velocity turned into east and north at the fix; the height of the
// earth-centred point is above the ellipsoid, 20 to 50 m from the height above the geoid that NMEA gives.
#include "gps/protocols/sirf_protocol.h"

#include <cmath>

#include "base/program_language.h"
#include "base/program_log.h"
#include "base/time_values.h"
#include "geodesy/albers_azimuthal.h"
#include "geodesy/datums.h"
#include "geodesy/point.h"
#include "graphics/vector_math.h"
#include "gps/gps_state.h"
#include "gps/protocols/comm_progress.h"
#include "gps/protocols/serial_link.h"
#include "model/dataset/gps_events.h"
#include "model/interfaces/gps_transfers.h"
#include "settings/com_ports.h"

namespace {

constexpr uint8_t kInicio1 = 0xA0;
constexpr uint8_t kInicio2 = 0xA2;
constexpr uint8_t kFin1 = 0xB0;
constexpr uint8_t kFin2 = 0xB3;
constexpr int kTimeoutMsSirfProtocol = 2000;
// Bytes passed over looking for the first start byte before the stream is taken for another protocol,
// and second start bytes missed after which a frame is read anyway.
constexpr int kMaxSaltados = 500;
constexpr int kMaxSaltados2 = 50;
constexpr uint32_t kMascaraChecksum = 0x7FFF;

// Navigation message offsets.
constexpr int kNavX = 1;
constexpr int kNavY = 5;
constexpr int kNavZ = 9;
constexpr int kNavVelocidad = 13;
constexpr int kNavModo = 19;
constexpr int kNavHdop = 20;
constexpr int kNavSemana = 22;
constexpr int kNavTiempo = 24;
constexpr double kFactorHdop = 5.0;
constexpr int kNavUsados = 29;
constexpr double kFactorVelocidad = 8.0; // velocities are sent in eighths of a metre per second
constexpr double kGradARadSirf = 0.017453292519943295;
constexpr double kDosPiSirf = 6.283185307179586;
constexpr uint8_t kMascaraSolucion = 0x07; // mode byte 1: the kind of navigation solution, 0 none
// Tracker message layout.
constexpr int kTrkCanales = 7;
constexpr int kTrkPrimerBloque = 8;
constexpr int kTrkBloque = 15;
constexpr int kTrkNumCanales = 12;
constexpr uint16_t kEstadoSeguimientoCompleto = 0x00BF; // every tracking bit of the channel state
constexpr float kCalidadBuena = 0.8f;
constexpr float kCalidadMala = 0.2f;

constexpr int kIntentosIdentifica = 4;
constexpr int kMaxTramasDatos = 50;
constexpr int kIntentosTrama = 3;

constexpr double kSegundosSemana = 604800.0;
constexpr double kInicioGPS = 315964800.0; // 1980-01-06 00:00:00 UTC in seconds since 1970
constexpr int kSemanasCiclo = 1024;
constexpr double kMargenReloj = 86400.0;

// UTC seconds since 1970 from which each count of GPS-UTC leap seconds holds.
struct TSaltoUTC {
    double desde;
    int segundos;
};
constexpr TSaltoUTC kSaltos[] = {
    {362793600.0, 1},   // 1981-07-01
    {394329600.0, 2},   // 1982-07-01
    {425865600.0, 3},   // 1983-07-01
    {489024000.0, 4},   // 1985-07-01
    {567993600.0, 5},   // 1988-01-01
    {631152000.0, 6},   // 1990-01-01
    {662688000.0, 7},   // 1991-01-01
    {709948800.0, 8},   // 1992-07-01
    {741484800.0, 9},   // 1993-07-01
    {773020800.0, 10},  // 1994-07-01
    {820454400.0, 11},  // 1996-01-01
    {867715200.0, 12},  // 1997-07-01
    {915148800.0, 13},  // 1999-01-01
    {1136073600.0, 14}, // 2006-01-01
    {1230768000.0, 15}, // 2009-01-01
    {1341100800.0, 16}, // 2012-07-01
    {1435708800.0, 17}, // 2015-07-01
    {1483228800.0, 18}, // 2017-01-01
};

const char* TextoCommSirfProtocol(int numero) {
    const char* t = Texto_Idioma_Seccion("Comunicaciones", numero);
    return t != nullptr ? t : "";
}

int32_t S32(const std::string& d, int o) {
    const auto* b = reinterpret_cast<const unsigned char*>(d.data()) + o;
    return int32_t(uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]));
}

uint16_t U16(const std::string& d, int o) {
    return uint16_t(uint8_t(d[size_t(o)]) << 8 | uint8_t(d[size_t(o + 1)]));
}

int16_t S16(const std::string& d, int o) {
    return int16_t(U16(d, o));
}

// Up to n bytes within the time-out.
std::string LeeSirfProtocol(TRscombase* enlace, int n) {
    DString leido;
    const int r = enlace->Read(kTimeoutMsSirfProtocol, leido, n, false);
    return r > 0 ? std::string(leido.c_str(), size_t(r)) : std::string();
}

} // namespace

int Sirf_Segundos_Intercalares(double segundos_gps) {
    int n = 0;
    for (const TSaltoUTC& s : kSaltos)
        if (segundos_gps >= s.desde + s.segundos) n = s.segundos;
    return n;
}

double Sirf_Segundos_UTC(int semana, double segundos_semana, double ahora) {
    const int base = ((semana % kSemanasCiclo) + kSemanasCiclo) % kSemanasCiclo;
    const auto gps = [&](int k) {
        return kInicioGPS + (base + double(k) * kSemanasCiclo) * kSegundosSemana + segundos_semana;
    };
    int k = 0;
    while (gps(k + 1) <= ahora + kMargenReloj)
        ++k;
    const double t = gps(k);
    return t - Sirf_Segundos_Intercalares(t);
}

TProtocolo_Sirf::TProtocolo_Sirf() : TProtocolo("Sirf", "Sirf") {}

bool TProtocolo_Sirf::Lee_Paquete_Sirf(TRscombase* enlace, TPaqueteSirf& paquete, TErrorPr& error) {
    return Lee_Trama_Sirf([enlace](int n) { return LeeSirfProtocol(enlace, n); }, paquete, error);
}

bool TProtocolo_Sirf::Lee_Trama_Sirf(const FuenteSirf& lee, TPaqueteSirf& paquete, TErrorPr& error) {
    int saltados = 0, saltados2 = 0;
    for (;;) {
        std::string b = lee(1);
        if (b.empty()) {
            error.reintento = 1;
            error.mensaje = kErrorSirfTimeoutInicio;
            return false;
        }
        if (uint8_t(b[0]) != kInicio1) {
            if (++saltados >= kMaxSaltados) {
                error.reintento = 0;
                error.mensaje = kErrorSirfNoSirf;
                return false;
            }
            continue;
        }
        b = lee(1);
        if (b.empty()) {
            error.mensaje = kErrorSirfTimeoutInicio2;
            return false;
        }
        // A second 0xA0 may itself start the frame.
        while (uint8_t(b[0]) == kInicio1 && saltados2 < kMaxSaltados2) {
            ++saltados2;
            b = lee(1);
            if (b.empty()) {
                error.mensaje = kErrorSirfTimeoutInicio2;
                return false;
            }
        }
        if (uint8_t(b[0]) != kInicio2 && saltados2++ < kMaxSaltados2) continue;
        break;
    }
    const std::string l = lee(2);
    if (l.size() < 2) {
        error.mensaje = kErrorSirfLongitud;
        return false;
    }
    const int longitud = U16(l, 0);
    if (longitud > kMaxLongitud) {
        error.mensaje = kErrorSirfTamanyo;
        return false;
    }
    std::string datos = longitud > 0 ? lee(longitud) : std::string();
    if (int(datos.size()) < longitud) datos += lee(longitud - int(datos.size()));
    if (int(datos.size()) < longitud) {
        error.mensaje = kErrorSirfDatos;
        return false;
    }
    const std::string cola = lee(4);
    if (cola.size() < 4) {
        error.mensaje = kErrorSirfFinal1;
        return false;
    }
    if (uint8_t(cola[2]) != kFin1 || uint8_t(cola[3]) != kFin2) {
        error.mensaje = kErrorSirfFinal2;
        return false;
    }
    // A frame whose bytes were damaged on the line would give a wrong position: it is dropped.
    uint32_t suma = 0;
    for (const char c : datos)
        suma += uint8_t(c);
    if ((suma & kMascaraChecksum) != U16(cola, 0)) {
        if (descartadas_++ == 0)
            if (TRegistra* log = TRegistra::GetProgramLog())
                log->Escribe("Sirf: frame with a wrong checksum dropped", true);
        error.reintento = 1;
        error.mensaje = kErrorSirfChecksum;
        return false;
    }
    paquete.longitud = uint16_t(longitud);
    paquete.datos = std::move(datos);
    return true;
}

bool TUsadosSirf::Usa(int numero) const {
    if (numero <= 0) return false;
    for (const uint8_t n : numeros)
        if (n == numero) return true;
    return false;
}

bool TProtocolo_Sirf::Lee_Navegacion_Sirf(const TPaqueteSirf& paquete, VectorP<TDatosGPSActual>& lista,
                                          const TConfigPuerto* ajustes, TUsadosSirf* usados) {
    const std::string& p = paquete.datos;
    if (int(p.size()) < kMinNavegacion || lista.Count() == 0) return false;
    TDatosGPSActual& d = *lista.Ultimo();
    vector3D v;
    v.x = double(S32(p, kNavX));
    v.y = double(S32(p, kNavY));
    v.z = double(S32(p, kNavZ));
    TProyeccionECEF ecef(false);
    TPuntoReal r;
    const bool convertido = ecef.Desproyecta_Real(v, r, 0);
    if (convertido) {
        d.posicion.De_Doubles(r.x, r.y);
        const bool al_geoide = ajustes == nullptr || ajustes->flag;
        d.posicion.altitude = float(r.altitude - (al_geoide ? GeoidSeparation(d.posicion) : 0.0));
        // The velocity in east and north components at the fix.
        const double vx = S16(p, kNavVelocidad) / kFactorVelocidad, vy = S16(p, kNavVelocidad + 2) / kFactorVelocidad,
                     vz = S16(p, kNavVelocidad + 4) / kFactorVelocidad;
        const double fi = r.y * kGradARadSirf, la = r.x * kGradARadSirf;
        const double este = -std::sin(la) * vx + std::cos(la) * vy;
        const double norte = -std::sin(fi) * std::cos(la) * vx - std::sin(fi) * std::sin(la) * vy + std::cos(fi) * vz;
        d.velocidad = float(std::hypot(este, norte));
        double rumbo = std::atan2(este, norte);
        if (rumbo < 0.0) rumbo += kDosPiSirf;
        d.rumbo = d.velocidad > 0.0f ? float(rumbo) : -1.0f;
        d.rumboMagnetico = -1.0f;
    }
    // Only the solution bits say there is a fix: a mode of "no solution, DOP mask exceeded" (0x40) is none.
    d.fixValido = convertido && (uint8_t(p[kNavModo]) & kMascaraSolucion) != 0;
    d.hdop = float(int8_t(p[kNavHdop]) / kFactorHdop);
    TTempsUTC ahora;
    ahora.Set_Ahora();
    const double tow = double(uint32_t(S32(p, kNavTiempo))) * 0.01;
    d.hora.SetSegs1970(Sirf_Segundos_UTC(U16(p, kNavSemana), tow, ahora.Segs1970()));
    d.horaValida = true;
    d.fechaValida = true;
    if (usados != nullptr)
        for (int i = 0; i < TUsadosSirf::kCanales; ++i)
            usados->numeros[i] = uint8_t(p[size_t(kNavUsados + i)]);
    return true;
}

bool TProtocolo_Sirf::Lee_Satelites_Sirf(const TPaqueteSirf& paquete, VectorP<TDatosGPSActual>& lista,
                                         const TUsadosSirf* usados) {
    const std::string& p = paquete.datos;
    if (int(p.size()) < kMinSatelites || lista.Count() == 0) return false;
    TDatosGPSActual& d = *lista.Ultimo();
    d.frasesGSA.Vacia();
    d.frasesSatelites = "$ZVKSIRFGSV,";
    d.frasesSatelites << int(uint8_t(p[kTrkCanales])) << ",12,";
    for (int i = 0; i < kTrkNumCanales; ++i) {
        const int o = kTrkPrimerBloque + i * kTrkBloque;
        const int numero = uint8_t(p[size_t(o)]);
        const double azimut = uint8_t(p[size_t(o + 1)]) * 1.5;
        const double elevacion = uint8_t(p[size_t(o + 2)]) * 0.5;
        const double calidad = U16(p, o + 3) == kEstadoSeguimientoCompleto ? kCalidadBuena : kCalidadMala;
        // A tracked channel is not a satellite of the fix: the navigation message names those.
        const int usado = usados != nullptr && usados->Usa(numero) ? 1 : 0;
        d.frasesSatelites << numero << ',' << elevacion << ',' << azimut << ',' << calidad << ',' << usado << ',';
    }
    return true;
}

bool TProtocolo_Sirf::ConectaP(TProgresoComm* monitor, TPuertoCom* enlace, TDatosReceptor* receptor, int, bool insistir,
                               TErrorPr& error) {
    if (enlace == nullptr) return false;
    TPaqueteSirf paquete;
    bool leido = false;
    for (;;) {
        TErrorPr local;
        local.reintento = 1;
        leido = Lee_Paquete_Sirf(enlace, paquete, local);
        if (!leido) {
            error = local;
            if (local.reintento == 0) return false;
            if (enlace->estadoConexion != nullptr) {
                *enlace->estadoConexion = 0;
                if (monitor != nullptr && monitor->destino != nullptr)
                    monitor->destino->Post(WM_POSTIEMPOREAL, kTiempoRealFix, 0);
            }
        }
        if (leido || TProgresoComm::Cancelado(monitor) || !insistir) break;
    }
    if (!leido) {
        if (TProgresoComm::Cancelado(monitor)) error = TErrorPr(0, TextoCommSirfProtocol(kTextoParada), "");
        return false;
    }
    // The frame is the receiver's first data: it is decoded by the first read rather than lost.
    primera_ = std::move(paquete);
    hayPrimera_ = true;
    if (receptor != nullptr) receptor->textos[TDatosReceptor::kNombre] = "Sirf";
    return true;
}

bool TProtocolo_Sirf::Identifica(TProgresoComm*, TDatosReceptor* receptor, TPuertoCom* enlace, bool insistir, int,
                                 TErrorPr& error) {
    if (!insistir) {
        TPaqueteSirf paquete;
        bool leido = false;
        for (int i = 0; i < kIntentosIdentifica && !leido && enlace != nullptr; ++i)
            leido = Lee_Paquete_Sirf(enlace, paquete, error);
        if (!leido) return false;
    }
    if (receptor != nullptr) receptor->textos[TDatosReceptor::kNombre] = "Sirf";
    return true;
}

int TProtocolo_Sirf::Pregunta_Datos_Actual(VectorP<TDatosGPSActual>& lista, TPuertoCom* enlace, int, TErrorPr& error,
                                           TProgresoComm*) {
    if (enlace == nullptr) return 0;
    if (lista.Count() == 0) lista.Inserta(new TDatosGPSActual());
    if (hayPrimera_) {
        hayPrimera_ = false;
        if (Trata_Paquete_Sirf(primera_, lista, &enlace->ajustes)) return 1;
    }
    for (int trama = 0; trama < kMaxTramasDatos; ++trama) {
        TPaqueteSirf paquete;
        bool leido = false;
        for (int intento = 0; intento < kIntentosTrama && !leido; ++intento)
            leido = Lee_Paquete_Sirf(enlace, paquete, error);
        if (!leido) return 0;
        if (Trata_Paquete_Sirf(paquete, lista, &enlace->ajustes)) return 1;
    }
    error.mensaje = kErrorSirfSinPosicion;
    return 0;
}

bool TProtocolo_Sirf::Trata_Paquete_Sirf(const TPaqueteSirf& paquete, VectorP<TDatosGPSActual>& lista,
                                         const TConfigPuerto* ajustes) {
    const int id = uint8_t(paquete.datos.empty() ? 0 : paquete.datos[0]);
    if (id == kMsgNavegacion) {
        if (!Lee_Navegacion_Sirf(paquete, lista, ajustes, &usados_)) return false;
        // A second's tracker message comes before its navigation message: the channels shown with this
        // fix are marked by this fix's satellites.
        if (!tracker_.datos.empty()) Lee_Satelites_Sirf(tracker_, lista, &usados_);
        return true;
    }
    if (id == kMsgSatelites && Lee_Satelites_Sirf(paquete, lista, &usados_)) tracker_ = paquete;
    return false;
}

bool TProtocolo_Sirf::Capacidad(int consulta) {
    return consulta == 4 || TProtocolo::Capacidad(consulta);
}

void TProtocolo_Sirf::Lista_Velocidades(VectorS<int>& velocidades, int& defecto) {
    static constexpr int kVelocidades[] = {4800, 9600, 19200, 38400, 57600, 115200};
    for (const int& v : kVelocidades)
        velocidades.Inserta(&v);
    defecto = kVelocidades[0];
}
