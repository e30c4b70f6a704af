// The fleet's operations for the user and the external programming interface: painting the mobiles,
// track replays and simulation, navigation start with its resume record, training goals, delegations to
// the current mobile, unlinking deleted elements, the reached route point and the queries about mobiles.
// User-interface thread.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/program_log.h"
#include "geodesy/distances.h"
#include "geodesy/idc_coord.h"
#include "gps/live/fleet.h"
#include "gps/live/friend_replay_mobiles.h"
#include "model/dataset/data_set.h"
#include "model/dataset/geocode_results.h"
#include "model/dataset/simulated_port.h"
#include "model/elements/element_block.h"
#include "model/interfaces/exchange_points.h"
#include "settings/com_ports.h"
#include "settings/config.h"
#include "tracks/list_positions.h"
#include "tracks/route.h"
#include "tracks/tracks.h"
#include "waypoints/waypoint.h"

namespace {

// The resume record's texts and the start-up step that asks for it.
constexpr const char* kPasoContinuar = "stepShowContinueOrNewNavigation";
constexpr const char* kResumeHistorico = "#HISTORIC";
// A waypoint with a parent is recorded as prefix, parent name, separator and waypoint name:
// waypoint "Faro" in "Costa" gives "N>W>Costa>Faro". A reader of the record has to split it in the
// same order.
constexpr const char* kResumeWaypoint = "N>W>";
// A track or route is recorded as "N>T>Ruta", or as "N>T>Ruta>Cima" when navigation starts at a
// valid point, here one named "Cima".
constexpr const char* kResumeTrack = "N>T>";
constexpr const char* kSeparadorResume = ">";
// The queries' errors.
constexpr const char* kErrorSinMovil = "Error:No existe el movil";
constexpr const char* kErrorDesconocido = "Error: command unknown:";
// A route point counts as reached within this radius when it has none of its own (below kRadioMinimo).
constexpr float kRadioMinimo = 1.0f;

// The record is wanted only when the configured start-up steps contain the step that asks about
// it. The test is a substring search, so the step may stand anywhere in that text.
bool EscribeResume() {
    return std::strstr(DString(Config().UIPageInitialSteps6).c_str(), kPasoContinuar) != nullptr;
}

} // namespace

// ---- Painting ----------------------------------------------------------------------------------------

void TControlFlota::PintaMoviles(IDCcoord& dc) {
    TThreadBlockElem bloqueo(this, false, "TControlFlota::PintaMoviles");
    const int n = NumMoviles();
    // A replay beside the own mobile counts as one mobile shown.
    bool varios = n > 1;
    // Only slot 1 is tested, the place SimulaElemento asks for when slot 0 belongs to a real port.
    // With three mobiles names are shown whatever their kinds are.
    if (n == 2 && moviles_[1] && moviles_[1]->tipo == TDatosMovilMovingMap::kReplay) varios = false;
    TDatosMovilMovingMap* actual = MovilActual(false);
    for (const auto& m : moviles_) {
        if (!m) continue;
        const bool es_actual = m.get() == actual;
        // Names tell mobiles apart: a mobile alone on the map carries none, the current one of several a big one.
        m->Pinta(dc, es_actual && varios, varios);
    }
}

// ---- Replays -----------------------------------------------------------------------------------------

TDatosMovilMovingMapPlayTrack* TControlFlota::ReplayDe(const TElementoGPS* elemento) const {
    // The search runs from the end, so with two replays of one element the later in the list wins.
    // Decrementing inside the condition lets the unsigned index reach 0 without wrapping.
    for (size_t i = moviles_.size(); i-- > 0;)
        if (auto* r = dynamic_cast<TDatosMovilMovingMapPlayTrack*>(moviles_[i].get()))
            if (r->estado.elemento == elemento) return r;
    return nullptr;
}

// Makes a replay mobile and hands it to the fleet's list, which owns it from then on. The returned
// pointer stays good when the vector grows, because the vector moves the owning pointers and not
// the mobiles.
TDatosMovilMovingMapPlayTrack* TControlFlota::NuevoReplay(TElementoGPS* elemento, int indice) {
    auto* r = new TDatosMovilMovingMapPlayTrack(datos, this, elemento, 1.0f);
    // This keeps the slot that was asked for, which can differ from the place the mobile gets: -1
    // is stored as -1 although the mobile goes to the end.
    r->fuente = indice;
    TThreadBlockElem bloqueo(this, true, "TControlFlota::NuevoReplay");
    std::unique_ptr<TDatosMovilMovingMap> propio(r);
    // A negative slot or one past the end appends. With three mobiles, slot 1 moves the old 1 and
    // 2 to 2 and 3, while slot 3 equals the size and inserts at the end.
    if (indice < 0 || size_t(indice) > moviles_.size())
        moviles_.push_back(std::move(propio));
    else
        moviles_.insert(moviles_.begin() + indice, std::move(propio));
    return r;
}

// Reuses the element's replay if there is one, even a stopped one, and otherwise makes it at the
// pending slot. For the current mobile the pending index is copied after SetMovilActual, so that
// AnimacionActiva and MovilSimulacion look at this replay.
TDatosMovilMovingMap* TControlFlota::AnimaElemento(TElementoGPS* elemento, bool actual) {
    TDatosMovilMovingMapPlayTrack* r = ReplayDe(elemento);
    if (r == nullptr) r = NuevoReplay(elemento, replay_pendiente_);
    r->activo = true;
    if (actual) {
        SetMovilActual(r);
        replay_pendiente_ = indice_actual_;
    }
    return r;
}

TDatosMovilMovingMap* TControlFlota::SimulaElemento(TElementoGPS* elemento) {
    const TConfigPuerto* puerto = Config().GetComPort(0);
    // With the simulated port configured first the simulation takes slot 0; otherwise slot 1,
    // leaving slot 0 to the mobile already there.
    replay_pendiente_ = puerto != nullptr && puerto->puerto == TPuertoSimulado::kPuerto ? 0 : 1;
    // A replay already in that slot is given the new element instead of adding another mobile. If
    // the slot holds another kind of mobile or none, the cast gives null and a replay is inserted.
    auto* r = dynamic_cast<TDatosMovilMovingMapPlayTrack*>(Movil(replay_pendiente_));
    if (r != nullptr)
        r->estado.elemento = elemento;
    else
        r = NuevoReplay(elemento, replay_pendiente_);
    r->activo = true;
    // The index is looked up again because the mobile may not be in the slot asked for: with an
    // empty list, slot 1 is past the end, the mobile is appended and its index is 0.
    const int i = IndiceDe(r);
    replay_pendiente_ = i;
    indice_actual_ = i;
    return r;
}

// Stops the replays without removing them, so their mobiles stay in the list and AnimaElemento can
// start them again.
void TControlFlota::ParaAnimaciones() {
    replay_pendiente_ = -1;
    TDatosMovilMovingMap* actual = MovilActual(false);
    bool era_actual = false;
    for (const auto& m : moviles_)
        if (m && m->tipo == TDatosMovilMovingMap::kReplay) {
            m->activo = false;
            era_actual = era_actual || m.get() == actual;
        }
    // A new current mobile is chosen only if a replay was the current one, and only after the
    // loop, when no replay is still marked active and able to be picked.
    if (era_actual) EligePrimeroActivo();
}

// Looks only at the mobile in the pending slot; another replay that is active does not count.
bool TControlFlota::AnimacionActiva() const {
    const TDatosMovilMovingMap* m = Movil(replay_pendiente_);
    return m != nullptr && m->activo;
}

// The pending replay counts as a simulation only while it plays the very element the own mobile is
// navigating. If the own mobile follows route A, a replay of A is returned and a replay of B gives
// null.
TDatosMovilMovingMap* TControlFlota::MovilSimulacion() const {
    auto* r = dynamic_cast<TDatosMovilMovingMapPlayTrack*>(Movil(replay_pendiente_));
    const TDatosMovilMovingMap* propio = MovilPropio();
    if (r == nullptr || propio == nullptr || propio->objetivo == nullptr) return nullptr;
    return r->estado.elemento == static_cast<const TElementoGPS*>(propio->objetivo) ? r : nullptr;
}

TElementoGPS* TControlFlota::MovilReplay(TElementoGPS* elemento, bool crear) {
    if (elemento == nullptr) return nullptr;
    // Got for a replay: the mobile runs, is the current one and the pending replay, so that the replay
    // counts as running and the view follows it.
    if (crear) return AnimaElemento(elemento, true);
    // Without crear this is a plain lookup: nothing is started or selected, and an element with no
    // replay gives null.
    return ReplayDe(elemento);
}

TEstadoMovilReplay* TControlFlota::EstadoReplay(TElementoGPS* movil) {
    // Membership is tested before the dynamic_cast, because the cast reads the object and a mobile
    // that has left the fleet may no longer exist. The state returned lies inside the mobile and
    // lives only as long as it does.
    if (IndiceDe(movil) < 0) return nullptr;
    auto* r = dynamic_cast<TDatosMovilMovingMapPlayTrack*>(movil);
    return r != nullptr ? &r->estado : nullptr;
}

void TControlFlota::ActualizaReplay(TElementoGPS* movil, const TPosicionTrack& posicion) {
    if (IndiceDe(movil) < 0) return;
    auto* r = dynamic_cast<TDatosMovilMovingMapPlayTrack*>(movil);
    if (r == nullptr) return;
    r->indice = posicion.indice;
    // A negative speed or course means no value, and the previous one stays. A position with speed
    // -1 and course 90 changes only the course; 0 is a real value and is stored.
    if (posicion.velocidad >= 0.0f) r->velocidad = posicion.velocidad;
    if (posicion.rumbo >= 0.0f) r->rumbo = posicion.rumbo;
}

// ---- Navigation --------------------------------------------------------------------------------------

void TControlFlota::IniciaNavegacionWaypoint(TBaliza* baliza) {
    TDatosMovilMovingMap* m = MovilActual(true);
    if (m == nullptr) return;
    // A null waypoint is still passed on to the mobile, but it leaves no resume record and no
    // history entry.
    m->Ini_Navegacion(baliza);
    if (baliza == nullptr) return;
    if (EscribeResume()) {
        TElementoGPS* padre = baliza->GetPadre();
        // A waypoint without a parent has no list name to be found by, so the record points to the
        // history, where this same destination is added below.
        if (padre == nullptr) {
            Config().IsRoutingNow = kResumeHistorico;
        } else {
            std::string s = kResumeWaypoint;
            s += padre->Nombre().c_str();
            s += kSeparadorResume;
            s += baliza->GetSubString(TBaliza::kNombre).c_str();
            Config().IsRoutingNow = s.c_str();
        }
    }
    // The history entry is made whether or not the resume record is wanted. AnyadeHistorico
    // ignores a waypoint without a coordinate.
    TGeoCode geocode;
    GeocodeDeBaliza(*baliza, geocode);
    AnyadeHistorico(geocode);
}

void TControlFlota::IniciaNavegacion(TElementoGPS* elemento, int indice) {
    IniciaNavegacion(elemento, indice, false);
}

void TControlFlota::IniciaNavegacion(TElementoGPS* elemento, int indice, bool historico) {
    TDatosMovilMovingMap* m = MovilActual(true);
    if (m == nullptr) return;
    // An element that is neither track nor route becomes null here; the mobile is still told, but
    // no record is written.
    auto* objetivo = dynamic_cast<TTrackRutaBase*>(elemento);
    // Set before Ini_Navegacion, so that the flag already belongs to the new navigation while it
    // starts. The two-argument overload passes false and thereby clears a flag left from before.
    m->navegacion_historico = historico;
    m->Ini_Navegacion(objetivo, indice);
    if (objetivo == nullptr || !EscribeResume()) return;
    if (historico) {
        Config().IsRoutingNow = kResumeHistorico;
        return;
    }
    std::string s = kResumeTrack;
    s += objetivo->Nombre().c_str();
    // The point's name is added only for an index inside the element. For ten points 0 to 9
    // qualify; -1 or 10 records the element's name alone.
    if (indice >= 0 && indice < objetivo->NumPuntosIntercambio()) {
        s += kSeparadorResume;
        s += objetivo->Nombre_Punto(indice).c_str();
    }
    Config().IsRoutingNow = s.c_str();
}

// Ends the navigation of the whole fleet and empties the resume record, so there is nothing to
// resume. ParaNavegacion resets just one mobile and does not clear the record itself.
void TControlFlota::CancelaNavegaciones() {
    Config().IsRoutingNow = "";
    for (const auto& m : moviles_)
        if (m) m->Reinicia_Navegacion();
}

void TControlFlota::ParaNavegacion() {
    if (TDatosMovilMovingMap* m = MovilActual(true)) m->Reinicia_Navegacion();
}

// Returns the current goto waypoint only if it belongs to neither the mobile nor the fleet. The
// tests compare addresses, so a copy of the home waypoint counts as foreign.
TElementoGPS* TControlFlota::BalizaGotoAjena() const {
    TDatosMovilMovingMap* m = MovilActual(true);
    // The mobile's own waypoints and the fleet's history destination live as long as they do.
    if (m == nullptr || m->baliza_objetivo == nullptr || m->baliza_objetivo == &m->baliza_actual ||
        m->baliza_objetivo == m->casa.get() || m->baliza_objetivo == &ultimo_destino_)
        return nullptr;
    return m->baliza_objetivo;
}

// Forgets the pointer only; it neither deletes the waypoint nor resets the navigation.
void TControlFlota::SueltaBalizaGoto() {
    if (TDatosMovilMovingMap* m = MovilActual(true)) m->baliza_objetivo = nullptr;
}

// Recalculates the own mobile first and then the simulation. The result speaks of the simulation
// alone: 1 if there is one and its calculation succeeds, else 0, whatever the own mobile's gave.
int TControlFlota::ReiniciaNavegacion() {
    navegacion_reiniciada = true;
    int etapa = 0;
    if (TDatosMovilMovingMap* propio = MovilPropio()) propio->Calcula_Navegacion(etapa, 0);
    TDatosMovilMovingMap* simulacion = MovilSimulacion();
    return simulacion != nullptr && simulacion->Calcula_Navegacion(etapa, 0) ? 1 : 0;
}

// Must run when an element goes away, so that no mobile keeps a pointer to it. The list is walked
// from the end because EliminaMovil may take a mobile out, which would make a forward walk skip
// the next one.
void TControlFlota::ElementoEliminado(const TElementoGPS* elemento) {
    if (elemento == nullptr) return;
    for (size_t i = moviles_.size(); i-- > 0;) {
        TDatosMovilMovingMap* m = moviles_[i].get();
        if (m == nullptr || m == elemento) continue;
        bool quita = false;
        {
            // The inner block ends before EliminaMovil: the lock is held on the mobile itself and
            // has to be released while that mobile still exists.
            TThreadBlockElem bloqueo(m, true, "TControlFlota::ElementoEliminado");
            if (m->baliza_objetivo == elemento) {
                // Cleared before the reset, so that Reinicia_Navegacion cannot reach the deleted
                // waypoint through it.
                m->baliza_objetivo = nullptr;
                m->Reinicia_Navegacion();
            }
            if (m->objetivo != nullptr && static_cast<const TElementoGPS*>(m->objetivo) == elemento) {
                m->objetivo = nullptr;
                // The goto waypoint may be a point of the deleted route, so it is dropped together
                // with the route.
                m->baliza_objetivo = nullptr;
                m->Reinicia_Navegacion();
            }
            m->Elemento_Destruido(elemento);
            if (static_cast<const TElementoGPS*>(m->itinerario) == elemento) m->itinerario = nullptr;
            if (static_cast<const TElementoGPS*>(m->track_grabacion) == elemento) m->track_grabacion = nullptr;
            if (static_cast<const TElementoGPS*>(m->track_backup) == elemento) m->track_backup = nullptr;
            if (auto* r = dynamic_cast<TDatosMovilMovingMapPlayTrack*>(m);
                r != nullptr && r->estado.elemento == elemento) {
                r->estado.elemento = nullptr;
                // Only a mobile of the replay kind is removed with its element. One of the same
                // class but another kind stays in the fleet without an element.
                quita = m->tipo == TDatosMovilMovingMap::kReplay;
            }
        }
        if (quita) {
            // The pending index is corrected while i still names the old position. Removing mobile
            // 1 turns a pending 3 into 2 and a pending 1 into -1, and leaves a pending 0 alone.
            if (replay_pendiente_ == int(i))
                replay_pendiente_ = -1;
            else if (replay_pendiente_ > int(i))
                --replay_pendiente_;
            EliminaMovil(m);
        }
    }
}

// Tries the next route point first and then the one just passed, each against its own radius. At
// route position 4.7 these are points 5 and 4. Null means neither is near enough, or the current
// mobile follows no route.
TBaliza* TControlFlota::BalizaAlcanzada() {
    TDatosMovilMovingMap* m = MovilActual(false);
    if (m == nullptr || m->objetivo == nullptr || !m->objetivo->EsRuta() || m->baliza_objetivo == nullptr)
        return nullptr;
    const float defecto = float(Config().Radio_Default_Balizas_Ruta);
    auto radio_de = [defecto](const TBaliza& b) { return b.Radio() < kRadioMinimo ? defecto : b.Radio(); };
    const int base = int(std::floor(m->parametro_posicion));
    // The value -1 stands for no distance and is excluded first, since it would be below every
    // radius. With 30 m left, a point radius of 0 and a default of 50, the next point counts as
    // reached.
    if (m->distancia_siguiente != -1.0f && m->distancia_siguiente < radio_de(*m->baliza_objetivo))
        return Baliza_Lista(*m->objetivo, base + 1);
    TBaliza* b = Baliza_Lista(*m->objetivo, base);
    if (b == nullptr) return nullptr;
    TPuntoCoord p;
    m->Ultima_Posicion(p, 0, false, false);
    const int32_t d = p.Distancia_Aprox(b->punto);
    // A negative distance is no measurement and never counts as reached.
    return d >= 0 && float(d) < radio_de(*b) ? b : nullptr;
}

// ---- Training ----------------------------------------------------------------------------------------

void TControlFlota::IniciaEntrenamiento() {
    entrenamiento_ = 1;
    if (TDatosMovilMovingMap* propio = MovilPropio()) propio->Alarma_Llegada();
    // The arrival goal is set on the simulation too; the time, distance and pace goals below go to
    // the own mobile only.
    if (TDatosMovilMovingMap* sim = MovilSimulacion()) sim->Alarma_Llegada();
}

void TControlFlota::EntrenamientoTiempo(float segundos) {
    if (TDatosMovilMovingMap* propio = MovilPropio()) propio->Alarma_Tiempo(segundos);
}

void TControlFlota::EntrenamientoDistancia(int metros) {
    if (TDatosMovilMovingMap* propio = MovilPropio()) propio->Alarma_Distancia(float(metros));
}

void TControlFlota::EntrenamientoRitmo(int valor) {
    if (TDatosMovilMovingMap* propio = MovilPropio()) propio->Alarma_Ritmo(float(valor));
}

void TControlFlota::ParaEntrenamiento() {
    if (TDatosMovilMovingMap* propio = MovilPropio()) propio->Selecciona_Entrenamiento();
}

bool TControlFlota::HayEntrenamiento() const {
    const TDatosMovilMovingMap* m = MovilActual(true);
    return m != nullptr && m->Hay_Entrenamiento();
}

// ---- Trip counters and the live track of the current mobile -------------------------------------------

void TControlFlota::ReiniciaAcumulador(int contador, double paso_distancia, double paso_ms) {
    TDatosMovilMovingMap* m = MovilActual(false);
    // The counter number indexes an array on the next line, so it must lie from 0 to
    // kNumContadores - 1; others are ignored.
    if (m == nullptr || contador < 0 || contador >= TContadorViaje::kNumContadores) return;
    m->Reinicia_Contador(m->contadores[contador], paso_distancia, paso_ms);
}

bool TControlFlota::EntradaMovilActual(int contador, float& valor, bool& cuenta_atras) const {
    const TDatosMovilMovingMap* m = MovilActual(false);
    return m != nullptr && m->Get_Contador(contador, valor, cuenta_atras);
}

bool TControlFlota::SetEntradaMovilActual(int contador, float valor, bool cuenta_atras) {
    TDatosMovilMovingMap* m = MovilActual(false);
    return m != nullptr && m->Set_Contador(contador, valor, cuenta_atras);
}

void TControlFlota::BorraAlturaMaxima() {
    if (TDatosMovilMovingMap* m = MovilActual(false)) m->altitud_maxima = 0.0f;
}

void TControlFlota::BorraVelocidadMaxima() {
    if (TDatosMovilMovingMap* m = MovilActual(false)) m->velocidad_maxima = 0.0f;
}

void TControlFlota::BorraTercerMaximo() {
    if (TDatosMovilMovingMap* m = MovilActual(false)) m->tercer_maximo = 0.0f;
}

bool TControlFlota::Cambia_Ploteo() {
    TDatosMovilMovingMap* m = MovilActual(false);
    return m != nullptr && m->Cambia_Ploteo();
}

bool TControlFlota::Cambia_Ploteo_Mismo_Color() {
    TDatosMovilMovingMap* m = MovilActual(false);
    if (m == nullptr || !m->Cambia_Ploteo()) return false;
    // The mark is set only after the switch has succeeded, so a refused change leaves it as it
    // was.
    m->tramo_mismo_color = true;
    return true;
}

void TControlFlota::BorraUltimoSegmento() {
    if (TDatosMovilMovingMap* m = MovilActual(false)) m->Borra_Ultimo_Tramo();
}

TElementoGPS* TControlFlota::CortaTrackVivo() {
    TDatosMovilMovingMap* m = MovilActual(false);
    return m != nullptr ? m->Corta_Track() : nullptr;
}

TElementoGPS* TControlFlota::CierraUltimoTramo() {
    TDatosMovilMovingMap* m = MovilActual(false);
    // Cambia_Ploteo does the closing and is tested last, so without a recording track the plotting
    // state is not touched.
    if (m == nullptr || m->track_grabacion == nullptr || !m->Cambia_Ploteo()) return nullptr;
    TTrack* t = m->track_grabacion;
    TThreadBlockElem bloqueo(t, false, "MMap:Cierra_Tramo");
    // Points count from 0, so the segment sought is that of the last one: point 119 of 120.
    return t->Tramo_De_Punto(t->NumPuntos() - 1);
}

// ---- Queries -----------------------------------------------------------------------------------------

bool TControlFlota::ApiQuery(const char* consulta, DString& respuesta) {
    // A null query becomes an empty text and ends in the unknown-command answer. The method
    // returns true even then: errors are told in the answer's text.
    const std::string texto = consulta != nullptr ? consulta : "";
    const size_t coma = texto.find(',');
    const std::string palabra = texto.substr(0, coma);
    // The split is at the first comma: "3,2" gives word "3" and argument "2", and a query without
    // a comma is all word.
    const std::string argumento = coma == std::string::npos ? std::string() : texto.substr(coma + 1);
    if (palabra == "2") {
        respuesta = "";
        respuesta << NumMoviles();
    } else if (palabra == "3") {
        char* fin = nullptr;
        // No argument means mobile 0, and fin stays null so the check for leftover characters is
        // skipped. For "2x" fin stops at the "x" and the mobile is refused.
        const long indice = argumento.empty() ? 0 : std::strtol(argumento.c_str(), &fin, 10);
        TDatosMovilMovingMap* m = fin != nullptr && *fin != '\0' ? nullptr : Movil(int(indice));
        // The index was narrowed to int above, so the full value is checked here; where long has
        // 64 bits, 4294967296 would otherwise pass as mobile 0.
        if (indice < 0 || indice > 0x7fffffffL) m = nullptr;
        if (m == nullptr) {
            respuesta = kErrorSinMovil;
            return true;
        }
        TPuntoCoord p;
        m->Ultima_Posicion(p, 3, false, false);
        // Degrees of the centre of the position's cell, as the waypoint queries answer.
        char numeros[96];
        // The answer gives longitude before latitude, then altitude, identifier and description,
        // as in "-3.70000000,40.40000000,650.0,id,text".
        std::snprintf(numeros, sizeof numeros, "%.8f,%.8f,%.1f,", GradosCentroCelda(p.lon), GradosCentroCelda(p.lat),
                      double(p.altitude));
        respuesta << numeros << m->identificador.c_str() << "," << m->descripcion.c_str();
    } else if (palabra == "8") {
        respuesta << EstadoGPS();
    } else {
        respuesta = kErrorDesconocido;
        respuesta << texto.c_str();
    }
    return true;
}
