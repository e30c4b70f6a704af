// The map viewer core's command entry, selection and map tile switch (viewer.h). The friends commands
// are in viewer_friends.cpp.

#include "viewer/viewer.h"

#include "viewer/camera_flight.h"
#include "viewer/data_tree.h"
#include "viewer/map_view_context.h"

#include <atomic>
#include <cstring>

#include "base/program_log.h"
#include "maps/map.h"
#include "model/dataset/data_set.h"
#include "model/elements/element.h"
#include "model/elements/element_root.h"
#include "model/interfaces/shell_services.h"
#include "model/interfaces/system_numbers.h"
#include "model/dataset/tile_lists.h"
#include "base/program_language.h"
#include "settings/config.h"

namespace {

std::atomic<TVisor_Orvandal_Comun*> g_viewer_actual{nullptr};
// The text that asks for no error to be shown; the prefix that shows a text as information.
constexpr const char* kSinError = "noerror";
constexpr char kPrefijoInformacion = '@';

} // namespace

TVisor_Orvandal_Comun::TVisor_Orvandal_Comun(TDatos_Orvandal* datos) : TElementoGPS(OBJ_VISOR, nullptr), datos_(datos) {
    g_viewer_actual.store(this);
}

TVisor_Orvandal_Comun::~TVisor_Orvandal_Comun() {
    // The online clients go first: the social-network element tells its parent, the viewer, that it dies.
    elemento_social.reset();
    cuenta_web.reset();
    cliente_nube.reset();
    // The data tree's placeholders go first: their workers stop posting to this viewer. They leave the
    // list before they die, so that their own death notices find it without them.
    std::vector<std::unique_ptr<TElementoGPSLoading>> cargas = std::move(cargas_);
    cargas_.clear();
    cargas.clear();
    preguntas_.Vacia_Pila_Dialogos();
    // The profiles tell the viewer they die while it is still whole.
    perfiles_.Libera_Lista();
    destruyendo_ = true;
    // A viewer that is gone must not be reached through the process-wide pointer.
    TVisor_Orvandal_Comun* yo = this;
    g_viewer_actual.compare_exchange_strong(yo, nullptr);
}

TVisor_Orvandal_Comun* TVisor_Orvandal_Comun::Viewer_Actual() {
    return g_viewer_actual.load();
}

void TVisor_Orvandal_Comun::SetDatos(TDatos_Orvandal* datos) {
    datos_ = datos;
    seleccion_.Suelta_Datos();
}

// ---- The root of the element trees ----------------------------------------------------------------

bool TVisor_Orvandal_Comun::GarbageDelete(TElementoGPS* elemento) {
    return datos_ ? datos_->Aparca(elemento) : false;
}

void TVisor_Orvandal_Comun::Destroying(TElementoGPS* elemento) {
    if (!elemento) return;
    TElementoGPS** palabras[] = {&proximidad_, &elemento_navegacion_};
    seleccion_.Olvida(elemento);
    for (TElementoGPS** p : palabras)
        if (*p == elemento) *p = nullptr;
    vista_.Olvida(elemento);
    // The pending request, the steps and the loads that wait for an answer must find no element that died
    // meanwhile.
    preguntas_.Olvida(elemento);
    for (const auto& c : cargas_)
        c->Token()->Olvida(elemento);
    std::erase(lista_proximidad_, elemento);
}

void TVisor_Orvandal_Comun::Post_DatosModificados(TElementoGPS* /*elemento*/, EFlgaDatosModificados /*tipo*/) {}

// ---- Errors for the user --------------------------------------------------------------------------

void TVisor_Orvandal_Comun::ShowError_Diferido(const char* texto, bool ignora) {
    if (ignora) return;
    {
        std::lock_guard<std::mutex> g(mutex_errores_);
        errores_diferidos_.emplace_back(texto ? texto : "");
    }
    PostExecuteF(&TVisor_Orvandal_Comun::Muestra_Error_Diferido, nullptr, 0);
}

int TVisor_Orvandal_Comun::ErroresDiferidosPendientes() const {
    std::lock_guard<std::mutex> g(mutex_errores_);
    return static_cast<int>(errores_diferidos_.size());
}

void TVisor_Orvandal_Comun::Muestra_Error_Diferido(void*) {
    DString texto;
    {
        std::lock_guard<std::mutex> g(mutex_errores_);
        if (errores_diferidos_.empty()) return;
        texto = errores_diferidos_.front();
        errores_diferidos_.pop_front();
    }
    // A message box runs its own loop, which may run this call again: that text is dropped.
    if (mostrando_error_diferido_) return;
    mostrando_error_diferido_ = true;
    ShowError(texto.c_str());
    mostrando_error_diferido_ = false;
}

bool TVisor_Orvandal_Comun::Comanda_Marcada(int comanda) const {
    if (comanda == COMANDA_TESELAS_MAPA) return Config().Draw_Map_File_Tiles;
    return false;
}

void TVisor_Orvandal_Comun::ShowError(const char* texto) {
    if (!texto || !*texto) {
        Warning_Orvandal(kWarningErrorVacio, "TVisor_Orvandal_Comun::ShowError => mensaje VACIO", 0);
        return;
    }
    if (std::strcmp(texto, kSinError) == 0) return;
    const bool informacion = texto[0] == kPrefijoInformacion;
    const char* mostrado = informacion ? texto + 1 : texto;
    const char* titulo = IdiomaGPS().gps[kTextoTituloMensajes].c_str();
    const uint32_t estilo = informacion ? MENSAJE_INFORMACION : MENSAJE_ERROR;
    // The data set's message path: the program's box when it registered one, else the system's.
    if (datos_)
        datos_->MessageBox(mostrado, titulo, estilo);
    else
        ServiciosFachada().MensajeUsuario(mostrado, titulo, estilo);
}

void TVisor_Orvandal_Comun::Notifica(TElementoGPS* elemento) {
    const auto tipo = static_cast<EFlgaDatosModificados>(0);
    if (elemento)
        elemento->Post_DatosModificados(elemento, tipo);
    else if (TVisorRaiz* raiz = GetVisorRaiz())
        raiz->Post_DatosModificados(nullptr, tipo);
}

TElementoGPS* TVisor_Orvandal_Comun::Amigos() const {
    return datos_ ? datos_->Friends() : nullptr;
}

void TVisor_Orvandal_Comun::Dibuja_Tiles_Mapa(TElementoGPS* elemento, int modo) {
    TElementoGPS* mapa = elemento ? elemento->GetPadreTipo(OBJ_MAPA) : nullptr;
    if (!mapa) return;
    auto* propio = dynamic_cast<TMapa*>(mapa);
    if (modo == kTilesDelMapa) {
        if (propio) propio->opcion_pintado = 1;
    } else if (modo == -1) {
        Config().Draw_Map_File_Tiles = !Config().Draw_Map_File_Tiles;
    } else {
        Config().Draw_Map_File_Tiles = modo != 0;
    }
    if (!Config().Draw_Map_File_Tiles && !(propio && propio->opcion_pintado)) {
        Repinta_Visor();
        return;
    }
    // The map whose tiles are drawn is the one in front, shown where the view is.
    Activa_Mapa_Vista(mapa);
    Mapa_Al_Frente(mapa);
    // The map lists its tile list among its children; the list reads its entries once.
    TVectorElementosGPS hijos;
    mapa->ObtenHijos_Adv(hijos, nullptr);
    for (int i = 0; i < hijos.Count(); ++i)
        if (auto* lista = dynamic_cast<TManagerTileList*>(hijos[i])) lista->Carga_Tiles(nullptr);
    Repinta_Visor();
}
