// The registry of bitmaps handed out by address (see bitmap_addresses.h).
#include "app/uiengine/skin/bitmap_addresses.h"

#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <mutex>
#include <unordered_set>

namespace {

// Keeps a mutex-guarded set of bitmap pointers and converts between a pointer and its hexadecimal
// text. Register enters a pointer and Withdraw removes it; Find parses a text that IsAddressText
// accepts and returns the pointer only while the set holds it. Registering a bitmap twice leaves
// one entry, so a single Withdraw ends both.
std::mutex& Lock() {
    static std::mutex lock;
    return lock;
}

std::unordered_set<const TDibIG*>& Entered() {
    static std::unordered_set<const TDibIG*> entered;
    return entered;
}

// Hexadecimal digits an address can have at most.
constexpr size_t kMaxDigits = 2 * sizeof(uintptr_t);

} // namespace

namespace TPDAUIEngineBitmapAddresses {

DString Register(TDibIG* bitmap) {
    if (!bitmap) return DString();
    {
        std::lock_guard<std::mutex> hold(Lock());
        Entered().insert(bitmap);
    }
    char text[32];
    std::snprintf(text, sizeof text, "0x%" PRIXPTR, reinterpret_cast<uintptr_t>(bitmap));
    return DString(text);
}

void Withdraw(const TDibIG* bitmap) {
    std::lock_guard<std::mutex> hold(Lock());
    Entered().erase(bitmap);
}

bool IsAddressText(const char* text) {
    if (!text || text[0] != '0' || text[1] != 'x' || !text[2]) return false;
    for (const char* p = text + 2; *p; ++p)
        if (!std::isxdigit(static_cast<unsigned char>(*p))) return false;
    return true;
}

TDibIG* Find(const char* text) {
    if (!IsAddressText(text)) return nullptr;
    const char* digits = text + 2;
    // Leading zeros must not count towards kMaxDigits, which keeps value from overflowing; the
    // last digit stays even when it is zero.
    while (*digits == '0' && digits[1])
        ++digits;
    uintptr_t value = 0;
    size_t count = 0;
    for (const char* p = digits; *p; ++p, ++count) {
        if (count >= kMaxDigits) return nullptr;
        const char c = char(std::tolower(static_cast<unsigned char>(*p)));
        value = value * 16 + uintptr_t(c <= '9' ? c - '0' : c - 'a' + 10);
    }
    // The pointer is only compared with the entries, not dereferenced, so a made-up address simply
    // gives null.
    auto* bitmap = reinterpret_cast<TDibIG*>(value);
    std::lock_guard<std::mutex> hold(Lock());
    return Entered().count(bitmap) ? bitmap : nullptr;
}

} // namespace TPDAUIEngineBitmapAddresses
