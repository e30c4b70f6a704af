// The data tree's placeholder child (TElementoGPSLoading): shown under a node whose children a worker
// thread produces, while the user interface goes on. Made and deleted by the common viewer's
// Tree_Obten_Hijos and its completion (data_tree.cpp).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "base/progress_monitor.h"
#include "model/elements/element.h"
#include "viewer/viewer.h"

// What the worker shares with the placeholder and the viewer. The worker never touches the placeholder,
// the page or the node through anything else. The node's death empties `elemento` (the viewer's
// Destroying): it takes `en_uso`, which the worker holds while it asks the node, so the user-interface
// thread waits only when the very node being read dies. The viewer's death empties `visor` under
// `cerrojo` (the worker then posts nothing).
struct TTokenCargaHijos {
    std::mutex en_uso;
    std::atomic<TElementoGPS*> elemento{nullptr}; // the node; null once it died
    std::mutex cerrojo;
    TVisor_Orvandal_Comun* visor = nullptr; // where the completion is posted; null once it died
    TMonitorProc monitor;                   // progress and cancel of the load
    // The node dies: forgotten, after the worker is done with it.
    void Olvida(const TElementoGPS* nodo) {
        if (elemento.load() != nodo) return;
        std::lock_guard<std::mutex> g(en_uso);
        if (elemento.load() == nodo) elemento = nullptr;
    }
};

// The placeholder: element type 255 under the viewer's element part. Owned by the viewer from its making
// until its completion runs on the user-interface thread; its worker is deleted with it (a worker still
// running is left to its own thread, which frees it when it ends).
class TElementoGPSLoading : public TElementoGPS {
public:
    // The icon number of the placeholder.
    static constexpr int kIcono = 64;
    // Language text {H784}: its name while loading.
    static constexpr int kTextoCargando = 784;
    // The monitor's text when the worker is done.
    static constexpr const char* kTextoFin = "func_obten_hijos_th end";

    TElementoGPSLoading(TVisor_Orvandal_Comun* visor, TElementoGPS* elemento, TVisor_Orvandal_Comun::TFuncFinHijos fin,
                        void* usuario);
    ~TElementoGPSLoading() override;

    // Starts the worker; false when the system could not start it.
    bool Inicia();
    TDibIG* GetIcon(int& indice, TStringNomFitx& fichero) override;
    bool Retorna_Descripcion_Listas(DString& texto, bool bandera) override;

    // The node (null once it died).
    TElementoGPS* Elemento() const;
    TVisor_Orvandal_Comun::TFuncFinHijos fin = nullptr;
    void* usuario = nullptr;
    uint32_t inicio = 0;
    const std::shared_ptr<TTokenCargaHijos>& Token() const { return token_; }

    // Queues the viewer's completion of the load (any thread).
    static void PostFin(TVisor_Orvandal_Comun* visor, TElementoGPSLoading* carga);

private:
    std::shared_ptr<TTokenCargaHijos> token_;
    class TTrabajo;
    TTrabajo* trabajo_ = nullptr; // owned
};
