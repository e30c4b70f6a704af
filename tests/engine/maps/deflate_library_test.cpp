// libdeflate, the fast inflater of the program's raster map cells, is loaded by the first cell read, not with
// the engine; without it the cells still inflate (through zlib) and the reason is told.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "graphics/dib.h"
#include "maps/raster_format.h"
#include "platform/on_demand_library.h"
#include "raster_file_writer.h"
#include "test_support/temp_folder.h"
#include "test_support/wrong_library_child.h"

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
    EXPECT_EQ(test_support::RunChildWithWrongLibrary(P("libs"), "libdeflate.so.0", kHijoSinDeflate,
                                                     "DeflateLibrary.ChildWithoutTheInflater"),
              0)
        << "the child's checks failed: see its output above";
}

} // namespace
