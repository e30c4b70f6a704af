// The program's command line as whole tokens (see command_line.h).
#include "app/application/command_line.h"

#include <cstring>

// Turns a command line into tokens and back, and converts UTF-8 text to UTF-16. The constructor
// makes one pass with two flags, one for an open token and one for an open quote, and fills the
// token list that the switch test and the file list then read. Joining arguments applies the
// quoting this split undoes, so blanks and empty arguments survive the round trip.
TLineaComandos::TLineaComandos(const std::string& linea) {
    if (linea.size() > kMaxLineaComandos) {
        demasiado_larga = true;
        return;
    }
    std::string actual;
    bool en_token = false;
    bool entre_comillas = false;
    for (char c : linea) {
        if (c == '"') {
            entre_comillas = !entre_comillas;
            // A quote alone opens a token, so "" yields an empty one, and a" b"c becomes the
            // single token a bc.
            en_token = true;
        } else if ((c == ' ' || c == '\t') && !entre_comillas) {
            if (en_token) tokens.push_back(actual);
            actual.clear();
            en_token = false;
        } else {
            actual += c;
            en_token = true;
        }
    }
    // The last token has no blank after it to close it; an unclosed quote also ends here.
    if (en_token) tokens.push_back(actual);
}

bool TLineaComandos::TieneSwitch(const char* token) const {
    if (!token) return false;
    for (const std::string& t : tokens)
        if (t == token) return true;
    return false;
}

bool TLineaComandos::EsSwitch(const std::string& token) {
    static const char* const kSwitches[] = {"/compileskins", "/inchversion",     "UP", "/UP", "/reloadkey",
                                            "/reloadmenu",   "/compileSplashes", "/PB"};
    for (const char* s : kSwitches)
        if (token == s) return true;
    return false;
}

// Empty tokens, which the split keeps, are dropped here because they name no file.
std::vector<std::string> TLineaComandos::Ficheros() const {
    std::vector<std::string> r;
    for (const std::string& t : tokens)
        if (!t.empty() && !EsSwitch(t)) r.push_back(t);
    return r;
}

std::string UneArgumentos(int argc, const char* const* argv) {
    std::string linea;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i] ? argv[i] : "";
        std::string arg;
        for (const char* p = a; *p; ++p)
            if (*p != '"') arg += *p;
        // Tested after the quotes are stripped: an argument left empty would vanish between blanks
        // if it were not quoted.
        const bool comillas = arg.empty() || arg.find_first_of(" \t") != std::string::npos;
        if (!linea.empty()) linea += ' ';
        if (comillas) linea += '"';
        linea += arg;
        if (comillas) linea += '"';
    }
    return linea;
}

std::u16string Utf8AUtf16(const std::string& texto) {
    std::u16string r;
    const auto* s = reinterpret_cast<const unsigned char*>(texto.data());
    const size_t n = texto.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        uint32_t cp = 0xFFFD;
        // Stays 1 unless a whole sequence decodes, so after a bad byte reading resumes at the very
        // next one.
        size_t largo = 1;
        if (c < 0x80) {
            cp = c;
        } else if (c >= 0xC2 && c < 0xF5) {
            const size_t extra = c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
            // Keeps the lead byte's payload bits: masks 0x1F, 0x0F and 0x07 for 1, 2 and 3 extra
            // bytes. E2 82 AC gives 2, then 0x82, then 0x20AC.
            uint32_t v = c & (0x3F >> extra);
            bool ok = i + extra < n;
            for (size_t k = 1; ok && k <= extra; ++k) {
                if ((s[i + k] & 0xC0) != 0x80)
                    ok = false;
                else
                    v = (v << 6) | (s[i + k] & 0x3F);
            }
            // Rejects overlong forms, values a shorter sequence could hold.
            const uint32_t minimo = extra == 1 ? 0x80 : extra == 2 ? 0x800 : 0x10000;
            if (ok && v >= minimo && v <= 0x10FFFF && !(v >= 0xD800 && v < 0xE000)) {
                cp = v;
                largo = extra + 1;
            }
        }
        if (cp >= 0x10000) {
            // Surrogate pair: U+1F600 leaves 0xF600, giving D83D and DE00.
            cp -= 0x10000;
            r += char16_t(0xD800 + (cp >> 10));
            r += char16_t(0xDC00 + (cp & 0x3FF));
        } else {
            r += char16_t(cp);
        }
        i += largo;
    }
    return r;
}
