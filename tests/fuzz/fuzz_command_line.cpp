// Feeds the program's command-line reading arbitrary bytes, as a start's arguments joined or as a line a
// second start forwards: the tokens, switches and files are read, the line is turned into UTF-16, and
// the tokens joined again as arguments (when none holds a NUL, which no argument list can carry) must
// split back into the same tokens. Nothing may crash.
#include <cstdint>
#include <string>
#include <vector>

#include "app/application/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string line(reinterpret_cast<const char*>(data), size);
    const TLineaComandos tokens(line);
    tokens.TieneSwitch("UP");
    tokens.TieneSwitch("/compileskins");
    const std::vector<std::string> files = tokens.Ficheros();
    if (files.size() > tokens.tokens.size()) __builtin_trap();
    const std::u16string wide = Utf8AUtf16(line);
    if (wide.size() > line.size()) __builtin_trap();

    // An argument list carries C strings: a token holding a NUL cannot be passed on whole.
    for (const std::string& t : tokens.tokens)
        if (t.find('\0') != std::string::npos) return 0;
    std::vector<const char*> argv{"OrvanDuvari"};
    for (const std::string& t : tokens.tokens)
        argv.push_back(t.c_str());
    const TLineaComandos again(UneArgumentos(int(argv.size()), argv.data()));
    if (!again.demasiado_larga && again.tokens != tokens.tokens) __builtin_trap();
    return 0;
}
