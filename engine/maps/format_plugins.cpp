// Loading and binding of format plug-in libraries, the file types they declare, and the plug-in list's
// start-up scan of the program folder for them.
#include "maps/format_plugins.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/folder_iterator.h"
#include "base/known_folders.h"
#include "base/program_log.h"
#include "base/progress_monitor.h"
#include "base/string_format.h"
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

// The longest version text taken from a plug-in.
constexpr int kLargoTextoMax = 1000;

// What "OrvanPlugIn_InitExtra" receives: the record's size and the program folder.
struct TInicioExtraPlugIn {
    // The field order and types are the binary layout the plug-in reads, so they cannot be
    // rearranged on one side alone. The size is filled with sizeof of this record: 16 on a 64-bit
    // build, 4 for the integer, 4 of padding and 8 for the pointer.
    int32_t tamanyo;
    const char* carpeta;
};

// The cast is unchecked: F must match the signature and calling convention the library really
// exports. A name that is not exported comes out as null, which Carga tests for the functions it
// requires or calls itself.
template <typename F> F Simbolo(void* modulo, const char* nombre) {
    return reinterpret_cast<F>(orvan_platform::LibrarySymbol(modulo, nombre));
}

} // namespace

// Unloading here lets the library's close function run before the module is released.
TFormatMapaPlugIn::~TFormatMapaPlugIn() {
    Descarga();
}

// Clears just the function pointers; the path, name, version data and declared types keep their
// values. The addresses point into the library's code, so none of them may outlive the module.
void TFormatMapaPlugIn::BorraPuntos() {
    close_ = nullptr;
    read_data = read_wpts2 = nullptr;
    read_wpts = nullptr;
    lee_calibracion = nullptr;
    abre_raster = nullptr;
    abre_zona = nullptr;
    cierra_raster = nullptr;
    get_localizacion = nullptr;
    save_raster_create = nullptr;
    save_raster_addlines = nullptr;
    save_raster_close = nullptr;
    gps_getprotocoldata = nullptr;
    gps_open = nullptr;
    gps_close = nullptr;
    gps_getversion = nullptr;
    gps_gettracklist = nullptr;
    gps_download_data = nullptr;
    gps_save_data_open = nullptr;
    gps_save_data_newpoint = nullptr;
    gps_save_data_close = nullptr;
    gps_delete_data = nullptr;
    gps_getrealtimedata = nullptr;
}

// The order matters: the close function lives inside the module, so it runs before the module is
// freed, and the pointers are cleared once they no longer lead anywhere. With no module loaded it
// does nothing, so a repeated call is harmless.
void TFormatMapaPlugIn::Descarga() {
    if (modulo_ == nullptr) return;
    if (close_) close_();
    orvan_platform::FreeLibraryModule(modulo_);
    modulo_ = nullptr;
    BorraPuntos();
}

// Loads in stages: module, version check, optional settings, start, declared types, then the
// remaining functions. Each failure leaves a message in error and no module loaded. Whatever this
// object had loaded before is unloaded first, even if the new load then fails.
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
    // For refusals up to and including a failed start. Later failures call Descarga directly,
    // because by then the plug-in has started and its close function has to run.
    auto falla = [this, &error](const char* texto, bool conNombre) {
        error = texto;
        if (conNombre) error << " " << nombre_.c_str();
        close_ = nullptr; // a library refused before it started is not closed
        Descarga();
        return false;
    };
    // The version is asked for before anything else is called, so a library with another interface
    // is refused without being started. Just 4 and 5 are accepted.
    auto version = Simbolo<int32_t (*)()>(modulo_, "OrvanPlugIn_Version");
    if (version == nullptr) {
        error = "Error: Function OrvanPlugIn_Version not found. ";
        error << nombre_.c_str();
        Descarga();
        return false;
    }
    version_ = version();
    if (version_ != 5 && version_ != 4)
        return falla("Error: This PlugIn is compatible with an older version of Orvandal.", true);
    if (auto codepage = Simbolo<int32_t (*)()>(modulo_, "OrvanPlugIn_GetCodepage")) codepage_ = codepage();
    if (auto texto = Simbolo<const char* (*)()>(modulo_, "OrvanPlugIn_VersionStr")) {
        const char* t = texto();
        version_texto_ = "";
        // strnlen stops looking after kLargoTextoMax bytes, so a text without a terminator in that
        // span is cut at 1000 bytes.
        if (t) version_texto_.strncpy(t, int(strnlen(t, kLargoTextoMax)));
    }
    if (auto privada = Simbolo<int32_t (*)()>(modulo_, "OrvanPlugIn_VersionPriv")) version_privada_ = privada();
    // The folder is handed over before the start, so it is already known when the init function
    // runs. The text belongs to a local string: a plug-in that needs it later must copy it during
    // the call.
    if (auto temp = Simbolo<void (*)(const char*)>(modulo_, "OrvanPlugIn_SetTempFolder")) {
        const DString carpeta = TCarpetasConocidas::Ret_Path_Temp();
        temp(carpeta.c_str());
    }
    auto init = Simbolo<int32_t (*)(int32_t*)>(modulo_, "OrvanPlugIn_Init");
    // Fetched before the start so that any later unload can call it; the two refusals just below
    // go through falla, which clears it again.
    close_ = Simbolo<void (*)()>(modulo_, "OrvanPlugIn_Close");
    auto initExtra = Simbolo<void (*)(TInicioExtraPlugIn*)>(modulo_, "OrvanPlugIn_InitExtra");
    if (init == nullptr) return falla("Error: Function Ptr_OrvanPlugIn_Init not found.", false);
    // Zero means the plug-in could not start; any other value lets the load go on.
    if (init(bloque_inicio_) == 0) return falla("Error Initializing.", false);
    if (initExtra) {
        const DString carpeta = TCarpetasConocidas::Ret_Path_Exe();
        // Both the record and the folder text live just until the end of this block, so the
        // plug-in may not keep pointers to them.
        TInicioExtraPlugIn extra{int32_t(sizeof(TInicioExtraPlugIn)), carpeta.c_str()};
        initExtra(&extra);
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
    // The declaration is parsed into own strings, so the list does not depend on the library's
    // memory.
    tipos_ = LeeDeclaracion(declaracion);
    abre_raster = Simbolo<TAbreRasterPlugIn>(modulo_, "OrvanPlugIn_Abre_Raster");
    abre_zona = Simbolo<TAbreZonaPlugIn>(modulo_, "OrvanPlugIn_Abre_Zona");
    cierra_raster = Simbolo<TCierraRasterPlugIn>(modulo_, "OrvanPlugIn_Cierra_Raster");
    get_localizacion = Simbolo<TLocalizacionPlugIn>(modulo_, "OrvanPlugIn_GetLocalizacion");
    // A plug-in that declares at least one kTipoMapa type must export the open, read-area and
    // close functions together. For the others a missing one is accepted and its pointer stays
    // null.
    const bool imagenes =
        std::any_of(tipos_.begin(), tipos_.end(), [](const TTipotFitxPlugIn& t) { return t.codigo == kTipoMapa; });
    if (imagenes && (!abre_raster || !abre_zona || !cierra_raster)) {
        error = "Error: Raster functions not found.";
        Descarga();
        return false;
    }
    // From here on nothing is required: a function the library lacks leaves a null pointer and the
    // load still succeeds, so users of these pointers must test them first.
    lee_calibracion = Simbolo<TLeeWptsPlugIn>(modulo_, "OrvanPlugIn_Lee_Calibracion");
    read_wpts = Simbolo<TLeeWptsPlugIn>(modulo_, "OrvanPlugIn_Read_Wpts");
    read_wpts2 = Simbolo<TLeeDatosPlugIn>(modulo_, "OrvanPlugIn_Read_Wpts2");
    read_data = Simbolo<TLeeDatosPlugIn>(modulo_, "OrvanPlugIn_Read_Data");
    save_raster_create = Simbolo<TGuardaCreaPlugIn>(modulo_, "OrvanPlugIn_Save_Raster_Create");
    save_raster_addlines = Simbolo<TGuardaFilasPlugIn>(modulo_, "OrvanPlugIn_Save_Raster_AddLines");
    save_raster_close = Simbolo<TGuardaCierraPlugIn>(modulo_, "OrvanPlugIn_Save_Raster_Close");
    gps_getprotocoldata = Simbolo<TGpsProtocolDataPlugIn>(modulo_, "OrvanPlugIn_GPS_GetProtocolData");
    gps_open = Simbolo<TGpsOpenPlugIn>(modulo_, "OrvanPlugIn_GPS_Open");
    gps_close = Simbolo<TGpsClosePlugIn>(modulo_, "OrvanPlugIn_GPS_Close");
    gps_getversion = Simbolo<TGpsVersionPlugIn>(modulo_, "OrvanPlugIn_GPS_GetVersion");
    gps_gettracklist = Simbolo<TGpsTrackListPlugIn>(modulo_, "OrvanPlugIn_GPS_GetTrackList");
    gps_download_data = Simbolo<TGpsDownloadPlugIn>(modulo_, "OrvanPlugIn_GPS_Download_Data");
    gps_save_data_open = Simbolo<TGpsSaveOpenPlugIn>(modulo_, "OrvanPlugIn_GPS_Save_Data_Open");
    gps_save_data_newpoint = Simbolo<TGpsSavePointPlugIn>(modulo_, "OrvanPlugIn_GPS_Save_Data_NewPoint");
    gps_save_data_close = Simbolo<TGpsSaveClosePlugIn>(modulo_, "OrvanPlugIn_GPS_Save_Data_Close");
    gps_delete_data = Simbolo<TGpsDeletePlugIn>(modulo_, "OrvanPlugIn_GPS_Delete_Data");
    gps_getrealtimedata = Simbolo<TGpsRealTimePlugIn>(modulo_, "OrvanPlugIn_GPS_GetRealTimeData");
    return true;
}

// Splits the text at each bar and reads groups of code, description and extension.
// "1001|Grid|abc|3|Relief" has five fields: the first three give code 1, writable, extension abc,
// and the last two are dropped as incomplete.
std::vector<TTipotFitxPlugIn> TFormatMapaPlugIn::LeeDeclaracion(const char* declaracion) {
    std::vector<TTipotFitxPlugIn> tipos;
    if (declaracion == nullptr) return tipos;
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
    // The last field has no bar after it, so it is added here. An empty text gives one empty field
    // and therefore no types.
    campos.push_back(campo);
    // Three fields at a time; a trailing incomplete group is ignored.
    for (size_t i = 0; i + 3 <= campos.size(); i += 3) {
        const long n = std::strtol(campos[i].c_str(), nullptr, 10);
        TTipotFitxPlugIn tipo;
        // The last three digits are the code and the thousands tell whether the type can be
        // written: 3 is code 3 read-only, 1003 is code 3 writable. Text that is not a number reads
        // as 0, which CodigoConocido rejects.
        tipo.codigo = int32_t(n % 1000);
        tipo.escribe = n / 1000 == 1;
        tipo.descripcion = campos[i + 1].c_str();
        tipo.extension = campos[i + 2].c_str();
        if (CodigoConocido(tipo.codigo)) tipos.push_back(tipo);
    }
    return tipos;
}

// Entries with an empty extension are skipped and never match a file.
bool TFormatMapaPlugIn::Declara(int32_t codigo, const TStringNomFitx& fichero) const {
    for (const TTipotFitxPlugIn& t : tipos_)
        if (t.codigo == codigo && t.extension.strlen() > 0 && fichero.es_extension(t.extension.c_str())) return true;
    return false;
}

bool TFormatMapaPlugIn::DeclaraExtension(int32_t codigo, const char* ext, bool escribe) const {
    if (ext == nullptr || *ext == 0) return false;
    // The first entry with this code and extension decides the answer, including whether writing
    // is supported; later duplicates are not looked at.
    for (const TTipotFitxPlugIn& t : tipos_)
        if (t.codigo == codigo && Dstrcmpi(t.extension.c_str(), ext) == 0) return !escribe || t.escribe;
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

// The state becomes kCargando before the scan begins, so WaintUntillAllLoaded holds its callers
// until Init2 sets kCargados.
void TListaMapasPlugIn::Init(DString& error) {
    DescargaTodos();
    estado_carga_ = kCargando;
    TMonitorProc monitor;
    Init2(error, &monitor);
}

void TListaMapasPlugIn::Init2(DString& error, TMonitorProc* monitor) {
    TStringNomFitx obsoleto(kPlugInObsoleto);
    TCarpetasConocidas::Set_Path_ExeF(obsoleto);
    // The name also fits the scan's pattern, so the removal has to come before CargaFicheros. The
    // log line is written just when a file was really deleted.
    if (orvan_platform::IsRegularFile(obsoleto.c_str()) && orvan_platform::RemoveFile(obsoleto.c_str())) {
        DString t("Deleting ");
        t << kPlugInObsoleto;
        RegistraComun(t.c_str(), true);
    }
    TStringNomFitx patron(kPatronPlugIns);
    TCarpetasConocidas::Set_Path_ExeF(patron);
    CargaFicheros(patron, error, monitor);
    if (monitor) monitor->texto = "TListaMapasPlugIn::Init2";
    // Set even when some plug-ins failed: it marks the end of the scan, not its success, and it
    // releases the waiters. Failures are told through error.
    estado_carga_ = kCargados;
}

// Returns how many files matched the pattern, folders excluded. Files already in the list and
// files that failed to load count too, so this is not the number of plug-ins loaded.
int TListaMapasPlugIn::CargaFicheros(const TStringNomFitx& patron, DString& error, TMonitorProc* monitor) {
    int vistos = 0;
    TIteradorFitx it(patron, monitor);
    while (it.Siguiente()) {
        if (it.is_folder) continue;
        ++vistos;
        const TStringNomFitx& ruta = it;
        const DString nombre = ruta.nom_fitx_ext();
        // Duplicates are recognised by file name without the folder, so a second file of the same
        // name elsewhere is not loaded.
        if (BuscaPlugIn(nombre.c_str()) >= 0) continue;
        if (monitor) monitor->texto = nombre.c_str();
        DString motivo;
        // A negative result is a failed load: its reason is appended as one more line and the scan
        // goes on with the next file.
        if (CargaPlugIn(ruta.c_str(), motivo) < 0)
            error << "Error reading plugin: " << nombre << " " << motivo << "\r\n";
    }
    return vistos;
}

// True means that the call slept at least once, not that loading finished: a stop request can end
// the wait early. It returns false without a monitor or when no scan was running.
bool TListaMapasPlugIn::WaintUntillAllLoaded(TMonitorProc* monitor) {
    if (monitor == nullptr) return false;
    monitor->texto = "TListaMapasPlugIn::WaintUntillAllLoaded";
    // Only a running scan is waited for: with none started there is nothing that would end the wait.
    bool durmio = false;
    // The state is looked at again after each sleep, so a scan that ends 250 ms into the wait is
    // noticed at about 300 ms.
    while (estado_carga_.load() == kCargando && !monitor->HayStop()) {
        monitor->Sleep(kEsperaCargaMs);
        durmio = true;
    }
    return durmio;
}
