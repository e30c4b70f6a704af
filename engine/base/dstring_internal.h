// Private helpers shared by the dstring*.cpp and string_format.cpp files: the buffer header layout
// and the bridge to the code page service. Not for use outside the string family.
#pragma once

#include <cstdint>
#include <string>

class DString;

namespace dstring_detail {

// Layout of the heap block in front of a DString's text.
constexpr int kHeaderSize = 8;   // capacity (int32), code page (uint16), decimals (int16)
constexpr int kOffCapacity = -8; // from the text pointer
constexpr int kOffCodepage = -4;
constexpr int kOffDecimals = -2;
constexpr int kRegrowthExtra = 10; // a regrown block takes capacity + 10 bytes
constexpr int kGenerousFirstExtra = 13;

inline int32_t Rd32(const char* p) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}
inline void Wr32(char* p, int32_t v) {
    auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<char>((u >> (8 * i)) & 0xFF);
}
inline int Rd16u(const char* p) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return int(b[0]) | int(b[1]) << 8;
}
inline void Wr16(char* p, int v) {
    p[0] = static_cast<char>(v & 0xFF);
    p[1] = static_cast<char>((v >> 8) & 0xFF);
}

inline bool IsWordChar(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// Resolves 2, negative values and 0 to the current program default.
int EffectiveCodepage(int cp);

// Code page service bridge. Each returns false when the conversion yields nothing.
bool ToUtf16(int cp, const char* s, int n, std::u16string& out);
bool FromUtf16(int cp, const char16_t* w, int n, std::string& out);
unsigned char FoldByte(unsigned char b, int cp, bool strict);
unsigned char UpperByte(unsigned char b, int cp, bool extended);
unsigned char LowerByte(unsigned char b, int cp, bool extended);
void UpperText(DString& s, int cp, bool all);
void LowerText(DString& s, int cp, bool whole);
bool FoldText(DString& s, int cp, bool strict);
bool ExpandText(DString& s, int cp);
unsigned char KeyFromUtf16(char16_t key, int cp);

// Decimal text of a signed 64-bit value into buf (at least 21 bytes); returns its length.
int Int64ToText(int64_t v, char* buf);

} // namespace dstring_detail
