// Feeds the zip member back end: the input is written as an archive, its directory is read into the
// process-wide cache (emptied before each input, so that a rewritten archive of the same size and time
// is never answered from the last one), and up to 16 members are opened through the buffered file.
// Checks that a member never reads past the size it declares and that a read after a seek gives the
// same bytes as the whole read from the start (direct and decompressing positions agree).
#include <string>
#include <vector>

#include "base/buffered_file.h"
#include "base/zip_member.h"
#include "fuzz_support.h"

namespace {

constexpr int kMaxMiembros = 16;
constexpr int32_t kTrozo = 4096;
constexpr int64_t kMaxBytes = 1 << 20; // bytes read of one member

// The member read from the start; false when it does not open.
bool LeeTodo(const std::string& ruta, std::string& bytes, int64_t& declarado) {
    TFicheroZVK f;
    if (!f.Abre(TStringNomFitx(ruta.c_str()), TFicheroZVK::kLee | TFicheroZVK::kBinario)) return false;
    declarado = f.FileSize64();
    bytes.clear();
    char buf[kTrozo];
    while (static_cast<int64_t>(bytes.size()) < kMaxBytes) {
        int32_t leidos = 0;
        const bool entero = f.LeeTokenBin(buf, kTrozo, nullptr, 0, &leidos);
        if (leidos > 0) bytes.append(buf, static_cast<size_t>(leidos));
        if (!entero || leidos <= 0) break;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Zip_Borra_Cache();
    const std::string archivo = fuzz::WriteFile("a.zip", {reinterpret_cast<const char*>(data), size});

    std::vector<std::string> miembros;
    int32_t index = 0;
    DString nombre;
    bool carpeta = false;
    while (static_cast<int>(miembros.size()) < kMaxMiembros &&
           Siguiente_En_Zip(TStringNomFitx(archivo.c_str()), index, nombre, carpeta)) {
        if (!carpeta) miembros.push_back(nombre.c_str());
    }

    for (const std::string& m : miembros) {
        const std::string ruta = archivo + "!/" + m;
        FUZZ_CHECK(Existe_En_Zip(TStringNomFitx(ruta.c_str())), ruta);
        std::string todo;
        int64_t declarado = 0;
        if (!LeeTodo(ruta, todo, declarado)) continue;
        FUZZ_CHECK(static_cast<int64_t>(todo.size()) <= declarado, "read past the declared size");

        // The same bytes after a seek into the middle, on a fresh opening.
        TFicheroZVK f;
        if (todo.size() < 2 || !f.Abre(TStringNomFitx(ruta.c_str()), TFicheroZVK::kLee | TFicheroZVK::kBinario))
            continue;
        const size_t mitad = todo.size() / 2;
        const int32_t n = static_cast<int32_t>(std::min<size_t>(todo.size() - mitad, kTrozo));
        std::string trozo(static_cast<size_t>(n), '\0');
        if (f.Posicionate64(static_cast<int64_t>(mitad)) && f.LeeBytes(trozo.data(), n))
            FUZZ_CHECK(trozo == todo.substr(mitad, static_cast<size_t>(n)), "a seek read other bytes");
    }
    return 0;
}
