// Feeds deciphered web-account answers to the login reading, and the same bytes as an enciphered answer to
// the decipher step: whatever the bytes, a refused answer leaves the client as it was (still logged in
// with its old session), and an accepted one names a session.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "online/web_account.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DString texto;
    char* p = texto.pchar(static_cast<int>(size));
    for (size_t i = 0; i < size; ++i)
        p[i] = static_cast<char>(data[i]);

    MySarvikClient cliente(nullptr);
    DString error;
    const bool primero = cliente.ParseLoginAnswer(DString(R"({"errorMsg":"","sessionId":"S0","Token":"T0"})"), error);
    FUZZ_CHECK(primero && cliente.IsLoggedIn(), "the first login");

    error = "";
    const bool ok = cliente.ParseLoginAnswer(texto, error);
    FUZZ_CHECK(cliente.IsLoggedIn(), "a login answer logged out");
    if (ok) FUZZ_CHECK(!cliente.GetSessionId().IsEmpty() && error.IsEmpty(), "accepted without a session");
    if (!ok) FUZZ_CHECK(!error.IsEmpty() || cliente.GetSessionId().IsEmpty(), "refused without a reason");

    DString claro;
    MySarvikClient::DecryptAnswer(texto, claro);
    return 0;
}
