// The application base: running the main page and re-applying the theme (see engine_application.h).
#include "app/uiengine/core/engine_application.h"

#include "app/uiengine/core/engine.h"
#include "app/uiengine/element_base/page.h"
#include "base/program_log.h"

namespace {

// The first theme leaves these bitmaps to the second theme.
constexpr const char* kSecondThemeBitmaps[] = {"pagemenuheaderoff", "commonoff", "commonoffpressed",
                                               "commonofffocused"};
// The theme a skin falls back to when it lacks the one asked for.
constexpr char kFallbackTheme[] = "gray";

} // namespace

int TPDAUIEngineApplication::Run() {
    TPDAUIEngineElementPage* page = GetMainPage();
    if (!engine || engine->shutingDown) return 0;
    if (engine->runMode == 1) {
        engine->ShowModal(page, false);
    } else {
        engine->ShowPage(page, nullptr, false);
    }
    return 0;
}

bool TPDAUIEngineApplication::ApplyTheme() {
    if (!engine) return false;
    TPDAUIEngineSkinSettings& skin = engine->skin;
    const DString name(skin.name);
    DString theme(skin.theme);
    DString theme2(skin.theme2);
    skin.themeRules.ClearExcluded();
    if (!themeOverride.is_null()) {
        theme = themeOverride;
        theme2 = themeOverride;
    }
    for (const char* bitmap : kSecondThemeBitmaps)
        skin.themeRules.Exclude(bitmap);
    DString error;
    const bool loaded = engine->LoadSkin(name.c_str(), theme.c_str(), theme2.c_str(), kFallbackTheme, error);
    if (TPDAUIEngineElementPage* top = engine->TopPage()) top->RequestRebuild();
    if (!loaded) {
        RegistraComun(error.c_str(), true);
        engine->ShowErrorMessage(error.c_str(), skin.productName.c_str());
    }
    return loaded;
}
