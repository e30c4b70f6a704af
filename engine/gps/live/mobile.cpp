// The live position object: construction, position and heading queries, names, properties kept in the
// settings section "Vehicles", and the context menu. Called by the fleet, the viewer and the data fields.
#include "gps/live/mobile.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "graphics/dib.h"
#include "graphics/model3d.h"
#include "model/commands/commands.h"
#include "model/dataset/data_set.h"
#include "model/elements/element_block.h"
#include "model/fields/field_lists.h"
#include "model/fields/field_values.h"
#include "settings/config.h"

namespace {

// Courses and bearings here are in radians, so half of this constant is the quarter turn that
// decides whether a line runs with the mobile or against it.
constexpr double kPiVivo = 3.14159265358979323846;

// The order in which a mobile's properties are listed.
constexpr int kCamposProps[] = {CAMPO_ID_MOVIL,        CAMPO_ETIQUETA_MOVIL,    CAMPO_ICONO_MOVIL,
                                CAMPO_EMAIL_MOVIL,     CAMPO_MATRICULA,         CAMPO_COLOR_TRACK_MOVIL,
                                CAMPO_TRACK_VISIBLE,   CAMPO_DIRECCION,         CAMPO_NOMBRE_MOVIL,
                                CAMPO_POSICION,        CAMPO_ALTITUD_FIX,       CAMPO_CONTADOR,
                                CAMPO_VELOCIDAD_MOVIL, CAMPO_MENU_306,          CAMPO_VELOCIDAD_MEDIA_MOVIENDO,
                                CAMPO_MENU_72,         CAMPO_PUNTOS_TRACK_MOVIL};
// These fields follow the fix age, which Obten_Campos_Props inserts between the two lists only for
// mobiles with an identifier.
constexpr int kCamposPropsFin[] = {CAMPO_DURACION_TRACK_MOVIL, CAMPO_MENU_85,   CAMPO_MENU_83,
                                   CAMPO_INICIO_TRACK,         CAMPO_FIN_TRACK, CAMPO_HORA_UTC_FIX,
                                   CAMPO_HORA_LOCAL_FIX};

// The track's field 906 is kept in its spare value, 908 in its third element flag bit.
constexpr uint8_t kFlagTrack908 = 0x04;

// The angle between two bearings, 0 to pi.
double Angulo(double a, double b) {
    // The wrap matters near north: bearings 0.1 and 6.2 differ by 6.1, which is more than pi, so
    // the answer is 2 pi - 6.1, about 0.18. Unknown bearings are held as -1 and would give a
    // meaningless angle, so callers test for a negative bearing first.
    double d = std::fmod(std::fabs(a - b), 2.0 * kPiVivo);
    return d > kPiVivo ? 2.0 * kPiVivo - d : d;
}

} // namespace

// Shared by all mobiles of the process, hence atomic; ReiniciaEstadoProceso restores the same two
// starting values.
std::atomic<bool> TDatosMovilMovingMap::arranque_{true};
std::atomic<int> TDatosMovilMovingMap::registros_con_fecha_{0};

TDatosMovilMovingMap::TDatosMovilMovingMap(TDatos_Orvandal* datos, TElementoGPS* padre)
    : TElementoGPS(kTipoObjeto, padre), datos(datos) {
    // Seeds the track with kPuntosRecientes default points, so the queries find entries before the
    // first fix. They therefore have to test Rellenado or Tiempo_Valido and cannot take a non-null
    // point for a real one.
    for (int i = 0; i < kPuntosRecientes; ++i)
        recientes.Anyade_Punto(TPuntVol(), -1);
    recientes.Lee_Datos_IGC_Config();
    Inicializa_Contadores(true);
}

TDatosMovilMovingMap::~TDatosMovilMovingMap() {
    // Last chance to store the trip counters, which are members and go away with the mobile.
    Guarda_Contadores();
    // The recording track is the data set's, which may be gone already: the fleet lets go of it first.
}

void TDatosMovilMovingMap::ReiniciaEstadoProceso() {
    arranque_ = true;
    registros_con_fecha_ = 0;
}

// ---- Element operations ----

bool TDatosMovilMovingMap::Incre_Extremos(TRectCoord& rect) {
    // A mobile that is inactive or has had no fix must not stretch the rectangle, and the false
    // answer tells the caller that nothing was added.
    if (!activo || !tiene_posicion) return false;
    TPuntoCoord p;
    Ultima_Posicion(p, 3, false, false);
    if (!p.Rellenado()) return false;
    rect.Incrementa(p);
    return true;
}

// Bit 1 of `a` asks for terrain height. The outputs after `centro` are written only on success, so
// a caller must not read them after false.
bool TDatosMovilMovingMap::GetCoordsView(int a, TPuntoCoord& centro, float& rumbo, bool& parado_out,
                                         float& velocidad_out, EPreferedPosView& /*posicion*/, int /*c*/,
                                         float& /*escala*/) {
    if (gps.estadoEnlace == TDatosGPSActual::kEnlaceSinDatos) return false;
    // Asking for the view position ends the hold set by SetViewedPos, even when the call then
    // fails for lack of a position.
    visor_fijado = false;
    Ultima_Posicion(centro, 3, false, (a & 2) != 0);
    if (!centro.Rellenado()) return false;
    // Done after the terrain correction, so ground below sea level is also shown at height 0.
    if (centro.altitude < 0.0f) centro.altitude = 0.0f;
    rumbo = Rumbo_Mostrado();
    parado_out = parado;
    // The lower of the two speeds lets the view react as soon as either drops. The 5.0 selects the
    // five-fix average of Velocidad_Reciente, which is 0 while too few timed fixes exist. A replay
    // uses its own speed directly.
    velocidad_out = tipo == kReplay ? velocidad : std::min(Velocidad_Reciente(5.0), velocidad);
    return true;
}

// The position holds for kMsPosicionVisor and only for callers of Ultima_Posicion that pass
// usa_visor. The tick is stored before the flag that makes it count.
void TDatosMovilMovingMap::SetViewedPos(const TPuntoCoord& punto) {
    posicion_visor = punto;
    tick_visor = GetTickCountAdv();
    visor_fijado = true;
}

// An empty identifier marks the own mobile. It is plain "GPS" when alone and carries the sending
// nick once the fleet has several mobiles; the others show their label, or the identifier when the
// label is empty.
void TDatosMovilMovingMap::Nom__Elemento(DString& texto) const {
    if (identificador.IsEmpty()) {
        if (!Flota_Con_Varios()) {
            texto = "GPS";
            return;
        }
        std::string s = "MyGPS: ";
        s += Config().GPRS_Sending_Nick.c_str();
        texto = s.c_str();
        return;
    }
    texto = etiqueta.IsEmpty() ? identificador : etiqueta;
}

void TDatosMovilMovingMap::Nombre_Mostrado(DString& texto) const {
    if (identificador.IsEmpty()) {
        std::string s = tipo == kReplay ? "Sim" : "MyGPS";
        const char* nick = Config().GPRS_Sending_Nick.c_str();
        if (nick != nullptr && *nick != '\0') {
            s += ":";
            s += nick;
        }
        texto = s.c_str();
        return;
    }
    std::string s = (etiqueta.IsEmpty() ? identificador : etiqueta).c_str();
    if (tipo == kAmigo) {
        // Only friends get an age suffix, and only past 5 seconds: a fix 4 s old leaves the name
        // bare, while one 75 s old adds that duration in brackets. A friend without a valid fix
        // time reports age 0 and so gets no suffix.
        const double edad = Segundos_Desde_Ultimo_Fix();
        if (edad > 5.0) {
            DString dur;
            TDifTemps(edad).A_str_Corto(dur);
            s += " (";
            s += dur.c_str();
            s += ")";
        }
    }
    texto = s.c_str();
}

void TDatosMovilMovingMap::Obten_Campos_Props(TCampos& campos) {
    for (int c : kCamposProps)
        campos.Anyade(TEnumCampo(c));
    if (!identificador.IsEmpty()) campos.Anyade(TEnumCampo(CAMPO_EDAD_FIX));
    for (int c : kCamposPropsFin)
        campos.Anyade(TEnumCampo(c));
    campos.Anyade(TEnumCampo(CAMPO_ICONO_3D));
    campos.Anyade(TEnumCampo(CAMPO_IMAGEN_MOVIL));
}

// Answers 1 for editable and 0 for read-only. The default case opens the rest of the 903 to 908
// range, the registration and the e-mail, for the own mobile alone, matching the identifier tests
// in Modifica_Campo_Global2.
int TDatosMovilMovingMap::Campo_Global_Editable(TEnumCampo campo) const {
    switch (int(campo)) {
    case CAMPO_IMAGEN_MOVIL:
    case CAMPO_CANAL:
    case CAMPO_FLOTA:
    case CAMPO_ICONO_MOVIL:
    case CAMPO_ETIQUETA_MOVIL:
    case CAMPO_COLOR_TRACK_MOVIL:
    case CAMPO_TRACK_VISIBLE:
        return 1;
    case CAMPO_ICONO_3D:
        return 0;
    default:
        return identificador.IsEmpty() && int(campo) >= CAMPO_ICONO_MOVIL && int(campo) <= CAMPO_TRACK_VISIBLE ? 1 : 0;
    }
}

// `guarda` marks the changes that are written to the settings at once. Image, channel and fleet
// leave it false and reach the settings with the next Guarda_Propiedades; this also lets
// Aplica_Propiedades set the image through here without rewriting the entry it is still reading.
bool TDatosMovilMovingMap::Modifica_Campo_Global2(TEnumCampo campo, const TValCampo& valor, DString& error) {
    const DString texto = valor.AsString();
    bool guarda = false;
    switch (int(campo)) {
    case CAMPO_IMAGEN_MOVIL:
        imagen = texto;
        break;
    case CAMPO_CANAL:
        texto611 = texto;
        break;
    case CAMPO_FLOTA:
        texto612 = texto;
        break;
    case CAMPO_ICONO_MOVIL:
        icono = texto;
        // The own mobile has no entry under "Vehicles", so its icon goes to the general settings,
        // with separate values for the live and the replay kind.
        if (identificador.IsEmpty() && tipo == kPropio)
            Config().Nom_Bitmap_MovingMap3 = texto;
        else if (identificador.IsEmpty() && tipo == kReplay)
            Config().Nom_Bitmap_MovingMapAnim3 = texto;
        guarda = true;
        break;
    case CAMPO_ETIQUETA_MOVIL:
        etiqueta = texto;
        // With several mobiles the own one is listed by its nick (Nom__Elemento), so a new label
        // has to change the nick too.
        if (identificador.IsEmpty() && Flota_Con_Varios()) Config().GPRS_Sending_Nick = texto;
        guarda = true;
        break;
    case CAMPO_MATRICULA:
        if (!identificador.IsEmpty()) return TElementoGPS::Modifica_Campo_Global2(campo, valor, error);
        texto905 = texto;
        guarda = true;
        break;
    case CAMPO_EMAIL_MOVIL:
        if (!identificador.IsEmpty()) return TElementoGPS::Modifica_Campo_Global2(campo, valor, error);
        texto907 = texto;
        break;
    case CAMPO_COLOR_TRACK_MOVIL:
        valor906 = valor.AsInteger();
        guarda = true;
        break;
    case CAMPO_TRACK_VISIBLE:
        // The flag lives in the recording track, so without one the value is dropped, though the
        // call still answers true. Values above 0.5 count as on.
        if (track_grabacion != nullptr) track_grabacion->PonFlag(kFlagTrack908, valor.AsDouble() > 0.5);
        guarda = true;
        break;
    default:
        return TElementoGPS::Modifica_Campo_Global2(campo, valor, error);
    }
    // The own mobile is left out because the identifier is the key of the settings entry.
    if (guarda && !identificador.IsEmpty()) Guarda_Propiedades();
    return true;
}

// False means no menu. A lone own mobile gets one only when asked for from a list.
bool TDatosMovilMovingMap::SetMenuPopup(TVectorComandas& comandas, EFlagsContextMenuElemGPS flags, int /*n*/) {
    if (TieneFlagMenu(flags, MENU_MINIMO)) return false;
    const bool varios = Flota_Con_Varios();
    if (identificador.IsEmpty() && !varios && !TieneFlagMenu(flags, MENU_EN_LISTA)) return false;
    const TElementoGPS* actual = nullptr;
    // With a parent that is not a fleet `actual` stays null, and the comparisons below treat this
    // mobile as not the current one.
    if (TControlFlotaBase* flota = dynamic_cast<TControlFlotaBase*>(GetPadre())) actual = flota->MovilActual();
    if (varios) comandas.Anyade_Comanda(COMANDA_MOVIL_ACTUAL, actual != this);
    comandas.Anyade_Comanda(COMANDA_SEGUIR_MOVIL, actual == this);
    if (!identificador.IsEmpty()) comandas.Anyade_Comanda(COMANDA_MENSAJE_MOVIL);
    comandas.Anyade_Comanda(COMANDA_CENTRAR_MOVIL);
    if (!identificador.IsEmpty()) comandas.Anyade_Comanda(COMANDA_ELIMINAR_MOVIL);
    comandas.Anyade_Comanda(COMANDA_SEGUIR_ELEMENTO);
    return true;
}

// ---- Position queries ----

TPuntVol TDatosMovilMovingMap::Ultimo_Punto() {
    TPuntVol ultimo;
    {
        // The block covers only the copy; the flag is detached afterwards on the caller's own
        // point. An empty recent track yields a default point.
        TThreadBlockElem bloqueo(&recientes, false, "MMap:UltimoV");
        const TPuntVol* p = recientes.Punto(recientes.NumPuntos() - 1);
        if (p == nullptr) return ultimo;
        ultimo = *p;
    }
    // The recent-fixes track flags its ends when it is recalculated; that flag is the recent track's own and
    // names it as its parent, so the fix handed out leaves it behind.
    if (ultimo.baliza) {
        ultimo.baliza->SetPadre(nullptr);
        ultimo.Elimina_Baliza();
    }
    return ultimo;
}

// Starts from the newest fix, then may replace it with the viewer's held position or a snapped
// one, and last corrects the height at the point chosen. An unset result means there is no fix.
void TDatosMovilMovingMap::Ultima_Posicion(TPuntoCoord& punto, int flags, bool usa_visor, bool usa_dem) {
    {
        TThreadBlockElem bloqueo(&recientes, false, "MMap:Ultimo");
        const TPuntVol* p = recientes.Punto(recientes.NumPuntos() - 1);
        punto = p != nullptr ? p->punto : TPuntoCoord();
    }
    // Leaving here keeps a held viewer position or an old street point from standing in for a
    // mobile that has no fix.
    if (!punto.Rellenado()) return;
    if (usa_visor && visor_fijado && GetTickCountAdv() - tick_visor < kMsPosicionVisor) {
        punto = posicion_visor;
    } else {
        const int ruta = Config().OnRoadMagnet_RouteDist;
        const int calle = Config().OnRoadMagnet_StreetDist;
        // The route has precedence over the street: once the mobile is within route range with a
        // known line bearing, the street is not tried, even if the heading test below refuses the
        // route point.
        if ((ruta > 0 || calle >= 1) && flags != 0) {
            if (ruta >= 1 && distancia_fuera >= 0.0f && distancia_fuera < float(ruta) && objetivo != nullptr &&
                (flags & 1) != 0 && rumbo_ruta >= 0.0f) {
                // Snaps only when moving along the line, not against it. With heading 0.2 and line
                // bearing 6.2 the angle is about 0.28, under a quarter turn, so the line's point
                // is taken. A stopped mobile skips this test.
                if (Angulo(rumbo, rumbo_ruta) < kPiVivo / 2 || parado) {
                    // The navigation keeps the line's nearest (or extrapolated) point in the target waypoint.
                    TThreadBlockElem bloqueo_b(&baliza_actual, false, "MMap:Ultimo-2");
                    if (baliza_actual.punto.Rellenado()) punto = baliza_actual.punto;
                }
            } else if (calle >= 1 && (flags & 2) != 0 && posicion_calle.Rellenado()) {
                punto = posicion_calle;
            }
        }
    }
    if (usa_dem && datos != nullptr) {
        const float dem = datos->Altura_DEM(punto, false, -9999.0f, 0.0f);
        // Puts the mobile on the ground when it is less than 100 m above it, or below it: with
        // terrain at 300 m, an altitude of 350 becomes 300 and 450 stays. Terrain values of -999
        // or less are not used.
        if (dem > -999.0f && punto.altitude - dem < 100.0f) punto.altitude = dem;
    }
}

void TDatosMovilMovingMap::Posicion_Mostrada(TPuntoCoord& punto) {
    // The averaged position of a stopped mobile has precedence; otherwise both snaps are allowed,
    // without the viewer's position or the terrain height.
    if (!Posicion_Media(punto)) Ultima_Posicion(punto, 3, false, false);
}

float TDatosMovilMovingMap::Rumbo_Mostrado() const {
    // The heading, the navigated line's and the street's are the intake's and the navigation step's.
    TThreadBlockElem bloqueo(const_cast<TDatosMovilMovingMap*>(this), false, "MMap:Rumbo_Mostrado");
    // The compass wins when it has a value; -1 means none, and the -0.1 limit leaves room for
    // rounding around 0.
    float r = rumbo_compas >= -0.1f ? rumbo_compas : rumbo;
    if (int(Config().OnRoadMagnet_Bearing) == 0) return r;
    const int ruta = Config().OnRoadMagnet_RouteDist;
    float candidato;
    if (ruta > 0 && distancia_fuera < float(ruta) && objetivo != nullptr) {
        // A negative distance means that the distance off the line is unknown, so the measured
        // heading stands and the street is not tried.
        if (distancia_fuera < 0.0f) return r;
        candidato = rumbo_ruta;
    } else if (int(Config().OnRoadMagnet_StreetDist) >= 1 && posicion_calle.Rellenado()) {
        candidato = rumbo_calle;
    } else {
        return r;
    }
    if (candidato < 0.0f) return r;
    // A line's bearing has one direction but can be travelled both ways. Moving at heading 3.0 on
    // a line of bearing 0.2, the angle is 2.8, so the result is 0.2 - pi, about -2.94, the same
    // direction as 3.34. The result can thus be negative, and callers must accept that. A stopped
    // mobile takes the bearing unturned.
    if (Angulo(r, candidato) > kPiVivo / 2 && !parado) return float(candidato - kPiVivo);
    return candidato;
}

// Identified mobiles are aged by the fix's own time against the UTC clock, the own mobile by the
// ticks since its last input, in whole seconds (1999 ms gives 1). Without a valid fix time the
// answer is 0, which reads as fresh.
double TDatosMovilMovingMap::Segundos_Desde_Ultimo_Fix() const {
    if (!identificador.IsEmpty()) {
        const TPuntVol* p = recientes.Punto(recientes.NumPuntos() - 1);
        if (p == nullptr || !p->Tiempo_Valido()) return 0.0;
        TTempsUTC ahora;
        ahora.Set_Ahora();
        return ahora.Segs1970() - p->tiempo;
    }
    return double((GetTickCountAdv() - tick_ultima_entrada) / 1000);
}

float TDatosMovilMovingMap::Velocidad_Reciente(double segundos) {
    // The recent track is too short for long windows, so these go to the active track; a missing
    // track or a negative average becomes 0.
    if (segundos > 8.0) {
        TTrack* t = Track_Activo();
        const float v = t != nullptr ? t->Velocidad_Media_Ultimos(nullptr, segundos) : -1.0f;
        return v > 0.0f ? v : 0.0f;
    }
    TThreadBlockElem bloqueo(&recientes, false, "MMap:Velocidad");
    const int n = recientes.NumPuntos();
    // Five fixes give the four legs summed below. With fixes one second apart and legs of 10 m,
    // that is 40 m over 4 s, or 10 m/s.
    if (n < 5) return 0.0f;
    const TPuntVol* a = recientes.Punto(n - 5);
    const TPuntVol* b = recientes.Punto(n - 1);
    // Also keeps the divisor below positive when times repeat or run backwards.
    if (!a->Tiempo_Valido() || !b->Tiempo_Valido() || b->tiempo <= a->tiempo) return 0.0f;
    double d = 0.0;
    for (int i = n - 4; i < n; ++i) {
        const double paso = recientes.Punto(i - 1)->punto.Distancia(recientes.Punto(i)->punto, 1);
        if (paso > 0.0) d += paso;
    }
    return float(d / (b->tiempo - a->tiempo));
}

// The answer is not null: recientes stands in when the track that matches the recording setting is
// missing. With recording on and no recording track, the backup is not used in its place.
TTrack* TDatosMovilMovingMap::Track_Activo() {
    const bool grabando = int(Config().GravarTrack_MovingMap) == 1;
    if (track_grabacion != nullptr && grabando) return track_grabacion;
    if (track_backup != nullptr && !grabando) return track_backup;
    return &recientes;
}

bool TDatosMovilMovingMap::Grabando() {
    // Interval mode 3 counts as not recording even with the track log switched on.
    if (int(Config().Modo_Intervalo_Grabacion) == 3) return false;
    return int(Config().GravarTrack_MovingMap) == 1;
}

// The link state makes GetCoordsView refuse and `activo` hides the mobile. tiene_posicion is kept,
// so a later Reinicia still knows the course is real.
void TDatosMovilMovingMap::Desactiva() {
    activo = false;
    gps.estadoEnlace = TDatosGPSActual::kEnlaceSinDatos;
    ultimo_movimiento.Vacia();
}

void TDatosMovilMovingMap::Reinicia(int fuente_nueva, TTrack* track) {
    // The reader restarts the mobile while the user-interface thread reads its heading (the fleet's caller
    // holds the fleet's block for the recording track the current mobile's choice checks).
    TThreadBlockElem bloqueo(this, true, "MMap:Reinicia");
    rumbo_compas = -1.0f;
    // Cleared first, so a restart without a track, or of a replay, leaves no recording track
    // behind.
    track_grabacion = nullptr;
    fuente = fuente_nueva;
    velocidad = 0.0f;
    // A mobile that has had fixes keeps its course: a new recording (a navigation start turns the track log
    // on) changes nothing of where it heads, and a parked mobile takes no new course until it moves again, so
    // 0 would show it heading north for as long as it stands.
    if (!tiene_posicion) rumbo = 0.0f;
    radio_giro = radios_previos[0] = radios_previos[1] = 0.0f;
    aceleracion_longitudinal = aceleracion_lateral = 0.0f;
    tick_extrapolacion = 0;
    quiere_aceleracion = false;
    activo = true;
    if (track != nullptr) Asigna_Track(track);
}

void TDatosMovilMovingMap::Asigna_Track(TTrack* track) {
    // A replay does not record, so it takes no track and keeps the pointer Reinicia has cleared.
    if (tipo == kReplay || track == nullptr) return;
    track_grabacion = track;
    tramo_pendiente = false;
    track->color = TColorIG(Config().ColorInicial__Movingmap);
    TStringNomFitx nombre = track->Nombre();
    // Recording goes on under the program's own extension: "trip.PLT" is renamed "trip.TRK".
    if (nombre.es_extension("PLT")) {
        nombre.Set_nom_fitx_sinext((nombre.nom_fitx_sinext() + ".TRK").c_str());
        track->SetNombre(nombre);
    }
    track->PonFlag(kFlagNuevo, false);
    // Automatic saving is set for the own mobile's track only; for identified mobiles the flag is
    // explicitly cleared.
    track->PonFlag(kFlagGuardarAuto, identificador.IsEmpty());
    track->MarcaTrackLog();
    // A plain pointer back to this mobile, through which the track reads Modo_Registro. It must
    // not be used once the mobile is gone.
    track->propietario_log = this;
    Inicia_Firma_Grabacion(*track);
}

void TDatosMovilMovingMap::Inicia_Firma_Grabacion(TTrack& track) {
    // The saves append to the file from its signature line; a track without a running signature would be
    // written whole at every save and never thinned in memory. A track that already signs keeps its state,
    // and with it the place of its last append.
    if (!track.firmando) track.Inicia_Firma();
}

bool TDatosMovilMovingMap::Flota_Con_Varios() const {
    const TElementoGPS* padre = GetPadre();
    // The count includes this mobile, so more than one means that there is at least one other.
    return padre != nullptr && padre->TieneHijos() > 1;
}

float TDatosMovilMovingMap::Valor_Vertical() const {
    // The receiver's own value has precedence when present; otherwise the figure comes from the
    // newest recent fix.
    if (gps.presencias[TDatosGPSActual::kPresValor13]) return gps.instrumentos[TDatosGPSActual::kValor14];
    return float(recientes.Velocidad_Vertical_Punto(recientes.NumPuntos() - 1));
}

// ---- Properties ----

void TDatosMovilMovingMap::Guarda_Propiedades() {
    if (identificador.IsEmpty()) return;
    // The entry is "A", the identifier, then the items, each ended by a star. Identifier T1 with
    // label Van gives "AT1*X904=Van*", the form Aplica_Propiedades reads back.
    std::string s = "A";
    s += identificador.c_str();
    s += "*";
    auto item = [&s](int campo, const char* valor) {
        // Empty values are left out, so on loading such a field keeps what it already holds.
        if (valor == nullptr || *valor == '\0') return;
        s += "X" + std::to_string(campo) + "=" + valor + "*";
    };
    item(CAMPO_ETIQUETA_MOVIL, etiqueta.c_str());
    item(CAMPO_MATRICULA, texto905.c_str());
    if (track_grabacion != nullptr) item(CAMPO_COLOR_TRACK_MOVIL, std::to_string(valor906).c_str());
    item(CAMPO_EMAIL_MOVIL, texto907.c_str());
    // Only the file name with its extension is stored, without the folder.
    item(CAMPO_ICONO_MOVIL, TStringNomFitx(icono.c_str()).nom_fitx_ext());
    if (track_grabacion != nullptr) {
        item(CAMPO_ICONO_3D, TStringNomFitx(fichero170.c_str()).nom_fitx_ext());
        item(CAMPO_TRACK_VISIBLE, track_grabacion->TieneFlag(kFlagTrack908) ? "1" : "0");
    }
    item(CAMPO_IMAGEN_MOVIL, imagen.c_str());
    item(CAMPO_CANAL, texto611.c_str());
    item(CAMPO_FLOTA, texto612.c_str());
    Config().WritePrivateProfileString2("Vehicles", identificador.c_str(), s.c_str());
}

// Without a stored entry the mobile keeps its present values.
void TDatosMovilMovingMap::Carga_Propiedades() {
    if (identificador.IsEmpty()) return;
    DString texto;
    if (!Config().GetPrivateProfileString2(texto, "Vehicles", identificador.c_str())) return;
    Aplica_Propiedades(texto.c_str(), true);
}

// Reads item by item up to each star. In "AT1*X904=Van*" the piece "AT1" is skipped for not
// starting with X; in "X904=Van" the number read is 904 and the value "Van". A last item without a
// star is still read.
void TDatosMovilMovingMap::Aplica_Propiedades(const char* texto, bool /*desde_ajustes*/) {
    if (texto == nullptr) return;
    const std::string todo = texto;
    size_t inicio = 0;
    while (inicio < todo.size()) {
        size_t fin = todo.find('*', inicio);
        if (fin == std::string::npos) fin = todo.size();
        const std::string item = todo.substr(inicio, fin - inicio);
        inicio = fin + 1;
        if (item.size() < 3 || item[0] != 'X') continue;
        const size_t igual = item.find('=');
        if (igual == std::string::npos || igual < 2) continue;
        char* final_numero = nullptr;
        const long campo = std::strtol(item.c_str() + 1, &final_numero, 10);
        // The number must run right up to the equals sign, so "X90a=1" is skipped and not taken as
        // field 90.
        if (final_numero != item.c_str() + igual) continue;
        const std::string valor = item.substr(igual + 1);
        // Fields are mostly set directly and not through Modifica_Campo_Global2, which would save
        // the entry after single items while later ones are still unread.
        switch (campo) {
        case CAMPO_IMAGEN_MOVIL: {
            DString error;
            Modifica_Campo_Global2(TEnumCampo(CAMPO_IMAGEN_MOVIL), TValCampo(0.0, valor.c_str(), nullptr), error);
            break;
        }
        case CAMPO_ICONO_3D:
            fichero170 = valor.c_str();
            break;
        case CAMPO_CANAL:
            texto611 = valor.c_str();
            break;
        case CAMPO_FLOTA:
            texto612 = valor.c_str();
            break;
        case CAMPO_ICONO_MOVIL:
            icono = valor.c_str();
            break;
        case CAMPO_MATRICULA:
            texto905 = valor.c_str();
            break;
        case CAMPO_EMAIL_MOVIL:
            texto907 = valor.c_str();
            break;
        case CAMPO_ETIQUETA_MOVIL:
            etiqueta = valor.c_str();
            break;
        case CAMPO_COLOR_TRACK_MOVIL:
            valor906 = std::atoi(valor.c_str());
            break;
        case CAMPO_TRACK_VISIBLE:
            // Takes effect only if the recording track is already assigned when the properties are
            // applied.
            if (track_grabacion != nullptr) track_grabacion->PonFlag(kFlagTrack908, std::atof(valor.c_str()) > 0.5);
            break;
        // Unknown fields are passed over, so an entry with other items still loads.
        default:
            break;
        }
    }
}
