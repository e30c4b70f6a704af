// The friends service client's exchange layer, session and answer evaluations, and its contact search
// (friends_client.h).
//
// One exchange: the tx tree is written as XML text, the text encoded with Codifica_Texto32 and sent as
//   GET  <host>/lapatata?xml=<encoded>&a=1          encoded text under kMaxPeticionURL characters, or a
//                                                    file goes with the request (uploaded, multipart)
//   POST <host>/lapatata?xml=POST&a=1               longer: the encoded text is the uploaded file
// The body of the answer is an XML document ("rx") or, for a refused request, a text beginning "error=".
// The values of an answer are read from its document element: "nerror" (numeric error, 0 or absent when
// none; 1: the session expired, 2: unknown user), "error" (text), "sid" (session id, Login and Register),
// and anywhere below it "MyData", "Friends" and "Messages".
//
// The addresses hold the identity and the device id, as the service requires: they and the encoded text
// are never logged.

#include "online/friends_client.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/file_name.h"
#include "base/file_utils.h"
#include "base/program_language.h"
#include "base/program_log.h"
#include "base/progress_monitor.h"
#include "base/system_helpers.h"
#include "base/time_values.h"
#include "base/xml.h"
#include "facade/program_log_gps.h"
#include "model/dataset/device_id.h"
#include "model/forms/imported_contacts.h"
#include "online/http_client.h"
#include "online/track_upload.h"
#include "platform/file_system.h"
#include "settings/config.h"

namespace {

constexpr const char* kErrorPeticionGrande = "zPos internal error in large TX command";
constexpr const char* kErrorRespuestaGrande = "zPos answer too large or unreadable";
constexpr const char* kSinRespuesta = "No response from TZPosClient::TransRec";
constexpr const char* kErrorFormato = "Format xml error reading response from AMIGOS server";
constexpr const char* kPrefijoError = "error=";

// A decimal 32-bit integer, an optional sign and digits only; the empty text is 0. False for anything
// else, value unchanged.
bool EnteroDe(const char* texto, int32_t& valor) {
    if (!texto || !*texto) {
        valor = 0;
        return true;
    }
    const char* p = texto;
    if (*p == '-' || *p == '+') ++p;
    if (!*p) return false;
    for (const char* q = p; *q; ++q)
        if (*q < '0' || *q > '9') return false;
    errno = 0;
    char* fin = nullptr;
    long long v = std::strtoll(texto, &fin, 10);
    if (errno != 0 || *fin || v < INT32_MIN || v > INT32_MAX) return false;
    valor = int32_t(v);
    return true;
}

// An "rx" tree ready for an answer: whatever an earlier exchange left in it goes.
void Renueva(TItemXML& rx) {
    rx.Vacia();
    rx.nom = "rx";
}

// Removes the file it names when it goes out of scope.
class TFicheroTemporal {
public:
    TFicheroTemporal() = default;
    TFicheroTemporal(const TFicheroTemporal&) = delete;
    TFicheroTemporal& operator=(const TFicheroTemporal&) = delete;
    ~TFicheroTemporal() {
        if (hecho) TFitxUtils::Delete_File(nombre);
    }
    // A new private file (mode 0600 in the process's private temporary folder).
    bool Crea() { return hecho = nombre.SetTempFile(); }
    TStringNomFitx nombre;

private:
    bool hecho = false;
};

// Writes the text into the file, synced; false when anything failed.
bool Escribe(const TStringNomFitx& fichero, const DString& texto) {
    FILE* f = orvan_platform::OpenStream(fichero.c_str(), "wb");
    if (!f) return false;
    const size_t n = size_t(texto.strlen());
    const bool escrito = std::fwrite(texto.c_str(), 1, n, f) == n;
    return orvan_platform::CloseStream(f) && escrito;
}

} // namespace

TZPosClient::TZPosClient() = default;
TZPosClient::~TZPosClient() = default;

void TZPosClient::ResetSession() {
    sid = 0;
    posCounter = 1;
    TCriticalSectionZVKEntra l(&cerrojo);
    friendsAnswer.reset();
}

TZPosMyData TZPosClient::MyData() const {
    TCriticalSectionZVKEntra l(&cerrojo);
    return myData;
}

void TZPosClient::SetMyData(const TZPosMyData& datos) {
    TCriticalSectionZVKEntra l(&cerrojo);
    myData = datos;
}

DString TZPosClient::Tel() const {
    TCriticalSectionZVKEntra l(&cerrojo);
    return tel;
}

bool TZPosClient::TransRec(const DString& peticion, DString& respuesta, DString& error, TMonitorProc* monitor,
                           const TStringNomFitx* fichero) {
    respuesta.Vacia();
    std::string host = Config().GPRS_Friends_Sending_Host__.d_str().c_str();
    // One "/" between a host that ends with one and the path.
    if (!host.empty() && host.back() == '/') host.pop_back();
    DString url(host.c_str());
    url << kRuta;
    DString codificado;
    Codifica_Texto32(reinterpret_cast<const unsigned char*>(peticion.c_str()), codificado);

    TFicheroTemporal temporal;
    const TStringNomFitx* subida = fichero;
    if (codificado.strlen() < kMaxPeticionURL || fichero) {
        url << codificado << kFinQuery;
    } else {
        url << kSubida << kFinQuery;
        if (!temporal.Crea() || !Escribe(temporal.nombre, codificado)) {
            error = kErrorPeticionGrande;
            return false;
        }
        subida = &temporal.nombre;
    }

    TClienteHttp cliente("", "", 0);
    if (subida) {
        if (!cliente.UploadFile(url.c_str(), subida->c_str(), "", "", respuesta, &error, monitor)) return false;
        if (int64_t(respuesta.strlen()) > kMaxRespuesta) {
            respuesta.Vacia();
            error = kErrorRespuestaGrande;
            return false;
        }
        return true;
    }

    // The answer goes through a private temporary file, which bounds what is read back.
    TFicheroTemporal cuerpo;
    if (!cuerpo.Crea()) {
        error = "zPos internal error: no temporary file for the answer";
        return false;
    }
    bool ok = cliente.DownloadToFile(url.c_str(), cuerpo.nombre.c_str(), &error, monitor);
    if (ok) {
        std::string datos;
        ok = orvan_platform::ReadWholeFile(cuerpo.nombre.c_str(), datos, kMaxRespuesta);
        if (ok)
            respuesta.strncpy(datos.c_str(), int(datos.size()));
        else
            error = kErrorRespuestaGrande;
    }
    return ok;
}

bool TZPosClient::TransRecX(const TItemXML& tx, TItemXML& rx, DString& error, TMonitorProc* monitor,
                            const TStringNomFitx* fichero) {
    DString peticion;
    TParserXML escritor;
    if (!escritor.Guarda_String(peticion, tx)) {
        error = "zPos internal error writing the request";
        return false;
    }

    DString respuesta;
    bool ok = TransRec(peticion, respuesta, error, monitor, fichero);
    for (int reintento = 1; !ok && reintento <= kReintentos && !TMonitorProc::HayStop(monitor); ++reintento) {
        // The progress shows the retry; Start would also clear a stop request that is on its way.
        if (monitor) {
            monitor->total = kReintentos;
            monitor->done = reintento;
        }
        TMonitorProc::Sleep(monitor, kPausaReintento);
        error.Vacia();
        ok = TransRec(peticion, respuesta, error, monitor, fichero);
    }
    if (!ok) return false;
    if (respuesta.IsEmpty()) error = kSinRespuesta;

    if (!respuesta.IsEmpty()) {
        Renueva(rx);
        TParserXML lector;
        DString error_xml;
        if (lector.Lee_String(respuesta.c_str(), rx, &error_xml)) return true;
        Renueva(rx);
    }
    if (respuesta.StartsWith(kPrefijoError)) {
        error = respuesta;
        return false;
    }
    DString aviso("Err TZPosClient::TransRecX err=");
    aviso << error << "data=";
    DString inicio;
    inicio.strncpy(respuesta.c_str(), std::min<int>(respuesta.strlen(), kMaxRespuestaAviso));
    aviso << inicio << "END";
    Warning_Orvandal(kAvisoFormato, aviso.c_str(), 0);
    error = kErrorFormato;
    return false;
}

bool TZPosClient::TransRecSession(TItemXML& tx, TItemXML& rx, DString& error, TMonitorProc* monitor) {
    tx.Anyade_Item_Int("sid", sid, true, 0);
    if (!TransRecX(tx, rx, error, monitor, nullptr)) return false;
    int32_t nerror = 0;
    if (!EnteroDe(rx.Atributo("nerror").c_str(), nerror)) {
        error = "Error in response, nerror is not a number";
        return false;
    }
    const DString identificador = Tel();
    if (nerror != 1 || identificador.IsEmpty()) return true;

    Warning_Orvandal(kAvisoSesionCaducada, "zPos Session caducada.", 0);
    int nerrorLogin = 0;
    DString errorLogin;
    if (!Login(identificador, errorLogin, nerrorLogin, nullptr)) {
        DString aviso("zPos fallo Login tras sesion caducada. ");
        aviso << errorLogin;
        Warning_Orvandal(kAvisoFalloRelogin, aviso.c_str(), 0);
        error = errorLogin;
        return false;
    }
    TItemXML* hijo = nullptr;
    for (int i = 0; i < tx.Numero_Items() && !hijo; ++i)
        if (tx.Item(i).nom.Strcmp("sid") == 0) hijo = &tx.Item(i);
    if (!hijo) {
        error = "zPos internal error: request without sid";
        return false;
    }
    hijo->valor.Vacia();
    hijo->valor << int(sid);
    error.Vacia();
    return TransRecX(tx, rx, error, nullptr, nullptr);
}

bool TZPosClient::AddDeviceInfo(TItemXML& elemento, DString& /*error*/) {
    TItemXML* software = elemento.Nuevo_Item("Software");
    DString soft("{E1}");
    IdiomaGPS().Sustituye_Id_Idioma(soft);
    software->Anyade_Item("soft", soft.c_str(), true, -1, true);
    software->Anyade_Item("ver", GetVersionString(), true, -1, true);
    software->Anyade_Item_Int("lang", int(Config().num_idioma));

    TItemXML* hardware = elemento.Nuevo_Item("Hardware");
    DString devid;
    GetDeviceId(devid);
    hardware->Anyade_Item("devid", devid.c_str(), true, -1, true);
    hardware->Anyade_Item("ptf", GetPlatformName(), true, -1, true);
    const DString token = Config().GPRS_iOS_pushToken.d_str();
    if (!token.IsEmpty()) hardware->Anyade_Item("iOStokPush", token.c_str(), true, -1, true);
    return true;
}

void TZPosClient::AddFriendsUpdate(TItemXML& tx, bool conContador) {
    TItemXML* update = tx.Nuevo_Item("FriendsUpdate");
    TTempsUTC ahora;
    ahora.Set_Ahora();
    update->Anyade_Item_Temps("timeC", ahora);
    update->Anyade_Item_Int("posCounter", conContador ? int(posCounter) : 0);
    update->atributo = false;
}

bool TZPosClient::Abre(const char* nombre, const DString& identificador, const char* codigo, DString& error,
                       int& nerror, TMonitorProc* monitor) {
    nerror = 0;
    TItemXML tx("tx");
    TItemXML* peticion = tx.Nuevo_Item(nombre);
    peticion->Anyade_Item("tel", identificador.c_str(), true, -1, true);
    if (std::strcmp(nombre, "Register") == 0) {
        if (codigo)
            peticion->Anyade_Item("valCode", codigo, true, -1, true);
        else
            peticion->Anyade_Item_Int("sendValCode", 1);
    }
    AddDeviceInfo(*peticion, error);
    AddFriendsUpdate(tx, false);

    TItemXML rx("rx");
    if (!TransRecX(tx, rx, error, monitor, nullptr)) return false;
    {
        TCriticalSectionZVKEntra l(&cerrojo);
        tel = identificador;
    }
    return ParseLoginAnswer(rx, error, nerror);
}

bool TZPosClient::Login(const DString& identificador, DString& error, int& nerror, TMonitorProc* monitor) {
    return Abre("Login", identificador, nullptr, error, nerror, monitor);
}

bool TZPosClient::Register(const DString& identificador, const char* codigo, DString& error, int& nerror,
                           TMonitorProc* monitor) {
    return Abre("Register", identificador, codigo, error, nerror, monitor);
}

bool TZPosClient::tUnregister(int modo, DString& error, TMonitorProc* /*monitor*/) {
    const int32_t mid = MyData().mid;
    if (mid < 1) {
        error = "TZPosClient::tUnregister, err mid";
        return false;
    }
    TItemXML tx("tx");
    TItemXML* peticion = tx.Nuevo_Item("Unregister");
    peticion->Anyade_Item_Int("mid", mid);
    peticion->Anyade_Item_Int("mode", modo);
    AddDeviceInfo(*peticion, error);
    // Deleting the account is not cancelled half-way: no monitor.
    TItemXML rx("rx");
    if (!TransRecX(tx, rx, error, nullptr, nullptr)) return false;
    error = rx.Atributo("error").c_str();
    return error.IsEmpty();
}

bool TZPosClient::ParseLoginAnswer(TItemXML& rx, DString& error, int& nerror) {
    nerror = 0;
    DString texto(rx.Atributo("error").c_str());
    const DString sidTexto(rx.Atributo("sid").c_str());
    int32_t n = 0;
    if (!EnteroDe(rx.Atributo("nerror").c_str(), n)) {
        if (texto.IsEmpty()) texto = "Error in Login response, nerror is not a number";
    } else {
        nerror = n;
        if (n != 0 && texto.IsEmpty()) {
            if (n == 1) texto = "nerror=1 => Session not valid";
            if (n == 2) texto = "nerror=2 => User unknown";
        }
    }

    if (!sidTexto.IsEmpty() && texto.IsEmpty()) {
        int32_t nuevo = 0;
        if (!EnteroDe(sidTexto.c_str(), nuevo)) {
            texto = "Error in Login response, sid is not a number";
        } else {
            // The own data is taken whole or not at all, before the session is opened.
            TItemXML* datos = rx.Busca_Item("MyData");
            DString errorDatos;
            if (datos && !ParseMyData(*datos, &errorDatos)) {
                texto = errorDatos;
            } else {
                sid = nuevo;
                ParseCommonAnswer(rx);
                return true;
            }
        }
    }

    if (sidTexto.IsEmpty() && texto.IsEmpty()) texto = "Error in Login response, no sid, no error";
    error = texto;
    Warning_Orvandal(kAvisoLogin, "Cancelamos tras casque en LOGIN, hacemos tel=NULL ", 0);
    if (nerror == 2) Config().GPRS_Sending_Config_Ok = false;
    return false;
}

bool TZPosClient::ParseMyData(const TItemXML& elemento, DString* error) {
    // Checked whole first: a refused element changes nothing.
    static constexpr const char* kTextos[] = {"name", "descr", "facebook", "icon", "intTel", "currency"};
    for (const char* nombre : kTextos)
        if (elemento.Atributo(nombre).strlen() > kMaxTextoPropio) {
            if (error) {
                *error = "Error in MyData, text too long: ";
                *error << nombre;
            }
            return false;
        }
    int32_t mid = 0, nFiles = 0, flags = 0, mask = 0;
    const DString textoMask(elemento.Atributo("maskNotify").c_str());
    if (!EnteroDe(elemento.Atributo("mid").c_str(), mid) || !EnteroDe(elemento.Atributo("nFiles").c_str(), nFiles) ||
        !EnteroDe(elemento.Atributo("flags").c_str(), flags) || !EnteroDe(textoMask.c_str(), mask)) {
        if (error) *error = "Error in MyData, a number is not a number";
        return false;
    }
    TZPosMyData datos;
    datos.name = elemento.Atributo("name").c_str();
    datos.descr = elemento.Atributo("descr").c_str();
    datos.facebook = elemento.Atributo("facebook").c_str();
    datos.icon = elemento.Atributo("icon").c_str();
    datos.intTel = elemento.Atributo("intTel").c_str();
    datos.currency = elemento.Atributo("currency").c_str();
    datos.mid = mid;
    datos.nFiles = nFiles;
    datos.flags = flags;
    TCriticalSectionZVKEntra l(&cerrojo);
    myData = datos;
    if (!textoMask.IsEmpty()) maskNotify = mask;
    return true;
}

void TZPosClient::ParseCommonAnswer(TItemXML& rx) {
    if (TItemXML* amigos = rx.Busca_Item("Friends")) StoreFriendsAnswer(*amigos);
    if (TItemXML* mensajes = rx.Busca_Item("Messages")) {
        int32_t contador = 0;
        if (EnteroDe(mensajes->Atributo("msgCounter").c_str(), contador)) msgCounter = contador;
    }
}

void TZPosClient::StoreFriendsAnswer(TItemXML& elemento) {
    auto nuevo = std::make_unique<TItemXML>();
    nuevo->Intercambia(elemento);
    TCriticalSectionZVKEntra l(&cerrojo);
    friendsAnswer = std::move(nuevo);
}

bool TZPosClient::ExternalFriends(TManagerPhoneList& lista, DString& error, TMonitorProc* monitor) {
    TItemXML tx("tx");
    tx.Anyade_Item_Int("sid", sid, true, 0);
    lista.GravaXML(*tx.Nuevo_Item("ExternalFriends"));

    TItemXML rx("rx");
    if (!TransRecX(tx, rx, error, monitor, nullptr)) return false;
    error = rx.Atributo("error").c_str();
    if (!error.IsEmpty()) return false;
    TItemXML* encontrados = rx.Busca_Item("ExternalFriends");
    if (encontrados) lista.Lee_Encontrados(DString(encontrados->Atributo("found").c_str()));
    return true;
}
