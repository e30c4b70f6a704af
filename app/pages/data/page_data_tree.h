// TPageArbolDeDatos: the engine's tree of data objects (loaded files, waypoint lists, tracks, routes, maps,
// friends, remote data) as an indented list that expands, collapses, filters by a text, loads and unloads
// elements with check boxes, runs an element's commands from a row of buttons or its context menu, and, as a
// chooser, confirms one element with "ok". Opened by the lists callback, the command executor, the main
// page's tree frame and the chooser pages. Owned by the page stack (or by the frame that hosts it); UI
// thread only.
// Files: page_data_tree.cpp (options, load and commands), page_data_tree_rows.cpp (rows: rebuild, expand,
// collapse, finder filter, selection path, drawing hooks, fly-in).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/elements/list_box.h"
#include "app/pages/dialogs/dialog_page.h"
#include "base/deferred_calls.h"
#include "base/dstring.h"
#include "graphics/screen_types.h"

class TElementoGPS;
class TPageArbolDeDatos;
class TSarvikApp;
class TVectorComandas;
class TItemComanda;

// One row of the tree: an element shown at its depth. The list box owns it; the element is borrowed.
class TTreeItem : public TPDAUIEngineElementListBox::TListBoxItem {
public:
    TTreeItem(TPageArbolDeDatos& page, TElementoGPS* elemento, TElementoGPS* padre);
    // Icon and has-children from the element, once, or again when forced.
    void Prepare(bool force) override;

    TPageArbolDeDatos& page;
    TElementoGPS* elemento;      // borrowed
    TElementoGPS* padre;         // the element whose children the row was asked with; borrowed
    bool hasDescription = false; // what the element's description answered
    bool paintedNormally = true; // cleared for the rows the fly-in draws itself
    bool prepared = false;
};

class TPageArbolDeDatos : public TBasePostExecute, public TPaginaDialogo {
public:
    // Modes: browse (check boxes load and unload), pick any element, pick a loaded element.
    enum EModo : int32_t { kNavegar = 0, kElegirCualquiera = 1, kElegirCargado = 2 };
    // Bits of the list flags.
    static constexpr uint32_t kFlagSinTrackGrabando = 0x08; // the track being recorded is left out
    static constexpr uint32_t kFlagOkMuestraEnMapa = 0x10;  // "ok" shows the element on the map
    static constexpr uint32_t kFlagTituloEscaneo = 0x20;    // the title tells maps are being scanned
    // Levels that keep a description field of their own.
    static constexpr int kNivelesDescripcion = 10;

    // tipos: element type codes ended by -1 (copied), or null for any type. A null root is the viewer's.
    TPageArbolDeDatos(TSarvikApp& app, TElementoGPS* raiz, int modo, const int32_t* tipos, bool chooser,
                      const DString& titulo, bool filaRaiz);
    ~TPageArbolDeDatos() override;

    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void Paint(IDC& dc, int x, int y) override;
    void OnContextMenu(int x, int y, bool& handled) override;
    void OnKeyDown(int key, bool& handled, bool& suppressed) override;
    void OnKeyUp(int key, bool& handled, bool& suppressed) override;
    void OnCommand(TPDAUIEngineCommand& command) override;
    bool IsAnimating() override;
    void Relayout() override;
    // The page's elements go: their references are cleared first.
    void Unload() override;
    // One data tree per root among the pages the lists callback shows.
    TPageInstanceKey GetInstanceKey() override;

    // ---- Rows (page_data_tree_rows.cpp)
    void Rebuild();
    // Adds the element's children under its row (appended for the root without a row); answers the rows
    // added, descendants included, and adds the shown ones to mostradas. fila: the element's row when the
    // caller knows it (-1: looked up).
    int ExpandElement(TElementoGPS* elemento, int& mostradas, bool diferido, int fila = -1);
    int CollapseElement(TElementoGPS* elemento);
    TTreeItem* AddRow(TElementoGPS* padre, TElementoGPS* elemento, int& fila, int nivel, int& insercion);
    int RowOfElement(const TElementoGPS* elemento) const;
    TTreeItem* TreeItemOfElement(const TElementoGPS* elemento) const;
    // The selected row's element while the engine still has it, else null.
    TElementoGPS* SelectedElement();
    void SelectElementRow(const TElementoGPS* elemento);
    static void OnChildrenLoaded(void* page, TElementoGPS* elemento, int resultado);
    bool LeaveOutRecordingTrack() const;
    bool StartFlyIn(TElementoGPS* linked, TElementoGPS* elemento, int flags);
    void ToggleExpandSelected();
    void RefreshPath();
    // Writes the count of shown rows into "lblInfo".
    void WriteCount();
    static int PaintItemHook(void* context, IDC& dc, const TRectIG& rect, int phase, int index, bool selected,
                             bool hovered, bool disabled, bool showLabel, TFontIG* font);
    static int PaintDescriptionHook(void* context, IDC& dc, const TRectIG& rect, int phase, int index, bool selected,
                                    bool hovered, bool disabled, bool showLabel, TFontIG* font);
    static int OnListPainted(void* context, IDC& dc, const TRectIG& rect, int phase, int index, bool selected,
                             bool hovered, bool disabled, bool showLabel, TFontIG* font);
    // Whether the element is still in the engine's data (row: the row that shows it, for its branch).
    bool Existe(TElementoGPS* elemento, const TTreeItem* row = nullptr);
    TTreeItem* Row(int index) const;
    TPDAUIEngineElementListBox* List() const;

    // The record of an element whose expanded bit the finder forced.
    struct ElemExpandido {
        TElementoGPS* elemento;
        bool expandido;
    };

    // The animation that moves a newly loaded element from its file's row to its place in the tree.
    struct FlyInAnimation {
        bool running = false;
        TTreeItem* source = nullptr;
        TTreeItem* target = nullptr;
        bool sourceDisappears = false;
        int firstChild = -1, lastChild = -1;
        int selectAtEnd = -1;
        TPointIG start{0, 0}, end{0, 0}, current{0, 0};
        int64_t startTick = 0, endTick = 0;
        int duration = kSinMedir;
        double eased = 0.0;
        double sourceScale = 1.0;
        int scrollDistance = 0, scrollAtStart = 0;
        // A duration not measured yet.
        static constexpr int kSinMedir = 3000;
        void Reset();
    };
    // 2t² below t = 0.5, else 1 - 2(1 - t)².
    static double EaseInOutQuad(double t);
    // The flight's duration in ms for a vertical distance at a UI scale: |dy| / (0.23 × scale), 10..2999.
    static int FlyInDuration(int dy, float scale);
    void StartFlyInAnimation();
    void PaintMovingRow(IDC& dc);
    // One step of the flight at the engine's time; false once it ended (the tree was rebuilt then).
    bool StepFlyIn();
    // The selection path split into names (names may hold "/").
    const std::vector<DString>& SelectionPath() const { return path; }

    TSarvikApp& app;
    TElementoGPS* raiz;
    int32_t modo;
    std::vector<int32_t> tipos; // accepted types; empty with tiposLista false: any
    bool tiposLista = false;
    bool chooser;
    DString titulo;
    bool filaRaiz;
    uint32_t listFlags = 2;
    bool engineFilter = false;
    bool icons = true;
    bool singleTapConfirms = false;
    bool filterBox = false;
    bool keepScroll = false;
    std::unique_ptr<TFuncEvent> replyEvent;
    DString finderText;
    TElementoGPS* chosen = nullptr;
    std::unique_ptr<TVectorComandas> commandButtons;
    bool showCommandButtons = true;
    bool rootWasExpanded = false;
    bool toggleBusy = false;
    bool justUnchecked = false;
    bool keepSelection = false;
    bool answered = false; // the engine's request was answered once
    int32_t descriptionFields[kNivelesDescripcion];
    std::vector<ElemExpandido> expandedState;
    FlyInAnimation flyIn;
    std::vector<DString> path;
    int expandDepth = 0; // ExpandElement calls in progress: the count is written once, by the outermost

    TPDAUIEngineElement *lblTitle = nullptr, *lstItems = nullptr, *lblInfo = nullptr, *ctmContextMenu = nullptr,
                        *boxContainer = nullptr, *boxButtons = nullptr, *btnItemButtonTemplate = nullptr,
                        *btnToolsMenu = nullptr, *txtFind = nullptr, *boxFilter = nullptr,
                        *usercontrolBottomBar = nullptr;
    TPDAUIEngineElement *btnCancel = nullptr, *btnOk = nullptr, *btnTools = nullptr, *btnBlank = nullptr,
                        *btnScrollUp = nullptr, *btnScrollDown = nullptr;

private:
    void OnLoadCommand();
    void OnSelectionChanged();
    void OnRowTapped(bool avoidSingleClick);
    void OnCheckToggled();
    void ShowContextMenu();
    void ShowCommandButtons();
    void OnMenuItemClicked(TPDAUIEngineCommand& command);
    void OnMenuItemClickedEnd(TPDAUIEngineCommand& command);
    void OnDataModified(TPDAUIEngineCommand& command);
    void OnFinderText(const DString& text, bool confirm);
    void OnOk();
    void OnCancel();
    void Answer(int resultado, TElementoGPS* elegido, bool& mantener);
    // Whether an element's type is accepted.
    bool Accepts(TElementoGPS* elemento) const;
    // The title with the scanning suffix.
    void WriteTitle();
    // The deferred chat command: close, drop closed pages, run 3211.
    void RunChatAfterClose(void*);
    void Raise(const char* name, const char* argument = nullptr);
};
