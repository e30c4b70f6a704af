// TPageFolderOpen: picks a folder from a tree of the device's folders: the folders of one level, the branch
// down to the current folder opened and indented, the current folder selected with its subfolders under it;
// the device root "\" lists the volumes. It may be kept to a set of visible folders. Opened by the
// properties control for folder fields ("showFolderOpen"), which reads currentFolder when the page closes
// with 1. Owned by the page stack; UI thread only.
#pragma once

#include <vector>

#include "app/application/chooser_result.h"
#include "app/pages/dialogs/dialog_page.h"
#include "base/dstring.h"
#include "base/file_name.h"

class TSarvikApp;
class TPDAUIEngineElementListBox;

class TPageFolderOpen : public TPaginaDialogo, public TResultadoSelector {
public:
    // The start folder may be in short form ("Docs\..."); visibleFolders is a ";" list whose folder macros are
    // expanded.
    TPageFolderOpen(TSarvikApp& app, const DString& startFolder, const DString& visibleFolders);
    ~TPageFolderOpen() override;

    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void Paint(IDC& dc, int x, int y) override;
    bool OnDrop(int x, int y, const char* files, const char* text, bool queryOnly) override;
    void OnCommand(TPDAUIEngineCommand& command) override;
    void Relayout() override;
    // "currentFolder": the result.
    DString GetAttribute(const char* name) override;
    // The folder shown when the page closed.
    DString TextoElegido() override { return currentFolder; }

    // Lists the folder: the volumes at the device root, else its tree.
    void Fill(const DString& folder);

    TSarvikApp& app;
    DString currentFolder;                      // ends with a separator after every fill; "\" is the device root
    std::vector<TStringNomFitx> visibleFolders; // each ending with a separator
    std::vector<DString> rowPaths;

    TPDAUIEngineElement *lblFolder = nullptr, *boxContainer = nullptr, *btnOpenFolderParent = nullptr,
                        *usercontrolBottomBar = nullptr, *btnScrollUp = nullptr, *btnScrollDown = nullptr;
    TPDAUIEngineElementListBox* lstItems = nullptr;

private:
    void ListaArbol(const DString& start, int level, int depth);
    void Desplaza();
};
