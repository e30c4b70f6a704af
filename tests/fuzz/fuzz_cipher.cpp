// Feeds the deciphering of every named algorithm: the first byte picks the algorithm, the text up to
// the first line feed is the key and the rest the text deciphered (Desencripta), also Base64-decoded.
// Checks that a text enciphered under the key deciphers back to itself for the algorithms that
// encipher.
#include <string>

#include "base/ciphers.h"
#include "fuzz_support.h"

namespace {

const char* const kAlgoritmos[] = {"ZVK7",        "MD5",           "crypt23",          "NSM",           "TwoFish",
                                   "TwoFishHexa", "TwoFishBase64", "ZipTwoFishBase64", "ZipTwoFishHexa"};
constexpr int kNumAlgoritmos = sizeof(kAlgoritmos) / sizeof(kAlgoritmos[0]);

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const char* algoritmo = kAlgoritmos[in.Byte() % kNumAlgoritmos];
    const std::string llave = in.Until('\n');
    const std::string texto = in.Rest();

    TCryptZVK c(algoritmo);
    c.Carga_Llave(llave.c_str());
    DString salida;
    c.Desencripta(DString(texto.c_str()), salida);
    DString base64;
    Base64_Decodifica(texto.c_str(), base64);

    // The round trip holds where the algorithms promise it: a key of at most 32 bytes (Twofish without a
    // key is left open), a text for ZVK7 that is not empty (its digest alone reads as too short).
    const std::string nombre = algoritmo;
    const DString plano(texto.c_str());
    if (llave.empty() || llave.size() > 32 || (nombre == "ZVK7" && plano.strlen() == 0)) return 0;
    DString cifrado;
    if (!c.Encripta(plano, cifrado)) return 0;
    // The two shifts keep the length and stop at a zero byte: a byte shifted onto zero ends the text.
    if ((nombre == "crypt23" || nombre == "NSM") && cifrado.strlen() < plano.strlen()) return 0;
    DString vuelta;
    FUZZ_CHECK(c.Desencripta(cifrado, vuelta), std::string(algoritmo) + ": " + cifrado.c_str());
    FUZZ_CHECK(vuelta == plano, std::string(algoritmo) + " gave back " + vuelta.c_str());
    return 0;
}
