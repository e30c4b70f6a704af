// The hardware abstraction library's binding (hardware_binder.h).
#include "facade/hardware_binder.h"

#include <cstring>

#include "base/known_folders.h"
#include "base/program_log.h"
#include "base/system_helpers.h"
#include "platform/file_system.h"

namespace {

// The longest version text a library may give.
constexpr int kMaxVersion = 256;
constexpr const char* kSeccionRegistro = "Ident";
constexpr const char* kClaveRegistro = "OrigName";

// Reads "OrigName" of section "Ident" of the registry stand-in: "key=value" lines under "[section]".
bool LeeRegistroModelo(std::string& modelo) {
    // The file is looked for in the user's data folder and read whole, with a limit of 64 KiB.
    // When it can't be read the result is false and modelo keeps what the caller had in it.
    DString ruta = TCarpetasConocidas::Ret_Path_AppData();
    ruta << "/" << TOrvanHALWrapper::kFicheroRegistro;
    std::string texto;
    if (!orvan_platform::ReadWholeFile(ruta.c_str(), texto, 64 * 1024)) return false;
    // Stays false until the right section header is met, so the same key before it or under
    // another section is passed over.
    bool en_seccion = false;
    size_t inicio = 0;
    // The test is <= so that text ending in a newline gets one last empty line and then stops: for
    // "a\n" (size 2) inicio goes 0, 2, 3. A last line without a newline is read too.
    while (inicio <= texto.size()) {
        size_t fin = texto.find('\n', inicio);
        if (fin == std::string::npos) fin = texto.size();
        std::string linea = texto.substr(inicio, fin - inicio);
        inicio = fin + 1;
        // With CRLF line ends the '\r' would stay on the line: the section header would not match,
        // and the value would fail the exact comparison in EsModeloQM584.
        if (!linea.empty() && linea.back() == '\r') linea.pop_back();
        if (!linea.empty() && linea[0] == '[') {
            // The whole line must match, case and spaces included. Any other line starting with
            // '[' closes the section.
            en_seccion = linea == std::string("[") + kSeccionRegistro + "]";
            continue;
        }
        // The split is at the first '=', so "OrigName=A=B" gives "A=B". Nothing is trimmed:
        // "OrigName =A" is not recognised. The first match wins.
        const size_t igual = linea.find('=');
        if (en_seccion && igual != std::string::npos && linea.substr(0, igual) == kClaveRegistro) {
            modelo = linea.substr(igual + 1);
            return true;
        }
    }
    return false;
}

// Never null, since SetLectorModelo puts this default back for a null; EsModeloQM584 calls it
// without a test.
TOrvanHALWrapper::TLectorModelo g_lector_modelo = &LeeRegistroModelo;

// The required entries in the order the missing-functions message lists them, each with the name that
// message gives it (the backlight entry has always been reported misspelt there).
struct TRequerida {
    const char* nombre;
    const char* en_mensaje;
};
// Enlaza refuses a library by this list, not by the flags in kEntradas. Each name here must also
// have a row there, else Entrada returns null for it and it is reported missing whatever the
// library exports.
constexpr TRequerida kRequeridas[] = {
    {"HAL_INIT", "HAL_INIT"},
    {"HAL_CLOSE", "HAL_CLOSE"},
    {"HAL_OrvanHAL_Version", "HAL_OrvanHAL_Version"},
    {"HAL_Video_PowerOn", "HAL_Video_PowerOn"},
    {"HAL_Video_PowerOff", "HAL_Video_PowerOff"},
    {"HAL_Get_Video_Power", "HAL_Get_Video_Power"},
    {"HAL_Video_PowerOnIfOff", "HAL_Video_PowerOnIfOff"},
    {"HAL_GetBrightness", "HAL_GetBrightness"},
    {"HAL_SetBrightness", "HAL_SetBrightness"},
    {"HAL_GetAutoBrightness", "HAL_GetAutoBrightness"},
    {"HAL_SetAutoBrightness", "HAL_SetAutoBrightness"},
    {"HAL_GetVolume", "HAL_GetVolume"},
    {"HAL_SetVolume", "HAL_SetVolume"},
    {"HAL_BuzzerSound", "HAL_BuzzerSound"},
    {"HAL_GetMachineID", "HAL_GetMachineID"},
    {"HAL_SleepNotifyRegister", "HAL_SleepNotifyRegister"},
    {"HAL_SleepNotifyRespond", "HAL_SleepNotifyRespond"},
    {"HAL_SetSysSleep", "HAL_SetSysSleep"},
    {"HAL_SetBacklight", "HAL_SetBackight"},
    {"HAL_GetPressure", "HAL_GetPressure"},
    {"HAL_GetInternalTemperature", "HAL_GetInternalTemperature"},
    {"HAL_GetExternalTemperature", "HAL_GetExternalTemperature"},
    {"HAL_GetBatteryTemperature", "HAL_GetBatteryTemperature"},
    {"HAL_GetTemperature", "HAL_GetTemperature"},
    {"HAL_GetBatteryType", "HAL_GetBatteryType"},
    {"HAL_SetBatteryPack", "HAL_SetBatteryPack"},
    {"HAL_GetBatteryStatus", "HAL_GetBatteryStatus"},
    {"HAL_GetBatteryLevel", "HAL_GetBatteryLevel"},
    {"HAL_GetCompass", "HAL_GetCompass"},
    {"HAL_CompassStartCalibration", "HAL_CompassStartCalibration"},
    {"HAL_CompassStopCalibration", "HAL_CompassStopCalibration"},
    {"HAL_GetUSBStatus", "HAL_GetUSBStatus"},
    {"HAL_GetUSBCablePC", "HAL_GetUSBCablePC"},
    {"HAL_GetUSBMode", "HAL_GetUSBMode"},
    {"HAL_SetUSBMode", "HAL_SetUSBMode"},
    {"HAL_ConnectWirelessClient", "HAL_ConnectWirelessClient"},
    {"HAL_DisconnectWirelessClient", "HAL_DisconnectWirelessClient"},
    {"HAL_SetWheel", "HAL_SetWheel"},
    {"HAL_GetHRM", "HAL_GetHRM"},
    {"HAL_GetCadence", "HAL_GetCadence"},
    {"HAL_GetSpeed", "HAL_GetSpeed"},
    {"HAL_DisableUSBFunction", "HAL_DisableUSBFunction"},
    {"HAL_PowerShutdown", "HAL_PowerShutdown"},
    {"HAL_GetLightLevel", "HAL_GetLightLevel"},
    {"HAL_CheckGPSType", "HAL_CheckGPSType"},
    {"HAL_GetStaticNavigation", "HAL_GetStaticNavigation"},
    {"HAL_SetStaticNavigation", "HAL_SetStaticNavigation"},
    {"HAL_PowerReboot", "HAL_PowerReboot"},
    {"HAL_GetOSVersion", "HAL_GetOSVersion"},
};

constexpr const char* kSleepRegister = "HAL_SleepNotifyRegister";
constexpr const char* kSleepRespond = "HAL_SleepNotifyRespond";
constexpr const char* kSetSysSleep = "HAL_SetSysSleep";
constexpr const char* kEntradaVersion = "HAL_OrvanHAL_Version";
constexpr const char* kEntradaInit = "HAL_INIT";
constexpr const char* kEntradaMSThread = "HAL_Init_MSThread";

} // namespace

// Row i names the entry whose address is kept in entradas_[i]. kNumEntradas must equal the number
// of rows: with fewer rows the rest would have null names, which Entrada would pass to strcmp.
const TOrvanHALWrapper::TEntrada TOrvanHALWrapper::kEntradas[kNumEntradas] = {
    {"HAL_INIT", true},
    {"HAL_CLOSE", true},
    {"HAL_OrvanHAL_Version", true},
    {"HAL_Video_PowerOn", true},
    {"HAL_Video_PowerOff", true},
    {"HAL_Get_Video_Power", true},
    {"HAL_Video_PowerOnIfOff", true},
    {"HAL_GetBrightness", true},
    {"HAL_SetBrightness", true},
    {"HAL_GetAutoBrightness", true},
    {"HAL_SetAutoBrightness", true},
    {"HAL_GetBacklightTimeout", false},
    {"HAL_SetBacklightTimeout", false},
    {"HAL_GetVolume", true},
    {"HAL_SetVolume", true},
    {"HAL_BuzzerSound", true},
    {"HAL_GetMachineID", true},
    {"HAL_GetSDCID", false},
    {"HAL_SleepNotifyRegister", true},
    {"HAL_SleepNotifyRespond", true},
    {"HAL_SetSysSleep", true},
    {"HAL_SetBacklight", true},
    {"HAL_GetPressure", true},
    {"HAL_GetAltitude", false},
    {"HAL_SetAltitude", false},
    {"HAL_GetInternalTemperature", true},
    {"HAL_GetExternalTemperature", true},
    {"HAL_GetBatteryTemperature", true},
    {"HAL_GetTemperature", true},
    {"HAL_GetBatteryType", true},
    {"HAL_SetBatteryPack", true},
    {"HAL_GetBatteryStatus", true},
    {"HAL_GetBatteryLevel", true},
    {"HAL_GetCompass", true},
    {"HAL_CompassCalibration", false},
    {"HAL_CompassStartCalibration", true},
    {"HAL_CompassStopCalibration", true},
    {"HAL_GetAccelerations", false},
    {"HAL_GetLightLevel", true},
    {"HAL_CheckGPSType", true},
    {"HAL_GetStaticNavigation", true},
    {"HAL_SetStaticNavigation", true},
    {"HAL_Init_MSThread", false},
    {"HAL_GetUSBStatus", true},
    {"HAL_GetUSBCablePC", true},
    {"HAL_GetUSBMode", true},
    {"HAL_SetUSBMode", true},
    {"HAL_DisableUSBFunction", true},
    {"HAL_IsANTPlus", false},
    {"HAL_ConnectWirelessClient", true},
    {"HAL_DisconnectWirelessClient", true},
    {"HAL_SetWheel", true},
    {"HAL_GetHRM", true},
    {"HAL_GetCadence", true},
    {"HAL_GetSpeed", true},
    {"HAL_GetRadarProximity", false},
    {"HAL_PowerShutdown", true},
    {"HAL_PowerReboot", true},
    {"HAL_GetOSVersion", true},
    {"HAL_UpdateFW", false},
    {"HAL_BT_Init", false},
    {"HAL_BT_GetStatus", false},
    {"HAL_BT_SetStatus", false},
    {"HAL_BT_ScanDevices", false},
    {"HAL_BT_GetScannedDevices", false},
    {"HAL_BT_GetPairedDevices", false},
    {"HAL_BT_GetDevice", false},
    {"HAL_BT_Connect", false},
    {"HAL_BT_Disconnect", false},
    {"HAL_BT_Pair", false},
    {"HAL_BT_Unpair", false},
    {"HAL_BT_Close", false},
    {"HAL_SetSubsystem", false},
    {"HAL_SetGPSParam", false},
    {"HAL_SaveGPSParam", false},
    {"HAL_GPSColdStart", false},
    {"HAL_SetCallback_DatosModificados", false},
    {"HAL_SetCallback_MessageBox", false},
};

TOrvanHALWrapper& TOrvanHALWrapper::Inst() {
    static TOrvanHALWrapper binder;
    return binder;
}

TOrvanHALWrapper::TOrvanHALWrapper() = default;

// Does not clear the answer kept in modelo_: once the model has been asked for, a new reader
// counts only after Reinicia.
void TOrvanHALWrapper::SetLectorModelo(TLectorModelo lector) {
    g_lector_modelo = lector ? lector : &LeeRegistroModelo;
}

// Returns to the state before a binding, so that the next Enlaza asks for the model again. modulo_
// is left alone and the library stays loaded.
void TOrvanHALWrapper::Reinicia() {
    modelo_ = -1;
    for (void*& e : entradas_)
        e = nullptr;
    version_.clear();
}

bool TOrvanHALWrapper::EsModeloQM584() {
    // modelo_ holds -1 for not asked yet, 0 for no and 1 for yes. A failed read is kept as 0 as
    // well, so it is not tried again until Reinicia.
    if (modelo_ < 0) {
        std::string modelo;
        const bool leido = g_lector_modelo(modelo);
        modelo_ = leido && modelo.size() > kLongitudMinimaModelo && modelo == kModeloQM584 ? 1 : 0;
    }
    return modelo_ == 1;
}

// Null means either a name without a row in kEntradas or an entry that is not bound, so callers
// test the result before calling through it.
void* TOrvanHALWrapper::Entrada(const char* nombre) const {
    for (int i = 0; i < kNumEntradas; ++i)
        if (std::strcmp(kEntradas[i].nombre, nombre) == 0) return entradas_[i];
    return nullptr;
}

bool TOrvanHALWrapper::Enlaza(const char* carpeta, DString& error) {
    // Cleared before the load, so that a failed one leaves no address from an earlier binding to
    // be called.
    for (void*& e : entradas_)
        e = nullptr;
    version_.clear();
    std::string ruta = carpeta ? carpeta : "";
    if (!ruta.empty() && ruta.back() != '/') ruta += '/';
    ruta += EsModeloQM584() ? kLibreriaQM584 : kLibreria;
    // A library already loaded stays: it is never unloaded, and loading it again would only count up.
    void* modulo = LoadLibraryStr(ruta.c_str());
    if (modulo == nullptr) {
        error = kErrorCarga;
        return false;
    }
    modulo_ = modulo;
    // Entries the library lacks stay null here without stopping the binding; the required ones are
    // checked further down.
    for (int i = 0; i < kNumEntradas; ++i)
        entradas_[i] = orvan_platform::LibrarySymbol(modulo_, kEntradas[i].nombre);

    // The three are useful only together. This only writes the log line; a missing one is refused
    // later through kRequeridas.
    const bool sueno = Entrada(kSleepRegister) && Entrada(kSleepRespond) && Entrada(kSetSysSleep);
    RegistraComun(sueno ? "f_SleepNotifyRegister found ok\n" : "f_SleepNotifyRegister NOT found\n", false);

    using TVersion = int (*)(char*, int);
    if (auto f = reinterpret_cast<TVersion>(Entrada(kEntradaVersion))) {
        // The zeroed buffer and the forced final zero keep the text terminated whether the library
        // writes nothing or fills all 256 bytes; at most 255 characters are kept.
        char texto[kMaxVersion] = {};
        f(texto, kMaxVersion);
        texto[kMaxVersion - 1] = '\0';
        version_ = texto;
    } else {
        version_ = kVersionSinEntrada;
    }
    // This version is accepted at once: the required entries are not checked and HAL_INIT is not
    // called, so entries may be null even though the result is true.
    if (version_ == kVersionOpenGL) return true;
    // A base of "3.0" and a number of 12 would expect "3.0_12", compared exactly.
    const std::string esperada = std::string(kVersionBase) + "_" + std::to_string(kVersionNumero);
    if (version_ != esperada) {
        // From here on a false result leaves version_ and the addresses found in place, unlike a
        // failed load.
        error.Dsprintf(kErrorVersion, version_.c_str(), esperada.c_str());
        return false;
    }
    // All the missing names are gathered before failing, so one message lists them all. With only
    // HAL_SetBacklight absent the list is "HAL_SetBackight ".
    std::string faltan;
    for (const TRequerida& r : kRequeridas)
        if (Entrada(r.nombre) == nullptr) faltan += std::string(r.en_mensaje) + " ";
    if (!faltan.empty()) {
        error.Dsprintf(kErrorFaltan, faltan.c_str());
        return false;
    }
    using TInit = int (*)();
    // Runs last, once version and entries have passed, and again on each later Enlaza that gets
    // this far. A return of 0 means the library could not start.
    auto init = reinterpret_cast<TInit>(Entrada(kEntradaInit));
    if (init == nullptr || init() == 0) {
        error = kErrorInit;
        return false;
    }
    return true;
}

// Inicializa1 calls this after Enlaza even when that failed. After a failed load the entry is null
// and nothing happens; after a wrong version it may still be bound and is then called with 0.
void TOrvanHALWrapper::Init_MSThread(bool enlazado) {
    using TMSThread = void (*)(int);
    if (auto f = reinterpret_cast<TMSThread>(Entrada(kEntradaMSThread))) f(enlazado ? 1 : 0);
}
