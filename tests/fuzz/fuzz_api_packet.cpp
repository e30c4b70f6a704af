// Feeds packets of the external programming interface to the transport's splitter: whatever the bytes,
// an accepted packet's command holds no "|", command "|" argument is the start of the packet's first
// line, and at most 200 bytes of it are kept.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "viewer/external_api.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    DString comando, argumento, error;
    if (!TTransporteApi::Parte_Paquete(bytes, comando, argumento, error)) {
        FUZZ_CHECK(std::strcmp(error.c_str(), TTransporteApi::kErrorFormato) == 0, bytes.c_str());
        return 0;
    }
    const std::string c = comando.c_str(), a = argumento.c_str();
    FUZZ_CHECK(c.find('|') == std::string::npos, bytes.c_str());
    FUZZ_CHECK(c.size() + 1 + a.size() <= TTransporteApi::kMaxPaquete, bytes.c_str());
    FUZZ_CHECK(bytes.compare(0, c.size() + 1 + a.size(), c + "|" + a) == 0, bytes.c_str());
    FUZZ_CHECK(a.find('\n') == std::string::npos, bytes.c_str());
    return 0;
}
