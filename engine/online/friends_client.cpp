// The friends service client's exchange layer and its contact search (friends_client.h).
//
// One exchange: the tx tree is written as XML text, the text encoded with Codifica_Texto32 and sent
// as GET <host>/lapatata?xml=<encoded>&a=1; the body of the answer is an XML document ("rx") or, for
// a refused request, a text beginning "error=".

#include "online/friends_client.h"

#include <string>

#include "base/file_name.h"
#include "base/file_utils.h"
#include "base/program_log.h"
#include "base/progress_monitor.h"
#include "base/system_helpers.h"
#include "base/xml.h"
#include "model/forms/imported_contacts.h"
#include "online/http_client.h"
#include "platform/file_system.h"
#include "settings/config.h"

namespace {

// Warning of an answer that is neither XML nor an "error=" text.
constexpr int kWarningFormato = 42007;

} // namespace

bool TZPosClient::TransRec(const DString& peticion, DString& respuesta, DString& error, TMonitorProc* monitor,
                           const TStringNomFitx* fichero) {
    respuesta.Vacia();
    DString url(Config().GPRS_Friends_Sending_Host__.d_str());
    url << kRuta;
    DString codificado;
    Codifica_Texto32(reinterpret_cast<const unsigned char*>(peticion.c_str()), codificado);
    if (codificado.strlen() >= kMaxPeticionURL && !fichero) {
        // Such a request travels as an uploaded file, which the HTTP client cannot send yet: refusing
        // it keeps an over-long address off the wire.
        error = "zPos internal error in large TX command";
        return false;
    }
    url << codificado << "&a=1";

    // The answer goes through a private temporary file, removed whatever the outcome.
    TStringNomFitx cuerpo;
    if (!cuerpo.SetTempFile()) {
        error = "zPos internal error: no temporary file for the answer";
        return false;
    }
    TClienteHttp cliente("", "", 0);
    bool ok = cliente.DownloadToFile(url.c_str(), cuerpo.c_str(), &error, monitor);
    if (ok) {
        std::string datos;
        ok = platform::ReadWholeFile(cuerpo.c_str(), datos, kMaxRespuesta);
        if (ok)
            respuesta.strncpy(datos.c_str(), int(datos.size()));
        else
            error = "zPos answer too large or unreadable";
    }
    TFitxUtils::Delete_File(cuerpo);
    return ok;
}

bool TZPosClient::TransRecX(const TItemXML& tx, TItemXML& rx, DString& error, TMonitorProc* monitor,
                            const TStringNomFitx* fichero) {
    DString peticion;
    TParserXML escritor;
    if (!escritor.Guarda_String(peticion, tx)) return false;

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
    if (respuesta.IsEmpty()) error = "No response from TZPosClient::TransRec";

    if (!respuesta.IsEmpty()) {
        TParserXML lector;
        DString error_xml;
        if (lector.Lee_String(respuesta.c_str(), rx, &error_xml)) return true;
    }
    if (respuesta.StartsWith("error=")) {
        error = respuesta;
        return false;
    }
    DString aviso("Err TZPosClient::TransRecX err=");
    aviso << error << "data=" << respuesta << "END";
    Warning_Orvandal(kWarningFormato, aviso.c_str(), 0);
    error = "Format xml error reading response from AMIGOS server";
    return false;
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
