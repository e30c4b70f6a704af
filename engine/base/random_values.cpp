// Random values: the kernel's generator first, the locked congruential generator when it fails.
#include "base/random_values.h"

#include <mutex>

#include "base/dstring.h"
#include "base/time_values.h"
#include "platform/random_platform.h"

namespace {

// Guards g_state, both its seeding and its steps.
std::mutex g_lock;
uint32_t g_state = 0; // 0: not seeded yet

uint32_t ValorCongruencialCompartido() {
    std::lock_guard<std::mutex> guard(g_lock);
    // Seeds on first use; should the steps ever bring the state back to 0, the next call seeds
    // again from the clock.
    if (g_state == 0) {
        TTemps64_UTC now;
        now.Set_Ahora();
        g_state = static_cast<uint32_t>(static_cast<int64_t>(now.segs));
    }
    return Rand::Congruencial(g_state);
}

// n random bytes into out.
void Llena(uint8_t* out, int32_t n) {
    // The fallback fills the whole buffer, taking the low eight bits of one value per byte.
    if (orvan_platform::SystemRandomBytes(out, static_cast<size_t>(n))) return;
    for (int32_t i = 0; i < n; ++i)
        out[i] = static_cast<uint8_t>(ValorCongruencialCompartido());
}

} // namespace

// Joins 11, 10 and 10 bits taken from bit 16 upwards, as the low bits of such a generator repeat
// quickly. State 1 steps to 1103527590; divided by 65536 that is 16838, and modulo 2048 it gives
// 454 as the top part. Unsigned wrap-around is part of the arithmetic.
uint32_t Rand::Congruencial(uint32_t& state) {
    constexpr uint32_t kMultiplicador = 1103515245u;
    constexpr uint32_t kIncremento = 12345u;
    uint32_t next = state;
    next = next * kMultiplicador + kIncremento;
    uint32_t result = (next / 65536) % 2048;
    next = next * kMultiplicador + kIncremento;
    result = (result << 10) ^ ((next / 65536) % 1024);
    next = next * kMultiplicador + kIncremento;
    result = (result << 10) ^ ((next / 65536) % 1024);
    state = next;
    return result;
}

uint32_t Rand::Valor() {
    uint32_t v = 0;
    // The top bit is dropped to give the same 31-bit range as the fallback.
    if (orvan_platform::SystemRandomBytes(&v, sizeof v)) return v & 0x7FFFFFFFu;
    return ValorCongruencialCompartido();
}

void Rand::RandomBytes(DString& out, int32_t n) {
    if (n <= 0) {
        out.Vacia();
        return;
    }
    auto* p = reinterpret_cast<uint8_t*>(out.pchar(n));
    Llena(p, n);
    // Relies on pchar(n) giving room for n + 1 bytes.
    p[n] = 0;
}

void Rand::RandomText(DString& out, int32_t n) {
    if (n <= 0) {
        out.Vacia();
        return;
    }
    constexpr int kDigitos = 10;
    char* p = out.pchar(n);
    Llena(reinterpret_cast<uint8_t*>(p), n);
    for (int32_t i = 0; i < n; ++i) {
        // 256 is a multiple of 32, so no character is favoured. Byte 43 gives 11, which is 'B'.
        int v = static_cast<uint8_t>(p[i]) & 31;
        p[i] = static_cast<char>(v < kDigitos ? '0' + v : 'A' + (v - kDigitos));
    }
    p[n] = 0;
}
