// The keys manager's handling of key messages and its evaluation pass (see keys_manager.h).
//
// A held key's record goes through three phases: new (made by its key-down, which runs a pass at once),
// held (from right after that pass) and released (set by its key-up, which runs a pass and then removes
// the record). Between key-down and key-up every engine timer tick runs a pass, which makes "pressed"
// repeat and "longpressed" fire while the key is still down. Times are the engine clock (ms).
#include "app/uiengine/input/keys_manager.h"

#include <cstring>

#include "app/uiengine/core/engine.h"
#include "app/uiengine/core/engine_command.h"
#include "app/uiengine/element_base/element.h"
#include "app/uiengine/element_base/page.h"
#include "model/interfaces/system_numbers.h"

namespace {

// The prefix of the application's numbered commands in command texts.
constexpr char kEngineCommandPrefix[] = "OrvanEngCommand:";
// The commands that still fire while the screen is locked: the lock's own commands, its status page and
// the power key's page.
constexpr int32_t kCommandsWhileLocked[] = {COMANDA_BLOQUEO_TECLAS_PANTALLA, COMANDA_BLOQUEO_PANTALLA_APAGADA,
                                            COMANDA_ESTADO_UIENGINE, COMANDA_BLOQUEO_TECLAS, COMANDA_PAGINA_APAGADO};
// Definition commands that step the first scroll bar of the top page, or send the page an arrow.
constexpr char kScrollUpCommand[] = "scrollUp";
constexpr char kScrollDownCommand[] = "scrollDown";
constexpr char kKeyUpCommand[] = "keyUp";
constexpr char kKeyDownCommand[] = "keyDown";
constexpr char kScrollBarTag[] = "vscrollbar";
// A page list of one of the pages that keep a short press beside a "pressed" definition of the same key.
constexpr char kShortPressKeeper[] = "pagePolivalentData";
// The page list of every page.
constexpr char kAllPagesKeysManager[] = "*";
// The wake-up hook's kind for a key-down and a character: the message number less 256.
constexpr int kWakeKindKeyDown = 0;
constexpr int kWakeKindChar = 2;
// Window statuses F11 switches between (see engine_window.h).
constexpr int kWindowNormal = 1;
constexpr int kWindowMaximized = 2;
constexpr int kWindowFullScreen = 3;

bool AllowedWhileLocked(const DString& command) {
    if (!command.StartsWith(kEngineCommandPrefix)) return false;
    const char* number = command.c_str() + std::strlen(kEngineCommandPrefix);
    for (int32_t allowed : kCommandsWhileLocked) {
        DString text;
        text << static_cast<int>(allowed);
        if (text == number) return true;
    }
    return false;
}

// Sets the page's in-input flag around one delivery, so that the page cannot be taken off the stack
// while it handles the key.
class InKeyHandler {
public:
    explicit InKeyHandler(TPDAUIEngineElementPage* page) : page(page), was(page->inInput) { page->inInput = 1; }
    ~InKeyHandler() { page->inInput = was; }
    InKeyHandler(const InKeyHandler&) = delete;
    InKeyHandler& operator=(const InKeyHandler&) = delete;

private:
    TPDAUIEngineElementPage* page;
    uint8_t was;
};

} // namespace

const char* TPDAUIEngineKeysManager::KeyWhenWord(int32_t when) {
    switch (when) {
    case kWhenPress:
        return "press";
    case kWhenPressed:
        return "pressed";
    case kWhenShortPressed:
        return "shortpressed";
    case kWhenLongPressed:
        return "longpressed";
    case kWhenUnpress:
        return "unpress";
    case kWhenTwoKeysPress:
        return "twokeyspress";
    default:
        return "";
    }
}

int32_t TPDAUIEngineKeysManager::KeyWhenOf(const char* word) {
    for (int32_t when = kWhenPress; when <= kWhenTwoKeysPress; ++when)
        if (word && std::strcmp(word, KeyWhenWord(when)) == 0) return when;
    return kWhenUnpress;
}

void TPDAUIEngineKeysManager::TranslateKey(int& key) {
    for (int i = 0; i < replacements.Count(); ++i) {
        if (replacements[i]->from == key) {
            key = replacements[i]->to;
            break;
        }
    }
    if (key < kKeyLeft || key > kKeyDown || !engine) return;
    // The arrows in the order left, up, right, down; each quarter turn of the display moves them one on.
    int turns = 0;
    switch (engine->skin.rotation) {
    case 90:
        turns = 1;
        break;
    case 180:
        turns = 2;
        break;
    case 270:
        turns = 3;
        break;
    default:
        return;
    }
    key = kKeyLeft + (key - kKeyLeft + turns) % 4;
}

TPDAUIEngineKeysManager::TKeyPressed* TPDAUIEngineKeysManager::FindPressedKey(int key) {
    for (int i = 0; i < pressed.Count(); ++i)
        if (pressed[i]->key == key) return pressed[i];
    return nullptr;
}

bool TPDAUIEngineKeysManager::StillHeld(const TKeyPressed* record) {
    for (int i = 0; i < pressed.Count(); ++i)
        if (pressed[i] == record) return true;
    return false;
}

TPDAUIEngineElement* TPDAUIEngineKeysManager::KeyReceiver(TPDAUIEngineElementPage* page, bool keyTargetFirst) {
    if (!page) return nullptr;
    if (keyTargetFirst && page->keyTarget) return page->keyTarget;
    if (page->focused) return page->focused;
    return page;
}

bool TPDAUIEngineKeysManager::OnKeyDown(int& key) {
    if (!engine || !engine->keysEnabled) return false;
    TranslateKey(key);
    switch (key) {
    case kKeyShift:
        shiftDown = true;
        return true;
    case kKeyControl:
        ctrlDown = true;
        return true;
    case kKeyAlt:
        altDown = true;
        return true;
    default:
        break;
    }
    if (engine->wakeUpHook && engine->wakeUpHook(engine->hookContext, nullptr, kWakeKindKeyDown)) return true;

    if (FindPressedKey(key)) {
        // The system repeats a held key: only the element hears it again.
        TPDAUIEngineElementPage* page = engine->TopPage();
        if (engine->inputBlocked || !page) return false;
        TPDAUIEngineElement* receiver = KeyReceiver(page, false);
        bool handled = false, suppressed = false;
        InKeyHandler inHandler(page);
        receiver->OnKeyDown(key, handled, suppressed);
        return false;
    }

    TKeyPressed fresh;
    fresh.key = key;
    fresh.downTicks = engine->GetTime();
    pressed.Inserta(&fresh);
    TKeyPressed* record = pressed[pressed.Count() - 1];
    const bool fired = EvaluateKeyDefinitions();
    for (int i = 0; i < pressed.Count(); ++i)
        pressed[i]->phase = kPhaseHeld;
    if (fired) return true;

    TPDAUIEngineElementPage* page = engine->TopPage();
    if (engine->inputBlocked || !page) return false;
    TPDAUIEngineElement* receiver = KeyReceiver(page, false);
    bool handled = false, suppressed = false;
    {
        InKeyHandler inHandler(page);
        receiver->OnKeyDown(key, handled, suppressed);
    }
    if (handled && engine->TopPage() == page) page->keyTarget = page->focused;
    if (StillHeld(record)) {
        record->handled = handled;
        record->suppressKeyUp = suppressed;
    }
    return handled;
}

bool TPDAUIEngineKeysManager::OnChar(int& key) {
    if (!engine || !engine->keysEnabled) return false;
    TranslateKey(key);
    if (engine->wakeUpHook && engine->wakeUpHook(engine->hookContext, nullptr, kWakeKindChar)) return true;
    if (engine->inputBlocked) return true;
    bool fromHeldKey = false;
    for (int i = pressed.Count() - 1; i >= 0; --i) {
        if (i >= pressed.Count()) continue;
        TKeyPressed* record = pressed[i];
        if (record->key != key) continue;
        fromHeldKey = true;
        TPDAUIEngineElementPage* page = engine->TopPage();
        if (record->suppressKeyUp || !page) continue;
        bool handled = false, consumed = false;
        {
            InKeyHandler inHandler(page);
            KeyReceiver(page, true)->OnKeyChar(key, handled, consumed);
        }
        if (consumed && StillHeld(record)) record->suppressKeyUp = true;
        if (handled) return true;
    }
    if (fromHeldKey) return false;
    // Characters no held key made (an input panel's, say).
    if (TPDAUIEngineElementPage* page = engine->TopPage()) {
        bool handled = false, consumed = false;
        InKeyHandler inHandler(page);
        KeyReceiver(page, true)->OnKeyChar(key, handled, consumed);
    }
    return false;
}

bool TPDAUIEngineKeysManager::OnKeyUp(int& key) {
    if (!engine || !engine->keysEnabled) return false;
    TranslateKey(key);
    switch (key) {
    case kKeyShift:
        shiftDown = false;
        return true;
    case kKeyControl:
        ctrlDown = false;
        return true;
    case kKeyAlt:
        altDown = false;
        return true;
    default:
        break;
    }
    for (int i = 0; i < pressed.Count(); ++i)
        if (pressed[i]->key == key) pressed[i]->phase = kPhaseReleased;
    EvaluateKeyDefinitions();

    for (int i = pressed.Count() - 1; i >= 0; --i) {
        if (i >= pressed.Count()) continue;
        TKeyPressed* record = pressed[i];
        if (record->key != key) continue;
        bool handled = false;
        TPDAUIEngineElementPage* page = engine->TopPage();
        if (!record->suppressKeyUp && page && !engine->inputBlocked) {
            bool suppressed = false;
            {
                InKeyHandler inHandler(page);
                KeyReceiver(page, true)->OnKeyUp(key, handled, suppressed);
            }
            if (engine->TopPage() == page) page->keyTarget = nullptr;
        }
        // A handler's own loop may have taken records off: the record is looked up again.
        for (int k = pressed.Count() - 1; k >= 0; --k) {
            if (pressed[k] == record) {
                pressed.Elimina(k);
                break;
            }
        }
        if (handled) return true;
    }

    if (!engine->inputBlocked && key == kKeyF11) {
        const bool wide = engine->windowStatus == kWindowMaximized || engine->windowStatus == kWindowFullScreen;
        engine->SetWindowStatus(wide ? kWindowNormal : kWindowFullScreen, false);
        return true;
    }
    return false;
}

bool TPDAUIEngineKeysManager::ConditionMet(int index, const TKeyPressed& held, int64_t now) {
    const TKeyDefinition& d = *definitions[index];
    const int64_t heldFor = now - held.downTicks;
    // A "pressed" definition of the same key and page list takes the key's short or long press.
    auto pressedTwin = [&] {
        for (int j = 0; j < definitions.Count(); ++j) {
            const TKeyDefinition& o = *definitions[j];
            if (j != index && o.when == kWhenPressed && !o.command.IsEmpty() && o.key == d.key &&
                o.onlyInPages == d.onlyInPages)
                return true;
        }
        return false;
    };
    switch (d.when) {
    case kWhenPress:
        return held.phase == kPhaseNew;
    case kWhenPressed:
        return (held.phase == kPhaseHeld && heldFor > pressedTicksUmbral) || held.phase == kPhaseReleased;
    case kWhenShortPressed:
        if (held.phase != kPhaseReleased || heldFor > shortLongTicksUmbral || held.lastFireTicks != 0) return false;
        return d.onlyInPages.strstr(kShortPressKeeper) >= 0 || !pressedTwin();
    case kWhenLongPressed:
        if (held.phase != kPhaseHeld || heldFor <= shortLongTicksUmbral || held.lastFireTicks != 0) return false;
        return !pressedTwin();
    case kWhenTwoKeysPress: {
        const TKeyPressed* second = FindPressedKey(d.key2);
        return second && held.lastFireTicks == 0 && second->lastFireTicks == 0;
    }
    default:
        return held.phase == kPhaseReleased;
    }
}

bool TPDAUIEngineKeysManager::PassesPageFilter(const TKeyDefinition& definition) {
    if (definition.onlyInPages == kAllPagesKeysManager) return true;
    TPDAUIEngineElementPage* page = engine->TopPage();
    if (!page || page->id.IsEmpty()) return false;
    // Whole names only: "pageMap," is not found inside "pageMapOptions," nor "subpageMap,".
    DString item(page->id);
    item << ",";
    const char* list = definition.onlyInPages.c_str();
    for (const char* at = std::strstr(list, item.c_str()); at; at = std::strstr(at + 1, item.c_str()))
        if (at == list || at[-1] == ',' || at[-1] == ' ') return true;
    return false;
}

bool TPDAUIEngineKeysManager::EvaluateKeyDefinitions() {
    if (!engine || pressed.Count() == 0) return false;
    const int64_t now = engine->GetTime();
    const uint32_t generationAtStart = generation;
    bool fired = false;
    for (int i = 0; i < definitions.Count(); ++i) {
        const TKeyDefinition& d = *definitions[i];
        TKeyPressed* held = FindPressedKey(d.key);
        if (!held || held->handled) continue;
        if (!ConditionMet(i, *held, now) || !PassesPageFilter(d) || d.command.IsEmpty()) continue;

        const int32_t elapsed = held->lastFireTicks != 0 ? int32_t(now - held->lastFireTicks) : 0;
        held->lastFireTicks = now;
        // The handlers below may change the definitions: what is still needed is taken now.
        const DString command(d.command);
        const DString commandAux(d.commandAux);
        const bool breakPass = d.breakPass;
        if (engine->inputBlocked && !AllowedWhileLocked(command)) {
            if (engine->blockedTapHook) engine->blockedTapHook(engine->hookContext);
            return false;
        }
        uint8_t handled = 0;
        if (TPDAUIEngineElementPage* page = engine->TopPage()) {
            int arrow = 0;
            TPDAUIEngineElement* receiver = nullptr;
            if (command == kScrollUpCommand || command == kScrollDownCommand) {
                arrow = command == kScrollUpCommand ? kKeyUp : kKeyDown;
                receiver = page->FindByTag(kScrollBarTag);
            } else if (command == kKeyUpCommand || command == kKeyDownCommand) {
                arrow = command == kKeyUpCommand ? kKeyUp : kKeyDown;
                receiver = page;
            }
            if (arrow != 0) {
                // These repeat while a "longpressed" key stays down: each firing counts as the first.
                held->lastFireTicks = 0;
                if (receiver) {
                    bool keyHandled = false, suppressed = false;
                    InKeyHandler inHandler(page);
                    receiver->OnKeyDown(arrow, keyHandled, suppressed);
                    handled = keyHandled;
                }
            }
            if (!handled && engine->TopPage() == page) {
                TPDAUIEngineCommand pageCommand(nullptr, command.c_str());
                pageCommand.interval = elapsed;
                InKeyHandler inHandler(page);
                page->OnCommand(pageCommand);
                handled = pageCommand.handled;
            }
        }
        if (!handled && engine->stringCommandHook)
            engine->stringCommandHook(engine->hookContext, command, commandAux, elapsed, &handled, 0);
        if (StillHeld(held)) held->suppressKeyUp = true;
        fired = true;
        if (breakPass || generation != generationAtStart) break;
    }
    return fired;
}
