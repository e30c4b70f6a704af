// Feeds the whole-archive work of the zip utilities: listing, walking, searching, extracting one member
// to a file and to memory, and extracting everything (Desenzipa_Todo) into a folder three levels below
// the scratch folder. Checks that every file extracted lies inside the target folder and that nothing
// appears beside it (a member named "../x" or "/x" must not escape).
#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/progress_monitor.h"
#include "base/vectors.h"
#include "base/zip_member.h"
#include "base/zip_utils.h"
#include "fuzz_support.h"

namespace fs = std::filesystem;

namespace {

void Nada(void*, const char*, const char*, int32_t, const uint8_t*) {}

// Every file below root that is not below allowed, nor one of the files the target writes itself.
std::string Intruso(const std::string& root, const std::string& allowed, const std::string& archivo) {
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::string p = e.path().string();
        if (e.is_directory()) continue;
        if (p == archivo || fuzz::IsInside(p, allowed)) continue;
        return p;
    }
    return {};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Zip_Borra_Cache();
    const std::string zona = fuzz::FreshFolder("extract");
    const std::string archivo = fuzz::WriteFile("extract/a.zip", {reinterpret_cast<const char*>(data), size});
    const std::string destino = zona + "/d1/d2/out";
    fs::create_directories(destino);
    const std::string uno = zona + "/d1/d2/out/one";

    VectorS<DString> nombres;
    Lista_Zip(archivo.c_str(), nombres);
    Recorre_Zip(archivo.c_str(), nullptr, Nada);
    Busca_Texto_En_Zip(archivo.c_str(), "txt", "a");
    Extrae_Fichero_Zip(archivo.c_str(), "missing", uno.c_str(), true);
    int32_t len = 0;
    if (nombres.Count() > 0) {
        const std::string miembro = archivo + "!/" + nombres[0]->c_str();
        uint8_t* bytes = Lee_Fichero_Zip_A_Memoria(miembro.c_str(), false, len);
        if (bytes) Libera_Memoria(bytes);
    }

    TMonitorProc monitor;
    DString error;
    VectorS<TStringNomFitx> ficheros;
    Desenzipa_Todo(archivo.c_str(), destino.c_str(), error, &monitor, &ficheros);
    for (int i = 0; i < ficheros.Count(); ++i)
        FUZZ_CHECK(fuzz::IsInside(ficheros[i]->c_str(), destino), ficheros[i]->c_str());
    const std::string fuera = Intruso(zona, destino, archivo);
    FUZZ_CHECK(fuera.empty(), fuera);
    return 0;
}
