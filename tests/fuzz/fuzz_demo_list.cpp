// Feeds demonstration-data replies to the list and files readers: whatever the bytes, reading ends, a
// chosen kind comes from a numbered line, and no file that is kept names a path outside its folder.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "viewer/online_lists.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string texto(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> lineas = Lineas_Demo(texto);
    if (Comprueba_Lista_Demo(lineas) == 0) {
        for (size_t i = 1; i + 1 < lineas.size(); ++i)
            Texto_Entrada_Demo(lineas[i]);
        for (int i = -1; i < int(lineas.size()); ++i) {
            std::string tipo;
            if (Tipo_Elegido_Demo(texto, i, tipo) == 0) FUZZ_CHECK(!tipo.empty(), std::to_string(i));
        }
    }
    std::vector<TFicheroDemo> ficheros;
    std::string error;
    bool mala = false;
    if (Lee_Ficheros_Demo(texto, ficheros, error, mala) == 0) {
        for (const TFicheroDemo& f : ficheros) {
            std::string sub;
            if (Carpeta_Demo(f.ruta, sub) != TCarpetaDemo::kNinguna) {
                FUZZ_CHECK(sub.empty() || sub[0] != '/', sub);
                FUZZ_CHECK(("/" + sub + "/").find("/../") == std::string::npos, sub);
            }
            if (Nombre_Fichero_Demo_Valido(f.nombre))
                FUZZ_CHECK(f.nombre.find('/') == std::string::npos && f.nombre != "..", f.nombre);
        }
    }
    return 0;
}
