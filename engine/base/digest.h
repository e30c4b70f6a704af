// Message digests: MD5 (RFC 1321), SHA-1 (FIPS 180-1) of words, of pieces and of files, HMAC-SHA1
// (RFC 2104) with a Base64 result, and Base64 (RFC 4648) of big-endian words. File checks, hashed
// temporary names, the cipher facade and the signing of web-service requests call them. No shared
// state: all are reentrant.
#pragma once

#include <cstddef>
#include <cstdint>

class DString;
class TStringNomFitx;

// MD5 context, a plain value owned by the caller. Feed it with Actualiza between Inicia and Finaliza.
struct TMd5 {
    uint32_t state[4];  // A, B, C, D
    uint32_t count[2];  // bytes fed so far: low word, high word
    uint8_t buffer[64]; // the part of a block not yet transformed

    // The initial state and a zero count.
    void Inicia();
    // Feeds length bytes.
    void Actualiza(const void* data, uint32_t length);
    // Pads, writes the 16-byte digest to out and clears the whole context to zero.
    void Finaliza(uint8_t out[16]);

    // One-shot digest of length bytes (negative: data is a zero-terminated text). out must hold
    // 17 bytes: the digest and a zero byte after it.
    static void Calcula(const void* data, int32_t length, uint8_t out[17]);
};

// SHA-1 context fed in pieces, a plain value owned by the caller like TMd5: files and large buffers
// are digested block by block, never packed into words whole.
struct TSha1 {
    uint32_t state[5];  // H0 ... H4
    uint64_t count;     // bytes fed so far
    uint8_t buffer[64]; // the part of a block not yet transformed

    // The initial state and a zero count.
    void Inicia();
    // Feeds length bytes.
    void Actualiza(const void* data, size_t length);
    // Pads, writes the 20-byte digest (five big-endian words) to out and clears the context to zero.
    void Finaliza(uint8_t out[20]);
};

// SHA-1 of a whole file, read in blocks through the buffered file, so that memory does not grow with
// the file. False (with the file layer's message in error when given) when it cannot be opened or read.
bool Sha1_Fichero(const TStringNomFitx& path, uint8_t out[20], DString* error = nullptr);

// SHA-1 of a message held in big-endian words (first byte in the most significant position):
// bit_length bits of the words are hashed; words past the message are ignored. Messages are limited
// to 2^32 - 1 bits. out receives the digest as five big-endian words (20 bytes).
void Sha1_Calcula(const uint32_t* words, int32_t word_count, uint32_t bit_length, uint8_t out[20]);

// Packs count bytes big-endian into a new zeroed array of max(ceil(count / 4), minimum) words,
// stores that number in *out_count and returns the array; the caller frees it with delete[].
uint32_t* Sha1_Palabras(const void* bytes, int32_t count, int32_t minimum, int32_t* out_count);

// Appends the Base64 text of the 4 x count bytes held big-endian in the words (standard alphabet,
// "=" padding).
void Base64_Palabras(const uint32_t* words, int32_t count, DString& out);

// Appends to out the Base64 text (28 characters) of HMAC-SHA1 of the message under the key. A key
// longer than 64 bytes is replaced by its SHA-1 digest, as the standard says.
void HmacSha1_Base64(const DString& key, const void* message, int32_t length, DString& out);
