// The cipher facade and its algorithms.
//
// Twofish text layout (before the hexadecimal or Base64 form):
//   16 bytes   initialisation vector, drawn anew for every encryption
//   16 x k     CBC blocks of the plain text, its terminating zero and zero padding to a whole block
//              (or, for the Zip algorithms, of the zlib stream and 1 to 16 zero bytes)
// Decryption refuses texts without a whole block after the vector, and keys that are empty.
#include "base/ciphers.h"

#include <cstring>
#include <string>
#include <vector>

#include "base/digest.h"
#include "base/random_values.h"
#include "base/twofish.h"
#include "base/zip_utils.h"

namespace {

constexpr int kBloque = TTwofishLlave::kBlock;
constexpr const char kHex[] = "0123456789ABCDEF";
constexpr const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int32_t kMaxDescomprimido = 16 * 1024 * 1024; // largest unpacked payload of the Zip algorithms

// Constants of the own scramblers (any values do, as long as both directions use the same ones).
constexpr uint8_t kDesplazamiento23 = 23;
// The shift i % 7 - 3 runs from -3 to 3 and starts again every seven bytes.
constexpr int kPeriodoNSM = 7;
constexpr int kCentroNSM = 3;
constexpr uint8_t kMascaraZVK7 = 0x5A;
constexpr uint8_t kMultiplicadorZVK7 = 0x3B;
constexpr int kOrdenZVK7[4] = {3, 2, 1, 0}; // its own inverse
// TCryptZVK7 appends its digest as this many digits and cuts the text at the same distance from
// the end when it decodes.
constexpr int kDigitosMd5 = 32;

// n bytes into out followed by a zero byte; out's length as a text is then up to its first zero.
void PonBytes(DString& out, const void* data, int32_t n) {
    // An empty vector may hand over a null data pointer, so this case must leave before the
    // memcpy.
    if (n <= 0) {
        out.Vacia();
        return;
    }
    char* p = out.pchar(n);
    std::memcpy(p, data, static_cast<size_t>(n));
    p[n] = 0;
}

// Both cases are accepted, although AHex writes capitals only; -1 marks any other character.
int ValorHex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string AHex(const uint8_t* p, int32_t n) {
    std::string s;
    s.reserve(static_cast<size_t>(n) * 2);
    for (int32_t i = 0; i < n; ++i) {
        s += kHex[p[i] >> 4];
        s += kHex[p[i] & 15];
    }
    return s;
}

// The bytes of n hexadecimal digits; false for an odd count or a character that is not a digit.
bool DeHex(const char* text, int32_t n, std::vector<uint8_t>& out) {
    // On failure out may already be resized and partly filled, so callers use it only when the
    // result is true.
    if (n % 2) return false;
    out.resize(static_cast<size_t>(n / 2));
    for (int32_t i = 0; i < n / 2; ++i) {
        int a = ValorHex(text[2 * i]);
        int b = ValorHex(text[2 * i + 1]);
        if (a < 0 || b < 0) return false;
        out[static_cast<size_t>(i)] = static_cast<uint8_t>(a * 16 + b);
    }
    return true;
}

// Gives 32 capital digits. TCryptZVK7 compares such strings exactly, so both of its directions
// must build the digest here.
std::string Md5Hex(const char* text) {
    uint8_t d[17];
    TMd5::Calcula(text, -1, d);
    return AHex(d, 16);
}

int ValorBase64(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    // Padding counts as six zero bits, so a padded group goes through the same arithmetic as a
    // full one; Base64_Decodifica takes the surplus bytes off afterwards.
    if (c == '=') return 0;
    return -1;
}

// The mask depends on the byte's position, cut to 8 bits: position 0 gives 0x5A, 1 gives 0x5A ^
// 0x3B = 0x61, 2 gives 0x5A ^ 0x76 = 0x2C. XOR undoes itself, so both directions use it unchanged.
uint8_t MascaraZVK7(int32_t i) {
    return static_cast<uint8_t>(kMascaraZVK7 ^ static_cast<uint8_t>(i * kMultiplicadorZVK7));
}

// Reverses each whole group of four bytes and leaves a tail of one to three where it is: ABCDEF
// becomes DCBAEF. A second call restores the original.
void ReordenaZVK7(std::vector<uint8_t>& b) {
    for (size_t g = 0; g + 4 <= b.size(); g += 4) {
        uint8_t t[4];
        for (int k = 0; k < 4; ++k)
            t[k] = b[g + static_cast<size_t>(kOrdenZVK7[k])];
        std::memcpy(&b[g], t, 4);
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Base64

void Base64_Codifica(const void* data, int32_t n, DString& out) {
    const auto* p = static_cast<const uint8_t*>(data);
    // A negative n means a zero-terminated text, measured here; with a null pointer it counts as
    // empty. Binary data must come with its length, since it may hold zeros.
    if (n < 0) n = p ? static_cast<int32_t>(std::strlen(static_cast<const char*>(data))) : 0;
    std::string s;
    s.reserve(static_cast<size_t>(n + 2) / 3 * 4);
    int32_t i = 0;
    // Three bytes make one 24-bit word, sent out as four 6-bit indexes, highest first: "Man" is
    // 0x4D616E, indexes 19, 22, 5 and 46, hence "TWFu".
    for (; i + 3 <= n; i += 3) {
        uint32_t v = uint32_t(p[i]) << 16 | uint32_t(p[i + 1]) << 8 | p[i + 2];
        s += kBase64[v >> 18];
        s += kBase64[(v >> 12) & 63];
        s += kBase64[(v >> 6) & 63];
        s += kBase64[v & 63];
    }
    // One byte left over fills two characters, the second with four zero bits at its end: "M"
    // gives "TQ==". Two bytes left over fill three, so "Ma" gives "TWE=".
    if (n - i == 1) {
        uint32_t v = uint32_t(p[i]) << 16;
        s += kBase64[v >> 18];
        s += kBase64[(v >> 12) & 63];
        s += "==";
    } else if (n - i == 2) {
        uint32_t v = uint32_t(p[i]) << 16 | uint32_t(p[i + 1]) << 8;
        s += kBase64[v >> 18];
        s += kBase64[(v >> 12) & 63];
        s += kBase64[(v >> 6) & 63];
        s += '=';
    }
    out = s.c_str();
}

// Returns the number of decoded bytes, or -1 with out untouched. Callers handling binary data need
// this count, because the length of out as a text stops at its first zero. A null or empty text
// gives 0.
int32_t Base64_Decodifica(const char* text, DString& out) {
    const int32_t len = text ? static_cast<int32_t>(std::strlen(text)) : 0;
    if (len % 4) return -1;
    std::vector<uint8_t> bytes(static_cast<size_t>(len / 4 * 3));
    for (int32_t g = 0; g < len / 4; ++g) {
        uint32_t v = 0;
        for (int k = 0; k < 4; ++k) {
            int c = ValorBase64(text[4 * g + k]);
            if (c < 0) return -1;
            v = v << 6 | uint32_t(c);
        }
        bytes[static_cast<size_t>(3 * g)] = static_cast<uint8_t>(v >> 16);
        bytes[static_cast<size_t>(3 * g + 1)] = static_cast<uint8_t>(v >> 8);
        bytes[static_cast<size_t>(3 * g + 2)] = static_cast<uint8_t>(v);
    }
    // Each closing '=' stands for one byte too many in the last group: "TQ==" decodes to 3 bytes,
    // less 2, which leaves 1.
    int32_t padding = 0;
    for (int32_t i = len - 1; i >= 1 && text[i] == '='; --i)
        ++padding;
    const int32_t count = len / 4 * 3 - padding;
    // A text made of padding can take off more than was decoded: eight '=' give 6 - 7 = -1.
    if (count < 0) return -1;
    PonBytes(out, bytes.data(), count);
    return count;
}

// ---------------------------------------------------------------------------------------------------
// Base

TCryptBase::~TCryptBase() = default;

void TCryptBase::Carga_Llaves(TLlaveZVK&, TLlaveZVK&) {}

// Only the Twofish classes read this key; the scramblers and the digest work without one.
void TCryptBase::Carga_Llave(const char* llave) {
    llave_ = llave;
}

// The base operations report failure and leave out alone, so an algorithm overrides just those it
// supports.
bool TCryptBase::Encripta(const DString&, DString&) {
    return false;
}

bool TCryptBase::Desencripta(const DString&, DString&) {
    return false;
}

bool TCryptBase::Firma(const DString&, DString&) {
    return false;
}

// ---------------------------------------------------------------------------------------------------
// Twofish family

bool TCryptTwoFishZVK::Encripta(const DString& in, DString& out) {
    // Without a key the blocks would go out unenciphered: refuse instead.
    if (llave_.is_null()) {
        // Emptied so that a caller who ignores the result does not take an earlier text for the
        // enciphered one.
        out.Vacia();
        return false;
    }
    DString aleatorio;
    Rand::RandomBytes(aleatorio, kBloque);
    uint8_t vector[kBloque];
    std::memcpy(vector, aleatorio.c_str(), kBloque);

    TTwofishLlave clave;
    clave.Prepara(llave_.c_str(), llave_.strlen(), vector);

    // Packing, padding and enciphering all happen in place, so they work on a copy of the input.
    DString data(in);
    int32_t n = 0;
    // Comprime answers true when it has already brought data to whole blocks and set n. On false
    // the data is still plain, and Padding supplies the block-sized length that CifraCBC gets.
    if (!Comprime(data, in.strlen(), n)) n = data.Padding(0, kBloque);
    auto* bloques = reinterpret_cast<uint8_t*>(data.pcharF(n));
    if (!clave.CifraCBC(bloques, n)) {
        out.Vacia();
        return false;
    }
    // The vector goes first and unenciphered, because Desencripta needs it before it can decipher
    // anything. One block of text thus makes 32 bytes: 64 hexadecimal digits, or 44 Base64
    // characters.
    DString texto;
    char* p = texto.pchar(kBloque + n);
    std::memcpy(p, vector, kBloque);
    std::memcpy(p + kBloque, bloques, static_cast<size_t>(n));
    Codifica(texto, kBloque + n);
    out = texto;
    return true;
}

// Undoes Encripta in reverse order: text form, vector, blocks, packing. Every failure returns
// before out is assigned, so out keeps its old content, whereas a failing Encripta empties it.
bool TCryptTwoFishZVK::Desencripta(const DString& in, DString& out) {
    DString data(in);
    int32_t count = 0;
    if (!Decodifica(data, count)) return false;
    // A vector alone, or a last block cut short, cannot be a text of ours.
    if (count <= kBloque || (count - kBloque) % kBloque != 0) return false;
    if (llave_.is_null()) return false;

    const auto* bytes = reinterpret_cast<const uint8_t*>(data.c_str());
    TTwofishLlave clave;
    // The vector is read straight from the first 16 decoded bytes, so data must stay unchanged
    // until the blocks behind it have been copied.
    clave.Prepara(llave_.c_str(), llave_.strlen(), bytes);
    const int32_t n = count - kBloque;
    DString plano;
    char* p = plano.pchar(n);
    std::memcpy(p, bytes + kBloque, static_cast<size_t>(n));
    if (!clave.DescifraCBC(reinterpret_cast<uint8_t*>(p), n)) return false;
    // Deciphering with another key may leave no zero byte in the blocks; this one bounds the text
    // whatever they hold.
    p[n] = 0;
    int32_t m = 0;
    if (!Descomprime(plano, n, m)) return false;
    // Assigning as a C string stops at the first zero, which drops the terminator and padding
    // added by Encripta.
    out = plano.c_str();
    return true;
}

// Replaces n raw bytes by their text form in the same object. The length is passed in because
// enciphered bytes may contain zeros.
void TCryptTwoFishZVK::Codifica(DString& data, int32_t n) {
    std::string s = AHex(reinterpret_cast<const uint8_t*>(data.c_str()), n);
    data = s.c_str();
}

bool TCryptTwoFishZVK::Decodifica(DString& data, int32_t& n) {
    std::vector<uint8_t> bytes;
    if (!DeHex(data.c_str(), data.strlen(), bytes)) return false;
    n = static_cast<int32_t>(bytes.size());
    PonBytes(data, bytes.data(), n);
    return true;
}

// False tells Encripta that nothing was packed and that it must pad the text itself.
bool TCryptTwoFishZVK::Comprime(DString&, int32_t len, int32_t& n) {
    n = len;
    return false;
}

bool TCryptTwoFishZVK::Descomprime(DString&, int32_t n, int32_t& m) {
    m = n;
    return true;
}

// The encoder gets a separate output, since data is still its source while it runs.
void TCryptTwoFishBase64ZVK::Codifica(DString& data, int32_t n) {
    DString texto;
    Base64_Codifica(data.c_str(), n, texto);
    data = texto;
}

bool TCryptTwoFishBase64ZVK::Decodifica(DString& data, int32_t& n) {
    DString bytes;
    int32_t count = Base64_Decodifica(data.c_str(), bytes);
    // A count of 0 passes here; the length check in Desencripta then refuses it.
    if (count < 0) return false;
    n = count;
    PonBytes(data, bytes.c_str(), count);
    return true;
}

namespace {

// zlib stream of the first len bytes, then 1 to 16 zero bytes to a whole block.
bool ComprimeEnBloques(DString& data, int32_t len, int32_t& n) {
    int32_t comprimido = 0;
    uint8_t* z = Enzipa_MEM_MEM(data.c_str(), len, comprimido);
    if (!z) return false;
    // A stream that already ends on a block still gets a full block of zeros: 40 bytes take 8 and
    // become 48, while 48 take 16 and become 64.
    const int32_t relleno = kBloque - comprimido % kBloque;
    n = comprimido + relleno;
    char* p = data.pchar(n);
    std::memcpy(p, z, static_cast<size_t>(comprimido));
    std::memset(p + comprimido, 0, static_cast<size_t>(relleno));
    // The packed stream is a separate buffer, which lets data be overwritten above; it must be
    // released here once copied.
    Libera_Memoria(z);
    return true;
}

// The zero bytes after the stream are handed over with it, as n counts whole blocks. The length
// goes in as the buffer's capacity and comes back as the unpacked size; the extra bytes in the
// allocation leave room for the terminator even when the capacity is used up.
bool DescomprimeBloques(DString& data, int32_t n, int32_t& m) {
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[kMaxDescomprimido + 2]);
    int32_t length = kMaxDescomprimido;
    if (!Desenzipa_MEM_MEM(data.c_str(), n, buffer.get(), length)) return false;
    m = length;
    buffer[static_cast<size_t>(length)] = 0;
    PonBytes(data, buffer.get(), length);
    return true;
}

} // namespace

bool TCryptZipTwoFishBase64ZVK::Comprime(DString& data, int32_t len, int32_t& n) {
    return ComprimeEnBloques(data, len, n);
}

bool TCryptZipTwoFishBase64ZVK::Descomprime(DString& data, int32_t n, int32_t& m) {
    return DescomprimeBloques(data, n, m);
}

bool TCryptZipTwoFishHexaZVK::Comprime(DString& data, int32_t len, int32_t& n) {
    return ComprimeEnBloques(data, len, n);
}

bool TCryptZipTwoFishHexaZVK::Descomprime(DString& data, int32_t n, int32_t& m) {
    return DescomprimeBloques(data, n, m);
}

// ---------------------------------------------------------------------------------------------------
// Own scramblers and the signature

bool TCryptZVK7::Encripta(const DString& in, DString& out) {
    const int32_t n = in.strlen();
    std::string digest = Md5Hex(in.c_str());
    std::vector<uint8_t> b(in.c_str(), in.c_str() + n);
    ReordenaZVK7(b);
    for (int32_t i = 0; i < n; ++i)
        b[static_cast<size_t>(i)] ^= MascaraZVK7(i);
    // For "ABCD" the reordered bytes 44 43 42 41 meet the masks 5A 61 2C EB and give "1E226EAA",
    // followed by the 32 digits of the plain text's digest.
    std::string s = AHex(b.data(), n) + digest;
    out = s.c_str();
    return true;
}

bool TCryptZVK7::Desencripta(const DString& in, DString& out) {
    const int32_t len = in.strlen();
    // The shortest text accepted is one byte in two digits plus the digest.
    if (len < kDigitosMd5 + 2) return false;
    const char* text = in.c_str();
    std::string esperado(text + len - kDigitosMd5, kDigitosMd5);
    std::vector<uint8_t> b;
    if (!DeHex(text, len - kDigitosMd5, b)) return false;
    // The mask was applied by position after the reordering, so it must come off before the groups
    // are turned back.
    for (size_t i = 0; i < b.size(); ++i)
        b[i] ^= MascaraZVK7(static_cast<int32_t>(i));
    ReordenaZVK7(b);
    // The digest and the assignment to out both read a zero-terminated text.
    b.push_back(0);
    const char* plano = reinterpret_cast<const char*>(b.data());
    // The comparison is exact, so a digest in small letters is refused even though DeHex takes
    // either case for the data before it.
    if (Md5Hex(plano) != esperado) {
        out.Vacia();
        return false;
    }
    out = plano;
    return true;
}

bool TCryptMD5::Firma(const DString& in, DString& out) {
    out = Md5Hex(in.c_str()).c_str();
    return false;
}

namespace {

// Byte i of the text shifted by shift(i), 8-bit wrap-around.
template <class F> void Desplaza(const DString& in, DString& out, F shift) {
    // Works on a copy and keeps the low 8 bits of each sum, so a negative shift wraps: 0x01
    // shifted by -3 becomes 0xFE.
    const int32_t n = in.strlen();
    std::string s(in.c_str(), static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        s[static_cast<size_t>(i)] =
            static_cast<char>(static_cast<uint8_t>(static_cast<uint8_t>(s[static_cast<size_t>(i)]) + shift(i)));
    PonBytes(out, s.data(), n);
}

} // namespace

bool TCrypt23::Encripta(const DString& in, DString& out) {
    // The shift falls by one per byte: 'A' at position 0 becomes 'X', position 23 stays as it is
    // and position 24 goes down by one. Decoding uses the exact negative.
    Desplaza(in, out, [](int32_t i) { return kDesplazamiento23 - i; });
    return true;
}

bool TCrypt23::Desencripta(const DString& in, DString& out) {
    Desplaza(in, out, [](int32_t i) { return i - kDesplazamiento23; });
    return true;
}

bool TCryptNSM::Encripta(const DString& in, DString& out) {
    // Seven letters "AAAAAAA" become ">?@ABCD"; the eighth byte starts again at -3.
    Desplaza(in, out, [](int32_t i) { return i % kPeriodoNSM - kCentroNSM; });
    return true;
}

bool TCryptNSM::Desencripta(const DString& in, DString& out) {
    Desplaza(in, out, [](int32_t i) { return kCentroNSM - i % kPeriodoNSM; });
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Facade

namespace {

// Names match exactly, capitals included. Null or an unknown name gives a TCryptNulo rather than a
// null pointer, so the facade can forward every call without a check.
std::unique_ptr<TCryptBase> CreaAlgoritmo(const char* nombre) {
    const std::string n = nombre ? nombre : "";
    if (n == "ZVK7") return std::make_unique<TCryptZVK7>();
    if (n == "MD5") return std::make_unique<TCryptMD5>();
    if (n == "crypt23") return std::make_unique<TCrypt23>();
    if (n == "NSM") return std::make_unique<TCryptNSM>();
    if (n == "TwoFish" || n == "TwoFishHexa") return std::make_unique<TCryptTwoFishZVK>();
    if (n == "TwoFishBase64") return std::make_unique<TCryptTwoFishBase64ZVK>();
    if (n == "ZipTwoFishBase64") return std::make_unique<TCryptZipTwoFishBase64ZVK>();
    if (n == "ZipTwoFishHexa") return std::make_unique<TCryptZipTwoFishHexaZVK>();
    return std::make_unique<TCryptNulo>();
}

} // namespace

TCryptZVK::TCryptZVK(const char* algoritmo) : algoritmo_(CreaAlgoritmo(algoritmo)) {}

TCryptZVK::~TCryptZVK() = default;

void TCryptZVK::Carga_Llaves(TLlaveZVK& a, TLlaveZVK& b) {
    algoritmo_->Carga_Llaves(a, b);
}

// The key is kept by the algorithm object, so with a Twofish algorithm it must be loaded before
// Encripta or Desencripta, which otherwise return false.
void TCryptZVK::Carga_Llave(const char* llave) {
    algoritmo_->Carga_Llave(llave);
}

bool TCryptZVK::Encripta(const DString& in, DString& out) {
    return algoritmo_->Encripta(in, out);
}

bool TCryptZVK::Desencripta(const DString& in, DString& out) {
    return algoritmo_->Desencripta(in, out);
}

bool TCryptZVK::Firma(const DString& in, DString& out) {
    return algoritmo_->Firma(in, out);
}
