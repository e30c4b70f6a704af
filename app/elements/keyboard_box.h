// TPDAUIEngineElementKeyboardBox (tag "keyboardbox"): the on-screen keyboard of the text-entry and search
// pages. It builds its own children when it loads: a key grid that shows one layout at a time (letters,
// numbers or symbols, from the engine's keyboardLayouts) and a bottom row of fixed keys (layout switch,
// dot, space, capital, left, right, back). Every key is a button copied from one template that takes the
// keyboard's own style. Keys raise "key<code>", "back", "space", "left" and "right", which the keyboard
// hands to its parent; it handles "changeview" and "capital" itself. Search pages narrow what can be typed
// next with SetEnabledKeys.
//
// A key's command rebuilds the grid, but only once the event that raised it has returned (a queued command
// to the keyboard itself), never under the key's own running handler. Nothing is built while the engine
// compiles skins. The keys are owned by the grid, its row boxes and the bottom row; UI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "app/elements/button.h"
#include "app/uiengine/element_base/box.h"
#include "base/dstring.h"
#include "base/vectors.h"

class TPDAUIEngineElementKeyboardBox : public TPDAUIEngineElementBox {
public:
    TPDAUIEngineElementKeyboardBox();

    // The box's load, then (unless skins compile) the layouts, the key template, the grid, the bottom row
    // and the first layout.
    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    // Lays out as a box, then sizes the bottom row's keys to the grid's keys and lays out again.
    void SetBounds(int x, int y, int w, int h) override;
    void SetAttribute(const char* name, const char* value) override;
    DString GetAttribute(const char* name) override;
    void OnCommand(TPDAUIEngineCommand& command) override;
    // The box record without the built keys, then showBackKey, view and showCapitalLettersAsDefault.
    bool SaveRecord(TFicheroZVK& file) override;
    bool LoadRecord(TFicheroZVK& file) override;

    // Replaces the layouts ("|" between them); the keys change with the next show.
    void SetLayouts(const DString& text);
    void ShowLayout(int index);
    void ShowLetterKeys();
    void ShowNumericKeys();
    void ShowSymbolKeys();
    // Enables only the keys whose character (or its upper case) is in the text; "*" enables all.
    void SetEnabledKeys(const DString& text);
    // Shows the current layout again, lays the keyboard out and repaints.
    void RebuildKeys();
    static char16_t UpperCaseChar(char16_t c);

    uint8_t showBackKey = 1;
    DString enabledKeys{"*"};
    VectorS<DString> layouts{10, 10};
    char view = '@';
    int32_t layoutIndex = 0;
    uint8_t showCapitalLettersAsDefault = 1;
    TPDAUIEngineElementBox* keyGrid = nullptr;
    TPDAUIEngineElementBox* bottomRow = nullptr;
    TPDAUIEngineElementButton* changeViewKey = nullptr;
    TPDAUIEngineElementButton* dotKey = nullptr;
    TPDAUIEngineElementButton* spaceKey = nullptr;
    TPDAUIEngineElementButton* capitalKey = nullptr;
    TPDAUIEngineElementButton* backKey = nullptr;
    TPDAUIEngineElementButton* leftKey = nullptr;
    TPDAUIEngineElementButton* rightKey = nullptr;
    TPDAUIEngineElementButton keyTemplate;

private:
    // A layout's characters after its kind, as UTF-16.
    std::u16string Keys(int index) const;
    // A new copy of the template with a label and a command (not yet in a box).
    TPDAUIEngineElementButton* NewKey(const DString& text, const char* command) const;
    // The rebuild of the grid after a key's command, queued to the keyboard itself.
    void QueueRebuild(bool thenEnableKeys);
    bool KeyEnabled(int32_t code, const std::u16string& allowed) const;

    uint8_t rebuildQueued = 0;
    uint8_t enableAfterRebuild = 0;
};
