// TSarvikApp: the application object of the program OrvanDuvari, and TSarvikAppWinCE, which makes its
// window. It owns the engine interface for its whole life, makes the UI engine's window, installs its
// hooks, shows the splash page (inside whose timer the engine is brought up), then runs the root page as
// the main loop, and ends in order. Every page reaches the engine through it.
//
// Files: sarvik_app.cpp (construction, window, UI engine set-up, run, end), app_handshake.cpp (the
// program/engine handshake and engine bring-up), app_theme.cpp (theme, language and display settings),
// app_updater.cpp (the card updater and the backup folder), program_entry.cpp (the entry), app_window.cpp
// (the window engine's program messages), command_menus.cpp (menus and tool bars from command lists),
// command_executor.cpp (the command executor and its page rows),
// executor_rows.cpp (the commands with logic of their own), deferred_commands.cpp (engine work carried to
// the UI thread, string events, data-change broadcasts), engine_requests.cpp (the engine's requests answered
// with pages, and their registration), periodic_checks.cpp (OnAppTimer), app_icons.cpp (icons).
//
// Made and deleted by the entry (program_entry.h); UI thread only, but for the entries that carry engine
// work to the UI thread (deferred_commands.cpp), which any thread may call.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/application/command_line.h"
#include "app/application/input_text_options.h"
#include "app/elements/user_control_host.h"
#include "app/uiengine/core/engine_application.h"
#include "base/dstring.h"
#include "base/pack_file.h"
#include "facade/engine_interface.h"
#include "viewer/viewer_services.h"
#include "model/interfaces/system_numbers.h"

class TPDAUIEngine;
class TPDAUIEngineCommand;
class TPDAUIEngineElement;
class TPDAUIEngineElementComboBox;
class TPDAUIEngineElementPage;
class TPDAUIEngineElementUserControl;
class TPDAUIEngineElementMenu;
class TPDAUIEngineElementMenuItem;
class TVectorComandas;
class TDibIG;
class TValCampo;
class TMonitorProc;
class TPageSplash;
class TPDAUIEngineElementComboBox;
class TSarvikApp;

// The root page comes from the map pages above this folder: they register its maker at start
// (navpages_registration.h). Without a maker the program has no root page and ends after the splash.
using TCreadorPaginaRaiz = TPDAUIEngineElementPage* (*)(TSarvikApp& app);
void RegistraCreadorPaginaRaiz(TCreadorPaginaRaiz creador);

// The native messages the root page receives as commands (window message number, command name). The engine's
// own messages (a live position) are not among them: the window procedure hands those to the engine interface.
struct TMensajeNativo {
    uint32_t mensaje;
    const char* comando;
};
// Private messages of this program besides the handheld's.
constexpr uint32_t kWmPosTiempoReal = WM_POSTIEMPOREAL;
constexpr uint32_t kWmCloseForce = WM_CLOSE_FORCE;
constexpr uint32_t kWmSdChanged = WM_SD_CHANGED;
constexpr uint32_t kWmClose = WM_CLOSE;
constexpr int kNumMensajesNativos = 8;
extern const TMensajeNativo kMensajesNativos[kNumMensajesNativos];

// What ApplyTheme asked the UI engine for, kept for the status page and the tests.
struct TPeticionTema {
    DString skin;
    DString tema;
    DString tema2;
    DString esquema;                   // colour scheme: "green", or "gray" under a theme override
    std::vector<std::string> imagenes; // the theme image names handed over
};

class TSarvikApp : public TPDAUIEngineApplication, public TUserControlHost {
public:
    // The skin file name the application carries, and the skin asked for when none is set.
    static constexpr const char* kSkinPorDefecto = "vazavodez.qskin";
    static constexpr const char* kProducto = "Sarvik";
    static constexpr const char* kVersion = "3.0";
    static constexpr const char* kBuild = "5442K0";
    // The card updater and the backup folder's suffix.
    static constexpr const char* kFicheroUpdater = "QUpdater.exe";
    static constexpr const char* kSufijoBackup = "_1E3F03B";
    // The settings of the card updater: whether a card's updater may run at all (off unless set to 1), and
    // the salt of its check digest, whose default is the program's built-in text.
    static constexpr const char* kSeccionUpdater = "Windows";
    static constexpr const char* kClaveUpdaterActivo = "UpdaterFromCard";
    static constexpr const char* kClaveUpdaterSal = "UpdaterSalt";
    static constexpr const char* kSalUpdaterPorDefecto = "OrvanDuvari-QUpdater-5442K0";
    // The text shown when the language's font file is missing at start-up.
    static constexpr const char* kSinFuenteIdioma =
        "Font file for the selected language has not been found. Application will run in english.";
    // Text 1 of the language's GPS section: the UI engine's title.
    static constexpr int kTextoTituloIdioma = 1;
    // The splash page's steps.
    static constexpr int kPasoCreado = 0, kPasoIniciando = 1, kPasoListo = 2, kPasoHecho = 3, kPasoAbortado = 33;

    TSarvikApp();
    ~TSarvikApp() override;

    // ---- Start, run, end (sarvik_app.cpp)
    // The UI engine's set-up after the window exists; true when start-up completed and the main loop may run.
    virtual bool InitializeApplication();
    // Shows the root page as the main loop; 0 when it ended.
    virtual int RunApplication();
    TPDAUIEngineElementPage* GetRootPage() { return rootPage; }
    TPDAUIEngineElementPage* GetMainPage() override { return GetRootPage(); }
    int Run() override { return RunApplication(); }
    // The files of a command line: false for none; else, unless noOpen, they are opened.
    virtual bool OpenFiles(const std::vector<std::string>& files, bool noOpen);
    // The error box with the UI engine's title; the text is also kept in lastError and logged.
    void ShowError(const char* text);
    // The orderly end: the UI engine quits, every loop returns and the destructor runs.
    void Quit();

    // ---- Handshake and engine bring-up (app_handshake.cpp)
    // The handshake, compiled here against this program's own class sizes; then Inicializa1.
    bool CheckEngineInterfaceVersion(DString& message);
    virtual bool InitEngineInterface();
    // A test seam: alters the sizes, mask and build this program reports before the handshake compares them.
    using TAjusteHandshake = void (*)(TTamanyosInterfaz& tamanyos, int32_t& mask, std::string& build);
    static void SetAjusteHandshake(TAjusteHandshake ajusta);

    // ---- Theme, language and display (app_theme.cpp)
    bool ApplyTheme() override;
    int ChangeUITheme(const char* name);
    void OnSkinChanged();
    void OnLanguageChanged();
    void UpdateWindowTitle() override;
    int UpdateScreen();
    void ApplyHardwareSettings();
    void OnScreenRotated(int angle);
    void StoreWindowBounds(int mode, int x, int y, int width, int height);
    // The rotation code stored for an angle in degrees: 1 for 90, 2 for 180, 4 for 270, else 0.
    static int CodigoRotacion(int angle);
    // The splash image of the program folder for the UI engine's shape; empty when the file is missing.
    DString GetSplashImageFile();
    // The splash image's file name for a screen (Normal, NormalSquare or NormalLandscape).
    static DString NombreImagenSplash(int width, int height);

    // ---- The card updater and the backup folder (app_updater.cpp)
    bool LaunchUpdaterIfPresent(const std::string& line);
    void Clean_And_Refresh_System_Files();

    // Loads key definitions into the UI engine's keys manager; false when the file does not open. The file
    // that loaded is kept in keysFile.
    bool LoadKeysDefinitions(const char* path);
    // The user's key definitions ("SvKeys.qxml" of the data folder), else the program's ("SvKeys_D.qxml");
    // false (logged) when neither loads.
    bool LoadKeys();

    // ---- The command executor (command_executor.cpp, executor_rows.cpp)
    // Runs a numbered command: the executor's own rows open pages, send commands to pages or change
    // settings; every other number goes to the viewer with the selected element as default target. The
    // result reaches the caller as the answer and through reply (at once or when the opened page closes).
    virtual bool ExecuteCommand(TCommandOrvandaladv& command, TPDAUIEngineCommand* reply, intptr_t data,
                                intptr_t option, TPDAUIEngineElement* host, intptr_t context);
    bool ExecuteCommandById(int number, TPDAUIEngineCommand* reply = nullptr, double value = -1.0,
                            const char* text = nullptr, intptr_t data = 0, intptr_t option = 0,
                            TPDAUIEngineElement* host = nullptr, intptr_t context = 0);
    // A numbered command with a text: the language switch (1517) runs here, anything else in the executor.
    int ExecuteCommand(int command, const char* text);
    // The status-field list edit of command 240: the list with every whole element equal to field removed
    // (see executor_rows.cpp).
    static std::string QuitaCampoDeLista(const std::string& lista, int field);
    // Reads an "OrvanEngCommand:" text: the command number (a whole decimal number of 32 bits) and the
    // argument after the first comma, or the on-road query; false for any other text.
    static bool ParseEngineCommandText(const std::string& text, int& number, std::string& argument,
                                       bool& isOnRoadQuery);

    // What the executor and the periodic checks ask of the engine, one virtual each, so that tests drive
    // them with a stand-in engine. Each gives the engine's answer, or its failure while that engine part
    // is not there.
    virtual bool HasViewer() { return engineInterface.Visor() != nullptr; }
    virtual bool RunViewerCommand(TCommandOrvandaladv& command);
    virtual TElementoGPS* SelectedElement();
    virtual bool StopRealTime();
    virtual bool LoadRoutingMap(int kind, const char* file);
    // The settings manager of a group; null with the reason in error.
    virtual TElementoGPS* GetConfigManager(int command, const char* group, DString& error);
    bool ReadGlobalField(int field, TValCampo& value) override;
    virtual bool DiskFreeKb(const DString& folder, int64_t& kilobytes);
    virtual void StartRepeatingCommand(int command);
    virtual void StorageChanged(bool removed);
    virtual bool ScreenUpdate();
    virtual int TimerBeat();
    virtual void CheckAlarms();
    // Whether the friends service is active (the live position's server source).
    virtual bool FriendsActive();
    // The short name of the language in use ("en" when unknown).
    virtual DString ShortLanguageName();

    // ---- The user controls (user_control_factory.cpp): their factory, and what they ask of the engine
    // (TUserControlHost), each answered with the engine interface.
    // A new, not yet loaded user control for "usercontrol/TYPE" (exact, case-sensitive), owned by the caller;
    // null for any other name or when memory runs out.
    TPDAUIEngineElementUserControl* CreateUserControlByName(const char* name);
    bool ReadGlobalFieldFormatted(int field, TValCampo& value, bool first, bool second) override;
    bool RunCommandNumber(int command) override { return ExecuteCommandById(command); }
    bool ScaleData(const TPointIG& p1, TPointIG& p2, DString& text) override;
    bool GetMapContextMenu(TVectorComandas& list, uint32_t flags, TElementoGPS* object) override;
    void SelectObject(TElementoGPS* object) override;

    // ---- Engine work carried to the UI thread (deferred_commands.cpp)
    // The one way work from any thread reaches the window: the command is queued and the timer woken under
    // engineGate; false, and nothing done, without a window or once the destructor has closed the gate.
    bool PostToEngine(const TPDAUIEngineCommand& command);
    bool WakeEngine();
    void PostEngineCommand(const TCommandOrvandaladv& command);
    void OnEngineCommand(TCommandOrvandaladv& command, bool runNow);
    void OnDataModified(TElementoGPS* object, int flags);
    void BroadcastDataModified(TElementoGPS* object, int flags);
    void BroadcastLoadGraphData();
    void OnUpdateGraph();
    void NotifySelectionChanged();
    void ClosePagesFromEngine(int number, const char* pageName, TElementoGPS* object);
    void OnEngineStringCommand(const DString& name, const DString& argument, int number, uint8_t* handled,
                               intptr_t object);
    // A zoom button's press starts the viewer's repeating zoom, its release stops it, a plain click zooms one
    // step. Answers 1 when a zoom command ran, so that the page refreshes what depends on the scale.
    int OnZoomButton(const TPDAUIEngineCommand& event);
    // A deferred call that runs a request on the UI thread (the value is a heap std::function, deleted).
    void RunPosted(void* request);

    // ---- The engine's requests answered with pages (engine_requests.cpp)
    // Registers every request callback of the engine interface and the viewer's front end.
    void RegisterEngineCallbacks();
    // A message box page. Only the engine's own requests (engineRequest) shown without waiting answer the
    // engine through EndMessageBox when they close.
    int ShowMessageBox(const char* text, const char* caption, uint32_t flags, int seconds, TCallbackOrvan* callback,
                       const char* returnName = nullptr, int yesCommand = 0, const char* yesArgument = nullptr,
                       const char* cancelCommand = nullptr, const char* cancelArgument = nullptr,
                       bool engineRequest = false);
    // A text question whose answer comes back as the reply command (the page's close command, whose sender
    // is the text input page): title, message, initial text, units, keyboard flags, whether the initial
    // text starts selected.
    void ShowInputBox(const char* title, const char* message, const char* initial, const char* units, int flags,
                      bool select, const TPDAUIEngineCommand& reply);
    int ShowInfoMessage(int type) override;
    int ShowAlertBox(const char* first, const char* second, const char* third, int kind);
    int ShowProperties(TElementoGPS* object, int kind, TPDAUIEngineCommand* record, const char* text, TFuncEvent* next);
    int ShowLists(TElementoGPS* object, int flags, const TTipoObjetoGPS* types, int menuFlags, const char* title,
                  TFuncEvent* next);
    int ShowFileOpen(TOpenFileNameOrvan& request);
    int ShowInputText(const char* title, const char* text, const char* initial, const char* other, int number,
                      bool flag, TFuncEvent* next);
    // ShowInputText with an options record copied into the page instead of a continuation.
    int ShowInputTextEx(const char* title, const char* text, const char* initial, const char* other, int number,
                        bool flag, const TOpcionesEntradaTexto& options);
    // Full-screen editing of another page's text box: the text input page on its text, written back into it
    // on "ok" (mode: the page's keyboard flags). Answers 0.
    int EditTextBox(const char* title, const char* message, const char* units, TPDAUIEngineElement* textBox, int mode,
                    bool flag);
    // The UI engine's text-input hook: a text box asking for a keyboard gets the text input page, but in the
    // pages that carry their own keyboard. Answers 1 when the page opened.
    int OnTextBoxFocus(TPDAUIEngineElement* textBox);
    int ShowInputTime(const char* a, const char* b, const char* c);
    int ShowAskRadio(const char* title, const char* text, const VectorS<DString>* options, int selected, bool flag,
                     TFuncEvent* next);
    // The list of a combo box in "Window" mode as a page of its own (the UI engine's combo-list hook); its
    // close command is the combo's own command with the combo as sender. Answers 0.
    int ShowComboChooser(const char* title, TPDAUIEngineElementComboBox* combo);
    int ShowAskGeoCode(const char* text, int flags, const char* mapName);
    void ShowToolsMenu(TElementoGPS* object, int flags);
    int ShowContextMenuFor(TPDAUIEngineElement* element);
    bool ShowPhotoView(const char* file, const char* text, int kind);
    void ShowAttachment(TElementoGPS* key, const char* file, const char* text, int kind);
    bool IsImageSmallIcon(const char* file);
    int ShowAlertDownload(const char* first, const char* second);
    // The slow-process progress (modes: 0 modal page, 1 page, 2 update, 3 close, 4 wake the timer).
    int ShowLoadingProgress(TMonitorProc* monitor, const char* text, const char* text2, bool* flag, int mode,
                            bool longText);
    // The splash's progress text while the splash page is the only page.
    void ShowLoadingProgress(const char* text);
    // A text view: kind below 1 closes the open ones; 4 shows it modally.
    void ShowTextView(const DString& text, const DString& title, int kind);
    // Everything shown of a banner on the map page: the file, the text and whether it is shown.
    void ShowBanner(const char* file, const char* text, bool show, bool extra);

    // ---- Periodic work (periodic_checks.cpp)
    int OnAppTimer();
    void CheckBatteryState();
    void CheckFreeSpace();

    // ---- Menus and tool bars built from command lists (command_menus.cpp)
    // Adds an item per entry of the list to the menu (a copy of templateItem when given, else a new item
    // in the menu's style; separators for command 10), each with the command text, the three numbers, its
    // icons unless noIcons, and the viewer's state of its command; sub-lists become submenus (an item whose
    // submenu shows nothing is removed). Items go at the end, or at the front with insert. Doubled and
    // trailing separators are hidden. Answers the number of visible children of the menu.
    int FillCommandMenu(TPDAUIEngineElementMenu* menu, TPDAUIEngineElementMenuItem* templateItem,
                        const TVectorComandas& list, int depth, const char* commandText, intptr_t value1,
                        intptr_t value2, intptr_t value3, bool insert, bool noIcons);
    // The menu pages' builder: FillCommandMenu at the end of the menu, with the skin images unless images is
    // off. The flags are the opener's and not used by the builder.
    int FillMenuElement(TPDAUIEngineElementMenu* menu, TPDAUIEngineElementMenuItem* templateItem,
                        const TVectorComandas& list, int depth, const char* commandName, intptr_t value1,
                        intptr_t value2, intptr_t value3, uint32_t flags, bool images);
    // Brings the items' visible, enabled and checked states and their variable images up to date and
    // rebuilds the recent-files submenus; changed is set when some item's visibility changed.
    void RefreshCommandMenu(TPDAUIEngineElementMenu* menu, bool& changed);
    // What the builders ask of the engine, one virtual each so that tests answer for it: the viewer's state
    // of a command (false without a viewer, the defaults then kept) and the 3D mode of the map view.
    virtual bool QueryCommandState(const TCommandOrvandaladv& command, int& kind, int& value, bool& visible,
                                   bool& enabled);
    virtual int Get3DMode();

    // ---- The map view's services for the map pages (map_services.cpp), one virtual each so that tests
    // answer for the engine. Without a viewer each does nothing and answers as stated.
    // Paints the map view into the target's rectangle (RepintateI); false without a viewer.
    virtual bool PaintMapView(IDC& target, const TRectIG& rect, bool quick);
    // Pointer events in the viewer's screen coordinates; flags as the viewer takes them (button + 1).
    virtual void MapMouseDown(int x, int y, int flags, uint32_t time);
    virtual void MapMouseMove(int x, int y, int flags, uint32_t time);
    virtual void MapMouseUp(int x, int y, int flags);
    virtual void MapDoubleClick(int x, int y);
    // The pointer interaction on the map ended (the map drawing context's end of interaction).
    virtual void MapPointerEnded();
    virtual void MapZoomWheel(int steps, const TPointIG& point);
    // Opens files dropped on the map at the point; false when nothing opened.
    virtual bool OpenDroppedFiles(const std::vector<std::string>& files, const TPointIG& point);
    virtual void SetMobileAnchors(const TPointIG& normal, const TPointIG& ahead);
    // The viewer's map window state (TEnumEstadoWinMapa); 0 the plain map.
    virtual int MapWindowState();
    // An engine message the window procedure took (the engine interface's MensajeMotor, which runs the
    // viewer): false when the message is not the engine's; viewChanged when the pages must redraw.
    virtual bool EngineMessage(uint32_t message, uint64_t wParam, int64_t lParam, bool& viewChanged);
    // The "view changed" notice after an engine message that changed the map view: the map page redraws
    // what shows it.
    virtual void NotifyViewChanged();
    // Whether the viewer is editing the points of an element (the map page then keeps its tool bars).
    virtual bool EditingPoints();
    virtual bool Navigating();
    virtual bool FleetControlActive();
    virtual bool OkToRepaint();
    virtual void PauseMapCentering(bool pause);
    virtual void ReloadCommandLists();
    // 1 when the map view needs OpenGL, -1 otherwise.
    virtual int MapNeedsOpenGL();
    // The viewer's second start-up stage: the start-up files and the start-up work.
    virtual void StartupStage2();
    // Runs a command on the viewer directly (its Ejecuta_Comanda); false when it did not run.
    virtual bool RunOnViewer(int command, const char* text);
    // Selects the object under the screen point (SetFocus_Objeto_Coords).
    virtual void FocusObjectAt(int x, int y);
    virtual void CancelMovingMap();
    virtual void RunOrvandalApi(int first, int second);
    // The state's checked value of a command (false when the viewer gives none).
    bool CommandChecked(int command, const char* text = nullptr);
    // The map's pointer state the viewer gadget keeps: the last pointer position on the map (screen
    // coordinates) and the request that the next tap counts as a long press.
    TPointIG lastMapPointer{0, 0};
    bool tapAsLongPress = false;
    // The map page's tool bars are shown; kept here so that the flag outlives a reload of the page, while a
    // new application starts with them hidden.
    bool toolBarsShown = false;
    // Paint the map quickly (set while a zoom button is held, cleared by the map page's "repaint").
    bool quickMapPaint = false;
    // The viewer's second start-up stage ran this many times.
    int startupStage2Runs = 0;
    // A notice found while the engine started (the data folder is read-only), shown as a message page over the
    // root page once it is up, then emptied.
    DString startupNotice;

    // ---- Icons (app_icons.cpp)
    TDibIG* GetFieldIcon(int field);
    TDibIG* GetElementTypeIcon(int type);
    TDibIG* GetItemIcon(TElementoGPS* object);

    // ---- Pages (helpers of the executor and the bridge)
    // Shows a page: pushed on host (or the stack) or modally; modal pages are deleted here and their result
    // returned. The reply, when given and not told otherwise, is copied into its return command. A modal
    // page's "button" attribute, when it has one, goes to button (a message box's answer).
    int MuestraPagina(TPDAUIEngineElementPage* page, const TPDAUIEngineCommand* reply, TPDAUIEngineElement* host,
                      bool replace, bool modal, int* button = nullptr);
    // Sends a command of that name (no sender) to the page's OnCommand.
    static void EnviaComando(TPDAUIEngineElementPage* page, const char* name);
    // The topmost page of the stack made as that class, or null.
    TPDAUIEngineElementPage* BuscaPaginaClase(const char* clase);
    // The engine's version details for the about page (empty: none).
    DString GetExtraVersionInfo() const { return extraVersionInfo; }

    // The reader that lets the buffered files open members of packs (compiled skins "NAME.qskin", track and
    // waypoint streams): registered before the engine interface is made and cleared after it is gone.
    TArchivoMultipleReadR packReader;
    TOrvandalEngineInterface engineInterface;
    TPDAUIEngineElementPage* rootPage = nullptr; // owned
    TPDAUIEngineElementPage* mapPage = nullptr;  // the root page's, not owned
    TPageSplash* splashPage = nullptr;           // owned until RunApplication deletes it
    TPDAUIEngineElementPage* chatPage = nullptr; // not owned
    DString autoOpen;
    uint8_t twilight = 0;
    uint8_t alarmsSuppressed = 0;
    uint8_t onExternalPower = 0;
    uint8_t lowBatteryReported = 0;
    int64_t lastLowBatteryCommand = 0;
    uint8_t lowSpaceReported = 0;
    int64_t lastLowSpaceWarning = 0;
    void* instance = nullptr;
    void* mainWindow = nullptr;
    std::string commandLine; // UTF-8
    TLineaComandos commandTokens;
    bool commandLineTooLong = false; // the line given was refused whole (logged once the log exists)
    DString extraVersionInfo;
    // The start-up has finished (the splash closed with true).
    bool started = false;
    // The orientation in force before the hardware settings applied theirs, and whether it was saved.
    int savedOrientation = 0;
    bool orientationSaved = false;
    // The last error box text, the last theme request, the files last handed to OpenFiles, the last
    // command ExecuteCommand ran.
    DString lastError;
    TPeticionTema lastTheme;
    std::vector<std::string> openedFiles;
    int lastCommand = 0;
    DString lastCommandText;
    DString keysFile;
    // Process-wide times of the periodic checks (0: never).
    int64_t lastDayNightCheck = 0;
    int64_t lastBatteryCheck = 0;
    int64_t lastFreeSpaceCheck = 0;
    bool lowBatteryCommandRan = false;
    // The map page's message banner as last asked (the map page shows it).
    DString bannerFile, bannerText;
    bool bannerShown = false, bannerExtra = false;
    std::unique_ptr<TFrontEndVisor> frontEnd;
    // Held while another thread posts to the window (PostToEngine, WakeEngine); closed for good by the
    // destructor before the window goes, so that a late notice of an engine thread is dropped.
    std::mutex engineGate;
    bool engineGateClosed = false;
    // The skin is made for the new-style menu and status pages.
    bool newStyleSkin = false;
    // The last screenshot written by 550 (empty when it failed).
    DString lastScreenshot;
};

class TSarvikAppWinCE : public TSarvikApp {
public:
    TSarvikAppWinCE() = default;
    // Makes the window, then runs TSarvikApp::InitializeApplication.
    bool InitializeApplication() override;
};
