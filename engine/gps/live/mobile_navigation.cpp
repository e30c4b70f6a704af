// Navigation of a mobile towards a waypoint or along a route or track: placing the mobile on the target line
// after every fix, choosing the next point, distances and times to it and to the end, leaving the line,
// driving against the route, point announcements and the extrapolation between fixes. Called by the fix
// intake (mobile_intake.cpp), the viewer's commands and timer, and the fleet's navigation commands.
//
// Locating the mobile on the line is the line's own work (TTrackRutaBase::Localiza_Posicion); this file
// decides how far it searches (1 km while the mobile stayed near the line, 10 km otherwise, the whole
// line on every 256th far call) and what follows from its answer. Times are distances over an average
// speed; an unknown speed (-1.0) or a zero one leaves them unknown (-1.0).
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <vector>

#include "base/program_log.h"
#include "base/time_values.h"
#include "gps/live/alarm_list.h"
#include "gps/live/mobile.h"
#include "model/elements/attachments.h"
#include "model/elements/element_block.h"
#include "model/elements/field_alarms.h"
#include "model/fields/sound_queue.h"
#include "routing/guidance/spoken_instructions.h"
#include "settings/config.h"
#include "tracks/list_positions.h"
#include "tracks/route.h"

namespace {

constexpr double kPiNav = 3.14159265358979323846;
// Search radii of the locator, metres, and the previous distance off the line below which the near one
// is used.
constexpr float kRadioCerca = 1000.0f;
constexpr float kRadioLejos = 10000.0f;
constexpr float kRadioTodo = 100000.0f;
// Every this many far searches the whole line is searched.
constexpr uint32_t kCadaBusquedaTotal = 256;
// Window values of the locator: the current leg and the next two; every leg to the end.
constexpr int kVentanaSiguientes = 1;
constexpr int kVentanaActual = 0;
constexpr int kVentanaTodo = 1999;
// The bearing hint that switches the locator's look-ahead off (routes).
constexpr float kRumboSinDelante = -2.0f;
// Driving against the route counts above this speed (5 km/h), m/s.
constexpr float kVelocidadContraRuta = 1.3888889f;
// A finished target with less than this left keeps counting as off the route, m.
constexpr float kRestanteTerminado = 300.0f;
// Points are announced only this close to the line, m.
constexpr float kDistanciaAviso = 20.0f;
// The announcement chains "then" with the next point when it lies closer than this after the point, m.
constexpr float kDistanciaEntonces = 250.0f;
// After a skip the navigation does not pass points by itself for this long, ms.
constexpr uint32_t kMsMantener = 3000;
// Accelerations beyond this are taken as noise by the extrapolation, m/s².
constexpr float kAceleracionMaxima = 11.11f;
// Stage numbers reported by the extrapolation.
constexpr int kEtapaExtrapola = 1330;
// The simulation's arrival distance, m.
constexpr double kLlegadaSimulacion = 5.0;
// The manoeuvre code whose voice word says "arrived" and the one whose word says "then".
constexpr int kCodigoLlegada = 402, kCodigoEntonces = 600;
// Announcement priorities by distance.
constexpr float kDistanciaPrioridad1 = 800.0f, kDistanciaPrioridad2 = 300.0f;
// Distance words are said only above this distance, m.
constexpr float kDistanciaConPalabras = 100.0f;
// The attachment kinds of a point as its container looks them up: sound (wav, ogg), a file copied along, text.
constexpr int kAdjuntoSonido = 1, kAdjuntoCopia = 4, kAdjuntoTexto = 10;
// The flag bit of a point cleared in the current-target waypoint.
constexpr uint32_t kBitIconoFallido = 1u << 20;
// The home waypoint's flags, name and symbol.
constexpr uint32_t kFlagsCasa = 3;
constexpr const char* kNombreCasa = "Home";
constexpr const char* kSimboloCasa = "Residence 2";

double AnguloEntre(double a, double b) {
    double d = std::fmod(std::fabs(a - b), 2.0 * kPiNav);
    return d > kPiNav ? 2.0 * kPiNav - d : d;
}

bool Finito(float x) {
    return std::isfinite(x);
}

// Clears the process-wide busy flag when the step ends, however it ends.
class TOcupado {
public:
    explicit TOcupado(std::atomic<bool>& flag) : flag_(flag) {}
    ~TOcupado() { flag_.store(false); }
    TOcupado(const TOcupado&) = delete;
    TOcupado& operator=(const TOcupado&) = delete;

private:
    std::atomic<bool>& flag_;
};

TListaAlarmas* ListaAlarmasMotor() {
    return AlarmasFlota();
}

void Log(const char* texto) {
    RegistraComun(texto, true);
}

} // namespace

std::atomic<bool> TDatosMovilMovingMap::navegacion_ocupada_{false};
std::atomic<uint32_t> TDatosMovilMovingMap::contador_radio_{0};

void TDatosMovilMovingMap::ReiniciaNavegacionProceso() {
    navegacion_ocupada_ = false;
    contador_radio_ = 0;
}

// ---- Starting ----------------------------------------------------------------------------------------

void TDatosMovilMovingMap::Ini_Navegacion(TBaliza* baliza) {
    TThreadBlockElem bloqueo(this, true, "MMap:Ini_Navegacion");
    DString nombre;
    if (baliza != nullptr) baliza->Nom__Elemento(nombre);
    char linea[300];
    std::snprintf(linea, sizeof linea, "TDatosMovilMovingMap::Ini_Navegacion (%s)", nombre.c_str());
    Log(linea);
    baliza_objetivo = baliza;
    ultimo_objetivo = baliza;
    bool es_final = true;
    if (objetivo != nullptr && baliza != nullptr) {
        int indice = -1;
        for (int i = 0; i < Num_Posiciones_Lista(*objetivo); ++i)
            if (Baliza_Lista(*objetivo, i) == baliza) {
                indice = i;
                break;
            }
        if (indice < 0) {
            objetivo = nullptr;
        } else {
            parametro_posicion = float(indice - 1);
            es_final = indice + 1 == Num_Posiciones_Lista(*objetivo);
        }
    }
    if (int(Config().OffRoadOnRoadMode2) == 0 && es_final) Alarma_Llegada();
}

void TDatosMovilMovingMap::Ini_Navegacion(TTrackRutaBase* elemento, int indice) {
    TThreadBlockElem bloqueo(this, true, "MMap:Ini_Navegacion-2");
    DString nombre;
    if (elemento != nullptr) elemento->Nom__Elemento(nombre);
    char linea[300];
    std::snprintf(linea, sizeof linea, "TDatosMovilMovingMap::Ini_Navegacion (%s, %d)", nombre.c_str(), indice);
    Log(linea);
    if (elemento != nullptr && (elemento == objetivo || elemento == track_grabacion)) return;
    if (elemento == nullptr) {
        baliza_objetivo = nullptr;
        ultimo_objetivo = nullptr;
    }
    objetivo = elemento;
    objetivo_terminado = false;
    parametro_posicion = float(indice - 1);
    int etapa = 0;
    Calcula_Navegacion(etapa, 0);
    if (int(Config().OffRoadOnRoadMode2) == 0) Alarma_Llegada();
}

void TDatosMovilMovingMap::Alarma_Llegada() {
    TListaAlarmas* lista = alarmas != nullptr ? alarmas : ListaAlarmasMotor();
    if (lista == nullptr) return;
    const bool propio = tipo == kPropio;
    TAlarmaCampo* a = lista->Alarma(TEnumCampo(propio ? CAMPO_DISTANCIA_DESTINO : CAMPO_SEGUNDA_FUENTE));
    if (a == nullptr) return;
    a->Inicializa();
    a->superior_on = false;
    a->limite_superior = -1.0;
    a->inferior_on = true;
    a->limite_inferior = propio ? double(float(Config().End_Navigation_Dist)) : kLlegadaSimulacion;
    a->repeticion = 0;
    a->comanda = propio ? COMANDA_OBJETIVO_ALCANZADO : COMANDA_LLEGADA_SIMULACION;
    a->aviso_extra = false;
    if (propio) {
        TStringNomFitx voz;
        a->sonido_on = SonidoManiobra(kCodigoLlegada, voz);
        a->fichero_sonido = voz;
    } else {
        a->sonido_on = false;
    }
}

// ---- The step after a fix ----------------------------------------------------------------------------

void TDatosMovilMovingMap::Avanza_Fuera_Ruta() {
    if (fuera_ruta == 0) tiempo_fuera_ruta.Set_Ahora();
    ++fuera_ruta;
}

bool TDatosMovilMovingMap::Calcula_Navegacion(int& etapa, int salto) {
    // The intake runs the step under this block already; the user-interface thread's steps (a new target, a
    // skip, new detail ahead) take it here, so that a step never meets a half-taken fix or a reset.
    TThreadBlockElem bloqueo_movil(this, true, "MMap:CalculaN");
    bool libre = false;
    if (!navegacion_ocupada_.compare_exchange_strong(libre, true)) return false;
    TOcupado ocupado(navegacion_ocupada_);
    etapa = 1;
    if (recientes.NumPuntos() < 2) return true;
    const uint32_t t0 = GetTickCountAdv();
    TPuntoCoord p;
    Ultima_Posicion(p, 0, false, false);
    if (!p.Rellenado() || !std::isfinite(p.Longitud()) || !std::isfinite(p.Latitud())) return true;
    TConfig& config = Config();
    bool resultado = true;
    bool en_linea = false;
    TPuntoCoord cercano;
    float rumbo_linea = -1.0f;
    bool reinicia = false; // a route run to its end: reset once its block is released

    // The route or track is read once: the step itself may let go of it below.
    TTrackRutaBase* ruta = objetivo;
    if (ruta != nullptr) {
        etapa = 2;
        TThreadBlockElem bloqueo(ruta, false, "MMap:CalculaN-1");
        const float fuera_previa = distancia_fuera;
        distancia_fuera = -1.0f;
        const bool con_itinerario = itinerario != nullptr;
        float rumbo_pista = ruta->EsRuta() ? kRumboSinDelante : rumbo;
        int ventana = kVentanaActual;
        const float radio = Radio_Localizador(fuera_previa, ventana);
        uint8_t encontrado = 0;
        // The line's end point is only ever taken as reached through the locator's end fallback: without it
        // a route's shaped legs hold the mobile on its last leg for good, and the arrival below (the end's
        // sound, the navigation's end) never comes. A route on its last leg asks for it as an itinerary does.
        const int n_antes = Num_Posiciones_Lista(*ruta);
        const bool recurso_final =
            con_itinerario || (ruta->EsRuta() && n_antes >= 2 && int(std::floor(parametro_posicion)) >= n_antes - 2);
        const bool pasado =
            ruta->Localiza_Posicion(parametro_posicion, distancia_recorrida, registro_posicion, p, encontrado, cercano,
                                    0, recurso_final, rumbo_pista, ventana, radio, salto);
        en_linea = encontrado != 0;
        rumbo_linea = rumbo_pista;
        etapa = 3;
        const int n_puntos = Num_Posiciones_Lista(*ruta);
        bool extrapolado = false;
        if (bool(config.Animate_Extrapolating) && int(config.Future_Extrapolating) != 0 && tipo != kReplay &&
            velocidad >= float(config.MinSpeed_Extrapolating) && !promediador.Activo() && ruta->EsRuta()) {
            int e = 0;
            resultado = Extrapola(0, e);
            extrapolado = true;
        }
        if (!extrapolado && int(config.OnRoadMagnet_RouteDist) > 0 && rumbo_linea > -0.5f) rumbo_ruta = rumbo_linea;
        if (resultado) tick_extrapolacion = GetTickCountAdv();
        {
            TThreadBlockElem bloqueo_r(&recientes, true, "MMap:CalculaN-0");
            if (recientes.NumPuntos() > 0)
                recientes.PuntoMod(recientes.NumPuntos() - 1)->valor_auxiliar = distancia_recorrida;
        }
        const int j = int(std::floor(parametro_posicion));
        const int l = j + 1;
        // To the last list position (a track's last mark): Distancia_Hasta_Final counts the waypoint list.
        distancia_restante = ruta->Distancia_Entre_Puntos(
            std::clamp(int(std::floor(parametro_posicion + 1.0f)), 0, std::max(n_puntos - 1, 0)), n_puntos - 1);
        etapa = 4;
        // An extrapolation along a route has placed the current-target waypoint already.
        const bool toma_cercano = en_linea && !(extrapolado && ruta->EsRuta());
        if (l >= 0 && l < n_puntos) Paso_Hacia_Punto(*ruta, l, p, cercano, en_linea, toma_cercano);
        etapa = 5;
        if (n_puntos >= 2 && l >= n_puntos) {
            reinicia = Paso_Tras_Final(*ruta, j, pasado, cercano, toma_cercano, con_itinerario);
            if (con_itinerario) ruta = nullptr;
        }
        etapa = 6;
        if (ruta != nullptr && !reinicia) Avisos_Paso(*ruta, j, pasado);
    } else if (baliza_objetivo != nullptr) {
        distancia_siguiente = float(p.Distancia(baliza_objetivo->punto, 1));
        rumbo_objetivo = p.Rumbo(baliza_objetivo->punto, false);
        TThreadBlockElem bloqueo_r(&recientes, true, "MMap:CalculaN-0");
        if (recientes.NumPuntos() > 0)
            recientes.PuntoMod(recientes.NumPuntos() - 1)->valor_auxiliar = -distancia_siguiente;
        distancia_fuera = -1.0f;
        fuera_ruta = 0;
        ultimo_objetivo = baliza_objetivo;
    } else {
        distancia_fuera = -1.0f;
        fuera_ruta = 0;
    }
    if (reinicia) Reinicia_Navegacion();
    etapa = 7;
    if (tipo == kPropio && (baliza_objetivo != nullptr || alarma_entrenamiento != nullptr))
        Valores_Tramo(p, en_linea, cercano, rumbo_linea);
    t_proceso = int32_t(GetTickCountAdv() - t0);
    return resultado;
}

// The locator's search radius after the previous distance off the line, and its window of legs.
float TDatosMovilMovingMap::Radio_Localizador(float fuera_previa, int& ventana) {
    float radio;
    if (fuera_previa >= 0.0f && fuera_previa < kRadioCerca) {
        radio = kRadioCerca;
    } else {
        const uint32_t n = contador_radio_.fetch_add(1) + 1;
        radio = (n % kCadaBusquedaTotal == 0 || fuera_previa < 0.0f) ? kRadioTodo : kRadioLejos;
    }
    radio_usado_ = radio;
    ventana = int32_t(GetTickCountAdv() - mantener_hasta) >= 0 ? kVentanaSiguientes : kVentanaActual;
    if (radio == kRadioTodo) ventana = kVentanaTodo;
    return radio;
}

// Point l of the line is the next one: on the line the current-target waypoint takes its details (and the
// nearest point, unless placed already) and the distances to it and off the line follow; off the line the
// off-route counter grows.
void TDatosMovilMovingMap::Paso_Hacia_Punto(TTrackRutaBase& ruta, int l, const TPuntoCoord& p,
                                            const TPuntoCoord& cercano, bool en_linea, bool toma_cercano) {
    TConfig& config = Config();
    TBaliza* siguiente = Baliza_Lista(ruta, l);
    baliza_objetivo = siguiente;
    if (!en_linea || siguiente == nullptr) {
        Avanza_Fuera_Ruta();
        if (cercano.Rellenado()) distancia_fuera = float(p.Distancia(cercano, 1));
        return;
    }
    Toma_Punto_Siguiente(*siguiente, cercano, toma_cercano);
    baliza_objetivo = &baliza_actual;
    distancia_siguiente = ruta.Distancia_Desde_Inicio(int(std::floor(parametro_posicion + 1.0f))) - distancia_recorrida;
    if (ruta.EsRuta() && rumbo_ruta >= 0.0f && velocidad > kVelocidadContraRuta &&
        AnguloEntre(rumbo, rumbo_ruta) > kPiNav / 2) {
        Avanza_Fuera_Ruta();
    } else {
        distancia_fuera = float(p.Distancia(cercano, 1));
        distancia_siguiente += distancia_fuera;
        if (distancia_fuera >= float(int(config.Dist_To_Recalc_OnRoad2)))
            Avanza_Fuera_Ruta();
        else
            fuera_ruta = 0;
        if (objetivo_terminado && distancia_restante < kRestanteTerminado) Avanza_Fuera_Ruta();
    }
    const float avance = float(config.Avanzar_DistNext_ANULADO_PASIEMPRE);
    if (tipo != kReplay && avance > 0.0f)
        distancia_siguiente = std::max(0.0f, distancia_siguiente - avance * velocidad);
}

// The current-target waypoint takes the next point's texts, symbol, codes, flags and attachments, and the
// nearest point on the line as its position when toma_posicion.
void TDatosMovilMovingMap::Toma_Punto_Siguiente(TBaliza& siguiente, const TPuntoCoord& cercano, bool toma_posicion) {
    {
        TThreadBlockElem bloqueo_b(&baliza_actual, true, "MMap:CalculaN-2");
        if (toma_posicion) baliza_actual.punto = cercano;
        baliza_actual.punto.altitude = siguiente.punto.altitude;
        for (int parte = 0; parte <= TBaliza::kOverlay; ++parte)
            baliza_actual.SetSubString(parte, siguiente.GetSubString(parte).c_str());
        // The picture goes with the symbol: it is looked up again for the new one.
        baliza_actual.icono = nullptr;
        baliza_actual.codigo_icono = siguiente.codigo_icono;
        baliza_actual.codigo_overlay = siguiente.codigo_overlay;
        baliza_actual.SetAtributos(siguiente.Atributos() & ~kBitIconoFallido);
        baliza_actual.DeleteContenedor();
        if (TContenedor* c = siguiente.GetContenedor(0)) {
            const TStringNomFitx texto = c->GetFicheroTipo(kAdjuntoTexto);
            if (texto.strlen() != 0) baliza_actual.SetSubString(TBaliza::kDescripcion, texto.c_str());
            if (c->Busca_Tipo(kAdjuntoCopia, false) != nullptr && baliza_actual.CreateContenedor(&baliza_actual))
                if (TContenedor* propio = baliza_actual.GetContenedor(0)) propio->Copia(*c);
        }
    }
    simbolo_siguiente = siguiente.codigo_icono;
    codigo_siguiente = uint16_t(siguiente.codigo_icono);
    codigo2_siguiente = uint16_t(siguiente.codigo_overlay);
}

// Past the line's last point: the current-target waypoint takes the nearest point, a passed point sounds;
// an itinerary's destination is reached (the target dropped), a route asks for the reset (true), a track is
// finished.
bool TDatosMovilMovingMap::Paso_Tras_Final(TTrackRutaBase& ruta, int j, bool pasado, const TPuntoCoord& cercano,
                                           bool toma_cercano, bool con_itinerario) {
    if (toma_cercano) baliza_actual.punto = cercano;
    const int n_puntos = Num_Posiciones_Lista(ruta);
    if (pasado && j >= 0 && j < n_puntos && Baliza_Lista(ruta, j) != nullptr)
        Suena_Punto(*Baliza_Lista(ruta, j), true, 0.0f);
    if (con_itinerario) {
        destino_alcanzado = true;
        objetivo = nullptr;
        baliza_objetivo = nullptr;
        ultimo_objetivo = nullptr;
        return false;
    }
    if (ruta.EsRuta()) return true;
    objetivo_terminado = true;
    return false;
}

// The announcements of the step: the next point ahead while near the line, or on a track the point passed.
void TDatosMovilMovingMap::Avisos_Paso(TTrackRutaBase& ruta, int j, bool pasado) {
    const int ls = int(std::floor(parametro_posicion)) + 1;
    const int n_puntos = Num_Posiciones_Lista(ruta);
    if (!pasado && ls >= 0 && ls < n_puntos && distancia_fuera < kDistanciaAviso && parametro_posicion > 0.001f &&
        Baliza_Lista(ruta, ls) != nullptr)
        Suena_Punto(*Baliza_Lista(ruta, ls), false, distancia_siguiente);
    else if (pasado && !ruta.EsRuta() && j >= 0 && j < n_puntos && Baliza_Lista(ruta, j) != nullptr)
        Suena_Punto(*Baliza_Lista(ruta, j), true, 0.0f);
}

// The leg's values: distances to the next point and to the end, the bearing to the target and the times.
void TDatosMovilMovingMap::Valores_Tramo(const TPuntoCoord& p, bool en_linea, const TPuntoCoord& cercano,
                                         float rumbo_linea) {
    TTrackRutaBase* const ruta = objetivo; // read once, as in Calcula_Navegacion
    TConfig& config = Config();
    TTrack* activo_t = Track_Activo();
    float v = activo_t != nullptr
                  ? activo_t->Velocidad_Media_Ultimos(nullptr, double(float(config.Velocidad_Media_Intervalo)))
                  : -1.0f;
    if (!Finito(v)) v = -1.0f;
    bool tiempos = false;
    if (baliza_objetivo != nullptr) {
        if (!en_linea) distancia_siguiente = float(p.Distancia(baliza_objetivo->punto, 1));
        rumbo_objetivo = p.Rumbo(baliza_objetivo->punto, false);
    } else if (alarma_entrenamiento != nullptr) {
        const int campo = int(alarma_entrenamiento->campo);
        TValCampo actual;
        const double meta = alarma_entrenamiento->limite_superior;
        const bool hay = Retorna_Val_Campo_Global2(TEnumCampo(campo), actual, TParamsRetValCampo(true, false, 0, 1, 0));
        const double resto = hay ? meta - actual.valor : -1.0;
        if (campo == CAMPO_ODOMETRO_PARCIAL) {
            distancia_siguiente = float(resto);
        } else if (campo == CAMPO_TIEMPO_ODOMETRO_PARCIAL) {
            tiempo_siguiente = tiempo_final = resto;
            distancia_siguiente = v * float(resto);
            tiempos = true;
        } else if (campo == CAMPO_ENERGIA_ODOMETRO_PARCIAL) {
            TValCampo potencia;
            Retorna_Val_Campo_Global2(TEnumCampo(CAMPO_MENU_327), potencia, TParamsRetValCampo(true, false, 0, 1, 0));
            const double t = potencia.valor != 0.0 ? resto / potencia.valor : -1.0;
            tiempo_siguiente = tiempo_final = t;
            distancia_siguiente = v * float(t);
            tiempos = true;
        }
    }
    const float restante = ruta != nullptr && distancia_restante >= 0.0f ? distancia_restante : 0.0f;
    distancia_final = distancia_siguiente + restante;
    if (ruta != nullptr && ruta->Tiene_Forma_Inicio()) {
        if (distancia_fuera >= 0.0f && distancia_fuera < float(config.MaxDistanceTangentArrow)) {
            if (rumbo_linea > -0.1f) rumbo_objetivo = rumbo_linea;
        } else if (cercano.Rellenado()) {
            rumbo_objetivo = p.Rumbo(cercano, false);
        }
    }
    float u = v;
    if (ruta != nullptr) {
        TThreadBlockElem bloqueo(ruta, false, "MMap:CalculaN-3");
        if (bool(config.Velocidad_Media_Usar_Tiempo_Track) || track_grabacion == nullptr) u = -1.0f;
        const int j = std::max(0, int(std::floor(parametro_posicion)));
        double a = -1.0, b = -1.0;
        if (ruta->Tiempo_Restante(j, distancia_siguiente, a, b, u, distancia_recorrida)) {
            tiempo_siguiente = a;
            tiempo_final = b;
            tiempos = true;
            double ca = -1.0, cb = -1.0;
            if (ruta->Tiempo_Restante(j, distancia_siguiente, ca, cb, float(config.CruiseSpeed), distancia_recorrida)) {
                tiempo_crucero_siguiente = ca;
                tiempo_crucero_final = cb;
            }
            ruta->Pendientes_Restantes(j, distancia_siguiente, distancia_final, distancia_recorrida, llegada[0],
                                       llegada[1], llegada[2]);
        }
    }
    if (!tiempos) {
        // An unknown (negative) or zero speed gives unknown times, never negative ones.
        if (!(u > 0.0001f)) {
            tiempo_siguiente = tiempo_final = -1.0;
        } else {
            tiempo_siguiente = distancia_siguiente / u;
            tiempo_final = distancia_final / u;
        }
        const float crucero = float(config.CruiseSpeed);
        if (crucero > 0.0001f) {
            tiempo_crucero_siguiente = distancia_siguiente / crucero;
            tiempo_crucero_final = distancia_final / crucero;
        } else {
            tiempo_crucero_siguiente = tiempo_crucero_final = -1.0;
        }
    }
}

// ---- Extrapolation -----------------------------------------------------------------------------------

bool TDatosMovilMovingMap::Extrapola(uint32_t ms, int& etapa) {
    TConfig& config = Config();
    etapa = kEtapaExtrapola;
    const uint32_t adelanto =
        int(config.Future_Extrapolating) != 0 && tipo != kReplay ? uint32_t(int(config.Future_Extrapolating)) : 0;
    if (ms < uint32_t(std::max(0, int(config.MinRefresh_Extrapolating)))) return false;
    etapa = kEtapaExtrapola + 1;
    // Beyond a second only along a street the vector map flags as a road.
    if (ms > 1000 && !(calle_encontrada && calle_carretera)) return false;
    etapa = kEtapaExtrapola + 2;
    const int iman = config.OnRoadMagnet_RouteDist;
    if (objetivo == nullptr || distancia_fuera > float(iman) || parametro_posicion < 0.0f) return false;
    etapa = kEtapaExtrapola + 3;
    if (!bool(config.Animate_Extrapolating) || !(velocidad > float(config.MinSpeed_Extrapolating))) return false;
    float a = 0.0f;
    {
        TThreadBlockElem bloqueo(&recientes, false, "MMap:Extrapola");
        a = aceleracion_longitudinal;
    }
    const float s = float(ms + adelanto) / 1000.0f;
    const float delante = std::fabs(a) <= kAceleracionMaxima ? 0.5f * a * s * s + velocidad * s : velocidad * s;
    etapa = kEtapaExtrapola + 4;
    TPuntoCoord punto;
    float rumbo_en = -1.0f;
    // The place stops at the route's end.
    const float largo = objetivo->Longitud_Total();
    float distancia = distancia_recorrida + delante;
    if (largo > 0.0f && distancia > largo) distancia = largo;
    const bool dado = objetivo->Posicion_Por_Distancia(parametro_posicion, distancia, punto, rumbo_en);
    if (!dado) return false;
    etapa = kEtapaExtrapola + 5;
    {
        TThreadBlockElem bloqueo(&baliza_actual, true, "MMap:Extrapola-2");
        baliza_actual.punto = punto;
    }
    ultima_distancia_navegada = distancia;
    distancia_siguiente =
        objetivo->Distancia_Desde_Inicio(int(std::floor(parametro_posicion + 1.0f))) - ultima_distancia_navegada;
    const float avance = float(config.Avanzar_DistNext_ANULADO_PASIEMPRE);
    if (tipo != kReplay && avance > 0.0f)
        distancia_siguiente = std::max(0.0f, distancia_siguiente - avance * velocidad);
    if (adelanto != 0 && rumbo_en >= 0.0f) rumbo_ruta = rumbo_en;
    etapa = kEtapaExtrapola + 10;
    return true;
}

bool TDatosMovilMovingMap::TimerPlay() {
    if (!bool(Config().Animate_Extrapolating)) return false;
    TThreadBlockElem bloqueo(this, false, "MMap:TimerPlay");
    if (tick_extrapolacion == 0) return false;
    int etapa = 0;
    return Extrapola(GetTickCountAdv() - tick_extrapolacion, etapa);
}

// ---- Skips, queries, home and reset ------------------------------------------------------------------

void TDatosMovilMovingMap::Salta_Destino(int paso) {
    TThreadBlockElem bloqueo(this, true, "MMap:Salta_Destino");
    if (itinerario != nullptr) {
        indice_itinerario += paso;
        destino_alcanzado = false;
        paso = 0;
    } else {
        if (objetivo == nullptr && paso != 0) return;
        if (parametro_posicion < -1.0f) parametro_posicion = -1.0f;
    }
    mantener_hasta = GetTickCountAdv() + kMsMantener;
    int etapa = 0;
    Calcula_Navegacion(etapa, paso);
}

void TDatosMovilMovingMap::Set_Itinerario(TRuta* ruta, int indice) {
    itinerario = ruta;
    indice_itinerario = indice;
    destino_alcanzado = false;
}

bool TDatosMovilMovingMap::Navegando() const {
    if (objetivo != nullptr) return !objetivo_terminado;
    return baliza_objetivo != nullptr;
}

bool TDatosMovilMovingMap::Puede_Anterior() const {
    if (objetivo == nullptr) return false;
    if (!objetivo->EsRuta()) return parametro_posicion >= 0.0f;
    return itinerario != nullptr && indice_itinerario > 0;
}

bool TDatosMovilMovingMap::Puede_Siguiente() const {
    if (objetivo == nullptr) return false;
    if (!objetivo->EsRuta()) return parametro_posicion < float(Num_Posiciones_Lista(*objetivo) - 2);
    return itinerario != nullptr && indice_itinerario < itinerario->Count() - 1;
}

void TDatosMovilMovingMap::Punto_Destino(TPuntoCoord& punto) const {
    const TBaliza* ultima =
        objetivo != nullptr ? Baliza_Lista(*objetivo, Num_Posiciones_Lista(*objetivo) - 1) : nullptr;
    if (ultima != nullptr)
        punto = ultima->punto;
    else if (baliza_objetivo != nullptr)
        punto = baliza_objetivo->punto;
    else
        punto = TPuntoCoord();
}

void TDatosMovilMovingMap::Repite_Aviso(bool inmediato) {
    if (objetivo == nullptr) return;
    const int l = int(std::floor(parametro_posicion)) + 1;
    if (l >= 0 && l < Num_Posiciones_Lista(*objetivo) && distancia_fuera < kDistanciaAviso &&
        parametro_posicion > 0.001f && Baliza_Lista(*objetivo, l) != nullptr)
        Suena_Punto(*Baliza_Lista(*objetivo, l), inmediato, distancia_siguiente);
}

void TDatosMovilMovingMap::Marca_Casa() {
    TThreadBlockElem bloqueo(this, true, "MMap:Marca_Casa");
    if (!casa) {
        casa = std::make_unique<TBaliza>();
        Ultima_Posicion(casa->punto, 0, false, false);
        casa->SetAtributos(kFlagsCasa);
        casa->SetSubString(TBaliza::kNombre, kNombreCasa);
        casa->SetSubString(TBaliza::kSimbolo, kSimboloCasa);
    }
    baliza_objetivo = casa.get();
    objetivo = nullptr;
    int etapa = 0;
    Calcula_Navegacion(etapa, 0);
}

void TDatosMovilMovingMap::Reinicia_Navegacion() {
    // The user-interface thread stops a navigation while the intake's step may run on the reader's thread.
    TThreadBlockElem bloqueo(this, true, "MMap:Reinicia_Navegacion");
    indice_itinerario = -1;
    std::fill(std::begin(llegada), std::end(llegada), -10.0f);
    itinerario = nullptr;
    objetivo = nullptr;
    baliza_objetivo = nullptr;
    ultimo_objetivo = nullptr;
    objetivo_terminado = false;
    parametro_posicion = -1.0f;
    rumbo_objetivo = distancia_siguiente = distancia_final = -1.0f;
    tiempo_siguiente = tiempo_final = tiempo_crucero_siguiente = tiempo_crucero_final = -1.0;
    distancia_recorrida = -1.0f;
    registro_posicion = 0;
    distancia_fuera = -1.0f;
    destino_alcanzado = false;
    Reinicia_Alarmas_Entrenamiento();
}

TEntradaTablaAux* TDatosMovilMovingMap::Entrada_Tabla_Aux(int n) {
    if (objetivo == nullptr || n < 0 || n >= TEntradaTablaAux::kEntradas) return nullptr;
    TEntradaTablaAux* tabla = objetivo->GetTablaAux(false);
    return tabla != nullptr ? &tabla[n] : nullptr;
}

void TDatosMovilMovingMap::Elemento_Destruido(const TElementoGPS* elemento) {
    if (elemento == nullptr) return;
    const bool es_objetivo = elemento == objetivo || elemento == itinerario;
    bool es_punto = false;
    if (objetivo != nullptr)
        for (int i = 0; i < Num_Posiciones_Lista(*objetivo) && !es_punto; ++i)
            es_punto = Baliza_Lista(*objetivo, i) == elemento;
    if (es_objetivo) {
        Reinicia_Navegacion();
        return;
    }
    if (elemento == baliza_objetivo || es_punto) baliza_objetivo = nullptr;
    if (elemento == ultimo_objetivo || es_punto) ultimo_objetivo = nullptr;
    if (elemento == perfil_entrenamiento) perfil_entrenamiento = nullptr;
}

// ---- Announcements -----------------------------------------------------------------------------------

bool TDatosMovilMovingMap::Suena_Punto(TBaliza& w, bool inmediato, float d) {
    TConfig& config = Config();
    const int codigo = objetivo != nullptr && !objetivo->EsRuta() ? 0 : w.codigo_icono;
    const int codigo2 = w.codigo_overlay;
    VectorS<TStringNomFitx> lista;
    int prioridad = 3;
    bool debido = false;
    TStringNomFitx sonido;
    TContenedor* c = w.GetContenedor(0);
    if (c != nullptr) {
        sonido = c->GetFicheroTipo(kAdjuntoSonido);
        if (!inmediato) {
            uint8_t codigo_aviso = 0;
            debido = c->Siguiente_Aviso(d, codigo_aviso, velocidad);
            if (!debido) return false;
            if (d > kDistanciaConPalabras) SonidosDistancia(d, lista);
            prioridad = d >= kDistanciaPrioridad1 ? 1 : d >= kDistanciaPrioridad2 ? 2 : 3;
        }
    } else if (!inmediato) {
        return false;
    }
    if (sonido.strlen() == 0 && codigo == 0 && bool(config.Change_Waypoint_Alarm)) {
        sonido = TStringNomFitx(DString(config.Nombre_Fitx_Alarma2).c_str());
    }
    const int antes = lista.Count();
    if (codigo != 0)
        SonidosInstruccion(codigo, lista, codigo2);
    else if (sonido.strlen() != 0)
        lista.Inserta(&sonido);
    if (lista.Count() == antes) return false;
    if (debido && objetivo != nullptr) {
        int k = -1;
        for (int i = 0; i < Num_Posiciones_Lista(*objetivo); ++i)
            if (Baliza_Lista(*objetivo, i) == &w) {
                k = i;
                break;
            }
        if (k < 0 && baliza_objetivo == &baliza_actual) k = int(std::floor(parametro_posicion)) + 1;
        TBaliza* siguiente =
            k >= 0 && k + 1 < Num_Posiciones_Lista(*objetivo) ? Baliza_Lista(*objetivo, k + 1) : nullptr;
        if (siguiente != nullptr && objetivo->Distancia_Entre_Puntos(k, k + 1) < kDistanciaEntonces) {
            TStringNomFitx entonces;
            const bool hay_entonces = SonidoManiobra(kCodigoEntonces, entonces);
            TContenedor* cs = siguiente->GetContenedor(0);
            const TStringNomFitx fichero_s = cs != nullptr ? cs->GetFicheroTipo(kAdjuntoSonido) : TStringNomFitx();
            if (siguiente->codigo_icono != 0 && objetivo->EsRuta()) {
                const int n0 = lista.Count();
                if (hay_entonces) lista.Inserta(&entonces);
                if (!SonidosInstruccion(siguiente->codigo_icono, lista, siguiente->codigo_overlay) && hay_entonces &&
                    lista.Count() > n0)
                    lista.Elimina(n0);
            } else if (fichero_s.strlen() != 0) {
                if (hay_entonces) lista.Inserta(&entonces);
                lista.Inserta(&fichero_s);
            }
        }
    }
    const TStringNomFitx& principal = sonido.strlen() == 0 ? *lista[lista.Count() - 1] : sonido;
    if (!principal.es_extension("wav") && !principal.es_extension("ogg")) return false;
    std::vector<TStringNomFitx> ficheros;
    for (int i = 0; i < lista.Count(); ++i)
        ficheros.push_back(*lista[i]);
    TThreadPitidos& cola = pitidos != nullptr ? *pitidos : Pitidos();
    return cola.Ejecuta_WAVs(ficheros, false, kWavVoz, prioridad);
}
