// DUString (see dustring.h): storage, conversions and the right-to-left reordering.
//
// Reordering: a right-to-left phrase is reversed as a whole, then every run of left-to-right units
// (digits, Latin words) between right-to-left units is reversed back so that it reads in its own
// order. Right-to-left units are U+0590-U+06FF (Hebrew and Arabic), U+FB10-U+FDFF and U+FE70-U+FEFE
// (presentation forms). This is a simplification of the Unicode bidirectional algorithm for single
// paragraphs of right-to-left text; it handles neither embeddings nor weak types beyond blanks.
#include "base/dustring.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/codepages.h"
#include "base/dstring.h"

namespace {

constexpr int kMargenSet = 10;        // units of slack when a text is set or appended
constexpr int kMargenConversion = 20; // units of slack when converting from 8-bit text
constexpr char kErrorIndice[] = "Error DUString";
constexpr char16_t kVacio[1] = {0};

bool Es_Hebreo_O_Arabe(char16_t u) {
    return u >= 0x0590 && u <= 0x06FF;
}
bool Es_Hebreo(char16_t u) {
    return u >= 0x0590 && u <= 0x05FF;
}
bool Es_RightToLeft(char16_t u) {
    return Es_Hebreo_O_Arabe(u) || (u >= 0xFB10 && u <= 0xFDFF) || (u >= 0xFE70 && u <= 0xFEFE);
}

} // namespace

DUString::DUString(int n) {
    if (n < 1) return;
    capacity = n + kMargenSet;
    text = new char16_t[static_cast<size_t>(capacity)]();
}

DUString::DUString(const char* s, int n, int cp) {
    if (s) Set(s, n, cp);
}

DUString::DUString(DUString&& w) noexcept : text(w.text), capacity(w.capacity) {
    w.text = nullptr;
    w.capacity = 0;
}

DUString::~DUString() {
    Libera();
}

void DUString::Libera() {
    delete[] text;
    text = nullptr;
    capacity = 0;
}

int DUString::wcslen(const char16_t* w) {
    return w ? static_cast<int>(std::char_traits<char16_t>::length(w)) : 0;
}

const char16_t* DUString::c_str() const {
    return text ? text : kVacio;
}

void DUString::Set(const char16_t* w) {
    if (w == text) return;
    int n = wcslen(w);
    char16_t* nuevo = nullptr;
    if (n > 0) {
        nuevo = new char16_t[static_cast<size_t>(n + kMargenSet)]();
        std::copy(w, w + n + 1, nuevo);
    }
    Libera();
    if (nuevo) {
        text = nuevo;
        capacity = n + kMargenSet;
    }
}

void DUString::Set(const char* s, int n, int cp) {
    if (cp == kCodepageUTF16) {
        // The bytes are UTF-16 already; they may sit at an odd address, so they are copied out first.
        std::u16string w;
        if (s) {
            for (const char* p = s; n < 0 || p + 1 < s + n; p += 2) {
                char16_t u;
                std::memcpy(&u, p, sizeof(u));
                if (!u) break;
                w += u;
            }
        }
        Set(w.c_str());
        return;
    }
    Libera();
    if (!s) return;
    int longitud = static_cast<int>(std::strlen(s));
    if (n < 0 || n > longitud) n = longitud; // never past the text's zero
    capacity = n + kMargenConversion;
    text = new char16_t[static_cast<size_t>(capacity)]();
    if (cp == 0) cp = GetProgramDefaultCodepage();
    if (Gestor_Codepages().A_UTF16(cp, s, n, text, capacity) <= 0) text[0] = 0;
}

DUString& DUString::operator=(const char* s) {
    Set(s, -1, 0);
    return *this;
}

DUString& DUString::operator=(const DUString& w) {
    if (this != &w) Set(w.text);
    return *this;
}

DUString& DUString::operator=(DUString&& w) noexcept {
    if (this != &w) {
        Libera();
        text = w.text;
        capacity = w.capacity;
        w.text = nullptr;
        w.capacity = 0;
    }
    return *this;
}

DUString::operator DString() const {
    return text ? DString(text) : DString();
}

void DUString::to_UTF16(char16_t* out) const {
    const char16_t* t = c_str();
    std::copy(t, t + strlen() + 1, out);
}

char16_t DUString::operator[](int i) const {
    if (!text || i < 0 || i >= capacity) throw kErrorIndice;
    return text[i];
}

char16_t& DUString::operator[](int i) {
    if (!text || i < 0 || i >= capacity) throw kErrorIndice;
    return text[i];
}

int DUString::strchr(int from, char16_t c) const {
    int n = strlen();
    for (int i = std::max(from, 0); i < n; i++)
        if (text[i] == c) return i;
    return -1;
}

int DUString::IndexOf(char16_t c, int from) const {
    return from < strlen() ? strchr(from, c) : -1;
}

int DUString::strchr_inv(int from, char16_t c) const {
    for (int i = std::min(from, strlen() - 1); i >= 0; i--)
        if (text[i] == c) return i;
    return -1;
}

void DUString::Incre_A(int n) {
    if (n < capacity) return;
    auto* nuevo = new char16_t[static_cast<size_t>(n)]();
    if (text) std::copy(text, text + strlen() + 1, nuevo);
    delete[] text;
    text = nuevo;
    capacity = n;
}

DUString& DUString::operator<<(const char16_t* w) {
    int anadido = wcslen(w);
    if (anadido == 0) return *this;
    if (w >= text && w < text + capacity) {
        DUString copia(w); // appending part of itself: the buffer may move
        return *this << copia.text;
    }
    int n = strlen();
    Incre_A(n + anadido + kMargenSet);
    std::copy(w, w + anadido + 1, text + n);
    return *this;
}

DUString& DUString::operator<<(const DString& s) {
    DUString w(s.c_str(), s.strlen(), s.GetCodepage());
    return *this << w.text;
}

DUString& DUString::operator<<(int v) {
    std::string d = std::to_string(v);
    std::u16string w(d.begin(), d.end());
    return *this << w.c_str();
}

DUString DUString::SubString(int a, int b) const {
    int n = strlen();
    a = std::max(a, 0);
    b = std::min(b, n - 1);
    if (a > b) return DUString();
    std::u16string w(text + a, text + b + 1);
    return DUString(w.c_str());
}

void DUString::Inserta(const char16_t* w, int i) {
    int n = strlen();
    int k = wcslen(w);
    if (k == 0 || i < 0 || i > n) return;
    std::u16string resto(c_str() + i);
    std::u16string insertado(w, w + k); // w may point into this text
    Incre_A(n + k + kMargenSet);
    std::copy(insertado.begin(), insertado.end(), text + i);
    std::copy(resto.c_str(), resto.c_str() + resto.size() + 1, text + i + k);
}

void DUString::insertAt(int i, char16_t c) {
    const char16_t w[2] = {c, 0};
    Inserta(w, i);
}

void DUString::Elimina(int i, int n) {
    int len = strlen();
    if (n < 1 || i < 0 || i >= len) return;
    if (i + n >= len) {
        text[i] = 0;
        return;
    }
    std::copy(text + i + n, text + len + 1, text + i);
}

int DUString::Reverse(int a, int b) {
    int n = strlen();
    if (b < 0 || b >= n) b = n - 1;
    a = std::max(a, 0);
    if (a < b) std::reverse(text + a, text + b + 1);
    return n;
}

void DUString::ReverseFrase() {
    ReverseFrase(0, strlen() - 1);
}

void DUString::ReverseFrase(int a, int b) {
    int n = strlen();
    a = std::max(a, 0);
    b = std::min(b, n - 1);
    if (a > b) return;
    std::reverse(text + a, text + b + 1);
    // Reverses a left-to-right run back into reading order. Blanks at its ends belong to the
    // right-to-left phrase around it and stay where the whole reversal put them.
    auto devuelve_tramo = [this](int desde, int hasta) {
        while (desde <= hasta && text[desde] == u' ')
            desde++;
        while (hasta >= desde && text[hasta] == u' ')
            hasta--;
        if (desde < hasta) std::reverse(text + desde, text + hasta + 1);
    };
    int inicio = a;
    for (int i = a; i <= b; i++) {
        if (text[i] == u')' && i + 1 <= b && Es_Hebreo_O_Arabe(text[i + 1]))
            text[i] = u'(';
        else if (text[i] == u'(' && i - 1 >= a && Es_Hebreo_O_Arabe(text[i - 1]))
            text[i] = u')';
        if (Es_RightToLeft(text[i])) {
            devuelve_tramo(inicio, i - 1);
            inicio = i + 1;
        }
    }
    devuelve_tramo(inicio, b);
}

void DUString::HebrewizeTextWhenLeftToRight() {
    int n = strlen();
    for (int i = 0; i < n; i++) {
        if (!Es_Hebreo(text[i])) continue;
        // The run holds Hebrew units with the blanks and parentheses between them; blanks and
        // parentheses after its last Hebrew unit separate it from what follows and stay in place.
        int ultimo_hebreo = i;
        int j = i + 1;
        for (; j < n; j++) {
            char16_t u = text[j];
            if (Es_Hebreo(u))
                ultimo_hebreo = j;
            else if (u != u' ' && u != u'(' && u != u')')
                break;
        }
        std::reverse(text + i, text + ultimo_hebreo + 1);
        i = j; // continue after the unit that ended the run
    }
}
