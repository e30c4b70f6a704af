// Loading and binding of format plug-in libraries, the file types they declare, and the plug-in list's
// start-up scan of the program folder for them.
#include "maps/format_plugins.h"

#include <cstdlib>
#include <string>

#include "base/folder_iterator.h"
#include "base/known_folders.h"
#include "base/program_log.h"
#include "base/progress_monitor.h"
#include "base/system_helpers.h"
#include "maps/map_plugins.h"
#include "platform/file_system.h"

namespace {

// The file-type codes a plug-in may declare; others are dropped.
bool CodigoConocido(int32_t codigo) {
    switch (codigo) {
    case 1:  // image
    case 2:  // calibration
    case 3:  // elevation
    case 6:  // raster
    case 8:  // track
    case 9:  // waypoint
    case 10: // GPS protocol
    case 11: // vector map
    case 12: // elevation image
        return true;
    default:
        return false;
    }
}

template <typename F> F Simbolo(void* modulo, const char* nombre) {
    return reinterpret_cast<F>(orvan_platform::LibrarySymbol(modulo, nombre));
}

} // namespace

TFormatMapaPlugIn::~TFormatMapaPlugIn() {
    Descarga();
}

void TFormatMapaPlugIn::Descarga() {
    if (modulo_ == nullptr) return;
    if (close_) close_();
    orvan_platform::FreeLibraryModule(modulo_);
    modulo_ = nullptr;
    close_ = nullptr;
    read_data = read_wpts2 = nullptr;
    read_wpts = nullptr;
    lee_calibracion = nullptr;
}

bool TFormatMapaPlugIn::Carga(const char* ruta, DString& error) {
    Descarga();
    ruta_ = ruta ? ruta : "";
    TStringNomFitx fichero(ruta_.c_str());
    nombre_ = fichero.nom_fitx_ext();
    modulo_ = LoadLibraryStr(ruta_.c_str());
    if (modulo_ == nullptr) {
        error = "Error in LoadLibrary ";
        error << orvan_platform::LibraryError().c_str() << " " << ruta_.c_str();
        return false;
    }
    auto version = Simbolo<int32_t (*)()>(modulo_, "OrvanPlugIn_Version");
    if (version == nullptr) {
        error = "Error: Function OrvanPlugIn_Version not found. ";
        error << nombre_.c_str();
        Descarga();
        return false;
    }
    version_ = version();
    if (version_ != 5 && version_ != 4) {
        error = "Error: This PlugIn is compatible with an older version of Orvandal. ";
        error << nombre_.c_str();
        Descarga();
        return false;
    }
    if (auto codepage = Simbolo<int32_t (*)()>(modulo_, "OrvanPlugIn_GetCodepage")) codepage_ = codepage();
    if (auto texto = Simbolo<const char* (*)()>(modulo_, "OrvanPlugIn_VersionStr")) {
        const char* t = texto();
        version_texto_ = t ? t : "";
    }
    auto init = Simbolo<int32_t (*)(int32_t*)>(modulo_, "OrvanPlugIn_Init");
    close_ = Simbolo<void (*)()>(modulo_, "OrvanPlugIn_Close");
    if (init == nullptr) {
        error = "Error: Function Ptr_OrvanPlugIn_Init not found.";
        close_ = nullptr;
        Descarga();
        return false;
    }
    if (init(bloque_inicio_) == 0) {
        error = "Error Initializing.";
        close_ = nullptr; // it never started
        Descarga();
        return false;
    }
    auto tipos = Simbolo<const char* (*)()>(modulo_, "OrvanPlugIn_GetTipoArchivos");
    if (tipos == nullptr) {
        error = "Error: Function Ptr_OrvanPlugIn_GetTipoArchivos not found.";
        Descarga();
        return false;
    }
    const char* declaracion = tipos();
    if (declaracion == nullptr) {
        error = "Error in function Ptr_OrvanPlugIn_GetTipoArchivos.";
        Descarga();
        return false;
    }
    LeeTipos(declaracion);
    read_wpts = Simbolo<TLeeWptsPlugIn>(modulo_, "OrvanPlugIn_Read_Wpts");
    lee_calibracion = Simbolo<TLeeWptsPlugIn>(modulo_, "OrvanPlugIn_Lee_Calibracion");
    read_wpts2 = Simbolo<TLeeDatosPlugIn>(modulo_, "OrvanPlugIn_Read_Wpts2");
    read_data = Simbolo<TLeeDatosPlugIn>(modulo_, "OrvanPlugIn_Read_Data");
    return true;
}

void TFormatMapaPlugIn::LeeTipos(const char* declaracion) {
    tipos_.clear();
    std::vector<std::string> campos;
    std::string campo;
    for (const char* p = declaracion; *p; ++p) {
        if (*p == '|') {
            campos.push_back(campo);
            campo.clear();
        } else {
            campo += *p;
        }
    }
    campos.push_back(campo);
    // Three fields at a time; a trailing incomplete group is ignored.
    for (size_t i = 0; i + 3 <= campos.size(); i += 3) {
        const long n = std::strtol(campos[i].c_str(), nullptr, 10);
        TTipotFitxPlugIn tipo;
        tipo.codigo = int32_t(n % 1000);
        tipo.escribe = n / 1000 == 1;
        tipo.descripcion = campos[i + 1].c_str();
        tipo.extension = campos[i + 2].c_str();
        if (CodigoConocido(tipo.codigo)) tipos_.push_back(tipo);
    }
}

bool TFormatMapaPlugIn::Declara(int32_t codigo, const TStringNomFitx& fichero) const {
    for (const TTipotFitxPlugIn& t : tipos_)
        if (t.codigo == codigo && t.extension.strlen() > 0 && fichero.es_extension(t.extension.c_str())) return true;
    return false;
}

// ---- The start-up scan of the plug-in list ----

namespace {

// Plug-in libraries are shared objects of this platform, named "OrvanPlugIn_<name>.so".
constexpr const char* kPatronPlugIns = "OrvanPlugIn_*.so";
// A library of an older installation that must never be loaded: deleted before the scan.
constexpr const char* kPlugInObsoleto = "OrvanPlugIn_PGN_CE.so";
// How long the waiters sleep between looks at the load state (ms).
constexpr int kEsperaCargaMs = 100;

} // namespace

void TListaMapasPlugIn::Init(DString& error) {
    DescargaTodos();
    estado_carga_ = kCargando;
    TMonitorProc monitor;
    Init2(error, &monitor);
}

void TListaMapasPlugIn::Init2(DString& error, TMonitorProc* monitor) {
    TStringNomFitx obsoleto(kPlugInObsoleto);
    TCarpetasConocidas::Set_Path_ExeF(obsoleto);
    if (orvan_platform::IsRegularFile(obsoleto.c_str()) && orvan_platform::RemoveFile(obsoleto.c_str())) {
        DString t("Deleting ");
        t << kPlugInObsoleto;
        RegistraComun(t.c_str(), true);
    }
    TStringNomFitx patron(kPatronPlugIns);
    TCarpetasConocidas::Set_Path_ExeF(patron);
    CargaFicheros(patron, error, monitor);
    if (monitor) monitor->texto = "TListaMapasPlugIn::Init2";
    estado_carga_ = kCargados;
}

int TListaMapasPlugIn::CargaFicheros(const TStringNomFitx& patron, DString& error, TMonitorProc* monitor) {
    int vistos = 0;
    TIteradorFitx it(patron, monitor);
    while (it.Siguiente()) {
        if (it.is_folder) continue;
        ++vistos;
        const TStringNomFitx& ruta = it;
        const DString nombre = ruta.nom_fitx_ext();
        if (BuscaPlugIn(nombre.c_str()) >= 0) continue;
        if (monitor) monitor->texto = nombre.c_str();
        DString motivo;
        if (CargaPlugIn(ruta.c_str(), motivo) < 0)
            error << "Error reading plugin: " << nombre << " " << motivo << "\r\n";
    }
    return vistos;
}

bool TListaMapasPlugIn::WaintUntillAllLoaded(TMonitorProc* monitor) {
    if (monitor == nullptr) return false;
    monitor->texto = "TListaMapasPlugIn::WaintUntillAllLoaded";
    // Only a running scan is waited for: with none started there is nothing that would end the wait.
    bool durmio = false;
    while (estado_carga_.load() == kCargando && !monitor->HayStop()) {
        monitor->Sleep(kEsperaCargaMs);
        durmio = true;
    }
    return durmio;
}
