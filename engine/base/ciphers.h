// The cipher facade TCryptZVK and its algorithms: Twofish-CBC texts in hexadecimal or Base64 (optionally
// zlib-packed first), three own scramblers and the MD5 signature. Encrypted text settings, web-service
// parameters and usage reports go through it; callers make a short-lived local per value.
#pragma once

#include <cstdint>
#include <memory>

#include "base/dstring.h"

// Key pair of Carga_Llaves; no algorithm uses it.
struct TLlaveZVK {};

// An abstract cipher. Each object belongs to the facade that made it; one thread at a time.
class TCryptBase {
public:
    TCryptBase() = default;
    virtual ~TCryptBase();

    // Accepted and ignored.
    virtual void Carga_Llaves(TLlaveZVK& a, TLlaveZVK& b);
    // Stores the key text.
    virtual void Carga_Llave(const char* llave);
    // Enciphers in into out. False (and out emptied) when the algorithm cannot encrypt, for instance
    // without a key; the algorithms that only sign leave out as it was and answer false.
    virtual bool Encripta(const DString& in, DString& out);
    // Deciphers in into out; false leaves out unchanged unless an algorithm says otherwise.
    virtual bool Desencripta(const DString& in, DString& out);
    // Digest of in into out.
    virtual bool Firma(const DString& in, DString& out);

protected:
    DString llave_;
};

// The Twofish algorithms: a random 16-byte vector, the text with its terminator zero-padded (or packed)
// to whole 16-byte blocks, enciphered in CBC mode under the key text (at most 32 bytes, zero-filled),
// and the vector and blocks written as upper-case hexadecimal.
class TCryptTwoFishZVK : public TCryptBase {
public:
    bool Encripta(const DString& in, DString& out) override;
    bool Desencripta(const DString& in, DString& out) override;

    // The first n bytes of data into text, in place.
    virtual void Codifica(DString& data, int32_t n);
    // Text back into bytes in place; n receives the byte count. False for a malformed text.
    virtual bool Decodifica(DString& data, int32_t& n);
    // Packs the first len bytes of data into whole blocks; n receives the packed length. False: no
    // packing (n = len), the caller pads instead.
    virtual bool Comprime(DString& data, int32_t len, int32_t& n);
    // Unpacks the n deciphered bytes of data into the plain text; m receives its length.
    virtual bool Descomprime(DString& data, int32_t n, int32_t& m);
};

// Twofish with Base64 text.
class TCryptTwoFishBase64ZVK : public TCryptTwoFishZVK {
public:
    void Codifica(DString& data, int32_t n) override;
    bool Decodifica(DString& data, int32_t& n) override;
};

// zlib, then Twofish, Base64 text.
class TCryptZipTwoFishBase64ZVK : public TCryptTwoFishBase64ZVK {
public:
    bool Comprime(DString& data, int32_t len, int32_t& n) override;
    bool Descomprime(DString& data, int32_t n, int32_t& m) override;
};

// zlib, then Twofish, hexadecimal text.
class TCryptZipTwoFishHexaZVK : public TCryptTwoFishZVK {
public:
    bool Comprime(DString& data, int32_t len, int32_t& n) override;
    bool Descomprime(DString& data, int32_t n, int32_t& m) override;
};

// Own scrambler with an MD5 check: reordered and masked bytes in hexadecimal, then the 32-digit digest.
class TCryptZVK7 : public TCryptBase {
public:
    bool Encripta(const DString& in, DString& out) override;
    // False for a text too short or malformed; a digest mismatch also empties out.
    bool Desencripta(const DString& in, DString& out) override;
};

// Signature only: Firma gives the MD5 digest as 32 upper-case hexadecimal digits (and answers false, as
// callers expect of every signature).
class TCryptMD5 : public TCryptBase {
public:
    bool Firma(const DString& in, DString& out) override;
};

// Own position shift: byte i moves by a fixed offset minus i (8-bit wrap-around).
class TCrypt23 : public TCryptBase {
public:
    bool Encripta(const DString& in, DString& out) override;
    bool Desencripta(const DString& in, DString& out) override;
};

// Own cyclic shift: byte i moves by (i modulo a period) minus a centre.
class TCryptNSM : public TCryptBase {
public:
    bool Encripta(const DString& in, DString& out) override;
    bool Desencripta(const DString& in, DString& out) override;
};

// The algorithm of unknown names: encrypts nothing, decrypts nothing.
class TCryptNulo : public TCryptBase {};

// The facade: picks the algorithm by its exact name ("ZVK7", "MD5", "crypt23", "NSM", "TwoFish",
// "TwoFishHexa", "TwoFishBase64", "ZipTwoFishBase64", "ZipTwoFishHexa"; any other name gives the no-op
// algorithm) and forwards every operation to it. Owns its algorithm; not copyable. One thread.
class TCryptZVK : public TCryptBase {
public:
    explicit TCryptZVK(const char* algoritmo);
    ~TCryptZVK() override;
    TCryptZVK(const TCryptZVK&) = delete;
    TCryptZVK& operator=(const TCryptZVK&) = delete;

    void Carga_Llaves(TLlaveZVK& a, TLlaveZVK& b) override;
    void Carga_Llave(const char* llave) override;
    bool Encripta(const DString& in, DString& out) override;
    bool Desencripta(const DString& in, DString& out) override;
    bool Firma(const DString& in, DString& out) override;

private:
    std::unique_ptr<TCryptBase> algoritmo_;
};

// Base64 (RFC 4648 alphabet, "=" padding) of n bytes (negative n: up to the first zero byte) into out.
void Base64_Codifica(const void* data, int32_t n, DString& out);
// Bytes of a Base64 text into out (zero-terminated); the byte count, or -1 when the length is not a
// multiple of 4 or a character lies outside the alphabet. "=" counts as 0 wherever it stands.
int32_t Base64_Decodifica(const char* text, DString& out);
