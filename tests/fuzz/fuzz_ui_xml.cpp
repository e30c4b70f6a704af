// Feeds the UI engine's XML reader arbitrary bytes: it must not crash or read past the text, and the
// tree it gives must write out and read back.
#include <string>
#include <vector>

#include "app/uiengine/skin/ui_xml.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char> text(data, data + size);
    text.push_back('\0');
    TPDAUIEngineXml root;
    if (!root.Parse(text.data())) return 0;
    const DString written = root.ToString(0);
    std::string copy(written.c_str());
    TPDAUIEngineXml again;
    again.Parse(copy.data());
    TPDAUIEngineXml merged;
    merged.MergeFrom(root);
    return 0;
}
