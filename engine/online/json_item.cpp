// The JSON tree (see json_item.h): a recursive-descent parser with a nesting limit, lookups, building
// and the compact printer.
#include "online/json_item.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/codepages.h"

namespace {

char Mayuscula(char c) {
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

bool MismoNombre(const std::string& a, const char* b) {
    size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; i++)
        if (Mayuscula(a[i]) != Mayuscula(b[i])) return false;
    return true;
}

int ValorHex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void PrintTexto(std::string& out, const std::string& s) {
    out += '"';
    for (char ch : s) {
        unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
        case '\b':
            out += "\\b";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\r':
            out += "\\r";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        default:
            if (c >= 32) out += ch; // other control bytes are left out
        }
    }
    out += '"';
}

// Numbers print in the shortest form that reads back to the same double (whole numbers of an int as
// such), so that printing, parsing and printing again gives the same text.
void PrintNumero(std::string& out, double d, int32_t i) {
    if (!std::isfinite(d)) { // JSON has no infinity: an overflowing number prints as no value
        out += "null";
        return;
    }
    char buf[64];
    if (double(i) == d && d >= -2147483648.0 && d <= 2147483647.0) {
        std::snprintf(buf, sizeof buf, "%d", i);
        out += buf;
        return;
    }
    const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, d);
    out.append(buf, r.ec == std::errc() ? size_t(r.ptr - buf) : 0);
}

// The integer and 64-bit values of a number: truncated toward zero, clamped to their range (a cast of
// an out-of-range double is undefined), 0 for not-a-number.
void Enteros(double v, int32_t& i, int64_t& l) {
    if (std::isnan(v)) {
        i = 0;
        l = 0;
        return;
    }
    i = v >= 2147483647.0 ? INT32_MAX : v <= -2147483648.0 ? INT32_MIN : int32_t(v);
    l = v >= 9.2233720368547758e18 ? INT64_MAX : v <= -9.2233720368547758e18 ? INT64_MIN : int64_t(v);
}

} // namespace

// The parser over one text; every step checks the end, so a text cut anywhere fails cleanly.
class TJsonParser {
public:
    TJsonParser(const char* t, size_t n) : p(t), fin(t + n) {}

    // The four hexadecimal digits at q, when the text holds them.
    bool Hex4(const char* q, unsigned& cp) const {
        if (fin - q < 4) return false;
        cp = 0;
        for (int k = 0; k < 4; k++) {
            int h = ValorHex(q[k]);
            if (h < 0) return false;
            cp = cp * 16 + unsigned(h);
        }
        return true;
    }

    void Blancos() {
        while (p < fin && static_cast<unsigned char>(*p) >= 1 && static_cast<unsigned char>(*p) <= 32)
            ++p;
    }

    bool Empieza(const char* lit) const {
        size_t n = std::strlen(lit);
        return size_t(fin - p) >= n && std::memcmp(p, lit, n) == 0;
    }

    bool Valor(TJsonItem& item, int profundidad) {
        if (p >= fin) return false;
        if (Empieza("null")) {
            item.tipo = TJsonItem::kNull;
            p += 4;
            return true;
        }
        if (Empieza("false")) {
            item.tipo = TJsonItem::kFalse;
            p += 5;
            return true;
        }
        if (Empieza("true")) {
            item.tipo = TJsonItem::kTrue;
            item.valor_int = 1;
            item.valor_int64 = 1;
            p += 4;
            return true;
        }
        char c = *p;
        if (c == '"') return Texto(item);
        if (c == '-' || (c >= '0' && c <= '9')) return Numero(item);
        if (c == '[' || c == '{') {
            if (profundidad >= TJsonItem::kMaxProfundidad) return false;
            return Contenedor(item, profundidad + 1);
        }
        return false;
    }

    // A number by the JSON grammar (an optional fraction and exponent), converted
    // exactly, rounded to the nearest double; beyond a double's range it is infinite, below it zero.
    bool Numero(TJsonItem& item) {
        const char* inicio = p;
        if (p < fin && *p == '-') ++p;
        const auto digitos = [&]() {
            const char* a = p;
            while (p < fin && *p >= '0' && *p <= '9')
                ++p;
            return p - a;
        };
        if (p < fin && *p == '0') ++p;
        digitos(); // digits after a leading zero are read as they always were
        if (p < fin && *p == '.' && p + 1 < fin && p[1] >= '0' && p[1] <= '9') {
            ++p;
            digitos();
        }
        bool exponente_negativo = false;
        if (p < fin && (*p == 'e' || *p == 'E')) {
            const char* e = p++;
            if (p < fin && (*p == '+' || *p == '-')) exponente_negativo = *p++ == '-';
            // "1e" is no exponent: the number ends before the letter, which the caller then sees.
            if (digitos() == 0) p = e;
        }
        const char* desde = inicio + (inicio < fin && *inicio == '-' ? 1 : 0);
        double v = 0.0;
        const std::from_chars_result r = std::from_chars(desde, p, v, std::chars_format::general);
        if (r.ec == std::errc::result_out_of_range) {
            // Too large or too small for a double; the mantissa's own digits never underflow on their own.
            v = exponente_negativo ? 0.0 : HUGE_VAL;
        } else if (r.ec != std::errc()) {
            v = 0.0;
        }
        if (desde != inicio) v = -v;
        item.tipo = TJsonItem::kNumber;
        item.valor_double = v;
        Enteros(v, item.valor_int, item.valor_int64);
        return true;
    }

    bool Texto(TJsonItem& item) { return TextoEn(item.texto) && (item.tipo = TJsonItem::kString, true); }

    bool TextoEn(std::string& out) {
        if (p >= fin || *p != '"') return false;
        ++p;
        out.clear();
        while (p < fin && *p != '"' && static_cast<unsigned char>(*p) >= 32) {
            if (*p != '\\') {
                out += *p++;
                continue;
            }
            ++p;
            if (p >= fin) return false;
            char e = *p++;
            switch (e) {
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                unsigned cp = 0;
                if (!Hex4(p, cp)) return false;
                p += 4;
                // A high surrogate followed by the escape of a low one is one code point; a half
                // without its partner is not a character and becomes U+FFFD.
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    unsigned bajo = 0;
                    if (fin - p >= 6 && p[0] == '\\' && p[1] == 'u' && Hex4(p + 2, bajo) && bajo >= 0xDC00 &&
                        bajo <= 0xDFFF) {
                        p += 6;
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (bajo - 0xDC00);
                    } else {
                        cp = 0xFFFD;
                    }
                } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                    cp = 0xFFFD;
                }
                char bytes[4];
                out.append(bytes, size_t(UTF8_Codifica(cp, bytes)));
                break;
            }
            default:
                out += e;
            }
        }
        if (p < fin && *p == '"') ++p;
        return true;
    }

    // An array or an object, at its opening bracket: the members up to the closing one, each member of an
    // object a name and a colon before its value.
    bool Contenedor(TJsonItem& item, int profundidad) {
        const bool objeto = *p == '{';
        const char cierre = objeto ? '}' : ']';
        item.tipo = objeto ? TJsonItem::kObject : TJsonItem::kArray;
        ++p;
        Blancos();
        if (p < fin && *p == cierre) {
            ++p;
            return true;
        }
        for (;;) {
            auto* hijo = new TJsonItem();
            item.Anyade_Hijo(hijo);
            Blancos();
            if (objeto) {
                if (!TextoEn(hijo->nombre)) return false;
                Blancos();
                if (p >= fin || *p != ':') return false;
                ++p;
                Blancos();
            }
            if (!Valor(*hijo, profundidad)) return false;
            Blancos();
            if (p >= fin) return false;
            if (*p == cierre) {
                ++p;
                return true;
            }
            if (*p != ',') return false;
            ++p;
        }
    }

private:
    const char* p;
    const char* fin;
};

TJsonItem::~TJsonItem() {
    Clear();
}

void TJsonItem::Clear() {
    // Iterative: the nodes to free are collected first, their links cut, so that neither a long sibling
    // chain nor a deep tree recurses.
    std::vector<TJsonItem*> pendientes;
    if (hijo) pendientes.push_back(hijo);
    if (siguiente) pendientes.push_back(siguiente);
    hijo = nullptr;
    ultimo = nullptr;
    siguiente = nullptr;
    while (!pendientes.empty()) {
        TJsonItem* n = pendientes.back();
        pendientes.pop_back();
        if (n->hijo) pendientes.push_back(n->hijo);
        if (n->siguiente) pendientes.push_back(n->siguiente);
        n->hijo = nullptr;
        n->siguiente = nullptr;
        delete n;
    }
}

void TJsonItem::Anyade_Hijo(TJsonItem* item) {
    if (!hijo) {
        hijo = item;
        ultimo = item;
        return;
    }
    ultimo->siguiente = item;
    item->anterior = ultimo;
    ultimo = item;
}

bool TJsonItem::Parse(const DString& text) {
    return Parse(text.c_str(), size_t(text.strlen()));
}

bool TJsonItem::Parse(const char* text, size_t length) {
    if (!text) return false;
    TJsonParser parser(text, length);
    parser.Blancos();
    return parser.Valor(*this, 0);
}

TJsonItem* TJsonItem::GetObjectItem(const char* name) const {
    if (tipo != kObject || !name) return nullptr;
    for (TJsonItem* n = hijo; n; n = n->siguiente)
        if (MismoNombre(n->nombre, name)) return n;
    return nullptr;
}

const char* TJsonItem::GetString(const char* name) const {
    TJsonItem* n = GetObjectItem(name);
    if (!n) return nullptr;
    return n->tipo == kString ? n->texto.c_str() : "";
}

int32_t TJsonItem::GetInt(const char* name) const {
    TJsonItem* n = GetObjectItem(name);
    return n ? n->valor_int : 0;
}

int64_t TJsonItem::GetInt64(const char* name) const {
    TJsonItem* n = GetObjectItem(name);
    return n ? n->valor_int64 : 0;
}

double TJsonItem::GetDouble(const char* name) const {
    TJsonItem* n = GetObjectItem(name);
    return n ? n->valor_double : 0.0;
}

bool TJsonItem::GetBool(const char* name) const {
    TJsonItem* n = GetObjectItem(name);
    return n && n->tipo == kTrue;
}

int TJsonItem::GetArraySize() const {
    if (tipo != kArray) return 0;
    int c = 0;
    for (TJsonItem* n = hijo; n; n = n->siguiente)
        c++;
    return c;
}

TJsonItem* TJsonItem::GetArrayItem(int index) const {
    if (tipo != kArray) return nullptr;
    if (index < 0) index = 0;
    TJsonItem* n = hijo;
    for (; n && index > 0; index--)
        n = n->siguiente;
    return n;
}

TJsonItem* TJsonItem::CreateNull() {
    auto* n = new TJsonItem();
    n->tipo = kNull;
    return n;
}

TJsonItem* TJsonItem::CreateTrue() {
    auto* n = new TJsonItem();
    n->tipo = kTrue;
    n->valor_int = 1;
    n->valor_int64 = 1;
    return n;
}

TJsonItem* TJsonItem::CreateArray() {
    auto* n = new TJsonItem();
    n->tipo = kArray;
    return n;
}

TJsonItem* TJsonItem::CreateObject() {
    auto* n = new TJsonItem();
    n->tipo = kObject;
    return n;
}

TJsonItem* TJsonItem::CreateNumber(double v) {
    auto* n = new TJsonItem();
    n->tipo = kNumber;
    n->valor_double = v;
    Enteros(v, n->valor_int, n->valor_int64);
    return n;
}

TJsonItem* TJsonItem::CreateString(const char* s) {
    auto* n = new TJsonItem();
    n->tipo = kString;
    n->texto = s ? s : "";
    return n;
}

TJsonItem* TJsonItem::CreateIntArray(const int* valores, int n) {
    TJsonItem* a = CreateArray();
    for (int i = 0; i < n; i++)
        a->AddItemToArray(CreateNumber(valores[i]));
    return a;
}

bool TJsonItem::AddItemToArray(TJsonItem* item) {
    if (!item || (tipo != kArray && tipo != kObject)) return false;
    Anyade_Hijo(item);
    return true;
}

bool TJsonItem::AddItemToObject(const char* name, TJsonItem* item) {
    if (!item || tipo != kObject) return false;
    item->nombre = name ? name : "";
    Anyade_Hijo(item);
    return true;
}

namespace {

bool AnyadeOLibera(TJsonItem& o, const char* name, TJsonItem* item) {
    if (o.AddItemToObject(name, item)) return true;
    delete item;
    return false;
}

} // namespace

bool TJsonItem::AddNullToObject(const char* name) {
    return AnyadeOLibera(*this, name, CreateNull());
}

bool TJsonItem::AddTrueToObject(const char* name) {
    return AnyadeOLibera(*this, name, CreateTrue());
}

bool TJsonItem::AddNumberToObject(const char* name, double v) {
    return AnyadeOLibera(*this, name, CreateNumber(v));
}

bool TJsonItem::AddStringToObject(const char* name, const char* s) {
    return AnyadeOLibera(*this, name, CreateString(s));
}

void TJsonItem::Print(std::string& out) const {
    switch (tipo) {
    case kFalse:
        out += "false";
        break;
    case kTrue:
        out += "true";
        break;
    case kNull:
        out += "null";
        break;
    case kNumber:
        PrintNumero(out, valor_double, valor_int);
        break;
    case kString:
        PrintTexto(out, texto);
        break;
    case kArray:
    case kObject: {
        out += tipo == kArray ? '[' : '{';
        for (TJsonItem* n = hijo; n; n = n->siguiente) {
            if (n != hijo) out += ',';
            if (tipo == kObject) {
                PrintTexto(out, n->nombre);
                out += ':';
            }
            n->Print(out);
        }
        out += tipo == kArray ? ']' : '}';
        break;
    }
    }
}

bool TJsonItem::Print(DString& text) const {
    std::string out;
    Print(out);
    text = out.c_str();
    return true;
}
