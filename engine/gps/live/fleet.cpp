// The fleet of mobiles: the current mobile, sources and their reader threads, the intake of what the
// readers read, the recording timer, clearing, and the replay sentences for the simulated serial input.
#include "gps/live/fleet.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "base/program_log.h"
#include "geodesy/idc_coord.h"
#include "gps/nmea_sentences.h"
#include "model/dataset/data_set.h"
#include "model/dataset/simulated_port.h"
#include "model/elements/element_block.h"
#include "platform/file_system.h"
#include "settings/com_ports.h"
#include "settings/config.h"
#include "vectormaps/geocode_list.h"

namespace {

// An extent smaller than this on both sides (m) is widened by kMargenExtension on every side.
constexpr double kExtensionMinima = 50.0;
constexpr double kMargenExtension = 500.0;

// Slot 0 alone decides: the program is in simulation when its port is the simulated one.
bool PuertoSimulador() {
    const TConfigPuerto* puerto = Config().GetComPort(0);
    return puerto != nullptr && puerto->puerto == TPuertoSimulado::kPuerto;
}

// Gives the present on the same scale as the time of track points, so the two can be subtracted.
double Ahora1970() {
    TTempsUTC ahora;
    ahora.Set_Ahora();
    return ahora.Segs1970();
}

} // namespace

TControlFlota::TControlFlota(TElementoGPS* padre, TDatos_Orvandal* datos) : TControlFlotaBase(padre, datos) {
    // The recording timer counts from the making of the fleet until a track is continued or the
    // timer is reset.
    crono_inicio_ = GetTickCountAdv();
    CreaMovilPropio();
}

TControlFlota::~TControlFlota() {
    // The readers go first: they were made with a pointer to this fleet and deliver into its
    // mobiles, so none may still be running when the mobiles are let go.
    ParaTiempoReal(-1, 0);
    SueltaMoviles();
}

// The mobiles leave the list before they are deleted: a mobile being deleted tells the viewer, which asks
// every mobile of the list to forget it, and the list must then hold only whole mobiles.
void TControlFlota::SueltaMoviles() {
    std::vector<std::unique_ptr<TDatosMovilMovingMap>> viejos;
    // After the swap the fleet's list is already empty while the old mobiles are deleted one by
    // one from the local vector.
    viejos.swap(moviles_);
    for (auto& m : viejos)
        Suelta(m);
    viejos.clear();
}

// A friend's mobile belongs to its friend: the fleet only forgets it (and the mobile its fleet).
void TControlFlota::Suelta(std::unique_ptr<TDatosMovilMovingMap>& movil) {
    if (!movil || !movil->Propiedad_Externa()) {
        movil.reset();
        return;
    }
    movil->SetPadre(nullptr);
    movil.release();
}

// ---- Element operations ----

bool TControlFlota::Incre_Extremos(TRectCoord& rect) {
    // Only an extent the mobiles made is widened: the data set widens its own tiny extents itself.
    bool alguno = false;
    // The call stands before the "or", so every mobile adds its extent even after an earlier one
    // has answered true.
    for (auto& m : moviles_)
        alguno = m->Incre_Extremos(rect) || alguno;
    // Both sides must be small: an extent of 10 by 20 m is widened, one of 10 by 60 m is left as
    // it is.
    TPuntoCoord centro;
    if (alguno && rect.Centro(centro) && rect.Ancho_Metros() < kExtensionMinima &&
        rect.Alto_Metros() < kExtensionMinima)
        rect.Incrementa(centro, kMargenExtension);
    return true;
}

// Clearing goes in a fixed order: save the recording tracks, undo their link to the mobiles, drop
// the mobiles, then make a new own mobile so the fleet does not stay empty.
void TControlFlota::Vacia() {
    for (auto& m : moviles_) {
        TTrack* t = m->track_grabacion;
        if (t == nullptr) continue;
        TThreadBlockElem bloqueo(t, true, "TControlFlota::5");
        try {
            // A save that fails or throws is only logged, so one bad track keeps neither the
            // others from being saved nor the fleet from being cleared.
            DString error;
            if (!t->GravateI(error, nullptr)) {
                const std::string linea =
                    std::string("----> TControlFlota::Vacia track_recording->Gravate ") + error.c_str();
                RegistraComun(linea.c_str(), true);
            }
        } catch (...) {
            const std::string linea =
                std::string("Catch... TControlFlota::Vacia, track_recording->Gravate ") + t->Nombre().c_str();
            RegistraComun(linea.c_str(), true);
        }
    }
    // This has to come before the mobiles are deleted, because a track's owner mark is compared
    // with the mobile's address.
    for (auto& m : moviles_)
        SueltaTrack(*m);
    {
        // The block ends with this scope because CreaMovilPropio takes the fleet's block itself.
        TThreadBlockElem bloqueo(this, true, "TControlFlota::Vacia");
        SueltaMoviles();
        indice_actual_ = -1;
    }
    CreaMovilPropio();
}

// The fleet counts as found in itself. Mobiles are compared by address only, so the element is not
// read.
bool TControlFlota::Busca_Elemento_GPS(const TElementoGPS* elemento) const {
    if (elemento == this) return true;
    TThreadBlockElem bloqueo(const_cast<TControlFlota*>(this), false, "TControlFlota::Busca..");
    return IndiceDe(elemento) >= 0;
}

bool TControlFlota::Saca_Hijo(TElementoGPS* hijo) {
    const int i = IndiceDe(hijo);
    if (i < 0) return false;
    {
        TThreadBlockElem bloqueo(this, true, "TControlFlota::Saca_Hijo");
        // The mobile is let go without being deleted: whoever takes it out becomes responsible for
        // it. EliminaMovil is the call that also deletes.
        moviles_[size_t(i)].release();
        moviles_.erase(moviles_.begin() + i);
    }
    // Erasing shifts the later indices, so the current one is chosen afresh rather than kept.
    EligePrimeroActivo();
    return true;
}

bool TControlFlota::FuenteServidorActiva() const {
    return lectores_[kPuertoServidor] != nullptr;
}

// ---- Mobiles ----

void TControlFlota::SueltaTrack(TDatosMovilMovingMap& movil) {
    // The order of the tests matters: the data set is asked whether it still has the track before
    // the track is read, since the pointer may have outlived it. The mark is cleared only when it
    // names this mobile, so a track taken over by another keeps its owner.
    TTrack* t = movil.track_grabacion;
    if (t != nullptr && datos != nullptr && datos->Busca_Elemento(t) != nullptr && t->propietario_log == &movil)
        t->propietario_log = nullptr;
}

int TControlFlota::IndiceDe(const TElementoGPS* movil) const {
    for (size_t i = moviles_.size(); i-- > 0;)
        if (moviles_[i].get() == movil) return int(i);
    return -1;
}

// An index outside the list, -1 included, gives null, so callers can pass on the result of a
// search without testing it first.
TDatosMovilMovingMap* TControlFlota::Movil(int indice) const {
    return indice >= 0 && size_t(indice) < moviles_.size() ? moviles_[size_t(indice)].get() : nullptr;
}

TDatosMovilMovingMap* TControlFlota::MovilActual(bool con_propio) const {
    if (moviles_.empty()) return nullptr;
    // A single mobile is the current one whatever index was stored.
    if (moviles_.size() == 1) indice_actual_ = 0;
    // A stored index that fits no mobile is repaired here, preferring the own mobile. This is why
    // other methods can simply set the index to -1 to ask for a new choice.
    if (Movil(indice_actual_) == nullptr) indice_actual_ = EligeMovil(true);
    if (TDatosMovilMovingMap* m = Movil(indice_actual_)) {
        // A reader's thread restarts a mobile with its recording track under the fleet's block (IniciaMovil),
        // never the mobile's, which a fix being taken holds: the current mobile is chosen without waiting for
        // one. The data set is asked outside the block; a track gone from it is let go only while it is still
        // the mobile's.
        auto* flota = const_cast<TControlFlota*>(this);
        TTrack* track = nullptr;
        {
            TThreadBlockElem bloqueo(flota, false, "TControlFlota::MovilActual");
            track = m->track_grabacion;
        }
        if (track != nullptr && datos != nullptr && !datos->ContainsElement(track)) {
            TThreadBlockElem bloqueo(flota, true, "TControlFlota::MovilActual-2");
            if (m->track_grabacion == track) m->track_grabacion = nullptr;
        }
        return m;
    }
    return con_propio ? MovilPropio() : nullptr;
}

int TControlFlota::IndiceMovilActual() const {
    if (moviles_.empty()) return -1;
    // The answer can still be -1 when there is no own mobile and none of the others has a usable
    // time in its last point.
    if (Movil(indice_actual_) == nullptr) indice_actual_ = EligeMovil(true);
    return indice_actual_;
}

void TControlFlota::SetMovilActual(TElementoGPS* movil) {
    const int i = IndiceDe(movil);
    // An element that is not in the fleet leaves the current mobile unchanged, unlike an invalid
    // index in SetIndiceMovilActual, which drops the choice.
    if (i >= 0) indice_actual_ = i;
}

bool TControlFlota::SetIndiceMovilActual(int indice) {
    const bool hay = Movil(indice) != nullptr;
    indice_actual_ = hay ? indice : -1;
    return hay;
}

// The own mobile is the first one with an empty identifier; remote ones carry the identifier of
// their record.
TDatosMovilMovingMap* TControlFlota::MovilPropio() const {
    for (auto& m : moviles_)
        if (m->identificador.IsEmpty()) return m.get();
    return nullptr;
}

int TControlFlota::EligeMovil(bool propio_primero) const {
    if (propio_primero)
        for (size_t i = 0; i < moviles_.size(); ++i)
            if (moviles_[i]->identificador.IsEmpty()) return int(i);
    // Without an own mobile to prefer, the one with the most recent last point wins. With points
    // 30 and 5 seconds old the second is chosen; at equal age the earlier in the list stays.
    const double ahora = Ahora1970();
    int mejor = -1;
    double menor = 0.0;
    for (size_t i = 0; i < moviles_.size(); ++i) {
        const TPuntVol p = moviles_[i]->Ultimo_Punto();
        // A point without a time, or dated later than now, is passed over: a future time would
        // give a negative age and win over every real one.
        if (p.tiempo < 1.0 || p.tiempo > ahora) continue;
        const double edad = ahora - p.tiempo;
        if (mejor < 0 || edad < menor) {
            mejor = int(i);
            menor = edad;
        }
    }
    return mejor;
}

void TControlFlota::EligePrimeroActivo() {
    // With no active mobile the index stays at -1, and MovilActual makes its own choice when next
    // asked.
    indice_actual_ = -1;
    for (size_t i = 0; i < moviles_.size(); ++i)
        if (moviles_[i]->Activo()) {
            indice_actual_ = int(i);
            return;
        }
}

int TControlFlota::IndiceMovil(const char* identificador) const {
    // An empty identifier is refused because it marks the own mobile, which is not to be found by
    // name here.
    if (identificador == nullptr || *identificador == '\0') return -1;
    for (size_t i = 0; i < moviles_.size(); ++i)
        if (moviles_[i]->identificador == identificador) return int(i);
    return -1;
}

int TControlFlota::IndiceMovilGrabando(const TElementoGPS* elemento) const {
    for (size_t i = 0; i < moviles_.size(); ++i)
        if (moviles_[i]->track_grabacion == elemento) return int(i);
    return -1;
}

int TControlFlota::Localiza_Movil(IDCcoord& dc, int tolerancia, const TPointIG& punto) {
    TThreadBlockElem bloqueo(this, false, " TControlFlota::Localiza_Movil");
    int acierto = -1;
    int no_replays = 0;
    for (size_t i = 0; i < moviles_.size(); ++i) {
        TDatosMovilMovingMap& m = *moviles_[i];
        if (!m.IsVisible()) continue;
        // Visible mobiles are counted before their position is looked at, so one without a
        // position still counts.
        if (m.tipo != TDatosMovilMovingMap::kReplay) ++no_replays;
        TPuntoCoord p;
        m.Ultima_Posicion(p, 3, false, false);
        TPointIG en_pantalla;
        if (!p.Rellenado() || !dc.GeoToScreen(p, en_pantalla)) continue;
        // The distance is the sum of the horizontal and vertical offsets. With a tolerance of 10,
        // offsets of 6 and 3 are a hit, 6 and 4 are not. A later hit replaces an earlier one.
        if (std::abs(en_pantalla.x - punto.x) + std::abs(en_pantalla.y - punto.y) < tolerancia) acierto = int(i);
    }
    // With fewer than two visible mobiles that are not replays the answer is -1 even for a hit.
    return no_replays < 2 ? -1 : acierto;
}

void TControlFlota::EliminaMovil(TDatosMovilMovingMap* movil) {
    const int i = IndiceDe(movil);
    if (i < 0) return;
    SueltaTrack(*movil);
    std::unique_ptr<TDatosMovilMovingMap> quitado;
    {
        TThreadBlockElem bloqueo(this, true, "TControlFlota::EliminaMovil");
        // The mobile is taken out of the list before Suelta may delete it, for the same reason as
        // in SueltaMoviles. After this call the caller's pointer is good only for a mobile owned
        // elsewhere.
        quitado = std::move(moviles_[size_t(i)]);
        moviles_.erase(moviles_.begin() + i);
        Suelta(quitado);
    }
    EligePrimeroActivo();
}

bool TControlFlota::HayMovilConPosicion() const {
    for (auto& m : moviles_)
        if (m->Activo() && m->Tiene_Posicion()) return true;
    return false;
}

void TControlFlota::PosicionMovilActual(TPuntoCoord& punto) const {
    // The point is reset first, so without a current mobile the caller gets an unset position, not
    // its old value.
    punto = TPuntoCoord();
    if (TDatosMovilMovingMap* m = MovilActual(false)) m->Ultima_Posicion(punto, 3, false, false);
}

bool TControlFlota::PosicionMovilActualCorregida(TPuntoCoord& punto) const {
    TDatosMovilMovingMap* m = MovilActual(false);
    if (m == nullptr) return false;
    // The route is read once: the interface thread may set another while a fix is processed.
    const TTrackRutaBase* ruta = m->objetivo;
    // The corrected position is used only on a route with road legs and while distancia_fuera is
    // not negative. In any other case the last received position is given.
    if (ruta != nullptr && ruta->Tiene_Tramos_OnRoad() && m->distancia_fuera >= 0.0f) {
        // The block covers both the test and the copy, so the point cannot change between them.
        TThreadBlockElem bloqueo(&m->baliza_actual, false, "TControlFlota::PosicionCorregida");
        if (m->baliza_actual.punto.Rellenado()) {
            punto = m->baliza_actual.punto;
            return true;
        }
    }
    m->Ultima_Posicion(punto, 3, false, false);
    return true;
}

bool TControlFlota::FixMovil(TElementoGPS* movil, TPuntoCoord& punto, float& rumbo, int& fuente) {
    const int i = IndiceDe(movil);
    // When the mobile is not in the fleet the three outputs keep what the caller had in them.
    if (i < 0) return false;
    TDatosMovilMovingMap* m = moviles_[size_t(i)].get();
    // Position and heading of the same fix: the intake changes both under the mobile's block.
    TThreadBlockElem bloqueo(m, false, "TControlFlota::FixMovil");
    m->Ultima_Posicion(punto, 3, false, false);
    rumbo = m->Rumbo_Mostrado();
    fuente = m->tipo == TDatosMovilMovingMap::kReplay ? kFuenteReplay : m->fuente;
    return true;
}

bool TControlFlota::MarcaFixProcesado(TElementoGPS* movil) {
    const int i = IndiceDe(movil);
    if (i < 0) return false;
    TDatosMovilMovingMap* m = moviles_[size_t(i)].get();
    // The exchange sets the mark and reads the old value in one step, so of several threads asking
    // about the same fix just one gets true, until DesmarcaFixProcesado clears the mark.
    return !m->procesado.exchange(true);
}

void TControlFlota::DesmarcaFixProcesado(TElementoGPS* movil) {
    const int i = IndiceDe(movil);
    if (i >= 0) moviles_[size_t(i)]->procesado = false;
}

void TControlFlota::CreaMovilPropio() {
    // Nothing is made while the fleet holds any mobile, even a remote one.
    if (!moviles_.empty()) return;
    TDatosMovilMovingMap* movil = nullptr;
    if (PuertoSimulador()) {
        // The maker of replay mobiles is optional. When there is none, or it gives nothing, an
        // ordinary mobile is marked as a replay instead.
        if (TCreadorMovilReplay crea = CreadorMovilReplay()) movil = crea(datos, this, nullptr, 1.0f);
        if (movil == nullptr) movil = new TDatosMovilMovingMap(datos, this);
        movil->tipo = TDatosMovilMovingMap::kReplay;
    } else {
        movil = new TDatosMovilMovingMap(datos, this);
    }
    // BuscaMovil matches records without an identifier by source number, so those of port 0 come
    // to this mobile while those of another port get a mobile of their own.
    movil->fuente = 0;
    TPuntoCoord ultima;
    // The position saved in the settings fills the newest recent point, so the mobile has a place
    // before its first fix. It is dated now.
    Config().LastGPSPosition.AsTPuntoCoord(ultima);
    if (ultima.Rellenado()) {
        TPuntVol* p = movil->recientes.PuntoMod(movil->recientes.NumPuntos() - 1);
        p->punto = ultima;
        p->tiempo = Ahora1970();
    }
    // The mobile is complete before the block is taken; only its entry into the list is guarded.
    TThreadBlockElem bloqueo(this, true, "TControlFlota::CreaMovilPropio");
    moviles_.insert(moviles_.begin(), std::unique_ptr<TDatosMovilMovingMap>(movil));
}

// ---- Position sources ----

void TControlFlota::IniciaFuente(int puerto, TEventoGPSb* sink) {
    sink_ = sink;
    tipo_fuente_activa_ = puerto;
    // A reader already on this port is stopped and waited for before a new one is made. A negative
    // port stops all the readers and then starts none.
    ParaTiempoReal(puerto, 0);
    {
        std::lock_guard<std::mutex> cierre(cerrojo_gps_);
        // This must follow ParaTiempoReal, which sets the state to "no data".
        gps_.estadoEnlace = TDatosGPSActual::kEnlaceConectando;
    }
    if (puerto < 0 || puerto >= kNumPuertos) return;
    TCreadorLectorTiempoReal crea = CreadorLectorTiempoReal();
    if (crea == nullptr) return;
    // The reader is stored before it is started, so the fleet already reports the source as active
    // when the reader begins to work.
    lectores_[puerto] = crea(puerto, this);
    if (lectores_[puerto] != nullptr) lectores_[puerto]->Inicia(sink);
}

bool TControlFlota::ActivaFuente(int tipo, TEventoGPSb* evento, int /*opciones*/, bool inicia) {
    if (inicia && tipo >= 0) IniciaFuente(tipo, evento);
    // The choice is dropped even when nothing was started; the next call of MovilActual makes a
    // new one.
    indice_actual_ = -1;
    return tipo >= 0 && tipo < kNumPuertos && lectores_[tipo] != nullptr;
}

void TControlFlota::ParaTiempoReal(int tipo, int /*bandera*/) {
    {
        // The lock is released before the waits below: a reader that is still finishing may be in
        // SetDatosGPS, which needs it.
        std::lock_guard<std::mutex> cierre(cerrojo_gps_);
        gps_.estadoEnlace = TDatosGPSActual::kEnlaceSinDatos;
    }
    // A negative number stands for all ports; a number past the last port gives a loop that does
    // not run.
    const int primero = tipo < 0 ? 0 : tipo;
    const int ultimo = tipo < 0 ? kNumPuertos - 1 : tipo;
    for (int p = primero; p <= ultimo && p < kNumPuertos; ++p) {
        std::unique_ptr<TLectorTiempoReal>& lector = lectores_[p];
        if (lector == nullptr) continue;
        lector->Para();
        // The wait is bounded: at most kEsperasParada rounds of kMsEsperaParada, left at the first
        // one that reports the reader ended.
        for (int i = 0; i < kEsperasParada; ++i)
            if (lector->Espera(kMsEsperaParada)) break;
        lector.reset();
    }
}

void TControlFlota::ParaFuente(int tipo) {
    // The reader is stopped before its mobiles are deactivated, so it cannot bring one back to
    // life with a late fix. The mobiles stay in the list.
    ParaTiempoReal(tipo, 0);
    for (size_t i = moviles_.size(); i-- > 0;)
        if (tipo < 0 || moviles_[i]->fuente == tipo) moviles_[i]->Desactiva();
    tipo_fuente_activa_ = -1;
    EligePrimeroActivo();
    // The pending replay is forgotten only when its source is no longer active, so stopping
    // another port does not cancel it.
    if (!FuenteActiva(replay_pendiente_)) replay_pendiente_ = -1;
}

// Unlike Vacia, this saves no track and makes no new own mobile: the fleet is left empty.
void TControlFlota::ParaTodo() {
    for (auto& m : moviles_)
        m->Desactiva();
    ParaTiempoReal(-1, 0);
    TThreadBlockElem bloqueo(this, true, "TControlFlota::ParaTodo");
    SueltaMoviles();
    indice_actual_ = -1;
}

bool TControlFlota::FuenteActiva(int tipo) const {
    // A negative number asks about the fleet as a whole.
    if (tipo < 0) return EsActivo();
    return tipo < kNumPuertos && lectores_[tipo] != nullptr;
}

bool TControlFlota::EsActivo() const {
    {
        TThreadBlockElem bloqueo(const_cast<TControlFlota*>(this), false, "TControlFlota::EsActivo()");
        for (auto& m : moviles_)
            if (m->Activo()) return true;
    }
    // A reader counts as activity even before it has delivered a fix, so a source still connecting
    // makes the fleet active.
    for (auto& l : lectores_)
        if (l != nullptr) return true;
    return false;
}

bool TControlFlota::EsActivoNormal() const {
    if (replay_pendiente_ >= 0 || PuertoSimulador()) return false;
    return EsActivo();
}

int TControlFlota::EstadoGPS() const {
    // A pending replay counts only while there is no simulation mobile. When it counts, the answer
    // is kReplay whatever the record says.
    const bool replay = replay_pendiente_ >= 0 && MovilSimulacion() == nullptr;
    const bool conectado = lectores_[0] != nullptr;
    if (!conectado && !replay) return kSinFuente;
    int estado = kSinFuente;
    TDatosGPSActual registro;
    // The record comes from the reader of port 0 when there is one, then from the own mobile, and
    // last from the fleet's copy.
    if (conectado)
        registro = lectores_[0]->Datos();
    else if (TDatosMovilMovingMap* propio = MovilPropio())
        registro = propio->gps;
    else
        registro = DatosGPS();
    // The link is judged before the fix, so a record that still holds a valid fix reads as not
    // connected once its link has no data.
    if (registro.estadoEnlace == TDatosGPSActual::kEnlaceSinDatos)
        estado = kNoConectado;
    else if (registro.estadoEnlace == TDatosGPSActual::kEnlaceConectando)
        estado = kConectando;
    else
        estado = registro.fixValido ? kConFix : kSinFix;
    return replay ? kReplay : estado;
}

int TControlFlota::EstadoEnvioPosiciones(DString* texto) const {
    // Without a sending address the answer is 0 and the text is left untouched. With one, a
    // missing server reader or sender gives 1 and "off".
    if (Config().GPRS_Sending_Email.c_str()[0] == '\0') return 0;
    if (lectores_[kPuertoServidor] == nullptr) {
        if (texto != nullptr) *texto = "off";
        return 1;
    }
    TEmisorPosicionPropia* emisor = EmisorPosicionPropia();
    if (emisor == nullptr) {
        if (texto != nullptr) *texto = "off";
        return 1;
    }
    DString estado_texto;
    int estado = emisor->Estado(estado_texto);
    if (texto != nullptr) *texto = estado_texto;
    // States above 99 are folded into 2: 100 gives 2, while 99 is passed on as it is.
    return estado > 99 ? 2 : estado;
}

int TControlFlota::ModoGrabacion() {
    // Mode 0 keeps IniciaMovil from opening a main track; the recording timer advances only in
    // mode 1.
    return Config().GravarTrack_MovingMap;
}

// ---- From the real-time readers ----

void TControlFlota::SetDatosGPS(const TDatosGPSActual& d) {
    {
        // The fleet's lock is released before the mobile's block is taken, so the two are not held
        // together here.
        std::lock_guard<std::mutex> cierre(cerrojo_gps_);
        gps_ = d;
    }
    // Only a lone mobile can take the record without a search. With several, it stays in the
    // fleet's copy and each mobile gets its own through RecibePosicion.
    if (moviles_.size() == 1) {
        TDatosMovilMovingMap* m = moviles_[0].get();
        TThreadBlockElem bloqueo(m, true, "TControlFlota::SetDatosGPS");
        m->gps = d;
    }
}

TDatosGPSActual TControlFlota::DatosGPS() const {
    // The record is copied while the lock is held, so the caller gets a whole one that later
    // records do not alter.
    std::lock_guard<std::mutex> cierre(cerrojo_gps_);
    return gps_;
}

void TControlFlota::RecibePosicion(int puerto, const TDatosGPSActual& d, bool& cambiado) {
    ActualizaCronometro();
    ultima_recepcion_.Set_Ahora();
    const int i = BuscaMovil(puerto, d);
    TDatosMovilMovingMap* m = Movil(i);
    if (m == nullptr) return;
    // The flag is only raised, not cleared, so a caller can pass the same one for several records
    // and learn whether any changed something.
    if (m->Anyade(true, d, true)) cambiado = true;
    if (bool(Config().MostrarPuntoRecibido) && !m->identificador.IsEmpty()) {
        // The mark moves to this mobile and is cleared on all the others. Records of the own
        // mobile do not move it.
        for (auto& otro : moviles_)
            otro->ultimo_recibido = otro.get() == m;
    }
}

int TControlFlota::BuscaMovil(int puerto, const TDatosGPSActual& d) {
    int i = -1;
    if (!d.identificador.IsEmpty()) {
        i = IndiceMovil(d.identificador.c_str());
    } else {
        for (size_t k = 0; k < moviles_.size(); ++k)
            if (moviles_[k]->identificador.IsEmpty() && moviles_[k]->fuente == puerto) {
                i = int(k);
                break;
            }
    }
    // A record that fits no mobile makes one, which has its tracks started there, so the test
    // below is only for known mobiles.
    if (i < 0) return Crea_Nuevo_Movil(puerto, d);
    TDatosMovilMovingMap* m = Movil(i);
    // Tracks are started late only on a dated fix, because its time is put in the mobile just
    // before the track file is named.
    const bool fix = d.fixValido && d.estadoEnlace != TDatosGPSActual::kEnlaceSinDatos && d.fechaValida;
    const int modo = ModoGrabacion();
    // A restart is due when the main track is missing and the mode is not 0, or when the backup is
    // missing, wanted, and the mode is not 1. In mode 1 a missing backup alone therefore restarts
    // nothing.
    if (fix && ((m->track_grabacion == nullptr && modo != 0) ||
                (m->track_backup == nullptr && bool(Config().GravarTrack_MovingMap_BAK) && modo != 1)))
        IniciaMovil(puerto, m, d.hora);
    return i;
}

int TControlFlota::Crea_Nuevo_Movil(int puerto, const TDatosGPSActual& d) {
    TDatosMovilMovingMap* m = nullptr;
    // A friend's record first tries the maker of friends' mobiles; an ordinary mobile is made when
    // there is no maker or it gives nothing.
    if (d.amigo != nullptr)
        if (TCreadorMovilAmigo crea = CreadorMovilAmigo()) m = crea(datos, this, d.amigo);
    if (m == nullptr) m = new TDatosMovilMovingMap(datos, this);
    std::unique_ptr<TDatosMovilMovingMap> propio(m);
    m->identificador = d.identificador;
    m->fuente = puerto;
    // The type must be set before IniciaMovil, which leaves friends' mobiles alone and opens no
    // track for them.
    if (!d.identificador.IsEmpty() && d.protocolo == kProtocoloAmigos) m->tipo = TDatosMovilMovingMap::kAmigo;
    TTempsUTC ahora;
    // The start time is the present, not the record's, since nothing on this path has checked that
    // the record carries a date.
    ahora.Set_Ahora();
    IniciaMovil(puerto, m, ahora);
    m->Carga_Propiedades();
    TThreadBlockElem bloqueo(this, true, " TControlFlota::Crea_Nuevo_Movil");
    // The mobile joins the list only once it is set up, so a thread going through the fleet under
    // its block does not meet a half-made one.
    moviles_.push_back(std::move(propio));
    if (moviles_.size() == 1) indice_actual_ = 0;
    return int(moviles_.size()) - 1;
}

void TControlFlota::IniciaMovil(int puerto, TDatosMovilMovingMap* m, const TTempsUTC& tiempo) {
    if (m->tipo == TDatosMovilMovingMap::kAmigo) return;
    // The time goes in before Nombre_Fichero_Track is asked for the file name.
    m->gps.hora = tiempo;
    TStringNomFitx fichero;
    DString texto;
    // Moving the start back makes the timer go on from the total GuardaTotales saved: with 90
    // seconds stored, the start moves back 90000 ms and the timer reads 90 seconds at once.
    if (!m->Nombre_Fichero_Track(fichero, texto))
        crono_inicio_ -= uint32_t(TDifTemps(Config().Append_Cronometro).Segundos() * 1000.0);
    TTrack* track = nullptr;
    // When the user is to be asked for the track name, neither track is opened here and the mobile
    // restarts without one.
    if (!bool(Config().AskMovingMapTrackName) && datos != nullptr) {
        bool anyadido = false;
        if (ModoGrabacion() != 0) {
            track = dynamic_cast<TTrack*>(datos->GetTrackLog(fichero, anyadido));
            m->recientes.Lee_Datos_IGC_Config();
        }
        if (bool(Config().GravarTrack_MovingMap_BAK)) {
            DString carpeta_backup;
            std::string carpeta = Config().TracksBackupFolder(carpeta_backup);
            orvan_platform::MakeFolders(carpeta.c_str());
            TStringNomFitx backup;
            // The backup has the same file name as the main track but lies in the backup folder,
            // which is made first if needed.
            backup.Set_Path_y_Fitx(carpeta.c_str(), fichero.nom_fitx_ext());
            if (TTrack* b = dynamic_cast<TTrack*>(datos->GetTrackLog(backup, anyadido))) {
                m->track_backup = b;
                b->PonFlag(kFlagModificado, true);
                b->PonFlag(kFlagVisible, false);
                b->MarcaTrackLog();
                TDatosMovilMovingMap::Inicia_Firma_Grabacion(*b);
            }
        }
    }
    // The slow work on files and the data set is done by now. Only the switch to the new track is
    // under the fleet's block, the same one under which MovilActual reads it.
    TThreadBlockElem bloqueo(this, true, "TControlFlota::IniciaMovil");
    m->Reinicia(puerto, track);
}

// ---- Recording timer and trip totals ----

void TControlFlota::ActualizaCronometro() {
    const uint32_t ahora = GetTickCountAdv();
    // While recording, the elapsed time is now less the start. Otherwise the time reached is
    // frozen once and the start is pushed forward to keep it. Start 1000, pause at 6000: 5000 is
    // frozen. A call at 9000 moves the start to 4000, and recording again at 9500 shows 5500.
    // Unsigned subtraction keeps this right when the tick counter wraps.
    if (ModoGrabacion() == 1) {
        crono_pausa_ = 0;
        crono_transcurrido_ = ahora - crono_inicio_;
    } else {
        if (crono_pausa_ == 0) crono_pausa_ = ahora - crono_inicio_;
        crono_inicio_ = ahora - crono_pausa_;
    }
}

void TControlFlota::ReiniciaCronometro() {
    crono_inicio_ = GetTickCountAdv();
    crono_pausa_ = 0;
    crono_transcurrido_ = 0;
    ActualizaCronometro();
}

void TControlFlota::GuardaTotales() {
    TDatosMovilMovingMap* m = MovilActual(false);
    // Totals are kept only for an active mobile of type kPropio, so a replay or a friend cannot
    // overwrite the user's own.
    if (m == nullptr || !m->Activo() || m->tipo != TDatosMovilMovingMap::kPropio) return;
    m->Guarda_Contadores();
    Config().Append_Altura_Maxima = m->altitud_maxima;
    Config().Append_Velocidad_Maxima = m->velocidad_maxima;
    // Stored in seconds; IniciaMovil turns it back into milliseconds.
    Config().Append_Cronometro = TDifTemps(double(GetTickCountAdv() - crono_inicio_) / 1000.0);
}

// ---- A change of user profile ----

namespace {
// The counters whose values a profile's settings keep.
constexpr int kContadoresDePerfil[] = {TContadorViaje::kOdometroTotal, TContadorViaje::kOdometroB, TContadorViaje::kCO2,
                                       TContadorViaje::kOdometroPerfil};
} // namespace

// Without a position the point is left as the caller had it, while the mobile is still returned.
// Both must be checked.
TElementoGPS* TControlFlota::MovilPropioPerfil(TPuntoCoord& posicion) const {
    TDatosMovilMovingMap* m = MovilPropio();
    if (m != nullptr && m->Tiene_Posicion()) m->Ultima_Posicion(posicion, 3, false, false);
    return m;
}

void TControlFlota::GuardaContadoresPerfil() {
    TDatosMovilMovingMap* m = MovilPropio();
    if (m == nullptr) return;
    for (int n : kContadoresDePerfil)
        m->Guarda_Contador(m->contadores[n]);
}

void TControlFlota::AplicaPerfilNuevo() {
    CargaAlarmas();
    // Of the counters saved by GuardaContadoresPerfil, only kOdometroPerfil is set up again here.
    if (TDatosMovilMovingMap* m = MovilPropio())
        m->Inicializa_Contador(m->contadores[TContadorViaje::kOdometroPerfil], TContadorViaje::kOdometroPerfil, true);
}

// ---- Hooks ----

TElementoGPS* TControlFlota::MovilDeElemento(const TElementoGPS* elemento) const {
    // Null is refused first, as it would otherwise match the first mobile that has no recording
    // track or no backup.
    if (elemento == nullptr) return nullptr;
    for (auto& m : moviles_)
        if (m.get() == elemento || m->track_grabacion == elemento || m->track_backup == elemento) return m.get();
    return nullptr;
}

TElementoGPS* TControlFlota::TrackDeMovil(const TElementoGPS* movil) const {
    const int i = IndiceDe(movil);
    // Null means either that the mobile is not in the fleet or that it records nothing.
    return i >= 0 ? moviles_[size_t(i)]->track_grabacion : nullptr;
}

TElementoGPS* TControlFlota::MovilPorNombre(const char* nombre) const {
    if (nombre == nullptr || *nombre == '\0') return nullptr;
    for (auto& m : moviles_) {
        DString n;
        m->Nom__Elemento(n);
        // Each mobile is tried by name and by identifier before the next one, so the earlier
        // mobile wins when the text is the name of one and the identifier of another.
        if (n == nombre || m->identificador == nombre) return m.get();
    }
    return nullptr;
}

bool TControlFlota::EnviaNMEASimulado(const TPosicionTrack& fix) {
    // The replay fix becomes a GPS record, then a GGA sentence handed to the simulated port, so a
    // replay enters as text the way a receiver's data does.
    TDatosGPSActual datos_fix;
    Fix_De_Replay(fix, datos_fix);
    const DString frase = FraseGGA(datos_fix);
    TPuertoSimulado::Entrega(frase.c_str());
    return true;
}

float TControlFlota::VelocidadMovil(const TElementoGPS* movil) const {
    const int i = IndiceDe(movil);
    // An unknown mobile gives -1, matching the rule of the GPS records that a negative speed means
    // none.
    return i < 0 ? -1.0f : moviles_[size_t(i)]->velocidad;
}

bool TControlFlota::ParadoDesde(int indice, double& desde) const {
    const TDatosMovilMovingMap* m = Movil(indice);
    // A mobile counts as stopped only with a position and a valid time of last movement; otherwise
    // the output is not written.
    if (m == nullptr || !m->Tiene_Posicion() || !m->parado || !m->ultimo_movimiento.Es_Valido()) return false;
    desde = m->ultimo_movimiento.Segs1970();
    return true;
}
