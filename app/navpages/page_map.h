// TPageMap: the moving-map page, where the user spends most of the time: the engine's map view (the viewer
// gadget) with the tool bars that slide in on a tap and out after 3 s without input, the data-field strips,
// the next-manoeuvre boxes, the status boxes, the message banner and the buttons around it. It computes
// nothing of the map: it binds the named elements of its layout "pageMap", decides after every event which
// of them show (RefreshPage), turns its elements' commands into the application's numbered commands or
// calls on the viewer (the command table), and runs the application's periodic work from its timer.
//
// Files: page_map.cpp (construction, load, data-field strips, tool bars, banner, timer), page_map_refresh.cpp
// (the refresh), page_map_commands.cpp (the command table).
//
// Made by the root page at each of its loads and shown in its "pageMap" frame; owned by that frame. UI
// thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/uiengine/element_base/page.h"

class TSarvikApp;
class TGadgetVisor2D;
class TPDAUIEngineElementSliderBox;
class TPDAUIEngineElementToolBar;
class TVectorComandas;

class TPageMap : public TPDAUIEngineElementPage {
public:
    // The element timer's interval and the time the tool bars stay up without input.
    static constexpr uint32_t kIntervaloTimerMs = 2000;
    static constexpr int64_t kEsperaOcultarBarrasMs = 3000;
    // The top margin (times the UI scale) of the lower data-field strip in landscape under the distance box.
    static constexpr int kMargenSuperiorApaisado = 89;

    explicit TPageMap(TSarvikApp& app);
    ~TPageMap() override;

    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    int OnMouseWheel(int x, int y, int amount) override;
    void OnContextMenu(int x, int y, bool& handled) override;
    void OnKeyDown(int key, bool& handled, bool& suppressed) override;
    void OnTimer(uint32_t interval, uint32_t now) override;
    void OnCommand(TPDAUIEngineCommand& command) override;
    // The page, then the profile chart once more outside the screen (its paint brings its track up to date);
    // the chart shows exactly while it is not idle.
    void Paint(IDC& dc, int x, int y) override;
    int RequiresOpenGL() override;
    bool IsAnimating() override;
    void SetCPU100Mode(bool on) override { SetFullCpuMode(on); }
    // The view changed (a live position the viewer took): the page's elements are brought up to date.
    void OnViewChanged() override { RefreshPage(); }

    // Brings the visibility of every element up to date with the settings and the engine's states.
    void RefreshPage();
    // The banner in "boxMainFotoView": a length below 1 hides it. Answers 1.
    int ShowMessageBanner(const char* iconFile, const char* text, int length, bool wide);
    void ShowShortMessage(const char* text);
    void SaveDataBarView();
    void RestoreDataBarView();
    void SetFullCpuMode(bool on);
    bool IsBusy() { return IsAnimating(); }
    void ShowIOS7Box() { showIOS7 = 1; }

    // The field numbers of the data-page list's first item, the data bar (app/application/data_page_list.h:
    // empty pieces dropped, a part that is not a number gives 0). At most kMaxCampos are taken.
    static constexpr int kMaxCampos = 64;
    static std::vector<int> CamposDeLista(const char* lista);

    TSarvikApp& app;
    TGadgetVisor2D* visor = nullptr; // a child of "boxGadgetVisor2D"
    TPDAUIEngineElementPage* ownerPage = nullptr;
    uint8_t fullScreenMode = 0;
    uint8_t showTemplate = 1;
    uint8_t fullCpu = 0;
    uint8_t lastLandscape = 0;
    int64_t toolBarTime = 0;
    uint8_t showIOS7 = 0;
    // Commands the refresh ran for the screen lock (551) and its end (547), and the strips rebuilt.
    int32_t stripLoads = 0;
    int32_t upperStripLoads = 0;

    // The named elements (see Load); null before the load and for the optional ones that are missing.
    TPDAUIEngineElement *btnZoomIn = nullptr, *btnZoomOut = nullptr, *btnShowPageRadars = nullptr;
    TPDAUIEngineElement *btn3D = nullptr, *btn3DPlus = nullptr, *btn2D = nullptr;
    TPDAUIEngineElement *btnTMCEventsOn = nullptr, *btnTMCEventsOff = nullptr, *btnAutoCenter = nullptr;
    TPDAUIEngineElement *btnMute = nullptr, *btnChangeView = nullptr, *ctmContextMenu = nullptr;
    TPDAUIEngineElement *boxGadgetVisor2D = nullptr, *boxPolivalentDataTemplate = nullptr;
    TPDAUIEngineElement *boxPolivalentDataTemplateContainer = nullptr, *boxPolivalentDataContainer = nullptr;
    TPDAUIEngineElement *boxPolivalentDataTemplateSuperior = nullptr, *boxPolivalentDataContainerSuperior = nullptr;
    TPDAUIEngineElement *usercontrolMapInfoNext = nullptr, *usercontrolMapInfoCurrent = nullptr;
    TPDAUIEngineElement *boxAutoHideMessage = nullptr, *lblAutoHideMessage = nullptr;
    TPDAUIEngineElement *boxToolbarContainer = nullptr, *mniToolbarItemTemplate = nullptr;
    TPDAUIEngineElement* mniToolbarInferiorItemTemplate = nullptr;
    TPDAUIEngineElementToolBar *tlbMainToolBar = nullptr, *tlbInferiorToolBar = nullptr;
    TPDAUIEngineElement *btnChangeViewButtons = nullptr, *boxNavigationNextDistanceGadget = nullptr;
    TPDAUIEngineElement *boxNavigationNextDistance = nullptr, *boxMainFotoView = nullptr;
    TPDAUIEngineElement *boxNavigation = nullptr, *boxNextManuobreContainerHead = nullptr;
    TPDAUIEngineElement *boxNextManuobre = nullptr, *boxNextManuobreContainer = nullptr;
    TPDAUIEngineElement *boxMenu = nullptr, *boxIOS7 = nullptr, *boxDatabar = nullptr, *boxScalebar = nullptr;
    TPDAUIEngineElement *usercontrolMapScaleOrStatus = nullptr, *boxInfoNext = nullptr, *boxNextEvent = nullptr;
    TPDAUIEngineElement *boxInfocurrent = nullptr, *boxChangeView = nullptr, *boxContainerZooms = nullptr;
    TPDAUIEngineElement* boxStatusContainer = nullptr;
    TPDAUIEngineElementSliderBox *sliderBox = nullptr, *sliderBoxButtons = nullptr;
    TPDAUIEngineElementSliderBox *sliderTop = nullptr, *sliderBottom = nullptr;
    TPDAUIEngineElement *btnTrackStop = nullptr, *btnTrackActivate = nullptr, *btnTrackPause = nullptr;
    TPDAUIEngineElement *btnNavigationMenu = nullptr, *btnPage = nullptr, *boxSarvikAds = nullptr;
    TPDAUIEngineElement *usercontrolGraficas_2011B = nullptr, *imlFriends = nullptr;
    TPDAUIEngineElement *usercontrolBottomBar = nullptr, *lblStatusTriplog = nullptr;
    TPDAUIEngineElement *lblStatusHour = nullptr, *lblTime = nullptr;

private:
    void Raise(const char* name, const char* argument = nullptr);
    // Runs command n (no text, number -1 unless given); true when it ran.
    bool Run(int n, TPDAUIEngineCommand* reply = nullptr, double number = -1.0, const char* text = nullptr,
             intptr_t v1 = 0, intptr_t v2 = 0, intptr_t v3 = 0);
    void Message(const char* textId);
    void LoadDataFieldStrip(bool upper);
    void LoadToolbarButtons();
    void SwitchMapView(bool forceToolMode);
    void HideToolBars();
    bool IsLandscape() const;
    bool NewStyleSkin() const;
    int64_t Now() const;
    bool Covered() const;
    void Visible(TPDAUIEngineElement* e, bool on);
    static bool IsVisible(const TPDAUIEngineElement* e) { return e && e->visible; }
    void SetChecked(TPDAUIEngineElement* e, bool on);
    int VisibleCardsBefore(TPDAUIEngineElementSliderBox* slider, int& total) const;
    // The parts of the refresh, in the order it runs them (page_map_refresh.cpp); those that answer true ask
    // for a new layout (hora: the time of day shown, empty when unknown).
    void RefreshCommandButtons();
    void RefreshScreenLock();
    bool RefreshNavigationBoxes(bool navegando);
    void RefreshDataBar();
    void RefreshNavigationBar(const DString& hora);
    void RefreshPanels();
    void RefreshChartAndTrack(const DString& hora);
    bool RefreshToolBars();
    // Whether the scale bar's control has a status message to show (a route calculated again, a map loading).
    bool HasStatusMessage() const;
    // The command table's groups, each true when it knew the name (page_map_commands.cpp).
    bool ViewCommand(const DString& n, TPDAUIEngineCommand& command);
    bool PanelCommand(const DString& n, TPDAUIEngineCommand& command);
    bool WindowMessage(const DString& n, TPDAUIEngineCommand& command);
    bool PageCommand(const DString& n, TPDAUIEngineCommand& command);
    void RefreshAndRepaint();
    // The command table's rows that need more than a line (page_map_commands.cpp).
    void MenuItemClickedEnd(TPDAUIEngineCommand& command);
    void OpenRecentFile(const DString& name);
    void ChangeMovingMapArrows();
    void ShowMainMenu();
    void NextManuobreAction();
    void TrackPause();
    void MuteOnOff();
    void DataFieldContextMenu(TPDAUIEngineCommand& command);
};
