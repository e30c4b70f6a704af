// Encoding of the typed login values (see login_options.h).
#include "online/login_options.h"

#include <string>

// Percent-encodes typed login values for the option texts and decodes them on reading; "a@b"
// travels as "a%40b", and a null value gives an empty text.
DString CodificaValorLogin(const char* valor) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char* p = valor ? valor : ""; *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return DString(out.c_str());
}

DString LeeValorLogin(const DString& opciones, const char* marca, const char* fin) {
    DString valor = opciones.GetParam(marca, fin);
    // Decoding comes after the cut at the end marker, so an encoded "%40" cannot end the value
    // early.
    valor.URLDecode();
    return valor;
}
