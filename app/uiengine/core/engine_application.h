// TPDAUIEngineApplication: the base of the program's application object. It knows the engine, names the
// main page, runs it and re-applies the theme; the application derives from it and fills the rest. A
// deferred-call receiver, so the engine library's calls reach it on the UI thread. Owned by the program's
// entry; UI thread.
#pragma once

#include <cstdint>

#include "base/deferred_calls.h"
#include "base/dstring.h"

class TPDAUIEngine;
class TPDAUIEngineElement;
class TPDAUIEngineElementPage;

class TPDAUIEngineApplication : public TBasePostExecute {
public:
    TPDAUIEngineApplication() = default;
    ~TPDAUIEngineApplication() override = default;

    // The application's main page (it keeps ownership).
    virtual TPDAUIEngineElementPage* GetMainPage() = 0;
    // Shows the main page: modally when the engine runs pages modally (that loop is the application's main
    // loop), else only pushed; nothing while the engine quits. Answers 0.
    virtual int Run();
    // Loads the skin again with the current or overriding theme, leaving four "off" bitmaps of the first
    // theme to the second; the top page is rebuilt before its next paint. False (with an error box and the
    // reason in the program log) when the skin does not load.
    virtual bool ApplyTheme();
    virtual void ShowContextMenu(int) {}
    // Opens the generic context menu of an element (the text box's cut, copy and paste); 0 when none opens.
    virtual int ShowContextMenuFor(TPDAUIEngineElement*) { return 0; }
    virtual void UpdateWindowTitle() {}
    virtual int ShowInfoMessage(int) { return 0; }

    TPDAUIEngine* engine = nullptr; // set by the application after it made the engine
    int32_t userValue = 0;          // for the application's use
    // Texts the application fills: the path given to the updater check, the skin file name, the version
    // text, the build identifier, the theme that overrides the skin's (used by ApplyTheme), the application
    // name (window title).
    DString updaterPath;
    DString skinFileName;
    DString versionText;
    DString buildId;
    DString themeOverride;
    DString applicationName;
    uint8_t flag1 = 0; // for the application's use
    uint8_t flag2 = 1;
    uint8_t flag3 = 0;
};
