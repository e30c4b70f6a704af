// The UI engine status page (see page_ui_engine_status.h).
#include "app/application/page_ui_engine_status.h"

#include "app/application/page_makers.h"
#include "app/application/sarvik_app.h"
#include "app/uiengine/core/engine.h"

namespace {

// Puts a snapshot of the UI engine's live values into one text and shows it in a label. Load finds
// the label and fills it from Report, which appends section after section through the small line
// writers below. Nothing here refreshes the text afterwards, so newer values need the page opened
// again.
constexpr char kPaginaPageUiEngineStatus[] = "pageUIEngineStatus";

// "* label: value" and a line break.
template <class T> void Linea(DString& out, const char* label, const T& value) {
    // The value's type picks the DString << that prints it, so callers cast where they want a
    // plain number.
    out << "* " << label << ": " << value << "\n";
}

void LineaFlag(DString& out, const char* label, bool value) {
    Linea(out, label, value ? 1 : 0);
}

// "* label: N res (B bytes)".
void LineaRecursos(DString& out, const char* label, int count, int64_t bytes) {
    // int64_t is long on some platforms and long long on others; the cast settles on one type for
    // the stream. A count of 3 with 2048 bytes prints as "* resources: 3 res (2048 bytes)".
    out << "* " << label << ": " << count << " res (" << static_cast<long long>(bytes) << " bytes)\n";
}

TPDAUIEngineElementPage* CreaEstadoUI(TSarvikApp& app, const TArgsPagina&) {
    return new TPageUIEngineStatus(app);
}

} // namespace

void RegistraPaginaEstadoUI() {
    RegistraCreadorPagina("TPageUIEngineStatus", &CreaEstadoUI);
}

TPageUIEngineStatus::TPageUIEngineStatus(TSarvikApp& app)
    : TPDAUIEngineElementPage(kPaginaPageUiEngineStatus), app(app) {}

bool TPageUIEngineStatus::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage,
                               TPDAUIEngineElement* newParent, const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    // With a node or a stream the base class loads the page and no report is made.
    if (node || stream) return TPDAUIEngineElementPage::Load(newEngine, newPage, newParent, node, stream);
    const bool loaded = LoadPage(newEngine, newParent, kPaginaPageUiEngineStatus);
    lblMessage = FindElementById("lblMessage", true);
    // Filled after LoadPage, because the label has to exist before it can be found.
    if (lblMessage) lblMessage->label = Report();
    return loaded;
}

DString TPageUIEngineStatus::Report() {
    DString r;
    // When the page has no engine yet, the application's engine stands in. With neither, the
    // report is empty.
    TPDAUIEngine* motor = engine ? engine : app.engine;
    if (!motor) return r;
    TPDAUIEngine& e = *motor;
    const TPDAUIEngineSkinSettings& s = e.skin;
    r << "PDAUIEngine\n";
    Linea(r, "GetDebugMemoryUsed", static_cast<long long>(e.GetDebugMemoryUsed()));
    Linea(r, "shutingDown", int(e.shutingDown));
    Linea(r, "windowStatus", e.windowStatus);
    Linea(r, "debug", int(s.debug));
    Linea(r, "width", s.width);
    Linea(r, "height", s.height);
    Linea(r, "scale", double(s.scale));
    Linea(r, "idLang", s.idLang);
    Linea(r, "bpp", s.bpp);
    Linea(r, "ppi", double(s.ppi));
    Linea(r, "ppiDefault", double(s.ppiDefault));
    LineaFlag(r, "autoScalePPI", s.autoScalePPI != 0);
    LineaFlag(r, "autoScaleRes", s.autoScaleRes != 0);
    LineaFlag(r, "landscape", s.landscape != 0);
    LineaFlag(r, "rtl", s.rtl != 0);
    Linea(r, "rotation", s.rotation);
    Linea(r, "fontManager Memory used", static_cast<long long>(e.fontManager.GetMemoryUsed()));

    r << "\nPAGES\n";
    // The engine's own resources come first, apart from the pages' own below.
    LineaRecursos(r, "resources", e.resources.ResourceCount(), e.resources.MemoryUsed());
    for (int i = 0; i < e.pages.Count(); ++i) {
        TPDAUIEngineElementPage* p = e.pages[i];
        if (!p) continue;
        int count = p->resources.ResourceCount();
        int64_t bytes = p->resources.MemoryUsed();
        // The root page holds the map page in a frame: its bitmaps count with it.
        if (p == app.rootPage && app.mapPage && app.mapPage != p) {
            // The test for mapPage != p above keeps a map page that is itself the root from being
            // counted twice. With 4 resources in the root page and 10 in the map page, the line
            // shows 14.
            count += app.mapPage->resources.ResourceCount();
            bytes += app.mapPage->resources.MemoryUsed();
        }
        LineaRecursos(r, p->pageName.c_str(), count, bytes);
    }

    r << "\nSKIN\n";
    Linea(r, "name", s.name);
    Linea(r, "theme", s.theme);
    Linea(r, "theme2", s.theme2);
    Linea(r, "version", s.version);
    Linea(r, "title", s.title);
    Linea(r, "author", s.author);
    Linea(r, "bitmapExtension", s.bitmapExtension);
    Linea(r, "defaultSkinName", s.defaultSkinName);
    Linea(r, "defaultSkinTheme", s.defaultSkinTheme);
    Linea(r, "embeddedFontNames", s.embeddedFontNames);
    Linea(r, "fontName", s.fontName);
    Linea(r, "fontSizeIncrement", s.fontSizeIncrement);
    Linea(r, "fontSizeIncrementRTL", s.fontSizeIncrementRTL);
    Linea(r, "requiredVersion", s.requiredVersion);

    r << "\nCAPABILITIES\n";
    LineaFlag(r, "HasHardwareKeyboard", e.HasHardwareKeyboard());
    LineaFlag(r, "HasHardwareKeyboardMultiplexed", e.HasHardwareKeyboardMultiplexed());
    LineaFlag(r, "HasHardwareMouse", e.HasHardwareMouse());
    LineaFlag(r, "HasHardwareMouseTouchScreen", e.HasHardwareMouseTouchScreen());
    LineaFlag(r, "HasHardwareMouseTouchScreenDouble", e.HasHardwareMouseTouchScreenDouble());
    LineaFlag(r, "IsOpenGlRequired", e.IsOpenGlRequired());
    LineaFlag(r, "CanCalibrateTouchScreen", e.CanCalibrateTouchScreen());

    r << "\nPATHS\n";
    // These folders are the ones TSarvikApp::InitializeApplication sets: skins and sounds under
    // the program's symbols folder, tempPath from the settings.
    Linea(r, "skinsPath", e.skinsPath);
    Linea(r, "soundsPath", e.soundsPath);
    Linea(r, "tempPath", e.tempPath);
    return r;
}

void TPageUIEngineStatus::OnCommand(TPDAUIEngineCommand& command) {
    const DString& n = command.name;
    // The label is filled in Load, so there is nothing to do, but the command must not fall
    // through and be marked as not handled.
    if (n == "load") return;
    if (n == "cancel") {
        Close(0);
        return;
    }
    command.handled = 0;
}
