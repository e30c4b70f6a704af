// Feeds the keys manager's reader arbitrary key files: the bytes are loaded as "SvKeys.qxml", a few keys
// go through the definitions read (no page is open), and the lists are saved and read back, which must
// give the same replacements, definitions and thresholds. Nothing may crash or read outside the text.
#include <cstdint>
#include <string>
#include <string_view>

#include "app/uiengine/input/keys_manager.h"
#include "base/file_name.h"
#include "base/known_folders.h"
#include "fuzz_support.h"
#include "test_support/windowless_engine.h"

namespace {

// Equality field by field, used for the comparison after the save and reload. A field left out
// here could get lost in the saved file without failing the run.
bool SameDefinition(const TPDAUIEngineKeysManager::TKeyDefinition& a,
                    const TPDAUIEngineKeysManager::TKeyDefinition& b) {
    return a.key == b.key && a.key2 == b.key2 && a.when == b.when && a.onlyInPages == b.onlyInPages &&
           a.command == b.command && a.commandAux == b.commandAux && a.breakPass == b.breakPass &&
           a.editable == b.editable && a.comments == b.comments && a.title == b.title;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Built on the first input and kept for the life of the process, so the same keys manager
    // serves every input that follows.
    static WindowlessEngine* engine = [] {
        auto* e = new WindowlessEngine;
        e->keysEnabled = 1;
        return e;
    }();
    TPDAUIEngineKeysManager& keys = engine->keysManager;
    const std::string path = fuzz::WriteFile("keys.qxml", std::string_view(reinterpret_cast<const char*>(data), size));
    if (!keys.LoadKeysDefinitions(path.c_str())) return 0;

    for (int key : {13, 38, 65, 122}) {
        // The code is set again from key before each handler, so a change made to it by one call
        // cannot reach the next, and the release names the same key as the press.
        int code = key;
        keys.OnKeyDown(code);
        keys.EvaluateKeyDefinitions();
        code = key;
        keys.OnChar(code);
        code = key;
        keys.OnKeyUp(code);
    }
    FUZZ_CHECK(keys.pressed.Count() == 0, "every key released");

    FUZZ_CHECK(keys.SaveKeysDefinitions("SvKeys.qxml"), "the scratch folder takes the file");
    // A new engine for each input: its lists start apart from those of keys, so the comparison
    // below tests what the file holds.
    WindowlessEngine again;
    TPDAUIEngineKeysManager& back = again.keysManager;
    // The save took a bare name but the load wants the whole path. Scratch has already pointed the
    // application-data folder at its own "home" subfolder.
    TStringNomFitx saved("SvKeys.qxml");
    TCarpetasConocidas::Set_Path_AppData(saved);
    FUZZ_CHECK(back.LoadKeysDefinitions(saved.nom_total()), "the saved file reads");
    FUZZ_CHECK(back.pressedTicksUmbral == keys.pressedTicksUmbral, "thresholds kept");
    FUZZ_CHECK(back.shortLongTicksUmbral == keys.shortLongTicksUmbral, "thresholds kept");
    FUZZ_CHECK(back.replacements.Count() == keys.replacements.Count(), "replacements kept");
    for (int i = 0; i < keys.replacements.Count(); ++i) {
        FUZZ_CHECK(back.replacements[i]->from == keys.replacements[i]->from &&
                       back.replacements[i]->to == keys.replacements[i]->to &&
                       back.replacements[i]->comments == keys.replacements[i]->comments,
                   "replacement kept");
    }
    // Must come before the loop: a differing count aborts here, so i is valid in both lists.
    // Definitions are compared by position, so a changed order fails too.
    FUZZ_CHECK(back.definitions.Count() == keys.definitions.Count(), "definitions kept");
    for (int i = 0; i < keys.definitions.Count(); ++i)
        FUZZ_CHECK(SameDefinition(*back.definitions[i], *keys.definitions[i]), "definition kept");
    return 0;
}
