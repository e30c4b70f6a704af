// Feeds the JSON tree's parser: whatever the bytes, parsing ends, and a parsed tree prints into a text that
// parses again and prints the same.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "online/json_item.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TJsonItem j;
    if (!j.Parse(reinterpret_cast<const char*>(data), size)) return 0;
    std::string a;
    j.Print(a);
    TJsonItem k;
    FUZZ_CHECK(k.Parse(a.c_str(), a.size()), a);
    std::string b;
    k.Print(b);
    FUZZ_CHECK(a == b, a + " / " + b);
    return 0;
}
