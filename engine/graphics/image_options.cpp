// The option texts of the image readers.
#include "graphics/image_options.h"

#include <cstring>

namespace {

// Picks single values out of an option text by plain, case-sensitive search. ValorOpcionImagen
// does the cutting and its callers choose the stop characters, then check the value or fall back
// to a default.
constexpr int kLongColor = 7;    // "#" and six hexadecimal digits
constexpr int kExtensionMax = 8; // longest extension of a temporary copy

bool EsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool EsAlfanumerico(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

bool TieneOpcionImagen(const char* options, const char* key) {
    // Any occurrence counts: "/no" would also be found in "/nobits", so keys must be given in
    // full.
    return options && key && std::strstr(options, key) != nullptr;
}

bool ValorOpcionImagen(const char* options, const char* key, DString& value, const char* stops) {
    const char* at = options && key ? std::strstr(options, key) : nullptr;
    if (!at) return false;
    at += std::strlen(key);
    // In "/ftype=png;/x=40" the count stops at ";" with n = 3, giving "png". A stop straight after
    // the key gives an empty value and still true.
    size_t n = std::strcspn(at, stops ? stops : "");
    value = DString(at).Mid(0, int(n));
    return true;
}

DString ExtensionImagen(const TStringNomFitx& name, const char* options) {
    DString ext;
    if (ValorOpcionImagen(options, "/ftype=", ext, ";\r")) return ext;
    return DString(name.extension());
}

DString ColorOpcionImagen(const char* options) {
    DString color;
    if (!ValorOpcionImagen(options, "/color=", color, "; \r")) return DString(kColorVectorial);
    const char* c = color.c_str();
    // The length is tested first, which keeps the loop's indexes 1 to 6 inside the text.
    bool valid = color.strlen() == kLongColor && c[0] == '#';
    for (int i = 1; valid && i < kLongColor; ++i)
        valid = EsHex(c[i]);
    return valid ? color : DString(kColorVectorial);
}

DString ExtensionSegura(const char* ext) {
    size_t n = ext ? std::strlen(ext) : 0;
    if (n < 1 || n > size_t(kExtensionMax)) return DString();
    for (size_t i = 0; i < n; ++i)
        if (!EsAlfanumerico(ext[i])) return DString();
    return DString(ext);
}
