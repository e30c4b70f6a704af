// Reader of the bit-packed integer series of the program's compact map formats: single fields of 1 to
// 32 bits, small counts, position steps and whole series of n integers in one of several encodings.
// The vector map, road network, search index and elevation cell readers decode their blocks with it.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

// One series to decode, filled by the caller: values receives n integers.
struct TSerie {
    int32_t* values = nullptr;
    int32_t n = 0;
    bool con_signo = false; // header values (and, per algorithm, values) are two's complement
};

// Bit reader over one block of 32-bit little-endian words; bits are taken from the least significant
// end of each word upwards, and a field that crosses a word takes its high part from the next word.
// A plain value owned by the reader of one block; one thread.
//
// Every read is bounded by the block: a field that would run past its end, a width above 32 bits and
// a malformed series throw a fixed text (a `const char*`): "Serie mal formateada", "Undefined
// algorithm", "Codigo invalido" or "Algo 5 Buffer Overflow". The caller abandons the block.
class TDecodificadorSeries {
public:
    TDecodificadorSeries() = default;
    // The block: bytes of little-endian words (a last partial word reads as if padded with zeros, but
    // only its real bits may be read).
    TDecodificadorSeries(const void* block, int32_t bytes) { Inicia(block, bytes); }
    void Inicia(const void* block, int32_t bytes);

    // The next w bits (0 to 32); with con_signo bit w - 1 is the sign. w = 0 gives 0 and reads nothing.
    // Inline into every series loop for the common case of a field with eight whole bytes of the block
    // from its first byte on (one unaligned little-endian load); the block's last bytes and the errors
    // take the careful path.
    [[gnu::always_inline]] int32_t LeeBits(int w, bool con_signo = false) {
        const int64_t byte = pos_ >> 3;
        if (static_cast<unsigned>(w - 1) >= 32u || pos_ + w > total_ || byte + 8 > bytes_) [[unlikely]]
            return LeeBitsLento(w, con_signo);
        uint64_t v;
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(&v, block_ + byte, sizeof v);
        } else {
            v = 0;
            for (int k = 7; k >= 0; --k)
                v = v << 8 | block_[byte + k];
        }
        // The field's bits at the top of a 64-bit word, then shifted down (arithmetically when signed).
        const uint64_t top = v << (64 - w - (pos_ & 7));
        pos_ += w;
        if (con_signo) return static_cast<int32_t>(static_cast<int64_t>(top) >> (64 - w));
        return static_cast<int32_t>(static_cast<uint32_t>(top >> (64 - w)));
    }
    // 4 bits: up to 7 the value itself; 8 to 15 the number of bits of the value that follows.
    int32_t LeeLongitud();
    // A 2-bit step code from the previous value p: +1, -1, a signed 12-bit step, or an absolute
    // unsigned 24-bit value.
    int32_t LeePaso(int32_t p);
    // Decodes one series into serie.values; n below 1 reads nothing.
    void Decodifica_Serie(TSerie& serie);

    // Bits a field needs for v: 0 for 0; the bit length for unsigned v; one more for signed positive
    // v; for negative v the bit length of |v| plus 1, except negative powers of two (-1 needs 1 bit).
    static int BitsNecesarios(int32_t v, bool con_signo);

    // Position in bits from the start of the block, and bits left to read.
    int64_t BitsLeidos() const { return pos_; }
    int64_t BitsRestantes() const { return total_ - pos_; }
    // Moves to a bit position inside the block; throws "Serie mal formateada" outside it.
    void SaltaA(int64_t bit);

private:
    int32_t LeeBitsLento(int w, bool con_signo);
    uint32_t Palabra(int64_t index) const;
    void DecodificaLZW(TSerie& serie, int wv, int wb);

    const uint8_t* block_ = nullptr;
    int64_t bytes_ = 0;
    int64_t total_ = 0; // bits in the block
    int64_t pos_ = 0;   // next unread bit
};
