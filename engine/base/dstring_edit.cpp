// Editing, extraction, case mapping, trimming and the stream record of DString.
#include <cstring>
#include <string>

#include "base/dstring.h"
#include "base/dstring_internal.h"

using namespace dstring_detail;

namespace {

bool IsBlankOrTab(char c) {
    return c == ' ' || c == '\t';
}
bool IsCrLf(char c) {
    return c == '\r' || c == '\n';
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Editing

void DString::Inserta(const char* s, int pos) {
    // A position from 0 to the length is accepted, the length itself meaning append; anything else
    // leaves the text as it was.
    int n = strlen();
    if (!s || !*s || pos < 0 || pos > n) return;
    std::string ins(s); // s may point into our own buffer
    int ls = static_cast<int>(ins.size());
    Incre_A(n + ls, true);
    // The growth above may move the buffer, so str is used only after it. The extra byte carries
    // the terminator along: inserting "XY" at 1 in "abcd" moves 4 bytes from 1 to 3 and gives
    // "aXYbcd".
    std::memmove(str + pos + ls, str + pos, static_cast<size_t>(n - pos) + 1);
    std::memcpy(str + pos, ins.data(), static_cast<size_t>(ls));
}

void DString::Elimina(int pos, int n) {
    int len = strlen();
    if (pos < 0 || pos >= len || n <= 0) return;
    // A range reaching the end needs no move, only a new terminator.
    if (pos + n >= len) {
        str[pos] = 0;
        return;
    }
    std::memmove(str + pos, str + pos + n, static_cast<size_t>(len - pos - n) + 1);
}

bool DString::Elimina_Caracter(char c) {
    int p = strchr(c);
    if (p < 0 || c == 0) return false;
    Elimina(p, 1);
    return true;
}

int DString::Elimina_Caracter_Todos(char c) {
    char set[2] = {c, 0};
    return c ? Elimina_Caracteres_Todos(set) : 0;
}

int DString::Elimina_Caracteres_Todos(const char* set) {
    // Compacts in place: w never passes r, so no byte is overwritten before it is read. The loop
    // stops before the terminator, which strchr would otherwise find in any set.
    if (!set || !*set || is_null()) return 0;
    int n = strlen(), w = 0;
    for (int r = 0; r < n; ++r)
        if (!std::strchr(set, str[r])) str[w++] = str[r];
    str[w] = 0;
    return n - w;
}

const char* DString::Elimina_Umpersand() {
    Elimina_Caracter('&');
    return c_str();
}

bool DString::Elimina_Frase(const char* s) {
    if (!s || !*s || is_null()) return true;
    int ls = static_cast<int>(std::strlen(s));
    int p = 0;
    // The search resumes at the cut, not at the start, so a phrase formed across the cut is kept:
    // removing "ab" from "aabb" cuts at 1 and leaves "ab".
    while ((p = strstrpos(s, p)) >= 0)
        Elimina(p, ls);
    return true;
}

void DString::Elimina_Ultimo() {
    int n = strlen();
    if (n == 0) return;
    int cut = n - 1;
    if (GetCodepage() == CP_UTF8_ORVAN) {
        // Walk back over continuation bytes to the lead byte of the last character.
        int k = n - 1;
        // At most three steps back, since a UTF-8 character has up to four bytes. For 'a', C3, A9
        // the walk goes from 2 to 1, finds the lead byte C3 and cuts there. If no lead byte turns
        // up, just the last byte goes.
        while (k > 0 && k > n - 4 && (static_cast<unsigned char>(str[k]) & 0xC0) == 0x80)
            --k;
        if (static_cast<unsigned char>(str[k]) >= 0xC0) cut = k;
    }
    str[cut] = 0;
}

void DString::SkipFirsts(int n) {
    int len = strlen();
    if (n <= 0 || len == 0) return;
    if (n >= len) {
        str[0] = 0;
        return;
    }
    std::memmove(str, str + n, static_cast<size_t>(len - n) + 1);
}

void DString::SkipLasts(int n) {
    int len = strlen();
    if (n <= 0 || len == 0) return;
    str[n >= len ? 0 : len - n] = 0;
}

bool DString::SkipStartsWith(const char* s) {
    if (!s || !*s || !StartsWith(s)) return false;
    SkipFirsts(static_cast<int>(std::strlen(s)));
    return true;
}

bool DString::MoveThisToStart(const char* s) {
    // The search starts at 1, so a phrase found only at the very start returns false and changes
    // nothing. Otherwise all occurrences found are removed and one is put in front: "b,a,b" with
    // "b" becomes "b,a,".
    if (!s || !*s || strstrpos(s, 1) < 0) return false;
    // The copy is needed because s may point into this buffer, which the next steps rewrite.
    std::string keep(s);
    Elimina_Frase(keep.c_str());
    Inserta(keep.c_str(), 0);
    if (is_null()) *this = keep.c_str();
    return true;
}

int DString::Sustituye(char c, char d, int from) {
    if (c == d || c == 0) return 0;
    int n = strlen(), count = 0;
    if (from < 0) from = 0;
    // The length is taken beforehand, so d may be 0: replacing ',' by 0 in "a,b,c" returns 2 and
    // leaves the text "a".
    for (int i = n - 1; i >= from; --i)
        if (str[i] == c) {
            str[i] = d;
            ++count;
        }
    return count;
}

int DString::Sustituye(const char* s, const char* t, bool word) {
    if (!s || !*s || is_null()) return 0;
    if (!t) t = "";
    if (std::strcmp(s, t) == 0) return 0;
    const int n = strlen();
    const int ls = static_cast<int>(std::strlen(s));
    const int lt = static_cast<int>(std::strlen(t));
    // The result is built apart; `out` always equals the edited text before position i, so the word
    // test sees the bytes the in-place edit would see.
    std::string out;
    out.reserve(static_cast<size_t>(n));
    int count = 0;
    int i = 0;
    // Scans once from left to right and never looks again at inserted text, so a replacement
    // containing s cannot loop. Matches do not overlap: "aaa" with "aa" turned into "b" gives "ba"
    // and a count of 1.
    while (i <= n - ls) {
        bool match = std::memcmp(str + i, s, static_cast<size_t>(ls)) == 0;
        if (match && word) {
            bool before = !out.empty() && IsWordChar(static_cast<unsigned char>(out.back()));
            bool after = i + ls < n && IsWordChar(static_cast<unsigned char>(str[i + ls]));
            match = !before && !after;
        }
        if (match) {
            out.append(t, static_cast<size_t>(lt));
            i += ls;
            ++count;
        } else {
            out += str[i++];
        }
    }
    if (count == 0) return 0;
    // The tail is shorter than s or follows the last match, so it holds no further match and is
    // copied as it is.
    out.append(str + i, static_cast<size_t>(n - i));
    // The stored page is saved before the assignment and written back into the header afterwards,
    // so the edited text keeps its page.
    int cp = f_codepageC();
    *this = out.c_str();
    if (out.empty()) Vacia();
    Wr16(str + kOffCodepage, cp);
    return count;
}

int DString::Caracter_Final(char c) {
    // Cuts the text at the first c and returns the cut position, which is also the new length, or
    // -1 with the text unchanged. The variants below differ in searching for a phrase or from the
    // end.
    int p = strchr(c);
    if (p >= 0) str[p] = 0;
    return p;
}

int DString::Caracter_Final_inv(char c) {
    int p = strchr_inv(c);
    if (p >= 0 && str) str[p] = 0;
    return p;
}

int DString::Caracteres_Final(const char* s) {
    if (!s || !*s) return -1;
    int p = strstr(s);
    if (p >= 0 && str) str[p] = 0;
    return p;
}

int DString::Caracteres_Final_inv(const char* s) {
    if (!s || !*s) return -1;
    int p = strstr_inv(s);
    if (p >= 0 && str) str[p] = 0;
    return p;
}

void DString::Reverse(int from, int to) {
    int n = strlen();
    if (n == 0) return;
    // Both ends are inclusive, and a negative or too large end means the last byte. The swap is by
    // bytes, not by characters.
    if (to < 0 || to >= n) to = n - 1;
    if (from < 0) from = 0;
    while (from < to)
        std::swap(str[from++], str[to--]);
}

// Extraction clamps to the text: a start before 0 counts from 0 and nothing is read past the end.
DString DString::Mid(int start, int n) const {
    int len = strlen();
    // A negative start uses up part of the count: Mid(-2, 5) on "abcdef" becomes start 0, count 3,
    // giving "abc".
    if (start < 0) {
        n += start;
        start = 0;
    }
    if (start >= len || n <= 0) return DString();
    if (n > len - start) n = len - start;
    DString r;
    r.strncpy(str + start, n);
    // A non-empty piece takes over the source's stored page; the early return above gives a
    // default string without it.
    r.SetCodepage(f_codepageC());
    return r;
}

DString DString::Mid2(int start, int end) const {
    int len = strlen();
    // The end is inclusive here, so on "abcdef" the range 1 to 3 gives "bcd". An end of -1 means
    // the last byte; other negative ends give an empty result.
    if (end == -1 || end >= len) end = len - 1;
    if (start < 0) start = 0;
    if (end < start) return DString();
    return Mid(start, end - start + 1);
}

DString DString::SubString(int start, int end) const {
    int len = strlen();
    // The end is exclusive here, so on "abcdef" the range 1 to 3 gives "bc". A negative start
    // gives an empty result instead of being clamped as in Mid.
    if (end > len) end = len;
    if (start < 0 || start > len || start > end) return DString();
    return Mid(start, end - start);
}

DString DString::SubString(int start) const {
    return SubString(start, strlen());
}

DString DString::SubStringBetween(const char* a, const char* b) const {
    if (!a || !b) return DString();
    int p = strstr(a);
    if (p < 0) return DString();
    p += static_cast<int>(std::strlen(a));
    // The closing mark is searched only after the opening one, so both may be the same text. If
    // either is absent the result is empty.
    int q = strstrpos(b, p);
    if (q < 0) return DString();
    return Mid(p, q - p);
}

bool DString::Separa_en_Dos_Por(DString& a, DString& b, char c) const {
    int n = strlen();
    // The left part must not be empty, but the right one may be: "ab=" splits into "ab" and "". On
    // false, a and b are left untouched.
    if (n < 3) return false;
    int p = strchr(c);
    if (p <= 0) return false;
    // a or b may be this string itself.
    DString first = Mid(0, p);
    DString second = Mid(p + 1, n - p - 1);
    a = first;
    b = second;
    return true;
}

DString DString::GetParam(const char* start, const char* end) const {
    if (!start) return DString();
    int p = strstr(start);
    if (p < 0) return DString();
    p += static_cast<int>(std::strlen(start));
    // Differs from SubStringBetween in that a missing, empty or unfound end mark takes everything
    // up to the end of the text.
    int q = (end && *end) ? strstrpos(end, p) : -1;
    if (q < 0) q = strlen();
    return Mid(p, q - p);
}

void DString::Lee_Palabra_Space(DString& word) {
    // An empty text returns with word unchanged, so a caller taking words in a loop must test this
    // string, not word.
    if (is_null()) return;
    int p = strchr(' ');
    if (p <= 0) {
        if (p < 0)
            word = *this;
        else
            word.Vacia();
        Vacia();
        return;
    }
    // Consumes the word and one space: "uno dos" gives "uno" and leaves "dos".
    word = Mid(0, p);
    SkipFirsts(p + 1);
}

void DString::Primera_Letra_Mayusculas() {
    if (is_null()) return;
    // A leading '&' is skipped, so "&file" becomes "&File". For "&" alone the index lands on the
    // terminator, which is no letter.
    int i = (str[0] == '&') ? 1 : 0;
    if (str[i] >= 'a' && str[i] <= 'z') str[i] = static_cast<char>(str[i] - 32);
}

void DString::ProperCase() {
    int n = strlen();
    int cp = GetCodepage();
    bool start = true;
    for (int i = 0; i < n; ++i) {
        auto c = static_cast<unsigned char>(str[i]);
        str[i] = static_cast<char>(start ? UpperByte(c, cp, true) : LowerByte(c, cp, true));
        // Tests the byte as it was before mapping. A letter after a space or hyphen is raised and
        // the others are lowered: "ana-LUZ" becomes "Ana-Luz".
        start = c == ' ' || c == '-';
    }
}

void DString::A_Mayusculas(bool all) {
    if (!is_null()) UpperText(*this, GetCodepage(), all);
}

void DString::A_Minusculas(bool whole) {
    if (!is_null()) LowerText(*this, GetCodepage(), whole);
}

bool DString::SimplificaAcentosEnyesEtc(bool strict) {
    return !is_null() && FoldText(*this, GetCodepage(), strict);
}

bool DString::Elimina_Caracteres_128() {
    return !is_null() && FoldText(*this, GetCodepage(), true);
}

bool DString::ExpandeEnyesStrassenEtc() {
    return ExpandText(*this, GetCodepage());
}

// ---------------------------------------------------------------------------------------------------
// Trimming and framing

namespace {

template <class Pred> void TrimBoth(DString& s, Pred pred, bool left, bool right) {
    int n = s.strlen();
    if (n == 0) return;
    // The kept range is [a, b). For "  ab " it is 2 to 4, so one byte is dropped at the end and
    // two at the start. If every byte matches, a reaches n and the text becomes empty.
    int a = 0, b = n;
    if (left)
        while (a < b && pred(s.fastget(a)))
            ++a;
    if (right)
        while (b > a && pred(s.fastget(b - 1)))
            --b;
    if (a == 0 && b == n) return;
    s.SkipLasts(n - b);
    s.SkipFirsts(a);
}

} // namespace

void DString::Saca_Espacios_AntesDespues() {
    TrimBoth(
        *this, [](char c) { return c == ' '; }, true, true);
}

void DString::Saca_EspaciosTabs_AntesDespues() {
    TrimBoth(*this, IsBlankOrTab, true, true);
}

void DString::TrimLeft() {
    TrimBoth(*this, IsBlankOrTab, true, false);
}

void DString::Saca_Returns_AntesDespues() {
    TrimBoth(*this, IsCrLf, true, true);
}

void DString::Saca_Returns() {
    if (is_null()) return;
    int n = strlen(), w = 0;
    for (int r = 0; r < n; ++r) {
        // A CR LF pair yields a single space, so "a\r\nb\n" becomes "a b ". Reading r + 1 at the
        // last byte meets the terminator.
        if (str[r] == '\r' && str[r + 1] == '\n') {
            str[w++] = ' ';
            ++r;
        } else {
            str[w++] = IsCrLf(str[r]) ? ' ' : str[r];
        }
    }
    str[w] = 0;
}

void DString::Saca_Espacios_Duplicados() {
    if (is_null()) return;
    int n = strlen(), w = 0;
    for (int r = 0; r < n; ++r)
        if (!(str[r] == ' ' && w > 0 && str[w - 1] == ' ')) str[w++] = str[r];
    str[w] = 0;
}

bool DString::Saca_Comillas(char q) {
    Saca_Espacios_AntesDespues();
    int n = strlen();
    if (n < 2) return false;
    if (str[n - 1] != q) return false;
    // The closing mark goes before the opening one is tested, so false does not mean an unchanged
    // text: abc" becomes abc and returns false.
    str[n - 1] = 0;
    if (str[0] != q) return false;
    SkipFirsts(1);
    return true;
}

void DString::Pon_Comillas(char q) {
    int n = strlen();
    // Texts of fewer than two bytes, or already starting with the mark, are left alone.
    if (n <= 1 || str[0] == q) return;
    char mark[2] = {q, 0};
    Inserta(mark, 0);
    *this << q;
}

bool DString::Saca_Corchetes() {
    // Cuts at the first ']', so whatever follows it is lost: "[a]b[c]" gives "a".
    int p = strchr(']');
    if (p > 0) str[p] = 0;
    // The read-only operator is named explicitly because DString's own writable one may grow the
    // buffer.
    if (CDString::operator[](0) != '[') return false;
    SkipFirsts(1);
    return true;
}

bool DString::Saca_Parententesis() {
    // Cuts at the last ')', so nested pairs survive: "(f(x))z" gives "f(x)".
    int p = strchr_inv(')');
    if (p > 0) str[p] = 0;
    if (CDString::operator[](0) != '(') return false;
    SkipFirsts(1);
    return true;
}

bool DString::Saca_Comillas_MayorMenor() {
    Saca_Espacios_AntesDespues();
    // An empty text has nothing to unwrap (it is not an error).
    if (is_null()) return false;
    if (Ultimo_Caracter() == '>') SkipLasts(1);
    if (CDString::operator[](0) != '<') return false;
    SkipFirsts(1);
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Record on a runtime stream

bool DString::Grava(FILE* stream) const {
    if (!stream) return false;
    int n = strlen();
    if (n > 0xFFFF) return false; // the length field is 16 bits
    // Low byte first, whatever the machine's byte order: length 300 is written as 2C 01.
    unsigned char head[2] = {static_cast<unsigned char>(n & 0xFF), static_cast<unsigned char>(n >> 8)};
    if (std::fwrite(head, 1, 2, stream) != 2) return false;
    if (n && std::fwrite(str, 1, static_cast<size_t>(n), stream) != static_cast<size_t>(n)) return false;
    return std::fputc('\n', stream) != EOF;
}

bool DString::Lee(FILE* stream, int max) {
    if (!stream) return false;
    unsigned char head[2];
    if (std::fread(head, 1, 2, stream) != 2) return false;
    int n = head[0] | head[1] << 8;
    // Refused before the buffer grows; the two length bytes have already been consumed from the
    // stream.
    if (n > max) return false;
    // Room for the n bytes, the record's line feed and the terminator.
    Incre_A(n + 2, false);
    size_t got = std::fread(str, 1, static_cast<size_t>(n) + 1, stream);
    str[got] = 0;
    // Only the n text bytes are required, so a last record without its line feed is still
    // accepted.
    if (got < static_cast<size_t>(n)) return false;
    Caracter_Final('\n');
    return true;
}
