// Random bytes and texts: initialisation vectors of the cipher facade (ciphers.h), nonces of signed web
// requests and identifiers the program makes up. Any thread may call them.
#pragma once

#include <cstdint>

class DString;

// Static random services. Values come from the kernel's generator; should it fail, from the engine's
// own congruential generator (seeded from the clock), whose one shared state is guarded by a lock.
class Rand {
public:
    // n random bytes and a zero byte after them; the bytes may hold zeros, so the byte count is n,
    // not the text length. n <= 0 gives the empty text.
    static void RandomBytes(DString& out, int32_t n);
    // n characters of the alphabet 0-9 and A-V (five random bits each), zero-terminated.
    static void RandomText(DString& out, int32_t n);

    // One random value of 31 bits.
    static uint32_t Valor();
    // The fallback generator's step: three congruential steps of the state combined into 31 bits, as
    // the C runtime's rand_r does.
    static uint32_t Congruencial(uint32_t& state);
};
