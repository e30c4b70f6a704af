// TPageMenuSkinManager ("pageMenuSkinManager"): lists the skins of the UI engine's skins folder (compiled
// packs, ".qskin", and skin folders) built for the skin version the program requires, with each skin's title,
// description, preview and a mark on the skin in use; picking one loads it at once, stores its name
// ("UISkin_Name2") and rebuilds the page in the new skin. The colour themes of the skin in use follow, the
// one in use marked; picking one stores it ("UITheme") and applies it. The command executor opens it (command 147).
// Owned by the page stack; UI thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/uiengine/element_base/page.h"
#include "base/dstring.h"

class TDibIG;
class TPDAUIEngineElementListBox;
class TSarvikApp;

class TPageMenuSkinManager : public TPDAUIEngineElementPage {
public:
    static constexpr char kExtensionPack[] = "qskin";
    static constexpr char kDescripcionCompilada[] = " (compiled)";

    explicit TPageMenuSkinManager(TSarvikApp& app);
    ~TPageMenuSkinManager() override;
    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void OnCommand(TPDAUIEngineCommand& command) override;
    // The list's items go with the elements they belong to.
    void Unload() override;

    // Rebuilds the list from the skins folder.
    void FillSkinList();
    // Whether a pack's "image" names a member of the pack: relative, no ".." step.
    static bool ImagenEnPaquete(const std::string& image);

    TSarvikApp& app;
    TPDAUIEngineElement *lblTitle = nullptr, *btnCancel = nullptr;
    TPDAUIEngineElementListBox* lstItems = nullptr;
    std::vector<DString> skinNames;                // one per skin row, in order (the first rows)
    std::vector<DString> themeNames;               // one per theme row, after the skins
    std::vector<std::unique_ptr<TDibIG>> previews; // the items' images, owned here
};
