// The Twofish block cipher (Schneier et al., 1998) with a 256-bit key schedule, and its CBC mode.
// The cipher facade encrypts setting values and service parameters with it.
#pragma once

#include <cstdint>

// A scheduled Twofish key with its CBC chaining value: a plain value owned by the caller, usually on
// the stack for one operation. Every key is scheduled as 256 bits: a shorter key text is followed
// by zero bytes, so a 16-byte key does not give the 128-bit standard result.
struct TTwofishLlave {
    static constexpr int kBlock = 16;  // bytes per cipher block
    static constexpr int kMaxKey = 32; // key bytes used by the schedule

    uint8_t chaining[kBlock]; // initialisation vector of CBC mode
    int32_t keyLength;        // length of the key text, clamped to 0..255
    uint32_t subkeys[40];     // whitening and round subkeys
    uint32_t sbox[4][256];    // key-dependent S-boxes with the MDS multiplication folded in

    // Schedules the key (at most 32 of its bytes are used) and stores the 16-byte vector (null: zeros).
    void Prepara(const void* key, int32_t length, const uint8_t* vector);

    // One block; in and out may be the same buffer.
    void CifraBloque(const uint8_t in[16], uint8_t out[16]) const;
    void DescifraBloque(const uint8_t in[16], uint8_t out[16]) const;

    // CBC in place. Encryption refuses (false, buffer untouched) a length that is not a multiple of 16
    // and an empty key; decryption refuses lengths that are not multiples of 16. Length 0 succeeds.
    bool CifraCBC(uint8_t* buffer, int32_t length) const;
    bool DescifraCBC(uint8_t* buffer, int32_t length) const;
};
