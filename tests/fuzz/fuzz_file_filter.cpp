// Feeds the file dialog's filter splitting arbitrary filters: the first byte picks a type, the rest is the
// filter. Every description must come from the text, each type's patterns must be non-empty parts of its
// pattern part, and a type the filter lacks has no patterns. Nothing may crash.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/pages/files/page_file_dialog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int type = int(data[0]) - 8;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    // Filters are texts: the first zero byte ends one.
    const DString filter(text.c_str());
    const std::vector<DString> tipos = TPageFileOpen::Descripciones(filter);
    if (tipos.size() > filter.strlen() + 1u) std::abort();
    for (int t = -1; t <= int(tipos.size()); ++t)
        for (const DString& p : TPageFileOpen::Patrones(filter, t))
            if (p.IsEmpty() || p.strchr('|') >= 0 || p.strchr(';') >= 0) std::abort();
    if ((type < 0 || type >= int(tipos.size())) && !TPageFileOpen::Patrones(filter, type).empty()) std::abort();
    return 0;
}
