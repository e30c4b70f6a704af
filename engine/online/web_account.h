// MySarvikClient: the client of the user's web account ("MySarvik") on the program's web service: login
// with user and password or with the social-network identity, new accounts, the password reminder and the
// session id and token of the login. Parameters travel enciphered as the one query value "par=" of
// "<web base>/login?"; answers come back enciphered and hold a JSON object, or "ERROR=" and a text.
// The viewer owns one client (made on first use, deleted at logout, credentials.h); the track upload
// reaches it through TCuentaWebMySarvik.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "base/dstring.h"
#include "model/elements/element.h"
#include "online/track_upload.h"

class TVisor_Orvandal_Comun;
struct TDownloadData;

// Owned by the viewer. Its requests run on the calling thread (the user-interface thread, which shows
// the progress window); the asynchronous login completes on the download thread, so every field below is
// read and written under the client's lock and read through copies.
class MySarvikClient : public TElementoGPS {
public:
    static constexpr TTipoObjetoGPS kTipo = TTipoObjetoGPS(78);
    // Language texts {H986}, {H987}, {H988}: the progress messages of the three requests.
    static constexpr int kTextoLogin = 986;
    static constexpr int kTextoNuevo = 987;
    static constexpr int kTextoRecuerda = 988;
    // {H941}: the message of a new account whose service said nothing.
    static constexpr int kTextoRegistrado = 941;
    static constexpr const char* kProducto = "Sarvik";
    static constexpr const char* kErrorRespuesta = "The web account's answer could not be read";

    explicit MySarvikClient(TVisor_Orvandal_Comun* visor);
    ~MySarvikClient() override;

    bool IsLoggedIn() const;
    DString GetSessionId() const;
    DString GetToken() const;
    // The error of the last asynchronous login (empty after a success or before one ended).
    DString UltimoError() const;
    void SetFacebookMode(bool social);
    bool FacebookMode() const;

    // The process-wide user-cancelled flag the application reads and resets.
    static bool userHasCancelled();
    static void resetUserCancelled();
    static void setUserCancelled(bool si);

    // Logs in; asynchronous: queued on the download thread, true at once.
    bool Login(const char* usuario, const char* password, const DString& token, const DString& secreto, DString& error,
               bool asincrono);
    bool NewUser(const char* usuario, const char* password, const char* nombre, const char* apellidos,
                 const char* segundo, bool newsletter, DString& mensaje, DString& error);
    bool RememberPassword(const char* usuario, DString& mensaje, DString& error);
    // The reminder for the stored login name; the outcome goes to the login page. True.
    bool RememberPasswordCommand();
    // The login page's registration (option text with "/pwd=", "/name=", ...).
    bool Register(const char* opciones);
    // Logs in again with the remembered user once the session's timeout has passed.
    bool RefreshSession();
    // Runs a request record: enciphers its parameters (with the version ones when asked), runs it as a
    // slow process and deciphers the answer into its response text. False with error.
    bool Request(TDownloadData& registro, const char* progreso, DString& error, bool con_version);
    // Reads a deciphered login answer; false, nothing changed, for a text that is not a JSON object.
    bool ParseLoginAnswer(const DString& texto, DString& error);

    // The social-network connection's completions (one event object each for the process).
    void ConnectFacebookLoginCallback();
    void ConnectFacebookRegisterCallback();

    // The parameters as they are enciphered ("func=...&usr=..."), for the version ones appended.
    static void AnyadeVersion(DString& parametros);
    // Enciphers the parameters into the address ("par=") and clears them.
    static void EncryptParams(TDownloadData& registro);
    static bool DecryptAnswer(const DString& cifrado, DString& claro);
    // The request address: the web base, "/login" and "?".
    static DString UrlLogin();

    // Tests: the tick clock of the session's timeout (null: the system's).
    static void SetReloj(uint32_t (*reloj)());
    static uint32_t Ahora();

    // The completion of the asynchronous login on the download thread.
    static void FinLoginAsincrono(void* usuario, TDownloadData& datos, const char* error, bool ok);

private:
    // Asks the viewer's social-network element to connect; the completion calls fin.
    bool ConectaSocial(void (MySarvikClient::*fin)());

    TVisor_Orvandal_Comun* visor_; // not owned; may be null
    mutable std::mutex lock_;
    bool logged_in_ = false;
    DString session_id_;
    DString token_;
    DString password_;
    DString user_;
    int32_t timeout_ = 0;
    uint32_t login_tick_ = 0;
    bool social_ = false;
    DString ultimo_error_;
    std::atomic<bool> encolado_{false}; // an asynchronous login was queued once
};

// The track upload's view of the web account: the viewer's client and the "MySarvik" credentials.
class TCuentaWebMySarvik : public TCuentaWebTrack {
public:
    explicit TCuentaWebMySarvik(TVisor_Orvandal_Comun* visor) : visor_(visor) {}
    bool IsLoggedIn() override;
    bool userHasCancelled() override { return MySarvikClient::userHasCancelled(); }
    bool ServiceAuth(const char* opciones, const char* opciones_extra, DString& error) override;
    DString GetSessionId() override;
    DString GetToken() override;

private:
    TVisor_Orvandal_Comun* visor_;
};

// The viewer's web account entry: makes the client when missing; "/userCancelled" in the text sets the
// user-cancelled flag (false); otherwise runs the "MySarvik" login with the text. On success the viewer is
// told of the client's change.
bool Login_MySarvik(TVisor_Orvandal_Comun& visor, const char* opciones);
// The viewer's web account client, made when missing (just_creado tells whether it was).
MySarvikClient& Cuenta_Web_Visor(TVisor_Orvandal_Comun& visor, bool* recien_creado = nullptr);
