// Feeds the time input page's duration reader arbitrary bytes as the engine's starting value (up to the
// first NUL, as the engine hands a C string), with box lengths taken from the first bytes: the parts are cut
// to their boxes, the hours keep a sign only in front, minutes and seconds are padded to their boxes, and
// the check of a composed value answers one of its three texts. Nothing may crash.
#include <cstdint>
#include <string>

#include "app/pages/dialogs/page_time_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int largos[3] = {2, 2, 2};
    size_t at = 0;
    for (int i = 0; i < 3 && at < size; ++i, ++at)
        largos[i] = data[at] % 5; // 0: no limit
    const std::string value(reinterpret_cast<const char*>(data) + at, size - at);
    std::string parts[3] = {"0", "00", "00"};
    LeeDuracion(value.c_str(), largos, parts);
    for (int i = 0; i < 3; ++i)
        if (largos[i] > 0 && parts[i].size() > size_t(largos[i])) __builtin_trap();
    if (parts[0].empty()) __builtin_trap();
    if (parts[0].find('-', 1) != std::string::npos) __builtin_trap();
    for (int i = 1; i < 3; ++i)
        if (largos[i] > 0 && parts[i].size() < size_t(largos[i])) __builtin_trap();
    const std::string error = ErrorDuracion(parts[1], parts[2]);
    if (!error.empty() && error != "error in minutes" && error != "error in seconds") __builtin_trap();
    return 0;
}
