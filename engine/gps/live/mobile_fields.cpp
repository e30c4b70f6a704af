// The live data fields a mobile answers (speed, altitudes, fix quality, trip counters, navigation values,
// clock and identity texts). The fleet (fleet_fields.cpp) passes every field it does not answer itself to
// its current mobile; the pages ask on the UI thread.
//
// A field without data answers the text "--" and still counts as answered. Numbers are in the SI unit of
// the field's magnitude; Prepara_String_Campo turns them into the user's units unless a field sets its
// text itself.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include "base/program_language.h"
#include "base/time_values.h"
#include "geodesy/sun_position.h"
#include "gps/live/mobile.h"
#include "gps/live/terrain_query.h"
#include "model/dataset/data_set.h"
#include "model/dataset/geocode_results.h"
#include "model/elements/element_block.h"
#include "model/fields/field_values.h"
#include "routing/guidance/manoeuvres.h"
#include "settings/config.h"
#include "tracks/route.h"
#include "tracks/route_legs.h"
#include "tracks/track_segments.h"

namespace {

constexpr const char* kSinDatos = "--";
constexpr const char* kSinHora = "--:--:--";
constexpr double kPi2 = 6.283185307179586;
// km/h to m/s.
constexpr double kKmhAMs = 0.27777779;
// Altitudes at or below these are unknown: of a fix, and of the ground.
constexpr double kAltitudFixMinima = -999.0;
constexpr double kSueloMinimo = -9998.0;
constexpr double kAltitudObjetivoMinima = -1000.0;
// The glide ratio's answer over an altitude difference below 1 m.
constexpr double kPlaneoLlano = 100.0;
// The signal quality from the satellite count: six satellites are 100 %.
constexpr int kSatelitesPlenos = 6;
// Two days: an older fix age is shown in days.
constexpr double kSegundosDosDias = 2.0 * 86400.0;
// The text of "days" for a fix age.
constexpr const char* kSeccionDias = "DezorOZI";
constexpr int kTextoDias = 138;
// The bit of "Vision_Nocturna__Auto" that lets the day state tell a road by daylight (3).
constexpr int kBitVisionNocturnaCarretera = 2;
// The number a manoeuvre field shows without a manoeuvre, and the speed field without a road.
constexpr double kSinManiobra = -1000.0;
// The text of an unanswered exception.
constexpr const char* kErrorCampo = "Undef Error in TDatosMovilMovingMap::Retorna_Val_Campo_Global2";

enum : int {
    // Table A: counters and training.
    C_ODOMETRO = 65,
    C_ODOMETRO_PRIV = 528,
    C_ODOMETRO1 = 64,
    C_ODOMETRO2 = 335,
    C_ENERGIA = 325,
    C_ENERGIA_PRIV = 530,
    C_ENERGIA8 = 326,
    C_POTENCIA_MEDIA = 327,
    C_ODOMETRO16 = 357,
    C_TIEMPO = 94,
    C_TIEMPO_PRIV = 529,
    C_MAXIMO3 = 328,
    C_NOMBRE_OBJETIVO = 329,
    C_ELEMENTO_OBJETIVO = 355,
    C_74 = 74,
    C_TRACK = 356,
    // Table B.
    C_PUNTERO = 0,
    C_POSICION = 19,
    C_PLANEO = 58,
    C_PENDIENTE = 59,
    C_POTENCIA = 61,
    C_ENVIO = 81,
    C_DIST_PUNTERO = 18,
    C_RUMBO_PUNTERO = 20,
    C_VELOCIDAD = 21,
    C_VELOCIDAD2 = 390,
    C_RUMBO = 22,
    C_RUMBO2 = 47,
    C_RADIO = 25,
    C_ACEL_LONG = 17,
    C_ACEL_LAT = 39,
    C_ALTITUD = 41,
    C_ALTITUD2 = 91,
    C_ALTITUD3 = 92,
    C_SUELO = 57,
    C_SOBRE_SUELO = 37,
    C_VERTICAL = 62,
    C_GIRO = 70,
    C_ALT_MAX = 71,
    C_VEL_MAX = 72,
    C_T_PROCESO = 73,
    C_BATERIA = 77,
    C_PUNTOS_TRACK = 79,
    C_RECEPCION = 82,
    C_IMAGEN = 87,
    C_FRASES = 49,
    C_DIFERENCIAL = 89,
    C_SATELITES = 90,
    C_ERROR_H = 152,
    C_LATITUD = 198,
    C_LONGITUD = 199,
    C_ESTADO = 330,
    C_RUMBO_MAG = 334,
    C_HDOP = 350,
    C_VDOP = 392,
    C_PDOP = 393,
    C_CALIDAD = 363,
    C_PARADO = 548,
    C_29 = 29,
    C_151 = 151,
    C_AGUA_VEL = 2601,
    C_AGUA_TEMP = 2602,
    C_PROFUNDIDAD = 2603,
    C_VIENTO_VEL = 2604,
    C_VIENTO_ANG = 2610,
    C_VIENTO_REL = 2605,
    C_FIJO1 = 2607,
    C_FIJO2 = 2608,
    C_COMPAS = 2609,
    C_VIENTO_DIR = 2611,
    // Table C.
    C_SUBIDA = 124,
    C_BAJADA = 186,
    C_CO2A = 342,
    C_CO2B = 344,
    C_TRAMO = 241,
    C_TRAMO_PRIV = 249,
    C_TRAMO_SUBIDA = 245,
    C_TRAMO_BAJADA = 246,
    C_TRAMO_TIEMPO = 242,
    C_TRAMO_TIEMPO_PRIV = 250,
    C_TRAMO_VEL = 243,
    C_TRAMO_VEL2 = 244,
    C_MEDIA6 = 306,
    C_MEDIA6B = 388,
    C_MEDIA6M = 323,
    C_MEDIA6MB = 389,
    C_PARADO10 = 83,
    C_TOTAL10 = 85,
    C_DURACION = 84,
    C_TRACK110 = 110,
    C_TRACK111 = 111,
    C_NOMBRE_VUELTA = 240,
    C_VUELTA_ANTERIOR = 247,
    C_NOMBRE_VUELTA_PRIV = 248,
    C_MEDIA_TRACK = 229,
    // Table D.
    C_DIST_SIG = 300,
    C_DIST_FIN = 301,
    C_DIST_FIN_PRIV = 527,
    C_DIST_FIN_SIM = 531,
    C_RECORRIDO = 309,
    C_PARAMETRO = 310,
    C_PORCENTAJE = 311,
    C_FUERA = 317,
    C_T_SIG = 302,
    C_T_FIN = 303,
    C_TC_SIG = 353,
    C_TC_FIN = 354,
    C_HORA_SIG = 304,
    C_HORA_FIN = 305,
    C_RUMBO_OBJ = 307,
    C_RELATIVO = 313,
    C_NOMBRE_SIG = 308,
    C_COMENTARIO = 318,
    C_COMENTARIO2 = 364,
    C_ICONO = 314,
    C_ICONO2 = 372,
    C_PUNTO_SIG = 380,
    C_DESNIVEL = 312,
    C_DESNIVEL_OBJ = 337,
    C_DESNIVEL_FIN = 338,
    C_PLANEO_SIG = 315,
    C_PLANEO_FIN = 316,
    C_VEL3D = 321,
    C_MANIOBRA = 351,
    C_MANIOBRA2 = 367,
    C_MANIOBRA6 = 371,
    C_LIMITE_MANIOBRA = 352,
    C_LLEGADA1 = 382,
    C_LLEGADA3 = 383,
    C_LLEGADA2 = 384,
    C_TERRENO1 = 385,
    C_TERRENO2 = 386,
    C_TERRENO3 = 387,
    // Table E.
    C_DIRECCION = 46,
    C_CALLE = 95,
    C_PK = 96,
    C_NUMERO_VIA = 218,
    C_DIRECCION_AHORA = 395,
    C_LIMITE = 99,
    C_EXCESO = 347,
    C_SALIDA_SOL = 340,
    C_PUESTA_SOL = 341,
    C_DIA = 348,
    C_ID = 605,
    C_NOMBRE = 606,
    C_EDAD = 607,
    C_UTC = 608,
    C_LOCAL = 609,
    C_P611 = 611,
    C_P612 = 612,
    C_P905 = 905,
    C_P907 = 907,
    C_ICONO_FICHERO = 903,
    C_ETIQUETA = 904,
    C_COLOR_TRACK = 906,
    C_TRACK_VISIBLE = 908,
};

void SinDatos(TValCampo& v, double numero = 0.0) {
    v.valor = numero;
    v.texto = kSinDatos;
}

bool Texto(TValCampo& v, const char* t) {
    v.texto = t;
    return true;
}

// Route point codes that carry no instruction: none, a plain point not yet evaluated, the start. Codes of a
// connector chain are marked for the route arrows by adding kMarcaConector.
constexpr int kCodigoNinguno = 0;
constexpr int kCodigoPlano = 1;
constexpr int kCodigoInicio = 401;
constexpr int kMarcaConector = 10000;
// The road of a manoeuvre: its speed class counts in steps of 10 km/h, classes 0 to 15.
constexpr double kPasoClaseKmh = 10.0;
constexpr int kClaseMaxima = 15;
constexpr double kSinLimiteManiobra = -100.0;

bool EsManiobra(int codigo) {
    if (codigo >= kMarcaConector) codigo -= kMarcaConector;
    if (codigo == kCodigoNinguno || codigo == kCodigoPlano || codigo == kCodigoInicio) return false;
    return IconoManiobra(codigo) != nullptr;
}

// The n-th manoeuvre (1: the next) ahead of the mobile on the road route it follows: the route point's index
// and its distance from the mobile along the route (the point's distance from the start minus the distance
// along). False without a calculated road route, a located position or such a manoeuvre. The caller holds
// a read block of the route.
bool ManiobraAdelante(const TDatosMovilMovingMap& m, int n, int& indice, double& distancia) {
    const TTrackRutaBase* ruta = m.objetivo;
    if (ruta == nullptr || !ruta->Tiene_Tramos_OnRoad() || !(m.distancia_recorrida >= 0.0f) ||
        !(m.parametro_posicion >= 0.0f))
        return false;
    const int desde = int(std::floor(m.parametro_posicion)) + 1;
    for (int k = std::max(desde, 0); k < ruta->Count(); ++k) {
        const TBaliza* b = ruta->At(k);
        if (b == nullptr || !EsManiobra(b->codigo_icono)) continue;
        const double d = double(ruta->Distancia_Desde_Inicio(k)) - double(m.distancia_recorrida);
        if (d < 0.0) continue;
        if (--n > 0) continue;
        indice = k;
        distancia = d;
        return true;
    }
    return false;
}

// The road the route takes at its point: the speed limit of its speed class (the leg's speed in whole
// 10 km/h steps), m/s; negative without a leg there.
double LimiteTramo(const TTrackRutaBase& ruta, int indice) {
    if (ruta.Tipo_Obj() != OBJ_RUTA) return -1.0;
    const TTramosOnRoad* tramos = static_cast<const TRuta&>(ruta).Get_Tramos_OnRoad();
    if (tramos == nullptr || indice < 0 || indice >= tramos->Count() || (*tramos)[indice] == nullptr) return -1.0;
    const double kmh = double((*tramos)[indice]->velocidad) * 3.6;
    const int clase = std::clamp(int(std::lround(kmh / kPasoClaseKmh)), 0, kClaseMaxima);
    return double(clase) * kPasoClaseKmh / 3.6;
}

// The terrain fields 385 to 387 ask the data set's terrain query at most this often each, and only while
// the profile's activity is one of these two. Fields are asked on the user-interface thread: the refresh
// times, shared by every mobile, and the values kept between queries are plain.
constexpr uint32_t kRefrescoTerrenoMs = 3000;
constexpr int kActividadTerreno1 = 16, kActividadTerreno2 = 17;
constexpr float kSinTerreno = -10.0f;
// The look-ahead line's modes (Usar_Linea_Proa2) that place the point of field 387.
constexpr int kProaMinima = 1, kProaMaxima = 3;

TConsultaTerreno consulta_terreno = nullptr;
struct TCampoTerreno {
    bool consultado = false;
    uint32_t tick = 0;
    float valor = kSinTerreno;
};
TCampoTerreno campos_terreno[3];

// The text of position sending while it is off.
constexpr const char* kEnvioApagado = "Off";
// A slope that is not given to the power at a point.
constexpr double kSinPendiente = -10.0;
// The name of a lap when a track has none: the "Vuelos" text and the first number.
constexpr const char* kSeccionVuelos = "Vuelos";
constexpr int kTextoVuelta = 302;

// The position text of field 19: its last TAB (from index 2 on) becomes a line break, then each CR
// becomes CR LF and each TAB two blanks.
std::string TextoPosicion(const char* texto) {
    std::string t = texto != nullptr ? texto : "";
    const size_t tab = t.rfind('\t');
    if (tab != std::string::npos && tab >= 2) t[tab] = '\r';
    std::string r;
    for (char ch : t) {
        if (ch == '\r')
            r += "\r\n";
        else if (ch == '\t')
            r += "  ";
        else
            r += ch;
    }
    return r;
}

// Hours and minutes of a duration, as the times to the next point and to the end show them.
void HorasMinutos(TValCampo& v, double segundos, bool con_segundos) {
    TDifTemps d(segundos);
    v.valor = segundos;
    d.A_str_Hora(v.texto, true, true, con_segundos, false);
}

} // namespace

void SetConsultaTerreno(TConsultaTerreno consulta) {
    consulta_terreno = consulta;
    for (TCampoTerreno& c : campos_terreno)
        c = TCampoTerreno();
}

TConsultaTerreno ConsultaTerreno() {
    return consulta_terreno;
}

namespace {

// The value of terrain field 385 + n for the mobile: its position (0), the target's next point (1) or the
// look-ahead point (2), asked anew once the field's refresh time has passed.
float Valor_Terreno(TDatosMovilMovingMap& m, int n) {
    TCampoTerreno& campo = campos_terreno[n];
    TConfig& config = Config();
    const int actividad = config.ProfileActivity;
    if (actividad != kActividadTerreno1 && actividad != kActividadTerreno2) return campo.valor;
    const uint32_t ahora = GetTickCountAdv();
    if (campo.consultado && ahora - campo.tick < kRefrescoTerrenoMs) return campo.valor;
    campo.consultado = true;
    campo.tick = ahora;
    TPuntoCoord lugar;
    if (n == 0) {
        m.Ultima_Posicion(lugar, 0, false, false);
    } else if (n == 1) {
        campo.valor = kSinTerreno;
        if (m.objetivo != nullptr && m.parametro_posicion >= -1.0f) {
            const int k = int(std::floor(m.parametro_posicion)) + 1;
            if (k >= 0 && k < m.objetivo->Count() && m.objetivo->At(k) != nullptr) lugar = m.objetivo->At(k)->punto;
        }
    } else {
        campo.valor = kSinTerreno;
        const int proa = config.Usar_Linea_Proa2;
        if (proa >= kProaMinima && proa <= kProaMaxima) lugar = m.fin_linea_proa;
    }
    float a = 0.0f, b = 0.0f;
    if (lugar.Rellenado() && consulta_terreno != nullptr && consulta_terreno(m.datos, lugar, a, b) &&
        std::isfinite(a) && std::isfinite(b))
        campo.valor = std::min(a, b);
    return campo.valor;
}

} // namespace

bool TDatosMovilMovingMap::Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& v, const TParamsRetValCampo& params) {
    const int c = int(campo);
    bool formatea = true;
    bool respuesta = true;
    // Table A: answered in any state.
    switch (c) {
    case C_ODOMETRO:
    case C_ODOMETRO_PRIV:
        v.valor = Valor_Contador(0);
        break;
    case C_ODOMETRO1:
        v.valor = Valor_Contador(1);
        break;
    case C_ODOMETRO2:
        v.valor = Valor_Contador(2);
        break;
    case C_ENERGIA:
    case C_ENERGIA_PRIV:
        v.valor = Valor_Contador(7);
        break;
    case C_ENERGIA8:
        v.valor = Valor_Contador(8);
        break;
    case C_POTENCIA_MEDIA:
        v.valor = Velocidad_Media_Contador(9, false);
        break;
    case C_ODOMETRO16:
        v.valor = Valor_Contador(16);
        break;
    case C_TIEMPO:
    case C_TIEMPO_PRIV:
        v.valor = Tiempo_Total(0);
        break;
    case C_MAXIMO3:
        v.valor = tercer_maximo;
        break;
    case C_NOMBRE_OBJETIVO: {
        DString t;
        if (objetivo != nullptr)
            objetivo->Nom__Elemento(t);
        else if (baliza_objetivo != nullptr)
            baliza_objetivo->Nom__Elemento(t);
        v.texto = t;
        return true;
    }
    case C_ELEMENTO_OBJETIVO:
        if (objetivo != nullptr) v.objeto = objetivo;
        break;
    case C_74:
        break;
    case C_TRACK:
        if (track_grabacion == nullptr) return false;
        v.objeto = track_grabacion;
        break;
    default:
        formatea = false;
        break;
    }
    if (formatea) {
        Prepara_String_Campo(campo, v, params);
        return true;
    }
    if (!activo) return false;
    formatea = true;
    try {
        const TPuntVol ultimo = Ultimo_Punto();
        const bool fix = gps.estadoEnlace != TDatosGPSActual::kEnlaceSinDatos && gps.fixValido;
        const double alt = ultimo.punto.altitude;
        TConfig& config = Config();
        // The final point: the target's last point with two points or more, else the target waypoint.
        const TBaliza* final_b =
            objetivo != nullptr && objetivo->Count() >= 2 ? objetivo->At(objetivo->Count() - 1) : baliza_objetivo;
        switch (c) {
        // ---- Table B ----
        case C_DIST_PUNTERO: {
            if (!posicion_puntero.Rellenado()) return true;
            TPuntoCoord p;
            Ultima_Posicion(p, 0, false, false);
            if (!p.Rellenado()) return true;
            v.valor = p.Distancia(posicion_puntero, 1);
            break;
        }
        case C_RUMBO_PUNTERO: {
            TPuntoCoord p;
            Ultima_Posicion(p, 0, false, false);
            if (!p.Rellenado() || !posicion_puntero.Rellenado()) {
                SinDatos(v);
                return true;
            }
            v.valor = p.Rumbo(posicion_puntero, false);
            break;
        }
        case C_PUNTERO: {
            DString t;
            if (posicion_puntero.Rellenado()) posicion_puntero.Coord_a_String(t);
            return Texto(v, t.c_str());
        }
        case C_POSICION: {
            if (!gps.fixValido) return Texto(v, kSinDatos);
            TPuntoCoord p;
            Ultima_Posicion(p, 0, false, false);
            DString t;
            if (p.Rellenado()) p.Coord_a_String(t, true, int(config.DatumDisplay));
            return Texto(v, TextoPosicion(t.c_str()).c_str());
        }
        case C_PLANEO:
            v.valor = gps.presencias[TDatosGPSActual::kPresValor13]
                          ? double(gps.instrumentos[TDatosGPSActual::kPlaneo])
                          : double(recientes.Planeo_Punto(recientes.NumPuntos() - 1));
            break;
        case C_PENDIENTE: {
            TTrack* activo_t = Track_Activo();
            if (activo_t == nullptr || activo_t->NumPuntos() == 0 || !(velocidad >= float(config.MinSpeed_Moving2))) {
                SinDatos(v);
                return true;
            }
            v.valor = activo_t->Pendiente_Punto(activo_t->NumPuntos() - 1);
            break;
        }
        case C_POTENCIA: {
            TTrack* activo_t = Track_Activo();
            double pendiente = kSinPendiente;
            if (activo_t != nullptr && activo_t->NumPuntos() > 0 && velocidad >= float(config.MinSpeed_Moving2))
                pendiente = activo_t->Pendiente_Punto(activo_t->NumPuntos() - 1);
            v.valor = recientes.NumPuntos() > 0 ? recientes.Energia(recientes.NumPuntos() - 1, -1, pendiente) : 0.0;
            break;
        }
        case C_ENVIO:
            // No task of position sending runs in this program: sending is off.
            return Texto(v, kEnvioApagado);
        case C_VELOCIDAD:
        case C_VELOCIDAD2:
            if (!fix || !std::isfinite(velocidad)) {
                SinDatos(v);
                return true;
            }
            if (velocidad < float(config.MinSpeed_Moving2)) {
                velocidad = 0.0f;
                if (c == C_VELOCIDAD2) {
                    SinDatos(v);
                    return true;
                }
            }
            v.valor = velocidad;
            break;
        case C_RUMBO:
        case C_RUMBO2:
            if (!fix) {
                SinDatos(v);
                return true;
            }
            v.valor = rumbo;
            break;
        case C_RADIO:
            quiere_aceleracion = true;
            v.valor = radio_giro;
            break;
        case C_ACEL_LONG:
            quiere_aceleracion = true;
            v.valor = aceleracion_longitudinal;
            break;
        case C_ACEL_LAT:
            quiere_aceleracion = true;
            v.valor = aceleracion_lateral;
            break;
        case C_ALTITUD:
        case C_ALTITUD2:
        case C_ALTITUD3:
            if (!fix || !(alt >= kAltitudFixMinima)) {
                SinDatos(v);
                return true;
            }
            v.valor = alt;
            break;
        case C_SUELO:
        case C_SOBRE_SUELO: {
            const double suelo = datos != nullptr ? datos->Altura_DEM(ultimo.punto, false, -9999.0f, 0.0f) : -9999.0;
            if (!(suelo >= kSueloMinimo) || (c == C_SOBRE_SUELO && (!fix || !(alt >= kSueloMinimo)))) {
                SinDatos(v);
                return true;
            }
            v.valor = c == C_SUELO ? suelo : alt - suelo;
            break;
        }
        case C_VERTICAL:
            if (!fix) {
                SinDatos(v);
                return true;
            }
            v.valor = recientes.Velocidad_Vertical_Punto(recientes.NumPuntos() - 1);
            break;
        case C_GIRO:
            v.valor = sentido_giro;
            return Texto(v, sentido_giro > 0 ? "+" : sentido_giro < 0 ? "-" : " ");
        case C_ALT_MAX:
            v.valor = altitud_maxima;
            break;
        case C_VEL_MAX:
            v.valor = velocidad_maxima;
            if (track_grabacion != nullptr && track_grabacion->Velocidad_Maxima() > v.valor)
                v.valor = track_grabacion->Velocidad_Maxima();
            break;
        case C_T_PROCESO:
        case C_RECEPCION:
            v.valor = c == C_T_PROCESO ? t_proceso : gps.tiempoRecepcion;
            v.texto = "";
            v.texto << int(v.valor);
            return true;
        case C_BATERIA:
            return Texto(v, "3.2v");
        case C_PUNTOS_TRACK:
            v.valor = track_grabacion != nullptr ? track_grabacion->NumPuntos() : 0;
            break;
        case C_IMAGEN:
            return Texto(v, imagen.c_str());
        case C_FRASES: {
            DString t(gps.frasesSatelites);
            t << gps.frasesGSA.c_str();
            return Texto(v, t.c_str());
        }
        case C_DIFERENCIAL:
            return Texto(v, gps.diferencial ? "YES" : "NO");
        case C_SATELITES:
            v.valor = ultimo.satelites;
            break;
        case C_ERROR_H:
            v.valor = 3.0 * gps.hdop;
            break;
        case C_LATITUD:
        case C_LONGITUD:
            if (!gps.fixValido) {
                SinDatos(v);
                return true;
            }
            v.valor = c == C_LATITUD ? ultimo.punto.Latitud() : ultimo.punto.Longitud();
            break;
        case C_ESTADO:
            v.valor = gps.estadoEnlace == TDatosGPSActual::kEnlaceSinDatos     ? 3
                      : gps.estadoEnlace == TDatosGPSActual::kEnlaceConectando ? 2
                      : gps.fixValido                                          ? 5
                                                                               : 4;
            v.texto = "";
            v.texto << int(v.valor);
            return true;
        case C_RUMBO_MAG:
            if (!fix || gps.rumboMagnetico < -0.5f) {
                SinDatos(v);
                return true;
            }
            v.valor = gps.rumboMagnetico;
            break;
        case C_HDOP:
            v.valor = gps.hdop;
            break;
        case C_VDOP:
            v.valor = gps.vdop;
            break;
        case C_PDOP:
            v.valor = gps.pdop;
            break;
        case C_CALIDAD: {
            double q = gps.calidadSenyal;
            if (q < 0) q = std::clamp(double(gps.satelites) * 100.0 / kSatelitesPlenos, 0.0, 100.0);
            v.valor = q;
            return true;
        }
        case C_PARADO:
            v.valor = parado ? 1 : 0;
            break;
        case C_29:
        case C_151:
            break;
        case C_AGUA_VEL:
            v.valor = gps.presencias[TDatosGPSActual::kPresVelocidadAgua] ? gps.velocidadAgua : 0.0;
            break;
        case C_AGUA_TEMP:
            v.valor = gps.presencias[TDatosGPSActual::kPresTemperaturaAgua] ? gps.temperaturaAgua : 0.0;
            break;
        case C_PROFUNDIDAD:
            v.valor = gps.presencias[TDatosGPSActual::kPresProfundidad] ? gps.profundidad : 0.0;
            break;
        case C_VIENTO_VEL:
        case C_VIENTO_ANG:
        case C_VIENTO_REL: {
            const bool hay = gps.presencias[TDatosGPSActual::kPresVientoRelativo];
            v.valor = !hay                ? 0.0
                      : c == C_VIENTO_VEL ? gps.vientoRelativoVelocidad
                      : c == C_VIENTO_ANG ? gps.vientoRelativoAngulo
                                          : gps.vientoRelativoAngulo - Rumbo_Mostrado();
            break;
        }
        case C_FIJO1:
        case C_FIJO2:
            v.valor = 3333.0;
            return Texto(v, "_!!!!");
        case C_COMPAS:
            if (!gps.presencias[TDatosGPSActual::kPresRumboVerdadero]) {
                SinDatos(v);
                return true;
            }
            v.valor = rumbo_compas;
            break;
        case C_VIENTO_DIR:
            v.valor = gps.presencias[TDatosGPSActual::kPresViento] ? gps.instrumentos[TDatosGPSActual::kVientoDireccion]
                                                                   : g_maxima;
            break;
        // ---- Table C ----
        case C_SUBIDA:
            v.valor = Valor_Contador(3);
            break;
        case C_BAJADA:
            v.valor = Valor_Contador(4);
            break;
        case C_CO2A:
            v.valor = Valor_Contador(11);
            break;
        case C_CO2B:
            v.valor = Valor_Contador(12);
            break;
        case C_TRAMO:
        case C_TRAMO_PRIV:
            v.valor = Valor_Contador(13);
            break;
        case C_TRAMO_SUBIDA:
            v.valor = Valor_Contador(14);
            break;
        case C_TRAMO_BAJADA:
            v.valor = Valor_Contador(15);
            break;
        case C_TRAMO_TIEMPO:
        case C_TRAMO_TIEMPO_PRIV:
            HorasMinutos(v, Tiempo_Total(13), true);
            return true;
        case C_PARADO10:
            HorasMinutos(v, Tiempo_Parado(10), true);
            return true;
        case C_TOTAL10:
            HorasMinutos(v, Tiempo_Total(10), true);
            return true;
        case C_DURACION:
            if (track_grabacion == nullptr) return true;
            HorasMinutos(v, track_grabacion->Duracion().Segundos(), true);
            return true;
        case C_TRACK110:
        case C_TRACK111:
            if (track_grabacion == nullptr) return true;
            return track_grabacion->Retorna_Val_Campo_Global2(campo, v, params);
        case C_NOMBRE_VUELTA:
        case C_NOMBRE_VUELTA_PRIV: {
            if (track_grabacion == nullptr) return true;
            DString t;
            if (TTramoTrack* vuelta = track_grabacion->Tramo(track_grabacion->Num_Tramos() - 1)) {
                vuelta->Nom__Elemento(t);
            } else if (int(config.TrackLegMode2) == 0) {
                const char* palabra = Texto_Idioma_Seccion(kSeccionVuelos, kTextoVuelta);
                t = palabra != nullptr ? palabra : "";
                t << " 1";
            }
            return Texto(v, t.c_str());
        }
        case C_VUELTA_ANTERIOR:
            if (track_grabacion == nullptr || track_grabacion->Num_Tramos() < 2) return true;
            v.objeto = track_grabacion->Tramo(track_grabacion->Num_Tramos() - 2);
            return true;
        case C_TRAMO_VEL:
        case C_TRAMO_VEL2:
        case C_MEDIA6:
        case C_MEDIA6B:
        case C_MEDIA6M:
        case C_MEDIA6MB:
        case C_MEDIA_TRACK: {
            double m;
            if (c == C_TRAMO_VEL || c == C_TRAMO_VEL2)
                m = Velocidad_Media_Contador(13, true);
            else if (c == C_MEDIA6 || c == C_MEDIA6B)
                m = Velocidad_Media_Contador(6, false);
            else if (c == C_MEDIA_TRACK) {
                if (track_grabacion == nullptr) return true;
                m = track_grabacion->Velocidad_Media_Ultimos(nullptr, double(float(config.Velocidad_Media_Intervalo)));
            } else
                m = Velocidad_Media_Contador(6, track_grabacion != nullptr);
            if (!(m >= 0.0)) {
                SinDatos(v);
                return true;
            }
            v.valor = m;
            break;
        }
        // ---- Table D ----
        case C_DIST_SIG:
            if (baliza_objetivo != nullptr && baliza_objetivo->codigo_icono == 1) {
                SinDatos(v);
                return true;
            }
            v.valor = distancia_siguiente < 0.0f ? 0.0 : distancia_siguiente;
            break;
        case C_DIST_FIN:
        case C_DIST_FIN_PRIV:
        case C_DIST_FIN_SIM:
        case C_RECORRIDO: {
            const float d = c == C_RECORRIDO ? distancia_recorrida : distancia_final;
            if (!(d >= 0.0f)) {
                SinDatos(v);
                return true;
            }
            v.valor = d;
            break;
        }
        case C_PARAMETRO:
            v.valor = parametro_posicion;
            v.texto = "";
            v.texto << double(parametro_posicion);
            return true;
        case C_PORCENTAJE: {
            const float largo = objetivo != nullptr ? objetivo->Longitud_Total() : 0.0f;
            if (objetivo == nullptr || !(largo > 0.001f) || !(distancia_recorrida >= 0.0f)) {
                SinDatos(v);
                return true;
            }
            char t[32];
            std::snprintf(t, sizeof t, "%d%%", int(distancia_recorrida / largo * 100.0f));
            v.valor = distancia_recorrida / largo * 100.0f;
            return Texto(v, t);
        }
        case C_FUERA:
            if (objetivo == nullptr || !(distancia_fuera >= 0.0f)) {
                SinDatos(v);
                return true;
            }
            v.valor = distancia_fuera;
            break;
        case C_T_SIG:
        case C_T_FIN:
        case C_TC_SIG:
        case C_TC_FIN: {
            const double t = c == C_T_SIG    ? tiempo_siguiente
                             : c == C_T_FIN  ? tiempo_final
                             : c == C_TC_SIG ? tiempo_crucero_siguiente
                                             : tiempo_crucero_final;
            if (!(t > 0.0)) {
                SinDatos(v);
                return true;
            }
            HorasMinutos(v, t, false);
            return true;
        }
        case C_HORA_SIG:
        case C_HORA_FIN: {
            const double t = c == C_HORA_SIG ? tiempo_siguiente : tiempo_final;
            if (!(t > 0.0)) {
                SinDatos(v);
                return true;
            }
            TTempsLocal ahora;
            ahora.Set_Ahora();
            TTempsLocal llegada_t = ahora + TDifTemps(t);
            v.valor = llegada_t.Segs1970();
            llegada_t.A_str_Hora(v.texto, true, true, false, false);
            return true;
        }
        case C_RUMBO_OBJ:
            if (!(rumbo_objetivo >= 0.0f)) {
                SinDatos(v);
                return true;
            }
            v.valor = rumbo_objetivo;
            break;
        case C_RELATIVO: {
            if (baliza_objetivo == nullptr) return false;
            double d = std::fmod(double(rumbo_objetivo) - (double(rumbo) + kPi2) + 2.0 * kPi2, kPi2);
            if (d > kPi2 / 2) d -= kPi2;
            v.valor = d;
            break;
        }
        case C_NOMBRE_SIG:
            if (baliza_objetivo == nullptr) return true;
            return Texto(v, baliza_objetivo->GetSubString(TBaliza::kNombre).c_str());
        case C_COMENTARIO:
        case C_COMENTARIO2: {
            if (baliza_objetivo == nullptr) return true;
            const std::string comentario = baliza_objetivo->GetSubString(TBaliza::kDescripcion).c_str();
            const size_t almohadilla = comentario.find('#');
            const bool calculada = objetivo != nullptr && objetivo->Tiene_Tramos_OnRoad();
            if (c == C_COMENTARIO2) {
                if (!calculada) return true;
                return Texto(v, almohadilla == std::string::npos ? "" : comentario.substr(almohadilla + 1).c_str());
            }
            if (calculada) return Texto(v, comentario.substr(0, almohadilla).c_str());
            DString t(":");
            t << baliza_objetivo->GetSubString(TBaliza::kNombre).c_str();
            if (!comentario.empty()) t << ":   " << comentario.c_str();
            return Texto(v, t.c_str());
        }
        case C_ICONO: {
            if (baliza_objetivo == nullptr) return true;
            TThreadBlockElem bloqueo(baliza_objetivo, false, "MMap:CAMPONAV_next_wpt_icon");
            return baliza_objetivo->Retorna_Val_Campo_Global2(campo, v, params);
        }
        case C_ICONO2: {
            const int k = int(std::floor(parametro_posicion + 2.0f));
            if (objetivo == nullptr || k < 0 || k >= objetivo->Count() || objetivo->At(k) == nullptr) return false;
            return objetivo->At(k)->Retorna_Val_Campo_Global2(TEnumCampo(C_ICONO), v, params);
        }
        case C_PUNTO_SIG: {
            TElementoGPS* e = nullptr;
            if (objetivo != nullptr) {
                const int k = int(std::floor(parametro_posicion)) + 1;
                if (!objetivo->Tiene_Tramos_OnRoad() && k >= 0 && k < objetivo->Count()) e = objetivo->At(k);
            } else {
                e = baliza_objetivo;
            }
            if (e == nullptr) return false;
            v.objeto = e;
            return true;
        }
        case C_DESNIVEL:
            if (baliza_objetivo == nullptr) return false;
            v.valor = alt - baliza_objetivo->punto.altitude;
            break;
        case C_DESNIVEL_OBJ:
        case C_DESNIVEL_FIN: {
            const TBaliza* b = c == C_DESNIVEL_OBJ ? baliza_objetivo : final_b;
            if (b == nullptr || b->punto.altitude < kAltitudObjetivoMinima) {
                SinDatos(v);
                return true;
            }
            v.valor = b->punto.altitude - alt;
            break;
        }
        case C_PLANEO_SIG:
        case C_PLANEO_FIN: {
            const TBaliza* b = c == C_PLANEO_SIG ? baliza_objetivo : final_b;
            if (b == nullptr) {
                SinDatos(v);
                return true;
            }
            const double dh = alt - b->punto.altitude;
            const double d = c == C_PLANEO_SIG ? distancia_siguiente : distancia_final;
            v.valor = std::fabs(dh) < 1.0 ? kPlaneoLlano : d / dh;
            break;
        }
        case C_VEL3D:
            v.valor = recientes.Velocidad_Punto(recientes.NumPuntos() - 1);
            break;
        case C_MANIOBRA:
        case C_MANIOBRA2:
        case C_MANIOBRA2 + 1:
        case C_MANIOBRA2 + 2:
        case C_MANIOBRA2 + 3:
        case C_MANIOBRA6: {
            const int n = c == C_MANIOBRA ? 1 : c - (C_MANIOBRA2 - 2);
            int indice = -1;
            double d = -1.0;
            bool hay = false;
            if (objetivo != nullptr) {
                TThreadBlockElem bloqueo(objetivo, false, "MMap:CAMPONAV_maniobra");
                hay = ManiobraAdelante(*this, n, indice, d);
            }
            if (!hay && n == 1 && objetivo != nullptr && distancia_siguiente >= 0.0f) {
                d = distancia_siguiente;
                hay = true;
            }
            if (!hay) {
                SinDatos(v, kSinManiobra);
                return true;
            }
            v.valor = d;
            break;
        }
        case C_LIMITE_MANIOBRA: {
            double limite = -1.0;
            if (objetivo != nullptr) {
                TThreadBlockElem bloqueo(objetivo, false, "MMap:CAMPONAV_maniobra");
                int indice = -1;
                double d = -1.0;
                if (ManiobraAdelante(*this, 1, indice, d)) limite = LimiteTramo(*objetivo, indice);
            }
            if (limite < 0.0) {
                SinDatos(v, kSinLimiteManiobra);
                return true;
            }
            v.valor = limite;
            break;
        }
        case C_LLEGADA1:
        case C_LLEGADA3:
        case C_LLEGADA2: {
            const float x = llegada[c == C_LLEGADA1 ? 0 : c == C_LLEGADA3 ? 2 : 1];
            if (objetivo == nullptr || x < -2.0f) {
                SinDatos(v);
                return true;
            }
            v.valor = x;
            break;
        }
        case C_TERRENO1:
        case C_TERRENO2:
        case C_TERRENO3: {
            const float x = Valor_Terreno(*this, c - C_TERRENO1);
            if (x < -2.0f || (c == C_TERRENO2 && objetivo == nullptr)) {
                SinDatos(v);
                return true;
            }
            v.valor = x;
            break;
        }
        // ---- Table E ----
        case C_DIRECCION:
        case C_CALLE:
        case C_PK: {
            const auto* g = dynamic_cast<const TGeoCode*>(iman.get());
            DString t;
            if (g != nullptr) {
                if (c == C_DIRECCION)
                    g->A_StrTot(t, false, nullptr);
                else if (c == C_CALLE)
                    g->GetCompleteStreet(t);
                else
                    g->A_StrPk(t);
            }
            return Texto(v, t.c_str());
        }
        case C_NUMERO_VIA:
            // The nearest-street result of the vector maps carries no road number: unknown, as a negative one.
            SinDatos(v, 0.0);
            return true;
        case C_DIRECCION_AHORA: {
            TPuntoCoord p;
            Ultima_Posicion(p, 0, false, false);
            if (datos == nullptr || !p.Rellenado()) return false;
            std::unique_ptr<TElementoGPS> hallado(datos->Coords_a_Geocode(p));
            const auto* g = dynamic_cast<const TGeoCode*>(hallado.get());
            if (g == nullptr) return false;
            DString t;
            g->A_StrTot(t, false, nullptr);
            return Texto(v, t.c_str());
        }
        case C_LIMITE:
        case C_EXCESO: {
            const double usuario = double(float(config.UserMaxSpeed)) * kKmhAMs;
            double limite = calle_encontrada ? limite_velocidad_calle : -1.0;
            if (c == C_LIMITE) {
                if (float(config.UserMaxSpeed) > 0.0f && (limite < 0.0 || limite > usuario)) limite = usuario;
                if (limite < 0.0) {
                    SinDatos(v);
                    return true;
                }
                v.valor = limite;
            } else {
                if (!calle_encontrada || limite < 0.0) {
                    SinDatos(v);
                    return true;
                }
                if (float(config.UserMaxSpeed) > 0.0f && usuario < limite) limite = usuario;
                v.valor = velocidad - limite;
            }
            break;
        }
        case C_SALIDA_SOL:
        case C_PUESTA_SOL: {
            TSunPosition sol(ultimo.punto, gps.hora);
            TTempsUTC t;
            if (c == C_SALIDA_SOL)
                sol.getSunRise(t);
            else
                sol.getSunSet(t);
            TTempsLocal local(t);
            v.valor = local.Segs1970();
            local.A_str_Hora(v.texto, true, true, false, false);
            return true;
        }
        case C_DIA: {
            if (tipo == kReplay || !gps.horaValida) {
                v.valor = 0;
                v.texto = "0";
                return true;
            }
            TSunPosition sol(ultimo.punto, gps.hora);
            v.valor = sol.IsSunOn(gps.hora) ? 1 : 2;
            // Daylight on a road the vector map flags, with the automatic night vision's bit 1: twilight.
            if (v.valor == 1 && calle_encontrada && calle_carretera &&
                (int(config.Vision_Nocturna__Auto) & kBitVisionNocturnaCarretera) != 0)
                v.valor = 3;
            v.texto = "";
            v.texto << int(v.valor);
            return true;
        }
        case C_ID:
            if (identificador.IsEmpty() && Flota_Con_Varios()) return Texto(v, DString(config.GPRS_User_Name).c_str());
            return Texto(v, identificador.c_str());
        case C_NOMBRE: {
            DString t;
            Nom__Elemento(t);
            return Texto(v, t.c_str());
        }
        case C_EDAD:
        case C_UTC:
        case C_LOCAL: {
            if (!ultimo.Tiempo_Valido()) return Texto(v, kSinHora);
            TTempsUTC ahora;
            ahora.Set_Ahora();
            const double edad = ahora.Segs1970() - ultimo.tiempo;
            if (c == C_EDAD) {
                v.valor = edad;
                if (edad < kSegundosDosDias) {
                    TDifTemps(edad).A_str_Hora(v.texto, true, true, true, false);
                } else {
                    v.texto = "";
                    v.texto << int(edad / 86400.0) << " ";
                    if (const char* dias = Texto_Idioma_Seccion(kSeccionDias, kTextoDias)) v.texto << dias;
                }
                return true;
            }
            const TTempsUTC t = ultimo.Tiempo();
            if (c == C_UTC) {
                v.valor = ultimo.tiempo;
                if (edad >= 86400.0)
                    t.A_str_aaaa_mm_dd_Hora(v.texto, true);
                else
                    t.A_str_Hora(v.texto, true, true, true, false);
                return true;
            }
            TTempsLocal local(t);
            v.valor = local.Segs1970();
            if (edad >= 86400.0)
                local.A_str_aaaa_mm_dd_Hora(v.texto, true);
            else
                local.A_str_Hora(v.texto, true, true, true, false);
            return true;
        }
        case C_P611:
            return Texto(v, texto611.c_str());
        case C_P612:
            return Texto(v, texto612.c_str());
        case C_P905:
            return Texto(v, texto905.c_str());
        case C_P907:
            return Texto(v, texto907.c_str());
        case C_ICONO_FICHERO:
            return Texto(v, icono.c_str());
        case C_ETIQUETA:
            if (identificador.IsEmpty() && etiqueta.IsEmpty())
                return Texto(v, DString(config.GPRS_Sending_Nick).c_str());
            return Texto(v, etiqueta.c_str());
        case C_COLOR_TRACK:
            if (track_grabacion == nullptr) return true;
            v.color = track_grabacion->color;
            v.valor = double(track_grabacion->color.col);
            break;
        case C_TRACK_VISIBLE:
            if (track_grabacion == nullptr) return true;
            v.valor = track_grabacion->IsVisible() ? 1 : 0;
            break;
        default:
            formatea = false;
            break;
        }
        if (formatea) {
            Prepara_String_Campo(campo, v, params);
            return respuesta;
        }
        // Any other field: the training profile, then the recording track.
        if (perfil_entrenamiento != nullptr && perfil_entrenamiento->Retorna_Val_Campo_Global2(campo, v, params))
            return true;
        if (track_grabacion != nullptr) return track_grabacion->Retorna_Val_Campo_Global2(campo, v, params);
        return false;
    } catch (...) {
        v.texto = kErrorCampo;
        return false;
    }
}
