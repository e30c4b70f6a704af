// The data tree's loading of children (viewer.h: Tree_Obten_Hijos, Tree_Obten_Hijos_ClosedView; the
// placeholder of data_tree.h). The data tree page asks on the user-interface thread; a node that says its
// children are slow (CanDoObtenHijos_Adv_Delayed) gets a placeholder and a worker, and the page's end
// function runs on the user-interface thread once the worker is done, so that the page asks again.
#include "viewer/data_tree.h"

#include <algorithm>

#include "base/program_language.h"
#include "base/program_log.h"
#include "base/threads.h"
#include "base/time_values.h"

namespace {

// Loads are timed with the engine's tick (tests set its source).
uint32_t AhoraMs() {
    return GetTickCountAdv();
}

constexpr const char* kNombreHilo = "ObtenHijos";
constexpr const char* kTextoPerdida = "Error, TElementoGPSLoading no encontrado en DatosC->elemsLoading";
constexpr const char* kTextoSinPagina = "FuncObtenHijosEndArbol_A, data1=NULL";

} // namespace

// The worker: asks the node for its children (which it loads and keeps), then posts the completion.
class TElementoGPSLoading::TTrabajo : public TThreadZVK {
public:
    TTrabajo(std::shared_ptr<TTokenCargaHijos> token, TElementoGPSLoading* carga)
        : TThreadZVK(kNombreHilo), token_(std::move(token)), carga_(carga) {}

    void Run() override {
        SetCurrentThreadPriority(kBelowNormal);
        {
            std::lock_guard<std::mutex> g(token_->en_uso);
            if (TElementoGPS* nodo = token_->elemento.load()) {
                TVectorElementosGPS hijos(10, 10, false);
                TObtenHijosParams params;
                params.monitor = &token_->monitor;
                nodo->ObtenHijos_Adv(hijos, &params);
            }
        }
        token_->monitor.texto = kTextoFin;
        std::lock_guard<std::mutex> g(token_->cerrojo);
        // The placeholder's address only travels back to the viewer, which looks it up among its loads.
        if (token_->visor) PostFin(token_->visor, carga_);
    }

private:
    std::shared_ptr<TTokenCargaHijos> token_;
    TElementoGPSLoading* carga_; // compared only, never read through here
};

TElementoGPSLoading::TElementoGPSLoading(TVisor_Orvandal_Comun* visor, TElementoGPS* elemento,
                                         TVisor_Orvandal_Comun::TFuncFinHijos f, void* u)
    : TElementoGPS(OBJ_SINGLETON, visor), fin(f), usuario(u), token_(std::make_shared<TTokenCargaHijos>()) {
    token_->elemento = elemento;
    token_->visor = visor;
    SetNombre(TStringNomFitx(IdiomaGPS().menu[kTextoCargando].c_str()));
}

TElementoGPSLoading::~TElementoGPSLoading() {
    {
        std::lock_guard<std::mutex> g(token_->cerrojo);
        token_->visor = nullptr;
    }
    token_->monitor.Cancelar();
    // A worker still running is handed to its own thread by TThreadZVK's delete.
    delete trabajo_;
}

void TElementoGPSLoading::PostFin(TVisor_Orvandal_Comun* visor, TElementoGPSLoading* carga) {
    visor->PostExecuteF(&TVisor_Orvandal_Comun::Fin_Carga_Hijos, carga, 0);
}

bool TElementoGPSLoading::Inicia() {
    trabajo_ = new TTrabajo(token_, this);
    return trabajo_->Start();
}

TElementoGPS* TElementoGPSLoading::Elemento() const {
    return token_->elemento.load();
}

TDibIG* TElementoGPSLoading::GetIcon(int& indice, TStringNomFitx& /*fichero*/) {
    indice = kIcono;
    return nullptr;
}

bool TElementoGPSLoading::Retorna_Descripcion_Listas(DString& texto, bool /*bandera*/) {
    texto = token_->monitor.Texto_Proceso(true);
    return true;
}

// ---- The viewer's side -------------------------------------------------------------------------------

bool TVisor_Orvandal_Comun::Tree_Obten_Hijos(TElementoGPS* elemento, TVectorElementosGPS& hijos,
                                             TObtenHijosParams* params, TFuncFinHijos fin, void* usuario) {
    if (!elemento) return false;
    for (const auto& c : cargas_)
        if (c->Elemento() == elemento) {
            // The first request's end function and page stay in force.
            hijos.Inserta(c.get());
            return true;
        }
    if (!fin || !elemento->CanDoObtenHijos_Adv_Delayed()) {
        elemento->ObtenHijos_Adv(hijos, params);
        // The record's selection index (-1 none) picks the child to select.
        if (params && params->ultima >= 0 && params->ultima < hijos.Count())
            SetObjetoSeleccionado(hijos[params->ultima], -1, true);
        return false;
    }
    auto carga = std::make_unique<TElementoGPSLoading>(this, elemento, fin, usuario);
    carga->inicio = AhoraMs();
    TElementoGPSLoading* c = carga.get();
    cargas_.push_back(std::move(carga));
    hijos.Inserta(c);
    if (!c->Inicia()) {
        // No thread: the children are produced here, and the page still gets its end call.
        RegistraComun("Tree_Obten_Hijos: no worker thread, the children are read at once", true);
        TElementoGPSLoading::PostFin(this, c);
    }
    return true;
}

void TVisor_Orvandal_Comun::Tree_Obten_Hijos_ClosedView(void* usuario) {
    for (const auto& c : cargas_)
        if (c->usuario == usuario) c->usuario = nullptr;
}

void TVisor_Orvandal_Comun::Fin_Carga_Hijos(void* p) {
    auto it = std::find_if(cargas_.begin(), cargas_.end(), [p](const auto& c) { return c.get() == p; });
    if (it == cargas_.end()) {
        Warning_Orvandal(kWarningCargaPerdida, kTextoPerdida, 1);
        return;
    }
    std::unique_ptr<TElementoGPSLoading> carga = std::move(*it);
    cargas_.erase(it);
    TElementoGPS* elemento = carga->Elemento();
    const uint32_t dt = AhoraMs() - carga->inicio;
    if (dt > kCargaLentaMs) {
        DString texto("TElementoGPSLoading, dt=");
        texto << int(dt);
        if (elemento) {
            DString nombre;
            elemento->Nom__Elemento(nombre);
            texto << " elem= " << nombre;
        }
        Warning_Orvandal(kWarningCargaLenta, texto.c_str(), 1);
    }
    if (carga->usuario && carga->fin) {
        carga->fin(carga->usuario, elemento, 1);
    } else {
        Datos_Modificados(nullptr, 0);
        Warning_Orvandal(kWarningCargaSinPagina, kTextoSinPagina, 1);
    }
}
