// The engine interface's start-up stages: Inicializa0 (settings, log, night vision), Inicializa2_hWnd,
// Inicializa1 (languages, datums, projections, time zone, viewer and data set, resources library) and
// Inicializa2 (windows, plug-ins, line styles, memory, online start-up). Each stage writes its step
// markers to the program log and stops at the first failure with its error text.
#include <algorithm>
#include <memory>
#include <string>

#include "base/codepages.h"
#include "base/dstring.h"
#include "base/file_utils.h"
#include "base/known_folders.h"
#include "base/program_language.h"
#include "base/program_log.h"
#include "base/system_helpers.h"
#include "base/time_values.h"
#include "base/time_zones.h"
#include "facade/backlight_keeper.h"
#include "facade/engine_interface.h"
#include "facade/engine_interface_internal.h"
#include "facade/hardware_binder.h"
#include "facade/program_log_gps.h"
#include "facade/upper_layers.h"
#include "geodesy/datums.h"
#include "geodesy/projection.h"
#include "geodesy/projection_list.h"
#include "geodesy/sun_position.h"
#include "geodesy/units.h"
#include "graphics/color_ramp.h"
#include "graphics/color.h"
#include "graphics/symbol_cache.h"
#include "maps/map_plugins.h"
#include "platform/card_watch.h"
#include "platform/file_ops.h"
#include "platform/known_folders_platform.h"
#include "platform/system_services.h"
#include "platform/ui_message_queue.h"
#include "viewer/default_profiles.h"

namespace {

// The hardware abstraction library of the program folder, and its optional start-up entry.
constexpr const char* kFicheroZonas = "timezones.dat";
// Language texts from the start of the file: the two extra arguments of the load are not used here.
constexpr int kSinVariante = -1;

orvan_platform::ColaMensajesUI* g_ventana_principal = nullptr;
void* g_instancia_programa = nullptr;

void LectorMemoriaSistema(uint64_t& virtual_disponible, uint64_t& fisica_disponible) {
    virtual_disponible = orvan_platform::AvailableVirtualMemory();
    fisica_disponible = orvan_platform::AvailablePhysicalMemory();
}
TOrvandalEngineInterface::TLectorMemoria g_lector_memoria = &LectorMemoriaSistema;

void Marca(const char* texto) {
    RegistraComun(texto, true);
}

// Loads a library of the program folder; null when it cannot be.
void* CargaDeCarpetaPrograma(const char* nombre) {
    DString ruta = TCarpetasConocidas::Busca_Path_Exe();
    ruta << "/" << nombre;
    return LoadLibraryStr(ruta.c_str());
}

std::unique_ptr<orvan_platform::VigilanteTarjetas> g_vigilante;

} // namespace

namespace facade_internal {

void IniciaVigilanteTarjetas() {
    if (g_vigilante) return;
    g_vigilante = std::make_unique<orvan_platform::VigilanteTarjetas>();
    if (!g_vigilante->Inicia(g_ventana_principal ? g_ventana_principal : &orvan_platform::ColaVentanaPrincipal()))
        RegistraComun("The watch of the storage cards could not start", true);
}

void ParaVigilanteTarjetas() {
    g_vigilante.reset();
}

} // namespace facade_internal

void facade_internal::LeeMemoria(uint64_t& virtual_disponible, uint64_t& fisica_disponible) {
    g_lector_memoria(virtual_disponible, fisica_disponible);
}

void TOrvandalEngineInterface::SetLectorMemoria(TLectorMemoria lector) {
    g_lector_memoria = lector ? lector : &LectorMemoriaSistema;
}

// ---- Inicializa0 --------------------------------------------------------------------------------

void TOrvandalEngineInterface::Inicializa0() {
    SetProgramDefaultCodepage(config_->codepage_textos);
    if (TRegistraGPS* log = ProgramLogGPS()) log->Inicia();
    Marca(GetVersionAppDll());
    config_->Init();
    if (TRegistraGPS* log = ProgramLogGPS(); log && config_->Mode_Verbosity_Logs > kVerbosidadNormal)
        log->maxSize = kMaxLogVerboso;
    config_->HardwareOSupdate = false;
    config_->Flush();
    if (config_->Vision_Nocturna__Auto) Vision_Nocturna_Automatica();
    Marca("Inicializa0-fin");
}

void TOrvandalEngineInterface::Vision_Nocturna_Automatica() {
    TTempsUTC ahora;
    ahora.Set_Ahora();
    if (ahora.anyo <= kAnyoRelojSinPoner) {
        // The clock was never set: the sun's position would be wrong.
        if (config_->Vision_Nocturna) config_->Vision_Nocturna = 0;
        return;
    }
    TPuntoCoord punto;
    if (!punto.Lee_String(config_->LastGPSPosition.d_str(), ",", 1)) return;
    TSunPosition sol;
    sol.calcSun(punto, ahora);
    config_->Vision_Nocturna = sol.IsSunOn(ahora) ? 0 : 1;
}

void TOrvandalEngineInterface::Inicializa2_hWnd(orvan_platform::ColaMensajesUI* ventana, void* instancia,
                                                void* ventana_app) {
    g_ventana_principal = ventana;
    g_instancia_programa = instancia;
    ventana_app_ = ventana_app;
    IdiomaGPS().Set_hWnd(ventana);
    Marca("Inicializa2_hWnd-1");
}

// ---- Inicializa1 --------------------------------------------------------------------------------

bool TOrvandalEngineInterface::Inicializa1(DString& error) {
    Marca("Inicializa1-1");
    if (config_->num_idioma < 0) config_->num_idioma = 0;

    Marca("Inicializa1-11");
    Gestor_Codepages().Carga_Codepages();

    EtapasCapasSuperiores().inicia_descargas();

    Marca("Inicializa1-2");
    // Without the hardware library the engine goes on: the entries not found are never called.
    {
        DString error_hal;
        const bool hal = TOrvanHALWrapper::Inst().Enlaza(TCarpetasConocidas::Busca_Path_Exe().c_str(), error_hal);
        if (!hal) {
            error = error_hal;
            Marca(error_hal.c_str());
        }
        TOrvanHALWrapper::Inst().Init_MSThread(hal);
    }

    bool ok = IdiomaGPS().Init2(config_->num_idioma, error, kSinVariante, kSinVariante);
    if (ok) {
        SetTextosUnidades(&Texto_Idioma_Seccion);
        SetTextosProyecciones(&Texto_Idioma_Seccion);
    }
    Marca("Inicializa1-3");
    Marca("Inicializa1-3b");
    if (ok) {
        DString e;
        const DString usuario = TCarpetasConocidas::Ret_Path_AppData();
        if (!ListaDatums().Lee(e, nullptr, usuario.c_str())) {
            error = "Error reading file DATUMSB.DAT ";
            error << e;
            ok = false;
        }
    }
    Marca("Inicializa1-3c");
    if (ok && !Proyecciones_Lista().Carga()) {
        error = "Error reading the projection list";
        ok = false;
    }
    Marca("Inicializa1-3d");
    if (!ok) {
        Marca(error.c_str());
        return false;
    }

    Marca("Inicializa1-4");
    TColoresIG::Lee_Predeterminados(config_->Basic__Colors.d_str().c_str());
    // The hypsometric ramp the reliefs are coloured with: the user's file, else the tint table.
    ColoresHipsometricos().Carga_Config();

    Marca("Inicializa1-5");
    TStringNomFitx zonas(kFicheroZonas);
    TCarpetasConocidas::Set_Path_Exe(zonas);
    if (!TFitxUtils::Existe_Fichero(zonas)) {
        error = "timezones.dat not found";
        Marca(error.c_str());
        return false;
    }
    Set_Zona_Horaria(config_->TimeZoneID);

    Marca("Inicializa1-6");
    visor_ = new TVisor_OrvandalDuvari;
    datos_ = new TDatos_Orvandal_Duvari(visor_);
    visor_->SetDatos(datos_);
    visor_->SetGuardaPantalla(&TBacklightKeeper::Inst());
    visor_->SetListaAlarmas(&Alarmas());
    datos_->Actualiza_Textos();
    facade_internal::SetVisorAvisos(visor_);
    facade_internal::RegistraServicios();

    Marca("Inicializa1-6a");
    visor_->Recarga_Perfiles();
    if (config_->SetDefaultProfiles3) {
        // A first start makes the active profile of the default list now: the start runs under its settings. The
        // others are made once the map page shows (Carga_AutoOpen2, which clears the mark; a start ended before
        // makes them at the next one). Profile files already there hold the user's own settings and are kept.
        if (CreaPerfilesDefecto(*config_, EPerfilesDefecto::kSoloActivo, false)) visor_->Recarga_Perfiles();
    }
    config_->Path_EXE = orvan_platform::RunningProgramPath().c_str();
    // The alarms' bare sound names are looked for here.
    config_->carpeta_sonidos = config_->MacroFolder(1);
    config_->carpeta_sonidos << "/symbols/sounds";

    recursos_ = CargaDeCarpetaPrograma(kLibreriaRecursos);
    if (!recursos_) {
        error = "Error loading OrvanResources.dll";
        Marca(error.c_str());
        return false;
    }
    Marca("Inicializa1-2");
    return true;
}

// ---- Inicializa2 --------------------------------------------------------------------------------

bool TOrvandalEngineInterface::Inicializa2(DString& error) {
    Marca("Inicializa2-1");
    if (datos_)
        datos_->SetEventWindow(g_ventana_principal ? g_ventana_principal : &orvan_platform::ColaVentanaPrincipal());
    if (visor_) visor_->SetWindow(ventana_app_);

    DString temp("dir temp: ");
    temp << config_->Temporal.d_str();
    Marca(temp.c_str());

    InitPlugIns();
    EtapasCapasSuperiores().llena_protocolos();
    CacheBMP::LoadLineStyles();

    if (!TListaMapasPlugIn::Inst().HayPlugInPNG()) {
        error = "Error: OrvanPlugIn_PNG file not loaded";
        Marca(error.c_str());
        return false;
    }

    Memoria_Cache_Raster();

    facade_internal::IniciaVigilanteTarjetas();
    if (config_->Use_Internet_At_Start) EtapasCapasSuperiores().internet_al_inicio(datos_);
    return true;
}

void TOrvandalEngineInterface::Memoria_Cache_Raster() {
    uint64_t virtual_disponible = 0, fisica_disponible = 0;
    g_lector_memoria(virtual_disponible, fisica_disponible);
    const uint64_t mb = std::min(virtual_disponible, fisica_disponible) >> 20;
    if (mb > kMemoriaMinimaMb) config_->Maximum_MegaRAM_Cache_Maps_v25 = static_cast<int>(mb - kMemoriaReservadaMb);
    DString s("Memory: ");
    s << int64_t(mb) << "Mb "
      << " [" << int64_t(virtual_disponible) << "," << int64_t(fisica_disponible) << "] "
      << "raster cache=" << int(config_->Maximum_MegaRAM_Cache_Maps_v25);
    Marca(s.c_str());
}
