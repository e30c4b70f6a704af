// The online services behind the viewer's transfer, sharing and account commands
// (viewer/service_commands.h), and the web account login of the viewer's command 200.
#include "online/viewer_service_hooks.h"

#include <cstring>
#include <string>

#include "base/file_name.h"
#include "online/cloud_storage.h"
#include "online/credentials.h"
#include "online/remote_elements.h"
#include "online/social_network.h"
#include "online/web_account.h"
#include "settings/config.h"
#include "viewer/service_commands.h"
#include "viewer/viewer.h"

namespace {

// Implements the viewer's online service interface with one shared object that passes calls on to
// the account client, the credentials, the cloud client, a remote element or the social element.
// The clients are kept in the viewer they serve, so the shared object holds no state of its own.
// RegistraServiciosComandasVisor gives the object and the login function to the viewer code, and
// QuitaServiciosComandasVisor replaces both with null.
void BorraClienteNubeHooks(TDropBoxClient* c) {
    delete c;
}

// The viewer's cloud-storage client, made on first use from the stored account tokens.
TDropBoxClient& ClienteNubeHooks(TVisor_Orvandal_Comun& visor) {
    // The tokens are handed over only at creation; a token changed later in the settings is not
    // passed to an existing client here.
    if (!visor.cliente_nube) {
        TConfig& c = Config();
        visor.cliente_nube = {
            new TDropBoxClient(c.DropBoxToken2.d_str().c_str(), c.DropBoxSecretToken2.d_str().c_str()),
            &BorraClienteNubeHooks};
    }
    visor.cliente_nube->visor = &visor;
    return *visor.cliente_nube;
}

class TServiciosOnlineHooks : public TServiciosOnlineVisor {
public:
    bool PeticionCuenta(TVisor_Orvandal_Comun& visor, const char* argumento) override {
        return Cuenta_Web_Visor(visor).Register(argumento);
    }
    bool PeticionCuenta2(TVisor_Orvandal_Comun& visor, const char* /*argumento*/) override {
        return Cuenta_Web_Visor(visor).RememberPasswordCommand();
    }
    void CierraSesion(TVisor_Orvandal_Comun& visor, const char* servicio) override {
        Credentials(servicio, &visor).Logout();
    }
    bool OlvidaProveedor(TElementoGPS* elemento, const char* /*servicio*/) override {
        // The cast gives null for a null element as well as for one of another type, so both end
        // in false.
        auto* p = dynamic_cast<TRemoteProvider*>(elemento);
        if (!p) return false;
        p->VaciaHijos();
        // The mark must go together with the children, or the provider would count as loaded while
        // it is empty.
        p->loaded = false;
        return true;
    }
    bool SubeNube(TVisor_Orvandal_Comun& visor, const char* fichero, const char* carpeta, DString& error) override {
        const TStringNomFitx f(fichero);
        return ClienteNubeHooks(visor).UploadFile(f.nom_fitx_ext(), f, carpeta, error);
    }
    bool HayDescargaRadares(TElementoGPS* remoto) override { return dynamic_cast<TRemoteData*>(remoto) != nullptr; }
    bool DescargaRadares(TElementoGPS* remoto, DString& error) override {
        auto* r = dynamic_cast<TRemoteData*>(remoto);
        // For an element that is no remote data the result is false and error stays untouched;
        // HayDescargaRadares tells that case from a failed update.
        return r && r->UpdateRadars(error);
    }
    bool PeticionProveedor(TElementoGPS* remoto, const char* texto) override {
        auto* r = dynamic_cast<TRemoteData*>(remoto);
        return r && r->ExecuteProviderCommand(texto);
    }
    bool HayRedSocial(TVisor_Orvandal_Comun& visor) override { return visor.elemento_social != nullptr; }
    bool PublicaImagen(TVisor_Orvandal_Comun& visor, TDibIG* imagen, const char* texto, DString& error) override {
        // False without a social element, with error left as it was; HayRedSocial lets a caller
        // ask beforehand.
        return visor.elemento_social && visor.elemento_social->SendToMyWall(imagen, DString(texto), error);
    }
    bool PaginaRedSocial(TVisor_Orvandal_Comun& visor, DString& error) override {
        return visor.elemento_social && visor.elemento_social->SendToMyWall(error);
    }
};

// Static lifetime keeps the registered pointer valid while the program runs.
TServiciosOnlineHooks g_servicios_hooks;
constexpr const char* kFinOpcionesHooks = "!@";

// The viewer's login hands the options with the end mark already appended; the account's login appends
// its own.
bool LoginCuentaHooks(TVisor_Orvandal_Comun& visor, const char* opciones, DString& /*error*/) {
    std::string o = opciones ? opciones : "";
    const size_t fin = std::strlen(kFinOpcionesHooks);
    // The size test keeps the subtraction from wrapping on short text. "/msg=Hi!@" becomes
    // "/msg=Hi", and Login_MySarvik then adds one mark; left in place, the text would end in
    // "!@!@".
    if (o.size() >= fin && o.compare(o.size() - fin, fin, kFinOpcionesHooks) == 0) o.resize(o.size() - fin);
    return Login_MySarvik(visor, o.c_str());
}

} // namespace

void RegistraServiciosComandasVisor() {
    SetServiciosOnline(&g_servicios_hooks);
    TVisor_Orvandal_Comun::SetLoginCuentaWeb(LoginCuentaHooks);
}

void QuitaServiciosComandasVisor() {
    SetServiciosOnline(nullptr);
    TVisor_Orvandal_Comun::SetLoginCuentaWeb(nullptr);
}

TServiciosOnlineVisor& ServiciosComandasVisorOnline() {
    return g_servicios_hooks;
}
