// The program log with its communication-error filter, and the version texts (program_log_gps.h).
#include "facade/program_log_gps.h"

#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

#include "settings/config.h"

namespace {

// Must begin with kPrefijoVersion, because GetVersionAppDll drops the prefix by its length without
// comparing the text.
constexpr const char* kVersionTag = "_Version__3.0";
constexpr const char* kPrefijoVersion = "_Version__";
constexpr const char* kBuildNumber = "5442K0";
constexpr const char* kPlatformName = "wince";
constexpr const char* kProductName = "Sarvik";
constexpr const char* kOSVersionSuffix = "Version not supported";

std::atomic<TRegistraGPS*> g_registro{nullptr};

// Made when the engine library loads, so that every part logs from the start.
[[maybe_unused]] const bool g_creado = [] {
    g_registro.store(new TRegistraGPS);
    return true;
}();

} // namespace

TRegistraGPS::TRegistraGPS() : TRegistra(kFichero) {
    // Registers the object during its own construction, so it is the program log before
    // ProgramLogGPS can return it.
    SetProgramLog(this);
}

void TRegistraGPS::ErrorComm(const char* texto, const char* detalle) {
    if (!texto || !*texto) return;
    // Guards the counter and the last line together, as any thread may report an error.
    std::lock_guard<std::mutex> g(mutex_);
    // Counts before the comparison below, so repeated errors use up the allowance too. At most 19
    // lines get written.
    if (++errores_ >= kMaxErroresComm) return;
    DString linea("COMM Error: ");
    linea << texto << " " << (detalle ? detalle : "");
    // Only the last written line is compared: A, A, B, A logs A, B, A.
    if (linea == ultimo_error_) return;
    ultimo_error_ = linea;
    Escribe(linea.c_str(), true);
}

TRegistraGPS* ProgramLogGPS() {
    return g_registro.load();
}

void Borra_ProgramLogGPS() {
    // The pointer is emptied before the deletion, so ProgramLogGPS already returns null while the
    // object goes, and a second call deletes null, which does nothing.
    delete g_registro.exchange(nullptr);
}

// ---- Version texts ------------------------------------------------------------------------------

const char* GetVersionAppDll(bool sin_prefijo) {
    // Skips the ten prefix characters inside the constant, giving "3.0"; the caller must not free
    // it.
    return sin_prefijo ? kVersionTag + std::char_traits<char>::length(kPrefijoVersion) : kVersionTag;
}

int VersionNumberDeTexto(const char* version) {
    std::string d;
    for (const char* p = version; p && *p; ++p)
        if (*p != '.') d += *p;
    // Together with the next line this pads to at least three characters, which the indexing below
    // needs: "3.0" gives "30", then "300"; null or empty text gives "000".
    if (d.size() < 2) d += "00";
    if (d.size() < 3) d += "0";
    if (d.size() > 3 && std::isdigit(static_cast<unsigned char>(d[3]))) d[2] = '9';
    for (size_t i = 1; i <= 2; ++i)
        if (!std::isdigit(static_cast<unsigned char>(d[i]))) d[i] = '0';
    d.resize(3);
    return static_cast<int>(std::atof(d.c_str()) + 0.5);
}

int GetVersionNumberApp() {
    return VersionNumberDeTexto(GetVersionAppDll(true));
}

DString GetVersionDotted() {
    const int n = GetVersionNumberApp();
    DString s;
    // For example, 219 gives "2.1.9".
    s << n / 100 << "." << (n / 10) % 10 << "." << n % 10;
    return s;
}

const char* GetBuildNumberDll() {
    return kBuildNumber;
}

const char* GetPlatformName() {
    return kPlatformName;
}

DString GetProductName() {
    return DString(kProductName);
}

DString GetScreenSizeText() {
    DString s;
    s << int(Config().UIWindowsHeight) << " x " << int(Config().UIWindowsWidth);
    return s;
}

DString GetCarrierText() {
    return DString();
}

DString GetDeviceModelText() {
    return DString();
}

DString GetDeviceOSVersionText() {
    DString s;
    s << kOSVersionSuffix;
    return s;
}
