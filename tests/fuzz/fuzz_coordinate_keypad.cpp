// Feeds the coordinate keypad's recogniser arbitrary value texts: the form, the words, the text composed from
// the words as the fields would hold them, and the checks. The form must be 0 to 4, no word may be empty or
// hold a separator, and a composed text of forms 0 to 3 must hold the hemisphere at its end. Nothing may crash.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/pages/dialogs/page_coordinates_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string value(reinterpret_cast<const char*>(data), size);
    const int format = TPageCoordinatesInputBox::Formato(value);
    if (format < 0 || format > 4) std::abort();
    const std::vector<std::string> words = TPageCoordinatesInputBox::Palabras(value);
    for (const std::string& w : words)
        if (w.empty() || w.find_first_of(" '.@\"") != std::string::npos) std::abort();
    std::string campos[5];
    // The words go to the angle fields in order (forms 0 to 3) or the first to the number field (form 4).
    if (format == 4 && !words.empty()) campos[0] = words[0];
    for (size_t i = 0; format < 4 && i < 4 && i < words.size(); ++i)
        campos[i + 1] = words[i];
    const std::string h = words.empty() ? std::string() : words.back();
    const std::string text = TPageCoordinatesInputBox::Componer(format, campos, h, "\xC2\xBA");
    if (format < 4 && (text.size() < h.size() || text.compare(text.size() - h.size(), h.size(), h) != 0)) std::abort();
    TPageCoordinatesInputBox::Comprueba(format, campos, h);
    return 0;
}
