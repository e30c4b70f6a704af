// Comparison and search on CDString, and the prepared search pattern BMString.
#include <cstring>

#include "base/dstring.h"
#include "base/dstring_internal.h"
#include "base/string_format.h"

using namespace dstring_detail;

// ---------------------------------------------------------------------------------------------------
// Comparison

int CDString::Strcmp(const char* s) const {
    // A null s and an empty s are handled alike, so std::strcmp is never given a null argument.
    if (!s || !*s) return is_null() ? 0 : 1;
    if (is_null()) return -1;
    return std::strcmp(str, s);
}

int CDString::Strcmpi(const char* s) const {
    if (!s) return is_null() ? 0 : 1;
    if (is_null()) return *s ? 1 : 0;
    return Dstrcmpi(str, s);
}

int CDString::CompareNoCase(const char16_t* w) const {
    // The converted copy has to stay alive until Strcmpi has finished reading its buffer.
    DString tmp(w);
    return Strcmpi(tmp.c_str());
}

// A negative n stands for the full length of s, which makes the call a prefix test: "abcdef"
// against "abc" looks at three bytes and gives 0. StartsWith relies on this.
int CDString::strncmp(const char* s, int n) const {
    if (!s) return is_null() ? 0 : 1;
    if (is_null()) return 1;
    if (n < 0) n = static_cast<int>(std::strlen(s));
    return std::strncmp(str, s, static_cast<size_t>(n));
}

bool CDString::StartsWith(const char* s) const {
    return strncmp(s, -1) == 0;
}

// A null s counts as empty, and an empty ending matches. The length test must come first, because
// str + n - ls would otherwise point before the text.
bool CDString::EndsWith(const char* s) const {
    int ls = s ? static_cast<int>(std::strlen(s)) : 0;
    int n = strlen();
    if (ls > n) return false;
    return ls == 0 || std::memcmp(str + n - ls, s, static_cast<size_t>(ls)) == 0;
}

// ---------------------------------------------------------------------------------------------------
// Search

int CDString::strchr(char c) const {
    return strchr(0, c);
}

// Looking for the zero byte finds the terminator, so the answer is the length; a null text acts as
// an empty one with its zero at 0.
int CDString::strchr(int from, char c) const {
    if (!str) return (c == 0 && from <= 0) ? 0 : -1;
    int n = strlen();
    if (from < 0) from = 0;
    if (from > n) return -1;
    if (c == 0) return n;
    const void* p = std::memchr(str + from, c, static_cast<size_t>(n - from));
    return p ? static_cast<int>(static_cast<const char*>(p) - str) : -1;
}

int CDString::strchr_single(int from, char c) const {
    return strchr(from, c);
}

int CDString::strchr_inv(char c) const {
    if (!str) return c == 0 ? 0 : -1;
    int n = strlen();
    if (c == 0) return n;
    return strchr_inv(n - 1, c);
}

// A start past the end is lowered to the last character. For an empty text that is -1, so the loop
// does not run.
int CDString::strchr_inv(int from, char c) const {
    int n = strlen();
    if (from > n - 1) from = n - 1;
    for (int i = from; i >= 0; --i)
        if (str[i] == c) return i;
    return -1;
}

int CDString::strchrs(int from, const char* set) const {
    if (!set || !*set) return -1;
    int n = strlen();
    if (from < 0) from = 0;
    for (int i = from; i < n; ++i)
        if (std::strchr(set, str[i])) return i;
    return -1;
}

int CDString::strstr(const char* s) const {
    return strstrpos(s, 0);
}

int CDString::strstri(const char* s) const {
    return strstrpos(s, 0, false, true, false, 0);
}

// Tries positions downwards from n - ls, the last place where s still fits. An s longer than the
// text makes that start negative, which gives -1.
int CDString::strstr_inv(const char* s) const {
    int n = strlen();
    int ls = s ? static_cast<int>(std::strlen(s)) : 0;
    if (ls == 0) return n;
    for (int i = n - ls; i >= 0; --i)
        if (std::memcmp(str + i, s, static_cast<size_t>(ls)) == 0) return i;
    return -1;
}

// Without options std::strstr does the work. Otherwise each position is compared byte by byte, and
// the options change the bytes of the text but not those of s. With upper, which strstri also
// uses, s must therefore come in capitals: "CAT" finds "cat".
int CDString::strstrpos(const char* s, int from, bool word, bool upper, bool plain, int cp) const {
    if (!str || !s) return (s && !*s && from <= 0) ? 0 : -1;
    int n = strlen();
    if (from < 0) from = 0;
    if (from > n) return -1;
    int ls = static_cast<int>(std::strlen(s));
    if (!word && !upper && !plain) {
        const char* p = std::strstr(str + from, s);
        return p ? static_cast<int>(p - str) : -1;
    }
    int ecp = EffectiveCodepage(cp);
    for (int k = from; k <= n - ls; ++k) {
        bool match = true;
        for (int j = 0; j < ls && match; ++j) {
            auto c = static_cast<unsigned char>(str[k + j]);
            // Folding goes before the step to capitals, so that a lower-case letter it yields is
            // raised too.
            if (plain) c = FoldByte(c, ecp, false);
            if (upper && c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 32);
            match = c == static_cast<unsigned char>(s[j]);
        }
        if (!match) continue;
        // A match touching another word character is passed over and the search goes on. For "CAT"
        // in "CATS CAT", position 0 fails because S follows, and 5 is returned.
        if (word) {
            if (k > 0 && IsWordChar(static_cast<unsigned char>(str[k - 1]))) continue;
            if (k + ls < n && IsWordChar(static_cast<unsigned char>(str[k + ls]))) continue;
        }
        return k;
    }
    return -1;
}

int CDString::memchr(char c, int n) const {
    if (!str || n <= 0) return -1;
    const void* p = std::memchr(str, c, static_cast<size_t>(n));
    return p ? static_cast<int>(static_cast<const char*>(p) - str) : -1;
}

// The caller vouches that n bytes can be read; n is not compared with the text's length. Both
// sides are bounded by sizes, so they may hold zero bytes.
int CDString::memstr(const void* p, int len, int n) const {
    if (!str || !p || len <= 0 || n < len) return -1;
    const void* r = ::memmem(str, static_cast<size_t>(n), p, static_cast<size_t>(len));
    return r ? static_cast<int>(static_cast<const char*>(r) - str) : -1;
}

int CDString::search(const char* s) const {
    BMString bm(s);
    return search(bm);
}

int CDString::search(const BMString& bm) const {
    return bm.Search(str, strlen());
}

int CDString::Cuenta_Caracter(char c) const {
    int n = strlen(), count = 0;
    for (int i = 0; i < n; ++i)
        if (str[i] == c) ++count;
    return count;
}

// Gives the start of the word after the first run of separators, or -1 when nothing follows it.
// Separators between double quotes do not end a word: with a blank as separator, "a b" c, quotes
// included, gives 6.
int CDString::Obten_Siguiente_Palabra(const char* separators) const {
    if (!separators) return -1;
    int n = strlen();
    bool quoted = false;
    int i = 0;
    for (; i < n; ++i) {
        if (str[i] == '"') quoted = !quoted;
        if (!quoted && std::strchr(separators, str[i])) break;
    }
    if (i >= n) return -1;
    while (i < n && std::strchr(separators, str[i]))
        ++i;
    return i < n ? i : -1;
}

// No '(' follows the last one, so the first ')' after it closes an innermost pair: "(a(b)c)" gives
// 2 and 4. The result reports only the ')'; open may still be -1, as for "a)".
bool CDString::Busca_Parentesis_Internos(int& open, int& close) const {
    open = strchr_inv('(');
    close = strchr(open < 0 ? 0 : open + 1, ')');
    return close >= 0;
}

bool CDString::ishex() const {
    int n = strlen();
    for (int i = 0; i < n; ++i) {
        char c = str[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    }
    return true;
}

// An empty text passes, while a sign or a decimal point fails.
bool CDString::is_numeric() const {
    int n = strlen();
    for (int i = 0; i < n; ++i)
        if (str[i] < '0' || str[i] > '9') return false;
    return true;
}

bool CDString::is_alphanumeric() const {
    int n = strlen();
    for (int i = 0; i < n; ++i)
        if (!IsWordChar(static_cast<unsigned char>(str[i]))) return false;
    return true;
}

// At least one character is required between the brackets, so "[]" is refused.
bool CDString::Es_String_Corchetes() const {
    int n = strlen();
    return n > 2 && str[0] == '[' && str[n - 1] == ']';
}

// ---------------------------------------------------------------------------------------------------
// BMString

void BMString::Init(const char* p) {
    // Only the pointer is kept and the length is measured once, so the caller's pattern must stay
    // alive and unchanged while searches use it.
    pattern = p;
    len = p ? static_cast<int32_t>(std::strlen(p)) : 0;
}

// An empty pattern gives -1 here, whereas strstr finds an empty string at 0.
int BMString::Search(const char* text, int n) const {
    if (len == 0 || !text || n < len) return -1;
    const void* hit = ::memmem(text, static_cast<size_t>(n), pattern, static_cast<size_t>(len));
    return hit ? static_cast<int>(static_cast<const char*>(hit) - text) : -1;
}
