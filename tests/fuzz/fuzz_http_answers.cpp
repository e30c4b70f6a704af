// Feeds the HTTP client's readers of outside bytes: the header readers on any text, and the raw GET's
// answer reading on the bytes cut into pieces of sizes the first byte chooses. Whatever the bytes, reading
// ends with a result and, on failure, an error text.
#include <algorithm>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "online/http_client.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t paso = 1 + data[0] % 64;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    TClienteHttp::GetHeaderStatusCode(bytes.c_str());
    TClienteHttp::GetHeaderFileName(bytes.c_str());
    TClienteHttp::GetHeaderContentType(bytes.c_str());
    int64_t length = TClienteHttp::GetHeaderContentLength(bytes.c_str());
    FUZZ_CHECK(length >= -1, bytes);

    size_t at = 0;
    auto recibe = [&](std::string& bloque, int& n, DString&) {
        size_t take = std::min({bytes.size() - at, paso, size_t(n > 0 ? n : 0)});
        bloque.assign(bytes, at, take);
        at += take;
        n = int(take);
        return true;
    };
    DString response, error;
    bool ok = TClienteHttp::LeeRespuestaRaw(recibe, false, response, nullptr, error);
    FUZZ_CHECK(ok || error.strlen() > 0, bytes);
    return 0;
}
