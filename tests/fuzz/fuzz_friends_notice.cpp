// Feeds the friends-service notice page's reader of the notice address's answer. Checks that only an
// answer beginning with "STATUS=OK" counts, that the notice is the rest of the answer after one CR and one
// LF at most, and that it never grows past the page's limit.
#include <cstring>
#include <string>

#include "app/pages/online/page_advice_friends.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const TAvisoAmigos a = LeeAviso(reinterpret_cast<const char*>(data), int(size));
    const size_t head = std::strlen(TAvisoAmigos::kCabecera);
    const bool starts = size >= head && std::memcmp(data, TAvisoAmigos::kCabecera, head) == 0;
    FUZZ_CHECK(a.ok == starts, "status line misread");
    FUZZ_CHECK(a.text.strlen() <= TAvisoAmigos::kMaxAviso, "notice past the limit");
    if (a.ok) {
        const std::string rest(reinterpret_cast<const char*>(data) + head, size - head);
        FUZZ_CHECK(rest.find(a.text.c_str()) <= 2, "notice is not the rest of the answer");
    }
    return 0;
}
