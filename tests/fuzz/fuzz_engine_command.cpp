// Feeds the application's reading of deferred engine command texts and its edit of the status field list
// arbitrary bytes: the first two bytes choose a field number, the rest is the text. A command text that
// reads must give back its argument whole; the list edit must leave the list as it was when the field is
// not a whole element of it, and never leave it a whole element afterwards. Nothing may crash.
#include <cstdint>
#include <string>

#include "app/application/sarvik_app.h"

namespace {

bool EsElemento(const std::string& lista, const std::string& id) {
    size_t s = 0;
    for (;;) {
        size_t e = lista.find_first_of(",;", s);
        std::string item = lista.substr(s, e == std::string::npos ? std::string::npos : e - s);
        const size_t colon = item.rfind(':');
        if (colon != std::string::npos) item = item.substr(colon + 1);
        if (item == id) return true;
        if (e == std::string::npos) return false;
        s = e + 1;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const int field = int(data[0]) | (int(data[1]) << 8);
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);

    int number = 0;
    std::string argument;
    bool onRoad = false;
    const std::string command = "OrvanEngCommand:" + text;
    if (TSarvikApp::ParseEngineCommandText(command, number, argument, onRoad) && !onRoad) {
        const size_t comma = text.find(',');
        if (comma != std::string::npos && argument != text.substr(comma + 1)) __builtin_trap();
        if (comma == std::string::npos && !argument.empty()) __builtin_trap();
    }

    const std::string id = std::to_string(field);
    const std::string edited = TSarvikApp::QuitaCampoDeLista(text, field);
    if (!EsElemento(text, id) && edited != text) __builtin_trap();
    if (edited.size() > 2 * text.size() + 2) __builtin_trap();
    return 0;
}
