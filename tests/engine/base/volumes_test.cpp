// The device's volumes: the table a test gives, the volume holding a path (the deepest when they nest), the
// folder above with the device root above every volume, and a path's components below its volume.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/volumes.h"
#include "test_support/temp_folder.h"

namespace {

class Volumes : public test_support::TempFolderTest {
protected:
    void SetUp() override {
        card = folder.MakeFolder("Storage Card");
        nested = folder.MakeFolder("Storage Card/Inner");
        // Two real folders, one inside the other, plus a path that does not exist and the first
        // folder again with a trailing slash. Only the first two may come out as volumes.
        const std::vector<std::string> v{card, nested, folder.Path("missing"), card + "/"};
        SetVolumenesPrueba(&v);
    }
    // The table is not part of the fixture, so it has to be withdrawn here or later tests would
    // still get it.
    void TearDown() override { SetVolumenesPrueba(nullptr); }
    std::string card, nested;
};

TEST_F(Volumes, OnlyExistingFoldersAreVolumesEachOnceNamedByTheirFolder) {
    const std::vector<TVolumen> v = Volumenes();
    ASSERT_EQ(v.size(), 2u);
    EXPECT_STREQ(v[0].nombre.c_str(), "Storage Card");
    EXPECT_EQ(std::string(v[0].ruta.c_str()), card);
    EXPECT_STREQ(v[1].nombre.c_str(), "Inner");
}

TEST_F(Volumes, APathBelongsToTheDeepestVolumeHoldingIt) {
    struct Caso {
        std::string path;
        const char* volume; // "" none
    };
    // The "Extra" case begins with the same text as the card but is a different folder, so a match
    // must end at a path separator. A path equal to the volume, with or without a final slash,
    // belongs to it.
    const Caso casos[] = {
        {card + "/Maps/Europe", "Storage Card"},
        {card, "Storage Card"},
        {card + "/", "Storage Card"},
        {nested + "/x", "Inner"},
        {card + "Extra/x", ""},
        {"/usr/share", ""},
        {"\\", ""},
        {"", ""},
    };
    for (const Caso& c : casos) {
        TVolumen v;
        const bool found = VolumenDe(TStringNomFitx(c.path.c_str()), v);
        EXPECT_EQ(found, *c.volume != 0) << c.path;
        if (found) {
            EXPECT_STREQ(v.nombre.c_str(), c.volume) << c.path;
        }
    }
}

TEST_F(Volumes, TheDeviceRootStandsAboveEveryVolumeAndTheFileSystemsRoot) {
    struct Caso {
        std::string folder, above;
    };
    // Going up from a volume leads to the device root, not to the folder containing it on disk.
    // This holds even for the nested volume, which lies inside the card. Ordinary results keep a
    // final slash.
    const Caso casos[] = {
        {card + "/Maps/Europe/", card + "/Maps/"},
        {card + "/Maps", card + "/"},
        {card, "\\"},
        {card + "/", "\\"},
        {nested, "\\"},
        {"/usr", "\\"},
        {"/", "\\"},
        {"\\", "\\"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(std::string(CarpetaSuperior(TStringNomFitx(c.folder.c_str())).c_str()), c.above) << c.folder;
    EXPECT_TRUE(EsRaizDispositivo(TStringNomFitx("/")));
    EXPECT_TRUE(EsRaizDispositivo(TStringNomFitx("\\")));
    EXPECT_FALSE(EsRaizDispositivo(TStringNomFitx("/usr")));
}

TEST_F(Volumes, ComponentsStartAtTheVolume) {
    auto texts = [](const std::string& p) {
        std::vector<std::string> out;
        for (const DString& d : ComponentesVolumen(TStringNomFitx(p.c_str())))
            out.emplace_back(d.c_str());
        return out;
    };
    // The volume's whole path is the first component, however many folders it has. Outside a
    // volume the first component keeps its leading slash, a doubled slash adds nothing, and the
    // device root has no components.
    EXPECT_EQ(texts(card + "/Maps/Europe/"), (std::vector<std::string>{card, "Maps", "Europe"}));
    EXPECT_EQ(texts(card), (std::vector<std::string>{card}));
    EXPECT_EQ(texts("/usr/share//x"), (std::vector<std::string>{"/usr", "share", "x"}));
    EXPECT_TRUE(texts("\\").empty());
}

} // namespace
