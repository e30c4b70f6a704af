// Credentials: how the program is logged in to its three online services, the cloud storage ("Dropbox"),
// the web account ("MySarvik") and the friends service ("Zezave"): the login state and name, the login
// (through the application's login page when needed), storing a login in the settings and logging out.
// The application's credentials page, the viewer, the track upload and the web account client use it.
#pragma once

#include <cstdint>

#include "base/dstring.h"
#include "base/vectors.h"
#include "model/interfaces/dispatch_numbers.h"
#include "model/interfaces/system_numbers.h"

class TVisor_Orvandal_Comun;

// A value naming one service and, optionally, the viewer (not owned). User-interface thread.
//
// Settings (section "General" but for the last two, "GPRS"; the tokens and passwords are kept
// enciphered in the settings file):
//   Dropbox   DropBoxUser, DropBoxToken2, DropBoxSecretToken2
//   MySarvik  MySarvikUser, MySarvikPass, MySarvikToken, MySarvikSecretToken, MySarvikIsFaceBookLogin,
//             MySarvikRemember
//   Zezave    GPRS_Sending_Email, GPRS_Sending_Config_Ok
class Credentials {
public:
    static constexpr const char* kDropbox = "Dropbox";
    static constexpr const char* kMySarvik = "MySarvik";
    static constexpr const char* kZezave = "Zezave";
    // Language texts {H1297} (the cloud login's name), {H1206} (authorised in the browser?), {H981}
    // (log out?); {H548} stands in option texts for the page to resolve.
    static constexpr int kTextoNombreNube = 1297;
    static constexpr int kTextoAutorizado = 1206;
    static constexpr int kTextoLogout = 981;

    Credentials(const char* servicio, TVisor_Orvandal_Comun* visor);
    Credentials(const Credentials&) = default;
    Credentials& operator=(const Credentials&) = default;

    // Appends "Dropbox", "MySarvik" and "Zezave", in this order.
    static void GetCredentialServices(VectorP<DString>& servicios);

    bool IsLogIn() const;
    DString GetLogin() const;
    bool SetLogin(const char* login);
    void SaveLoginData(const char* password, const char* token, const char* secreto, bool recuerda, bool social);
    // Logs in. False without a viewer. A failed web-account login opens the login page.
    bool ServiceAuth(const char* opciones_extra, const char* opciones, bool fuerza_mensaje, bool asincrono,
                     DString& error);
    // Logs out after the user's confirmation ("Zezave": without); an empty name logs out of each service,
    // each with its own confirmation. The settings are flushed.
    void Logout();

    const DString& Servicio() const { return servicio_; }
    // Opens the application's login page for the service with the option text (no login is tried).
    bool AbrePaginaLogin(const char* opciones) { return OpenDialog(DString(opciones ? opciones : ""), false); }

    // How the authorisation page is opened (default: the system's web browser); tests record it.
    using TFuncAbreNavegador = bool (*)(const char* url);
    static void SetAbreNavegador(TFuncAbreNavegador funcion);

private:
    bool OpenDialog(DString opciones, bool mensaje);
    bool AskLogoutConfirmation() const;
    void LogoutDropbox();
    void LogoutMySarvik();
    void LogoutAmigos();
    void LogoutAllServices();
    void LogoutUno();

    DString servicio_;
    TVisor_Orvandal_Comun* visor_;
};
