// The application object's construction, window, UI engine set-up, run and end (see sarvik_app.h).
#include "app/application/sarvik_app.h"

#include <cstdlib>
#include <mutex>
#include <string>

#include "app/application/app_window.h"
#include "app/application/command_line.h"
#include "app/application/page_makers.h"
#include "app/application/page_splash.h"
#include "app/application/user_control_factory.h"
#include "app/platform/sound_output.h"
#include "app/platform/ui_window.h"
#include "app/uiengine/core/engine.h"
#include "app/uiengine/core/skin_compiler.h"
#include "app/uiengine/element_base/page.h"
#include "base/file_name.h"
#include "base/file_utils.h"
#include "base/known_folders.h"
#include "base/program_language.h"
#include "base/program_log.h"
#include "facade/single_instance.h"
#include "facade/slow_processes.h"
#include "platform/file_system.h"
#include "platform/instance_socket.h"
#include "platform/system_services.h"
#include "platform/ui_message_queue.h"
#include "settings/config.h"

namespace {

// Builds the UI engine and its window, ties them to the application through plain function hooks,
// runs the splash and root pages and takes everything down again. The window-specific
// InitializeApplication creates the engine and then calls the base one, which installs the hooks,
// applies the theme, makes the root page and shows the splash. RunApplication then replaces the
// splash with the root page. The hooks keep no state of their own: those that need the application
// find it through the context set at start-up.
TCreadorPaginaRaiz g_creador_raiz = nullptr;

// The cast holds because InitializeApplication stores the application itself as hookContext.
TSarvikApp& App(TPDAUIEngineApplication* context) {
    return *static_cast<TSarvikApp*>(context);
}

// ---- The UI engine's hooks: each forwards to the application or the engine interface.
void HookTraduce(TPDAUIEngineApplication*, DString& text, int) {
    IdiomaGPS().Sustituye_Id_Idioma(text);
}
void HookSkinChanged(TPDAUIEngineApplication* context) {
    App(context).OnSkinChanged();
}
bool HookWakeUp(TPDAUIEngineApplication* context, orvan_app_platform::UiWindow*, int) {
    return App(context).engineInterface.WakeUpClick();
}
void HookQuit(TPDAUIEngineApplication*) {}
// The skin's and the pages' sounds go to the program's sound output, never waiting for the sound to end;
// volume and mute are the engine's sound settings.
void HookPlaySound(TPDAUIEngineApplication*, const DString& path, int) {
    orvan_platform::PlaySoundFile(Utf8AUtf16(path.c_str()),
                                  orvan_app_platform::kSoundFilename | orvan_app_platform::kSoundAsync);
}
void HookSetVolume(TPDAUIEngineApplication* context, int volume) {
    App(context).engineInterface.SetSoundVolume(volume);
}
int HookGetVolume(TPDAUIEngineApplication* context) {
    return App(context).engineInterface.GetSoundVolume();
}
bool HookGetMute(TPDAUIEngineApplication* context) {
    return App(context).engineInterface.GetSoundMute();
}
void HookSetMute(TPDAUIEngineApplication* context, bool mute) {
    App(context).engineInterface.SetSoundMute(mute);
}
int HookTextInput(TPDAUIEngineApplication* context, TPDAUIEngineElement* textBox) {
    return App(context).OnTextBoxFocus(textBox);
}
int HookInputEvent(TPDAUIEngineApplication*, intptr_t, intptr_t, intptr_t) {
    return 0;
}
void HookSetBrightness(TPDAUIEngineApplication* context, int level) {
    App(context).engineInterface.SetBrightness(level);
}
int HookGetBrightness(TPDAUIEngineApplication*) {
    // Answers from the settings, with the night level while Vision_Nocturna is on and the day
    // level otherwise.
    return Config().Vision_Nocturna ? int(Config().BrightnessNight) : int(Config().Brightness);
}
int HookComboList(TPDAUIEngineApplication* context, intptr_t combo, intptr_t) {
    return App(context).ShowComboChooser("", reinterpret_cast<TPDAUIEngineElementComboBox*>(combo));
}
void HookBlockedTap(TPDAUIEngineApplication* context) {
    App(context).ExecuteCommand(COMANDA_BLOQUEO_TECLAS, "");
}
void HookWindowPlacement(TPDAUIEngineApplication* context, int status, int x, int y, int w, int h) {
    App(context).StoreWindowBounds(status, x, y, w, h);
}
void HookRotate(TPDAUIEngineApplication* context, int angle, int) {
    App(context).OnScreenRotated(angle);
}

// ---- The engine's slow-process callbacks.
bool ProgresoLento(void* app, TMonitorProc* monitor, const char* titulo, const char* texto2, bool& abandona, int modo,
                   bool largo) {
    // app is the pointer given to SetCallbackProcesosLentos. It left as a TSarvikApp*, so it must
    // come back through void* as exactly that type.
    return static_cast<TSarvikApp*>(app)->ShowLoadingProgress(monitor, titulo, texto2, &abandona, modo, largo) != 0;
}
int MensajeLento(void* app, const char* texto, const char* titulo, int tipo, int valor, TCallbackOrvan* callback) {
    return static_cast<TSarvikApp*>(app)->ShowMessageBox(texto, titulo, uint32_t(tipo), valor, callback);
}
void HookStringCommand(TPDAUIEngineApplication* context, const DString& name, const DString& argument, int value,
                       uint8_t* result, intptr_t value2) {
    App(context).OnEngineStringCommand(name, argument, value, result, value2);
}

} // namespace

// Maps window messages to the command names registered for the root page. InitializeApplication
// walks the whole array, so the list and kNumMensajesNativos must change together: a larger count
// would leave blank entries at the end.
const TMensajeNativo kMensajesNativos[kNumMensajesNativos] = {
    {WM_ACTU_FRAME_GRAFICAS, "WM_ACTU_FRAME_GRAFICAS"},
    {WM_ACTU_PINTA_POLIVALENTE, "WM_ACTU_PINTA_POLIVALENTE"},
    {WM_CANCEL_MOVINGMAP_DEMO, "WM_CANCEL_MOVINGMAP_DEMO"},
    {WM_ORVANDAL_API, "WM_ORVANDAL_API"},
    {kMensajeRecargaMenu, "WM_ZVK_RELOADMENU"},
    {kWmClose, "WM_CLOSE"},
    {kWmCloseForce, "WM_CLOSE_FORCE"},
    {kWmSdChanged, "WM_SD_CHANGED"},
};

// Call it before InitializeApplication, which makes the root page from it. Without a maker the
// start still goes on to the splash, and RunApplication then reports the missing page and ends.
void RegistraCreadorPaginaRaiz(TCreadorPaginaRaiz creador) {
    g_creador_raiz = creador;
}

TSarvikApp::TSarvikApp() {
    RegistraPaginasAplicacion();
    versionText = "_Version__3.0";
    versionText.Sustituye("_Version__", "");
    buildId = kBuild;
    applicationName = kProducto;
}

// Takes down first what lets other threads reach the window, then the engine interface, then the
// splash and root pages, and last the UI engine they were shown in. After a failed start the
// pointers may be null here.
TSarvikApp::~TSarvikApp() {
    // The engine's start-up thread posts data notices to the window: it ends (or, past its bounded wait, is
    // cancelled and left to end) before the window goes, and from then on nothing another thread posts
    // reaches the window.
    if (TVisor_OrvandalDuvari* visor = engineInterface.Visor()) {
        visor->Libera_Thread_Arranque();
        visor->SetFrontEnd(nullptr);
    }
    {
        // Waits for a thread that holds the gate, so its work ends before the gate is closed. The
        // block frees the lock before Close runs.
        std::lock_guard<std::mutex> hold(engineGate);
        engineGateClosed = true;
    }
    engineInterface.Close();
    delete splashPage;
    splashPage = nullptr;
    if (engine) {
        // The pages still on the stack go with the engine, but for the root page, deleted here.
        if (rootPage) engine->pages.Elimina_Ptr(rootPage);
    }
    // Taken off the stack above, so the engine does not delete it a second time. mapPage is just
    // cleared, as the root page holds that page in a frame.
    delete rootPage;
    rootPage = nullptr;
    mapPage = nullptr;
    delete engine;
    engine = nullptr;
}

// Keeps a copy and logs it before showing it, so the message is not lost when there is no engine
// to show it.
void TSarvikApp::ShowError(const char* text) {
    lastError = text ? text : "";
    DString line("Error box: ");
    line << lastError;
    RegistraComun(line.c_str(), true);
    if (engine) engine->ShowErrorMessage(lastError.c_str(), engine->skin.productName.c_str());
}

void TSarvikApp::Quit() {
    if (engine) engine->Quit();
}

// The order matters: the settings are needed to make the window, the window handle to start the
// engine interface, and both are in place before the base class's start shows the first page.
bool TSarvikAppWinCE::InitializeApplication() {
    // The single-instance check ran at the entry (Ejecuta_CmdLine), which also brings the running
    // instance to the front.
    engineInterface.Inicializa0();
    if (commandLineTooLong) RegistraComun("The command line was too long and is ignored", true);
    TConfig& c = Config();
    const int maximize = c.WindowsMaximizeMode;
    const bool compileSkins = commandTokens.TieneSwitch("/compileskins");
    const bool inchVersion = commandTokens.TieneSwitch("/inchversion");
    const int forcedWidth = c.WindowsForcedWidth;
    const int forcedHeight = c.WindowsForcedHeight;
    const int forcedX = c.WindowsForcedPosX;
    const int forcedY = c.WindowsForcedPosY;
    const DString bounds = c.UIWindowBounds.d_str();
    // The splash image's shape follows the window, which the forced size decides before it exists (the
    // window engine only carries the name).
    DString splash;
    if (!compileSkins && forcedWidth > 0 && forcedHeight > 0) {
        splash = TCarpetasConocidas::Busca_Path_Exe();
        splash << "/symbols/internal/" << NombreImagenSplash(forcedWidth, forcedHeight);
    }
    // Skins are compiled at scale 1, whatever scale the user has set.
    const float scale = compileSkins ? 1.0f : float(c.WindowsScale3);
    // The window object is itself the UI engine: engine takes the same pointer, and the destructor
    // deletes it.
    auto* window = new TSarvikEngineWindow(*this, instance, kClaseVentanaPrincipal, applicationName.c_str(), maximize,
                                           scale, forcedWidth, forcedHeight, forcedX, forcedY,
                                           int(c.WindowsForcedVirtualKeyboard), bounds.c_str(), splash.c_str());
    engine = window;
    // The window's size is the engine's screen from the start (the splash image is chosen by its shape).
    orvan_app_platform::UiRect rect;
    // The rectangle holds edges, not a size: left 100 and right 900 give a width of 800.
    if (window->window && orvan_app_platform::GetUiWindowRect(window->window, rect))
        engine->OnResize(0, 0, rect.right - rect.left, rect.bottom - rect.top);
    // Read after OnResize, so the settings record the scale and size the engine has, not the ones
    // asked for.
    c.UIWindowsScale = engine->skin.scale;
    c.UIWindowsWidth = engine->skin.width;
    c.UIWindowsHeight = engine->skin.height;
    mainWindow = window->window;
    engineInterface.Inicializa2_hWnd(&orvan_platform::ColaVentanaPrincipal(), instance, mainWindow);
    engine->compilingSkins = compileSkins ? 1 : 0;
    if (compileSkins) engine->skin.checkVersion = 0;
    (void)inchVersion; // the version increment of compiled skins: read, not used yet
    if (!TSarvikApp::InitializeApplication()) return false;
    if (compileSkins) {
        // Every skin folder is packed into its ".qskin" beside it; the program then runs on as usual.
        DString error;
        DString line("/compileskins: ");
        if (CompileSkins(*engine, error))
            line << "every skin compiled";
        else
            line << "not every skin compiled: " << error;
        RegistraComun(line.c_str(), true);
    }
    return true;
}

bool TSarvikApp::InitializeApplication() {
    if (!engine) return false;
    SetCallbackProcesosLentos(&ProgresoLento, &MensajeLento, this);
    TConfig& c = Config();
    engine->application = this;
    engine->hookContext = this;
    // The hooks go in before the theme, the root page and the splash, so work done for these
    // already reaches the application.
    engine->translateTextHook = &HookTraduce;
    engine->skinChangedHook = &HookSkinChanged;
    engine->wakeUpHook = &HookWakeUp;
    engine->quitHook = &HookQuit;
    engine->playSoundHook = &HookPlaySound;
    engine->setVolumeHook = &HookSetVolume;
    engine->getVolumeHook = &HookGetVolume;
    engine->getMuteHook = &HookGetMute;
    engine->setMuteHook = &HookSetMute;
    engine->textInputHook = &HookTextInput;
    engine->inputEventHook = &HookInputEvent;
    engine->setBrightnessHook = &HookSetBrightness;
    engine->getBrightnessHook = &HookGetBrightness;
    engine->blockedTapHook = &HookBlockedTap;
    engine->saveWindowPlacementHook = &HookWindowPlacement;
    engine->rotateScreenHook = &HookRotate;
    engine->stringCommandHook = &HookStringCommand;
    engine->comboListHook = &HookComboList;
    // Needed before the first page is made, so that the user controls in it can be built.
    InstalaFactoriaUserControls(*this, *engine);
    engine->paintBufferOption = c.idc__driver;
    engine->commandSoundsEnabled = c.Beep_on_Clicks ? 1 : 0;
    c.Crea_Carpetas(true);

    DString symbols = TCarpetasConocidas::Busca_Path_Exe();
    symbols << "/symbols/";
    engine->skinsPath = symbols;
    engine->skinsPath << "skins";
    engine->soundsPath = symbols;
    engine->soundsPath << "sounds";
    engine->tempPath = c.Temporal.d_str();

    // Missing key definitions do not stop the start: LoadKeys logs the failure and its result is
    // not used.
    LoadKeys();

    DString skinName = c.UISkin_Name2.d_str();
    if (skinName.IsEmpty()) skinName = kSkinPorDefecto;
    skinFileName = kSkinPorDefecto;
    engine->skin.name = skinName;
    // The language fonts' folder (Directorios/dir_fonts_extended2) is read where a language needs its font
    // (OnLanguageChanged).
    engine->hardwareKeyboardMode = c.WindowsForcedVirtualKeyboard;
    if (!ApplyTheme()) return false;

    // The engine gets the address of the setting, not its value, so a later change shows through
    // and the setting must outlive the engine's use of it.
    engine->skin.openGlSetting = &c.UIPagesOpenGL;
    if (g_creador_raiz) rootPage = g_creador_raiz(*this);
    if (rootPage) {
        for (const TMensajeNativo& m : kMensajesNativos)
            engine->AddNativeMessageCommand(m.mensaje, m.comando, rootPage);
    }
    engine->skin.idLang = c.num_idioma;
    OnLanguageChanged();

    engine->skin.keyboardLetterLayout = c.UIKeyboardlayout;
    engine->longPressTime = c.UIDelayMsBeforeShowContextMenu;
    // The skin's flag and the user's setting must both be on. A skin with 0 stays at 0 even when
    // the setting is 1, so the user can turn transitions off but not force them on.
    engine->skin.screenPageTransitionsEnabled =
        engine->skin.screenPageTransitionsEnabled && c.UITransitionsEnabled ? 1 : 0;
    engine->skin.doubleTapTime = c.UITicksDoubleClick;
    engine->SetMapTextRenderer(true);
    engine->RegisterWaitCursor();

    splashPage = new TPageSplash(*this);
    bool result = true;
    // In run mode 1 the splash runs as a modal page, and a 0 from ShowModal makes the start fail.
    // In other modes the page is just shown and the result stays true.
    if (engine->runMode == 1) {
        result = engine->ShowModal(splashPage, false) != 0;
    } else {
        splashPage->shownModally = 1;
        engine->ShowPage(splashPage, nullptr, false);
    }
    UpdateWindowTitle();
    // A shutdown begun during the splash leaves started false, while the method can still return
    // true; RunApplication therefore tests shutingDown itself.
    started = result && !engine->shutingDown;
    return result;
}

int TSarvikApp::RunApplication() {
    delete splashPage;
    splashPage = nullptr;
    if (LaunchUpdaterIfPresent(commandLine)) return 0;
    Clean_And_Refresh_System_Files();
    if (!engine) return 0;
    if (!rootPage) {
        ShowError("The root page is not available: the program ends.");
        return 0;
    }
    // Skipped when the engine is already shutting down; a saved orientation is still restored
    // below.
    if (!engine->shutingDown) {
        rootPage->keep = 1;
        if (engine->runMode == 1) {
            engine->ShowModal(rootPage, false);
            // The main loop has returned: the program ends. Once the start-up thread no longer loads into the
            // data set, the viewer closes its data as at shutdown, saving the open files and the last view to
            // its workspace.
            if (TVisor_OrvandalDuvari* visor = engineInterface.Visor()) {
                visor->Libera_Thread_Arranque();
                visor->Clear_All(true);
            }
        } else {
            engine->ShowPage(rootPage, nullptr, false);
        }
    }
    if (orientationSaved) {
        int current = 0;
        engine->SetDisplayOrientation(&savedOrientation, &current);
    }
    return 0;
}

// Remembers the files unless the list is empty. With noOpen that is all, and it returns true;
// otherwise it logs the names and hands them to the viewer, or returns false when there is none.
// True means handed over, not opened, as the outcome of Abre_Archivos is not looked at.
bool TSarvikApp::OpenFiles(const std::vector<std::string>& files, bool noOpen) {
    if (files.empty()) return false;
    openedFiles = files;
    if (noOpen) return true;
    for (const std::string& f : files) {
        DString line("OpenFiles: ");
        line << f.c_str();
        RegistraComun(line.c_str(), true);
    }
    TVisor_OrvandalDuvari* visor = engineInterface.Visor();
    if (!visor) return false;
    VectorS<DString> lista(10, 10);
    for (const std::string& f : files) {
        const DString d(f.c_str());
        lista.Inserta(&d);
    }
    visor->Abre_Archivos(lista, nullptr, TVisor_Orvandal_Comun::kMostrarRect, -1, "");
    return true;
}

// Tries the file in the application data folder first and reads the shipped one just when that
// fails, since || stops at the first success.
bool TSarvikApp::LoadKeys() {
    DString own(TCarpetasConocidas::Ret_Path_AppData());
    own << "/SvKeys.qxml";
    DString shipped = TCarpetasConocidas::Busca_Path_Exe();
    shipped << "/SvKeys_D.qxml";
    if (LoadKeysDefinitions(own.c_str()) || LoadKeysDefinitions(shipped.c_str())) return true;
    DString line("Key definitions not loaded (");
    line << own << ", " << shipped << "): keys keep no assignment";
    RegistraComun(line.c_str(), true);
    return false;
}

// keysFile changes only after a successful load, so it names the definitions last loaded.
bool TSarvikApp::LoadKeysDefinitions(const char* path) {
    if (!path || !engine || !engine->keysManager.LoadKeysDefinitions(path)) return false;
    keysFile = path;
    return true;
}
