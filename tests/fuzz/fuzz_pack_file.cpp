// Feeds the pack file reader: the input is written as a pack under the three extensions whose members
// sit on different back ends ("qskin" runtime stream, "bwpt" system file, "hmap" a file of its own);
// the index is read (OpenMainCacheFile), the member list taken, and up to 16 members opened through
// the buffered file with the registered reader. The list of open packs is emptied before each input,
// so that a pack rewritten under the same name is read afresh. Checks that an opened member holds
// exactly the bytes its record and index give.
#include <algorithm>
#include <string>

#include "base/buffered_file.h"
#include "base/pack_file.h"
#include "base/vectors.h"
#include "fuzz_support.h"

namespace {

constexpr size_t kMaxMiembros = 16;
constexpr int64_t kMaxBytes = 1 << 20;

uint64_t LE(const std::string& b, size_t at, int n) {
    uint64_t v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = (v << 8) | static_cast<uint8_t>(b[at + static_cast<size_t>(i)]);
    return v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TArchivoMultipleReadR registrado; // the reader the buffered files consult
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    for (const char* ext : {"qskin", "bwpt", "hmap"}) {
        TArchivoMultipleRead::DeleteGlobals();
        const std::string pack = fuzz::WriteFile(std::string("p.") + ext, bytes);
        VectorS<TStringNomFitx> lista;
        TFicheroZVK::GetMultipleFileList(TStringNomFitx(pack.c_str()), lista);

        TArchivoMultipleRead lector;
        DString error;
        if (!lector.OpenMainCacheFile(TStringNomFitx(pack.c_str()), error)) continue;
        FUZZ_CHECK(lector.Version() == TArchivoMultipleRead::kVersion, "a pack of another version opened");
        size_t vistos = 0;
        for (const auto& e : lector.Indice()) {
            if (++vistos > kMaxMiembros) break;
            // The member's name as its record gives it: the index keeps only the upper-case key.
            const size_t rec = static_cast<size_t>(e->offset);
            FUZZ_CHECK(rec + TArchivoMultipleRead::kRegistroFijo <= bytes.size(), "index entry past the end");
            const size_t d = static_cast<size_t>(LE(bytes, rec + 8, 4));
            if (d > bytes.size() - rec - TArchivoMultipleRead::kRegistroFijo) continue;
            const std::string nombre = bytes.substr(rec + TArchivoMultipleRead::kRegistroFijo, d);
            // Names the path syntax itself would take apart are left to the pack's own tests.
            if (nombre.empty() || nombre.find_first_of(std::string("!\0", 2)) != std::string::npos) continue;

            TFicheroZVK f;
            const std::string ruta = pack + "!/" + nombre;
            if (!f.Abre(TStringNomFitx(ruta.c_str()), TFicheroZVK::kLee | TFicheroZVK::kBinario)) continue;
            const int64_t n = f.FileSize64();
            FUZZ_CHECK(n == e->size, "member size differs from its index entry");
            const size_t inicio = rec + TArchivoMultipleRead::kRegistroFijo + d;
            FUZZ_CHECK(inicio + static_cast<size_t>(n) <= bytes.size(), "member past the end of the pack");
            const int32_t leer = static_cast<int32_t>(std::min<int64_t>(n, kMaxBytes));
            std::string miembro(static_cast<size_t>(leer), '\0');
            if (leer > 0) {
                FUZZ_CHECK(f.LeeBytes(miembro.data(), leer), "a member's bytes could not be read");
                FUZZ_CHECK(miembro == bytes.substr(inicio, static_cast<size_t>(leer)), "member holds other bytes");
            }
        }
    }
    TArchivoMultipleRead::DeleteGlobals();
    return 0;
}
