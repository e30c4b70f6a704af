// TPageFileOpen: the program's file dialog. It browses the device's folders (the device root "\" lists the
// volumes), lists the files of one type chosen from the request's filter, and returns a chosen full path:
// an existing file to open (mode 0) or a typed name to save, with an overwrite question (mode 3). Opened by
// the engine's file request (TSarvikApp::ShowFileOpen, modal or not as the request says) and by the
// properties control for file-name fields ("showFileOpen"). Owned by the page stack, or by the caller of a
// modal run; UI thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "app/application/chooser_result.h"
#include "app/pages/dialogs/dialog_page.h"
#include "base/dstring.h"
#include "base/file_name.h"
#include "model/dataset/file_types_table.h"

class TSarvikApp;
class TPDAUIEngineElementComboBox;
class TPDAUIEngineElementListBox;
class TPDAUIEngineElementTextBox;

// The page's copy of the request's leading fields. The type index counts from 0 here; the engine's
// request counts from 1 (0: none), so the copy takes tipo - 1 and every answer to the engine gives
// typeIndex + 1.
struct TOpcionesFileOpen {
    TOpcionesFileOpen() = default;
    explicit TOpcionesFileOpen(const TOpenFileNameOrvan& request);

    bool modal = false;
    bool accepted = false;
    int32_t mode = 0; // 0 open, 3 save with the overwrite question; others save without it
    DString file;     // in: the proposed file; out: the chosen full path
    DString title;
    DString folders; // start folders, ";" separated
    DString filter;  // description|patterns pairs
    DString typeFolders;
    int32_t typeIndex = 0;
    TFuncFiltroListaFicheros listFilter = nullptr;
    void* listContext = nullptr;
    bool neverShowOtherFolders = true;
};

// How the page answers a request it was not waited for. The default calls the application's engine
// interface (EndFileOpen); tests set their own, null restores it.
using TFuncEndFileOpen = void (*)(TSarvikApp& app, int accepted, const char* file, int type);
void SetEndFileOpen(TFuncEndFileOpen funcion);

class TPageFileOpen : public TPaginaDialogo, public TResultadoSelector {
public:
    static constexpr int kModoAbrir = 0, kModoGuardar = 3;

    TPageFileOpen(TSarvikApp& app, const TOpcionesFileOpen& options);
    ~TPageFileOpen() override;

    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void Paint(IDC& dc, int x, int y) override;
    void OnKeyDown(int key, bool& handled, bool& suppressed) override;
    void OnKeyUp(int key, bool& handled, bool& suppressed) override;
    void OnCommand(TPDAUIEngineCommand& command) override;
    void Relayout() override;
    // "chosenPath": the accepted full path; "chosenType": the chosen type in the engine's numbering (from 1).
    // The application's bridge reads them after a modal run.
    DString GetAttribute(const char* name) override;
    // The accepted full path (empty when cancelled).
    DString TextoElegido() override { return GetAttribute("chosenPath"); }

    // The patterns of a filter's type (the part after its description, split at ";"); none for a type the
    // filter lacks or whose pattern part is missing.
    static std::vector<DString> Patrones(const DString& filter, int type);
    // The descriptions of a filter, in order (the parts at even positions).
    static std::vector<DString> Descripciones(const DString& filter);

    TSarvikApp& app;
    TOpcionesFileOpen options;
    DString currentFolder; // "\" is the device root
    DString chosenPath;
    std::vector<DString> roots;      // without a trailing separator
    std::vector<DString> shownNames; // one per list row
    bool nameEdited = false;
    bool atRootList = false;
    bool answered = false; // the request was answered (accepted or cancelled)

    TPDAUIEngineElement *lblTitle = nullptr, *boxFile = nullptr, *boxContainer = nullptr, *btnCancel = nullptr,
                        *btnOk = nullptr, *btnOpenFolderParent = nullptr, *usercontrolBottomBar = nullptr;
    TPDAUIEngineElementTextBox *txtFolder = nullptr, *txtFile = nullptr;
    TPDAUIEngineElementComboBox* cbbFileType = nullptr;
    TPDAUIEngineElementListBox* lstElements = nullptr;
    TPDAUIEngineElement *barOk = nullptr, *barCancel = nullptr, *btnScrollUp = nullptr, *btnScrollDown = nullptr;

private:
    void Refresca();
    void ConstruyeLista(bool parent);
    void PonRaices(const DString& list);
    void SubeCarpeta();
    void Acepta();
    void Ok();
    void Ok2();
    void Responde(bool accepted);
    void PonFichero(const DString& text);
    int TipoElegido() const;
};
