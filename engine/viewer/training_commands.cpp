// Commands of the common viewer that the command executors pass on (viewer.h): the trip counters of the
// current mobile, the live track's segments, the trainings and laps, and the sound commands.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/known_folders.h"
#include "base/program_language.h"
#include "base/program_log.h"
#include "geodesy/units.h"
#include "model/dataset/data_set.h"
#include "model/elements/element_block.h"
#include "model/fields/field_catalogue.h"
#include "model/fields/field_values.h"
#include "model/fields/sound_queue.h"
#include "model/dataset/data_set_neighbours.h"
#include "model/interfaces/fleet_trip_operations.h"
#include "model/interfaces/system_numbers.h"
#include "settings/config.h"
#include "tracks/track_segments.h"
#include "tracks/tracks.h"
#include "viewer/map_view_context.h"
#include "viewer/viewer.h"
#include "viewer/viewer_services.h"
#include "waypoints/waypoint.h"
#include "waypoints/waypoint_list.h"

namespace {

// Trip counters by command.
struct TReinicioContadorEntreno {
    int comanda;
    // Accumulator number handed to ReiniciaAcumulador; 0 is a real counter, so it cannot stand for
    // "none".
    int contador;
};
// Contador_De_Comanda takes the first row whose command matches. Commands 2474 and 2475 both
// restart counter 10. Counters 13 to 15 have no row, because they belong to the lap and are
// restarted by Cambio_Vuelta and the general resets.
constexpr TReinicioContadorEntreno kReiniciosEntreno[] = {
    {COMANDA_CAMPO_RESET, 0},      {COMANDA_CAMPO_RESET_TOTAL1, 1}, {COMANDA_CAMPO_RESET_TOTAL2, 2},
    {COMANDA_CAMPO_MENU_2545, 3},  {COMANDA_CAMPO_MENU_2456, 4},    {COMANDA_CAMPO_MENU_2467, 5},
    {COMANDA_CAMPO_MENU_2471, 6},  {COMANDA_CAMPO_MENU_2546, 7},    {COMANDA_CAMPO_MENU_2547, 8},
    {COMANDA_CAMPO_MENU_2548, 9},  {COMANDA_CAMPO_MENU_2474, 10},   {COMANDA_CAMPO_MENU_2475, 10},
    {COMANDA_CAMPO_MENU_2525, 11}, {COMANDA_CAMPO_MENU_2526, 12},   {COMANDA_CAMPO_MENU_251, 16},
};

// The lap counter and its two companions.
constexpr int kContadorVueltaEntreno = 13;
// Counter 13 is listed with its companions, so the general resets can treat the three alike.
// Cambio_Vuelta walks the same list but has to skip 13, which it loads separately.
constexpr int kContadoresVueltaEntreno[] = {13, 14, 15};
// "TrackLegMode2": laps by distance, by time.
constexpr int kVueltasDistanciaEntreno = 2, kVueltasTiempoEntreno = 3;
// The alert popup's kind for a lap.
constexpr int kAlertaVueltaEntreno = 2;
// Bit 4 of an element's flags, cleared on a closed lap before its properties are shown.
constexpr uint32_t kFlagBit4Entreno = 0x10;

// Language texts: {H1083} the goal was reached, {H1288} the partner arrived, {H1115} the time goal,
// {H1116} the distance goal, {H1117} the calories goal; {E1} the caption.
constexpr const char* kSeccionMenuEntreno = "Menu";
constexpr const char* kSeccionTituloEntreno = "DezorOZI";
constexpr int kTextoObjetivoEntreno = 1083, kTextoCompaneroEntreno = 1288;
constexpr int kTextoTiempoEntreno = 1115, kTextoDistanciaEntreno = 1116, kTextoCaloriasEntreno = 1117;
// Input modes of the distance and calories questions; the calories' unit magnitude.
constexpr int kEntradaDistanciaEntreno = 67, kEntradaCaloriasEntreno = 1;
constexpr int kMagnitudCaloriasEntreno = 23;
// Track log modes.
constexpr int kLogParadoEntreno = 0, kLogGrabandoEntreno = 1, kLogPausadoEntreno = -1;
// The lists callback's kinds for the track choice.
constexpr int kListaTracksEntreno = 4226, kListaTracksConListaEntreno = 4242;
// Volume steps.
constexpr int kPasoVolumenEntreno = 10;

// A missing language text becomes an empty string, so callers can pass the result straight on
// without a null test. TituloEntreno does the same.
const char* TextoMenuEntreno(int n) {
    const char* t = Texto_Idioma_Seccion(kSeccionMenuEntreno, n);
    return t ? t : "";
}

const char* TituloEntreno() {
    const char* t = Texto_Idioma_Seccion(kSeccionTituloEntreno, 1);
    return t ? t : "";
}

// The trip operations are a second interface of the fleet object, reached by a cast at run time.
// The result is null both without a data set and with a fleet that lacks the interface, so every
// caller tests it before use.
TOperacionesViajeFlota* OperacionesEntreno(TDatos_Orvandal* datos) {
    return datos != nullptr ? dynamic_cast<TOperacionesViajeFlota*>(&datos->Flota()) : nullptr;
}

// The first number of a comma-separated list; 0 when there is none.
int PrimerNumeroEntreno(const char* lista) {
    // atoi stops at the first character that is not part of the number: "12,7,3" gives 12. Text
    // that does not begin with a number gives 0, which Cambio_Vuelta replaces by its default
    // field.
    return lista != nullptr ? std::atoi(lista) : 0;
}

} // namespace

// Returns -1 for a command without a counter; 0 is a valid answer, so callers must compare with >=
// 0 and not test for nonzero.
int TVisor_Orvandal_Comun::Contador_De_Comanda(int comanda) {
    for (const auto& r : kReiniciosEntreno)
        if (r.comanda == comanda) return r.contador;
    return -1;
}

// Tries the counter table first and then the switch. True means that the command belongs here,
// even when there was no fleet to act on; false lets the caller look elsewhere. The two commands
// that close the last segment are the exception: they also return false when no segment was
// closed. Commands that yield an element hand it back in comanda.elemento.
bool TVisor_Orvandal_Comun::Ejecuta_Comanda_Entrenamiento(TCommandOrvandaladv& comanda) {
    TOperacionesViajeFlota* flota = OperacionesEntreno(Datos());
    const int contador = Contador_De_Comanda(comanda.comanda);
    if (contador >= 0) {
        if (flota) flota->ReiniciaAcumulador(contador, 0.0, 0.0);
        return true;
    }
    switch (comanda.comanda) {
    case COMANDA_CAMPO_MENU_245:
        if (flota) flota->BorraAlturaMaxima();
        return true;
    case COMANDA_CAMPO_MENU_246:
        if (flota) flota->BorraVelocidadMaxima();
        return true;
    case COMANDA_CAMPO_MENU_2549:
        if (flota) flota->BorraTercerMaximo();
        return true;
    case COMANDA_CAMPO_MENU_2537:
        if (flota) flota->ReiniciaCronometro();
        return true;
    case COMANDA_CAMPO_MENU_2466:
        Reinicia_Todos_Contadores();
        return true;

    case COMANDA_PARTIR_TRACK_MOVIL:
    case COMANDA_PARTIR_TRACK_MOVIL_PROPIEDADES:
        // The new element, or null when nothing was cut, goes back through the command; the
        // command counts as handled either way.
        comanda.elemento = Corta_Track_Vivo(comanda.comanda == COMANDA_PARTIR_TRACK_MOVIL_PROPIEDADES);
        return true;
    case COMANDA_CERRAR_ULTIMO_TRAMO:
    case COMANDA_CERRAR_AQUI_ULTIMO_TRAMO:
        comanda.elemento = Ultimo_Tramo_Vivo(comanda.comanda == COMANDA_CERRAR_AQUI_ULTIMO_TRAMO);
        return comanda.elemento != nullptr;
    case COMANDA_BORRAR_TRAMO_MOVIL:
        if (flota) flota->BorraUltimoSegmento();
        Repinta_Visor();
        return true;
    case COMANDA_TRAMO_MOVIL_COLOR_NUEVO:
        if (flota) flota->Cambia_Ploteo();
        Repinta_Visor();
        return true;
    case COMANDA_TRAMO_MOVIL_MISMO_COLOR:
        if (flota) flota->Cambia_Ploteo_Mismo_Color();
        Repinta_Visor();
        return true;
    case COMANDA_MARCA_EN_MOVIL:
        // The result is dropped: the command is handled even when no waypoint could be made, for
        // example without a fix.
        Marca_En_Movil(comanda.argumento.c_str());
        return true;

    case COMANDA_ENTRENAMIENTO_TIEMPO:
        Entrenamiento_Por_Tiempo();
        return true;
    case COMANDA_ENTRENAMIENTO_DISTANCIA:
        Entrenamiento_Por_Distancia();
        return true;
    case COMANDA_ENTRENAMIENTO_CALORIAS:
        Entrenamiento_Por_Calorias();
        return true;
    case COMANDA_ENTRENAMIENTO_CONTRA_TRACK:
        Entrenamiento_Contra_Track();
        return true;
    case COMANDA_IR_A_TRACK:
        Ir_A_Track(false, false);
        return true;
    case COMANDA_OBJETIVO_ALCANZADO:
        Objetivo_Alcanzado();
        return true;
    case COMANDA_LLEGADA_SIMULACION:
        Companero_Llega();
        return true;
    case COMANDA_PARAR_REGISTRO_TRACK:
        Nuevo_Track_Log(true);
        return true;
    case COMANDA_FIN_VUELTA:
        Cambio_Vuelta(comanda.argumento.c_str());
        return true;

    case COMANDA_SILENCIO:
    case COMANDA_SILENCIO_2: {
        // COMANDA_SILENCIO flips the setting, while COMANDA_SILENCIO_2 keeps it and only applies
        // it again. From false, the first command stores true and sets the system volume to 0;
        // sent once more, it stores false and leaves the system volume alone here.
        // COMANDA_SILENCIO_2 with true stored just sets the volume to 0 again.
        const bool mute =
            comanda.comanda == COMANDA_SILENCIO ? !bool(Config().Volumen_Mute) : bool(Config().Volumen_Mute);
        Config().Volumen_Mute = mute;
        if (mute) TThreadPitidos::SetVolumenSistema(0);
        return true;
    }
    case COMANDA_PRUEBA_SONIDO_GENERAL:
    case COMANDA_PRUEBA_SONIDO_VOZ:
    case COMANDA_PRUEBA_SONIDO_ALARMA:
    case COMANDA_PRUEBA_CLICK:
        SonidoPrueba(comanda.comanda);
        return true;
    case COMANDA_VOLUMEN_MAS:
    case COMANDA_VOLUMEN_MENOS: {
        const int paso = comanda.comanda == COMANDA_VOLUMEN_MAS ? kPasoVolumenEntreno : -kPasoVolumenEntreno;
        int v = int(Config().Volumen) + paso;
        // Keeps the volume within 0 to 100 whatever the step: 95 + 10 = 105 becomes 100, and 5 -
        // 10 = -5 becomes 0.
        v = v > 100 ? 100 : v < 0 ? 0 : v;
        Config().Volumen = v;
        // The click comes after the new volume is stored, so whatever reads the setting while it
        // is played finds the new value.
        SonidoPrueba(COMANDA_PRUEBA_CLICK);
        Datos_Modificados(nullptr, 0);
        return true;
    }
    default:
        return false;
    }
}

// ---- Trip counters ----

void TVisor_Orvandal_Comun::Reinicia_Todos_Contadores() {
    TOperacionesViajeFlota* flota = OperacionesEntreno(Datos());
    if (flota == nullptr) return;
    // Both extra values are zero in each of these restarts. Counters 1, 2, 5, 8 and 16 are left
    // out on purpose of this list: they keep their values here and go back to zero only through
    // their own commands.
    auto reinicia = [flota](int n) { flota->ReiniciaAcumulador(n, 0.0, 0.0); };
    reinicia(0);
    flota->ReiniciaCronometro();
    reinicia(11);
    reinicia(12);
    reinicia(3);
    reinicia(4);
    flota->BorraAlturaMaxima();
    flota->BorraVelocidadMaxima();
    reinicia(6);
    reinicia(10);
    reinicia(7);
    reinicia(9);
    flota->BorraTercerMaximo();
    for (int n : kContadoresVueltaEntreno)
        reinicia(n);
}

// ---- The live track ----

TElementoGPS* TVisor_Orvandal_Comun::Corta_Track_Vivo(bool mostrar) {
    TOperacionesViajeFlota* flota = OperacionesEntreno(Datos());
    // The fleet does the cut. Without trip operations, or when it returns nothing, the method ends
    // before the repaint and the change notice, so views are not told of a change that did not
    // happen.
    TElementoGPS* nuevo = flota ? flota->CortaTrackVivo() : nullptr;
    if (nuevo == nullptr) return nullptr;
    Repinta_Visor();
    if (mostrar && front_end_) front_end_->ShowProperties(nuevo, nuevo->Nombre().c_str());
    Datos_Modificados(nuevo, 0);
    return nuevo;
}

// Has the fleet close the last segment of the live track and then tells the views. With mostrar
// the properties of the closed segment are opened as well; null means that nothing was closed and
// nothing was notified.
TElementoGPS* TVisor_Orvandal_Comun::Ultimo_Tramo_Vivo(bool mostrar) {
    TOperacionesViajeFlota* flota = OperacionesEntreno(Datos());
    TElementoGPS* tramo = flota ? flota->CierraUltimoTramo() : nullptr;
    if (tramo == nullptr) return nullptr;
    if (mostrar) {
        // The flag has to be cleared before ShowProperties, so that the page sees the segment in
        // its final state. It is cleared even when there is no front end to show it.
        tramo->PonFlag(kFlagBit4Entreno, false);
        if (front_end_) front_end_->ShowProperties(tramo, tramo->Nombre().c_str());
    }
    Repinta_Visor();
    Datos_Modificados(tramo, 0);
    return tramo;
}

// Puts a waypoint at the current mobile's position in the current waypoint list. It gives up with
// false, changing nothing, when there is no data set, mobile, fix or waypoint list, or when the
// list refuses the point.
bool TVisor_Orvandal_Comun::Marca_En_Movil(const char* nombre) {
    if (Datos() == nullptr) return false;
    TControlFlotaBase& flota = Datos()->Flota();
    TPuntoCoord punto;
    float rumbo = 0.0f;
    int fuente = 0;
    TElementoGPS* movil = flota.MovilActual();
    // FixMovil fills the position together with heading and source; only the position is used
    // here.
    if (movil == nullptr || !flota.FixMovil(movil, punto, rumbo, fuente)) return false;
    auto* lista = dynamic_cast<TBalizas*>(Datos()->GetBalizasActual());
    if (lista == nullptr) return false;
    TBaliza* baliza = lista->Anyade_En_Punto(ContextoMapa(), punto, nullptr);
    if (baliza == nullptr) return false;
    // A null or empty name leaves the waypoint with whatever name it got when it was added to the
    // list.
    if (nombre != nullptr && *nombre != '\0') baliza->SetSubString(TBaliza::kNombre, nombre);
    Repinta_Visor();
    return true;
}

// ---- Trainings ----

void TVisor_Orvandal_Comun::Inicio_Navegacion_Entrenamiento(bool entrenamiento) {
    // With false this does nothing; only a true argument reaches the fleet's training start.
    if (entrenamiento)
        if (TOperacionesViajeFlota* flota = OperacionesEntreno(Datos())) flota->IniciaEntrenamiento();
}

void TVisor_Orvandal_Comun::Entrenamiento_Por_Tiempo() {
    Reporta_Inicio_Navegacion("TrainingByTime");
    // Without a time callback nobody could answer, so the method leaves before marking a request
    // as pending that would never be resolved.
    if (!Callbacks().input_time) return;
    // The answer may come back at once: the request it answers is pending first.
    SetPeticionPendiente(kPeticionObjetivoTiempo, nullptr);
    PideHora(TituloEntreno(), TextoMenuEntreno(kTextoTiempoEntreno), "");
}

void TVisor_Orvandal_Comun::Entrenamiento_Por_Distancia() {
    Reporta_Inicio_Navegacion("TrainingByDistance");
    const char* unidad = Unidades().Nombre_Unidad_Mag(MAG_DISTANCIA);
    // A question that could not be put is passed on as an empty answer, so it ends like a question
    // left blank: no goal, no error message and no change to the running navigation.
    if (!PideTextoModo(kPeticionObjetivoDistancia, nullptr, TituloEntreno(), TextoMenuEntreno(kTextoDistanciaEntreno),
                       "", unidad, kEntradaDistanciaEntreno))
        Respuesta_Objetivo_Entrenamiento(kPeticionObjetivoDistancia, "");
}

void TVisor_Orvandal_Comun::Entrenamiento_Por_Calorias() {
    Reporta_Inicio_Navegacion("TrainingByCalories");
    const char* unidad = Unidades().Nombre_Unidad_Mag(TEnumTipoMagnitudes(kMagnitudCaloriasEntreno));
    if (!PideTextoModo(kPeticionObjetivoCalorias, nullptr, TituloEntreno(), TextoMenuEntreno(kTextoCaloriasEntreno), "",
                       unidad, kEntradaCaloriasEntreno))
        Respuesta_Objetivo_Entrenamiento(kPeticionObjetivoCalorias, "");
}

// Common end of the three goal questions. The text is read before anything is stopped, so a wrong
// answer leaves a running training untouched. After that the order matters: stop the navigation,
// prepare the new one, set the log mode, give the fleet its goal, start the training and only then
// start navigating.
bool TVisor_Orvandal_Comun::Respuesta_Objetivo_Entrenamiento(int tipo, const char* texto) {
    double valor = 0.0;
    if (!Lee_Objetivo_Entrenamiento(tipo, texto, valor)) {
        // An empty answer is no goal; a wrong one is said, and nothing is changed.
        if (texto != nullptr && *texto != '\0') {
            DString error("Not a valid number: ");
            error << texto;
            ShowError(error.c_str());
        }
        return false;
    }
    Para_Navegacion(false, true);
    Inicio_Navegacion(false, true);
    // Set for all kinds first; the calories branch below replaces it with the stopped mode.
    Config().GravarTrack_MovingMap = kLogPausadoEntreno;
    TOperacionesViajeFlota* flota = OperacionesEntreno(Datos());
    switch (tipo) {
    case kPeticionObjetivoTiempo:
        if (flota) flota->EntrenamientoTiempo(float(valor));
        break;
    case kPeticionObjetivoDistancia:
        // The fleet takes whole units here, so the fraction is cut off and not rounded: 5000.7
        // becomes 5000. The calories goal is cut in the same way.
        if (flota) flota->EntrenamientoDistancia(int(valor));
        break;
    default:
        // This branch takes every kind other than time and distance; of the questions asked in
        // this group, that is the calories one.
        if (flota) flota->EntrenamientoRitmo(int(valor));
        Config().GravarTrack_MovingMap = kLogParadoEntreno;
        break;
    }
    Inicio_Navegacion_Entrenamiento(true);
    Inicio_Navegacion(true, true);
    return true;
}

// Clears the way for a race and then asks for the track. The training does not start here: the
// choice is answered later under the pending kPeticionCarrera request.
void TVisor_Orvandal_Comun::Entrenamiento_Contra_Track() {
    Para_Navegacion(false, true);
    Reporta_Inicio_Navegacion("TrainingDerurOredid");
    // A race needs a partner, so mode 0 is replaced by 2 in the settings, where it stays
    // afterwards. Any nonzero mode the user had is kept.
    if (int(Config().Virtual_Partner_Mode) == 0) Config().Virtual_Partner_Mode = 2;
    if (TOperacionesViajeFlota* flota = OperacionesEntreno(Datos())) flota->ParaEntrenamiento();
    Ir_A_Track(false, true);
}

void TVisor_Orvandal_Comun::Ir_A_Track(bool lista, bool carrera) {
    Reporta_Inicio_Navegacion("GoToTrack");
    auto& cb = Callbacks().listas;
    if (!cb || Datos() == nullptr) return;
    TElementoGPS* tracks = &Datos()->Tracks();
    // The request is stored before the callback runs, since the answer may come from inside that
    // call. Its kind records what the chosen track is for: a race or a plain destination.
    SetPeticionPendiente(carrera ? kPeticionCarrera : kPeticionDestinoRuta, tracks);
    cb.funcion(cb.app, tracks, lista ? kListaTracksConListaEntreno : kListaTracksEntreno, nullptr, MENU_FICHERO,
               nullptr, nullptr);
}

void TVisor_Orvandal_Comun::Objetivo_Alcanzado() {
    if (Datos() != nullptr) {
        Datos()->Flota().ParaNavegacion();
        if (TOperacionesViajeFlota* flota = OperacionesEntreno(Datos())) flota->ParaEntrenamiento();
    }
    // Only a race still running becomes won. One already lost because the partner came first keeps
    // that result when the goal is reached later.
    if (estado_carrera == kCarreraEnCurso) estado_carrera = kCarreraGanada;
    if (Datos() != nullptr)
        Datos()->MessageBox(TextoMenuEntreno(kTextoObjetivoEntreno), TituloEntreno(), MENSAJE_SIMPLE);
    TCommandOrvandaladv c(COMANDA_PAGINA_CONTROL);
    Comanda_A_Programa(c);
}

void TVisor_Orvandal_Comun::Companero_Llega() {
    // Once the result has been shown it is final; from every other state the partner's arrival
    // makes the race lost.
    if (estado_carrera != kCarreraMostrada) estado_carrera = kCarreraPerdida;
    TCommandOrvandaladv c(COMANDA_REPRODUCIR_PAUSA);
    Comanda_A_Programa(c);
    if (Datos() != nullptr)
        Datos()->MessageBox(TextoMenuEntreno(kTextoCompaneroEntreno), TituloEntreno(), MENSAJE_SIMPLE);
}

// The argument is a field number written as text. The lap distance and lap time fields only
// rebuild the live track's segments; CAMPO_VUELTA announces the lap, if the alarm is on, and
// restarts the lap counters. Null, unreadable text or another field does nothing.
void TVisor_Orvandal_Comun::Cambio_Vuelta(const char* campo_texto) {
    if (Datos() == nullptr) return;
    TControlFlotaBase& base = Datos()->Flota();
    TElementoGPS* movil = base.MovilActual();
    if (movil == nullptr) return;
    auto* track = dynamic_cast<TTrack*>(base.TrackDeMovil(movil));
    const int campo = campo_texto != nullptr ? std::atoi(campo_texto) : 0;
    if (campo == CAMPO_VUELTA_DISTANCIA || campo == CAMPO_VUELTA_TIEMPO) {
        if (track == nullptr) return;
        // Rebuilding changes the segment table while the GPS reader may be appending points, so
        // the track is blocked for the whole rebuild. The second argument is true here, unlike the
        // read block that the trackback copy takes.
        TThreadBlockElem bloqueo(track, true, "Lap_Change-Calcula_Tramos");
        track->Rehace_Tramos(false);
        return;
    }
    if (campo != CAMPO_VUELTA) return;
    if (bool(Config().TrackLegChangeAlarm)) {
        // The lap now running: the live track's segment that holds its last point.
        // A live track whose segment table was not made yet has it made first.
        TTramoTrack* vuelta = nullptr;
        if (track != nullptr) {
            TThreadBlockElem bloqueo(track, true, "Lap_Change-Tramo_Actual");
            if (track->Num_Tramos() == 0) track->Rehace_Tramos(false);
            vuelta = track->Tramo_De_Punto(track->NumPuntos() - 1);
        }
        // Without a lap, or with a nameless one further down, the method ends here and the counter
        // restart at the bottom is not reached.
        if (vuelta == nullptr) return;
        TValCampo nombre;
        TParamsRetValCampo params;
        vuelta->Retorna_Val_Campo_Global2(CAMPO_NOMBRE, nombre, params);
        const DString texto_nombre = nombre.AsString();
        if (texto_nombre.IsEmpty()) return;
        // The setting is a list of fields, but the popup has room for one value, so only the first
        // counts: "37,12" shows field 37. Anything below 1 falls back to CAMPO_RITMO_SEGMENTO.
        int resumen = PrimerNumeroEntreno(Config().Campos_Resumen_TrackLegChangeAlarm.c_str());
        if (resumen < 1) resumen = CAMPO_RITMO_SEGMENTO;
        TValCampo valor;
        vuelta->Retorna_Val_Campo_Global2(TEnumCampo(resumen), valor, params);
        const DString texto_valor = valor.AsString();
        const char* unidad = Unidades().Nombre_Unidad(Unidad_Campo(TEnumCampo(resumen)));
        Datos()->AlertPopup(texto_nombre.c_str(), texto_valor.c_str(), unidad ? unidad : "", kAlertaVueltaEntreno);
        char linea[512];
        // The size limit cuts an overlong line instead of writing past the buffer. The unit may be
        // null and needs its own substitute, because %s must not get a null pointer.
        std::snprintf(linea, sizeof linea, "=> Autolap (%s) %s %s Track dist %f", texto_nombre.c_str(),
                      texto_valor.c_str(), unidad ? unidad : "",
                      double(track->Distancia_Desde_Inicio(track->NumPuntos() - 1)));
        RegistraComun(linea, true);
    }
    TOperacionesViajeFlota* flota = OperacionesEntreno(Datos());
    if (flota == nullptr) return;
    // Counter 13 restarts with the interval of the next lap: distance in the second argument, time
    // in the third, and only one of them nonzero. Time is multiplied by 1000, so an interval of 60
    // is passed as 60000. Other modes pass two zeros.
    switch (int(Config().TrackLegMode2)) {
    case kVueltasDistanciaEntreno:
        flota->ReiniciaAcumulador(kContadorVueltaEntreno, double(float(Config().TrackLegDistanceInterval)), 0.0);
        break;
    case kVueltasTiempoEntreno:
        flota->ReiniciaAcumulador(kContadorVueltaEntreno, 0.0, double(int(Config().TrackLegTimeInterval)) * 1000.0);
        break;
    default:
        flota->ReiniciaAcumulador(kContadorVueltaEntreno, 0.0, 0.0);
        break;
    }
    // Counter 13 is skipped because restarting it with zeros would wipe the interval just given to
    // it.
    for (int n : kContadoresVueltaEntreno)
        if (n != kContadorVueltaEntreno) flota->ReiniciaAcumulador(n, 0.0, 0.0);
}

// Restarts the counters and closes the current mobile's live track. The argument decides only
// whether recording is switched off as well; with false the log mode stays as it was.
void TVisor_Orvandal_Comun::Nuevo_Track_Log(bool parar) {
    if (parar) Config().GravarTrack_MovingMap = kLogParadoEntreno;
    TOperacionesViajeFlota* flota = OperacionesEntreno(Datos());
    if (flota != nullptr) {
        // The same counters in the same order as Reinicia_Todos_Contadores, with the stopwatch
        // right after counter 0. The altitude, speed and third maxima are not cleared here.
        for (int n : {0, 11, 12, 3, 4, 6, 10, 7, 9}) {
            flota->ReiniciaAcumulador(n, 0.0, 0.0);
            if (n == 0) flota->ReiniciaCronometro();
        }
        for (int n : kContadoresVueltaEntreno)
            flota->ReiniciaAcumulador(n, 0.0, 0.0);
    }
    if (Datos() == nullptr) return;
    TControlFlotaBase& base = Datos()->Flota();
    TElementoGPS* movil = base.MovilActual();
    TElementoGPS* track = movil != nullptr ? base.TrackDeMovil(movil) : nullptr;
    if (track == nullptr) return;
    // Cleared before the close, and only when there is a live track to close.
    Config().ReengancharConElAnterior = false;
    // Closing may remove the track from the data set. From here on the pointer serves only as an
    // address to look up and pass to the fleet; it must not be dereferenced in this method.
    Cierra_Elemento(track, 0);
    // A closed live track is no mobile's recording any more.
    if (!Datos()->ContainsElement(track))
        if (TOperacionesViajeFlota* f = OperacionesEntreno(Datos())) f->ElementoEliminado(track);
}

// ---- Sounds ----

bool TVisor_Orvandal_Comun::Fichero_Sonido_Prueba(int comanda, TStringNomFitx& fichero, int& tipo) {
    // The general, alarm and click sounds share the ending below, which looks in the program's own
    // folder; the voice sample returns early with a path in the application data folder. An
    // unknown command returns false and leaves both outputs untouched.
    const char* nombre = nullptr;
    switch (comanda) {
    case COMANDA_PRUEBA_SONIDO_GENERAL:
        nombre = "soundClick.wav";
        tipo = kWavNormal;
        break;
    case COMANDA_PRUEBA_SONIDO_VOZ: {
        std::string s = TCarpetasConocidas::Ret_Path_AppData().c_str();
        // Adds the separator only when it is missing, so "/data/app" and "/data/app/" both lead to
        // "/data/app/symbols/sounds/current/300.wav".
        if (!s.empty() && s.back() != '/') s += '/';
        s += "symbols/sounds/current/300.wav";
        fichero = TStringNomFitx(s.c_str());
        tipo = kWavVoz;
        return true;
    }
    case COMANDA_PRUEBA_SONIDO_ALARMA:
        nombre = "soundMaxVelocityReached.wav";
        tipo = kWavAlarma;
        break;
    // Plays the same file as the general test; only the kind given to the sound queue differs.
    case COMANDA_PRUEBA_CLICK:
        nombre = "soundClick.wav";
        tipo = kWavClick;
        break;
    default:
        return false;
    }
    fichero = TStringNomFitx(nombre);
    TCarpetasConocidas::Set_Path_ExeD(fichero, "symbols/sounds");
    return true;
}

bool TVisor_Orvandal_Comun::SonidoPrueba(int comanda) {
    TStringNomFitx fichero;
    int tipo = 0;
    // Commands other than the four sound tests stop here, before the queue is touched.
    if (!Fichero_Sonido_Prueba(comanda, fichero, tipo)) return false;
    return Pitidos().Ejecuta_WAV(fichero, false, tipo, 3);
}
