// Windows code pages through glibc iconv (see iconv_codepage.h). Conversion descriptors are kept per
// thread (a few of them, reset before each use), so threads never share conversion state.
#include "platform/iconv_codepage.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace orvan_platform {

namespace {

// Converts text between Windows code pages and UTF-16 by handing it to iconv. Both directions look
// the identifier up in a fixed table, take a descriptor from the calling thread's cache and run
// one shared loop that either fills the caller's room or only counts bytes. iconv works on bytes
// here, so UTF-16 units are split into low and high byte before the call, or joined from them
// after it. An unknown identifier or input that iconv refuses gives -1.
struct TNombreCharset {
    int32_t codepage;
    const char* nombre;
};

constexpr TNombreCharset kCharsets[] = {
    {0, "CP1252"},          {1, "CP1252"},           {437, "CP437"},         {737, "CP737"},
    {775, "CP775"},         {850, "CP850"},          {852, "CP852"},         {855, "CP855"},
    {857, "CP857"},         {860, "CP860"},          {861, "CP861"},         {862, "CP862"},
    {863, "CP863"},         {865, "CP865"},          {866, "CP866"},         {869, "CP869"},
    {874, "CP874"},         {932, "CP932"},          {936, "CP936"},         {949, "CP949"},
    {950, "BIG5"},          {1200, "UTF-16LE"},      {1201, "UTF-16BE"},     {1250, "CP1250"},
    {1251, "CP1251"},       {1252, "CP1252"},        {1253, "CP1253"},       {1254, "CP1254"},
    {1255, "CP1255"},       {1256, "CP1256"},        {1257, "CP1257"},       {1258, "CP1258"},
    {10000, "MACINTOSH"},   {10007, "MAC-CYRILLIC"}, {20127, "ASCII"},       {20866, "KOI8-R"},
    {21866, "KOI8-U"},      {28591, "ISO-8859-1"},   {28592, "ISO-8859-2"},  {28593, "ISO-8859-3"},
    {28594, "ISO-8859-4"},  {28595, "ISO-8859-5"},   {28596, "ISO-8859-6"},  {28597, "ISO-8859-7"},
    {28598, "ISO-8859-8"},  {28599, "ISO-8859-9"},   {28603, "ISO-8859-13"}, {28605, "ISO-8859-15"},
    {50220, "ISO-2022-JP"}, {51932, "EUC-JP"},       {51936, "GB2312"},      {51949, "EUC-KR"},
    {54936, "GB18030"},     {65000, "UTF-7"},        {65001, "UTF-8"},
};

constexpr const char* kUTF16 = "UTF-16LE";

// The last few descriptors this thread used, closed when the thread ends.
class TCacheIconv {
public:
    TCacheIconv() = default;
    TCacheIconv(const TCacheIconv&) = delete;
    TCacheIconv& operator=(const TCacheIconv&) = delete;
    ~TCacheIconv() {
        for (int i = 0; i < usadas_; i++)
            iconv_close(entradas_[i].cd);
    }

    // A descriptor in its initial state, or (iconv_t)-1.
    iconv_t Obten(const char* desde, const char* hacia) {
        // A hit is reset with the null call, since a conversion that failed or stopped midway can
        // leave shift state behind that would corrupt the next text.
        for (int i = 0; i < usadas_; i++) {
            if (std::strcmp(entradas_[i].desde, desde) == 0 && std::strcmp(entradas_[i].hacia, hacia) == 0) {
                iconv(entradas_[i].cd, nullptr, nullptr, nullptr, nullptr);
                return entradas_[i].cd;
            }
        }
        // Opened before a slot is given up, so a pair that iconv does not know leaves the cache as
        // it was.
        iconv_t cd = iconv_open(hacia, desde);
        if (cd == reinterpret_cast<iconv_t>(-1)) return cd;
        int k;
        // Slots 0 to 5 fill first; after that the slots are replaced in turn, 0 up to 5 and back
        // to 0, however recently each was used.
        if (usadas_ < kEntradas) {
            k = usadas_++;
        } else {
            k = siguiente_;
            siguiente_ = (k + 1) % kEntradas;
            iconv_close(entradas_[k].cd);
        }
        entradas_[k] = {desde, hacia, cd};
        return cd;
    }

private:
    static constexpr int kEntradas = 6;
    struct Entrada {
        const char* desde = nullptr; // names from kCharsets and kUTF16: static texts
        const char* hacia = nullptr;
        iconv_t cd = nullptr;
    };
    Entrada entradas_[kEntradas];
    int usadas_ = 0;
    int siguiente_ = 0;
};

thread_local TCacheIconv tCacheIconv;

// Converts in a loop; answers the bytes written (or needed when out is null) or -1. Without an
// output the bytes go to a scratch buffer and are only counted.
int64_t Convierte(const char* desde, const char* hacia, const char* entrada, size_t n, char* out, size_t room) {
    iconv_t cd = tCacheIconv.Obten(desde, hacia);
    if (cd == reinterpret_cast<iconv_t>(-1)) return -1;
    char* in = const_cast<char*>(entrada);
    size_t in_left = n;
    int64_t total = 0;
    bool ok = true;
    char scratch[256];
    // One iconv call, which moves in and in_left past what it consumed, so the next call goes on
    // from there. When counting, a full scratch buffer is progress, not failure: 300 ASCII bytes
    // to UTF-16 need 600 bytes and take three passes of 256, 256 and 88. With a real output the
    // same E2BIG means that room is short, and the conversion ends.
    auto paso = [&](bool flush) {
        char* dst = out ? out + total : scratch;
        size_t dst_left = out ? room - static_cast<size_t>(total) : sizeof(scratch);
        char* dst_start = dst;
        size_t r = flush ? iconv(cd, nullptr, nullptr, &dst, &dst_left) : iconv(cd, &in, &in_left, &dst, &dst_left);
        total += dst - dst_start;
        return r != static_cast<size_t>(-1) || (errno == E2BIG && !out);
    };
    while (ok && in_left > 0)
        ok = paso(false);
    // Flush the shift state (stateful encodings such as ISO-2022-JP).
    if (ok) ok = paso(true);
    return ok ? total : -1;
}

// Writes the low byte first whatever the machine's byte order, as the charset UTF-16LE demands:
// 0x20AC becomes AC 20.
void A_Bytes_LE(const char16_t* w, int32_t n, std::vector<char>& bytes) {
    bytes.resize(static_cast<size_t>(n) * 2);
    for (int32_t i = 0; i < n; i++) {
        bytes[2 * i] = static_cast<char>(w[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(w[i] >> 8);
    }
}

} // namespace

const char* Iconv_Nombre_Charset(int32_t codepage) {
    for (const TNombreCharset& c : kCharsets)
        if (c.codepage == codepage) return c.nombre;
    return nullptr;
}

int32_t Iconv_A_UTF16(int32_t codepage, const char* s, int32_t n, char16_t* out, int32_t room) {
    const char* nombre = Iconv_Nombre_Charset(codepage);
    if (!nombre || n < 0 || (n > 0 && !s) || room < 0) return -1;
    // An empty text needs no iconv call, but the code page is checked first, so an unknown one
    // gives -1 even here.
    if (n == 0) return 0;
    std::vector<char> bytes;
    if (out) bytes.resize(static_cast<size_t>(room) * 2);
    int64_t r = Convierte(nombre, kUTF16, s, static_cast<size_t>(n), out ? bytes.data() : nullptr, bytes.size());
    if (r < 0 || r / 2 > INT32_MAX) return -1;
    int32_t units = static_cast<int32_t>(r / 2);
    // out is written only after the whole conversion succeeded, so a -1 leaves it untouched. The
    // casts to uint8_t keep a byte of 0x80 or more from sign-extending over the other half.
    if (out)
        for (int32_t i = 0; i < units; i++)
            out[i] = static_cast<char16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                           (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
    return units;
}

int32_t Iconv_De_UTF16(int32_t codepage, const char16_t* w, int32_t n, char* out, int32_t room) {
    const char* nombre = Iconv_Nombre_Charset(codepage);
    if (!nombre || n < 0 || (n > 0 && !w) || room < 0) return -1;
    if (n == 0) return 0;
    std::vector<char> bytes;
    A_Bytes_LE(w, n, bytes);
    // Here iconv writes straight into out, so a -1 may leave the first part of the text there.
    int64_t r = Convierte(kUTF16, nombre, bytes.data(), bytes.size(), out, out ? static_cast<size_t>(room) : 0);
    if (r < 0 || r > INT32_MAX) return -1;
    return static_cast<int32_t>(r);
}

} // namespace orvan_platform
