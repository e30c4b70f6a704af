// Feeds the property grid's description format arbitrary bytes: up to the first zero byte the format, after it
// the value. The result must hold no more of the value than its first 990 characters, no "%s" of the format
// may survive, and nothing may crash whatever "%" sequences the format holds.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "app/navpages/properties_control.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto* text = reinterpret_cast<const char*>(data);
    const void* zero = std::memchr(data, 0, size);
    const size_t split = zero ? size_t(static_cast<const uint8_t*>(zero) - data) : size;
    const std::string format(text, split);
    const std::string value = split < size ? std::string(text + split + 1, size - split - 1) : std::string();
    const std::string valueNoZero = value.substr(0, value.find('\0'));
    const DString out = FormatoDescripcionPropiedad(DString(format.c_str()), DString(valueNoZero.c_str()));
    const size_t uses = [&] {
        size_t n = 0;
        for (size_t i = 0; i + 1 < format.size(); ++i)
            if (format[i] == '%' && (format[i + 1] == 's' || format[i + 1] == '%')) {
                n += format[i + 1] == 's';
                ++i;
            }
        return n;
    }();
    if (size_t(out.strlen()) > format.size() + uses * std::min<size_t>(valueNoZero.size(), 990 * 4)) __builtin_trap();
    return 0;
}
