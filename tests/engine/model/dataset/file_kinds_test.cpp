/*
 * Checks how a file name, a kind already known and a hint are turned into an element kind. The
 * extension decides first, the hint settles the extensions that fit several kinds, and the disk is
 * consulted for folders unless the last argument is true.
 */
#include "model/dataset/file_kinds.h"

#include <gtest/gtest.h>

#include <string>

#include "model/interfaces/element_types.h"
#include "platform/file_system.h"
#include "test_support/temp_folder.h"

namespace {

using namespace test_support;

// The hint matters for "txt": 0 gives a track, 4 a waypoint list and 2 a text, whereas "x.plt"
// stays a track even with hint 4. Letter case and blanks around the extension are ignored, and an
// unknown or absent extension gives -1.
TEST(FileKinds, ByExtensionAndHint) {
    struct Caso {
        const char* nombre;
        int hint;
        int tipo;
    } casos[] = {
        {"a/route.gpx ", 1, OBJ_FICHERO_GPX},
        {"a/route.GPX", 1, OBJ_FICHERO_GPX},
        {"a/route.\tgpx", 0, OBJ_TRACK},
        {"notes.txt", 0, OBJ_TRACK},
        {"notes.txt", 4, OBJ_LISTA_BALIZAS},
        {"notes.txt", 2, OBJ_TEXTO},
        {"x.wpt", 0, OBJ_LISTA_BALIZAS},
        {"x.plt", 4, OBJ_TRACK},
        {"x.kap", 0, OBJ_MAPA},
        {"x.rte", 0, OBJ_RUTA},
        {"x.xcjt", 0, OBJ_ESPACIO_TRABAJO},
        {"x.kmz", 0, OBJ_FICHERO_GPX},
        {"x.zna", 0, OBJ_ZONA},
        {"x.qdem", 0, OBJ_RELIEVE},
        {"x.mov", 0, OBJ_VIDEO},
        {"x.ogg", 0, OBJ_SONIDO},
        {"x.pol", 0, OBJ_POLAR},
        {"x.wrl", 0, OBJ_MODELO_3D},
        {"x.rds", 0, OBJ_RADARES},
        {"x.ovs", 0, OBJ_VISTA_OVS},
        {"x.png", 0, OBJ_FOTO},
        {"x.unknown", 0, -1},
        {"no_extension", 0, -1},
        {"", 0, -1},
        {"x.", 0, -1},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(FileKindByExtension(TStringNomFitx(c.nombre), -1, c.hint, true), c.tipo)
            << "'" << c.nombre << "' hint " << c.hint;
}

TEST(FileKinds, KnownKindIsReturnedUnread) {
    EXPECT_EQ(FileKindByExtension(TStringNomFitx("x.gpx"), OBJ_MAPA, 0, false), OBJ_MAPA);
}

TEST(FileKinds, FoldersArePhotoFoldersAfterTheImageTest) {
    // Both paths are folders. "x.jpg" is still a photo because its extension is tested first;
    // "pictures" has none, so the disk is asked, and with the last argument true it stays unknown.
    TempFolder t;
    std::string jpg = t.Path("x.jpg"), plain = t.Path("pictures");
    ASSERT_TRUE(orvan_platform::MakeFolders(jpg.c_str()));
    ASSERT_TRUE(orvan_platform::MakeFolders(plain.c_str()));
    EXPECT_EQ(FileKindByExtension(TStringNomFitx(jpg.c_str()), -1, 0, false), OBJ_FOTO);
    EXPECT_EQ(FileKindByExtension(TStringNomFitx(plain.c_str()), -1, 0, false), OBJ_CARPETA_FOTOS);
    EXPECT_EQ(FileKindByExtension(TStringNomFitx(plain.c_str()), -1, 0, true), -1);
}

} // namespace
