// Demonstration data: the list of data kinds the web server offers (web address kind 19), the user's
// choice, and the download of the kind's files into the map, speed-camera and data folders. Names from
// the server are checked before they become paths: a file lands only inside its folder.
#include <string>
#include <vector>

#include "base/file_name.h"
#include "base/program_language.h"
#include "base/program_log.h"
#include "base/progress_monitor.h"
#include "base/random_values.h"
#include "model/dataset/data_set.h"
#include "model/dataset/device_id.h"
#include "model/interfaces/shell_services.h"
#include "model/interfaces/dispatch_numbers.h"
#include "model/interfaces/system_numbers.h"
#include "platform/file_system.h"
#include "settings/config.h"
#include "viewer/http_request_step.h"
#include "viewer/online_lists.h"
#include "viewer/viewer.h"
#include "viewer/web_addresses.h"

namespace {

constexpr const char* kTipoLista = "LISTA";
constexpr int kCaracteresAleatorios = 18;
// Language texts: {H218} a download's title, {H261} the question, {H262} "%d" a damaged reply, {E1} the
// caption, {E329} a file being downloaded, {E81} stopped by the user.
constexpr int kTextoDescarga = 218;
constexpr int kTextoPregunta = 261;
constexpr int kTextoDanyado = 262;
constexpr int kTextoCaptionDemoData = 1;
constexpr int kTextoFichero = 329;
constexpr int kTextoParado = 81;
constexpr const char* kError404 = "Error 404";
constexpr const char* kErrorNombre = "Refused file name from the server: ";
// Replies longer than this are no lists.
constexpr size_t kMaxRespuestaDemoData = 4 << 20;

// A text missing from the language table gives an empty string instead of null, so callers can
// join the result or build a std::string from it without a check of their own.
const char* TextoEDemoData(int n) {
    const char* t = Texto_Idioma_Seccion("DezorOZI", n);
    return t ? t : "";
}

const char* TextoH(int n) {
    const char* t = Texto_Idioma_Seccion("Menu", n);
    return t ? t : "";
}

// Language text H262 with the number filled in by hand (the text never acts as a format).
std::string Texto_Error(int numero) {
    // Only the first "%d" is replaced. With number 7, "Bad reply %d." becomes "Bad reply 7.", and
    // a translation without the mark, "Bad reply", becomes "Bad reply 7", so the number is shown
    // either way.
    std::string t = TextoH(kTextoDanyado);
    const size_t at = t.find("%d");
    if (at != std::string::npos)
        t.replace(at, 2, std::to_string(numero));
    else
        t += " " + std::to_string(numero);
    return t;
}

// Builds the address for both requests: the list of kinds, with kTipoLista, and the files of one
// kind, with the kind chosen. The random text is drawn anew on each call, so two requests for the
// same kind differ.
std::string Url_Demo(const char* tipo) {
    DString dispositivo, aleatorio;
    GetDeviceId(dispositivo);
    Rand::RandomText(aleatorio, kCaracteresAleatorios);
    return std::string(GetUrlOrvanWeb(kUrlDatosDemo).c_str()) +
           Parametros_Demo(GetVersionNumber(), int(Config().num_idioma), tipo, dispositivo.c_str(), aleatorio.c_str());
}

// A folder of the settings with its macros expanded.
std::string Carpeta_Ajuste(const DString& carpeta) {
    // The macros are expanded in a copy, so the setting itself keeps them.
    TStringNomFitx f(carpeta.c_str());
    Config().Decodifica_MacrosOrvandal(f);
    return f.c_str();
}

struct TDescargaFicheros {
    std::string tipo;
    std::string error; // the failed files' texts, each followed by a blank
    bool parado = false;
};

// The slow process behind Descarga_Datos_Demo: it asks for the file list of one kind, then fetches
// the files one by one. An unusable list or a stop by the user ends it at once; a file that fails
// is noted and the loop goes on with the next. False therefore does not mean that nothing was
// stored.
bool Descarga_Ficheros(void* argumento, DString& error, TMonitorProc* monitor) {
    auto* d = static_cast<TDescargaFicheros*>(argumento);
    DString respuesta;
    if (!PideHttpVisor(Url_Demo(d->tipo.c_str()), nullptr, respuesta, error, monitor)) return false;
    const std::string texto(respuesta.c_str(), std::min<size_t>(size_t(respuesta.strlen()), kMaxRespuestaDemoData));
    std::vector<TFicheroDemo> ficheros;
    std::string error_servidor;
    bool linea_mala = false;
    const int r = Lee_Ficheros_Demo(texto, ficheros, error_servidor, linea_mala);
    // A negative result means the server sent its own error text, shown as it came. A positive one
    // is the number of the fault found in the reply; it goes into the language text, and the whole
    // reply is logged with it.
    if (r < 0) {
        error = error_servidor.c_str();
        return false;
    }
    if (r > 0) {
        error = Texto_Error(r).c_str();
        RegistraComun((std::string(error.c_str()) + ">>>" + texto).c_str(), true);
        return false;
    }
    // A bad line does not fail the download by itself: its text goes first in the message that is
    // given if a file fails too.
    if (linea_mala) d->error = Texto_Error(kErrorDemoLineaFichero) + " ";
    TMonitorProc::Start(monitor, int64_t(ficheros.size()));
    bool ok = true;
    for (const TFicheroDemo& f : ficheros) {
        if (TMonitorProc::HayStop(monitor)) {
            d->parado = true;
            error = TextoEDemoData(kTextoParado);
            return false;
        }
        // Counted before the folder is chosen, so entries passed over also move the progress: with
        // 5 entries, 2 of them passed over, it still reaches 5.
        TMonitorProc::Incre(monitor, 1);
        std::string sub;
        std::string carpeta;
        switch (Carpeta_Demo(f.ruta, sub)) {
        case TCarpetaDemo::kMapas:
            carpeta = Carpeta_Ajuste(Config().Maps2.Carpeta(0));
            break;
        case TCarpetaDemo::kRadares:
            carpeta = Carpeta_Ajuste(Config().SpeedCams.d_str());
            break;
        case TCarpetaDemo::kDatos:
            carpeta = Carpeta_Ajuste(Config().Data.Carpeta(0));
            break;
        case TCarpetaDemo::kNinguna:
            continue; // outside the table: passed over, not counted
        }
        // Without this, an empty folder setting would turn the destination into "/" plus the name,
        // at the root of the file system.
        if (carpeta.empty()) continue;
        if (!Nombre_Fichero_Demo_Valido(f.nombre)) {
            RegistraComun((std::string("Error downloading demo file: ") + f.direccion + " => " + kErrorNombre).c_str(),
                          true);
            d->error += std::string(kErrorNombre) + f.nombre + " ";
            ok = false;
            continue;
        }
        if (!sub.empty()) carpeta += "/" + sub;
        orvan_platform::MakeFolders(carpeta.c_str());
        const std::string destino = carpeta + "/" + f.nombre;
        if (monitor) monitor->texto = (std::string(TextoEDemoData(kTextoFichero)) + " " + f.nombre).c_str();
        DString nada, e;
        if (!PideHttpVisor(f.direccion, destino.c_str(), nada, e, monitor)) {
            if (std::string(e.c_str()).find("404") != std::string::npos) e = kError404;
            // A stop during the transfer also makes the request fail. It is told apart here so
            // that it ends the whole process with the stop text, and is not logged as a failed
            // file.
            if (TMonitorProc::HayStop(monitor)) {
                d->parado = true;
                error = TextoEDemoData(kTextoParado);
                return false;
            }
            RegistraComun((std::string("Error downloading demo file: ") + f.direccion + " => " + e.c_str()).c_str(),
                          true);
            d->error += std::string(e.c_str()) + " ";
            ok = false;
        }
    }
    if (!ok) error = d->error.c_str();
    return ok;
}

} // namespace

// First half of the exchange: fetches the kinds and puts the question. The download starts only
// from Respuesta_Datos_Demo, once the user has answered.
void TVisorEnLinea::Lista_Datos_Demo() {
    if (!visor_.Datos()) return;
    RegistraComun(TextoH(kTextoDescarga), true);
    TPeticionHttpVisor d;
    d.url = Url_Demo(kTipoLista);
    DString error;
    if (!ServiciosFachada().Ejecuta_Proceso_Lento(PasoPeticionHttpVisor, &d, error, TextoH(kTextoDescarga),
                                                  TextoEDemoData(kTextoCaptionDemoData))) {
        visor_.Datos()->MessageBox(error.c_str(), TextoEDemoData(kTextoCaptionDemoData), MENSAJE_ERROR);
        return;
    }
    const std::string respuesta(d.respuesta.c_str(),
                                std::min<size_t>(size_t(d.respuesta.strlen()), kMaxRespuestaDemoData));
    std::vector<std::string> lineas = Lineas_Demo(respuesta);
    if (const int r = Comprueba_Lista_Demo(lineas)) {
        const std::string t = Texto_Error(r);
        RegistraComun((t + ">>>" + respuesta).c_str(), true);
        visor_.Datos()->MessageBox(t.c_str(), TextoEDemoData(kTextoCaptionDemoData), MENSAJE_ERROR);
        return;
    }
    if (!visor_.Callbacks().ask_radio) return;
    VectorS<DString> opciones(int(lineas.size()), 4);
    for (size_t i = 1; i + 1 < lineas.size(); ++i) {
        const DString t(Texto_Entrada_Demo(lineas[i]).c_str());
        opciones.Inserta(&t);
    }
    // The reply and the pending request are stored before the question is put, so an answer given
    // inside the call already finds them.
    visor_.SetTextoPeticion(respuesta.c_str());
    visor_.SetPeticionPendiente(TVisor_Orvandal_Comun::kPeticionDatosDemo, nullptr);
    visor_.Callbacks().ask_radio.funcion(visor_.Callbacks().ask_radio.app, TextoEDemoData(kTextoCaptionDemoData),
                                         TextoH(kTextoPregunta), &opciones, -1, false, nullptr);
}

bool TVisorEnLinea::Respuesta_Datos_Demo(int resultado, int indice) {
    // The index counts the options as they were built from this same reply, so the stored text is
    // read back to turn it into a kind.
    const std::string respuesta = visor_.TextoPeticion().c_str();
    // Cleared before the result is looked at, so a cancelled question leaves no request pending
    // either.
    visor_.SetPeticionPendiente(0, nullptr);
    if (resultado != 1 || !visor_.Datos()) return false;
    std::string tipo;
    if (Tipo_Elegido_Demo(respuesta, indice, tipo) != 0) {
        const std::string t = Texto_Error(kErrorDemoEleccion);
        RegistraComun((t + ">>>" + respuesta).c_str(), true);
        visor_.Datos()->MessageBox(t.c_str(), TextoEDemoData(kTextoCaptionDemoData), MENSAJE_ERROR);
        return false;
    }
    DString error;
    const bool ok = Descarga_Datos_Demo(tipo, error);
    if (!ok) visor_.Datos()->MessageBox(error.c_str(), TextoEDemoData(kTextoCaptionDemoData), MENSAJE_ERROR);
    // The maps are reloaded after a failure or a stop as well, since files fetched before it stay
    // in their folders.
    TCommandOrvandaladv recarga(COMANDA_RECARGAR_MAPAS);
    visor_.Ejecuta_Comanda(recarga);
    return ok;
}

bool TVisorEnLinea::Descarga_Datos_Demo(const std::string& tipo, DString& error) {
    TDescargaFicheros d;
    d.tipo = tipo;
    return ServiciosFachada().Ejecuta_Proceso_Lento(Descarga_Ficheros, &d, error, TextoH(kTextoDescarga),
                                                    TextoEDemoData(kTextoCaptionDemoData));
}
