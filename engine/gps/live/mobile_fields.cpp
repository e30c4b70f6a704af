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
#include "tracks/list_positions.h"
#include "tracks/route.h"
#include "tracks/route_legs.h"
#include "tracks/track_segments.h"

namespace {

constexpr const char* kSinDatos = "--";
constexpr const char* kSinHora = "--:--:--";
// A full turn in radians, used to bring the difference of two bearings into range.
constexpr double kPi2 = 6.283185307179586;
// km/h to m/s.
constexpr double kKmhAMs = 0.27777779;
// Altitudes at or below these are unknown: of a fix, and of the ground.
constexpr double kAltitudFixMinima = -999.0;
// Lies just above the -9999 that the ground fields use for no height, so that value fails the
// test.
constexpr double kSueloMinimo = -9998.0;
constexpr double kAltitudObjetivoMinima = -1000.0;
// The glide ratio's answer over an altitude difference below 1 m.
constexpr double kPlaneoLlano = 100.0;
// The signal quality from the satellite count: six satellites are 100 %.
constexpr int kSatelitesPlenos = 6;

// The fields that show one trip counter's value (Valor_Contador): those of table A, answered in any state,
// and those of table C.
struct TCampoContador {
    int campo;
    int contador;
};
// Several fields may share a counter, but a field belongs in the table once: the search stops at
// its first entry.
constexpr TCampoContador kContadoresTablaA[] = {
    {CAMPO_CONTADOR, 0}, {CAMPO_ODOMETRO_PARCIAL, 0},         {CAMPO_CONTADOR_TOTAL1, 1}, {CAMPO_CONTADOR_TOTAL2, 2},
    {CAMPO_MENU_325, 7}, {CAMPO_ENERGIA_ODOMETRO_PARCIAL, 7}, {CAMPO_MENU_326, 8},        {CAMPO_MENU_357, 16},
};
// Looked up from the default branch of the second switch, so these fields are answered just while
// the mobile is active.
constexpr TCampoContador kContadoresTablaC[] = {
    {CAMPO_SUBIDA, 3},
    {CAMPO_BAJADA, 4},
    {CAMPO_MENU_342, 11},
    {CAMPO_MENU_344, 12},
    {CAMPO_DISTANCIA_SEGMENTO, 13},
    {CAMPO_VUELTA_DISTANCIA, 13},
    {CAMPO_SUBIDA_SEGMENTO, 14},
    {CAMPO_BAJADA_SEGMENTO, 15},
};

// The counter of the field in the table, -1 when it has none.
template <size_t N> int Contador_Del_Campo(const TCampoContador (&tabla)[N], int campo) {
    // Counter 0 is a valid answer, which is why the callers test for k >= 0 and not for a nonzero
    // result.
    for (const TCampoContador& e : tabla)
        if (e.campo == campo) return e.contador;
    return -1;
}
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

// The callers return true right after this, which keeps Prepara_String_Campo from formatting the
// placeholder number over the text.
void SinDatos(TValCampo& v, double numero = 0.0) {
    v.valor = numero;
    v.texto = kSinDatos;
}

// Returns true so that a case can end with it in one statement. The number in v is not touched; a
// case that wants one sets it before.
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

// Takes the connector mark off first, so 10401 is treated like 401, the start, and is no
// manoeuvre. A code without an icon is none either.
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
    // The negated comparisons also turn away NaN, besides the negative values that stand for a
    // position not located on the route.
    if (ruta == nullptr || !ruta->Tiene_Tramos_OnRoad() || !(m.distancia_recorrida >= 0.0f) ||
        !(m.parametro_posicion >= 0.0f))
        return false;
    // The whole part of the position is the point already reached: at 3.4 the search starts with
    // point 4, and at exactly 3.0 also with 4.
    const int desde = int(std::floor(m.parametro_posicion)) + 1;
    for (int k = std::max(desde, 0); k < ruta->Count(); ++k) {
        const TBaliza* b = ruta->At(k);
        if (b == nullptr || !EsManiobra(b->codigo_icono)) continue;
        const double d = double(ruta->Distancia_Desde_Inicio(k)) - double(m.distancia_recorrida);
        // A point whose distance lies behind the mobile is passed over before n is counted down,
        // so it does not use up a place.
        if (d < 0.0) continue;
        // n is a local copy used as a countdown: with n = 2 the first manoeuvre brings it to 1 and
        // is skipped, the second brings it to 0 and is the answer.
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
    // The kind is tested before the static_cast below, which checks nothing by itself.
    if (ruta.Tipo_Obj() != OBJ_RUTA) return -1.0;
    const TTramosOnRoad* tramos = static_cast<const TRuta&>(ruta).Get_Tramos_OnRoad();
    if (tramos == nullptr || indice < 0 || indice >= tramos->Count() || (*tramos)[indice] == nullptr) return -1.0;
    const double kmh = double((*tramos)[indice]->velocidad) * 3.6;
    // Rounds to the nearest class: 13.9 m/s are 50.04 km/h, class 5, and so 50 km/h. The clamp
    // holds the answer between 0 and 150 km/h.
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

// Stays null until SetConsultaTerreno is called; Valor_Terreno tests it before each use.
TConsultaTerreno consulta_terreno = nullptr;
struct TCampoTerreno {
    bool consultado = false;
    uint32_t tick = 0;
    float valor = kSinTerreno;
};
// One entry for each terrain field, indexed by the field's offset from the first of them.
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
    // The carriage return put here becomes a full line break in the loop below: "31T", TAB,
    // "430000", TAB, "4580000" gives "31T  430000" on one line and "4580000" on the next.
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

// Clears the kept values and times along with the change, so the next request asks the new query
// at once instead of showing an answer of the former one for up to three seconds.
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
    // With another activity the kept value is returned as it is, without a query and without
    // touching the refresh time.
    if (actividad != kActividadTerreno1 && actividad != kActividadTerreno2) return campo.valor;
    const uint32_t ahora = GetTickCountAdv();
    // The unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFF00 to
    // 0x00000100 it gives 512 ms.
    if (campo.consultado && ahora - campo.tick < kRefrescoTerrenoMs) return campo.valor;
    // The time is noted before the query, so a failed one also waits for the full refresh time
    // before it is tried again.
    campo.consultado = true;
    campo.tick = ahora;
    TPuntoCoord lugar;
    // This field keeps its former value when no query succeeds, while the other two are set back
    // to kSinTerreno first.
    if (n == 0) {
        m.Ultima_Posicion(lugar, 0, false, false);
    } else if (n == 1) {
        campo.valor = kSinTerreno;
        // A position of -1 is let through because it leads to point 0, the start of the list. The
        // index is checked again against the list before use.
        if (m.objetivo != nullptr && m.parametro_posicion >= -1.0f) {
            const int k = int(std::floor(m.parametro_posicion)) + 1;
            if (k >= 0 && k < Num_Posiciones_Lista(*m.objetivo) && Baliza_Lista(*m.objetivo, k) != nullptr)
                lugar = Baliza_Lista(*m.objetivo, k)->punto;
        }
    } else {
        campo.valor = kSinTerreno;
        const int proa = config.Usar_Linea_Proa2;
        // In other modes the place stays empty, and the test below then skips the query.
        if (proa >= kProaMinima && proa <= kProaMaxima) lugar = m.fin_linea_proa;
    }
    float a = 0.0f, b = 0.0f;
    // The conditions run from left to right, so the query is called just with a filled place and a
    // function that exists. Both results must be finite; the smaller one is kept.
    if (lugar.Rellenado() && consulta_terreno != nullptr && consulta_terreno(m.datos, lugar, a, b) &&
        std::isfinite(a) && std::isfinite(b))
        campo.valor = std::min(a, b);
    return campo.valor;
}

} // namespace

// Works in stages: the fields of table A, then a false answer for an inactive mobile, then the big
// switch, and last the training profile and the recording track. A case that breaks has its number
// formatted; a case that returns has finished its answer itself. False means not answered.
bool TDatosMovilMovingMap::Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& v, const TParamsRetValCampo& params) {
    const int c = int(campo);
    bool formatea = true;
    bool respuesta = true;
    // Table A: answered in any state.
    switch (c) {
    case CAMPO_MENU_327:
        v.valor = Velocidad_Media_Contador(9, false);
        break;
    case CAMPO_TIEMPO_CONTADOR:
    case CAMPO_TIEMPO_ODOMETRO_PARCIAL:
        v.valor = Tiempo_Total(0);
        break;
    case CAMPO_MENU_328:
        v.valor = tercer_maximo;
        break;
    case CAMPO_PREVIEW_PRIMERO: {
        DString t;
        // The route's name goes before that of the single waypoint; without either the text is
        // empty and still counts as an answer.
        if (objetivo != nullptr)
            objetivo->Nom__Elemento(t);
        else if (baliza_objetivo != nullptr)
            baliza_objetivo->Nom__Elemento(t);
        v.texto = t;
        return true;
    }
    case CAMPO_ELEMENTO_OBJETIVO:
        // Without a target the object in v stays as the caller gave it, and the field is still
        // answered.
        if (objetivo != nullptr) v.objeto = objetivo;
        break;
    case CAMPO_TEMPERATURA:
        break;
    case CAMPO_TRACK_GRABACION:
        // Without a recording track this field counts as not answered, unlike the track fields
        // further down, which answer true with v untouched.
        if (track_grabacion == nullptr) return false;
        v.objeto = track_grabacion;
        break;
    default:
        if (const int k = Contador_Del_Campo(kContadoresTablaA, c); k >= 0)
            v.valor = Valor_Contador(k);
        else
            formatea = false;
        break;
    }
    if (formatea) {
        Prepara_String_Campo(campo, v, params);
        return true;
    }
    // From here on the fields need an active mobile. A new field that must answer in any state
    // belongs in the switch above.
    if (!activo) return false;
    formatea = true;
    try {
        // Held as a copy, so the cases below work with one and the same point through the whole
        // answer.
        const TPuntVol ultimo = Ultimo_Punto();
        // Both are needed: a valid fix flag does not count while the link reports no data.
        const bool fix = gps.estadoEnlace != TDatosGPSActual::kEnlaceSinDatos && gps.fixValido;
        const double alt = ultimo.punto.altitude;
        TConfig& config = Config();
        // The final point: the target's last point with two points or more, else the target waypoint.
        const TBaliza* final_b = objetivo != nullptr && Num_Posiciones_Lista(*objetivo) >= 2
                                     ? Baliza_Lista(*objetivo, Num_Posiciones_Lista(*objetivo) - 1)
                                     : baliza_objetivo;
        switch (c) {
        // ---- Table B ----
        case CAMPO_DISTANCIA_PUNTERO: {
            // Without a pointer position v is left as it came, without the "--" that the bearing
            // to the pointer sets.
            if (!posicion_puntero.Rellenado()) return true;
            TPuntoCoord p;
            Ultima_Posicion(p, 0, false, false);
            if (!p.Rellenado()) return true;
            v.valor = p.Distancia(posicion_puntero, 1);
            break;
        }
        case CAMPO_RUMBO_MOVIL: {
            TPuntoCoord p;
            Ultima_Posicion(p, 0, false, false);
            if (!p.Rellenado() || !posicion_puntero.Rellenado()) {
                SinDatos(v);
                return true;
            }
            v.valor = p.Rumbo(posicion_puntero, false);
            break;
        }
        case CAMPO_COORDENADAS_RATON: {
            DString t;
            if (posicion_puntero.Rellenado()) posicion_puntero.Coord_a_String(t);
            return Texto(v, t.c_str());
        }
        case CAMPO_POSICION: {
            if (!gps.fixValido) return Texto(v, kSinDatos);
            TPuntoCoord p;
            Ultima_Posicion(p, 0, false, false);
            DString t;
            if (p.Rellenado()) p.Coord_a_String(t, true, int(config.DatumDisplay));
            return Texto(v, TextoPosicion(t.c_str()).c_str());
        }
        case CAMPO_PLANEO_MOVIL:
            // The value delivered by the instrument goes first; otherwise the ratio is worked out
            // at the newest of the recent points.
            v.valor = gps.presencias[TDatosGPSActual::kPresValor13]
                          ? double(gps.instrumentos[TDatosGPSActual::kPlaneo])
                          : double(recientes.Planeo_Punto(recientes.NumPuntos() - 1));
            break;
        case CAMPO_PENDIENTE: {
            TTrack* activo_t = Track_Activo();
            // Below the moving speed the slope counts as missing. The negated comparison treats a
            // NaN speed in the same way.
            if (activo_t == nullptr || activo_t->NumPuntos() == 0 || !(velocidad >= float(config.MinSpeed_Moving2))) {
                SinDatos(v);
                return true;
            }
            v.valor = activo_t->Pendiente_Punto(activo_t->NumPuntos() - 1);
            break;
        }
        case CAMPO_POTENCIA_MOVIL: {
            TTrack* activo_t = Track_Activo();
            // Stays in place when there is no track or the mobile is too slow, and then tells
            // Energia that no slope is given.
            double pendiente = kSinPendiente;
            if (activo_t != nullptr && activo_t->NumPuntos() > 0 && velocidad >= float(config.MinSpeed_Moving2))
                pendiente = activo_t->Pendiente_Punto(activo_t->NumPuntos() - 1);
            v.valor = recientes.NumPuntos() > 0 ? recientes.Energia(recientes.NumPuntos() - 1, -1, pendiente) : 0.0;
            break;
        }
        case CAMPO_ESTADO_ENVIO:
            // No task of position sending runs in this program: sending is off.
            return Texto(v, kEnvioApagado);
        case CAMPO_VELOCIDAD_MOVIL:
        case CAMPO_VELOCIDAD_MOVIL_2:
            if (!fix || !std::isfinite(velocidad)) {
                SinDatos(v);
                return true;
            }
            if (velocidad < float(config.MinSpeed_Moving2)) {
                // Changes the mobile's own speed and not just this answer, so fields asked later,
                // such as the speed excess, also see 0.
                velocidad = 0.0f;
                // The two speed fields differ here alone: when standing, the first shows 0 and the
                // second "--".
                if (c == CAMPO_VELOCIDAD_MOVIL_2) {
                    SinDatos(v);
                    return true;
                }
            }
            v.valor = velocidad;
            break;
        case CAMPO_RUMBO_GPS:
        case CAMPO_RUMBO_GPS_2:
            if (!fix) {
                SinDatos(v);
                return true;
            }
            v.valor = rumbo;
            break;
        case CAMPO_RADIO_GIRO_MOVIL:
            // Asking for the field has a side effect: it raises the request flag. The answer is
            // the value the mobile holds at this moment.
            quiere_aceleracion = true;
            v.valor = radio_giro;
            break;
        case CAMPO_ACELERACION_LONGITUDINAL_MOVIL:
            quiere_aceleracion = true;
            v.valor = aceleracion_longitudinal;
            break;
        case CAMPO_ACELERACION_LATERAL:
            quiere_aceleracion = true;
            v.valor = aceleracion_lateral;
            break;
        case CAMPO_ALTITUD_FIX:
        case CAMPO_ALTITUD_FIX_2:
        case CAMPO_ALTITUD_FIX_3:
            // Written as a negated comparison so that an altitude that is NaN also shows "--".
            if (!fix || !(alt >= kAltitudFixMinima)) {
                SinDatos(v);
                return true;
            }
            v.valor = alt;
            break;
        case CAMPO_ALTITUD_SUELO:
        case CAMPO_ALTURA_SOBRE_SUELO: {
            const double suelo = datos != nullptr ? datos->Altura_DEM(ultimo.punto, false, -9999.0f, 0.0f) : -9999.0;
            // The ground altitude needs just a ground height, so it can answer without a fix. The
            // height above ground needs both: 850 m over a ground of 620 m gives 230.
            if (!(suelo >= kSueloMinimo) || (c == CAMPO_ALTURA_SOBRE_SUELO && (!fix || !(alt >= kSueloMinimo)))) {
                SinDatos(v);
                return true;
            }
            v.valor = c == CAMPO_ALTITUD_SUELO ? suelo : alt - suelo;
            break;
        }
        case CAMPO_VELOCIDAD_VERTICAL:
            if (!fix) {
                SinDatos(v);
                return true;
            }
            v.valor = recientes.Velocidad_Vertical_Punto(recientes.NumPuntos() - 1);
            break;
        case CAMPO_SENTIDO_GIRO:
            v.valor = sentido_giro;
            return Texto(v, sentido_giro > 0 ? "+" : sentido_giro < 0 ? "-" : " ");
        case CAMPO_MENU_71:
            v.valor = altitud_maxima;
            break;
        case CAMPO_MENU_72:
            v.valor = velocidad_maxima;
            // Takes the greater of the mobile's own maximum and that of the recording track.
            if (track_grabacion != nullptr && track_grabacion->Velocidad_Maxima() > v.valor)
                v.valor = track_grabacion->Velocidad_Maxima();
            break;
        case CAMPO_TIEMPO_PROCESO:
        case CAMPO_RECEPCION:
            v.valor = c == CAMPO_TIEMPO_PROCESO ? t_proceso : gps.tiempoRecepcion;
            v.texto = "";
            // Written as a bare whole number, and returned without Prepara_String_Campo so that no
            // unit is applied.
            v.texto << int(v.valor);
            return true;
        case CAMPO_BATERIA_GPS:
            return Texto(v, "3.2v");
        case CAMPO_PUNTOS_TRACK_MOVIL:
            v.valor = track_grabacion != nullptr ? track_grabacion->NumPuntos() : 0;
            break;
        case CAMPO_IMAGEN_MOVIL:
            return Texto(v, imagen.c_str());
        case CAMPO_FRASES_SATELITES: {
            DString t(gps.frasesSatelites);
            t << gps.frasesGSA.c_str();
            return Texto(v, t.c_str());
        }
        case CAMPO_DIFERENCIAL:
            return Texto(v, gps.diferencial ? "YES" : "NO");
        case CAMPO_SATELITES_MOVIL:
            v.valor = ultimo.satelites;
            break;
        case CAMPO_ERROR_HORIZONTAL:
            // The error is estimated as 3 m for each unit of HDOP: 1.2 gives 3.6 m.
            v.valor = 3.0 * gps.hdop;
            break;
        case CAMPO_LATITUD:
        case CAMPO_LONGITUD:
            if (!gps.fixValido) {
                SinDatos(v);
                return true;
            }
            v.valor = c == CAMPO_LATITUD ? ultimo.punto.Latitud() : ultimo.punto.Longitud();
            break;
        case CAMPO_ESTADO_GPS:
            // The link state is tested before the fix, so a fix flag still set cannot show 5 while
            // the link has no data or is connecting.
            v.valor = gps.estadoEnlace == TDatosGPSActual::kEnlaceSinDatos     ? 3
                      : gps.estadoEnlace == TDatosGPSActual::kEnlaceConectando ? 2
                      : gps.fixValido                                          ? 5
                                                                               : 4;
            v.texto = "";
            v.texto << int(v.valor);
            return true;
        case CAMPO_RUMBO_MAGNETICO:
            // A heading under -0.5 stands for a missing one.
            if (!fix || gps.rumboMagnetico < -0.5f) {
                SinDatos(v);
                return true;
            }
            v.valor = gps.rumboMagnetico;
            break;
        case CAMPO_HDOP:
            v.valor = gps.hdop;
            break;
        case CAMPO_VDOP:
            v.valor = gps.vdop;
            break;
        case CAMPO_PDOP:
            v.valor = gps.pdop;
            break;
        case CAMPO_CALIDAD_SENAL: {
            double q = gps.calidadSenyal;
            // A negative quality means that none was delivered, and it is estimated from the
            // satellites: 4 of 6 give 66.7 %, and more than 6 stay at 100.
            if (q < 0) q = std::clamp(double(gps.satelites) * 100.0 / kSatelitesPlenos, 0.0, 100.0);
            v.valor = q;
            return true;
        }
        case CAMPO_PARADO:
            v.valor = parado ? 1 : 0;
            break;
        case CAMPO_VIEWER_SIN_VALOR:
        case CAMPO_SIN_VALOR_VIVO:
            break;
        case CAMPO_VELOCIDAD_AGUA:
            // The presence flag decides whether the stored reading counts; without it the field
            // answers 0 and not "--". The temperature and depth below do the same.
            v.valor = gps.presencias[TDatosGPSActual::kPresVelocidadAgua] ? gps.velocidadAgua : 0.0;
            break;
        case CAMPO_TEMPERATURA_AGUA:
            v.valor = gps.presencias[TDatosGPSActual::kPresTemperaturaAgua] ? gps.temperaturaAgua : 0.0;
            break;
        case CAMPO_PROFUNDIDAD_AGUA:
            v.valor = gps.presencias[TDatosGPSActual::kPresProfundidad] ? gps.profundidad : 0.0;
            break;
        case CAMPO_VELOCIDAD_VIENTO_REAL:
        case CAMPO_ANGULO_VIENTO:
        case CAMPO_VIENTO_RELATIVO: {
            const bool hay = gps.presencias[TDatosGPSActual::kPresVientoRelativo];
            // One presence flag covers the three wind fields. The last takes the shown heading off
            // the angle, and the difference is not brought back into one turn here.
            v.valor = !hay                               ? 0.0
                      : c == CAMPO_VELOCIDAD_VIENTO_REAL ? gps.vientoRelativoVelocidad
                      : c == CAMPO_ANGULO_VIENTO         ? gps.vientoRelativoAngulo
                                                         : gps.vientoRelativoAngulo - Rumbo_Mostrado();
            break;
        }
        case CAMPO_NAUTICO_FIJO_1:
        case CAMPO_NAUTICO_FIJO_2:
            v.valor = 3333.0;
            return Texto(v, "_!!!!");
        case CAMPO_COMPAS:
            if (!gps.presencias[TDatosGPSActual::kPresRumboVerdadero]) {
                SinDatos(v);
                return true;
            }
            v.valor = rumbo_compas;
            break;
        case CAMPO_DIRECCION_VIENTO_REAL:
            v.valor = gps.presencias[TDatosGPSActual::kPresViento] ? gps.instrumentos[TDatosGPSActual::kVientoDireccion]
                                                                   : g_maxima;
            break;
        // ---- Table C (the plain counters are in kContadoresTablaC) ----
        case CAMPO_TIEMPO_SEGMENTO:
        case CAMPO_VUELTA_TIEMPO:
            HorasMinutos(v, Tiempo_Total(13), true);
            return true;
        case CAMPO_MENU_83:
            HorasMinutos(v, Tiempo_Parado(10), true);
            return true;
        case CAMPO_MENU_85:
            HorasMinutos(v, Tiempo_Total(10), true);
            return true;
        case CAMPO_DURACION_TRACK_MOVIL:
            // Without a track v is left untouched and the field is still answered.
            if (track_grabacion == nullptr) return true;
            HorasMinutos(v, track_grabacion->Duracion().Segundos(), true);
            return true;
        case CAMPO_INICIO_TRACK:
        case CAMPO_FIN_TRACK:
            if (track_grabacion == nullptr) return true;
            return track_grabacion->Retorna_Val_Campo_Global2(campo, v, params);
        case CAMPO_NOMBRE_SEGMENTO:
        case CAMPO_VUELTA: {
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
        case CAMPO_SEGMENTO_ANTERIOR:
            // The last lap is the current one, so the previous one exists from two laps on.
            if (track_grabacion == nullptr || track_grabacion->Num_Tramos() < 2) return true;
            v.objeto = track_grabacion->Tramo(track_grabacion->Num_Tramos() - 2);
            return true;
        case CAMPO_VELOCIDAD_SEGMENTO:
        case CAMPO_RITMO_SEGMENTO:
        case CAMPO_MENU_306:
        case CAMPO_VELOCIDAD_MEDIA_2:
        case CAMPO_VELOCIDAD_MEDIA_MOVIENDO:
        case CAMPO_VELOCIDAD_MEDIA_MOVIENDO_2:
        case CAMPO_VELOCIDAD_MEDIA_TRACK: {
            double m;
            if (c == CAMPO_VELOCIDAD_SEGMENTO || c == CAMPO_RITMO_SEGMENTO)
                m = Velocidad_Media_Contador(13, true);
            else if (c == CAMPO_MENU_306 || c == CAMPO_VELOCIDAD_MEDIA_2)
                m = Velocidad_Media_Contador(6, false);
            else if (c == CAMPO_VELOCIDAD_MEDIA_TRACK) {
                if (track_grabacion == nullptr) return true;
                // Uses the track itself and not a counter, over the interval held in the settings.
                m = track_grabacion->Velocidad_Media_Ultimos(nullptr, double(float(config.Velocidad_Media_Intervalo)));
            } else
                m = Velocidad_Media_Contador(6, track_grabacion != nullptr);
            // A negative or NaN mean shows "--"; the 0 that Velocidad_Media_Contador gives for too
            // little distance passes and shows as 0.
            if (!(m >= 0.0)) {
                SinDatos(v);
                return true;
            }
            v.valor = m;
            break;
        }
        // ---- Table D ----
        case CAMPO_DISTANCIA_SIGUIENTE:
            // A target with the plain point code shows no distance. In other cases a negative
            // distance is shown as 0.
            if (baliza_objetivo != nullptr && baliza_objetivo->codigo_icono == 1) {
                SinDatos(v);
                return true;
            }
            v.valor = distancia_siguiente < 0.0f ? 0.0 : distancia_siguiente;
            break;
        case CAMPO_DISTANCIA_FINAL:
        case CAMPO_DISTANCIA_DESTINO:
        case CAMPO_SEGUNDA_FUENTE:
        case CAMPO_DISTANCIA_HECHA: {
            // Distance done and distance left share the test below, in which a negative or NaN
            // value means unknown.
            const float d = c == CAMPO_DISTANCIA_HECHA ? distancia_recorrida : distancia_final;
            if (!(d >= 0.0f)) {
                SinDatos(v);
                return true;
            }
            v.valor = d;
            break;
        }
        case CAMPO_POSICION_RUTA:
            v.valor = parametro_posicion;
            v.texto = "";
            v.texto << double(parametro_posicion);
            return true;
        case CAMPO_PORCENTAJE_RUTA: {
            const float largo = objetivo != nullptr ? objetivo->Longitud_Total() : 0.0f;
            // The length must be above a millimetre, which keeps the division from zero.
            if (objetivo == nullptr || !(largo > 0.001f) || !(distancia_recorrida >= 0.0f)) {
                SinDatos(v);
                return true;
            }
            char t[32];
            // The conversion to int cuts and does not round: 2500 m of 10000 show 25%, and 99.9
            // shows 99%. The number in v keeps its fraction.
            std::snprintf(t, sizeof t, "%d%%", int(distancia_recorrida / largo * 100.0f));
            v.valor = distancia_recorrida / largo * 100.0f;
            return Texto(v, t);
        }
        case CAMPO_DISTANCIA_FUERA_LINEA:
            if (objetivo == nullptr || !(distancia_fuera >= 0.0f)) {
                SinDatos(v);
                return true;
            }
            v.valor = distancia_fuera;
            break;
        case CAMPO_TIEMPO_SIGUIENTE:
        case CAMPO_TIEMPO_FINAL:
        case CAMPO_TIEMPO_CRUCERO_SIGUIENTE:
        case CAMPO_TIEMPO_CRUCERO_FINAL: {
            const double t = c == CAMPO_TIEMPO_SIGUIENTE           ? tiempo_siguiente
                             : c == CAMPO_TIEMPO_FINAL             ? tiempo_final
                             : c == CAMPO_TIEMPO_CRUCERO_SIGUIENTE ? tiempo_crucero_siguiente
                                                                   : tiempo_crucero_final;
            // A time of exactly 0 also counts as unknown, so on arrival the field shows "--".
            if (!(t > 0.0)) {
                SinDatos(v);
                return true;
            }
            HorasMinutos(v, t, false);
            return true;
        }
        case CAMPO_HORA_SIGUIENTE:
        case CAMPO_HORA_FINAL: {
            const double t = c == CAMPO_HORA_SIGUIENTE ? tiempo_siguiente : tiempo_final;
            if (!(t > 0.0)) {
                SinDatos(v);
                return true;
            }
            TTempsLocal ahora;
            ahora.Set_Ahora();
            // The arrival is the present local time plus the remaining seconds: at 10:00 with 1800
            // s to go it is 10:30. It moves on while the mobile stands still.
            TTempsLocal llegada_t = ahora + TDifTemps(t);
            v.valor = llegada_t.Segs1970();
            llegada_t.A_str_Hora(v.texto, true, true, false, false);
            return true;
        }
        case CAMPO_RUMBO_SIGUIENTE:
            if (!(rumbo_objetivo >= 0.0f)) {
                SinDatos(v);
                return true;
            }
            v.valor = rumbo_objetivo;
            break;
        case CAMPO_RUMBO_OBJETIVO: {
            if (baliza_objetivo == nullptr) return false;
            // The added turns keep the dividend from going negative, as fmod keeps its sign. In
            // degrees, a target at 10 with a heading of 350 gives 20, and a target at 350 with a
            // heading of 10 gives 340, which the next line turns into -20.
            double d = std::fmod(double(rumbo_objetivo) - (double(rumbo) + kPi2) + 2.0 * kPi2, kPi2);
            if (d > kPi2 / 2) d -= kPi2;
            v.valor = d;
            break;
        }
        case CAMPO_NOMBRE_SIGUIENTE:
            if (baliza_objetivo == nullptr) return true;
            return Texto(v, baliza_objetivo->GetSubString(TBaliza::kNombre).c_str());
        case CAMPO_COMENTARIO_SIGUIENTE:
        case CAMPO_COMENTARIO_SIGUIENTE_2: {
            if (baliza_objetivo == nullptr) return true;
            const std::string comentario = baliza_objetivo->GetSubString(TBaliza::kDescripcion).c_str();
            // In a calculated route the comment has two parts: what stands before the '#' is
            // answered by the first field, what follows it by the second. Without a '#' the first
            // gets the whole text and the second an empty one.
            const size_t almohadilla = comentario.find('#');
            const bool calculada = objetivo != nullptr && objetivo->Tiene_Tramos_OnRoad();
            if (c == CAMPO_COMENTARIO_SIGUIENTE_2) {
                if (!calculada) return true;
                return Texto(v, almohadilla == std::string::npos ? "" : comentario.substr(almohadilla + 1).c_str());
            }
            if (calculada) return Texto(v, comentario.substr(0, almohadilla).c_str());
            // For other targets the name and the comment are joined, as in ":Name:   comment"; an
            // empty comment leaves out the second colon.
            DString t(":");
            t << baliza_objetivo->GetSubString(TBaliza::kNombre).c_str();
            if (!comentario.empty()) t << ":   " << comentario.c_str();
            return Texto(v, t.c_str());
        }
        case CAMPO_IMAGEN_BALIZA: {
            if (baliza_objetivo == nullptr) return true;
            // The block lasts to the end of this case, so it also covers the call in the return
            // statement.
            TThreadBlockElem bloqueo(baliza_objetivo, false, "MMap:CAMPONAV_next_wpt_icon");
            return baliza_objetivo->Retorna_Val_Campo_Global2(campo, v, params);
        }
        case CAMPO_IMAGEN_SEGUNDO_PUNTO: {
            // Gives the point after the next one: at position 3.4 the next is 4 and this is 5.
            const int k = int(std::floor(parametro_posicion + 2.0f));
            if (objetivo == nullptr || k < 0 || k >= Num_Posiciones_Lista(*objetivo) ||
                Baliza_Lista(*objetivo, k) == nullptr)
                return false;
            return Baliza_Lista(*objetivo, k)->Retorna_Val_Campo_Global2(TEnumCampo(CAMPO_IMAGEN_BALIZA), v, params);
        }
        case CAMPO_PUNTO_SIGUIENTE: {
            TElementoGPS* e = nullptr;
            if (objetivo != nullptr) {
                const int k = int(std::floor(parametro_posicion)) + 1;
                // For a calculated road route no point is chosen and the field counts as not
                // answered. A single waypoint is used just when there is no target list.
                if (!objetivo->Tiene_Tramos_OnRoad() && k >= 0 && k < Num_Posiciones_Lista(*objetivo))
                    e = Baliza_Lista(*objetivo, k);
            } else {
                e = baliza_objetivo;
            }
            if (e == nullptr) return false;
            v.objeto = e;
            return true;
        }
        case CAMPO_DESNIVEL_SIGUIENTE:
            if (baliza_objetivo == nullptr) return false;
            // Positive when the mobile is above the target. The two fields that follow have the
            // opposite sign, target minus mobile.
            v.valor = alt - baliza_objetivo->punto.altitude;
            break;
        case CAMPO_DESNIVEL_OBJETIVO:
        case CAMPO_DESNIVEL_FINAL: {
            const TBaliza* b = c == CAMPO_DESNIVEL_OBJETIVO ? baliza_objetivo : final_b;
            if (b == nullptr || b->punto.altitude < kAltitudObjetivoMinima) {
                SinDatos(v);
                return true;
            }
            v.valor = b->punto.altitude - alt;
            break;
        }
        case CAMPO_PLANEO_SIGUIENTE:
        case CAMPO_PLANEO_FINAL: {
            const TBaliza* b = c == CAMPO_PLANEO_SIGUIENTE ? baliza_objetivo : final_b;
            if (b == nullptr) {
                SinDatos(v);
                return true;
            }
            const double dh = alt - b->punto.altitude;
            const double d = c == CAMPO_PLANEO_SIGUIENTE ? distancia_siguiente : distancia_final;
            // 3000 m to go with 150 m of height give 20; a target above the mobile gives a
            // negative ratio. Under 1 m of difference the fixed value avoids a division by nearly
            // nothing.
            v.valor = std::fabs(dh) < 1.0 ? kPlaneoLlano : d / dh;
            break;
        }
        case CAMPO_VELOCIDAD_3D:
            v.valor = recientes.Velocidad_Punto(recientes.NumPuntos() - 1);
            break;
        case CAMPO_DISTANCIA_RADAR:
        case CAMPO_PRIMER_TIPO_POI:
        case CAMPO_PRIMER_TIPO_POI + 1:
        case CAMPO_PRIMER_TIPO_POI + 2:
        case CAMPO_PRIMER_TIPO_POI + 3:
        case CAMPO_ULTIMO_TIPO_POI: {
            // Turns the field into the number of the manoeuvre: the radar distance is the first,
            // the field CAMPO_PRIMER_TIPO_POI the second, the one after it the third. The field
            // numbers must stay consecutive for this.
            const int n = c == CAMPO_DISTANCIA_RADAR ? 1 : c - (CAMPO_PRIMER_TIPO_POI - 2);
            int indice = -1;
            double d = -1.0;
            bool hay = false;
            if (objetivo != nullptr) {
                // ManiobraAdelante expects the route to be blocked by its caller. The block ends
                // with these braces, before the fallback below.
                TThreadBlockElem bloqueo(objetivo, false, "MMap:CAMPONAV_maniobra");
                hay = ManiobraAdelante(*this, n, indice, d);
            }
            // Just the first manoeuvre has this fallback, the distance to the next route point;
            // for later ones it would repeat the same point.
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
        case CAMPO_VELOCIDAD_BALIZA_ACTUAL: {
            double limite = -1.0;
            if (objetivo != nullptr) {
                TThreadBlockElem bloqueo(objetivo, false, "MMap:CAMPONAV_maniobra");
                int indice = -1;
                double d = -1.0;
                // The limit stays at -1 when no manoeuvre or no leg is found. A leg of class 0
                // gives 0, which is a valid answer and not "--".
                if (ManiobraAdelante(*this, 1, indice, d)) limite = LimiteTramo(*objetivo, indice);
            }
            if (limite < 0.0) {
                SinDatos(v, kSinLimiteManiobra);
                return true;
            }
            v.valor = limite;
            break;
        }
        case CAMPO_PENDIENTE_2:
        case CAMPO_PENDIENTE_3:
        case CAMPO_PENDIENTE_4: {
            // The order of the values is not that of the fields: the third field reads index 2 and
            // the fourth index 1.
            const float x = llegada[c == CAMPO_PENDIENTE_2 ? 0 : c == CAMPO_PENDIENTE_3 ? 2 : 1];
            if (objetivo == nullptr || x < -2.0f) {
                SinDatos(v);
                return true;
            }
            v.valor = x;
            break;
        }
        case CAMPO_PROFUNDIDAD:
        case CAMPO_PROFUNDIDAD_SIGUIENTE:
        case CAMPO_PROFUNDIDAD_PROA: {
            // The three field numbers must be consecutive, as their difference is the index 0 to 2
            // of the terrain entry.
            const float x = Valor_Terreno(*this, c - CAMPO_PROFUNDIDAD);
            // kSinTerreno is -10 and so falls under this limit, while values from -2 up are shown,
            // small negative ones included.
            if (x < -2.0f || (c == CAMPO_PROFUNDIDAD_SIGUIENTE && objetivo == nullptr)) {
                SinDatos(v);
                return true;
            }
            v.valor = x;
            break;
        }
        // ---- Table E ----
        case CAMPO_DIRECCION:
        case CAMPO_CALLE:
        case CAMPO_PK: {
            // The cast gives null both when nothing is held and when the held object is of another
            // kind; the text is then empty, and the field still counts as answered.
            const auto* g = dynamic_cast<const TGeoCode*>(iman.get());
            DString t;
            if (g != nullptr) {
                if (c == CAMPO_DIRECCION)
                    g->A_StrTot(t, false, nullptr);
                else if (c == CAMPO_CALLE)
                    g->GetCompleteStreet(t);
                else
                    g->A_StrPk(t);
            }
            return Texto(v, t.c_str());
        }
        case CAMPO_SIN_FUENTE:
            // The nearest-street result of the vector maps carries no road number: unknown, as a negative one.
            SinDatos(v, 0.0);
            return true;
        case CAMPO_DIRECCION_AHORA: {
            TPuntoCoord p;
            Ultima_Posicion(p, 0, false, false);
            if (datos == nullptr || !p.Rellenado()) return false;
            // The result belongs to this block, which deletes it on leaving. Each request searches
            // again, as nothing is kept between calls.
            std::unique_ptr<TElementoGPS> hallado(datos->Coords_a_Geocode(p));
            const auto* g = dynamic_cast<const TGeoCode*>(hallado.get());
            if (g == nullptr) return false;
            DString t;
            g->A_StrTot(t, false, nullptr);
            return Texto(v, t.c_str());
        }
        case CAMPO_VELOCIDAD:
        case CAMPO_EXCESO_VELOCIDAD: {
            const double usuario = double(float(config.UserMaxSpeed)) * kKmhAMs;
            // The stored street limit counts just while a street is found; -1 marks an unknown
            // limit.
            double limite = calle_encontrada ? limite_velocidad_calle : -1.0;
            if (c == CAMPO_VELOCIDAD) {
                // The user's own limit, when above 0, replaces an unknown street limit or lowers a
                // higher one: with 100 km/h on the street and 90 set, the field shows 90.
                if (float(config.UserMaxSpeed) > 0.0f && (limite < 0.0 || limite > usuario)) limite = usuario;
                if (limite < 0.0) {
                    SinDatos(v);
                    return true;
                }
                v.valor = limite;
            } else {
                // The excess needs a known street limit; the user's limit can lower it but not
                // stand in for it.
                if (!calle_encontrada || limite < 0.0) {
                    SinDatos(v);
                    return true;
                }
                if (float(config.UserMaxSpeed) > 0.0f && usuario < limite) limite = usuario;
                // Negative while the mobile is slower than the limit. At 95 km/h with a limit of
                // 90 it is 5 km/h, held here in m/s.
                v.valor = velocidad - limite;
            }
            break;
        }
        case CAMPO_SALIDA_SOL:
        case CAMPO_PUESTA_SOL: {
            // Worked out for the last point and the GPS time, and changed to local time before it
            // is shown.
            TSunPosition sol(ultimo.punto, gps.hora);
            TTempsUTC t;
            if (c == CAMPO_SALIDA_SOL)
                sol.getSunRise(t);
            else
                sol.getSunSet(t);
            TTempsLocal local(t);
            v.valor = local.Segs1970();
            local.A_str_Hora(v.texto, true, true, false, false);
            return true;
        }
        case CAMPO_VISION_NOCTURNA: {
            // A replay, or a GPS without a valid time, answers 0: whether it is day or night is
            // unknown.
            if (tipo == kReplay || !gps.horaValida) {
                v.valor = 0;
                v.texto = "0";
                return true;
            }
            TSunPosition sol(ultimo.punto, gps.hora);
            // 1 is day and 2 is night. Just the day state can become 3 below, so a flagged road
            // does not change the night.
            v.valor = sol.IsSunOn(gps.hora) ? 1 : 2;
            // Daylight on a road the vector map flags, with the automatic night vision's bit 1: twilight.
            if (v.valor == 1 && calle_encontrada && calle_carretera &&
                (int(config.Vision_Nocturna__Auto) & kBitVisionNocturnaCarretera) != 0)
                v.valor = 3;
            v.texto = "";
            v.texto << int(v.valor);
            return true;
        }
        case CAMPO_ID_MOVIL:
            // The user name stands in for an empty identifier just when the fleet holds several
            // mobiles; alone, the mobile answers the empty text.
            if (identificador.IsEmpty() && Flota_Con_Varios()) return Texto(v, DString(config.GPRS_User_Name).c_str());
            return Texto(v, identificador.c_str());
        case CAMPO_NOMBRE_MOVIL: {
            DString t;
            Nom__Elemento(t);
            return Texto(v, t.c_str());
        }
        case CAMPO_EDAD_FIX:
        case CAMPO_HORA_UTC_FIX:
        case CAMPO_HORA_LOCAL_FIX: {
            if (!ultimo.Tiempo_Valido()) return Texto(v, kSinHora);
            TTempsUTC ahora;
            ahora.Set_Ahora();
            // The age is measured against the present UTC time in seconds, so it depends on the
            // device's clock agreeing with that of the fix.
            const double edad = ahora.Segs1970() - ultimo.tiempo;
            if (c == CAMPO_EDAD_FIX) {
                v.valor = edad;
                // Below two days the age is shown as a time; from there in whole days: 200000 s
                // are 2.3 days and show 2. The word for days is left out when there is no
                // translation.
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
            if (c == CAMPO_HORA_UTC_FIX) {
                v.valor = ultimo.tiempo;
                // From an age of one day on the date is shown too, as the hour alone would look
                // like one of today. The local time below follows the same rule.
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
        case CAMPO_CANAL:
            return Texto(v, texto611.c_str());
        case CAMPO_FLOTA:
            return Texto(v, texto612.c_str());
        case CAMPO_MATRICULA:
            return Texto(v, texto905.c_str());
        case CAMPO_EMAIL_MOVIL:
            return Texto(v, texto907.c_str());
        case CAMPO_ICONO_MOVIL:
            return Texto(v, icono.c_str());
        case CAMPO_ETIQUETA_MOVIL:
            if (identificador.IsEmpty() && etiqueta.IsEmpty())
                return Texto(v, DString(config.GPRS_Sending_Nick).c_str());
            return Texto(v, etiqueta.c_str());
        case CAMPO_COLOR_TRACK_MOVIL:
            if (track_grabacion == nullptr) return true;
            // The colour is given in two forms, as the colour itself and as its number, and the
            // number is also formatted.
            v.color = track_grabacion->color;
            v.valor = double(track_grabacion->color.col);
            break;
        case CAMPO_TRACK_VISIBLE:
            if (track_grabacion == nullptr) return true;
            v.valor = track_grabacion->IsVisible() ? 1 : 0;
            break;
        default:
            // Fields without a case of their own are looked up in the counter table. What is not
            // there either leaves formatea false and goes on to the profile and the track below.
            if (const int k = Contador_Del_Campo(kContadoresTablaC, c); k >= 0)
                v.valor = Valor_Contador(k);
            else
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
        // The recording track is the last to be asked, and its result is returned as it is, false
        // included.
        if (track_grabacion != nullptr) return track_grabacion->Retorna_Val_Campo_Global2(campo, v, params);
        return false;
    } catch (...) {
        // An exception from a case or from the objects asked ends here and does not reach the
        // page. The text shows the error, and the false result marks the field as not answered.
        v.texto = kErrorCampo;
        return false;
    }
}
