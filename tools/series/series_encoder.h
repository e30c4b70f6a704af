// Writer of bit-packed integer series: the inverse of TDecodificadorSeries (engine/base/series_decoder.h),
// with one encoder per algorithm. Test fixtures of the compact map formats are written with it; the
// program itself only reads series. Header only, no engine dependency.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace orvan_series {

// Bits of v as an unsigned number.
inline int LongitudBits(uint64_t v) {
    int n = 0;
    while (v) {
        ++n;
        v >>= 1;
    }
    return n;
}

// Width of a two's complement field holding v (at least 1).
inline int AnchoConSigno(int64_t v) {
    if (v >= 0) return LongitudBits(uint64_t(v)) + 1;
    return LongitudBits(uint64_t(-(v + 1))) + 1;
}

// Width of a field holding v: two's complement when con_signo, else the 32-bit pattern of v.
inline int Ancho(int64_t v, bool con_signo) {
    int w = con_signo ? AnchoConSigno(v) : LongitudBits(uint32_t(v));
    return std::max(w, 1);
}

inline int32_t Resta(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// Bit writer: fields go into 32-bit little-endian words from the least significant bit up. Owned by
// its user; one thread.
class TCodificadorSeries {
public:
    // The low w bits (0 to 32) of v.
    void EscribeBits(int64_t v, int w) {
        for (int k = 0; k < w; ++k, ++bits_) {
            if ((bits_ & 31) == 0) words_.push_back(0);
            if ((uint64_t(v) >> k) & 1u) words_.back() |= 1u << (bits_ & 31);
        }
    }
    // The counterpart of LeeLongitud: up to 7 in 4 bits, else the width (8 to 15) and the value.
    bool EscribeLongitud(uint32_t v) {
        if (v <= 7) {
            EscribeBits(v, 4);
            return true;
        }
        int w = std::max(LongitudBits(v), 8);
        if (w > 15) return false;
        EscribeBits(w, 4);
        EscribeBits(v, w);
        return true;
    }
    // The counterpart of LeePaso: the shortest step code from p to v.
    void EscribePaso(int32_t p, int32_t v) {
        int64_t d = int64_t(v) - p;
        if (d == 1) {
            EscribeBits(0, 2);
        } else if (d == -1) {
            EscribeBits(1, 2);
        } else if (d >= -2048 && d <= 2047) {
            EscribeBits(2, 2);
            EscribeBits(d, 12);
        } else {
            EscribeBits(3, 2);
            EscribeBits(v, 24);
        }
    }

    // One series of n values with the given algorithm (0-5, 7); false when the values do not suit it
    // (algorithm 7 with differing values; algorithm 5 with an unsigned series holding negative values, or
    // with a value range so wide that its codes would need more than 32 bits).
    bool Codifica_Serie(const int32_t* v, int32_t n, bool con_signo, int algoritmo) {
        if (n < 1) return true;
        switch (algoritmo) {
        case 0:
        case 3:
            return Plana(v, n, con_signo, algoritmo);
        case 1:
            return Diferencias(v, n, con_signo);
        case 2:
            return Repeticiones(v, n, con_signo);
        case 4:
            return DiferenciasEscape(v, n, con_signo);
        case 5:
            return Diccionario(v, n, con_signo);
        case 7:
            return Constante(v, n, con_signo);
        default:
            return false;
        }
    }

    const std::vector<uint32_t>& Palabras() const { return words_; }
    int64_t Bits() const { return bits_; }
    // The words as little-endian bytes; whole words only.
    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> out;
        for (uint32_t w : words_)
            for (int k = 0; k < 4; ++k)
                out.push_back(static_cast<uint8_t>(w >> (8 * k)));
        return out;
    }

private:
    void Cabecera(int algoritmo, int wv, int wb) {
        EscribeBits(algoritmo, 3);
        EscribeBits(wv - 1, 5);
        EscribeBits(wb != wv, 1);
        if (wb != wv) EscribeBits(wb - 1, 5);
    }

    // A base and fields relative to it: the smallest value as base when the fields then fit.
    bool Plana(const int32_t* v, int32_t n, bool con_signo, int algoritmo) {
        const bool campos_con_signo = con_signo || algoritmo == 3;
        int32_t base = Minimo(v, n, con_signo);
        int wv = 1;
        for (int32_t i = 0; i < n; ++i)
            wv = std::max(wv, AnchoCampo(Resta(v[i], base), campos_con_signo));
        if (wv > 32) {
            base = 0;
            wv = 1;
            for (int32_t i = 0; i < n; ++i)
                wv = std::max(wv, Ancho(v[i], campos_con_signo));
        }
        const int wb = Ancho(base, con_signo);
        Cabecera(algoritmo, wv, wb);
        EscribeBits(base, wb);
        for (int32_t i = 0; i < n; ++i)
            EscribeBits(Resta(v[i], base), wv);
        return true;
    }

    bool Diferencias(const int32_t* v, int32_t n, bool con_signo) {
        std::vector<int32_t> d;
        bool ds = false;
        for (int32_t i = 1; i < n; ++i) {
            d.push_back(Resta(v[i], v[i - 1]));
            ds = ds || d.back() < 0;
        }
        std::vector<int> anchos;
        int wv = 1;
        for (int32_t x : d) {
            anchos.push_back(x == 0 ? 0 : Ancho(x, ds));
            wv = std::max(wv, anchos.back());
        }
        // The alternate width: the median width, when it is narrower.
        int wa = 0;
        if (!anchos.empty()) {
            std::vector<int> orden = anchos;
            std::nth_element(orden.begin(), orden.begin() + orden.size() / 2, orden.end());
            wa = orden[orden.size() / 2];
        }
        const bool e = wa < wv;
        const int wb = Ancho(v[0], con_signo);
        Cabecera(1, wv, wb);
        EscribeBits(ds, 1);
        EscribeBits(e, 1);
        if (e) EscribeBits(wa, 6);
        EscribeBits(v[0], wb);
        for (size_t i = 0; i < d.size(); ++i) {
            int w = wv;
            if (e) {
                bool ancho = anchos[i] > wa;
                EscribeBits(ancho, 1);
                if (!ancho) w = wa;
            }
            EscribeBits(d[i], w);
        }
        return true;
    }

    bool Repeticiones(const int32_t* v, int32_t n, bool con_signo) {
        int32_t base = Minimo(v, n, con_signo);
        int wv = 1;
        for (int32_t i = 0; i < n; ++i)
            wv = std::max(wv, AnchoCampo(Resta(v[i], base), con_signo));
        if (wv > 32) {
            base = 0;
            wv = 1;
            for (int32_t i = 0; i < n; ++i)
                wv = std::max(wv, Ancho(v[i], con_signo));
        }
        const int wb = Ancho(base, con_signo);
        Cabecera(2, wv, wb);
        EscribeBits(base, wb);
        constexpr int32_t kMaxGrupo = 4096; // a 12-bit count holds c + 1 up to 4096
        int32_t i = 0;
        while (i < n) {
            int32_t run = 1;
            while (i + run < n && v[i + run] == v[i] && run < kMaxGrupo)
                ++run;
            if (run >= 2) {
                Grupo(true, run);
                EscribeBits(Resta(v[i], base), wv);
                i += run;
                continue;
            }
            // Literals up to the next run of two.
            int32_t m = 1;
            while (i + m < n && m < kMaxGrupo && !(i + m + 1 < n && v[i + m] == v[i + m + 1]))
                ++m;
            Grupo(false, m);
            for (int32_t k = 0; k < m; ++k)
                EscribeBits(Resta(v[i + k], base), wv);
            i += m;
        }
        return true;
    }

    void Grupo(bool repetido, int32_t cuenta) {
        EscribeBits(repetido, 1);
        int32_t c = cuenta - 1;
        if (c < 7) {
            EscribeBits(c, 3);
        } else {
            EscribeBits(7, 3);
            EscribeBits(c, 12);
        }
    }

    bool DiferenciasEscape(const int32_t* v, int32_t n, bool con_signo) {
        std::vector<int32_t> d;
        bool ds = false;
        for (int32_t i = 1; i < n; ++i) {
            d.push_back(Resta(v[i], v[i - 1]));
            ds = ds || d.back() < 0;
        }
        // The value width: the median width of the differences, plus the bit the escape code takes.
        int wv = 1;
        if (!d.empty()) {
            std::vector<int> anchos;
            for (int32_t x : d)
                anchos.push_back(Ancho(x, ds));
            std::nth_element(anchos.begin(), anchos.begin() + anchos.size() / 2, anchos.end());
            wv = std::min(anchos[anchos.size() / 2] + 1, 32);
        }
        const int64_t escape = ds ? (int64_t(1) << (wv - 1)) - 1 : (int64_t(1) << wv) - 1;
        const int64_t bajo = ds ? -(int64_t(1) << (wv - 1)) : 0;
        auto cabe = [&](int32_t x) {
            int64_t y = ds ? int64_t(x) : int64_t(uint32_t(x));
            return y >= bajo && y < escape;
        };
        int we = 0;
        for (int32_t x : d)
            if (!cabe(x)) we = std::max(we, Ancho(x, ds));
        const bool e = we > 0;
        const int wb = Ancho(v[0], con_signo);
        Cabecera(4, wv, wb);
        EscribeBits(ds, 1);
        EscribeBits(e, 1);
        if (e) EscribeBits(we, 6);
        EscribeBits(v[0], wb);
        for (int32_t x : d) {
            if (cabe(x)) {
                EscribeBits(x, wv);
            } else {
                EscribeBits(escape, wv);
                EscribeBits(x, we);
            }
        }
        return true;
    }

    // LZW with the alphabet from the smallest to the largest value (C = L); strings are kept below 500
    // symbols as the reader requires.
    bool Diccionario(const int32_t* v, int32_t n, bool con_signo) {
        int32_t low = v[0], high = v[0];
        for (int32_t i = 0; i < n; ++i) {
            low = std::min(low, v[i]);
            high = std::max(high, v[i]);
        }
        if (!con_signo && low < 0) return false;
        const int64_t k = int64_t(high) - low + 1;
        if (LongitudBits(uint64_t(k + n)) > 32) return false; // codes would outgrow 32 bits
        const int wv = std::max(LongitudBits(uint64_t(k - 1)), 1);
        const int wb = std::max(Ancho(low, con_signo), Ancho(high, con_signo));
        Cabecera(5, wv, wb);
        EscribeBits(low, wb);
        EscribeBits(high, wb);
        if (con_signo) EscribeBits(low, wb);

        constexpr size_t kMaxEmitida = 499; // the reader stores previous string + 1 symbol, at most 500
        std::map<std::pair<int64_t, int64_t>, int64_t> dict;
        int64_t next = k;
        int64_t emitidos = 0;
        auto emite = [&](int64_t code) {
            if (emitidos == 0)
                EscribeBits(code, wv);
            else
                EscribeBits(code, LongitudBits(uint64_t(k + emitidos)));
            ++emitidos;
        };
        int64_t w = int64_t(v[0]) - low;
        size_t len = 1;
        for (int32_t i = 1; i < n; ++i) {
            const int64_t c = int64_t(v[i]) - low;
            auto it = dict.find({w, c});
            if (it != dict.end() && len + 1 <= kMaxEmitida) {
                w = it->second;
                ++len;
                continue;
            }
            emite(w);
            dict.emplace(std::make_pair(w, c), next++);
            w = c;
            len = 1;
        }
        emite(w);
        return true;
    }

    bool Constante(const int32_t* v, int32_t n, bool con_signo) {
        for (int32_t i = 1; i < n; ++i)
            if (v[i] != v[0]) return false;
        const int wb = Ancho(v[0], con_signo);
        Cabecera(7, 1, wb);
        EscribeBits(v[0], wb);
        return true;
    }

    static int32_t Minimo(const int32_t* v, int32_t n, bool con_signo) {
        if (con_signo) return *std::min_element(v, v + n);
        uint32_t m = uint32_t(v[0]);
        for (int32_t i = 1; i < n; ++i)
            m = std::min(m, uint32_t(v[i]));
        return static_cast<int32_t>(m);
    }

    // Width of a field relative to the base: 33 when a signed field cannot hold it.
    static int AnchoCampo(int32_t d, bool con_signo) {
        if (!con_signo) return Ancho(d, false);
        int64_t y = int64_t(uint32_t(d)); // a distance from the smallest value: never negative
        if (y >= (int64_t(1) << 31)) return 33;
        return AnchoConSigno(y);
    }

    std::vector<uint32_t> words_;
    int64_t bits_ = 0;
};

} // namespace orvan_series
