// The settings table at start-up and on request: Init with its start-up rules, the factory reset, the
// serial-port list and the composite operations (map background, service hosts, recent lists).
#include "base/program_log.h"
#include "settings/config.h"

namespace {

// Hosts of the program's services. The tests never contact them.
constexpr const char* kHostBroadcast = "broadcast.orvanduvari.example";
constexpr const char* kHostServidorHal = "hal.orvanduvari.example";
constexpr const char* kHostServidorWeb = "www.orvanduvari.example";
constexpr const char* kHostLocal = "localhost";

constexpr const char* kTextoMaximizar =
    "TConfig::Init ************ WindowsMaximizeMode=1 en EVC no funciona!! **************";
constexpr const char* kTextoModoLocal = "Using Local Connection ----- Using Local Connection ----- Using Local "
                                        "Connection ----- Using Local Connection ";
constexpr int kTipoAviso = 1;
// The window mode that this device cannot show.
constexpr int kMaximizarNoSoportado = 1;
// The replay mode that is never resumed at start.
constexpr int kCompanyeroVirtualNoReanudado = 2;

} // namespace

void TConfig::Init() {
    std::lock_guard<std::recursive_mutex> g(Cerrojo());
    if (inicializado) return;
    TConfiguracion::Init();
    // Every profile file records its own number.
    const int perfil = Profile;
    LoadProfile(perfil);
    ProfileId = perfil;
    memoria.Init();
    host_broadcast = kHostBroadcast;
    host_broadcast_servidor = kHostBroadcast;
    log_nmea = false;
    // Track recording at start: on when asked for, else off unless it is to go on where it was left.
    if (GravarTrack_MovingMap_at_Start2)
        GravarTrack_MovingMap = 1;
    else if (!ReengancharConElAnterior)
        GravarTrack_MovingMap = 0;
    if (Virtual_Partner_Mode == kCompanyeroVirtualNoReanudado) Virtual_Partner_Mode = 0;
    LoadComPorts();
    TColoresIG::Lee_Predeterminados(Basic__Colors.d_str().c_str());
    Precision_Display = 0;
    if (WindowsMaximizeMode == kMaximizarNoSoportado) Warning_Orvandal(kWarningMaximizar, kTextoMaximizar, kTipoAviso);
    if (ParamX_Graficas < 0) ParamX_Graficas = 1;
    AplicaLimitesZip();
    Flush();
    inicializado = true;
}

void TConfig::ResetToDefaults(const DString& fichero_defectos) {
    SetByDefault(fichero_defectos);
    Crea_Carpetas(false);
}

// ---- Serial ports -------------------------------------------------------------------------------

void TConfig::LoadComPorts() {
    Puertos.Load();
}

TConfigPuerto* TConfig::GetComPort(int n) {
    return Puertos.Get(n);
}

void TConfig::SetComPort(TConfigPuerto* registro, int n) {
    Puertos.Set(registro, n);
}

void TConfig::SaveComPorts() {
    Puertos.Save();
}

int TConfig::ComPortCount() {
    return Puertos.Count();
}

// ---- Composite settings -------------------------------------------------------------------------

void TConfig::ClearRecents() {
    Recent_Cities.Clear();
    RecentFiles.Recent.Clear();
}

TColorIG TConfig::MapBackgroundColor(TColorIG& color) {
    color = Vision_Nocturna != 0 ? TColorIG(0u) : Color_Fondo_Mapa_zq.AsTColorIG();
    return color;
}

bool TConfig::EsModoLocal() {
    return Modo_Local == kCodigoModoLocal && Modo_Proto == kCodigoModoProto;
}

const char* TConfig::ServidorHal() {
    return EsModoLocal() ? kHostLocal : kHostServidorHal;
}

const char* TConfig::ServidorWeb() {
    if (!EsModoLocal()) return kHostServidorWeb;
    if (!avisado_modo_local_.exchange(true)) Warning_Orvandal(kWarningModoLocal, kTextoModoLocal, kTipoAviso);
    return kHostLocal;
}
