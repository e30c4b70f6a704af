// Feeds the track provider list reader: whatever the text, reading ends, and every icon file name that a
// provider gets stays in the icon folder with an extension from the picture list.
#include <cstdint>
#include <string>
#include <vector>

#include "base/known_folders.h"
#include "fuzz_support.h"
#include "online/track_upload.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<TProveedorTrack> proveedores;
    Lee_Proveedores_Track(std::string(reinterpret_cast<const char*>(data), size), proveedores);
    const std::string carpeta = std::string(TCarpetasConocidas::Ret_Path_Temp().c_str()) + "/trackproviders/";
    for (const TProveedorTrack& p : proveedores) {
        const std::string icono = Fichero_Icono_Proveedor(p).c_str();
        if (icono.empty()) continue;
        FUZZ_CHECK(icono.rfind(carpeta, 0) == 0, icono);
        const std::string nombre = icono.substr(carpeta.size());
        FUZZ_CHECK(nombre.find('/') == std::string::npos && nombre.find("..") == std::string::npos, icono);
        const std::string ext = nombre.substr(nombre.rfind('.') + 1);
        FUZZ_CHECK(ext == "png" || ext == "jpg" || ext == "gif" || ext == "bmp", icono);
        FUZZ_CHECK(Valor_Proveedor_Seguro(p.id) && Valor_Proveedor_Seguro(p.nombre), icono);
    }
    return 0;
}
