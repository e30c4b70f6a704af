// The program/engine handshake and the engine's bring-up, run by the splash page's first step (see
// sarvik_app.h). The sizes are this program's own: a program built against other engine headers than the
// library's is refused before the engine does any work.
#include <string>

#include "app/application/sarvik_app.h"
#include "app/uiengine/core/engine.h"
#include "base/known_folders.h"
#include "base/program_log.h"
#include "base/program_language.h"
#include "facade/command_lists.h"
#include "facade/engine_interface.h"
#include "model/commands/commands.h"
#include "platform/file_system.h"

namespace {

TSarvikApp::TAjusteHandshake g_ajuste = nullptr;

// The engine's command lists, read from their files in this order: tool bar ("SvMenuTOOLBAR.qxml"), main
// menu ("SvMenuMAIN.qxml"), keys ("SvKeys.qxml"), tools ("SvTools.qxml"). Each comes from the skin's file,
// else the user's, else the program folder's default; a list whose files all fail stays empty and is warned
// about in the program log.
void LeeListasComandas() {
    for (TVectorComandas* lista : {ComandasToolBar(), ComandasMenuPrincipal(), ComandasTeclas(), ComandasTools()})
        if (lista) lista->Lee();
}

// The notice's text when the data root has no write permission; the folder follows it.
constexpr const char* kCarpetaDatosSoloLectura =
    "The data folder is read-only: settings, tracks and waypoints will not be saved. Folder: ";

// Settings and data are saved in the data root: a root this user cannot write (no write bits, a folder of
// another owner, a read-only mount) is told to the user once at start, and the program goes on with what it
// can read. The splash is still up here: the text waits for the root page (StartupStage2), which shows it as
// the program's own message page; the log has it at once.
void AvisaCarpetaDatosSoloLectura(TSarvikApp& app) {
    const DString carpeta = TCarpetasConocidas::Ret_Path_AppData();
    if (carpeta.IsEmpty() || !orvan_platform::PathExists(carpeta.c_str())) return;
    if (!orvan_platform::IsReadOnly(carpeta.c_str()) && orvan_platform::CanWrite(carpeta.c_str())) return;
    DString texto(kCarpetaDatosSoloLectura);
    texto << carpeta;
    DString linea("Start-up notice: ");
    linea << texto;
    RegistraComun(linea.c_str(), true);
    app.startupNotice = texto;
}

} // namespace

void TSarvikApp::SetAjusteHandshake(TAjusteHandshake ajusta) {
    g_ajuste = ajusta;
}

bool TSarvikApp::CheckEngineInterfaceVersion(DString& message) {
    if (!g_ajuste) return engineInterface.Inicializa(message);
    TTamanyosInterfaz t;
    t.datos = sizeof(TDatos_Orvandal);
    t.visor = sizeof(TVisor_OrvandalDuvari);
    t.interfaz = sizeof(TOrvandalEngineInterface);
    t.temps_utc = sizeof(TTempsUTC);
    t.config = sizeof(TConfig);
    int32_t mask = TOrvandalEngineInterface::kMaskDefineC;
    std::string build = TOrvandalEngineInterface::kBuildNumber;
    g_ajuste(t, mask, build);
    return engineInterface.Comprueba_Inicializa(t, mask, TOrvandalEngineInterface::kVersionApp, build.c_str(), message);
}

bool TSarvikApp::InitEngineInterface() {
    DString message;
    if (!CheckEngineInterfaceVersion(message)) {
        DString text("Error: ");
        text << message;
        ShowError(text.c_str());
        return false;
    }
    if (engine) {
        // The engine's start settles a language never chosen (-1) on the first one: that is the one in use.
        engine->skin.idLang = Config().num_idioma;
        engine->skin.rtl = engineInterface.GetIdioma_IsRightToLeft() ? 1 : 0;
        engine->skin.productName = engineInterface.Get_Idioma_GPS(kTextoTituloIdioma);
        if (engine->skin.productName.IsEmpty()) engine->skin.productName = kProducto;
    }
    if (!engineInterface.Inicializa2(message)) {
        ShowError(message.c_str());
        return false;
    }
    RegisterEngineCallbacks();
    LeeListasComandas();
    AvisaCarpetaDatosSoloLectura(*this);
    if (engine) {
        DString layout;
        for (char16_t ch : engineInterface.GetCountryKeyboard())
            layout << ch;
        engine->keyboardLayouts = layout;
        // The keys manager ignores every key until here.
        engine->keysEnabled = 1;
    }
    return true;
}
