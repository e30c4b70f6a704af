// The social-network client's fixed answers and its element's fields (social_network.h).
#include "model/interfaces/dispatch_numbers.h"
#include "online/social_network.h"

#include <string>

#include "facade/slow_processes.h"
#include "model/fields/field_catalogue.h"
#include "model/fields/field_lists.h"
#include "model/fields/field_values.h"
#include "settings/config.h"

namespace {

// Magnitudes of the element's fields: none, a command field, an on/off value.
constexpr TEnumTipoMagnitudes kMagNinguna = TEnumTipoMagnitudes(0);
constexpr TEnumTipoMagnitudes kMagSiNo = TEnumTipoMagnitudes(22);

// Registers one field for TFacebookElem::kTipo. The default comanda of -1 is for fields that name
// no command.
TEnumCampo Campo(const char* clave, const char* nombre, TEnumTipoMagnitudes magnitud, int comanda = -1) {
    return RegistraCampo(clave, nombre, magnitud, TFacebookElem::kTipo, comanda, 1);
}

// The fields in registration order ("Icon" before "Name"); the property list shows "Name" first.
struct TCamposFacebook {
    // Members are initialized in the order of their declaration, so moving a line here changes the
    // registration order.
    TEnumCampo msgPre = Campo("CMyFace::MsgPre", "Info", kMagNinguna);
    TEnumCampo status = Campo("CMyFace::Status", "Status", kMagNinguna);
    TEnumCampo login = Campo("CMyFace::Login", "", MAG_COMANDO, COMANDA_LOGIN_FACEBOOK);
    TEnumCampo icon = Campo("CMyFace::Icon", "Icon", MAG_COMANDO);
    TEnumCampo name = Campo("CMyFace::Name", "Name", kMagNinguna);
    TEnumCampo urName = Campo("CMyFace::UrName", "UserName", kMagNinguna);
    TEnumCampo zezave = Campo("CMyFace::Zezave", "Connected to Orvan-Zezave", kMagSiNo);
    TEnumCampo screen = Campo("CMyFace::Screen", "", MAG_COMANDO, COMANDA_CAPTURA_AL_MURO);
    TEnumCampo email = Campo("CMyFace::emsil", "email", kMagNinguna);
    TEnumCampo firstName = Campo("CMyFace::fist_name", "first_name", kMagNinguna);
    TEnumCampo lastName = Campo("CMyFace::last_name", "last_name", kMagNinguna);
};

// Registered once a run; the registry keeps a key's identifier, so registering again after the
// registry was emptied gives the same keys back.
TCamposFacebook Campos() {
    // Each call goes through all the registrations and returns the identifiers by value. Callers
    // compare against this result and keep no copy of their own.
    return TCamposFacebook{};
}

// Sets the error text and returns false, so that a caller can refuse in a single return statement.
bool NoHecho(DString& error, const char* texto) {
    error = texto;
    return false;
}

} // namespace

bool TFacebookClient::IsConnected(DString& /*usuario*/) {
    return false;
}

bool TFacebookClient::Login(int /*tipo*/, DString& error) {
    return NoHecho(error, "TFacebookClient::Login not implemented");
}

bool TFacebookClient::GetFriends(DString& /*error*/, TFuncEvent* /*continuacion*/) {
    return false;
}

bool TFacebookClient::SendToMyWall(TDibIG* /*imagen*/, const DString& /*texto*/, DString& error) {
    return NoHecho(error, "POR IMPLEMENTAR FacebookClient::SendToMyWall !!!");
}

bool TFacebookClient::SendToMyWall(DString& error) {
    return NoHecho(error, "POR IMPLEMENTAR FacebookClient::SendToMyWall !!!");
}

bool TFacebookClient::Invitaciones(const DString& /*identidades*/, const DString& /*mensaje*/, DString& error) {
    return NoHecho(error, "POR IMPLEMENTAR invitaciones FB!");
}

// Builds the picture's address from the configured host without making any request. A plain id is
// used whole; from "fb/123/x" or "fb/123" only "123" is taken, giving host/123/picture. An empty
// id returns false and leaves direccion untouched.
bool TFacebookClient::GetPictureUrl(const DString& id, DString& direccion) {
    if (id.IsEmpty()) return false;
    std::string s = id.c_str();
    if (s.rfind("fb/", 0) == 0) {
        s.erase(0, 3);
        // Without a second slash, find returns npos and substr keeps the whole rest.
        s = s.substr(0, s.find('/'));
    }
    direccion.Vacia();
    direccion << Config().Social_Picture_Host.d_str() << "/" << s.c_str() << "/picture";
    return true;
}

bool TFacebookClient::ConnectEnabled() {
    return Config().FacebookConnect;
}

// Registers the fields on construction, so they are known to the registry before the element is
// asked for them.
TFacebookElem::TFacebookElem(TElementoGPS* viewer) : TElementoGPS(kTipo, viewer) {
    Campos();
}

TFacebookElem::~TFacebookElem() = default;

// Gives values for the page text and the status only; false for any other field, including those
// that Obten_Campos_Props lists.
bool TFacebookElem::Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor,
                                              const TParamsRetValCampo& /*params*/) {
    const TCamposFacebook c = Campos();
    if (campo == c.msgPre) {
        valor.SetString(pageText.c_str());
        return true;
    }
    if (campo == c.status) {
        valor.SetString("Not connected");
        return true;
    }
    return false;
}

// The page text is listed only when there is one, and the other fields unconditionally. Name is
// placed before icon here, the reverse of their registration.
void TFacebookElem::Obten_Campos_Props(TCampos& campos) {
    const TCamposFacebook c = Campos();
    if (!pageText.IsEmpty()) campos.Anyade(c.msgPre);
    for (TEnumCampo campo :
         {c.status, c.login, c.name, c.icon, c.urName, c.zezave, c.screen, c.email, c.firstName, c.lastName})
        campos.Anyade(campo);
}

// Only the login field counts as editable.
int TFacebookElem::Campo_Global_Editable(TEnumCampo campo) const {
    return campo == Campos().login ? 1 : 0;
}

// The process object is created at the first wait and reused by later ones. The text is set before
// the window starts, and a null message becomes an empty one. The window is given the address of
// monitorEspera, a member, so the element must stay alive until EndWait.
void TFacebookElem::StartWait(const char* mensaje) {
    if (!espera) espera = std::make_unique<TProcesosLentos>(nullptr, nullptr);
    monitorEspera.texto = mensaje ? mensaje : "";
    espera->StartWindow(&monitorEspera);
}

// Does nothing if no wait was ever started. It passes the same monitor that StartWait used and
// keeps espera for the next wait.
void TFacebookElem::EndWait() {
    if (espera) espera->EndWindow(&monitorEspera);
}
