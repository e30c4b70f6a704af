// The card updater and the backup folder (see sarvik_app.h).
//
// Updater file "QUpdater.exe" at a storage card's root (layout):
//   offset 0      n - 16 bytes  the program
//   offset n - 16 16 bytes      MD5 of (salt text, then the first n - 16 bytes)
// The salt is the setting Windows/UpdaterSalt (default: the program's own text, which the tool that
// builds updater files uses). A card's program never runs unasked: only with Windows/UpdaterFromCard set
// (off by default), a matching digest and the user's yes. Every refusal is logged.
#include <string>

#include "app/application/sarvik_app.h"
#include "app/platform/ui_services.h"
#include "app/uiengine/core/engine.h"
#include "base/file_name.h"
#include "base/file_utils.h"
#include "base/folder_iterator.h"
#include "base/known_folders.h"
#include "base/program_log.h"
#include "model/interfaces/system_numbers.h"
#include "platform/dir_listing.h"
#include "platform/file_system.h"
#include "platform/system_services.h"
#include "platform/thread_platform.h"
#include "settings/config.h"

namespace {

constexpr const char* kSeccion = TSarvikApp::kSeccionUpdater;
constexpr const char* kClaveActivo = TSarvikApp::kClaveUpdaterActivo;
constexpr const char* kClaveSal = TSarvikApp::kClaveUpdaterSal;
// The wait before the updater file is deleted after an update ran ("UP").
constexpr int kEsperaBorradoMs = 2000;

void Log(const std::string& text) {
    RegistraComun(text.c_str(), true);
}

std::u16string U16(const std::string& s) {
    std::u16string r;
    for (unsigned char c : s)
        r += char16_t(c);
    return r;
}

} // namespace

bool TSarvikApp::LaunchUpdaterIfPresent(const std::string& line) {
    std::string updater;
    for (const orvan_platform::StorageCard& card : orvan_platform::FindStorageCards()) {
        const std::string candidate = card.path + "/" + kFicheroUpdater;
        if (orvan_platform::IsRegularFile(candidate.c_str())) {
            updater = candidate;
            break;
        }
    }
    if (updater.empty()) return false;
    DString value;
    const bool enabled =
        Config().GetPrivateProfileString2(value, kSeccion, kClaveActivo) && std::atoi(value.c_str()) != 0;
    if (!enabled) {
        Log("Updater " + updater + " not run: " + kSeccion + "/" + kClaveActivo + " is off");
        return false;
    }
    DString salt(TSarvikApp::kSalUpdaterPorDefecto);
    if (Config().GetPrivateProfileString2(value, kSeccion, kClaveSal) && !value.IsEmpty()) salt = value;
    DString digest;
    if (!TFitxUtils::FileMd5(TStringNomFitx(updater.c_str()), digest, salt.c_str(), TFitxUtils::kComprueba)) {
        Log("Updater " + updater + " refused: its check digest does not match");
        return false;
    }
    const TLineaComandos tokens(line);
    if (tokens.TieneSwitch("UP") || tokens.TieneSwitch("/UP")) {
        // The update ran: its file goes once the updater has let go of it.
        orvan_platform::SleepMs(kEsperaBorradoMs);
        if (!orvan_platform::RemoveFile(updater.c_str())) Log("Updater " + updater + " could not be deleted");
        return false;
    }
    const std::string question = "Run the program update " + updater + " from the storage card?";
    if (orvan_platform::ShowMessageBox(mainWindow, U16(question), U16(applicationName.c_str()),
                                       MENSAJE_PREGUNTA_SI_NO) != RESPUESTA_SI) {
        Log("Updater " + updater + " not run: the user said no");
        return false;
    }
    std::string error;
    if (!orvan_app_platform::LaunchProgram(updater.c_str(), &error)) {
        Log("Updater " + updater + " could not start: " + error);
        return false;
    }
    return true;
}

void TSarvikApp::Clean_And_Refresh_System_Files() {
    DString folder = TCarpetasConocidas::Busca_Path_Exe();
    if (folder.IsEmpty()) return;
    folder << kSufijoBackup;
    const std::string path = folder.c_str();
    if (path.find(kSufijoBackup) == std::string::npos) return;
    // A link in the backup folder's place is removed; what it points to is left alone.
    if (orvan_platform::IsSymbolicLink(path.c_str())) {
        orvan_platform::RemoveFile(path.c_str());
        return;
    }
    if (!orvan_platform::IsDirectory(path.c_str())) return;
    Log("TSarvikApp::Clean_And_Refresh_System_Files Deleting backup folder Sarvik_1E3F03B. Begin.");
    TStringNomFitx f(path.c_str());
    DString error;
    TIteradorFitx::Borra_Carpeta(f, error, nullptr);
    Log("TSarvikApp::Clean_And_Refresh_System_Files Deleting backup folder Sarvik_1E3F03B. End.");
}
