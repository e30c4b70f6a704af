// The device viewer's start-up (device_viewer.h, "Start-up"): the two stages of the automatic opening that the
// program runs at start (the first in the splash page's steps, the second when the root page has loaded) and the
// start-up thread's work. Both stages run on the user-interface thread; the work runs on the start-up thread.
#include <atomic>
#include <cstring>
#include <string>

#include "base/known_folders.h"
#include "base/program_log.h"
#include "base/progress_monitor.h"
#include "maps/map_index.h"
#include "maps/map_set.h"
#include "model/dataset/data_set.h"
#include "model/interfaces/dispatch_numbers.h"
#include "platform/file_system.h"
#include "settings/config.h"
#include "viewer/default_profiles.h"
#include "viewer/device_viewer.h"
#include "viewer/navigation_targets.h"
#include "viewer/startup_thread.h"
#include "viewer/viewer_services.h"
#include "waypoints/waypoint.h"
#include "waypoints/waypoints.h"

namespace {

// "AutomapasPreference" values under which routing maps are picked automatically.
constexpr int kPreferenciaRutable1 = 7;
constexpr int kPreferenciaRutable2 = 8;
// "OffRoadOnRoadMode2" of the on-road mode, and of off-road.
constexpr int kModoEnCarretera = 1;
constexpr int kModoCampoATraves = 0;
// The stored start command's "none".
constexpr int kSinComanda = -1;
// The position source of the own mobile: the first port slot.
constexpr int kFuenteMovilPropio = 0;
// The start-up step of the language page, and its form that never shows the page.
constexpr const char* kPasoIdioma = "stepShowPageIdioma";
constexpr const char* kPasoIdiomaNunca = "stepShowPageIdioma:never";

std::atomic<TComprobacionVoz> g_comprobacion_voz{nullptr};
// The message of a start workspace that cannot be read; the file and the reader's error follow.
constexpr const char* kErrorWorkspaceIlegible =
    "Error: the start workspace could not be read, nothing of it was opened: ";

// Start parameters that begin with "/" are options, unless they begin with the absolute name of an existing
// file or folder (names of this system begin with "/" too): the text before the first " /".
bool NombraFichero(const DString& parametros) {
    std::string t = parametros.c_str();
    const size_t opciones = t.find(" /");
    if (opciones != std::string::npos) t = t.substr(0, opciones);
    return orvan_platform::PathExists(t.c_str());
}

void Registra(const char* texto) {
    RegistraComun(texto, true);
}

} // namespace

void SetComprobacionVoz(TComprobacionVoz comprobacion) {
    g_comprobacion_voz = comprobacion;
}

TComprobacionVoz ComprobacionVoz() {
    return g_comprobacion_voz;
}

DString TVisor_OrvandalDuvari::ValorPush(const char* parametros) {
    const char* p = parametros ? std::strstr(parametros, kMarcaPush) : nullptr;
    if (!p) return DString();
    p += std::strlen(kMarcaPush);
    std::string v;
    while (*p && *p != ' ' && *p != '\t')
        v += *p++;
    return DString(v.c_str());
}

bool TVisor_OrvandalDuvari::Carga_AutoOpen1(const char* parametros, int ancho, int alto, const char* navegar) {
    TConfig& c = Config();
    parametros_arranque_ = parametros ? parametros : "";
    etapa_arranque_ = 1;
    contexto_->width = float(ancho);
    contexto_->height = float(alto);

    // A named file is opened once the map page shows (Carga_AutoOpen2): a large one would hold the start back
    // for as long as it reads, with nothing on the screen. It still stands for the last workspace.
    bool abierto = false;
    fichero_arranque_ = "";
    if (!parametros_arranque_.IsEmpty() &&
        (parametros_arranque_.c_str()[0] != '/' || NombraFichero(parametros_arranque_))) {
        fichero_arranque_ = parametros_arranque_;
        abierto = true;
    }
    Comprueba_Carpetas_Datos(true);
    const int preferencia = c.AutomapasPreference;
    const bool seleccion_auto = preferencia == kPreferenciaRutable1 || preferencia == kPreferenciaRutable2;

    if (c.Cargar_Ultimos_Objetos && !abierto) {
        DString inicio = TCarpetasConocidas::Ret_Path_AppData();
        if (!inicio.IsEmpty() && !TStringNomFitx::EsSeparador(inicio.c_str()[inicio.strlen() - 1])) inicio << "/";
        inicio << kWorkspaceInicio;
        const DString fichero =
            orvan_platform::IsRegularFile(inicio.c_str()) ? inicio : DString(FicheroWorkspaceViewer().c_str());
        DString error;
        // A workspace that cannot be read is named to the user as its missing entries are, and the start goes
        // on with what else opens; the file itself is left as it is.
        if (orvan_platform::IsRegularFile(fichero.c_str()) && !Abre_Workspace(fichero.c_str(), error, nullptr, false)) {
            DString linea("Carga_AutoOpen1: ");
            linea << fichero << ": " << error;
            Registra(linea.c_str());
            DString texto(kErrorWorkspaceIlegible);
            texto << fichero << " (" << error << ")";
            ShowError(texto.c_str());
        }
        // Routing maps are picked by the routing subsystem when it is there; nothing to pick without it.
        Actu_Checks();
    }
    if (c.AutomapasON && seleccion_auto) {
        // No map in use offers road routing without the routing subsystem: the index is loaded and, with no
        // routing map to pick, the routing mode goes off-road.
        Carga_Indice_Mapas(nullptr, false, 1);
        c.OffRoadOnRoadMode2 = kModoCampoATraves;
        if (auto& cb = Callbacks().skin_changed) cb.funcion(cb.app);
    }
    if (c.Use_Active_WPT_File && Datos()) {
        // The default waypoint file is made sure of quietly: the start tells nothing about where new
        // waypoints go (that is said when one is added).
        if (auto* wpts = dynamic_cast<TVecBalizas*>(&Datos()->Balizas())) wpts->Crea_Balizas_Defecto();
        Datos()->Actu_Rect_Datos(0, 0);
    }
    const bool navega = navegar && navegar[0] && Navega_A_Direccion(navegar);
    etapa_arranque_ = 0;
    return navega;
}

void TVisor_OrvandalDuvari::Carga_AutoOpen2() {
    TConfig& c = Config();
    etapa_arranque_ = 2;
    // A first start's default profiles but the active one, left by the engine's start so that the map page came
    // sooner; the settings in effect stay as they are. Before any start-up command, which may be a profile's.
    if (c.SetDefaultProfiles3) {
        if (CreaPerfilesDefecto(c, EPerfilesDefecto::kSalvoActivo, false)) Recarga_Perfiles();
        c.SetDefaultProfiles3 = false;
    }
    // The root page's first frame calls this stage from its paint: the file opens at the next timer beat,
    // where its progress page can run.
    if (!fichero_arranque_.IsEmpty()) PostExecuteF(&TVisor_OrvandalDuvari::Abre_Fichero_Arranque, nullptr, 0);
    if (aviso_carpetas_pendiente_) {
        aviso_carpetas_pendiente_ = false;
        PostExecuteF(&TVisor_OrvandalDuvari::Aviso_Carpetas_Creadas, nullptr, 0);
    }
    // The moving map switched on: the own mobile's source (slot 0) starts reading, unless a source runs already.
    if (c.ActivateMovingMap_at_Start && Datos() && !Datos()->Flota().EsActivo()) {
        Datos()->Conmuta_Movil(0, true, nullptr, true, kFuenteMovilPropio);
        Repinta_Visor();
        Actu_Checks();
    }
    const DString push = ValorPush(parametros_arranque_.c_str());
    const bool hay_push = std::strstr(parametros_arranque_.c_str(), kMarcaPush) != nullptr;
    if ((c.GPRS_ActivateFriends_at_Start || hay_push) && c.GPRS_Sending_Config_Ok)
        Registra("Carga_AutoOpen2: the friends list is prepared by the friends service");
    if (!push.IsEmpty()) {
        DString linea("Carga_AutoOpen2: friend notification ");
        linea << push;
        Registra(linea.c_str());
    }
    int comanda = c.ExecCommand_at_Start;
    if (comanda <= kComandaUnaVez) {
        c.ExecCommand_at_Start = kSinComanda;
        comanda = -comanda;
    }
    if (comanda > 0) {
        TCommandOrvandaladv registro(comanda);
        Ejecuta_Comanda_UI(registro, false);
    }
    if (int(c.ExecCommand_at_Start) == COMANDA_SIN_THREAD_ARRANQUE) {
        etapa_arranque_ = 0;
        return;
    }
    Libera_Thread_Arranque();
    // The start-up thread reads the map index under the language loaded now.
    if (auto* indice = Datos() ? dynamic_cast<TIndiceMapas*>(&Datos()->Indice()) : nullptr) indice->PonIdiomaActual();
    thread_arranque_ = new TThreadStart(*this);
    if (!thread_arranque_->Start()) Registra("Carga_AutoOpen2: the start-up thread could not be started");
    etapa_arranque_ = 0;
}

void TVisor_OrvandalDuvari::Abre_Fichero_Arranque(void*) {
    if (fichero_arranque_.IsEmpty()) return;
    const DString fichero = fichero_arranque_;
    fichero_arranque_ = "";
    Abre_Archivo(fichero.c_str(), nullptr, "", 0, -1);
    Actu_Checks();
}

void TVisor_OrvandalDuvari::Libera_Thread_Arranque() {
    delete thread_arranque_;
    thread_arranque_ = nullptr;
}

float TVisor_OrvandalDuvari::ProgresoArranque() const {
    return thread_arranque_ ? thread_arranque_->Monitor().Porcentaje() : 100.0f;
}

void TVisor_OrvandalDuvari::Trabajo_Arranque(TMonitorProc* monitor) {
    TConfig& c = Config();
    // The voice pack of the language, unless the language page of the start-up steps comes and chooses it (a
    // start with no language page at all checks it too, or no instruction would ever be spoken). It runs
    // here, off the user-interface thread, so that unpacking it keeps no window over the pages.
    const std::string pasos = DString(c.UIPageInitialSteps6).c_str();
    if (pasos.find(kPasoIdiomaNunca) != std::string::npos || pasos.find(kPasoIdioma) == std::string::npos)
        if (TComprobacionVoz comprobacion = ComprobacionVoz()) comprobacion();
    Carga_Indice_Mapas(monitor, false, 0);
    if (TMonitorProc::HayStop(monitor)) {
        etapa_arranque_ = 0;
        return;
    }
    if (c.LoadAllMaps && Datos()) {
        // Once: the setting goes off at once, so that a start that fails on the maps does not repeat.
        c.LoadAllMaps = false;
        c.Flush();
        Carga_Indice_Mapas(monitor, true, 0);
        auto* indice = dynamic_cast<TIndiceMapas*>(&Datos()->Indice());
        const int maximo = c.MapsMaxNumber;
        int abiertos = 0;
        for (int i = 0; indice && i < indice->NumMapas() && abiertos < maximo; ++i) {
            if (TMonitorProc::HayStop(monitor)) break;
            const TStringNomFitx f = indice->FicheroMapa(i);
            if (Datos()->Mapas().Busca_Mapa_Fichero(f)) continue;
            if (Abre_Archivo_SinThread(f.c_str(), "/automaps /norecent")) ++abiertos;
        }
    }
    // The routing map of the on-road mode is the routing subsystem's to load.
    if (int(c.OffRoadOnRoadMode2) == kModoEnCarretera)
        Registra("Start-up: no routing map is loaded without the routing subsystem");
    if (TMonitorProc::HayStop(monitor)) {
        etapa_arranque_ = 0;
        return;
    }
    // Centring the view on the current mobile when no real map is loaded belongs to the live position's
    // automatic maps; without a mobile there is nothing to centre on.
    ++cargas_datos_arranque_; // the data set's start data: none of its own yet
    nmea_aceptado = true;
    // The mobile's navigation is the user-interface thread's: it is looked at there.
    PostExecuteF(&TVisor_OrvandalDuvari::Marca_Reanuda_Objetivo, nullptr, 0);
    etapa_arranque_ = 0;
}

void TVisor_OrvandalDuvari::Marca_Reanuda_Objetivo(void*) {
    TNavegacionMoviles* navegacion = NavegacionMoviles();
    TDatos_Orvandal* datos = Datos();
    if (navegacion == nullptr || datos == nullptr) return;
    TElementoGPS* movil = datos->Flota().MovilActual();
    auto* mapas = dynamic_cast<TCjtoCharts*>(&datos->Mapas());
    if (movil == nullptr || mapas == nullptr || mapas->MapaParaServicio(TCjtoCharts::kServicioRed) == nullptr) return;
    if (!navegacion->Navegando(movil) || navegacion->ElementoNavegado(movil) != nullptr) return;
    TBaliza* destino = navegacion->BalizaDestino(movil);
    if (destino != nullptr && destino->GetPadre() == nullptr) reanuda_objetivo = true;
}
