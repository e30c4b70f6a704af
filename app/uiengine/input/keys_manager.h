// TPDAUIEngineKeysManager: turns the hardware keys into page actions. Every key message of the engine's
// window passes through it before any page sees it: the code is rewritten by the key file's replacements
// and turned with the display, held keys are recorded with their press time so that each pass (the key's
// own messages and every timer tick) can tell a press, a hold, a short press, a long press, a release and
// a two-key chord apart, and the key file's definitions fire their commands to the top page (else to the
// application's stringCommandHook). What no definition takes goes to the top page: its key target, else
// its focused element, else the page.
//
// Files: keys_manager.cpp (keys and the evaluation pass), keys_file.cpp (the key file "SvKeys.qxml").
// Embedded in the engine, which it serves; UI thread only.
#pragma once

#include <cstdint>

#include "base/dstring.h"
#include "base/vectors.h"

class TPDAUIEngine;
class TPDAUIEngineElement;
class TPDAUIEngineElementPage;

class TPDAUIEngineKeysManager {
public:
    // When a definition fires; the key file names them by the words of KeyWhenWord.
    enum KeyWhen : int32_t {
        kWhenPress = 0,        // "press": in the key-down's own pass, before the page sees the key
        kWhenPressed = 1,      // "pressed": every pass while held past pressedTicksUmbral, and at release
        kWhenShortPressed = 2, // "shortpressed": at release, held at most shortLongTicksUmbral
        kWhenLongPressed = 3,  // "longpressed": once, in the first pass held past shortLongTicksUmbral
        kWhenUnpress = 4,      // "unpress": at release; also any other or a missing word
        kWhenTwoKeysPress = 5, // "twokeyspress": once, while key and key2 are both held
    };
    // Phases of a held key.
    enum KeyPhase : int32_t {
        kPhaseNew = 0,
        kPhaseHeld = 1,
        kPhaseReleased = 4,
    };

    struct TKeyReplace {
        int32_t from = 0;
        int32_t to = 0;
        DString comments;
    };

    struct TKeyDefinition {
        int32_t key = 0;
        int32_t key2 = 0; // the second key of "twokeyspress"
        int32_t when = kWhenUnpress;
        DString onlyInPages;    // "*", or page ids each followed by a comma
        DString command;        // never fires while empty
        DString commandAux;     // handed to stringCommandHook with the command
        bool breakPass = false; // once it fired, no later definition is looked at in that pass ("break")
        bool editable = false;  // the key selector page may change it
        DString comments;
        DString title; // what the key selector page shows
    };

    struct TKeyPressed {
        int32_t key = 0;
        int64_t downTicks = 0;     // engine clock at the key-down
        int64_t lastFireTicks = 0; // engine clock at the last firing for this key; 0 for none yet
        int32_t phase = kPhaseNew;
        bool handled = false;       // the top page handled the key-down
        bool suppressKeyUp = false; // a definition fired or an element asked: the key-up is not delivered
    };

    // Virtual key codes the manager itself acts on.
    static constexpr int kKeyShift = 16;
    static constexpr int kKeyControl = 17;
    static constexpr int kKeyAlt = 18;
    static constexpr int kKeyLeft = 37;
    static constexpr int kKeyUp = 38;
    static constexpr int kKeyRight = 39;
    static constexpr int kKeyDown = 40;
    static constexpr int kKeyF11 = 122; // switches the window between normal and full screen

    explicit TPDAUIEngineKeysManager(TPDAUIEngine* engine) : engine(engine) {}
    TPDAUIEngineKeysManager(const TPDAUIEngineKeysManager&) = delete;
    TPDAUIEngineKeysManager& operator=(const TPDAUIEngineKeysManager&) = delete;

    // Reads a key file by its path. False, with the lists and thresholds untouched, when the file cannot
    // be read; true otherwise (a file without usable elements empties both lists).
    bool LoadKeysDefinitions(const char* fileName);
    // Writes the key file under that name in the application-data folder, through a temporary file that
    // replaces the old one only once it is whole. False, the old file kept, when it cannot be written.
    bool SaveKeysDefinitions(const char* fileName);

    // Key messages; the manager may change the code it is given. True when it consumed the message.
    bool OnKeyDown(int& key);
    bool OnChar(int& key);
    bool OnKeyUp(int& key);
    // One pass over the definitions (the key messages run one; every timer tick runs one). True when at
    // least one definition fired.
    bool EvaluateKeyDefinitions();
    // The first replacement of the code, then the arrows turned with the display rotation.
    void TranslateKey(int& key);
    // The first held-key record of that code; none.
    TKeyPressed* FindPressedKey(int key);
    bool IsKeyPressed(int key) { return FindPressedKey(key) != nullptr; }
    // The word of a when code, empty for a code outside the table; and the code of a word.
    static const char* KeyWhenWord(int32_t when);
    static int32_t KeyWhenOf(const char* word);

    TPDAUIEngine* Engine() const { return engine; }

    TPDAUIEngine* engine; // the owner
    VectorS<TKeyReplace> replacements{10, 10};
    VectorS<TKeyDefinition> definitions{10, 10}; // evaluated in this order
    VectorS<TKeyPressed> pressed{10, 10};        // in press order
    bool ctrlDown = false;
    bool altDown = false;
    bool shiftDown = false;
    int32_t pressedTicksUmbral = 150;   // ms held before "pressed" starts firing
    int32_t shortLongTicksUmbral = 650; // longest hold that is still a short press, in ms

private:
    // Whether the definition at index meets its condition for its held record at now.
    bool ConditionMet(int index, const TKeyPressed& held, int64_t now);
    // Whether the definition's page list lets it fire over the top page.
    bool PassesPageFilter(const TKeyDefinition& definition);
    // Whether record still is one of the held records (a handler may have run a loop that changed them).
    bool StillHeld(const TKeyPressed* record);
    // The element of the top page that takes key events: its key target, else its focused element, else
    // the page; none without a page.
    TPDAUIEngineElement* KeyReceiver(TPDAUIEngineElementPage* page, bool keyTargetFirst);

    uint32_t generation = 0; // counts the loads: a pass stops when a handler reloaded the definitions
};
