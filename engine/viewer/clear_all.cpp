// Closing everything: Clear_All and Clear_All_2 (the data set emptied, the view reset), and command 503,
// which asks about every modified file before it closes them (viewer.h).

#include "viewer/viewer.h"

#include "base/busy_indicator.h"
#include "base/program_log.h"
#include "model/dataset/data_set.h"
#include "model/dataset/data_set_neighbours.h"
#include "settings/config.h"
#include "tracks/track_collections.h"
#include "tracks/tracks.h"
#include "viewer/device_viewer.h"
#include "viewer/map_view_context.h"

namespace {

// The fleet's GPS state code of a track replay.
constexpr int kEstadoReplayClearAll = 6;
// The text of a closing step (kind 21) that ends command 503: the whole closing runs, not only the emptying.
constexpr const char* kPasoCierreCompletoClearAll = "/closeall";

// The files command 503 closes: the maps, waypoint, track, route and POI files; a track being recorded
// stays with its mobile.
void ArchivosAbiertosClearAll(TDatos_Orvandal* datos, TVectorElementosGPS& lista) {
    if (!datos) return;
    for (int i = 0; i < datos->Mapas().NumMapas(); ++i)
        if (TElementoGPS* m = datos->Mapas().Mapa(i); m && m->IsFile()) lista.Inserta(m);
    for (TListaFicheros* coleccion : {&datos->Balizas(), &datos->Tracks(), &datos->Rutas(), &datos->POIs()})
        for (int i = 0; i < coleccion->Count(); ++i) {
            TElementoGPS* e = (*coleccion)[i];
            if (!e || !e->IsFile()) continue;
            if (auto* t = dynamic_cast<TTrack*>(e); t && t->Es_Grabacion()) continue;
            lista.Inserta(e);
        }
}

} // namespace

void TVisor_Orvandal_Comun::Clear_All(bool apagando) {
    bool vivo = false;
    if (datos_) {
        TControlFlotaBase& flota = datos_->Flota();
        // A live position outside a replay stops, unless it is to run from the start anyway.
        if (flota.EsActivo() && !flota.AnimacionActiva() && flota.EstadoGPS() != kEstadoReplayClearAll) {
            if (!Config().ActivateMovingMap_at_Start) {
                // Every source stops (the friends' positions with them) and the mobiles go.
                flota.ParaFuente(-1);
                flota.Vacia();
            }
            vivo = true;
        }
    }
    seleccion_.Limpia();
    vista_.Limpia();
    SetPeticionPendiente(0, nullptr, nullptr);
    Clear_All_2(apagando);
    if (vivo && !apagando) {
        Datos_Modificados(nullptr, 0);
        Para_Calculos_Ruta();
    }
}

void TVisor_Orvandal_Comun::Clear_All_2(bool apagando) {
    RegistraComun("Clear_All_2", true);
    if (datos_) {
        TControlFlotaBase& flota = datos_->Flota();
        if (apagando) flota.ParaTiempoReal(-1, 0);
        datos_->Elementos().Vacia(true);
        // The fleet writes the tracks its mobiles record before it lets them go.
        flota.Vacia();
        if (auto* tracks = dynamic_cast<TVecVuelos*>(&datos_->Tracks())) tracks->Elimina_Tracks_Vivos();
        if (apagando && Config().Cargar_Ultimos_Objetos) {
            DString error;
            if (!Guarda_Workspace(FicheroWorkspaceViewer().c_str(), error) && !error.IsEmpty())
                Warning_Orvandal(kWarningWorkspace, error.c_str(), 1);
        }
    }
    IDC_Orvandal* dc = ContextoMapa();
    if (dc) {
        dc->BorraProyeccion();
        chart_vacia_ = TChartVacia();
    }
    if (datos_) {
        TRelojTierra reloj;
        datos_->Mapas().Vacia();
        datos_->Balizas().Vacia();
        datos_->Rutas().Vacia();
        datos_->Tracks().Vacia();
        datos_->Relieves().Vacia();
        datos_->Mapas().Sincroniza_Relieves();
        if (TElementoGPS* remoto = datos_->RemoteData()) remoto->Vacia();
        datos_->Conjuntos().Vacia();
    }
    proximidad_ = nullptr;
    lista_proximidad_.clear();
    // At the end of the program and while files are being opened the view is neither refitted nor told.
    if (apagando || AbriendoFicheros() || destruyendo_) return;
    if (dc) {
        Actu_Rect_Datos(false, nullptr, 0);
        Antes_Ajuste_Vista();
        dc->OnScaleChanged(-1.0);
        dc->CallHooks(3);
    }
    Repinta_Visor();
}

// ---- Command 503 -----------------------------------------------------------------------------------

void TVisor_Orvandal_Comun::Ficheros_Modificados(TVectorElementosGPS& lista) {
    if (!datos_) return;
    datos_->Guarda_Elementos_autoguardar();
    TVectorElementosGPS todos(10, 10, false);
    datos_->GetElemParaGuardar(todos);
    for (int i = 0; i < todos.Count(); ++i)
        if (todos[i] && todos[i]->Modificado()) lista.Inserta(todos[i]);
}

void TVisor_Orvandal_Comun::Cierra_Todo() {
    TVectorElementosGPS lista(10, 10, false);
    ArchivosAbiertosClearAll(Datos(), lista);
    for (int i = lista.Count() - 1; i >= 0; --i)
        if (!lista[i]->Modificado()) {
            TElementoGPS* archivo = lista[i];
            lista.Extrae(i);
            Elimina_Objeto(archivo, nullptr, false);
        }
    if (lista.Count() == 0) {
        Cierra_Todo_Final();
    } else {
        // The stack runs from its top: the closing waits below the questions, the first file on top.
        Empuja_Paso_Dialogo(kPasoCierraTodo, nullptr, kPasoCierreCompletoClearAll);
        for (int i = lista.Count() - 1; i >= 0; --i)
            Empuja_Paso_Dialogo(kPeticionGuardarCerrar, lista[i], "");
        Continua_Pila_Dialogos();
    }
    Actu_Checks();
}

void TVisor_Orvandal_Comun::Cierra_Todo_Final() {
    Clear_All(false);
    Actu_Checks();
}

bool TVisor_Orvandal_Comun::Paso_Cierre_Completo(const DString& texto) {
    return texto == kPasoCierreCompletoClearAll;
}

// ---- The device viewer ----------------------------------------------------------------------------

void TVisor_OrvandalDuvari::Cierra_Todo_Final() {
    Clear_All(false);
    SetEstado(0);
    Repinta(1, 0);
    Repinta(1, 0);
    TVisor_Orvandal_Comun::Actu_Rect_Datos(true, nullptr, 0);
}

void TVisor_OrvandalDuvari::Para_Calculos_Ruta() {
    if (TPasosPosicionViva* pasos = PasosPosicionViva()) pasos->Para_Calculos_Ruta();
}
