// DString storage, growth, construction, assignment, appending and access; the program default code
// page. Searching and editing are in dstring_edit.cpp, number text in string_format.cpp.
#include "base/dstring.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "base/dstring_internal.h"
#include "base/tree_arena.h"

using namespace dstring_detail;

namespace {

// Atomic so that threads can read and change it without a data race. Relaxed order is enough,
// because no other data is published through it.
std::atomic<int> g_default_codepage{CP_UTF8_ORVAN};

// Every request above this would overflow the 32-bit capacity word.
constexpr int64_t kMaxCapacity = std::numeric_limits<int32_t>::max() - 64;

// Never returns null: both an excessive size and a failed malloc end in std::bad_alloc, so callers
// need no check.
char* AllocateBlock(int64_t bytes) {
    if (bytes > kMaxCapacity + kRegrowthExtra) throw std::bad_alloc();
    void* p = std::malloc(static_cast<size_t>(bytes));
    if (!p) throw std::bad_alloc();
    return static_cast<char*>(p);
}

// A shared read-only terminator; it belongs to no string and must never be freed.
const char g_empty_text[1] = {0};

// Frees a buffer block: most come from the heap, the texts of a tree read from a file from its arena.
void FreeBlock(char* block) {
    // The arena needs the block's size to take it back. It is rebuilt from the capacity word at
    // the start of the block, so that word must still be intact when the block is freed.
    if (TreeArena::Contains(block))
        TreeArena::Release(block, static_cast<size_t>(Rd32(block)) + kHeaderSize);
    else
        std::free(block);
}

} // namespace

int GetProgramDefaultCodepage() {
    return g_default_codepage.load(std::memory_order_relaxed);
}

void SetProgramDefaultCodepage(int cp) {
    // Rejected values leave the setting as it was, so the "use the default" mark can never become
    // the default itself.
    if (cp == CP_PROGRAM_DEFAULT || cp <= 0) return;
    g_default_codepage.store(cp, std::memory_order_relaxed);
}

// Turns 0, negative values and the program-default mark into a concrete code page; other values
// pass unchanged.
int dstring_detail::EffectiveCodepage(int cp) {
    if (cp == 0 || cp == CP_PROGRAM_DEFAULT || cp < 0) return GetProgramDefaultCodepage();
    return cp;
}

// Digits come out lowest first, so they are collected in tmp and copied backwards: -120 fills tmp
// with 0, 2, 1 and gives "-120". buf needs up to 21 bytes: sign, 19 digits and terminator for the
// lowest value.
int dstring_detail::Int64ToText(int64_t v, char* buf) {
    char tmp[24];
    int n = 0;
    // Negating in unsigned arithmetic also works for the lowest int64_t, whose positive
    // counterpart does not fit the signed type.
    uint64_t u = v < 0 ? uint64_t(0) - uint64_t(v) : uint64_t(v);
    // A do loop, so that 0 still yields one digit.
    do {
        tmp[n++] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u);
    int len = 0;
    if (v < 0) buf[len++] = '-';
    while (n)
        buf[len++] = tmp[--n];
    buf[len] = 0;
    return len;
}

// ---------------------------------------------------------------------------------------------------
// CDString basics

const char* CDString::Get_str_null() {
    return g_empty_text;
}

void CDString::Swap(CDString& other) {
    std::swap(str, other.str);
}

// Moves the start of the view one byte on without looking at the text, so the caller must stop at
// the terminator.
CDString& CDString::operator++() {
    if (str) ++str;
    return *this;
}

int CDString::strlen() const {
    return str ? static_cast<int>(std::strlen(str)) : 0;
}

// Gives 0 for a null text, a negative index or any position past the end. The check walks from the
// start, so a loop over a long text with this operator takes quadratic time.
char CDString::operator[](int i) const {
    if (!str || i < 0) return 0;
    // Reading stops at the terminator so that no byte past the text is touched.
    for (int k = 0; k < i; ++k)
        if (!str[k]) return 0;
    return str[i];
}

char CDString::Ultimo_Caracter() const {
    int n = strlen();
    return n ? str[n - 1] : 0;
}

// ---------------------------------------------------------------------------------------------------
// DString storage

void DString::Incre_A(int n, bool generous) {
    // Makes room for at least n bytes of text, terminator included, and never shrinks. The
    // generous form is for appending: it adds 2 bytes, which cover the terminator callers leave
    // out of n, and extra space for later growth. Any growth moves the text, so pointers into the
    // old buffer become invalid.
    if (n < 0) return;
    int64_t request = int64_t(n) + (generous ? 2 : 0);
    if (!str) {
        int64_t cap = request + (generous ? kGenerousFirstExtra : 0);
        if (cap < 1) cap = 1; // room for the terminator of the empty text
        if (cap > kMaxCapacity) throw std::bad_alloc();
        char* block = AllocateBlock(cap + kHeaderSize);
        str = block + kHeaderSize;
        // str points at the text and the header lies in front of it. The capacity counts the text
        // area only. A new string is stamped with the default code page of this moment, so
        // changing the default later does not affect it.
        Wr32(str + kOffCapacity, static_cast<int32_t>(cap));
        Wr16(str + kOffCodepage, GetProgramDefaultCodepage());
        Wr16(str + kOffDecimals, 1);
        str[0] = 0;
        return;
    }
    int64_t cap = Rd32(str + kOffCapacity);
    if (cap >= request) return;
    // Grows by half so that repeated appending does not reallocate each time: appending 4 bytes to
    // 3 asks for 7 + 2 = 9, giving 9 * 3 / 2 + 11 = 24.
    int64_t newcap = generous ? request * 3 / 2 + 11 : request;
    // Near the limit the extra space is given up first; only a request that is itself too large
    // fails.
    if (newcap > kMaxCapacity) {
        if (request > kMaxCapacity) throw std::bad_alloc();
        newcap = kMaxCapacity;
    }
    char* block = AllocateBlock(newcap + kRegrowthExtra);
    // Copies the header along with the text, so code page and decimals survive; only the capacity
    // is then rewritten. The old block is freed after the copy.
    std::memcpy(block, str - kHeaderSize, static_cast<size_t>(cap + kHeaderSize));
    FreeBlock(str - kHeaderSize);
    str = block + kHeaderSize;
    Wr32(str + kOffCapacity, static_cast<int32_t>(newcap));
}

void DString::SetLength(int n) {
    // Writes a terminator without growing or checking: n must lie from 0 up to the capacity minus
    // 1.
    if (str) str[n] = 0;
}

// Appends n bytes; s may point into this string's own buffer.
void DString::AppendBytes(const char* s, int n) {
    if (n <= 0) return;
    int len = strlen();
    // Growing frees the old buffer, and s with it when s points inside, so such bytes are saved
    // first. This makes appending a string to itself work.
    if (str && s >= str && s <= str + len) {
        std::string copy(s, static_cast<size_t>(n));
        Incre_A(len + n, true);
        std::memcpy(str + len, copy.data(), static_cast<size_t>(n));
    } else {
        Incre_A(len + n, true);
        std::memcpy(str + len, s, static_cast<size_t>(n));
    }
    str[len + n] = 0;
}

// ---------------------------------------------------------------------------------------------------
// Construction and destruction

DString::DString(const char* s) {
    // A null or empty text allocates nothing; str stays null, a state every method must accept.
    // Otherwise the buffer is exactly as long as the text and its terminator.
    if (s && *s) {
        int n = static_cast<int>(std::strlen(s));
        Incre_A(n + 1, false);
        std::memcpy(str, s, static_cast<size_t>(n) + 1);
    }
}

// Goes through the plain text, so the new string has the program default code page.
DString::DString(const CDString& s) : DString(s.c_str()) {}

DString::DString(const DString& s) : CDString() {
    if (!s.is_null()) {
        int n = s.strlen();
        Incre_A(n + 1, false);
        std::memcpy(str, s.str, static_cast<size_t>(n) + 1);
        // Incre_A has just stamped the program default, so the source's page must be written after
        // it. The decimals word is not copied and keeps the value set by Incre_A.
        Wr16(str + kOffCodepage, Rd16u(s.str + kOffCodepage));
    }
}

DString::DString(DString&& s) noexcept : CDString() {
    // The source is left with a null str and owns nothing, so its destructor frees nothing.
    std::swap(str, s.str);
}

DString::DString(const char16_t* w) {
    if (w) Lee_Unicode(w, -1);
}

DString::~DString() {
    Deletea();
}

void DString::Deletea() {
    if (str) FreeBlock(str - kHeaderSize);
    // Nulling the pointer makes a second call harmless and lets the string be used again.
    str = nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Assignment

DString& DString::operator=(const char* s) {
    // An empty source only cuts the text; buffer and code page stay for the next use.
    if (!s || !*s) {
        if (str) str[0] = 0;
        return *this;
    }
    if (s == str) return *this;
    int n = static_cast<int>(std::strlen(s));
    // The source is a tail of this very text. It always fits, and memmove copes with the overlap;
    // "abcd" assigned from its own position 2 becomes "cd".
    if (str && s > str && s <= str + strlen()) {
        std::memmove(str, s, static_cast<size_t>(n) + 1); // a tail of our own text: no growth needed
        return *this;
    }
    Incre_A(n + 1, false);
    std::memcpy(str, s, static_cast<size_t>(n) + 1);
    return *this;
}

// Only the bytes are taken, so this string keeps its own code page.
DString& DString::operator=(const CDString& s) {
    return *this = s.c_str();
}

DString& DString::operator=(const DString& s) {
    if (this == &s) return *this;
    // Unlike the other assignments this one also takes over the source's code page, because the
    // bytes mean nothing without it.
    int cp = s.str ? Rd16u(s.str + kOffCodepage) : GetProgramDefaultCodepage();
    if (s.is_null()) {
        if (str) {
            str[0] = 0;
            Wr16(str + kOffCodepage, cp);
        }
        return *this;
    }
    *this = s.c_str();
    Wr16(str + kOffCodepage, cp);
    return *this;
}

DString& DString::operator=(DString&& s) noexcept {
    if (this != &s) {
        // Freed before the swap, so that s receives a null pointer rather than the old buffer.
        Deletea();
        std::swap(str, s.str);
    }
    return *this;
}

DString& DString::operator=(const char16_t* w) {
    // Emptying keeps the code page, so Lee_Unicode encodes the text in the page this string
    // already had.
    Empty();
    if (w) Lee_Unicode(w, -1);
    return *this;
}

DString& DString::operator=(int v) {
    char buf[24];
    Int64ToText(v, buf);
    return *this = buf;
}

// Takes at most n bytes and stops earlier at a zero, so s needs no terminator if it holds n bytes.
// Unlike the C function it always terminates and does not pad.
DString& DString::strncpy(const char* s, int n) {
    if (n < 0) n = 0;
    int avail = 0;
    if (s)
        while (avail < n && s[avail])
            ++avail;
    if (!s || avail == 0) {
        if (str) str[0] = 0;
        return *this;
    }
    // s may point into this string, whose buffer Incre_A may free, hence the copy.
    std::string copy(s, static_cast<size_t>(avail));
    Incre_A(avail + 1, false);
    std::memcpy(str, copy.data(), static_cast<size_t>(avail));
    str[avail] = 0;
    return *this;
}

DString& DString::rellena(char ch, int n) {
    if (n <= 0) {
        if (str) str[0] = 0;
        return *this;
    }
    Incre_A(n + 1, false);
    std::memset(str, ch, static_cast<size_t>(n));
    str[n] = 0;
    return *this;
}

// The raw copies write no terminator of their own; where they overwrite the old one, a zero is put
// after the copied bytes so that the text never runs past its buffer.
bool DString::memcpy(const void* data, int n) {
    if (!data) return false;
    if (n <= 0) return true;
    int old = strlen();
    Incre_A(n + 1, false);
    std::memmove(str, data, static_cast<size_t>(n));
    // With a longer old text its tail stays: copying "XY" over "abcdef" gives "XYcdef".
    if (old < n) str[n] = 0;
    return true;
}

// Writes n bytes at pos, growing as needed. Past the end of the text the old terminator remains,
// so the bytes are stored but the text does not get longer.
void DString::memcat(int pos, const void* data, int n) {
    if (n <= 0 || !data || pos < 0) return;
    int old = strlen();
    Incre_A(pos + n, true);
    std::memmove(str + pos, data, static_cast<size_t>(n));
    // Needed only when the old terminator was overwritten: 2 bytes at position 2 of "abcdef" leave
    // the end alone, 5 bytes there put a new zero at 7.
    if (pos <= old && pos + n > old) str[pos + n] = 0;
}

// Moves the text to dst by copying and returns this string, now empty, not dst. Moving to itself
// changes nothing.
DString& DString::operator>>(DString& dst) {
    if (&dst != this) {
        dst = *this;
        Empty();
    }
    return *this;
}

DString& DString::operator>>(char& c) {
    // The base class operator is named because DString's own one would grow the buffer.
    c = CDString::operator[](0);
    Empty();
    return *this;
}

void DString::Vacia() {
    if (str) str[0] = 0;
}

// Unlike Vacia, this guarantees a buffer afterwards, so str is never null. Capacity and code page
// of an existing buffer stay.
void DString::reset() {
    Incre_A(1, false);
    str[0] = 0;
}

void DString::Empty() {
    reset();
}

// ---------------------------------------------------------------------------------------------------
// Appending

DString& DString::operator<<(char c) {
    int len = strlen();
    Incre_A(len + 1, true);
    str[len] = c;
    str[len + 1] = 0;
    return *this;
}

DString& DString::operator<<(const char* s) {
    if (s) AppendBytes(s, static_cast<int>(std::strlen(s)));
    return *this;
}

DString& DString::operator<<(const DString& s) {
    if (s.is_null()) return *this;
    // An empty target takes the code page of the first text appended. Otherwise it keeps its own,
    // and the bytes are appended without conversion.
    if (is_null()) {
        int cp = Rd16u(s.str + kOffCodepage);
        Incre_A(s.strlen(), true);
        Wr16(str + kOffCodepage, cp);
    }
    AppendBytes(s.str, s.strlen());
    return *this;
}

DString& DString::operator<<(const char16_t* w) {
    if (!w) return *this;
    // The temporary has no buffer, so the text is encoded in the program default page.
    DString tmp;
    tmp.Lee_Unicode(w, -1);
    return *this << tmp;
}

DString& DString::operator<<(char16_t w) {
    char16_t buf[2] = {w, 0};
    DString tmp;
    tmp.Lee_Unicode(buf, 1);
    return *this << tmp;
}

DString& DString::operator<<(int v) {
    char buf[24];
    int n = Int64ToText(v, buf);
    AppendBytes(buf, n);
    return *this;
}

// Kind 1 empties the string, kind 2 appends a text with a separator before it if there is already
// one, and other kinds do nothing.
DString& DString::operator<<(const TDStringAppendObj& o) {
    if (o.kind == 1)
        Empty();
    else if (o.kind == 2) {
        AddCommaSical();
        *this << o.text;
    }
    return *this;
}

DString& DString::AddCommaSical(const char* sep) {
    // An empty string gets no separator, so a list built this way never starts with one.
    if (!is_null()) *this << sep;
    return *this;
}

DString DString::operator+(const DString& s) const {
    DString r(*this);
    // Appended as plain text, so the result never takes its code page from s.
    r << s.c_str();
    return r;
}

DString DString::operator+(char c) const {
    DString r(*this);
    r << c;
    return r;
}

DString DString::operator+(const char* s) const {
    DString r(*this);
    r << s;
    return r;
}

// ---------------------------------------------------------------------------------------------------
// Access

char& DString::operator[](int i) {
    // Throws a const char*, so a handler for std::exception does not catch it.
    if (i < 0) throw "Error DString n<0";
    int len = strlen();
    Incre_A(i + 1, true);
    // Clears from behind the old terminator up to i: with length 3 and i = 6, bytes 4 to 6. The
    // text still ends at 3 until the caller fills the gap. The reference is valid only until the
    // buffer grows.
    if (i > len) std::memset(str + len + 1, 0, static_cast<size_t>(i - len)); // no stale bytes exposed
    return str[i];
}

char& DString::Ultimo_Caracter() {
    int n = strlen();
    if (n == 0) {
        // On an empty text this is the terminator's slot; writing to it is the caller's choice.
        Incre_A(1, false);
        return str[0];
    }
    return str[n - 1];
}

// Gives a buffer to write n characters into, with room for two more bytes. Bytes past the old text
// are not initialized; with terminate a zero is set at n.
char* DString::pchar(int n, bool terminate) {
    if (n < 0) n = 0;
    Incre_A(n + 2, false);
    if (terminate) str[n] = 0;
    return str;
}

// Here n counts the terminator too, and none is written.
char* DString::pcharF(int n) {
    Incre_A(n < 1 ? 1 : n, false);
    return str;
}

int32_t& DString::lentot() {
    Incre_A(1, false);
    // The capacity word starts the block, which malloc aligns.
    return *reinterpret_cast<int32_t*>(str + kOffCapacity);
}

int DString::clentot() const {
    return str ? Rd32(str + kOffCapacity) : 0;
}

int DString::memsize() const {
    return str ? Rd32(str + kOffCapacity) + kHeaderSize : 0;
}

int DString::prec_floatC() const {
    if (!str) return 1;
    int v = Rd16u(str + kOffDecimals);
    // The word is read unsigned, so the sign is restored by hand: 0xffff becomes -1.
    return v >= 0x8000 ? v - 0x10000 : v;
}

// The stored page as it is; 0 means none was fixed. GetCodepage replaces that 0 by the program
// default.
int DString::f_codepageC() const {
    return str ? Rd16u(str + kOffCodepage) : 0;
}

void DString::Set_prec_float(int n) {
    Incre_A(1, false);
    Wr16(str + kOffDecimals, n);
}

DString& DString::SetPrecision_Floats(int n) {
    Set_prec_float(n);
    return *this;
}

bool DString::is_NULL() const {
    // Incre_A gives a new buffer a capacity of at least 1, so a negative word is a mark and not a
    // size.
    return str && Rd32(str + kOffCapacity) < 0;
}

// Checks that a terminator lies within the capacity, reading no further than that. Strings without
// a buffer, with a very low address or a negative capacity pass without their text being read.
bool DString::CheckValidate() const {
    if (!str) return true;
    if (reinterpret_cast<uintptr_t>(str) < 0x10000) return true;
    int cap = Rd32(str + kOffCapacity);
    if (cap < 0) return true;
    return ::strnlen(str, static_cast<size_t>(cap)) < static_cast<size_t>(cap);
}

// ---------------------------------------------------------------------------------------------------
// Code pages

int DString::GetCodepage() const {
    int cp = f_codepageC();
    return cp ? cp : GetProgramDefaultCodepage();
}

void DString::SetCodepage(int cp) {
    Incre_A(1, false);
    // Stored as 0, so the string follows the program default even when that changes later. Only
    // the label changes; ChangeCodepage is what converts the bytes.
    if (cp < 0 || cp == CP_PROGRAM_DEFAULT) cp = 0;
    Wr16(str + kOffCodepage, cp);
}

void DString::SetCodepage(int cp, int target) {
    // The label must be set first, since ChangeCodepage reads the source page from the string.
    SetCodepage(cp);
    if (EffectiveCodepage(cp) != EffectiveCodepage(target)) ChangeCodepage(target);
}

void DString::ChangeCodepage(int cp) {
    int from = GetCodepage();
    int to = EffectiveCodepage(cp);
    if (from == to) return;
    if (!is_null()) {
        std::u16string w;
        std::string out;
        // Converts through UTF-16, the common form of all pages. The assignment from plain text
        // leaves the label alone, so SetCodepage below sets it.
        if (ToUtf16(from, str, strlen(), w) && FromUtf16(to, w.data(), static_cast<int>(w.size()), out))
            *this = out.c_str();
    }
    SetCodepage(to);
}

DString& DString::Lee_Unicode(const char16_t* w, int n) {
    if (!w) {
        Vacia();
        return *this;
    }
    if (n < 0) n = static_cast<int>(std::char_traits<char16_t>::length(w));
    std::string out;
    // Encodes in this string's own page; on failure the text itself becomes the error message.
    if (!FromUtf16(GetCodepage(), w, n, out)) {
        *this = "utf16 error!";
        return *this;
    }
    if (out.empty())
        Vacia();
    else
        *this = out.c_str();
    return *this;
}

DString& DString::Lee_Ansi(const char* s) {
    int target = GetCodepage();
    std::u16string w;
    int n = s ? static_cast<int>(std::strlen(s)) : 0;
    // If the conversion fails, the bytes are taken unconverted; a null s then just empties the
    // text.
    if (!ToUtf16(CP_SYSTEM_ANSI, s ? s : "", n, w)) {
        *this = s;
        return *this;
    }
    Lee_Unicode(w.c_str(), static_cast<int>(w.size()));
    SetCodepage(target);
    return *this;
}

unsigned char DString::KeyFromUTFToCodepage(char16_t key, int cp) {
    return KeyFromUtf16(key, cp < 1 ? GetProgramDefaultCodepage() : cp);
}

namespace {

// Length announced by a lead byte: 0xC3 gives 2, 0xE2 gives 3, 0xF0 gives 4. ASCII and
// continuation bytes give 1.
int Utf8SequenceLength(unsigned char lead) {
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF0) == 0xF0) return 4;
    return 1;
}

} // namespace

// True at the first complete multi-byte sequence, and then the string is also labelled UTF-8. The
// rest is not examined, and pure ASCII gives false. Bytes C3 B1 qualify, since B1 has the top bits
// 10 of a continuation.
bool DString::IsUTF8() {
    int n = strlen();
    for (int i = 0; i < n; ++i) {
        auto c = static_cast<unsigned char>(str[i]);
        if (c < 0xC0) continue;
        int len = Utf8SequenceLength(c);
        // A sequence cut off by the end of the text does not count.
        if (i + len > n) continue;
        bool ok = true;
        for (int k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(str[i + k]) & 0xC0) != 0x80) ok = false;
        if (ok) {
            SetCodepage(CP_UTF8_ORVAN);
            return true;
        }
    }
    return false;
}

// Returns the character that starts at byte i, so a caller steps on by the length of the result.
// An index outside the text gives an empty string.
DString DString::GetNextChar(int i) const {
    DString r;
    int n = strlen();
    if (i < 0 || i >= n) return r;
    int len = 1;
    if (GetCodepage() == CP_UTF8_ORVAN) {
        auto c = static_cast<unsigned char>(str[i]);
        if (c >= 0xC0) {
            len = 1;
            int want = Utf8SequenceLength(c);
            // Takes only the continuation bytes really present, so a damaged sequence yields a
            // shorter piece and the next character is not swallowed.
            while (len < want && i + len < n && (static_cast<unsigned char>(str[i + len]) & 0xC0) == 0x80)
                ++len;
        }
    }
    r.strncpy(str + i, len);
    // Passes on the raw stored page, so a 0 stays 0 and the result follows the default as this
    // string does.
    r.SetCodepage(f_codepageC());
    return r;
}
