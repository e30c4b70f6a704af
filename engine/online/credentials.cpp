// The service credentials (see credentials.h).
#include "model/interfaces/dispatch_numbers.h"
#include "online/credentials.h"

#include <atomic>
#include <cstring>
#include <memory>

#include "base/program_language.h"
#include "model/dataset/data_set.h"
#include "model/interfaces/system_numbers.h"
#include "online/cloud_storage.h"
#include "online/login_options.h"
#include "online/web_account.h"
#include "platform/browser_launch.h"
#include "settings/config.h"
#include "viewer/device_viewer.h"
#include "viewer/viewer.h"

namespace {

// Never holds null: it starts with the system's browser opener, and SetAbreNavegador puts that
// back when given null. ServiceAuth can therefore call the loaded pointer without a check.
std::atomic<Credentials::TFuncAbreNavegador> g_abre_navegador{&orvan_platform::OpenInBrowser};

bool Es(const DString& servicio, const char* nombre) {
    return servicio.Strcmp(nombre) == 0;
}

// The deleter that ServiceAuth stores beside the viewer's cloud client; it runs when LogoutDropbox
// resets that pointer.
void BorraNube(TDropBoxClient* c) {
    delete c;
}

} // namespace

// A null name becomes the empty one, which Logout takes as every service, while the other methods
// match it to none and return false or an empty text.
Credentials::Credentials(const char* servicio, TVisor_Orvandal_Comun* visor)
    : servicio_(servicio ? servicio : ""), visor_(visor) {}

void Credentials::SetAbreNavegador(TFuncAbreNavegador funcion) {
    g_abre_navegador.store(funcion ? funcion : &orvan_platform::OpenInBrowser);
}

void Credentials::GetCredentialServices(VectorP<DString>& servicios) {
    for (const char* s : {kDropbox, kMySarvik, kZezave})
        servicios.Inserta(new DString(s), -1);
}

// The cloud storage counts as logged in only with both halves of the token pair. For the web
// account a viewer's live client decides, so a stored password alone is not enough there; without
// a viewer that password is the only sign.
bool Credentials::IsLogIn() const {
    TConfig& c = Config();
    if (Es(servicio_, kDropbox)) return !c.DropBoxToken2.d_str().IsEmpty() && !c.DropBoxSecretToken2.d_str().IsEmpty();
    if (Es(servicio_, kMySarvik)) {
        if (visor_) return visor_->cuenta_web && visor_->cuenta_web->IsLoggedIn();
        return !c.MySarvikPass.d_str().IsEmpty();
    }
    if (Es(servicio_, kZezave)) return !c.GPRS_Sending_Email.d_str().IsEmpty() && bool(c.GPRS_Sending_Config_Ok);
    return false;
}

// For the cloud storage this is a fixed language text, not the DropBoxUser that SetLogin stores.
DString Credentials::GetLogin() const {
    if (Es(servicio_, kDropbox)) return IdiomaGPS().menu[kTextoNombreNube];
    if (Es(servicio_, kMySarvik)) return Config().MySarvikUser.d_str();
    if (Es(servicio_, kZezave)) return Config().GPRS_Sending_Email.d_str();
    return DString();
}

bool Credentials::SetLogin(const char* login) {
    if (Es(servicio_, kDropbox)) {
        Config().DropBoxUser = login ? login : "";
        return true;
    }
    if (Es(servicio_, kMySarvik)) {
        Config().MySarvikUser = login ? login : "";
        return true;
    }
    return false;
}

// For the web account an unset recuerda or an empty password changes only the remember flag, and
// the password and tokens already stored stay as they were. The friends service stores nothing
// here.
void Credentials::SaveLoginData(const char* password, const char* token, const char* secreto, bool recuerda,
                                bool social) {
    TConfig& c = Config();
    if (Es(servicio_, kDropbox)) {
        c.DropBoxToken2 = token ? token : "";
        c.DropBoxSecretToken2 = secreto ? secreto : "";
    } else if (Es(servicio_, kMySarvik)) {
        c.MySarvikRemember = recuerda;
        if (recuerda && password && *password) {
            c.MySarvikPass = password;
            c.MySarvikToken = token ? token : "";
            c.MySarvikSecretToken = secreto ? secreto : "";
            c.MySarvikIsFaceBookLogin = social;
        }
    }
}

bool Credentials::ServiceAuth(const char* opciones_extra, const char* opciones_texto, bool fuerza_mensaje,
                              bool asincrono, DString& error) {
    if (!visor_) return false;
    const bool dropbox = Es(servicio_, kDropbox);
    const bool cuenta = Es(servicio_, kMySarvik);
    if (!dropbox && !cuenta) return false;
    DString opciones(opciones_texto ? opciones_texto : "");
    DString password = LeeValorLogin(opciones, "/pwd=", " ");
    const int recuerda = opciones.GetParam("/remember=", " ").atoi();
    // Taken before the stored password is filled in below, so it tells whether the caller's option
    // text carried a password.
    const bool con_password = !password.IsEmpty();
    const DString login = GetLogin();
    if (cuenta && password.IsEmpty()) password = Config().MySarvikPass.d_str();
    DString token, secreto;
    bool social = false;
    bool ok;
    bool guarda_recuerda = recuerda != 0;
    if (cuenta) {
        MySarvikClient& cliente = Cuenta_Web_Visor(*visor_);
        // A social login saved earlier keeps later logins in that mode until LogoutMySarvik clears
        // the setting.
        social = opciones.strstr("/facebookLogin") >= 0 || bool(Config().MySarvikIsFaceBookLogin);
        cliente.SetFacebookMode(social);
        ok = cliente.Login(login.c_str(), password.c_str(), token, secreto, error, asincrono);
        opciones << " /showNewRegister:" << 50003 << " /showRememberPassword:" << 50004;
        guarda_recuerda = recuerda != 0 || social;
        // The message goes in here because OpenDialog adds none for the web account. With an empty
        // error the page gets the language text {H548}. The options are dropped unused if the
        // login succeeded.
        if (con_password || fuerza_mensaje) {
            opciones << " /msg=" << (error.IsEmpty() ? "{H548}" : error.c_str()) << "!@"
                     << " /retryUserLogin=1";
        }
    } else {
        // Made on the first cloud login and kept by the viewer, so the later steps and calls work
        // on the same client and the token its signer holds.
        if (!visor_->cliente_nube) visor_->cliente_nube = {new TDropBoxClient("", ""), &BorraNube};
        TDropBoxClient& nube = *visor_->cliente_nube;
        nube.visor = visor_;
        // On success token and secreto hold the request pair, which is good only for the
        // authorisation page and for GetAccessToken.
        ok = nube.GetRequestToken(login.c_str(), password, token, secreto, error);
        opciones << " /hideRememberButton";
        if (ok) {
            DString url;
            nube.GetAuthorizeUrl(url);
            g_abre_navegador.load()(url.c_str());
            int respuesta = 0;
            if (TDatos_Orvandal* datos = visor_->Datos())
                respuesta = datos->MessageBox(IdiomaGPS().menu[kTextoAutorizado].c_str(), IdiomaGPS().gps[1].c_str(),
                                              MENSAJE_ERROR_SI_NO);
            // Without a yes, ok must become false: token and secreto still hold the request pair,
            // and SaveLoginData would otherwise store it as the access pair. The text "noerror"
            // sets this case apart from a failed request.
            if (respuesta == RESPUESTA_SI) {
                ok = nube.GetAccessToken(token, secreto, error);
            } else {
                error = "noerror";
                ok = false;
            }
        }
    }
    if (ok) {
        SaveLoginData(password.c_str(), token.c_str(), secreto.c_str(), guarda_recuerda, social);
        return true;
    }
    // A failed cloud login ends here with its error; only the web account falls back to the login
    // page.
    if (dropbox) return false;
    opciones << (opciones_extra ? opciones_extra : "");
    return OpenDialog(opciones, con_password ? true : fuerza_mensaje);
}

// For the web account the stored password is erased before the page opens, so it must be entered
// and saved again. The result is false when the viewer is null or not a device viewer, since the
// page is opened by a command of that class.
bool Credentials::OpenDialog(DString opciones, bool mensaje) {
    opciones << " /service=" << servicio_;
    if (Es(servicio_, kMySarvik))
        Config().MySarvikPass = "";
    else if (mensaje)
        opciones << " /msg="
                 << "{H548}"
                 << "!@";
    auto* device = dynamic_cast<TVisor_OrvandalDuvari*>(visor_);
    if (!device) return false;
    TCommandOrvandaladv comanda(COMANDA_LOGIN, opciones.c_str());
    return device->Ejecuta_Comanda_UI(comanda, true);
}

// Without a viewer or its data set nobody can be asked, which counts as a no, and LogoutUno then
// leaves the login untouched.
bool Credentials::AskLogoutConfirmation() const {
    if (!visor_ || !visor_->Datos()) return false;
    return visor_->Datos()->MessageBox(IdiomaGPS().menu[kTextoLogout].c_str(), IdiomaGPS().gps[1].c_str(),
                                       MENSAJE_ERROR_SI_NO) == RESPUESTA_SI;
}

// The client goes along with the settings because its signer holds token state of its own; the
// next ServiceAuth makes a new one.
void Credentials::LogoutDropbox() {
    Config().DropBoxToken2 = "";
    Config().DropBoxSecretToken2 = "";
    if (visor_) visor_->cliente_nube.reset();
}

void Credentials::LogoutMySarvik() {
    TConfig& c = Config();
    c.MySarvikToken = "";
    c.MySarvikSecretToken = "";
    c.MySarvikPass = "";
    // An ordinary logout keeps the user name and the remember flag; a social one clears both,
    // together with the mode that ServiceAuth would otherwise pick again.
    if (bool(c.MySarvikIsFaceBookLogin)) {
        c.MySarvikIsFaceBookLogin = false;
        c.MySarvikUser = "";
        c.MySarvikRemember = false;
    }
    if (visor_) visor_->cuenta_web.reset();
}

void Credentials::LogoutAmigos() {
    if (!visor_) return;
    TCommandOrvandaladv comanda(COMANDA_AMIGOS_BAJA);
    visor_->Ejecuta_Comanda(comanda);
}

void Credentials::LogoutUno() {
    if (Es(servicio_, kDropbox)) {
        if (AskLogoutConfirmation()) LogoutDropbox();
    } else if (Es(servicio_, kMySarvik)) {
        if (AskLogoutConfirmation()) LogoutMySarvik();
    } else if (Es(servicio_, kZezave)) {
        LogoutAmigos();
    }
}

void Credentials::LogoutAllServices() {
    VectorP<DString> servicios;
    GetCredentialServices(servicios);
    for (int i = 0; i < servicios.Count(); ++i) {
        // Each name is non-empty and goes straight to LogoutUno, so a refusal for one service does
        // not stop the others.
        Credentials uno(servicios[i]->c_str(), visor_);
        uno.LogoutUno();
    }
}

void Credentials::Logout() {
    if (servicio_.IsEmpty())
        LogoutAllServices();
    else
        LogoutUno();
    // Written once, after the last service, and also when the user refused.
    Config().Flush();
}
