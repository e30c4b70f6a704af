// Number text, the two printf-style formatters, hexadecimal, URL and comma-field encodings of
// DString, and the free string helpers (Dstrcmpi, Datof, clipboard).
//
// Floating values are written digit by digit after adding half a unit of the last printed digit;
// integer parts are 64-bit, so values up to about 9.2e18 print exactly, larger ones through the
// runtime's "%.0f". Text is read back by Datof: integer part (read as a double when it is too long
// for 64 bits), then the digits after the first decimal mark as one integer divided by its power of
// ten; no exponent.
#include "base/string_format.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <string>

#include "base/dstring.h"
#include "base/dstring_internal.h"

using namespace dstring_detail;

namespace {

// Indexed with one half of a byte at a time (c >> 4, then c & 15), so the hexadecimal and URL
// encoders below write upper-case digits.
constexpr char kHexDigits[] = "0123456789ABCDEF";
// Dsprintf formats into a stack buffer of this size first and grows only for longer results.
constexpr int kDsprintfFirstBuffer = 1000;

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Reads like the runtime's atoi (blanks, sign, digits) but in 64 bits, saturating out of range.
int64_t ReadDecimal64(const char* s) {
    if (!s) return 0;
    while (IsBlank(*s))
        ++s;
    bool neg = false;
    if (*s == '+' || *s == '-') neg = *s++ == '-';
    uint64_t v = 0;
    // The magnitude is gathered unsigned, and a negative number may reach one more than a positive
    // one: 2^63 against 2^63 - 1.
    const uint64_t limit =
        neg ? uint64_t(std::numeric_limits<int64_t>::max()) + 1 : std::numeric_limits<int64_t>::max();
    for (; *s >= '0' && *s <= '9'; ++s) {
        unsigned d = static_cast<unsigned>(*s - '0');
        // Tests v * 10 + d > limit without computing the product, which could wrap. With the
        // positive limit 9223372036854775807 and v = 922337203685477580, a next digit 7 still
        // passes, while 8 makes the quotient 922337203685477579 and saturates.
        if (v > (limit - d) / 10) {
            v = limit;
            while (*s >= '0' && *s <= '9')
                ++s;
            break;
        }
        v = v * 10 + d;
    }
    // Negating in unsigned arithmetic lets the magnitude 2^63, which has no positive int64, become
    // the lowest int64 without signed overflow.
    return neg ? static_cast<int64_t>(uint64_t(0) - v) : static_cast<int64_t>(v);
}

// The integer part as ReadDecimal64 reads it, as a double. A part too long for 64 bits keeps its value
// (correctly rounded) instead of the saturated one; beyond the range of a double it is the largest
// finite double.
double ReadDecimalAsDouble(const char* s) {
    int64_t entero = ReadDecimal64(s);
    // Either extreme means the number may have been saturated, so the digits are read again as a
    // double. A text that is exactly an extreme also comes this way and gets the same value,
    // rounded.
    if (entero != std::numeric_limits<int64_t>::max() && entero != std::numeric_limits<int64_t>::min())
        return static_cast<double>(entero);
    // Blanks and sign are skipped again by hand because from_chars accepts neither leading blanks
    // nor a '+'.
    while (IsBlank(*s))
        ++s;
    bool neg = false;
    if (*s == '+' || *s == '-') neg = *s++ == '-';
    const char* fin = s;
    while (*fin >= '0' && *fin <= '9')
        ++fin;
    double v = 0.0;
    // The range holds nothing but digits, and at least one, so out of range is the one error that
    // can occur; from_chars then leaves v as it was, hence the explicit value.
    if (std::from_chars(s, fin, v, std::chars_format::fixed).ec == std::errc::result_out_of_range)
        v = std::numeric_limits<double>::max();
    return neg ? -v : v;
}

// Saturates instead of dropping the high bits, so the decimal text "3000000000" read by atoi gives
// 2147483647.
int32_t ClampTo32(int64_t v) {
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Hexadecimal digits of either case up to the first other character; the last 16 digits count.
uint64_t HexaToUint64(const char* s) {
    uint64_t v = 0;
    if (!s) return 0;
    for (int d; (d = HexValue(*s)) >= 0; ++s)
        v = (v << 4) | static_cast<uint64_t>(d);
    return v;
}

// Value of one unvalidated hexadecimal character: upper-cased code minus '0' for digits, else minus 55.
int LooseHex(char c) {
    // 'a' (97) becomes 'A' (65) and then 10. There is no error value: 'G' gives 16, so results are
    // not confined to 0..15.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return (c >= '0' && c <= '9') ? c - '0' : c - 55;
}

void AppendDouble(DString& s, double x, int d) {
    // NaN has to leave first: it fails each comparison below, and converting it to an integer is
    // undefined.
    if (std::isnan(x)) {
        s << "nan";
        return;
    }
    // Half a unit of the last printed digit, read the way the text "0.0...05" reads.
    double ten = 1.0;
    // Runs d + 1 times when d is positive: d = 2 gives ten = 1000 and u = 0.005, so 2.347 becomes
    // 2.352 and its first two decimals print as "2.35".
    for (int i = 0; i < d + 1 && d > 0; ++i)
        ten *= 10.0;
    const double u = d > 0 ? 5.0 / ten : 0.5;
    // Values within a hundredth of u from zero are left alone, since the shift could not change
    // their printed digits; an exact zero therefore stays zero.
    if (x > u * 0.01)
        x += u;
    else if (x < -u * 0.01)
        x -= u;
    if (x < 0) {
        s << '-';
        x = -x;
    }
    // Tested after the sign is written, so negative infinity reads "-inf", and before the integer
    // part is converted, which infinity would not survive.
    if (std::isinf(x)) {
        s << "inf";
        return;
    }
    double ip = std::trunc(x);
    // 9.0e18 lies below 2^63 (about 9.22e18), so the conversion to long long is always in range on
    // this branch.
    if (ip < 9.0e18) {
        s << static_cast<long long>(ip);
    } else {
        // The largest double has 309 integer digits, so 400 bytes hold any finite value and its
        // terminator.
        char buf[400];
        std::snprintf(buf, sizeof buf, "%.0f", ip);
        s << buf;
    }
    if (d == 0) return;
    s << '.';
    double frac = x - ip;
    int count = d < 0 ? 1 : d;
    for (int i = 0; i < count; ++i) {
        frac *= 10.0;
        // Each turn moves one decimal in front of the point, prints it and removes it. The two
        // limits keep the character within '0' to '9' if rounding error pushes the product
        // outside.
        int digit = static_cast<int>(frac);
        if (digit < 0) digit = 0;
        if (digit > 9) digit = 9;
        s << static_cast<char>('0' + digit);
        frac -= digit;
    }
}

// Number of characters of the integer part of x, minus sign included.
int IntegerPartWidth(double x) {
    double ip = std::fabs(std::trunc(x));
    int w = 1;
    // The bound on w ends the loop for infinity, which stays infinite however often it is divided.
    // Values below 1 count their "0" as one digit, and -123.4 gives 3 + 1 = 4.
    while (ip >= 10.0 && w < 400) {
        ip /= 10.0;
        ++w;
    }
    return w + (x < 0 ? 1 : 0);
}

// Guards the two handlers and the private text below. That text serves as the clipboard while the
// handler for the operation is null; the flag tells an empty text that was set from no text at
// all.
std::mutex g_clipboard_lock;
ClipboardGetFn g_clipboard_get = nullptr;
ClipboardSetFn g_clipboard_set = nullptr;
std::u16string g_clipboard_text;
bool g_clipboard_has_text = false;

} // namespace

// ---------------------------------------------------------------------------------------------------
// Free functions

int Dstrcmpi(const char* a, const char* b) {
    // Null and empty count as the same text. When just one side is empty the result is 1 whichever
    // side it is, so its sign gives no order there.
    bool ea = !a || !*a, eb = !b || !*b;
    if (ea && eb) return 0;
    if (ea || eb) return 1;
    // Only ASCII letters fold, whatever the process's locale: the difference of the first bytes that
    // differ once folded, as the C library's comparison gives it in the "C" locale.
    auto pliega = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : static_cast<int>(c); };
    const auto* pa = reinterpret_cast<const unsigned char*>(a);
    const auto* pb = reinterpret_cast<const unsigned char*>(b);
    for (;; ++pa, ++pb) {
        int ca = pliega(*pa);
        int cb = pliega(*pb);
        // Equal folded bytes that are zero mean both texts ended together, and the difference
        // returned is then 0.
        if (ca != cb || ca == 0) return ca - cb;
    }
}

int Dstrncmpi(const char* a, const char* b, int n) {
    // A negative n compares over the shorter length, so a text equals any longer one that starts
    // with it: "Calle" and "calle mayor" give 0. Both pointers must be valid, as strlen reads
    // them.
    if (n < 0) {
        size_t la = std::strlen(a), lb = std::strlen(b);
        n = static_cast<int>(la < lb ? la : lb);
    }
    return ::strncasecmp(a, b, static_cast<size_t>(n));
}

bool Disdigit(char c) {
    return c >= '0' && c <= '9';
}

void Dsetmem(void* p, int n, char c) {
    if (p && n > 0) std::memset(p, c, static_cast<size_t>(n));
}

void DZeroMemory(void* p, int n) {
    Dsetmem(p, n, 0);
}

double Datof(const char* text, bool comma) {
    if (!text) return 0.0;
    const char* s = text;
    while (*s == ' ' || *s == '\t')
        ++s;
    bool neg = false;
    if (*s == '-') {
        neg = true;
        ++s;
    }
    double v = ReadDecimalAsDouble(s);
    // The decimal mark counts only right after the integer digits: a "." further on belongs to
    // another number ("41 23 45.6" is 41).
    const char* end = s;
    // ReadDecimalAsDouble returns a value but not where it stopped, so the same blanks, sign and
    // digits are walked again to find the mark. The two walks must accept the same characters. A
    // text such as ".5" has no integer digits and gives 0 plus the fraction.
    while (IsBlank(*end))
        ++end;
    if (*end == '+' || *end == '-') ++end;
    while (*end >= '0' && *end <= '9')
        ++end;
    const char* mark = *end == '.' || (comma && *end == ',') ? end : nullptr;
    if (mark) {
        // The decimals are gathered as one integer and divided once, which rounds less than adding
        // tenths and hundredths: "12.345" gives 345 / 1000 added to 12. The sign is applied after
        // the sum, so "-1.5" is -(1 + 0.5).
        double frac = 0.0, scale = 1.0;
        for (const char* p = mark + 1; *p >= '0' && *p <= '9'; ++p) {
            // Beyond 30 digits nothing changes a double any more.
            if (scale < 1e30) {
                frac = frac * 10.0 + (*p - '0');
                scale *= 10.0;
            }
        }
        v += frac / scale;
    }
    return neg ? -v : v;
}

bool FormatoConversiones(const char* format, const char* conversions) {
    // True when the conversions of the format are exactly the given letters in that order, with no
    // flags, width or length: "%d de %s" matches "ds", "%5d" does not match "d", and "%%" is
    // passed over.
    if (!format || !conversions) return false;
    const char* want = conversions;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') continue;
        ++p;
        if (*p == '%') continue;
        // The test for the end of the format is needed because want may stand on its own
        // terminator: a final '%' would otherwise match it and move both pointers past their
        // texts. Surplus conversions fail here too, missing ones at the final return.
        if (*p == 0 || *p != *want) return false;
        ++want;
    }
    return *want == 0;
}

void SetClipboardHandlers(ClipboardGetFn get, ClipboardSetFn set) {
    // Both handlers change under one lock, so no reader sees half of a pair. Null handlers bring
    // back the private text.
    std::lock_guard<std::mutex> lock(g_clipboard_lock);
    g_clipboard_get = get;
    g_clipboard_set = set;
}

void Clipboard_GetTextBuf(DString& s) {
    std::u16string text;
    {
        // The handler runs with the lock held and the mutex is not recursive, so a handler must
        // not call the clipboard functions of this unit. When there is no text, s keeps its
        // contents.
        std::lock_guard<std::mutex> lock(g_clipboard_lock);
        if (g_clipboard_get) {
            if (!g_clipboard_get(text)) return;
        } else {
            if (!g_clipboard_has_text) return;
            text = g_clipboard_text;
        }
    }
    s.Lee_Unicode(text.c_str(), static_cast<int>(text.size()));
}

void Clipboard_SetTextBuf(const DString& s) {
    std::u16string w;
    // Converted from the string's own codepage before the lock is taken; a text that cannot be
    // converted leaves the clipboard as it was.
    if (!ToUtf16(s.GetCodepage(), s.c_str(), s.strlen(), w)) return;
    std::lock_guard<std::mutex> lock(g_clipboard_lock);
    if (g_clipboard_set) {
        g_clipboard_set(w);
    } else {
        g_clipboard_text = w;
        g_clipboard_has_text = true;
    }
}

// ---------------------------------------------------------------------------------------------------
// Text into numbers

int32_t CDString::atoi() const {
    if (is_null()) return 0;
    // Hexadecimal keeps the low 32 bits, so "0xFFFFFFFF" gives -1, whereas decimal text saturates.
    // The prefix counts only in lower case and at the very start.
    if (str[0] == '0' && str[1] == 'x') return static_cast<int32_t>(static_cast<uint32_t>(HexaToUint64(str + 2)));
    return ClampTo32(ReadDecimal64(str));
}

int64_t CDString::atoi64() const {
    if (is_null()) return 0;
    if (str[0] == '0' && str[1] == 'x') return static_cast<int64_t>(HexaToUint64(str + 2));
    const char* s = str;
    if (*s == '-') ++s;
    // Needs a digit at the start or right after a '-', so leading blanks or a '+' give 0 here
    // although ReadDecimal64 would accept them.
    if (*s < '0' || *s > '9') return 0;
    // With its sign, so that a negative value saturates at the lowest int64 and reaches it exactly.
    return ReadDecimal64(str);
}

int32_t CDString::ahextoi(int) const {
    int n = strlen();
    int i = (n >= 3 && str[0] == '0' && (str[1] == 'x' || str[1] == 'X')) ? 2 : 0;
    uint32_t v = 0;
    // Each character counts, with no stop at a non-digit, and unsigned wrapping keeps the last
    // eight digits: "0xFF" skips its prefix and gives 255.
    for (; i < n; ++i)
        v = v * 16 + static_cast<uint32_t>(LooseHex(str[i]));
    return static_cast<int32_t>(v);
}

int64_t CDString::ahextoi64() const {
    // No prefix is skipped: "1F" gives 31, while "0x1F" stops at the x and gives 0.
    return static_cast<int64_t>(HexaToUint64(str));
}

double CDString::atof(bool comma) const {
    return is_null() ? 0.0 : Datof(str, comma);
}

double CDString::atof_formula() const {
    return atof(false);
}

// ---------------------------------------------------------------------------------------------------
// Numbers into text

DString& DString::operator<<(long long v) {
    char buf[24];
    int n = Int64ToText(v, buf);
    AppendBytes(buf, n);
    return *this;
}

DString& DString::operator<<(double v) {
    AppendDouble(*this, v, prec_floatC());
    return *this;
}

DString& DString::itoa(int v) {
    return *this = v;
}

DString& DString::Print_Float_Cifras(double x, int figures) {
    // The figures cover the integer part and its sign, and the decimals get what is left: 123.456
    // with 5 figures gives "123.46", and -123.456 gives "-123.5". An integer part that is too long
    // is still printed whole.
    int d = figures - IntegerPartWidth(x);
    if (d < 0) d = 0;
    DString tmp;
    AppendDouble(tmp, x, d);
    // Read before the assignment, which may replace the codepage kept in the buffer, and put back
    // afterwards.
    int cp = f_codepageC();
    *this = tmp.c_str();
    if (str && cp) Wr16(str + kOffCodepage, cp);
    return *this;
}

DString& DString::Print_Float_NoZeros(double x) {
    Print_Float_Cifras(x, 10);
    // Zeros are cut only behind a decimal point, so 1234567890, which uses up the ten figures,
    // keeps its final 0. 2.5 goes from "2.500000000" to "2.5", and 3 ends as "3" because the point
    // goes as well.
    if (strchr('.') >= 0) {
        int n = strlen();
        while (n > 0 && str[n - 1] == '0')
            --n;
        if (n > 0 && str[n - 1] == '.') --n;
        str[n] = 0;
    }
    return *this;
}

DString& DString::operator>>(short& v) {
    DString w;
    Lee_Palabra_Space(w);
    v = static_cast<short>(w.atoi());
    return *this;
}

DString& DString::operator>>(int& v) {
    DString w;
    Lee_Palabra_Space(w);
    v = w.atoi();
    return *this;
}

DString& DString::operator>>(uint32_t& v) {
    DString w;
    Lee_Palabra_Space(w);
    v = static_cast<uint32_t>(w.atoi());
    return *this;
}

DString& DString::operator>>(bool& v) {
    // The value comes from the number at the start of this string, so it must be read before the
    // word is taken out. A word that does not start with a number gives false.
    v = atoi() != 0;
    DString w;
    Lee_Palabra_Space(w);
    return *this;
}

DString& DString::operator>>(float& v) {
    DString w;
    Lee_Palabra_Space(w);
    v = static_cast<float>(w.atof(false));
    return *this;
}

DString& DString::operator>>(double& v) {
    DString w;
    Lee_Palabra_Space(w);
    v = w.atof(false);
    return *this;
}

// ---------------------------------------------------------------------------------------------------
// printf-style formatting

int DString::Dsprintf(const char* format, ...) {
    if (!format) format = "";
    char first[kDsprintfFirstBuffer];
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf uses up args, so a second pass needs its own copy; each path out ends
    // both lists.
    va_copy(again, args);
    int n = std::vsnprintf(first, sizeof first, format, args);
    va_end(args);
    if (n < 0) {
        va_end(again);
        return n;
    }
    std::string big;
    const char* text = first;
    // vsnprintf returns the full length even when it cuts the text: 999 characters still fit with
    // their terminator, 1000 do not.
    if (n >= kDsprintfFirstBuffer) {
        // Longer results are formatted again into a buffer of their own size.
        big.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(big.data(), big.size(), format, again);
        text = big.c_str();
    }
    va_end(again);
    if (n == 0) {
        Vacia();
    } else {
        // The string is touched only now that the result is complete elsewhere, so arguments may
        // point into this same string. The copy includes the terminator.
        Incre_A(n, true);
        std::memcpy(str, text, static_cast<size_t>(n) + 1);
    }
    return n;
}

namespace {

// Precision -1 means none was given, which differs from 0: "%.0d" of zero prints nothing. Both "l"
// and "ll" are stored as 2.
struct Spec {
    bool left = false, zero = false, plus = false, space = false, alt = false;
    int width = 0;
    int precision = -1;
    int length = 0; // 0 none, 1 h, 2 l
};

void Pad(std::string& out, const std::string& field, const Spec& sp) {
    // Pads with spaces alone; zeros asked for by the '0' flag are already inside the field that
    // IntegerField returns. Width counts bytes, not characters.
    int pad = sp.width - static_cast<int>(field.size());
    if (pad <= 0) {
        out += field;
    } else if (sp.left) {
        out += field;
        out.append(static_cast<size_t>(pad), ' ');
    } else {
        out.append(static_cast<size_t>(pad), ' ');
        out += field;
    }
}

std::string UnsignedDigits(unsigned long long v, int base, bool upper) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char buf[72];
    int n = 0;
    // The body runs at least once so that 0 gives "0". Digits come out lowest first and are
    // reversed below.
    do {
        buf[n++] = digits[v % static_cast<unsigned>(base)];
        v /= static_cast<unsigned>(base);
    } while (v);
    std::string r;
    while (n)
        r += buf[--n];
    return r;
}

// Reads the flags, width, precision and length of one conversion, f just past its '%'; a '*' takes its
// value from the arguments. f is left on the conversion letter.
Spec ParseSpec(const char*& f, va_list& args) {
    // The argument list comes by reference, so a value taken for a '*' is also used up for the
    // caller.
    Spec sp;
    for (;; ++f) {
        if (*f == '-')
            sp.left = true;
        else if (*f == '0')
            sp.zero = true;
        else if (*f == '+')
            sp.plus = true;
        else if (*f == ' ')
            sp.space = true;
        else if (*f == '#')
            sp.alt = true;
        else if (*f != '\'')
            break;
    }
    if (*f == '*') {
        int w = va_arg(args, int);
        // A negative '*' width means left alignment with its absolute value; the lowest int has no
        // positive counterpart, so the largest int stands in.
        if (w < 0) {
            sp.left = true;
            w = w == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max() : -w;
        }
        sp.width = w;
        ++f;
    } else {
        // Growth stops once the width reaches 100000000, so it cannot exceed 999999999 and int
        // does not overflow. The second loop steps over the digits that remain, leaving f on what
        // follows the number.
        while (*f >= '0' && *f <= '9' && sp.width < 100000000)
            sp.width = sp.width * 10 + (*f++ - '0');
        while (*f >= '0' && *f <= '9')
            ++f;
    }
    if (*f == '.') {
        ++f;
        // A point without digits means precision 0, while a negative '*' counts as no precision.
        sp.precision = 0;
        if (*f == '*') {
            int p = va_arg(args, int);
            sp.precision = p < 0 ? -1 : p;
            ++f;
        } else {
            while (*f >= '0' && *f <= '9' && sp.precision < 100000000)
                sp.precision = sp.precision * 10 + (*f++ - '0');
            while (*f >= '0' && *f <= '9')
                ++f;
        }
    }
    if (*f == 'h') {
        sp.length = 1;
        ++f;
    } else if (*f == 'l') {
        sp.length = 2;
        ++f;
        if (*f == 'l') ++f;
    }
    return sp;
}

// The field of an integer or pointer conversion (d u o x X p) before padding: sign, prefix, digits with
// the precision's leading zeros and, with the '0' flag, the width's.
std::string IntegerField(char conv, const Spec& sp, va_list& args) {
    char sign = 0;
    const char* prefix = "";
    std::string digits;
    unsigned long long mag = 0;
    bool nonzero = false;
    if (conv == 'd') {
        long long v;
        // Arguments must match the length given: one 'l' already reads a 64-bit value. Shorts
        // arrive promoted to int and are cut back.
        if (sp.length == 2)
            v = va_arg(args, long long);
        else if (sp.length == 1)
            v = static_cast<short>(va_arg(args, int));
        else
            v = va_arg(args, int);
        // Subtracting from zero in unsigned arithmetic gives the magnitude of the lowest value
        // too, which plain negation could not.
        mag = v < 0 ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
        if (v < 0)
            sign = '-';
        else if (sp.plus)
            sign = '+';
        else if (sp.space)
            sign = ' ';
    } else if (conv == 'p') {
        mag = reinterpret_cast<uintptr_t>(va_arg(args, void*));
    } else {
        if (sp.length == 2)
            mag = va_arg(args, unsigned long long);
        else if (sp.length == 1)
            mag = static_cast<unsigned short>(va_arg(args, unsigned));
        else
            mag = va_arg(args, unsigned);
    }
    nonzero = mag != 0;
    int base = (conv == 'o') ? 8 : (conv == 'd' || conv == 'u') ? 10 : 16;
    if (conv == 'p') {
        digits = UnsignedDigits(mag, 16, true);
        // Pointers print at full width, 16 digits on a 64-bit system, in upper case and without a
        // prefix.
        if (digits.size() < 2 * sizeof(void*)) digits.insert(0, 2 * sizeof(void*) - digits.size(), '0');
    } else if (!(sp.precision == 0 && !nonzero)) {
        digits = UnsignedDigits(mag, base, conv == 'X');
    }
    // Precision is a minimum number of digits: "%.3d" of 7 gives "007". Zero with precision 0
    // keeps its empty digits.
    int min_digits = sp.precision < 0 ? 1 : sp.precision;
    if (static_cast<int>(digits.size()) < min_digits && !(sp.precision == 0 && !nonzero))
        digits.insert(0, static_cast<size_t>(min_digits) - digits.size(), '0');
    if (sp.alt && (conv == 'x' || conv == 'X') && nonzero) prefix = conv == 'x' ? "0x" : "0X";
    // The alternate octal form needs a leading 0; this also turns the empty digits of a zero with
    // precision 0 into "0".
    if (sp.alt && conv == 'o' && (digits.empty() || digits[0] != '0')) digits.insert(0, 1, '0');
    int used = (sign ? 1 : 0) + static_cast<int>(std::strlen(prefix) + digits.size());
    // These zeros go between the prefix and the digits, so sign and prefix stay in front: "%#08x"
    // of 255 has "0x" and "ff", 4 characters used, and becomes "0x0000ff".
    if (sp.zero && !sp.left && used < sp.width) digits.insert(0, static_cast<size_t>(sp.width - used), '0');
    std::string field;
    if (sign) field += sign;
    field += prefix;
    field += digits;
    return field;
}

} // namespace

int DString::Dsnprintf(const char* format, ...) {
    // A formatter of its own rather than the C library's: it has no floating conversions, "%a"
    // means a column label, and a null string argument prints as empty. The result is built aside,
    // so arguments may point into this string.
    if (!format) format = "";
    std::string out;
    out.reserve(std::strlen(format) + 20);
    va_list args;
    va_start(args, format);
    const char* f = format;
    while (*f) {
        if (*f != '%') {
            out += *f++;
            continue;
        }
        ++f;
        Spec sp = ParseSpec(f, args);
        char conv = *f;
        // A '%' with no conversion letter before the end of the format prints nothing.
        if (!conv) break;
        ++f;
        // The capital letters are the 64-bit forms of d, o and u, so their arguments must be 64
        // bits wide.
        if (conv == 'D' || conv == 'O' || conv == 'U') {
            conv = static_cast<char>(conv + ('a' - 'A'));
            sp.length = 2;
        }
        if (conv == 'i') conv = 'd';
        switch (conv) {
        case '%':
            Pad(out, "%", sp);
            break;
        case 'c':
            Pad(out, std::string(1, static_cast<char>(va_arg(args, int))), sp);
            break;
        case 's': {
            const char* s = va_arg(args, const char*);
            std::string field;
            if (s) {
                // With a precision, no byte past that count is read, so the array need not be
                // terminated.
                size_t n = sp.precision < 0 ? std::strlen(s) : ::strnlen(s, static_cast<size_t>(sp.precision));
                field.assign(s, n);
            }
            Pad(out, field, sp);
            break;
        }
        case 'a': {
            unsigned v = va_arg(args, unsigned);
            // Labels count from 0: 0 is "AA", 27 is "BB", 675 is "ZZ" and 676 is "?A".
            unsigned hi = v / 26;
            // Column labels run AA..ZZ; beyond that the first letter has no letter to show.
            std::string field;
            field += hi < 26 ? static_cast<char>('A' + hi) : '?';
            field += static_cast<char>('A' + v % 26);
            Pad(out, field, sp);
            break;
        }
        case 'd':
        case 'u':
        case 'o':
        case 'x':
        case 'X':
        case 'p':
            Pad(out, IntegerField(conv, sp, args), sp);
            break;
        default:
            out += conv; // unknown conversions are copied and take no argument
            break;
        }
    }
    va_end(args);
    int n = static_cast<int>(out.size());
    if (n == 0) {
        Vacia();
    } else {
        Incre_A(n + 20, true);
        std::memcpy(str, out.c_str(), static_cast<size_t>(n) + 1);
    }
    return n;
}

void DString::Format(const char* sep, int group) {
    int n = strlen();
    if (!sep || !*sep || group <= 0 || n <= group) return;
    std::string out;
    out.reserve(static_cast<size_t>(n + (n / group) * static_cast<int>(std::strlen(sep))));
    for (int i = 0; i < n; ++i) {
        // Characters left, this one included, so groups are counted from the right: "1234567" with
        // "." and 3 has 6 left at the "2" and becomes "1.234.567".
        int distance = n - i;
        if (i > 0 && distance % group == 0) out += sep;
        out += str[i];
    }
    int cp = f_codepageC();
    *this = out.c_str();
    Wr16(str + kOffCodepage, cp);
}

// ---------------------------------------------------------------------------------------------------
// Hexadecimal and field encodings

DString& DString::PasaHex(int n) {
    int len = strlen();
    if (n < 0) n = len;
    // Raw bytes (a digest) may hold zeros: the bound is the buffer, not the text.
    int cap = clentot();
    if (n > cap) n = cap;
    if (n == 0) {
        Vacia();
        return *this;
    }
    // Built apart because each byte becomes two characters, and writing them in place would
    // overwrite bytes not yet read.
    std::string out;
    out.reserve(static_cast<size_t>(n) * 2);
    for (int i = 0; i < n; ++i) {
        auto b = static_cast<unsigned char>(str[i]);
        out += kHexDigits[b >> 4];
        out += kHexDigits[b & 15];
    }
    *this = out.c_str();
    return *this;
}

DString DString::PasaHexL(int n) const {
    DString copy;
    int len = strlen();
    int bytes = n < 0 ? len : n;
    if (bytes > clentot()) bytes = clentot();
    if (bytes > 0) {
        // Copied by count rather than as text so that zero bytes survive; the same count goes to
        // PasaHex, which would otherwise stop at the text length.
        copy.pcharF(bytes + 1);
        copy.memcpy(str, bytes);
        copy.str[bytes] = 0;
        copy.SetCodepage(f_codepageC());
    }
    copy.PasaHex(bytes);
    return copy;
}

bool DString::SacaHex(int& count) {
    int n = strlen();
    if (n % 2) return false;
    count = n / 2;
    // Decoding in place works forwards because byte i is written from positions 2i and 2i + 1,
    // which are never behind it: "4A4B" gives "JK" and count 2. Callers need count, since a
    // decoded zero byte ends the text early. An odd length changes nothing.
    for (int i = 0; i < count; ++i)
        str[i] = static_cast<char>(LooseHex(str[2 * i]) * 16 + LooseHex(str[2 * i + 1]));
    if (str) str[count] = 0;
    return true;
}

int DString::Padding(char fill, int block) {
    int n = strlen();
    if (block <= 0) return n + 1; // nothing to align to
    // The terminator counts as part of the data: 5 characters with block 8 use 6 bytes and get 2
    // of fill, returning 8. The outer remainder turns a full block of padding into none, as with 7
    // characters.
    int pad = (block - (n + 1) % block) % block;
    Incre_A(n + 1 + pad + 1, false);
    // The fill starts behind the terminator, so the string still reads as its text; the closing
    // zero is not in the returned length.
    std::memset(str + n + 1, fill, static_cast<size_t>(pad));
    str[n + 1 + pad] = 0;
    return n + 1 + pad;
}

void DString::CodificaComasRet() {
    int n = strlen();
    std::string out;
    bool changed = false;
    for (int i = 0; i < n; ++i) {
        auto c = static_cast<unsigned char>(str[i]);
        // The '%' is coded as well, otherwise decoding could not tell a typed "%2C" from a coded
        // comma: "a,b%" becomes "a%2Cb%25".
        if (c == '\n' || c == '\r' || c == '%' || c == ',') {
            out += '%';
            out += kHexDigits[c >> 4];
            out += kHexDigits[c & 15];
            changed = true;
        } else {
            out += static_cast<char>(c);
        }
    }
    if (!changed) return;
    int cp = f_codepageC();
    *this = out.c_str();
    Wr16(str + kOffCodepage, cp);
}

void DString::DescodificaComasRet() {
    int n = strlen();
    if (strchr('%') < 0) return;
    int w = 0;
    // Decodes in place; w cannot pass r, since each code shrinks from three characters to at most
    // one.
    for (int r = 0; r < n; ++r) {
        if (str[r] != '%') {
            str[w++] = str[r];
            continue;
        }
        if (r + 2 >= n) break; // a '%' among the last two characters is dropped with them
        char b = static_cast<char>(LooseHex(str[r + 1]) * 16 + LooseHex(str[r + 2]));
        if (b) str[w++] = b; // a zero byte would cut the text
        r += 2;
    }
    str[w] = 0;
}

// ---------------------------------------------------------------------------------------------------
// URL encodings

void DString::Codifica_String_url(bool reserved, bool subdelims) {
    int n = strlen();
    if (n == 0) return;
    const bool utf8 = GetCodepage() == CP_UTF8_ORVAN;
    std::string out;
    out.reserve(static_cast<size_t>(n) * 3);
    for (int i = 0; i < n; ++i) {
        auto c = static_cast<unsigned char>(str[i]);
        bool keep = IsWordChar(c) || c == '-' || c == '.' || c == '/' || c == '~';
        // The extra test on c is needed because strchr also finds the terminator, so a zero byte
        // would count as listed. True flags ask for coding; '/' is kept whatever they say, and '%'
        // is always coded, so a second call changes the text again.
        if (!keep && std::strchr("#:?@[]", c) && c) keep = !reserved;
        if (!keep && std::strchr("!$&'()*+,;=", c) && c) keep = !subdelims;
        // High bytes stay as they are in a UTF-8 string and are coded in any other codepage.
        if (!keep && c >= 0x80) keep = utf8;
        if (keep) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHexDigits[c >> 4];
            out += kHexDigits[c & 15];
        }
    }
    int cp = f_codepageC();
    *this = out.c_str();
    Wr16(str + kOffCodepage, cp);
}

void DString::URLEncode() {
    int n = strlen();
    if (n == 0) return;
    std::string out;
    for (int i = 0; i < n; ++i) {
        auto c = static_cast<unsigned char>(str[i]);
        // Nothing but spaces and high bytes is coded, so separators and existing codes pass
        // through: "a b?x=%20" becomes "a%20b?x=%20".
        if (c == ' ' || c >= 0x80) {
            out += '%';
            out += kHexDigits[c >> 4];
            out += kHexDigits[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    int cp = f_codepageC();
    *this = out.c_str();
    Wr16(str + kOffCodepage, cp);
}

void DString::URLDecode() {
    int n = strlen(), w = 0;
    for (int r = 0; r < n; ++r) {
        char c = str[r];
        if (c == '+') {
            str[w++] = ' ';
        } else if (c == '%' && r + 2 < n) {
            char b = static_cast<char>(LooseHex(str[r + 1]) * 16 + LooseHex(str[r + 2]));
            if (b) str[w++] = b;
            r += 2;
        } else {
            str[w++] = c;
        }
    }
    if (str) str[w] = 0;
}

DString DString::GetUrlParam(const char* marker) const {
    return GetParam(marker, "&");
}

bool DString::Select_Body_url() {
    int a = strstr("<BODY>");
    if (a < 0) return false;
    // Steps over the 6 characters of the opening tag, and the closing one is searched from there.
    // If either is absent the string stays untouched and the result is false.
    a += 6;
    int b = strstrpos("</BODY>", a);
    if (b < 0) return false;
    DString body = Mid(a, b - a);
    body.Saca_Returns_AntesDespues();
    int cp = f_codepageC();
    *this = body;
    if (str) Wr16(str + kOffCodepage, cp);
    return true;
}
