// The engine interface object: construction, the handshake, the warning receiver, the plug-ins, the
// storage-card notice, the close and the shutdown (engine_interface.h). The start-up stages are in
// engine_startup.cpp.
#include "facade/engine_interface.h"

#include <atomic>
#include <mutex>

#include "base/buffered_file.h"
#include "base/codepages.h"
#include "base/deferred_calls.h"
#include "base/dstring.h"
#include "base/file_search.h"
#include "base/known_folders.h"
#include "base/pack_file.h"
#include "base/program_language.h"
#include "base/program_log.h"
#include "base/progress_monitor.h"
#include "facade/command_lists.h"
#include "base/system_helpers.h"
#include "base/threads_jobs.h"
#include "facade/backlight_keeper.h"
#include "facade/engine_interface_internal.h"
#include "facade/program_log_gps.h"
#include "facade/single_instance.h"
#include "facade/slow_processes.h"
#include "facade/upper_layers.h"
#include "geodesy/projection.h"
#include "geodesy/units.h"
#include "graphics/idc.h"
#include "graphics/symbol_cache.h"
#include "maps/map_plugins.h"
#include "model/dataset/device_id.h"
#include "model/dataset/gps_events.h"
#include "model/elements/element_lifetime.h"
#include "model/fields/field_properties.h"
#include "model/fields/sound_queue.h"
#include "model/interfaces/shell_services.h"
#include "platform/system_services.h"
#include "layers/layer_set.h"

namespace {

std::atomic<TOrvandalEngineInterface*> g_instancia{nullptr};

// The viewer that warnings go to: set while it lives, under the lock, so that a warning from another
// thread never reaches a viewer being deleted.
std::mutex g_mutex_avisos;
TVisor_Orvandal_Comun* g_visor_avisos = nullptr;

// What the data elements ask of the facade: slow processes with the program's progress window, and
// questions through the data set's message box.
class TServiciosMotor : public TServiciosFachada {
public:
    bool Ejecuta_Proceso_Lento(TFuncProcesoLento funcion, void* argumento, DString& error, const char* progreso,
                               const char* titulo) override {
        return ::Ejecuta_Proceso_Lento(funcion, argumento, error, titulo, progreso, true);
    }
    int MensajeUsuario(const char* texto, const char* titulo, uint32_t botones) override {
        TOrvandalEngineInterface* m = g_instancia.load();
        if (m && m->Datos()) return m->Datos()->MessageBox(texto, titulo, botones);
        return TServiciosFachada::MensajeUsuario(texto, titulo, botones);
    }
};
TServiciosMotor g_servicios;

} // namespace

namespace facade_internal {

void RegistraServicios() {
    SetServiciosFachada(&g_servicios);
}

void SetVisorAvisos(TVisor_Orvandal_Comun* visor) {
    std::lock_guard<std::mutex> g(g_mutex_avisos);
    g_visor_avisos = visor;
}

} // namespace facade_internal

int32_t CalcMaskDefineC() {
    return TOrvandalEngineInterface::kMaskDefineC;
}

TOrvandalEngineInterface::TOrvandalEngineInterface() : config_(&Config()) {
    g_instancia.store(this);
    tamanyos_.datos = sizeof(TDatos_Orvandal);
    tamanyos_.visor = sizeof(TVisor_OrvandalDuvari);
    tamanyos_.interfaz = sizeof(TOrvandalEngineInterface);
    tamanyos_.temps_utc = sizeof(TTempsUTC);
    tamanyos_.config = sizeof(TConfig);
    if (!Warning_Orvandal_GetReceiver()) {
        Warning_Orvandal_SetReceiver(&sdOnWarningRel, this);
        registro_avisos_ = true;
    }
}

TOrvandalEngineInterface* TOrvandalEngineInterface::Instancia() {
    return g_instancia.load();
}

void TOrvandalEngineInterface::sdOnWarningRel(void* /*usuario*/, int /*codigo*/, const char* texto, int tipo) {
    if (tipo) return;
    // Before the viewer exists and after it is gone, Warning_Orvandal's log line is all there is.
    std::lock_guard<std::mutex> g(g_mutex_avisos);
    if (g_visor_avisos) g_visor_avisos->ShowError_Diferido(texto, false);
}

bool TOrvandalEngineInterface::Comprueba_Inicializa(const TTamanyosInterfaz& llamante, int32_t mascara,
                                                    const char* version, const char* build, DString& error) {
    struct Item {
        const char* nombre;
        uint32_t motor, llamante;
    };
    const Item items[] = {{"datos: ", tamanyos_.datos, llamante.datos},
                          {"visor: ", tamanyos_.visor, llamante.visor},
                          {"engineinterface: ", tamanyos_.interfaz, llamante.interfaz},
                          {"temps utc: ", tamanyos_.temps_utc, llamante.temps_utc},
                          {"config: ", tamanyos_.config, llamante.config}};
    DString linea("Error sizeof dll ");
    bool difiere = false;
    for (const Item& i : items) {
        if (i.motor == i.llamante) continue;
        difiere = true;
        linea << i.nombre << int64_t(i.motor) << ":" << int64_t(i.llamante);
    }
    const int32_t propia = CalcMaskDefineC();
    if (mascara != propia) {
        difiere = true;
        linea << "mask 1:" << mascara << " 2: " << propia;
    }
    if (difiere) {
        RegistraComun(linea.c_str(), true);
        error = "sizeof error dll";
        return false;
    }
    if (!version || DString(GetVersionAppDll()) != version) {
        error = "Incorrect dll-exe versions. Version";
        return false;
    }
    if (!build || DString(GetBuildNumberDll()) != build) {
        error = "Incorrect dll-exe versions. Build ";
        return false;
    }
    return Inicializa1(error);
}

void TOrvandalEngineInterface::InitPlugIns() {
    DString error;
    TListaMapasPlugIn::Inst().Init(error);
    if (error.IsEmpty()) return;
    MessageBoxStr(nullptr, error.c_str(), IdiomaGPS().gps[kTextoTituloMensajes].c_str(), MENSAJE_ERROR);
}

void TOrvandalEngineInterface::InicializaHWSettings() {
    if (!visor_) return;
    for (int c : {COMANDA_HW_BATERIA, COMANDA_HW_RETROILUMINACION}) {
        TCommandOrvandaladv comanda(c);
        visor_->ExecuteCommand(comanda);
    }
}

void TOrvandalEngineInterface::SD_Changed(bool quitada) {
    DString s("TOrvandalEngineInterface::SD_Changed ");
    s << (quitada ? 1 : 0);
    RegistraComun(s.c_str(), true);
    if (!datos_ || !visor_) return;
    datos_->Vacia_Listas_Carpetas();
    if (quitada) {
        datos_->Quita_Ficheros_Perdidos();
        return;
    }
    visor_->Reindexa_Tras_Tarjeta(kEsperaTarjetaMs);
}

bool TOrvandalEngineInterface::MensajeMotor(uint32_t mensaje, uint64_t wparam, int64_t lparam, bool& vista_cambiada) {
    vista_cambiada = false;
    if (mensaje != WM_POSTIEMPOREAL) return false;
    if (!visor_) return true;
    const int tipo = int(wparam);
    intptr_t dato = intptr_t(lparam);
    // A status record stays the window queue's until its next message is taken (a message box shown for
    // it takes one); the viewer takes over and frees a record of its own.
    if (tipo == int(kTiempoRealEstado) && dato != 0)
        dato = reinterpret_cast<intptr_t>(new TMensajeEstadoGPS(*reinterpret_cast<const TMensajeEstadoGPS*>(dato)));
    vista_cambiada = visor_->MsgTiempoReal(tipo, dato) != 0;
    return true;
}

void TOrvandalEngineInterface::Close(int /*no_usado*/) {
    config_->ReengancharConElAnterior = false;
    config_->Flush();
    TBacklightKeeper::Inst().KeepOn(false);
}

TOrvandalEngineInterface::~TOrvandalEngineInterface() {
    // Warnings from now on are only logged.
    facade_internal::SetVisorAvisos(nullptr);
    if (registro_avisos_ && Warning_Orvandal_GetReceiver() == &sdOnWarningRel)
        Warning_Orvandal_SetReceiver(nullptr, nullptr);

    if (&ServiciosFachada() == &g_servicios) SetServiciosFachada(nullptr);
    Libera_Instancia_Unica();
    facade_internal::ParaVigilanteTarjetas();
    EtapasCapasSuperiores().borra_descargas();
    // The start-up thread loads into the data set: it ends (or is given up on) before the data set goes.
    if (visor_) visor_->Libera_Thread_Arranque();
    // The routing thread of the itinerary reads the viewer's maps: it ends before they go.
    planificador_.reset();
    TListaMapasPlugIn::Inst().DescargaTodos();
    delete datos_;
    datos_ = nullptr;
    delete visor_;
    visor_ = nullptr;
    // Nothing plays any more; a sound still playing keeps its thread until it ends.
    TerminaPitidos();
    if (recursos_) orvan_platform::FreeLibraryModule(recursos_);

    // Language texts handed to the lower folders are no longer served.
    SetTextosUnidades(nullptr);
    SetTextosProyecciones(nullptr);
    Borra_CamposXML();
    TCapasPolilineasGlobal::Destruye();
    TElementoGPS_Singleton::Borra_Singletons();
    Borra_Listas_Comandas();
    VaciaDeviceId();
    Borra_Ficheros_Temporales();
    TArchivoMultipleRead::DeleteGlobals();
    TGestorCodepages::DeleteGlobals();
    CacheBMP::DeleteGlobals();
    IDC::DeleteGlobals();
    TFicheroZVK::DeleteGlobals();
    TThreadColaPost::DeleteGlobals();
    TBasePostExecute::DeleteGlobals();
    TCarpetasConocidas::DeleteGlobals();

    TOrvandalEngineInterface* yo = this;
    g_instancia.compare_exchange_strong(yo, nullptr);
    // The log goes last, then the locks every part used while logging.
    Borra_ProgramLogGPS();
    TMonitorProc::DeleteGlobals();
    TElementoGPS::DeleteGlobals();
}
