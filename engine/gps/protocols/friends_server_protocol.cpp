// The friends' position server source (friends_server_protocol.h): its cycle, own position, status, the
// identifier normalisation and the requests of the friends service, run at once or queued for the cycle.
#include "gps/protocols/friends_server_protocol.h"

#include <cstdio>
#include <cstring>

#include "base/file_name.h"
#include "base/program_language.h"
#include "base/program_log.h"
#include "base/progress_monitor.h"
#include "base/xml.h"
#include "gps/gps_state.h"
#include "gps/protocols/comm_progress.h"
#include "model/interfaces/shell_services.h"
#include "settings/config.h"
#include "tracks/track_point.h"

namespace {

// Text 823 of "Menu" (the friends service) titles the requests; text 1 of "DezorOZI" is their message.
constexpr int kTextoTitulo = 823;
constexpr int kTextoMensaje = 1;

// Wall clock in seconds since 1970, used to space the exchanges. The times shown in the status
// come from GetTickCountAdv in milliseconds, and the two must not be mixed.
double Ahora() {
    TTempsUTC t;
    t.Set_Ahora();
    return t.Segs1970();
}

// Entry point of the requests run through Ejecuta_Ya. The argument must be a request made by
// Nuevo, which sets the client and protocol pointers used here.
bool Corre_Peticion(void* argumento, DString& error, TMonitorProc* monitor) {
    auto* d = static_cast<TDatosProcLento_zPos*>(argumento);
    return d->cliente->Ejecuta(*d, d->protocolo->Amigos(), error, monitor);
}

// The stop callback of the wait between exchanges: wakes the cycle.
void Despierta(void* evento) {
    static_cast<TEventZVK*>(evento)->SetEvent();
}

} // namespace

// Frees only the file name, which ShareFile and CommitMyIcon allocate for the request. The
// friends, messages, groups and lists it points to belong to the caller.
TDatosProcLento_zPos::~TDatosProcLento_zPos() {
    delete fichero;
}

// A null client is replaced by the default one. The last exchange starts as now, so the first
// exchange is brought on by the login and not by the elapsed time.
TProtocolo_zPosServer::TProtocolo_zPosServer(std::unique_ptr<TClienteAmigos> cliente)
    : TProtocolo(kNombre, kNombreCorto), cliente_(cliente ? std::move(cliente) : CreaClienteAmigos()) {
    ultimoIntercambio = Ahora();
    tiempoEstado_ = GetTickCountAdv();
}

TProtocolo_zPosServer::~TProtocolo_zPosServer() {
    // Withdraws the registration only if it is still this object, so that destroying an old source
    // does not unregister a newer one.
    if (EmisorPosicionPropia() == this) RegistraEmisorPosicionPropia(nullptr);
}

bool TProtocolo_zPosServer::Capacidad(int consulta) {
    switch (consulta) {
    case 1:
        return false;
    case 4:
    case 19:
        return true;
    case 18:
        return TProtocolo::Capacidad(consulta);
    default:
        return false;
    }
}

// Only connecting and waiting restart the state time. An error keeps the time of the waiting state
// set just before it, so its seconds count from the end of the failed exchange.
void TProtocolo_zPosServer::CambiaEstado(int32_t estado) {
    estado_ = estado;
    if (estado == kEstadoConectando || estado == kEstadoEsperando) tiempoEstado_ = GetTickCountAdv();
}

// ---- Own position and status ----

void TProtocolo_zPosServer::Actualiza_Mi_Posicion(const TPuntVol& punto) {
    // Callers and the cycle share this slot. A new position overwrites one not yet taken, so only
    // the latest is kept.
    std::lock_guard<std::mutex> l(cerrojoPosicion_);
    if (!posicion_)
        posicion_ = std::make_unique<TPuntVol>(punto);
    else
        *posicion_ = punto;
}

// Builds a state word followed by one or two ages in seconds: "waiting 12 40" means 12 seconds in
// that state and 40 since the last successful exchange.
void TProtocolo_zPosServer::Texto_Estado(DString& texto) const {
    // Read once, so that the word and the test for the ages below speak of the same state even if
    // the cycle changes it meanwhile.
    const int32_t estado = estado_;
    switch (estado) {
    case kEstadoNinguno:
        texto = "";
        break;
    case kEstadoOff:
        texto = "off";
        break;
    case kEstadoConectando:
        texto = "connecting";
        break;
    case kEstadoEsperando:
        texto = "waiting";
        break;
    case kEstadoError:
        texto = "ERROR";
        break;
    default:
        texto = "st=";
        texto << estado;
        break;
    }
    if (estado < kEstadoConectando) return;
    const uint32_t ahora = GetTickCountAdv();
    texto << " " << int((ahora - tiempoEstado_.load()) / 1000);
    const uint32_t exito = tiempoExito_;
    // Zero means that no exchange has succeeded yet, and the second number is left out. The
    // unsigned subtraction stays right when the tick counter wraps: from 4294966296 to 2000 it
    // gives 3000 ms, shown as 3.
    if (exito != 0) texto << " " << int((ahora - exito) / 1000);
}

DString TProtocolo_zPosServer::StatusText() {
    DString t;
    Texto_Estado(t);
    return t;
}

int TProtocolo_zPosServer::Estado(DString& texto) const {
    Texto_Estado(texto);
    return estado_;
}

// Besides logging out, it clears primerIntercambio_, so the first exchange of the next session is
// again marked as such, and detaches the progress monitor from the friends' list.
void TProtocolo_zPosServer::Desconecta() {
    CambiaEstado(kEstadoOff);
    if (cliente_) cliente_->Logout();
    primerIntercambio_ = false;
    if (amigos_) amigos_->SetLoadingMonitor(nullptr);
}

void TProtocolo_zPosServer::Para_Stream(TPuertoCom*) {
    Desconecta();
}

// Does no exchange itself. Waking only ends the current wait; the next cycle decides by comparing
// the friends' counters, which is why the client's counter is changed as well.
void TProtocolo_zPosServer::Refresca() {
    despierta_.SetEvent();
    if (cliente_) cliente_->BajaContadorAmigos();
}

void TProtocolo_zPosServer::Lee_Amigos() {
    if (cliente_ && amigos_) cliente_->ParseFriends(amigos_, primerIntercambio_);
}

// Strips spaces and tabs and asks the client for the kind of identifier; 0 means not accepted. A
// rejected all-digit text starting with 00 gets a second chance in international form: "00 12 34"
// becomes "001234" and then "+1234".
int TProtocolo_zPosServer::Normaliza_Telefono(DString& texto, DString& error) {
    std::string t;
    for (const char* p = texto.c_str(); *p; ++p)
        if (*p != ' ' && *p != '\t') t += *p;
    // Written back before any check, so the caller gets the stripped text even when the identifier
    // is rejected.
    texto = t.c_str();
    if (!cliente_) {
        error = kErrorSinClienteAmigos;
        return 0;
    }
    const int tipo = cliente_->CheckId(texto, error);
    if (tipo != 0) return tipo;
    if (t.size() < 2 || t.compare(0, 2, "00") != 0 || t.find_first_not_of("0123456789") != std::string::npos)
        return tipo;
    texto = ("+" + t.substr(2)).c_str();
    // Drops the message of the first attempt, so that what remains comes from the second check.
    error = "";
    return cliente_->CheckId(texto, error);
}

// ---- The cycle ----

void TProtocolo_zPosServer::Lee_Registros_Amigos(VectorP<TDatosGPSActual>& lista) {
    if (!cliente_) return;
    // Held through the whole loop, because the answer and the items read from it belong to the
    // client.
    TCriticalSectionZVKEntra cerrojo(&cliente_->FriendsLock());
    TItemXML* respuesta = cliente_->FriendsAnswer();
    if (respuesta == nullptr) return;
    for (int i = 0; i < respuesta->Numero_Items(); ++i) {
        const TItemXML& amigo = respuesta->Item(i);
        if (amigo.nom.Strcmp("Friend") != 0) continue;
        const CDString pos = amigo.Atributo("pos");
        if (pos.IsEmpty()) continue;
        auto r = std::make_unique<TDatosGPSActual>();
        // A friend without a position, or with one that cannot be read, gives no record; the
        // unique_ptr frees the one half built.
        if (!cliente_->LeePosicion(pos.c_str(), r->posicion)) continue;
        r->protocolo = kNombreCorto;
        r->estadoEnlace = TDatosGPSActual::kEnlaceRecibiendo;
        r->fixValido = true;
        TTemps hora;
        // The time is optional: without it the record still counts as a valid fix, but its time
        // and date are not marked valid.
        if (const_cast<TItemXML&>(amigo).Lee_Temps("time", hora)) {
            r->hora.SetSegs1970(hora.Segs1970());
            r->horaValida = r->fechaValida = true;
        }
        r->identificador = amigo.Atributo("tel").c_str();
        const DString mid(amigo.Atributo("mid").c_str());
        // The link to the friend's object needs a friends' list and a numeric mid; otherwise the
        // record goes out without it.
        if (amigos_ && mid.is_numeric()) r->amigo = amigos_->BuscaAmigo(mid.atoi());
        const CDString nombre = amigo.Atributo("name");
        if (!nombre.IsEmpty()) {
            DString p(kPrefijoNombre);
            p << nombre.c_str() << "*";
            r->propiedades = p;
        }
        // The list takes over the record from here.
        lista.Inserta(r.release());
    }
}

// One turn of the cycle: log in if needed, run one queued request, then exchange or wait. It
// returns 0 only without a client or after a failed login; a failed exchange still returns 1 and
// shows in the state and the log.
int TProtocolo_zPosServer::Pregunta_Datos_Actual(VectorP<TDatosGPSActual>& lista, TPuertoCom*, int, TErrorPr& error,
                                                 TProgresoComm* monitor) {
    TMonitorProc* progreso = monitor != nullptr ? monitor->monitor : nullptr;
    // Guarantees a last record, since the next line writes to it without a check.
    if (lista.Count() == 0) lista.Inserta(new TDatosGPSActual());
    lista.Ultimo()->protocolo = kNombreCorto;
    if (!cliente_) {
        error = TErrorPr(0, kErrorSinClienteAmigos, "");
        return 0;
    }
    // 2. Log in when there is no session.
    bool login = false;
    uint32_t inicio_login = 0;
    if (cliente_->LoginId() == 0) {
        inicio_login = GetTickCountAdv();
        // The friends' list holds the monitor only while the login runs; it is cleared right
        // afterwards on success and on failure, because the monitor belongs to the caller.
        if (amigos_) amigos_->SetLoadingMonitor(progreso);
        const DString usuario(Config().GPRS_Sending_Email.c_str());
        DString texto;
        int codigo = 0;
        const bool ok = cliente_->Login(usuario, texto, codigo, progreso);
        if (amigos_) amigos_->SetLoadingMonitor(nullptr);
        if (!ok) {
            DString detalle;
            if (amigos_) amigos_->OnLoginError(texto, codigo, detalle);
            // For these two codes only the detail written by OnLoginError is reported; the code
            // itself still reaches the caller in palabra.
            if (codigo == 3 || codigo == 5) texto = "";
            error = TErrorPr(0, texto.c_str(), detalle.c_str());
            error.palabra = codigo;
            CambiaEstado(kEstadoOff);
            return 0;
        }
        login = true;
    }
    // 3. The time, and the pending own position.
    const double ahora = Ahora();
    std::unique_ptr<TPuntVol> propia;
    {
        // The lock covers only the move, so a caller updating the position never waits for the
        // network.
        std::lock_guard<std::mutex> l(cerrojoPosicion_);
        propia = std::move(posicion_);
    }
    // 4. The oldest queued request.
    bool corrio = false;
    std::unique_ptr<TDatosProcLento_zPos> trabajo;
    {
        // One request per turn, in order of arrival. It leaves the queue before it runs, so Encola
        // is not blocked meanwhile.
        std::lock_guard<std::mutex> l(cerrojoCola_);
        if (cola_.Count() > 0) {
            trabajo.reset(cola_[0]);
            cola_.Extrae(0);
        }
    }
    if (trabajo) {
        corrio = true;
        TMonitorProc propio;
        DString texto;
        // Uses its own monitor, so a stop on the caller's one does not reach the request. Nobody
        // waits for its result, so a failure is only logged.
        if (!cliente_->Ejecuta(*trabajo, amigos_, texto, &propio)) Warning_Orvandal(kAvisoPeticion, texto.c_str(), 1);
    }
    // 5. The exchange, or the wait.
    const int espera = Config().GPRS_Sending_Timing.GetValor();
    // Differing counters mean that the list is behind the client, which calls for an exchange
    // before the interval is over.
    const bool contadores = amigos_ && cliente_->ContadorLista(amigos_) != cliente_->ContadorAmigos();
    // The interval is in seconds and must be exceeded: with 30 and a last exchange at 100, a turn
    // at 130 waits and one at 130.5 exchanges. A login or a queued request forces it at once.
    if (ahora - ultimoIntercambio.load() > double(espera) || login || corrio || contadores) {
        CambiaEstado(kEstadoConectando);
        DString texto;
        const bool ok = cliente_->Exchange(propia.get(), texto, progreso, primerIntercambio_);
        // Set before the result is looked at, because this restarts the state time; a failure then
        // changes only the word to error.
        CambiaEstado(kEstadoEsperando);
        ultimoIntercambio = Ahora();
        if (ok) {
            // The low bit keeps the value from being zero, which Texto_Estado reads as no success
            // yet: a tick of 0 is stored as 1.
            tiempoExito_ = GetTickCountAdv() | 1u;
        } else {
            // A stop asked by the user is not logged as a failure, though the state still becomes
            // error.
            if (!TMonitorProc::HayStop(progreso)) Warning_Orvandal(kAvisoIntercambio, texto.c_str(), 1);
            CambiaEstado(kEstadoError);
        }
        if (amigos_) cliente_->ParseFriends(amigos_, primerIntercambio_);
        Lee_Registros_Amigos(lista);
        // Messages are fetched only if the counters still differ after the list was updated, and
        // not in the turn that logged in.
        if (amigos_ && !login && cliente_->ContadorLista(amigos_) != cliente_->ContadorAmigos()) {
            DString fallo;
            cliente_->GetMessages(amigos_, 0, 0, fallo, progreso);
        }
    } else {
        // Lets a stop end the wait early by signalling the same event as Refresca. The hook is
        // removed afterwards so that the caller's monitor keeps no pointer to this object's event.
        if (progreso) progreso->SetFuncCancel(Despierta, &despierta_);
        despierta_.WaitForSingleObject(kEsperaMs);
        if (progreso) progreso->SetFuncCancel(nullptr, nullptr);
    }
    // 7. The end of a login.
    if (login) {
        char t[128];
        std::snprintf(t, sizeof t, "TProtocolo_zPosServer::Pregunta_Datos_Actual end login ok dt=%f",
                      double(GetTickCountAdv() - inicio_login) * 0.001);
        Warning_Orvandal(kAvisoLogin, t, 1);
    }
    // From now on exchanges and ParseFriends are told that the first turn is over, until
    // Desconecta clears it.
    primerIntercambio_ = true;
    return 1;
}

// ---- Requests ----

std::unique_ptr<TDatosProcLento_zPos> TProtocolo_zPosServer::Nuevo(int32_t codigo, const char* sufijo) {
    auto d = std::make_unique<TDatosProcLento_zPos>();
    d->codigo = codigo;
    d->protocolo = this;
    d->cliente = cliente_.get();
    const char* titulo = Texto_Idioma_Seccion("Menu", kTextoTitulo);
    d->titulo = titulo != nullptr ? titulo : "";
    d->titulo << sufijo;
    return d;
}

// Passes the request by address and does not take it over. The callers keep it alive and read its
// output fields after the return.
bool TProtocolo_zPosServer::Ejecuta_Ya(TDatosProcLento_zPos& datos, DString& error) {
    if (!cliente_) {
        error = kErrorSinClienteAmigos;
        return false;
    }
    const char* mensaje = Texto_Idioma_Seccion("DezorOZI", kTextoMensaje);
    return ServiciosFachada().Ejecuta_Proceso_Lento(Corre_Peticion, &datos, error, mensaje != nullptr ? mensaje : "",
                                                    datos.titulo.c_str());
}

// The queue holds the raw pointer until the cycle takes it back into a unique_ptr. It does not
// wake the cycle; a caller in a hurry signals the event itself.
void TProtocolo_zPosServer::Encola(std::unique_ptr<TDatosProcLento_zPos> datos) {
    std::lock_guard<std::mutex> l(cerrojoCola_);
    cola_.Inserta(datos.release());
}

int TProtocolo_zPosServer::Pendientes() const {
    std::lock_guard<std::mutex> l(cerrojoCola_);
    return cola_.Count();
}

TZPosClient* TProtocolo_zPosServer::Cliente() {
    return cliente_ ? cliente_->ZPos() : nullptr;
}

// With a session already open for the same user it returns true without a request, leaving error
// and codigo as they were.
bool TProtocolo_zPosServer::Login(const DString& usuario, DString& error, int& codigo) {
    if (estado_ > kEstadoOff && cliente_ && cliente_->Usuario() == usuario) return true;
    auto d = Nuevo(kPeticionLogin, " Login");
    d->texto = usuario;
    const bool ok = Ejecuta_Ya(*d, error);
    CambiaEstado(ok ? kEstadoEsperando : kEstadoOff);
    codigo = d->codigoSalida;
    return ok;
}

bool TProtocolo_zPosServer::Register(const DString& usuario, DString& error, int& codigo, const char* valor) {
    auto d = Nuevo(kPeticionRegister, " Register");
    d->texto = usuario;
    d->texto2 = valor != nullptr ? valor : "";
    const bool ok = Ejecuta_Ya(*d, error);
    CambiaEstado(ok ? kEstadoEsperando : kEstadoOff);
    codigo = d->codigoSalida;
    return ok;
}

bool TProtocolo_zPosServer::RemoveFriend(TFriend* amigo, DString& error) {
    if (!amigo || !cliente_) return false;
    auto d = Nuevo(kPeticionRemoveFriend, " RemoveFriend");
    d->amigo = amigo;
    d->texto = cliente_->Identificador(amigo);
    return Ejecuta_Ya(*d, error);
}

bool TProtocolo_zPosServer::CreateNewFriend(VectorP<TNewFriend>& nuevos, DString& error) {
    auto d = Nuevo(kPeticionCreateNewFriend, " CreateNewFriend");
    // The same field carries a different type in each request, here the list of new friends and in
    // GetSharedFilesList an XML node, so the request code must match what is stored.
    d->lista = &nuevos;
    return Ejecuta_Ya(*d, error);
}

bool TProtocolo_zPosServer::CommitFriendsChanges(DString& error) {
    auto d = Nuevo(kPeticionCommitFriendsChanges, " CommitFriendsChanges");
    return Ejecuta_Ya(*d, error);
}

bool TProtocolo_zPosServer::CommitMyData(DString& error) {
    auto d = Nuevo(kPeticionCommitMyData, " CommitMyData");
    return Ejecuta_Ya(*d, error);
}

// Returns the message identifier, or 0 if there is no message, no client or the immediate send
// fails. A queued request keeps only the pointer, so the message must stay alive until the cycle
// has run it.
int32_t TProtocolo_zPosServer::Envia_Mensaje(TFrMessage* mensaje, bool a_la_vez, DString& error) {
    if (!mensaje) return 0;
    auto d = Nuevo(kPeticionSendMessage, "SendMessage");
    d->mensaje = mensaje;
    const int32_t id = cliente_ ? cliente_->IdMensaje(mensaje) : 0;
    if (!a_la_vez) {
        Encola(std::move(d));
        // Cuts the wait short, so the message goes out in the next turn and not after the full
        // wait.
        despierta_.SetEvent();
        return id;
    }
    return Ejecuta_Ya(*d, error) ? id : 0;
}

// When queued, true means only that the message was accepted; a later failure reaches the log, not
// this caller.
bool TProtocolo_zPosServer::SendMessage(TFrMessage* mensaje, bool subir, DString& error) {
    if (!mensaje) return false;
    if (!subir) {
        Envia_Mensaje(mensaje, false, error);
        return true;
    }
    return Envia_Mensaje(mensaje, true, error) != 0;
}

bool TProtocolo_zPosServer::GetMessages(int32_t valor1, int32_t valor2, DString& error, bool a_la_vez) {
    auto d = Nuevo(kPeticionGetMessages, " GetMessages");
    d->valor = valor1;
    d->valor2 = valor2;
    // Queued without waking the cycle, so it may wait until the current pause ends.
    if (!a_la_vez) {
        Encola(std::move(d));
        return true;
    }
    return Ejecuta_Ya(*d, error);
}

bool TProtocolo_zPosServer::GetMessages(int32_t mid, int nmax, DString& error) {
    return GetMessages(mid, nmax, error, true);
}

bool TProtocolo_zPosServer::SetMessagesStatusB(TFriend* amigo, int status, int modo) {
    if (!amigo) return false;
    // The local messages are marked at once and the server learns of it later through the queue,
    // so the change does not wait for the network.
    if (cliente_) cliente_->MarcaMensajes(amigo, status, modo);
    auto d = Nuevo(kPeticionSetMessagesStatusB, " SetMessagesStatusB");
    d->conversacion = amigo;
    d->estado = status;
    d->banderas = modo;
    Encola(std::move(d));
    return true;
}

bool TProtocolo_zPosServer::Unregister(int tipo, DString& error) {
    auto d = Nuevo(kPeticionUnregister, " Unregister");
    d->valor = tipo;
    const bool ok = Ejecuta_Ya(*d, error);
    // The session is closed whatever the server answered; ok only tells the caller how the request
    // went.
    CambiaEstado(kEstadoOff);
    if (cliente_) cliente_->Logout();
    return ok;
}

bool TProtocolo_zPosServer::CreateInvitation(const DString& identidades, int& tipo, DString& texto1, DString& texto2,
                                             DString& mensaje, DString& error) {
    auto d = Nuevo(kPeticionCreateInvitation, " CreateInvitation");
    d->texto = identidades;
    const bool ok = Ejecuta_Ya(*d, error);
    // The outputs are copied after a failure too, so the caller must look at the return value
    // before using them.
    tipo = d->bandera;
    texto1 = d->salida[0];
    texto2 = d->salida[1];
    mensaje = d->salida[2];
    return ok;
}

bool TProtocolo_zPosServer::ShareFile(const TStringNomFitx& fichero, DString& error) {
    DString sufijo(" Sending file for share: ");
    sufijo << fichero.nom_fitx_ext();
    auto d = Nuevo(kPeticionShareFile, sufijo.c_str());
    // A copy owned by the request, whose destructor frees it, so the caller's file name is not
    // tied to the life of the request.
    d->fichero = new TStringNomFitx(fichero);
    d->bandera = 1;
    return Ejecuta_Ya(*d, error);
}

bool TProtocolo_zPosServer::GetSharedFilesList(int32_t mid, TItemXML& nodo, DString& error) {
    auto d = Nuevo(kPeticionGetSharedFilesList, " GetSharedFilesList");
    d->valor = mid;
    d->lista = &nodo;
    return Ejecuta_Ya(*d, error);
}

bool TProtocolo_zPosServer::CommitMyIcon(const TStringNomFitx& fichero, DString& error) {
    auto d = Nuevo(kPeticionCommitMyIcon, " CommitMyIcon");
    d->fichero = new TStringNomFitx(fichero);
    return Ejecuta_Ya(*d, error);
}

bool TProtocolo_zPosServer::DeleteMessages(int32_t mid, DString& error) {
    auto d = Nuevo(kPeticionDeleteMessages, " DeleteMessages");
    d->valor = mid;
    return Ejecuta_Ya(*d, error);
}

bool TProtocolo_zPosServer::ShareFileDelete(const DString& url, DString& error) {
    auto d = Nuevo(kPeticionShareFileDelete, " ShareFileDelete");
    d->texto = url;
    d->bandera = 1;
    return Ejecuta_Ya(*d, error);
}

bool TProtocolo_zPosServer::CreateNewGroup(TFriendGroup* grupo, DString& error) {
    // Checked before the request is made; the caller gets false with error untouched.
    if (!grupo) return false;
    auto d = Nuevo(kPeticionCreateNewGroup, " CreateNewGroup");
    d->grupo = grupo;
    return Ejecuta_Ya(*d, error);
}

bool TProtocolo_zPosServer::DeleteMessage(int32_t idmsg, DString& error) {
    auto d = Nuevo(kPeticionDeleteMessage, " DeleteMessage");
    d->valor = idmsg;
    return Ejecuta_Ya(*d, error);
}

bool TProtocolo_zPosServer::ActuActivity(TFriendsActivity* actividad, DString& error) {
    if (!actividad) return false;
    auto d = Nuevo(kPeticionActuActivity, " ActuActivity");
    // Borrowed, which is enough here because the request runs before the call returns.
    d->actividad = actividad;
    return Ejecuta_Ya(*d, error);
}
