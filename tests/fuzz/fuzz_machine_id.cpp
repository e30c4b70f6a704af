// Feeds the device identifier's reader of the machine identity file: whatever the file holds, the
// identifier is 11 upper-case hexadecimal characters or the fallback, and a second call answers the same.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "model/dataset/device_id.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string fichero =
        fuzz::WriteFile("machine-id", std::string_view(reinterpret_cast<const char*>(data), size));
    SetFicheroIdentidadMaquina(fichero.c_str());
    DString id;
    GetDeviceId(id);
    const std::string t = id.c_str();
    bool hex = t.size() == 11;
    for (char c : t)
        hex = hex && ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'));
    FUZZ_CHECK(hex || t == kDeviceIdFallback, t);
    DString otra;
    GetDeviceId(otra);
    FUZZ_CHECK(t == otra.c_str(), t);
    return 0;
}
