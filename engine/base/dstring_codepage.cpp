// Bridge from the string family to the code page service (conversions, case maps, accent folding):
// every call passes the string's own code page, resolved to the program default where it says so.
#include <string>

#include "base/codepages.h"
#include "base/dstring.h"
#include "base/dstring_internal.h"

namespace dstring_detail {

// Converts in two passes: a call with no buffer asks for the room needed, then the same call fills
// the resized string. False is returned only when the service reports no result, and out is empty
// then; empty input counts as success.
bool ToUtf16(int cp, const char* s, int n, std::u16string& out) {
    out.clear();
    if (n <= 0) return true;
    const TGestorCodepages& g = Gestor_Codepages();
    cp = EffectiveCodepage(cp);
    int room = g.A_UTF16(cp, s, n, nullptr, 0);
    if (room <= 0) return false;
    out.resize(static_cast<size_t>(room));
    int r = g.A_UTF16(cp, s, n, out.data(), room);
    if (r <= 0) {
        out.clear();
        return false;
    }
    // The service's count covers the closing zero, which the string object keeps by itself, so a
    // count of 4 leaves 3 units of text.
    out.resize(static_cast<size_t>(r - 1));
    return true;
}

// Mirror of ToUtf16 with the same two passes. The page is resolved once, before both calls, so the
// measured room and the conversion refer to the same page.
bool FromUtf16(int cp, const char16_t* w, int n, std::string& out) {
    out.clear();
    if (n <= 0) return true;
    const TGestorCodepages& g = Gestor_Codepages();
    cp = EffectiveCodepage(cp);
    int room = g.De_UTF16(cp, w, n, nullptr, 0);
    if (room <= 0) return false;
    out.resize(static_cast<size_t>(room));
    int r = g.De_UTF16(cp, w, n, out.data(), room);
    if (r <= 0) {
        out.clear();
        return false;
    }
    out.resize(static_cast<size_t>(r - 1));
    return true;
}

// Works on one byte without context, so the result depends only on the byte, the resolved page and
// the strict switch.
unsigned char FoldByte(unsigned char b, int cp, bool strict) {
    return Gestor_Codepages().Simplifica_Caracter(b, EffectiveCodepage(cp), strict);
}

unsigned char UpperByte(unsigned char b, int cp, bool extended) {
    return Gestor_Codepages().Mayuscula_Caracter(b, EffectiveCodepage(cp), extended);
}

unsigned char LowerByte(unsigned char b, int cp, bool extended) {
    return Gestor_Codepages().Minuscula_Caracter(b, EffectiveCodepage(cp), extended);
}

// Unlike the byte helpers, this hands over the whole string, which the service edits in place.
void UpperText(DString& s, int cp, bool all) {
    Gestor_Codepages().Mayusculas(s, EffectiveCodepage(cp), all);
}

void LowerText(DString& s, int cp, bool whole) {
    Gestor_Codepages().Minusculas(s, EffectiveCodepage(cp), whole);
}

bool FoldText(DString& s, int cp, bool strict) {
    return Gestor_Codepages().SimplificaAcentos(s, EffectiveCodepage(cp), strict);
}

bool ExpandText(DString& s, int cp) {
    return Gestor_Codepages().Expande(s, EffectiveCodepage(cp));
}

unsigned char KeyFromUtf16(char16_t key, int cp) {
    return Gestor_Codepages().Tecla_Desde_UTF16(key, EffectiveCodepage(cp));
}

} // namespace dstring_detail
