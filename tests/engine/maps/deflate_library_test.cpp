// libdeflate, the fast inflater of the program's raster map cells, is loaded by the first cell read, not with
// the engine; without it the cells still inflate (through zlib) and the reason is told.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "graphics/dib.h"
#include "maps/raster_format.h"
#include "platform/on_demand_library.h"
#include "raster_file_writer.h"
#include "test_support/temp_folder.h"

namespace {

using namespace rasterfile;

// Set in the child process of TheInflaterMissingLeavesZlibAndTellsWhy, whose loader finds a library of
// another kind under libdeflate's name.
constexpr const char* kHijoSinDeflate = "ORVAN_TEST_DEFLATE_WRONG_LIBRARY";
constexpr uint8_t kValorCelda = 77;

// Each case runs in a process of its own (OWN_PROCESS in CMakeLists.txt): what the engine maps at load is what
// the program's loader maps before main.
class DeflateLibrary : public test_support::TempFolderTest {
protected:
    // Reads the one cell of a small map; the number of its pixels that do not hold the cell's value, or -1
    // when the read fails.
    int PixelesMalLeidos() {
        Fichero f;
        f.colores = Grises();
        f.ancho = f.alto = 8;
        f.capas.push_back({8, 8, 1, 1, {CeldaGris(8, 8, kValorCelda)}});
        test_support::Spit(P("m.rmap"), f.Escribe());
        TVisorOrvandalFormat r;
        DString error;
        if (!r.Abre(TStringNomFitx(P("m.rmap").c_str()), error, 1, nullptr, nullptr)) return -1;
        TDibIG dib;
        DString e;
        if (!r.LeeCelda(*r.capas[0], 0, 0, dib, e) || !dib.GetBits()) return -1;
        int mal = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                if (dib.GetBits()[y * dib.LineSizeBytes() + x] != kValorCelda) ++mal;
        return mal;
    }
};

TEST_F(DeflateLibrary, ComesWithTheFirstRasterCell) {
    if (std::getenv(kHijoSinDeflate))
        GTEST_SKIP() << "the child's case runs in TheInflaterMissingLeavesZlibAndTellsWhy";
    EXPECT_FALSE(orvan_platform::LibraryMapped("libdeflate")) << "libdeflate was mapped with the engine";
    EXPECT_EQ(PixelesMalLeidos(), 0);
    EXPECT_TRUE(orvan_platform::LibraryMapped("libdeflate"));
    EXPECT_EQ(InfladorRapidoRasterFormat(), "");
}

// The child's side: libdeflate's name leads to zlib, which has none of its functions.
TEST_F(DeflateLibrary, ChildWithoutTheInflater) {
    if (!std::getenv(kHijoSinDeflate)) GTEST_SKIP() << "runs as the child of TheInflaterMissingLeavesZlibAndTellsWhy";
    EXPECT_EQ(PixelesMalLeidos(), 0) << "the cell inflates through zlib";
    const std::string porque = InfladorRapidoRasterFormat();
    EXPECT_NE(porque.find("libdeflate_alloc_decompressor"), std::string::npos) << porque;
}

TEST_F(DeflateLibrary, TheInflaterMissingLeavesZlibAndTellsWhy) {
    if (std::getenv(kHijoSinDeflate)) GTEST_SKIP() << "the child's case runs in this one's parent";
    const std::string carpeta = P("libs");
    std::filesystem::create_directories(carpeta);
    std::filesystem::create_symlink(std::filesystem::canonical("/lib/x86_64-linux-gnu/libz.so.1"),
                                    carpeta + "/libdeflate.so.0");
    const std::string yo = std::filesystem::read_symlink("/proc/self/exe").string();
    std::vector<std::string> entorno;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("LD_LIBRARY_PATH=", 0) != 0 && std::string(*e).rfind("GTEST_", 0) != 0)
            entorno.emplace_back(*e);
    entorno.push_back("LD_LIBRARY_PATH=" + carpeta);
    entorno.push_back(std::string(kHijoSinDeflate) + "=1");
    std::vector<std::string> args = {yo, "--gtest_filter=DeflateLibrary.ChildWithoutTheInflater"};
    auto punteros = [](std::vector<std::string>& v) {
        std::vector<char*> p;
        for (std::string& x : v)
            p.push_back(x.data());
        p.push_back(nullptr);
        return p;
    };
    std::vector<char*> argv = punteros(args), envp = punteros(entorno);
    pid_t hijo = -1;
    ASSERT_EQ(posix_spawn(&hijo, yo.c_str(), nullptr, nullptr, argv.data(), envp.data()), 0);
    int estado = 0;
    ASSERT_EQ(waitpid(hijo, &estado, 0), hijo);
    ASSERT_TRUE(WIFEXITED(estado));
    EXPECT_EQ(WEXITSTATUS(estado), 0) << "the child's checks failed: see its output above";
}

} // namespace
