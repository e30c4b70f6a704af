// Friend notifications (command 3221 and the push text of the start-up's automatic opening): a letter
// and a friend id say what to show of the friend: the chat (B), the friend on the map (C), its
// properties (D, E).
#include <string>

#include "base/program_language.h"
#include "base/progress_monitor.h"
#include "model/dataset/data_set.h"
#include "model/interfaces/shell_services.h"
#include "model/interfaces/system_numbers.h"
#include "viewer/online_lists.h"
#include "viewer/viewer.h"
#include "viewer/viewer_services.h"

namespace {

TVisor_Orvandal_Comun::TAmigosNotificacion* g_amigos = nullptr;
// A notification that arrives from a nested message loop while one is handled does nothing.
bool g_en_curso = false;

constexpr const char* kOpcionPreguntar = "actv=1";
// The friends service's option that prepares the list without its page.
constexpr const char* kSinPagina = "nolist";
constexpr const char* kTituloSinAmigo = "zPos_Not:";
// Language texts: {H856} waiting for the friends list, {E1} the caption.
constexpr int kTextoEspera = 856;
constexpr int kTextoCaptionFriendNotifications = 1;

const char* TextoEFriendNotifications(int n) {
    const char* t = Texto_Idioma_Seccion("DezorOZI", n);
    return t ? t : "";
}

const char* TextoHFriendNotifications(int n) {
    const char* t = Texto_Idioma_Seccion("Menu", n);
    return t ? t : "";
}

class TGuarda {
public:
    TGuarda() { g_en_curso = true; }
    ~TGuarda() { g_en_curso = false; }
    TGuarda(const TGuarda&) = delete;
    TGuarda& operator=(const TGuarda&) = delete;
};

struct TEspera {
    TVisor_Orvandal_Comun::TAmigosNotificacion* amigos;
    int32_t id;
};

} // namespace

void TServiciosVisor::SetAmigosNotificacion(TAmigosNotificacion* amigos) {
    g_amigos = amigos;
}

void TVisorEnLinea::Notificacion_Amigo(const char* texto) {
    if (g_en_curso) return;
    TGuarda guarda;
    TNotificacionAmigo n;
    if (!Lee_Notificacion_Amigo(texto ? texto : "", n)) return;
    if (!visor_.Datos()) return;
    if (!g_amigos) {
        visor_.Datos()->MessageBox(TServiciosVisor::kSinAmigosNotificacion, "", MENSAJE_ERROR);
        return;
    }
    // No friends list yet: the friends service prepares it without showing a page.
    if (!visor_.Amigos() && visor_.ServicioAmigos()) visor_.ServicioAmigos()->ShowDataTree(0, kSinPagina);
    if (!visor_.Amigos()) return;
    TElementoGPS* amigo = g_amigos->BuscaAmigo(n.id);
    if (n.letra == 'B' && amigo) {
        g_amigos->Despierta();
        if (g_amigos->ChatAbierto(amigo)) return;
    }
    if (n.opcion == kOpcionPreguntar) {
        const int r = visor_.Datos()->MessageBox(
            n.mensaje.c_str(), TextoEFriendNotifications(kTextoCaptionFriendNotifications), MENSAJE_ERROR_OK_CANCELAR);
        if (r != RESPUESTA_OK && r != RESPUESTA_SI) return;
    }
    if (!amigo) {
        TEspera espera{g_amigos, n.id};
        auto paso = [](void* a, DString&, TMonitorProc* monitor) {
            auto* e = static_cast<TEspera*>(a);
            return e->amigos->EsperaAmigo(e->id, monitor);
        };
        DString error;
        if (!ServiciosFachada().Ejecuta_Proceso_Lento(paso, &espera, error, TextoHFriendNotifications(kTextoEspera),
                                                      TextoEFriendNotifications(kTextoCaptionFriendNotifications)))
            return;
        amigo = g_amigos->BuscaAmigo(n.id);
        if (!amigo) {
            visor_.Datos()->MessageBox(("Friend id=" + std::to_string(n.id)).c_str(), kTituloSinAmigo, MENSAJE_SIMPLE);
            return;
        }
    }
    char letra = n.letra;
    if (letra == 'C' && !g_amigos->TienePosicion(amigo)) letra = 'D';
    switch (letra) {
    case 'B':
        g_amigos->AbreChat(amigo);
        break;
    case 'C':
        visor_.Zoom_To_Elemento_Ex(amigo, -1.0, 100.0, false);
        break;
    case 'D':
    case 'E':
        if (visor_.FrontEnd()) {
            DString nombre;
            amigo->Nom__Elemento(nombre);
            visor_.FrontEnd()->ShowProperties(amigo, nombre.c_str());
        }
        break;
    default:
        break;
    }
}
