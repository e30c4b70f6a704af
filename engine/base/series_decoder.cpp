// Decoding of bit-packed integer series.
//
// Series layout (all header fields unsigned):
//   algorithm  3 bits
//   w          5 bits   value width Wv = w + 1
//   flag       1 bit    1: a 5-bit w2 follows and the base width is Wb = w2 + 1; 0: Wb = Wv
//   body       by algorithm (B and header values: width Wb, signed per the series):
//     0 plain              B, n fields of Wv (signed per series), value = B + field
//     1 differences        ds, e, [6-bit Wa], first (Wb); per value [selector], difference (Wv or Wa, ds)
//     2 runs               B, groups: kind, 3-bit count (7: 12-bit count), c + 1 values
//     3 plain signed       B, n signed fields of Wv
//     4 escaped diffs      ds, e, [6-bit We], first (Wb); differences of Wv, escape code -> width We
//     5 dictionary (LZW)   L, H, [C when signed], first code (Wv), then codes of growing width
//     6 none               "Undefined algorithm"
//     7 constant           one field of Wb, repeated n times
// Arithmetic on values wraps modulo 2^32, as the writers of the format expect.
#include "base/series_decoder.h"

#include <bit>
#include <cstddef>
#include <cstring>
#include <vector>

namespace {

constexpr const char* kErrMalFormada = "Serie mal formateada";
constexpr const char* kErrAlgoritmo = "Undefined algorithm";
constexpr const char* kErrCodigo = "Codigo invalido";
constexpr const char* kErrOverflow = "Algo 5 Buffer Overflow";

constexpr int kBitsAlgoritmo = 3;
constexpr int kBitsAncho = 5;
constexpr int kBitsAnchoAlterno = 6; // alternate width of algorithm 1, escape width of algorithm 4
constexpr int kBitsCuentaCorta = 3;  // run count of algorithm 2; the all-ones value announces...
constexpr int kBitsCuentaLarga = 12; // ...a long count
constexpr int kCuentaLarga = 7;
constexpr int kMaxCadenaLZW = 500;   // longest string of algorithm 5
constexpr int kFactorAlmacenLZW = 3; // symbol store of algorithm 5: 3 x n entries

constexpr uint32_t Mascara(int w) {
    return w >= 32 ? 0xFFFFFFFFu : (1u << w) - 1u;
}

int32_t Suma(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int LongitudBits(uint64_t v) {
    int n = 0;
    while (v) {
        ++n;
        v >>= 1;
    }
    return n;
}

// A width read from the stream that no field may have.
void CompruebaAncho(int w) {
    if (w < 0 || w > 32) throw kErrMalFormada;
}

// n fields of wv bits from bit p on, each added to base, into out; the bit after the last. The caller has
// checked that every field has eight whole bytes of the block from its first byte on. One 8-byte load
// gives as many whole fields as fit in it after the first field's bit offset (up to 7): 57 / wv of them,
// taken in groups of kPorCarga (0: that many, counted at run time).
template <bool kConSigno, int kPorCarga>
int64_t CamposEnBloqueSerie(const uint8_t* bloque, int32_t* out, int32_t n, int32_t base, int wv, int64_t p) {
    const int corte = 64 - wv;
    const uint64_t mascara = (uint64_t(1) << wv) - 1u; // wv is 1 to 32
    auto campo = [corte, mascara](uint64_t v) {
        if constexpr (kConSigno) return static_cast<int32_t>(static_cast<int64_t>(v << corte) >> corte);
        return static_cast<int32_t>(static_cast<uint32_t>(v & mascara));
    };
    auto carga = [bloque](int64_t bit) {
        uint64_t v;
        std::memcpy(&v, bloque + (bit >> 3), sizeof v);
        return v >> (bit & 7);
    };
    const int por_carga = kPorCarga > 0 ? kPorCarga : 57 / wv;
    int32_t i = 0;
    if (por_carga >= 2) {
        const int64_t paso = int64_t(por_carga) * wv;
        for (; n - i >= por_carga; p += paso, i += por_carga) {
            uint64_t v = carga(p);
            int32_t* o = out + i;
            if constexpr (kPorCarga > 0) {
#pragma GCC unroll 4
                for (int k = 0; k < kPorCarga; ++k, v >>= wv)
                    o[k] = Suma(base, campo(v));
            } else {
                for (int k = 0; k < por_carga; ++k, v >>= wv)
                    o[k] = Suma(base, campo(v));
            }
        }
    }
    for (; i < n; ++i, p += wv)
        out[i] = Suma(base, campo(carga(p)));
    return p;
}

template <bool kConSigno>
int64_t CamposSerie(const uint8_t* bloque, int32_t* out, int32_t n, int32_t base, int wv, int64_t p) {
    switch (57 / wv) {
    case 2:
        return CamposEnBloqueSerie<kConSigno, 2>(bloque, out, n, base, wv, p);
    case 3:
        return CamposEnBloqueSerie<kConSigno, 3>(bloque, out, n, base, wv, p);
    case 4:
        return CamposEnBloqueSerie<kConSigno, 4>(bloque, out, n, base, wv, p);
    default:
        return CamposEnBloqueSerie<kConSigno, 0>(bloque, out, n, base, wv, p);
    }
}

} // namespace

void TDecodificadorSeries::Inicia(const void* block, int32_t bytes) {
    block_ = static_cast<const uint8_t*>(block);
    bytes_ = block_ && bytes > 0 ? bytes : 0;
    total_ = bytes_ * 8;
    pos_ = 0;
}

void TDecodificadorSeries::SaltaA(int64_t bit) {
    if (bit < 0 || bit > total_) throw kErrMalFormada;
    pos_ = bit;
}

uint32_t TDecodificadorSeries::Palabra(int64_t index) const {
    int64_t at = index * 4;
    uint32_t v = 0;
    for (int k = 0; k < 4 && at + k < bytes_; ++k)
        v |= uint32_t(block_[at + k]) << (8 * k);
    return v;
}

int32_t TDecodificadorSeries::LeeBitsLento(int w, bool con_signo) {
    CompruebaAncho(w);
    if (w == 0) return 0;
    if (pos_ + w > total_) throw kErrMalFormada;
    int64_t index = pos_ >> 5;
    int bit = static_cast<int>(pos_ & 31);
    uint64_t v = Palabra(index) >> bit;
    if (bit + w > 32) v |= uint64_t(Palabra(index + 1)) << (32 - bit);
    uint32_t field = static_cast<uint32_t>(v) & Mascara(w);
    pos_ += w;
    if (con_signo && w < 32 && (field >> (w - 1)) & 1u) field |= ~Mascara(w);
    return static_cast<int32_t>(field);
}

int32_t TDecodificadorSeries::LeeLongitud() {
    int32_t v = LeeBits(4);
    if (v <= 7) return v;
    return LeeBits(v);
}

int32_t TDecodificadorSeries::LeePaso(int32_t p) {
    switch (LeeBits(2)) {
    case 0:
        return Suma(p, 1);
    case 1:
        return Suma(p, -1);
    case 2:
        return Suma(p, LeeBits(12, true));
    default:
        return LeeBits(24);
    }
}

int TDecodificadorSeries::BitsNecesarios(int32_t v, bool con_signo) {
    if (v == 0) return 0;
    if (v > 0) return LongitudBits(uint64_t(v)) + (con_signo ? 1 : 0);
    uint64_t a = uint64_t(-int64_t(v));
    int n = LongitudBits(a);
    return (a & (a - 1)) == 0 ? n : n + 1;
}

void TDecodificadorSeries::Decodifica_Serie(TSerie& serie) {
    const int32_t n = serie.n;
    if (n < 1) return;
    int32_t* out = serie.values;
    const bool sg = serie.con_signo;
    const int algoritmo = LeeBits(kBitsAlgoritmo);
    const int wv = LeeBits(kBitsAncho) + 1;
    int wb = wv;
    if (LeeBits(1)) wb = LeeBits(kBitsAncho) + 1;

    switch (algoritmo) {
    case 0:
    case 3: {
        const int32_t base = LeeBits(wb, sg);
        const bool valores_con_signo = algoritmo == 3 || sg;
        // When every field has eight whole bytes of the block from its first byte on, the fields are
        // taken with the position held in a register; otherwise one by one through LeeBits.
        const int64_t ultimo = pos_ + int64_t(n - 1) * wv;
        if (ultimo + wv <= total_ && (ultimo >> 3) + 8 <= bytes_ && std::endian::native == std::endian::little) {
            pos_ = valores_con_signo ? CamposSerie<true>(block_, out, n, base, wv, pos_)
                                     : CamposSerie<false>(block_, out, n, base, wv, pos_);
        } else {
            for (int32_t i = 0; i < n; ++i)
                out[i] = Suma(base, LeeBits(wv, valores_con_signo));
        }
        break;
    }
    case 1: {
        const bool ds = LeeBits(1);
        const bool e = LeeBits(1);
        const int wa = e ? LeeBits(kBitsAnchoAlterno) : 0;
        CompruebaAncho(wa);
        out[0] = LeeBits(wb, sg);
        for (int32_t i = 1; i < n; ++i) {
            int w = wv;
            if (e && !LeeBits(1)) w = wa;
            out[i] = Suma(out[i - 1], LeeBits(w, ds));
        }
        break;
    }
    case 2: {
        const int32_t base = LeeBits(wb, sg);
        int32_t i = 0;
        while (i < n) {
            const bool repetido = LeeBits(1);
            int32_t c = LeeBits(kBitsCuentaCorta);
            if (c == kCuentaLarga) c = LeeBits(kBitsCuentaLarga);
            if (int64_t(i) + c + 1 > n) throw kErrMalFormada;
            if (repetido) {
                const int32_t v = Suma(base, LeeBits(wv, sg));
                for (int32_t k = 0; k <= c; ++k)
                    out[i++] = v;
            } else {
                for (int32_t k = 0; k <= c; ++k)
                    out[i++] = Suma(base, LeeBits(wv, sg));
            }
        }
        break;
    }
    case 4: {
        const bool ds = LeeBits(1);
        const bool e = LeeBits(1);
        const int we = e ? LeeBits(kBitsAnchoAlterno) : 0;
        CompruebaAncho(we);
        const int32_t escape = static_cast<int32_t>(ds ? Mascara(wv - 1) : Mascara(wv));
        out[0] = LeeBits(wb, sg);
        for (int32_t i = 1; i < n; ++i) {
            int32_t d = LeeBits(wv, ds);
            if (d == escape) d = LeeBits(we, ds);
            out[i] = Suma(out[i - 1], d);
        }
        break;
    }
    case 5:
        DecodificaLZW(serie, wv, wb);
        break;
    case 7: {
        const int32_t v = LeeBits(wb, sg);
        for (int32_t i = 0; i < n; ++i)
            out[i] = v;
        break;
    }
    default:
        throw kErrAlgoritmo;
    }
}

// LZW over an alphabet of K symbols: literal codes below K, dictionary codes from K on; the code width
// grows with the next free code c as the bits of c + 1. The first code is read with the value width.
void TDecodificadorSeries::DecodificaLZW(TSerie& serie, int wv, int wb) {
    const int32_t n = serie.n;
    int32_t* out = serie.values;
    const bool sg = serie.con_signo;
    const int32_t low = LeeBits(wb, sg);
    const int32_t high = LeeBits(wb, sg);
    const int32_t centre = sg ? LeeBits(wb, sg) : low;
    const int64_t k = int64_t(high) - (sg ? centre : low) + 1;
    if (k < 1) throw kErrMalFormada; // an empty alphabet: the header is corrupt
    const bool directo = low == centre;
    auto simbolo = [&](int64_t code) {
        return directo ? static_cast<int32_t>(code) : Suma(centre, static_cast<int32_t>(code));
    };

    // Dictionary: code K + j holds store[offset[j] .. offset[j] + length[j]).
    const int64_t capacidad = int64_t(kFactorAlmacenLZW) * n;
    std::vector<int32_t> store;
    std::vector<int32_t> offset;
    std::vector<int32_t> length;
    store.reserve(static_cast<size_t>(capacidad));
    offset.reserve(static_cast<size_t>(n - 1));
    length.reserve(static_cast<size_t>(n - 1));
    std::vector<int32_t> previa;
    std::vector<int32_t> actual;
    previa.reserve(kMaxCadenaLZW + 1);
    actual.reserve(kMaxCadenaLZW + 1);

    const int64_t first = static_cast<uint32_t>(LeeBits(wv));
    out[0] = Suma(static_cast<int32_t>(first), centre);
    previa.push_back(simbolo(first));
    int32_t escritos = 1;
    int64_t next = k;

    while (escritos < n) {
        const int w = LongitudBits(uint64_t(next + 1));
        CompruebaAncho(w);
        const int64_t x = static_cast<uint32_t>(LeeBits(w));
        actual.clear();
        if (x < k) {
            actual.push_back(simbolo(x));
        } else if (x < next) {
            const size_t j = static_cast<size_t>(x - k);
            actual.assign(store.begin() + offset[j], store.begin() + offset[j] + length[j]);
        } else if (x == next) {
            if (previa.size() + 1 > kMaxCadenaLZW) throw kErrOverflow;
            actual = previa;
            actual.push_back(previa[0]);
        } else {
            throw kErrCodigo;
        }
        if (actual.size() > kMaxCadenaLZW) throw kErrOverflow;
        if (int64_t(escritos) + int64_t(actual.size()) > n) throw kErrMalFormada;
        for (int32_t s : actual)
            out[escritos++] = Suma(low, s);

        // The new entry: the previous string and the first symbol of this one.
        const int64_t nueva = int64_t(previa.size()) + 1;
        if (nueva > kMaxCadenaLZW) throw kErrOverflow;
        if (int64_t(store.size()) + nueva > capacidad) throw kErrOverflow;
        offset.push_back(static_cast<int32_t>(store.size()));
        length.push_back(static_cast<int32_t>(nueva));
        store.insert(store.end(), previa.begin(), previa.end());
        store.push_back(actual[0]);
        ++next;
        previa.swap(actual);
    }
}
