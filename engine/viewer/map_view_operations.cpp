// Small operations of the map view that other parts of the viewer call (viewer.h, "Map-view operations"):
// emptying a map's tile list, the option question, the track painter's visibility test, the destination
// chooser, the photo command and the refresh after map tiles changed. The camera follow is a part of its own
// (viewer_follow.h). User-interface thread.
#include "maps/map.h"
#include "model/dataset/data_set.h"
#include "model/dataset/folder_managers.h"
#include "model/dataset/tile_lists.h"
#include "model/elements/attachments.h"
#include "model/dataset/data_set_neighbours.h"
#include "model/interfaces/dispatch_numbers.h"
#include "model/interfaces/system_numbers.h"
#include "settings/config.h"
#include "viewer/device_viewer.h"
#include "viewer/viewer.h"

namespace {

// "Select_Pintar_Track_MovingMap": of the mobiles' tracks only the current mobile's is drawn.
constexpr int kSoloTrackMovilActual = 1;
// The destination chooser's usage-event activity.
constexpr const char* kEventoIrARuta = "GoToPlaceRoute";
// The picture view's kind of a photo element.
constexpr int kModoFotoElemento = 1;

// A photo element is shown through a container of its own that holds the photo's file; other elements
// show nothing. What fails is told.
bool Muestra_Foto_Elemento(TVisor_Orvandal_Comun& visor, TElementoGPS* elemento) {
    if (elemento == nullptr || elemento->Tipo_Obj() != OBJ_FOTO) return false;
    TContenedor contenedor(elemento);
    contenedor.Anyade_Fichero(elemento->Nombre().c_str(), nullptr, 0);
    TStringNomFitx fichero = elemento->Nombre();
    DString error;
    if (visor.Muestra_Foto(&contenedor, fichero, error, "", kModoFotoElemento)) return true;
    if (!error.IsEmpty()) visor.ShowError(error.c_str());
    return false;
}

} // namespace

bool TVisor_Orvandal_Comun::Vacia_Tiles_Mapa(TElementoGPS* elemento) {
    TElementoGPS* e = elemento;
    while (e != nullptr && e->Tipo_Obj() != OBJ_MAPA)
        e = e->GetPadre();
    auto* mapa = dynamic_cast<TMapa*>(e);
    if (mapa == nullptr || mapa->TileList() == nullptr) return false;
    mapa->TileList()->Vacia();
    Datos_Modificados(mapa, 0);
    Repinta_Visor();
    return true;
}

int TVisor_Orvandal_Comun::Pregunta_Opcion(VectorS<DString>* opciones, int elegida, const char* titulo,
                                           const char* texto, bool& respondida, bool flag, TFuncEvent* continuacion) {
    const auto& cb = Callbacks().ask_radio;
    respondida = bool(cb);
    if (cb) cb.funcion(cb.app, titulo, texto, opciones, elegida, flag, continuacion);
    return 0;
}

bool TVisor_Orvandal_Comun::Ejecuta_Comanda_Operaciones(TCommandOrvandaladv& comanda) {
    if (comanda.comanda == COMANDA_IR_A_RUTA) {
        GoToPlaceRoute(false);
        return true;
    }
    if (comanda.comanda == COMANDA_VER_FOTO) {
        Muestra_Foto_Elemento(*this, comanda.elemento);
        return true;
    }
    if (comanda.comanda != COMANDA_VACIAR_TESELAS) return false;
    Vacia_Tiles_Mapa(comanda.elemento);
    return true;
}

bool TVisor_Orvandal_Comun::Pinta_Track_Visible(TElementoGPS* track) {
    if (track == nullptr) return false;
    if (Datos() != nullptr && int(Config().Select_Pintar_Track_MovingMap) == kSoloTrackMovilActual) {
        TControlFlotaBase& flota = Datos()->Flota();
        TElementoGPS* actual = flota.MovilActual();
        if (actual != nullptr && flota.MovilDeElemento(track) != nullptr) return flota.TrackDeMovil(actual) == track;
    }
    return track->IsVisible();
}

void TVisor_Orvandal_Comun::GoToPlaceRoute(bool con_balizas) {
    Reporta_Inicio_Navegacion(kEventoIrARuta);
    auto& cb = Callbacks().listas;
    if (!cb || Datos() == nullptr) return;
    TElementoGPS* rutas = &Datos()->Rutas();
    SetPeticionPendiente(kPeticionDestinoRuta, rutas);
    cb.funcion(cb.app, rutas, con_balizas ? kTipoListaDestinosConBalizas : kTipoListaDestinos, nullptr, MENU_FICHERO,
               nullptr, nullptr);
}

void TVisor_OrvandalDuvari::Refresca_Tiles() {
    indice_mapas_cargado_ = false;
    Actu_Rect_Datos(false, nullptr, 0);
    if (Datos() != nullptr) {
        TCjtoChartsBase& mapas = Datos()->Mapas();
        for (int i = 0; i < mapas.NumMapas(); ++i) {
            auto* mapa = dynamic_cast<TMapa*>(mapas.Mapa(i));
            TManagerTileList* lista = mapa != nullptr ? mapa->TileList() : nullptr;
            if (lista == nullptr) continue;
            // The tiles read before are dropped; the list takes the map's tiling again and reads anew.
            lista->Vacia();
            lista->cargado = false;
            mapa->GetTileList();
        }
    }
    IncrementaGeneracionListados();
}
