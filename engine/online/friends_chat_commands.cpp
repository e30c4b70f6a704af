// The friends service the viewer holds (friends_commands.h), its conversation part: sending messages and
// objects, opening chats and expense lists, settling and deleting, attachments, pictures and badge numbers.
// User-interface thread.
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "base/file_utils.h"
#include "base/program_language.h"
#include "base/program_log.h"
#include "model/dataset/data_set.h"
#include "model/dataset/file_types_table.h"
#include "model/interfaces/shell_services.h"
#include "model/elements/element_vector.h"
#include "model/fields/field_ids.h"
#include "model/fields/field_values.h"
#include "model/interfaces/system_numbers.h"
#include "online/friend.h"
#include "online/friend_chat.h"
#include "online/friends_client.h"
#include "online/friends_commands.h"
#include "online/friends_list.h"
#include "online/http_client.h"
#include "online/social_network.h"
#include "settings/config.h"
#include "viewer/viewer.h"
#include "viewer/viewer_callbacks.h"
#include "waypoints/waypoint.h"
#include "waypoints/waypoint_list.h"

namespace {

// Object types the commands look for above an element.
constexpr TTipoObjetoGPS kTipoChat = TTipoObjetoGPS(70);
constexpr TTipoObjetoGPS kTipoBaliza = TTipoObjetoGPS(2);
// The send-to chooser's page: list flags and the title {H1013}; the object's message prompt {H1012}.
constexpr int kTextoElegirAmigo = 1013;
constexpr int kTextoMensajeObjeto = 1012;
// The chat page's title {H795}.
constexpr int kTextoChat = 795;
// The open kind of Abre_Archivo for a downloaded file.
constexpr int kAbreComoDatos = 2;
// The message kind of a file.
constexpr int kMensajeFichero = 4;
// Characters a file name of ours never holds.
constexpr const char* kNoEnNombre = "\\/:*?\"<>|";

DString Formatea1(const char* formato, const char* a, const char* b = nullptr) {
    DString out;
    const char* args[2] = {a ? a : "", b ? b : ""};
    int n = 0;
    for (const char* p = formato; *p; ++p) {
        if (p[0] == '%' && p[1] == 's' && n < 2) {
            out << args[n++];
            ++p;
        } else {
            char c[2] = {*p, 0};
            out << c;
        }
    }
    return out;
}

// The friend of an element: the element's message's friend when it is a message, else the nearest ancestor
// (or itself) that is a friend.
TFriend* AmigoDe(TElementoGPS* elemento) {
    if (!elemento) return nullptr;
    if (auto* m = dynamic_cast<TFrMessage*>(elemento)) {
        if (TFriend* f = m->Partner()) return f;
    }
    for (TElementoGPS* e = elemento; e; e = e->GetPadre())
        if (auto* f = dynamic_cast<TFriend*>(e)) return f;
    return nullptr;
}

// Whether the program opens a file of that name itself (one of the kinds its open dialog lists).
bool EsFicheroPropio(const TStringNomFitx& fichero) {
    DString filtro, extension, carpeta, carpetas, nombre;
    TVecDatosSubtipo tabla;
    int seleccionado = 0;
    if (!Datos_Tipo_Fichero(0, filtro, extension, carpeta, carpetas, nombre, false, TStringNomFitx(), tabla,
                            seleccionado))
        return false;
    return Indice_Extension(tabla, fichero, -1) >= 0;
}

// The name without the characters a file name may not hold and without control bytes ("a/b:c" gives "abc").
DString SinCaracteresEspeciales(const char* nombre) {
    std::string limpio;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(nombre ? nombre : ""); *p; ++p)
        if (*p >= 0x20 && *p != 0x7F && !std::strchr(kNoEnNombre, char(*p))) limpio += char(*p);
    if (limpio.size() > size_t(kMaxNombreAdjunto)) limpio.resize(kMaxNombreAdjunto);
    return DString(limpio.c_str());
}

// The process's private temporary folder.
std::filesystem::path CarpetaTemporal() {
    TStringNomFitx probe;
    if (!probe.SetTempFile()) return {};
    std::filesystem::path carpeta = std::filesystem::path(probe.c_str()).parent_path();
    TFitxUtils::Delete_File(probe);
    return carpeta;
}

} // namespace

// ---- Attachment names ---------------------------------------------------------------------------------------

DString NombreAdjuntoSeguro(const char* nombre) {
    if (!nombre) return DString();
    // Only the last part of a path, either separator.
    const char* base = nombre;
    for (const char* p = nombre; *p; ++p)
        if (*p == '/' || *p == '\\') base = p + 1;
    std::string limpio;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(base); *p; ++p) {
        if (*p < 0x20 || *p == 0x7F || std::strchr(kNoEnNombre, char(*p))) continue;
        limpio += char(*p);
    }
    // No leading dots (no "..", no hidden file) and no blanks or dots at the end.
    auto recorta = [](std::string& t) {
        const size_t ini = t.find_first_not_of(". ");
        t = ini == std::string::npos ? std::string() : t.substr(ini);
        while (!t.empty() && (t.back() == '.' || t.back() == ' '))
            t.pop_back();
    };
    recorta(limpio);
    if (limpio.size() > size_t(kMaxNombreAdjunto)) {
        // Cut the stem, keeping a short extension.
        const size_t punto = limpio.rfind('.');
        std::string ext = punto != std::string::npos && limpio.size() - punto <= 10 ? limpio.substr(punto) : "";
        std::string raiz = limpio.substr(0, kMaxNombreAdjunto - ext.size());
        // Never cut a UTF-8 sequence in two.
        while (!raiz.empty() && (static_cast<unsigned char>(raiz.back()) & 0xC0) == 0x80)
            raiz.pop_back();
        if (!raiz.empty() && static_cast<unsigned char>(raiz.back()) >= 0xC0) raiz.pop_back();
        // A stem of nothing but continuation bytes is gone now: what is left must not start with a dot.
        limpio = raiz + ext;
        recorta(limpio);
    }
    return DString(limpio.c_str());
}

TStringNomFitx TServicioAmigos::CarpetaDescargas() const {
    TStringNomFitx carpeta;
    if (Config().Data.Numero() > 0) carpeta.Set_Path_y_Fitx(Config().Data.Carpeta(0).c_str(), "Downloads");
    return carpeta;
}

// ---- Messages --------------------------------------------------------------------------------------------------

TElementoGPS* TServicioAmigos::EnviaMensaje(TElementoGPS* amigo, const char* texto, int tipo, const char* fichero,
                                            TElementoGPS* existente, const char* parametros, DString& error) {
    TFriends* l = Lista();
    if (!l) {
        error = kErrorSinServicio;
        return nullptr;
    }
    auto* f = dynamic_cast<TFriend*>(amigo);
    if (amigo && !f) {
        error = "No friend to send to";
        return nullptr;
    }
    const int32_t para = f ? f->mid : 0;
    TStringNomFitx ruta(fichero ? fichero : "");
    TFrMessage* m = l->SendMessage(para, texto ? texto : "", tipo, fichero && *fichero ? &ruta : nullptr, error,
                                   dynamic_cast<TFrMessage*>(existente), parametros);
    if (!m) return nullptr;
    if (f) f->GetChat();
    return m;
}

TElementoGPS* TServicioAmigos::ListaGastos(TElementoGPS* amigo, DString& error) {
    TFriend* f = AmigoDe(amigo);
    TListaGastos* g = f ? f->GetGastos() : nullptr;
    if (!g) {
        error = f ? "Click_Command_Friends_Gastos err2" : "Click_Command_Friends_Gastos err1";
        return nullptr;
    }
    f->RequestUnread(2);
    return g;
}

// ---- Chats and expenses ------------------------------------------------------------------------------------

bool TServicioAmigos::Click_Command_Friends_Chat(TElementoGPS* elemento, int parte) {
    TFriend* f = AmigoDe(elemento);
    if (!f) {
        Warning_Orvandal(kAvisoSinAmigo, "Click_Command_Friends_Chat err1", 0);
        return false;
    }
    TFriendChat* chat = f->GetChat();
    if (!chat) {
        Warning_Orvandal(kAvisoSinChat, "Click_Command_Friends_Chat err2", 0);
        return false;
    }
    DString titulo = TextoMenuAmigos(kTextoChat);
    titulo << " " << f->GetDisplayName().c_str();
    TElementoGPS* raiz = parte == 1 ? static_cast<TElementoGPS*>(&chat->expenses) : chat;
    if (auto& cb = visor_.Callbacks().listas)
        cb.funcion(cb.app, raiz, kModoListaChat, nullptr, MENU_EN_LISTA, titulo.c_str(), nullptr);
    if (chat->messages.Count() > 0) visor_.SetObjetoSeleccionado(chat->messages[chat->messages.Count() - 1], -1);
    f->RequestUnread(1);
    if (TFriends* l = Lista()) l->UpdateBadge();
    return true;
}

void TServicioAmigos::Friends_OnListClosed(TElementoGPS* amigo, int parte) {
    TFriends* l = Lista();
    auto* f = dynamic_cast<TFriend*>(amigo);
    if (!l || !f || !l->Busca_Elemento_GPS(f)) return;
    f->RequestUnread(parte);
    l->UpdateBadge();
}

void TServicioAmigos::Click_Command_Friends_Liquidar(TElementoGPS* elemento) {
    TElementoGPS* chat = elemento ? elemento->GetPadreTipo(kTipoChat) : nullptr;
    auto* f = chat ? dynamic_cast<TFriend*>(chat->GetPadre()) : nullptr;
    if (!f) return;
    char saldo[64];
    std::snprintf(saldo, sizeof saldo, "%g", double(f->saldo));
    const DString pregunta = Formatea1(kPreguntaLiquidar, f->GetDisplayName().c_str(), saldo);
    // Settling is the users' own business: nothing goes to the service.
    if (Pregunta(pregunta.c_str(), MENSAJE_SI_NO) == RESPUESTA_SI) DatosModificados(Lista(), 0);
}

void TServicioAmigos::Click_Command_Friends_DeleteMsg(TElementoGPS* elemento) {
    auto* m = dynamic_cast<TFrMessage*>(elemento);
    TFriends* l = Lista();
    if (!m || !l) return;
    DString error;
    if (l->DeleteMessage(m, error))
        DatosModificados(l, 0);
    else
        Error(error.c_str());
}

void TServicioAmigos::Click_Command_Friends_DeleteAll(TElementoGPS* elemento) {
    auto* f = dynamic_cast<TFriend*>(elemento);
    TFriends* l = Lista();
    if (!f || !l) return;
    if (Pregunta(Formatea1(kPreguntaBorrarTodo, f->GetDisplayName().c_str()).c_str(), MENSAJE_PREGUNTA_SI_NO) !=
        RESPUESTA_SI)
        return;
    DString error;
    if (l->DeleteMessages(f, error))
        DatosModificados(l, 0);
    else
        Error(error.c_str());
}

int TServicioAmigos::GetBadgeNumber(TElementoGPS* elemento, int comanda) {
    if (!elemento) return 0;
    if (auto* g = dynamic_cast<TListaGastos*>(elemento)) elemento = g->GetPadre();
    auto* chat = dynamic_cast<TFriendChat*>(elemento);
    if (!chat) return 0;
    TFriend* f = chat->GetParentFriend();
    if (!f) return 0;
    if (comanda == COMANDA_LISTA_GASTOS) return f->nmsgG;
    if (comanda == COMANDA_AMIGO_CHAT) return f->nmsgC;
    return f->nmsgC + f->nmsgG;
}

// ---- Sending objects ----------------------------------------------------------------------------------------

void TServicioAmigos::Click_Command_Friends_SendTo(TElementoGPS* elemento, const char* /*texto*/) {
    TFriends* l = Lista();
    if (!l) return;
    auto elegidor = std::make_unique<TElementoGPSvec>(false);
    // The friends and groups of the list; the own entry is not among them, nor the loading placeholder.
    for (int i = 0; i < l->friends.Count(); ++i) {
        TFriend* f = l->friends.Existe(i) ? l->friends[i] : nullptr;
        if (!f || f == &l->Myself() || f->IsLoading() || f->IsLoadError() || f->missing) continue;
        elegidor->elementos.Inserta(f);
    }
    elegidor_ = std::move(elegidor);
    espera_elemento_ = elemento;
    espera_elemento2_ = nullptr;
    PideLista(kEsperaAmigoObjeto, elegidor_.get(), kModoListaEnvio, 2, TextoMenuAmigos(kTextoElegirAmigo).c_str());
}

void TServicioAmigos::Friends_AskObjectMessage(TElementoGPS* objeto, TElementoGPS* amigo) {
    auto* f = dynamic_cast<TFriend*>(amigo);
    if (!f) return;
    DString prompt = TextoMenuAmigos(kTextoMensajeObjeto);
    prompt << f->GetDisplayName().c_str();
    PideTexto(kEsperaTextoObjeto, prompt.c_str(), "", 0, kPasoTextoObjeto, objeto, f);
}

void TServicioAmigos::Friends_SendObject(TElementoGPS* objeto, TElementoGPS* amigo, const char* texto) {
    auto* f = dynamic_cast<TFriend*>(amigo);
    if (!f || !objeto) return;
    std::unique_ptr<TBalizas> temporal;
    TStringNomFitx fichero_temporal;
    TElementoGPS* enviar = objeto;
    if (objeto->Tipo_Obj() == kTipoBaliza) {
        auto* baliza = dynamic_cast<TBaliza*>(objeto);
        DString nombre;
        objeto->Nom__Elemento(nombre);
        const DString filtrado = SinCaracteresEspeciales(nombre.c_str());
        const std::filesystem::path carpeta = CarpetaTemporal();
        std::string base = "wpt_";
        base += filtrado.c_str();
        base += ".wpt";
        fichero_temporal = TStringNomFitx((carpeta / base).string().c_str());
        temporal = std::make_unique<TBalizas>(nullptr);
        if (baliza) {
            TBaliza* copia = temporal->Anyade_Nueva();
            if (copia) copia->Copia(*baliza);
        }
        DString error;
        if (carpeta.empty() || !temporal->GravateComo(fichero_temporal, error, nullptr, "")) {
            if (error.IsEmpty()) error = "The waypoint cannot be written to a temporary file";
            Error(error.c_str());
            TFitxUtils::Delete_File(fichero_temporal);
            return;
        }
        enviar = temporal.get();
    }
    if (enviar->IsFile()) {
        const TStringNomFitx fichero = enviar == temporal.get() ? fichero_temporal : enviar->Get_Nom_Guardar_Como();
        TElementoGPS* m =
            visor_.Friends_SendMessage(f, texto ? texto : "", kMensajeFichero, fichero.c_str(), nullptr, nullptr);
        Click_Command_Friends_Chat(f, 0);
        if (m) visor_.SetObjetoSeleccionado(m, -1);
    } else {
        Error(kErrorSinFichero);
    }
    if (temporal) {
        temporal.reset();
        TFitxUtils::Delete_File(fichero_temporal);
    }
}

// ---- Attachments and pictures ------------------------------------------------------------------------------

namespace {

struct TDescarga {
    const char* url;
    const TStringNomFitx* destino;
};

bool TrabajoDescarga(void* argumento, DString& error, TMonitorProc* monitor) {
    auto* d = static_cast<TDescarga*>(argumento);
    TClienteHttp cliente("", "", 0);
    return cliente.DownloadToFile(d->url, d->destino->c_str(), &error, monitor);
}

} // namespace

bool TServicioAmigos::DescargaAdjunto(const char* url, const TStringNomFitx& destino, DString& error) {
    // Behind the progress window, which the user may cancel.
    TDescarga d{url, &destino};
    return ServiciosFachada().Ejecuta_Proceso_Lento(&TrabajoDescarga, &d, error, destino.nom_fitx_ext(), "");
}

void TServicioAmigos::Click_Command_Friends_DownloadAtach(TElementoGPS* elemento) {
    auto* m = dynamic_cast<TFrMessage*>(elemento);
    if (!m) return;
    DString direccion;
    bool es_fichero = false;
    if (!m->AttachmentOrLink(direccion, es_fichero)) return;
    // The peer names the file: only a plain name inside the download folder is kept.
    DString propuesto = m->fileName.IsEmpty() ? direccion : m->fileName;
    const DString nombre = NombreAdjuntoSeguro(propuesto.c_str());
    if (nombre.IsEmpty()) {
        Error("The attachment has no usable file name");
        return;
    }
    const TStringNomFitx carpeta = CarpetaDescargas();
    if (carpeta.strlen() == 0) {
        Error("No download folder is configured");
        return;
    }
    std::error_code ec;
    std::filesystem::create_directories(carpeta.c_str(), ec);
    TStringNomFitx destino;
    destino.Set_Path_y_Fitx(carpeta.c_str(), nombre.c_str());
    DString error;
    if (!DescargaAdjunto(direccion.c_str(), destino, error)) {
        Error(error.c_str());
        return;
    }
    // A received file is data, never a program.
    std::filesystem::permissions(destino.c_str(),
                                 std::filesystem::perms::owner_exec | std::filesystem::perms::group_exec |
                                     std::filesystem::perms::others_exec,
                                 std::filesystem::perm_options::remove, ec);
    const bool propio = EsFicheroPropio(destino);
    const DString mostrado = propio ? DString(destino.nom_fitx_ext()) : DString(destino.c_str());
    if (Pregunta(Formatea1(kPreguntaAbrir, mostrado.c_str()).c_str(), MENSAJE_SI_NO) != RESPUESTA_SI) return;
    if (propio)
        visor_.Abre_Archivo(destino.c_str(), nullptr, "", kAbreComoDatos, -1);
    else
        AbreConShell(destino);
}

void TServicioAmigos::Click_Command_Friends_ShowPicture(TElementoGPS* elemento) {
    auto* f = dynamic_cast<TFriend*>(elemento);
    if (!f || !f->picture || f->pictureFile.strlen() == 0) return;
    VistaFoto(f->pictureFile, kFotoAmigo);
}

void TServicioAmigos::Friends_OnPhotoSource(int fuente) {
    TFriends* l = Lista();
    switch (fuente) {
    case 3: {
        if (!l) return;
        TValCampo vacio;
        DString error;
        if (l->Myself().Modifica_Campo_Global2(TEnumCampo(CAMPO_FOTO_PROPIA), vacio, error))
            DatosModificados(&l->Myself(), 0);
        else
            Error(error.c_str());
        break;
    }
    case 2:
        ConnectFacebookAmigos(nullptr);
        if (Facebook_IsLinked()) Friends_SetFacebookPicture();
        break;
    case 0:
        visor_.PideFoto(1, nullptr);
        break;
    case 1:
        visor_.PideFoto(TVisor_Orvandal_Comun::kFotoFichero, nullptr);
        break;
    default:
        break;
    }
}

void TServicioAmigos::Friends_SetFacebookPicture() {
    TFriends* l = Lista();
    TZPosClient* c = l ? l->Cliente() : nullptr;
    DString direccion;
    const DString id = c ? c->MyData().facebook : DString();
    if (id.IsEmpty() || !TFacebookClient::GetPictureUrl(id, direccion)) {
        Error(kErrorFotoSocial);
        return;
    }
    TValCampo valor;
    valor.texto = direccion;
    DString error;
    if (l->Myself().Modifica_Campo_Global2(TEnumCampo(CAMPO_FOTO_PROPIA), valor, error))
        DatosModificados(&l->Myself(), 0);
    else
        Error(error.c_str());
}
