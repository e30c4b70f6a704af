// Byte order of binary formats: loads and stores of 16-, 32- and 64-bit words at any address, and
// ByteCursor, the one bounded reader that every format reader of the engine parses its bytes with.
// Digests and ciphers use the free functions; file records go through the cursor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

inline uint16_t LoadLE16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline uint32_t LoadLE32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

inline uint64_t LoadLE64(const uint8_t* p) {
    return uint64_t(LoadLE32(p)) | (uint64_t(LoadLE32(p + 4)) << 32);
}

inline uint16_t LoadBE16(const uint8_t* p) {
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

inline uint32_t LoadBE32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

inline uint64_t LoadBE64(const uint8_t* p) {
    return (uint64_t(LoadBE32(p)) << 32) | uint64_t(LoadBE32(p + 4));
}

inline void StoreLE16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

inline void StoreLE32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

inline void StoreBE16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}

enum class ByteOrder { kLittle, kBig };

// A read position over bytes held in memory (a file read whole, a record, a segment). Every read is
// bounded by the bytes there: a read that would run past the end fails, and the failure is sticky,
// so a parser may read a whole record and test Ok() once. A failed read returns 0 (an empty span or
// text) and moves nothing; once failed, every later read, skip or seek fails the same way and
// Remaining() answers 0. Lengths are compared with what is left, never added to the position, so no
// length read from a file can overflow it.
//
// Multi-byte words follow the cursor's byte order: little-endian unless told otherwise (TIFF learns
// its order from its header). The cursor does not own the bytes; one thread uses it at a time.
class ByteCursor {
public:
    ByteCursor() = default;
    ByteCursor(const void* data, size_t size, ByteOrder order = ByteOrder::kLittle)
        : data_(static_cast<const uint8_t*>(data)), size_(data ? size : 0), order_(order) {}
    explicit ByteCursor(std::span<const uint8_t> bytes, ByteOrder order = ByteOrder::kLittle)
        : ByteCursor(bytes.data(), bytes.size(), order) {}

    // False once any read, skip or seek has run past the end.
    bool Ok() const { return ok_; }
    size_t Position() const { return pos_; }
    size_t Size() const { return size_; }
    size_t Remaining() const { return ok_ ? size_ - pos_ : 0; }
    // True when n more bytes can be read (false once failed); reads nothing.
    bool Has(size_t n) const { return ok_ && n <= size_ - pos_; }

    ByteOrder Order() const { return order_; }
    void SetOrder(ByteOrder order) { order_ = order; }

    uint8_t U8() {
        const uint8_t* p;
        return Take(1, p) ? p[0] : 0;
    }
    uint16_t U16() {
        const uint8_t* p;
        if (!Take(2, p)) return 0;
        return order_ == ByteOrder::kLittle ? LoadLE16(p) : LoadBE16(p);
    }
    uint32_t U32() {
        const uint8_t* p;
        if (!Take(4, p)) return 0;
        return order_ == ByteOrder::kLittle ? LoadLE32(p) : LoadBE32(p);
    }
    uint64_t U64() {
        const uint8_t* p;
        if (!Take(8, p)) return 0;
        return order_ == ByteOrder::kLittle ? LoadLE64(p) : LoadBE64(p);
    }
    int8_t I8() { return static_cast<int8_t>(U8()); }
    int16_t I16() { return static_cast<int16_t>(U16()); }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    int64_t I64() { return static_cast<int64_t>(U64()); }
    // An IEEE 754 double stored in the cursor's byte order.
    double F64() {
        uint64_t u = U64();
        double d;
        std::memcpy(&d, &u, sizeof d);
        return d;
    }

    // The next n bytes as they stand; empty when fewer are left.
    std::span<const uint8_t> Bytes(size_t n) {
        const uint8_t* p;
        return Take(n, p) ? std::span<const uint8_t>(p, n) : std::span<const uint8_t>();
    }
    // The next n bytes as characters, zeros included; empty when fewer are left.
    std::string_view Text(size_t n) {
        const uint8_t* p;
        return Take(n, p) ? std::string_view(reinterpret_cast<const char*>(p), n) : std::string_view();
    }

    bool Skip(size_t n) {
        const uint8_t* p;
        return Take(n, p);
    }
    // Moves to an absolute position; one past the last byte is allowed, further fails.
    bool Seek(size_t position) {
        if (!ok_ || position > size_) return ok_ = false;
        pos_ = position;
        return true;
    }

private:
    // Points p at the next n bytes and moves past them; false (and failed for good) when fewer are left.
    bool Take(size_t n, const uint8_t*& p) {
        if (!Has(n)) return ok_ = false;
        p = data_ + pos_;
        pos_ += n;
        return true;
    }

    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t pos_ = 0;
    ByteOrder order_ = ByteOrder::kLittle;
    bool ok_ = true;
};
