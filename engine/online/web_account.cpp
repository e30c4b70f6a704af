// The web account client (see web_account.h).
//
// Requests (the parameters, enciphered with "TwoFish" under the web payload key, travel as "par="):
//   login          func=LOGINCHECK&usr=U&pwd=P                  -> errorMsg, sessionId, Token, timeout
//   social login   func=FB_LOGINCHECK&facebook_email=U&facebook_id=P
//   new user       func=NEWUSER&usr=U&pwd=P&nombre=N&apellidos=A&aceptar=1&newsletter=0|1 -> errorMsg, Msg
//   reminder       func=REMEMBERPASSWORD&usr=U                  -> errorMsg, msg
// each followed by "&version=300&Device_product=Sarvik&lang=<language number>". Values are percent-encoded.
// An answer "ERROR=<text>" fails with the text; any other is deciphered and read as a JSON object.
#include "model/interfaces/dispatch_numbers.h"
#include "online/web_account.h"

#include <atomic>
#include <memory>

#include "base/ciphers.h"
#include "base/program_language.h"
#include "base/program_log.h"
#include "base/time_values.h"
#include "facade/slow_processes.h"
#include "graphics/image_url.h"
#include "online/credentials.h"
#include "online/file_download.h"
#include "online/http_client.h"
#include "online/login_options.h"
#include "online/json_item.h"
#include "online/social_network.h"
#include "online/status_information.h"
#include "model/dataset/data_set.h"
#include "settings/config.h"
#include "viewer/viewer.h"

namespace {

// Logs users into the web account, registers new ones, asks for password reminders and keeps the
// session values of the last login answer. Blocking calls go through Request, which enciphers the
// parameters, runs the download and deciphers the answer; a queued login ends in FinLoginAsincrono
// instead. Login_MySarvik is the viewer's entry, and failing operations call it again with a
// message for the login page. Each client guards its session fields with a mutex, while the cancel
// flag and the clock are atomics shared by all clients.
std::atomic<bool> g_cancelado{false};
// Replaces the clock that Ahora reads; null means GetTickCountAdv.
std::atomic<uint32_t (*)()> g_relojWebAccount{nullptr};

constexpr const char* kPrefijoError = "ERROR=";
// Must stay the length of kPrefijoError, as it is used both to compare the prefix and to skip it.
constexpr int kLongPrefijoError = 6;
// The login page's switches.
constexpr const char* kMsg = " /msg=";
// Ends values that may contain blanks, such as those of /msg=, /name= and /surname=; /pwd= ends at
// a blank instead.
constexpr const char* kFinMsg = "!@";

void Registra(const char* texto) {
    if (TRegistra* log = TRegistra::GetProgramLog()) *log << texto;
}

// Encodes a value before it joins the parameter text; unencoded, the "&" of a password like "a&b"
// would begin a new parameter. Null becomes an empty text.
DString Valor(const char* texto) {
    DString v(texto ? texto : "");
    v.Codifica_String_url(true, true);
    return v;
}

// A missing member and an empty one both give an empty text, so an absent "errorMsg" reads as no
// error.
DString Miembro(const TJsonItem& o, const char* nombre) {
    const char* s = o.GetString(nombre);
    return DString(s ? s : "");
}

void BorraCuenta(MySarvikClient* c) {
    delete c;
}

void BorraSocial(TFacebookElem* e) {
    delete e;
}

// A deciphered answer as a JSON object; false when it is not one.
bool LeeObjeto(const DString& texto, TJsonItem& arbol) {
    return arbol.Parse(texto) && arbol.Tipo() == TJsonItem::kObject;
}

// The web account entry calls itself through a failed login of the client: the inner call only opens
// the login page.
thread_local int t_profundidad_entrada = 0;

// The answer of a request that says "errorMsg" on failure or gives its message under key on success.
bool LeeMensaje(const TDownloadData& registro, const char* clave, DString& mensaje, DString& error) {
    TJsonItem arbol;
    // The answer must already be clear text, which holds after a successful Request.
    if (!LeeObjeto(registro.respuesta, arbol)) {
        error = MySarvikClient::kErrorRespuesta;
        return false;
    }
    // A non-empty "errorMsg" wins over any message; on success this line also empties error.
    error = Miembro(arbol, "errorMsg");
    if (!error.IsEmpty()) return false;
    mensaje = Miembro(arbol, clave);
    return true;
}

} // namespace

MySarvikClient::MySarvikClient(TVisor_Orvandal_Comun* visor) : TElementoGPS(kTipo, nullptr), visor_(visor) {}

// The mark is set when a login is queued and not reset on completion, so cancel is also called
// after a finished one. A client that never queued a login leaves the downloader alone.
MySarvikClient::~MySarvikClient() {
    // A queued login must not complete into a deleted client: cancel waits for a running completion.
    if (encolado_.load()) Descargador_Imagenes_Url().cancel(this);
}

bool MySarvikClient::IsLoggedIn() const {
    std::lock_guard<std::mutex> guard(lock_);
    return logged_in_;
}

// Like the other getters, returns a copy made under the lock, because the completion of a queued
// login may be replacing the values.
DString MySarvikClient::GetSessionId() const {
    std::lock_guard<std::mutex> guard(lock_);
    return session_id_;
}

DString MySarvikClient::GetToken() const {
    std::lock_guard<std::mutex> guard(lock_);
    return token_;
}

DString MySarvikClient::UltimoError() const {
    std::lock_guard<std::mutex> guard(lock_);
    return ultimo_error_;
}

void MySarvikClient::SetFacebookMode(bool social) {
    std::lock_guard<std::mutex> guard(lock_);
    social_ = social;
}

bool MySarvikClient::FacebookMode() const {
    std::lock_guard<std::mutex> guard(lock_);
    return social_;
}

// The flag belongs to the class, not to one client: a cancel is seen through any client until it
// is reset, as Login_MySarvik does on its next call without "/userCancelled".
bool MySarvikClient::userHasCancelled() {
    return g_cancelado.load();
}

void MySarvikClient::resetUserCancelled() {
    g_cancelado.store(false);
}

void MySarvikClient::setUserCancelled(bool si) {
    g_cancelado.store(si);
}

void MySarvikClient::SetReloj(uint32_t (*reloj)()) {
    g_relojWebAccount.store(reloj);
}

uint32_t MySarvikClient::Ahora() {
    // The pointer is loaded once, so a SetReloj(nullptr) between the test and the call cannot lead
    // to a call through null.
    uint32_t (*reloj)() = g_relojWebAccount.load();
    return reloj ? reloj() : GetTickCountAdv();
}

// The question mark is already appended, so EncryptParams can add "par=" directly.
DString MySarvikClient::UrlLogin() {
    DString url = GetUrlOrvanWeb(kUrlLogin);
    url << "?";
    return url;
}

// The text starts with "&", so the function and its values must already be in p.
void MySarvikClient::AnyadeVersion(DString& p) {
    p << "&version=" << GetVersionNumber() << "&Device_product=" << kProducto << "&lang=" << int(Config().num_idioma);
}

// Moves the parameters into the address in enciphered form. Emptying the field keeps the clear
// text out of the download, and makes a second call do nothing.
void MySarvikClient::EncryptParams(TDownloadData& registro) {
    if (registro.parametros.IsEmpty()) return;
    TCryptZVK cripto("TwoFish");
    const DString clave = ClavePayloadWeb();
    cripto.Carga_Llave(clave.c_str());
    DString cifrado;
    cripto.Encripta(registro.parametros, cifrado);
    registro.url << "par=" << cifrado;
    registro.parametros = "";
}

bool MySarvikClient::DecryptAnswer(const DString& cifrado, DString& claro) {
    if (cifrado.IsEmpty()) return false;
    TCryptZVK cripto("TwoFish");
    const DString clave = ClavePayloadWeb();
    cripto.Carga_Llave(clave.c_str());
    return cripto.Desencripta(cifrado, claro);
}

bool MySarvikClient::Request(TDownloadData& registro, const char* progreso, DString& error, bool con_version) {
    // The version has to be added before the encipherment, which moves the whole text into the
    // address.
    if (con_version) AnyadeVersion(registro.parametros);
    EncryptParams(registro);
    registro.get = true;
    DString mensaje;
    if (!Ejecuta_Proceso_Lento(&FuncHttpDownloadData, &registro, mensaje, IdiomaGPS().gps[1].c_str(), progreso, true)) {
        error = mensaje;
        return false;
    }
    // Server errors arrive as plain text, so they are tested before deciphering: "ERROR=Bad user"
    // fails with "Bad user".
    if (registro.respuesta.strncmp(kPrefijoError, kLongPrefijoError) == 0) {
        error = registro.respuesta.c_str() + kLongPrefijoError;
        return false;
    }
    DString claro;
    if (!DecryptAnswer(registro.respuesta, claro)) {
        error = kErrorRespuesta;
        return false;
    }
    // From here on callers read the clear text in the same field.
    registro.respuesta = claro;
    return true;
}

// Stores the session values even when the answer carries an error, but succeeds only with an empty
// "errorMsg" and a non-empty "sessionId". A missing session id alone therefore gives false with an
// empty error. The caller must not hold lock_, which is taken here.
bool MySarvikClient::ParseLoginAnswer(const DString& texto, DString& error) {
    TJsonItem arbol;
    if (!LeeObjeto(texto, arbol)) {
        error = kErrorRespuesta;
        return false;
    }
    error = Miembro(arbol, "errorMsg");
    const TJsonItem* t = arbol.GetObjectItem("timeout");
    // Anything but a number counts as 0, and with 0 RefreshSession logs in again on every call.
    const int32_t timeout = t && t->Tipo() == TJsonItem::kNumber ? t->ValorInt() : 0;
    std::lock_guard<std::mutex> guard(lock_);
    session_id_ = Miembro(arbol, "sessionId");
    token_ = Miembro(arbol, "Token");
    timeout_ = timeout;
    login_tick_ = Ahora();
    if (error.IsEmpty() && !session_id_.IsEmpty()) logged_in_ = true;
    return error.IsEmpty() && !session_id_.IsEmpty();
}

// Makes the viewer's social element on first use, tries its login and then runs fin on this
// client. True means only that these steps ran, since the login's result and error are dropped;
// without a viewer nothing happens and the result is false.
bool MySarvikClient::ConectaSocial(void (MySarvikClient::*fin)()) {
    if (!visor_) return false;
    if (!visor_->elemento_social) visor_->elemento_social = {new TFacebookElem(visor_), &BorraSocial};
    DString error;
    // The social network's client of this program never connects: its login answers at once and the
    // completion runs now.
    visor_->elemento_social->Login(0, error);
    (this->*fin)();
    return true;
}

// Only writes to the log whether a social element exists and is connected; the session fields do
// not change.
void MySarvikClient::ConnectFacebookLoginCallback() {
    Registra("MySarvikClient::ConnectFacebookLoginCallback");
    TFacebookElem* social = visor_ ? visor_->elemento_social.get() : nullptr;
    if (!social) {
        Registra("MySarvikClient::ConnectFacebookLoginCallback fe ko");
        return;
    }
    Registra("MySarvikClient::ConnectFacebookLoginCallback fe");
    DString usuario;
    if (!social->IsConnected(usuario)) Registra("MySarvikClient::ConnectFacebookLoginCallback sin connex");
}

void MySarvikClient::ConnectFacebookRegisterCallback() {
    Registra("MySarvikClient::ConnectFacebookRegisterCallback");
    TFacebookElem* social = visor_ ? visor_->elemento_social.get() : nullptr;
    DString usuario;
    if (!social || !social->IsConnected(usuario))
        Registra("MySarvikClient::ConnectFacebookRegisterCallback sin connex");
}

bool MySarvikClient::Login(const char* usuario, const char* password, const DString& token, const DString& secreto,
                           DString& error, bool asincrono) {
    // Read once, so that one login keeps the same mode from the request to the handling of its
    // result.
    const bool social = FacebookMode();
    // Without a user or password no request is sent. In social mode with a viewer the social
    // element's login runs instead; otherwise the result is false and error is left as it was.
    if (!usuario || !*usuario || !password || !*password) {
        if (social && visor_) return ConectaSocial(&MySarvikClient::ConnectFacebookLoginCallback);
        return false;
    }
    TDownloadData registro;
    registro.url = UrlLogin();
    if (social)
        registro.parametros << "func=FB_LOGINCHECK&facebook_email=" << Valor(usuario)
                            << "&facebook_id=" << Valor(password);
    else
        registro.parametros << "func=LOGINCHECK&usr=" << Valor(usuario) << "&pwd=" << Valor(password);
    {
        // Kept for RefreshSession, which repeats the login with them; they are stored before the
        // outcome is known.
        std::lock_guard<std::mutex> guard(lock_);
        user_ = usuario;
        password_ = password;
    }
    // A queued login returns true once it is handed over, not once it succeeds; the outcome shows
    // later in IsLoggedIn and UltimoError. It prepares the parameters itself because it does not
    // pass through Request.
    if (asincrono) {
        AnyadeVersion(registro.parametros);
        EncryptParams(registro);
        TThreadFileDownload* hilo = TThreadFileDownload::GetInst();
        if (!hilo) {
            error = "The download thread has ended";
            return false;
        }
        {
            // Cleared before queuing; done afterwards, it could wipe the error of a login that had
            // already completed.
            std::lock_guard<std::mutex> guard(lock_);
            ultimo_error_ = "";
        }
        // Set before the hand-over, so the destructor knows of the login from the moment it can
        // complete.
        encolado_.store(true);
        hilo->DownLoadFile(TStringNomFitx(), registro.url.c_str(), "", &FinLoginAsincrono, this);
        return true;
    }
    bool ok = Request(registro, IdiomaGPS().menu[kTextoLogin].c_str(), error, true) &&
              ParseLoginAnswer(registro.respuesta, error);
    // Only a social login saves its credentials or reopens the login page here; an ordinary one
    // leaves both to its caller.
    if (social) {
        if (ok) {
            Credentials c(Credentials::kMySarvik, visor_);
            c.SetLogin(usuario);
            c.SaveLoginData(password, token.c_str(), secreto.c_str(), true, true);
        } else if (visor_) {
            // With the error "Bad user" the options become " /msg=Bad user!@ /errorFBLogin".
            DString o(kMsg);
            o << error << kFinMsg << " /errorFBLogin";
            Login_MySarvik(*visor_, o.c_str());
        }
    }
    return ok;
}

// Completion of a queued login, where usuario is the client passed to DownLoadFile. It stores an
// error text, empty on success, in place of the return value that a blocking login has.
void MySarvikClient::FinLoginAsincrono(void* usuario, TDownloadData& datos, const char* error, bool ok) {
    auto* yo = static_cast<MySarvikClient*>(usuario);
    if (!yo) return;
    DString e;
    if (!ok) {
        e = error ? error : "";
    } else if (datos.respuesta.strncmp(kPrefijoError, kLongPrefijoError) == 0) {
        e = datos.respuesta.c_str() + kLongPrefijoError;
    } else {
        DString claro;
        // Unlike Request, an answer that does not decipher is parsed as it came; if it is no JSON
        // object either, the error is kErrorRespuesta.
        if (!DecryptAnswer(datos.respuesta, claro)) claro = datos.respuesta;
        yo->ParseLoginAnswer(claro, e);
    }
    // Locked only after ParseLoginAnswer, which takes the same non-recursive mutex; held any
    // earlier, the thread would block on itself.
    std::lock_guard<std::mutex> guard(yo->lock_);
    yo->ultimo_error_ = e;
}

// Only creates the account; the session is opened by the Login that Register makes afterwards.
bool MySarvikClient::NewUser(const char* usuario, const char* password, const char* nombre, const char* apellidos,
                             const char* /*segundo*/, bool newsletter, DString& mensaje, DString& error) {
    TDownloadData registro;
    registro.url = UrlLogin();
    registro.parametros << "func=NEWUSER&usr=" << Valor(usuario) << "&pwd=" << Valor(password)
                        << "&nombre=" << Valor(nombre) << "&apellidos=" << Valor(apellidos) << "&aceptar=1"
                        << "&newsletter=" << (newsletter ? 1 : 0);
    if (!Request(registro, IdiomaGPS().menu[kTextoNuevo].c_str(), error, true)) return false;
    return LeeMensaje(registro, "Msg", mensaje, error);
}

bool MySarvikClient::RememberPassword(const char* usuario, DString& mensaje, DString& error) {
    TDownloadData registro;
    registro.url = UrlLogin();
    registro.parametros << "func=REMEMBERPASSWORD&usr=" << Valor(usuario);
    if (!Request(registro, IdiomaGPS().menu[kTextoRecuerda].c_str(), error, true)) return false;
    return LeeMensaje(registro, "msg", mensaje, error);
}

// Returns true whatever happens, because the outcome is shown on the login page and not given to
// the caller.
bool MySarvikClient::RememberPasswordCommand() {
    DString mensaje, error;
    const DString login = Credentials(Credentials::kMySarvik, visor_).GetLogin();
    const bool ok = RememberPassword(login.c_str(), mensaje, error);
    if (visor_) {
        DString o(kMsg);
        // The server's text is preferred; "{H942}" or "{H943}" takes its place when it is empty.
        if (ok)
            o << (mensaje.IsEmpty() ? "{H942}" : mensaje.c_str());
        else
            o << (error.IsEmpty() ? "{H943}" : error.c_str());
        o << kFinMsg;
        Login_MySarvik(*visor_, o.c_str());
    }
    return true;
}

// True means the command was handled, not that the registration succeeded: failures go to the
// login page. False comes only from the social mode without a viewer.
bool MySarvikClient::Register(const char* opciones_texto) {
    DString opciones(opciones_texto ? opciones_texto : "");
    // Position 0 counts as found. The mode stays on for later calls until SetFacebookMode(false).
    if (opciones.strstr("/facebookRegister") >= 0) SetFacebookMode(true);
    if (FacebookMode()) return ConectaSocial(&MySarvikClient::ConnectFacebookRegisterCallback);

    // The user name comes from the stored credentials, not from the options.
    const DString usuario = Credentials(Credentials::kMySarvik, visor_).GetLogin();
    // The password ends at a blank but the names at "!@", so "/name=Ana Maria!@" gives "Ana
    // Maria".
    const DString password = LeeValorLogin(opciones, "/pwd=", " ");
    const DString nombre = LeeValorLogin(opciones, "/name=", kFinMsg);
    const DString apellidos = LeeValorLogin(opciones, "/surname=", kFinMsg);
    const bool newsletter = opciones.GetParam("/newsletter=", " ").atoi() != 0;
    const bool recuerda = opciones.GetParam("/rememberRegister=", " ").atoi() != 0;

    DString mensaje, error;
    if (!NewUser(usuario.c_str(), password.c_str(), nombre.c_str(), apellidos.c_str(), "", newsletter, mensaje,
                 error)) {
        if (visor_) {
            // The received options are sent back so that the entered values are not lost. With the
            // error "In use" and /rememberRegister=1 the text begins " /msg=In use!@
            // /retryNewRegister=1 /remember=1".
            DString o(kMsg);
            o << error << kFinMsg << " /retryNewRegister=1 "
              << "/remember=" << (recuerda ? 1 : 0) << opciones;
            Login_MySarvik(*visor_, o.c_str());
        }
        return true;
    }
    // The account exists by now; this blocking login opens its session.
    if (!Login(usuario.c_str(), password.c_str(), DString(), DString(), error, false)) {
        if (visor_) {
            DString o(kMsg);
            o << error << kFinMsg << " /retryNewRegister=1"
              << "/remember=" << (recuerda ? 1 : 0);
            Login_MySarvik(*visor_, o.c_str());
        }
        return true;
    }
    if (visor_) {
        if (TDatos_Orvandal* datos = visor_->Datos()) datos->ReportaEvento_Registration();
        if (mensaje.IsEmpty()) mensaje = IdiomaGPS().menu[kTextoRegistrado];
        // Credentials are saved only on request and only after the login has succeeded.
        if (recuerda) {
            Credentials c(Credentials::kMySarvik, visor_);
            c.SetLogin(usuario.c_str());
            c.SaveLoginData(password.c_str(), "", "", true, false);
        }
    }
    return true;
}

bool MySarvikClient::RefreshSession() {
    DString usuario, password;
    {
        // The lock covers the time test and the copies only; it must be released before Login,
        // which takes it again.
        std::lock_guard<std::mutex> guard(lock_);
        // With a login at tick 1000 and a timeout of 600, calls up to tick 1599 return true at
        // once and tick 1600 logs in again. A negative timeout counts as 0.
        if (Ahora() - login_tick_ < static_cast<uint32_t>(timeout_ > 0 ? timeout_ : 0)) return true;
        usuario = user_;
        password = password_;
    }
    DString error;
    return Login(usuario.c_str(), password.c_str(), DString(), DString(), error, false);
}

// ---- The viewer's entry and the track upload's view --------------------------------------------

MySarvikClient& Cuenta_Web_Visor(TVisor_Orvandal_Comun& visor, bool* recien_creado) {
    // Noted before the client is made, since afterwards a new one looks like an old one;
    // recien_creado may be null.
    const bool nuevo = !visor.cuenta_web;
    if (nuevo) visor.cuenta_web = {new MySarvikClient(&visor), &BorraCuenta};
    if (recien_creado) *recien_creado = nuevo;
    return *visor.cuenta_web;
}

bool Login_MySarvik(TVisor_Orvandal_Comun& visor, const char* opciones_texto) {
    bool nuevo = false;
    // Called to make sure the client exists and to learn whether it is new, which ServiceAuth is
    // told below.
    Cuenta_Web_Visor(visor, &nuevo);
    DString opciones(opciones_texto ? opciones_texto : "");
    // A cancel only raises the flag and refreshes the viewer; no login is tried.
    if (opciones.strstr("/userCancelled") >= 0) {
        MySarvikClient::setUserCancelled(true);
        visor.Actu_Checks();
        return false;
    }
    MySarvikClient::resetUserCancelled();
    DString extra(" /command=");
    extra << COMANDA_LOGIN_CUENTA_WEB;
    // Closes the last value in the options, so callers pass them without a final mark.
    opciones << kFinMsg;
    DString error;
    bool ok;
    if (t_profundidad_entrada > 0) {
        // Called back by a failed login of the outer call: no second login, the login page opens.
        opciones << extra;
        Credentials(Credentials::kMySarvik, &visor).AbrePaginaLogin(opciones.c_str());
        return false;
    }
    // Counts only around ServiceAuth. If a login inside it fails and calls this function on the
    // same thread, the inner call sees 1 and opens the page, which stops an endless round of
    // logins.
    ++t_profundidad_entrada;
    ok = Credentials(Credentials::kMySarvik, &visor).ServiceAuth(extra.c_str(), opciones.c_str(), false, nuevo, error);
    --t_profundidad_entrada;
    if (ok) visor.Actu_Checks();
    return ok;
}

bool TCuentaWebMySarvik::IsLoggedIn() {
    return visor_ && Credentials(Credentials::kMySarvik, visor_).IsLogIn();
}

bool TCuentaWebMySarvik::ServiceAuth(const char* opciones, const char* opciones_extra, DString& error) {
    if (!visor_) return false;
    // Makes the client beforehand, so that GetSessionId and GetToken have one to ask afterwards.
    Cuenta_Web_Visor(*visor_);
    // The extra options go first here, in the same order as in Login_MySarvik.
    return Credentials(Credentials::kMySarvik, visor_).ServiceAuth(opciones_extra, opciones, false, false, error);
}

// Does not create a client: without a viewer or an account client the text is empty.
DString TCuentaWebMySarvik::GetSessionId() {
    return visor_ && visor_->cuenta_web ? visor_->cuenta_web->GetSessionId() : DString();
}

DString TCuentaWebMySarvik::GetToken() {
    return visor_ && visor_->cuenta_web ? visor_->cuenta_web->GetToken() : DString();
}
