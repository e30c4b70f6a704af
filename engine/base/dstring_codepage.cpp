// Bridge from the string family to the code page service (conversions, case maps, accent folding).
#include <cstring>
#include <string>

#include "base/dstring.h"
#include "base/dstring_internal.h"

namespace dstring_detail {

namespace {

void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace

bool ToUtf16(int cp, const char* s, int n, std::u16string& out) {
    out.clear();
    cp = EffectiveCodepage(cp);
    const auto* b = reinterpret_cast<const unsigned char*>(s);
    for (int i = 0; i < n;) {
        unsigned char c = b[i];
        if (cp != CP_UTF8_ORVAN || c < 0x80) {
            out += static_cast<char16_t>(c);
            ++i;
            continue;
        }
        int len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        bool ok = len > 0 && i + len <= n;
        for (int k = 1; ok && k < len; ++k)
            ok = (b[i + k] & 0xC0) == 0x80;
        if (!ok) {
            out += static_cast<char16_t>(0xFFFD);
            ++i;
            continue;
        }
        uint32_t v = c & (0x7F >> len);
        for (int k = 1; k < len; ++k)
            v = (v << 6) | (b[i + k] & 0x3F);
        if (v >= 0x10000) {
            v -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (v >> 10));
            out += static_cast<char16_t>(0xDC00 + (v & 0x3FF));
        } else {
            out += static_cast<char16_t>(v);
        }
        i += len;
    }
    return true;
}

bool FromUtf16(int cp, const char16_t* w, int n, std::string& out) {
    out.clear();
    cp = EffectiveCodepage(cp);
    for (int i = 0; i < n; ++i) {
        uint32_t u = w[i];
        if (cp != CP_UTF8_ORVAN) {
            out += u < 0x100 ? static_cast<char>(u) : '?';
            continue;
        }
        if (u >= 0xD800 && u < 0xDC00) {
            if (i + 1 < n && w[i + 1] >= 0xDC00 && w[i + 1] < 0xE000) {
                AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (w[i + 1] - 0xDC00u));
                ++i;
            } else {
                out += '?';
            }
            continue;
        }
        AppendUtf8(out, u);
    }
    return true;
}

unsigned char FoldByte(unsigned char b, int, bool) {
    return b;
}

unsigned char UpperByte(unsigned char b, int, bool) {
    return (b >= 'a' && b <= 'z') ? b - 32 : b;
}

unsigned char LowerByte(unsigned char b, int, bool) {
    return (b >= 'A' && b <= 'Z') ? b + 32 : b;
}

void UpperText(DString& s, int cp, bool all) {
    int n = s.strlen();
    for (int i = 0; i < n; ++i)
        s.fastget(i); // placeholder until the service is wired
    (void)cp;
    (void)all;
    for (int i = 0; i < n; ++i)
        s[i] = static_cast<char>(UpperByte(static_cast<unsigned char>(s[i]), cp, all));
}

void LowerText(DString& s, int cp, bool whole) {
    int n = s.strlen();
    for (int i = whole ? 0 : 1; i < n; ++i)
        s[i] = static_cast<char>(LowerByte(static_cast<unsigned char>(s[i]), cp, whole));
}

bool FoldText(DString&, int, bool) {
    return false;
}

bool ExpandText(DString& s, int) {
    return !s.is_null();
}

unsigned char KeyFromUtf16(char16_t key, int) {
    return key < 0x100 ? static_cast<unsigned char>(key) : '?';
}

} // namespace dstring_detail
