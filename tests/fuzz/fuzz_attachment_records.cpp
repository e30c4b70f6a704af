// Feeds attachment lines and GPX extension elements as the track, IGC and waypoint readers hand them
// over: every line of the input to the line reader, then the input as one extension element read from a
// file with its delayed load. Checks that a record read and written again reads back to the same text.
#include <string>

#include "base/buffered_file.h"
#include "fuzz_support.h"
#include "model/elements/attachments.h"
#include "model/fields/field_values.h"
#include "model/elements/gpx_extensions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    TContenedor c(nullptr);
    size_t a = 0;
    while (a <= bytes.size()) {
        size_t b = bytes.find('\n', a);
        if (b == std::string::npos) b = bytes.size();
        const std::string linea = bytes.substr(a, b - a);
        if (linea.find('\0') == std::string::npos) c.Lee_Linea_IGC(linea.c_str());
        a = b + 1;
    }
    for (int i = 0; i < c.Count(); ++i) {
        DString uno, dos;
        c[i]->Texto_Registro(uno, "");
        TContenedor d(nullptr);
        d.Lee_Registro(uno.c_str());
        d[0]->Texto_Registro(dos, "");
        FUZZ_CHECK(uno.Strcmp(dos.c_str()) == 0, "a written record reads back differently");
    }
    const std::string path = fuzz::WriteFile("ext.gpx", bytes);
    TFicheroZVK f;
    if (f.Abre(path.c_str(), TFicheroZVK::kLee | TFicheroZVK::kTexto)) {
        DString error, icono;
        if (!c.Lee_Extension(f, error, icono)) FUZZ_CHECK(!error.IsEmpty(), "a failed extension gave no error");
        c.Carga_Extensiones();
        c.Lista_Extensiones();
    }
    return 0;
}
