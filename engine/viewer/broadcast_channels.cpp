// Broadcast channels (command 258): the channel list of the device-services host, the user's choice
// and the start of the position broadcast on the chosen channel as the fleet's third source.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/program_language.h"
#include "base/program_log.h"
#include "model/dataset/data_set.h"
#include "model/interfaces/shell_services.h"
#include "model/dataset/data_set_neighbours.h"
#include "model/interfaces/system_numbers.h"
#include "settings/config.h"
#include "viewer/http_request_step.h"
#include "viewer/online_lists.h"
#include "viewer/viewer.h"
#include "viewer/web_addresses.h"

namespace {

// Zero-based, so 2 is the third source. The fleet is queried with this slot, while
// Conecta_Servidor_Amigos takes kTipoBroadcast; the two values only happen to be equal.
constexpr int kSlotBroadcast = 2;
constexpr int kTipoBroadcast = 2;
constexpr const char* kTituloDescarga = "Descargando lista de Canales";
constexpr const char* kPreguntaCanal = "Seleccione Canal:";
constexpr const char* kPideClave = "Enter Private channel Password";
constexpr const char* kPrefijoCanal = "X611=";
constexpr int kTextoCaption = 1;
// A channel list longer than this is no channel list.
constexpr size_t kMaxRespuesta = 1 << 20;

// Both hooks are process-wide and start null. Without a clock Ahora reads the system time; without
// a channel setter Inicia_Broadcast logs the lack and still connects.
TVisor_Orvandal_Comun::TRelojCanales g_reloj = nullptr;
TVisor_Orvandal_Comun::TFijaCanal g_fija_canal = nullptr;

const char* TextoE(int n) {
    const char* t = Texto_Idioma_Seccion("DezorOZI", n);
    return t ? t : "";
}

// Seconds, not milliseconds: an installed clock must use the same unit, since Lee_Lista_Canales
// receives either result.
int64_t Ahora() {
    if (g_reloj) return g_reloj();
    return int64_t(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
}

} // namespace

void TVisorEnLinea::SetRelojCanales(TRelojCanales reloj) {
    g_reloj = reloj;
}

void TServiciosVisor::SetFijaCanalBroadcast(TFijaCanal fija) {
    g_fija_canal = fija;
}

TServiciosVisor::TFijaCanal TServiciosVisor::FijaCanalBroadcast() {
    return g_fija_canal;
}

// Ends with a question to the user; the choice comes back through Respuesta_Canal.
void TVisorEnLinea::Canales_Broadcast() {
    if (!visor_.Callbacks().ask_radio || !visor_.Datos()) return;
    // With the source already active no list is fetched and the channel set earlier stays
    // untouched.
    if (visor_.Datos()->Flota().FuenteActiva(kSlotBroadcast)) {
        visor_.Conecta_Servidor_Amigos(kTipoBroadcast);
        visor_.Actu_Checks();
        return;
    }
    TPeticionHttpVisor p;
    p.url = GetUrlOrvanWeb(kUrlCanalesBroadcast).c_str();
    // The pw parameter is present in every request; its value stays empty when the address does
    // not admit credentials.
    p.url += "?ver=2&lang=" + std::to_string(int(Config().num_idioma)) + "&pw=";
    // The private channel's password travels only where it cannot be read on the way.
    if (Direccion_Admite_Credenciales(p.url.c_str()))
        p.url += Codifica_Valor_Url(Config().Password_Private_Channel.d_str().c_str());
    DString error;
    std::string texto_error;
    std::vector<TCanalBroadcast> canales;
    if (ServiciosFachada().Ejecuta_Proceso_Lento(PasoPeticionHttpVisor, &p, error, kTituloDescarga,
                                                 TextoE(kTextoCaption))) {
        // A longer answer is cut at 1,048,576 bytes, not refused here; Lee_Lista_Canales judges
        // what is left.
        std::string respuesta(p.respuesta.c_str(), std::min<size_t>(size_t(p.respuesta.strlen()), kMaxRespuesta));
        if (!Lee_Lista_Canales(respuesta, Ahora(), canales, texto_error)) error = texto_error.c_str();
    } else if (error.IsEmpty()) {
        error = kErrorListaCanales;
    }
    if (!error.IsEmpty()) {
        visor_.Datos()->MessageBox(error.c_str(), TextoE(kTextoCaption), MENSAJE_ERROR);
        return;
    }
    // An empty list ends quietly, so the private entry is never offered alone.
    if (canales.empty()) return;
    // Taken before the private entry is appended, so it is that entry's index: three channels give
    // 3, with options 0 to 3.
    const int privado = int(canales.size());
    canales.push_back({kIdCanalPrivado, kNombreCanalPrivado});
    VectorS<DString> opciones(int(canales.size()), 4);
    for (const TCanalBroadcast& c : canales) {
        const DString nombre(c.nombre.c_str());
        opciones.Inserta(&nombre);
    }
    // The answer carries only an index, so the ids are kept in the request text. Text and request
    // are set before the callback runs, so even an immediate answer finds them.
    visor_.SetTextoPeticion(Texto_Peticion_Canales(canales, privado).c_str());
    visor_.SetPeticionPendiente(TVisor_Orvandal_Comun::kPeticionCanal, nullptr);
    // The options are a local of this method, so the pointer is good only until it returns.
    visor_.Callbacks().ask_radio.funcion(visor_.Callbacks().ask_radio.app, TextoE(kTextoCaption), kPreguntaCanal,
                                         &opciones, -1, false, nullptr);
}

void TVisorEnLinea::Respuesta_Canal(int resultado, int indice) {
    const std::string pendiente = visor_.TextoPeticion().c_str();
    // Cleared on refusal too, and before PideTexto below registers the password request, which a
    // later clearing would wipe out.
    visor_.SetPeticionPendiente(0, nullptr);
    if (resultado != 1 || indice < 0) return;
    // count, private index, ids...
    std::vector<std::string> partes;
    size_t desde = 0;
    // Only pieces closed by a comma count: "2,1,71,-1," gives four parts, and text after the last
    // comma is dropped.
    for (size_t en; (en = pendiente.find(',', desde)) != std::string::npos; desde = en + 1)
        partes.push_back(pendiente.substr(desde, en - desde));
    if (partes.size() < 2) return;
    // Text that is not a number reads as 0, and a count of 0 rejects every index below.
    const int cuantos = std::atoi(partes[0].c_str());
    const int privado = std::atoi(partes[1].c_str());
    // Ids start at part 2. The index must fit both the stated count and the parts present: with
    // four parts, index 2 fails because 2 + 2 >= 4.
    if (indice >= cuantos || size_t(indice) + 2 >= partes.size()) return;
    // Without a text input callback the private entry goes on with its own listed id.
    if (indice == privado && visor_.Callbacks().input_text) {
        visor_.PideTexto(TVisor_Orvandal_Comun::kPeticionClaveCanal, nullptr, TextoE(kTextoCaption), kPideClave, "");
        return;
    }
    Inicia_Broadcast(partes[size_t(indice) + 2].c_str());
}

void TVisorEnLinea::Respuesta_Clave_Canal(int resultado, const char* clave) {
    visor_.SetPeticionPendiente(0, nullptr);
    if (resultado != 1) return;
    // The typed password itself serves as the channel id.
    Inicia_Broadcast(clave);
}

void TVisorEnLinea::Inicia_Broadcast(const char* canal) {
    // These two settings are changed for every start and not restored here.
    Config().AutomapasON = false;
    Config().Usar_Linea_Proa2 = 0;
    const std::string id = canal ? canal : "";
    // "71" becomes "X611=71"; a null or empty channel gives an empty text without the prefix,
    // which is still handed to the setter.
    const std::string texto = id.empty() ? std::string() : kPrefijoCanal + id;
    if (g_fija_canal)
        g_fija_canal(texto.c_str());
    else
        RegistraComun("Inicia_Broadcast: no broadcast protocol takes the channel", true);
    // Must follow the setter, so that the channel is in place before the connection starts.
    visor_.Conecta_Servidor_Amigos(kTipoBroadcast);
    visor_.Actu_Checks();
}
