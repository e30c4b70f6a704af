// Feeds the style sheet parser arbitrary bytes and applies the rules to a fixed page tree, in portrait and
// in landscape: nothing may crash, hang or grow without bound, and every rule must be in its order.
#include <cstdlib>
#include <string>
#include <vector>

#include "app/uiengine/skin/skin_settings.h"
#include "app/uiengine/skin/style_sheet.h"
#include "app/uiengine/skin/ui_xml.h"
#include "fuzz_support.h"

namespace {

constexpr char kPage[] = "<page id=\"main\" class=\"popup\"><box id=\"a\" class=\"band\"><box><label id=\"t\" "
                         "class=\"title\" fontSizeX=\"1\" color=\"red\"/></box><label/></box><vbox id=\"a\">"
                         "<box class=\"band\"><label class=\"title\"/></box></vbox></page>";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    TPDAUIEngineStyleSheet sheet;
    sheet.Parse(text.c_str());
    for (int i = 1; i < sheet.RuleCount(); ++i) {
        const TPDAUIEngineStyleSheet::Rule& before = sheet.RuleAt(i - 1);
        if (!(before < sheet.RuleAt(i))) std::abort();
    }
    TPDAUIEngineSkinSettings settings;
    TPDAUIEngineSkinSettings* const previous = TPDAUIEngineSkinSettings::Current();
    TPDAUIEngineSkinSettings::SetCurrent(&settings);
    for (uint8_t landscape : {0, 1}) {
        settings.landscape = landscape;
        std::vector<char> page(kPage, kPage + sizeof kPage);
        TPDAUIEngineXml root;
        if (root.Parse(page.data())) sheet.ApplyToXml(&root);
    }
    TPDAUIEngineSkinSettings::SetCurrent(previous);
    return 0;
}
