// The folder chooser: the tree down to the current folder, the visible folders, the volumes at the device
// root, going up, drops and the result. Folders are built in a temporary home whose "Storage Card" and "SD"
// folders are the volumes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/elements/list_box.h"
#include "app/pages/files/page_folder_chooser.h"
#include "base/known_folders.h"
#include "base/volumes.h"
#include "dialog_fixture.h"
#include "test_support/temp_folder.h"

namespace {

using namespace dialogtest;

// Builds one folder tree on the SD volume and leaves the other volume empty. The folders are made
// out of order, with "asia" in lower case, so the expected rows also check a sort that ignores
// case.
class FolderChooser : public Dialogs {
protected:
    void SetUp() override {
        Dialogs::SetUp();
        card = home.MakeFolder("Storage Card");
        sd = home.MakeFolder("SD");
        for (const char* f : {"SD/Maps/Europe/Alps", "SD/Maps/Europe/Pyrenees", "SD/Maps/asia", "SD/Tracks/2024",
                              "SD/Tracks/2025", "SD/Photos"})
            home.MakeFolder(f);
        const std::vector<std::string> volumenes{card, sd};
        SetVolumenesPrueba(&volumenes);
    }
    void TearDown() override {
        SetVolumenesPrueba(nullptr);
        Dialogs::TearDown();
    }
    // The second text is the list of visible folders, parted by semicolons; left empty, the
    // chooser shows the whole volume.
    TPageFolderOpen* Abre(const std::string& start, const std::string& visible = "") {
        return Dialogs::Abre<TPageFolderOpen>("TPageFolderOpen", {start, visible});
    }
    // Each row as its indentation in blanks and its text.
    static std::vector<std::string> Filas(TPageFolderOpen* p) {
        std::vector<std::string> out;
        // Two blanks per level, so "    Alps" is a row at level 2.
        for (int i = 0; i < p->lstItems->items.Count(); ++i)
            out.push_back(std::string(size_t(p->lstItems->items[i]->level) * 2, ' ') +
                          p->lstItems->items[i]->label.c_str());
        return out;
    }
    // An index of -1 means no selection and gives an empty text.
    std::string Seleccion(TPageFolderOpen* p) {
        const int i = p->lstItems->selectedIndex;
        return i >= 0 ? p->lstItems->items[i]->label.c_str() : "";
    }
    test_support::TempFolder home;
    std::string card, sd;
};

// Just the branch leading to the current folder is opened. Photos and Tracks stay closed beside
// it, and the volume itself has no row.
TEST_F(FolderChooser, TheBranchToTheCurrentFolderOpensWithItsSubfolders) {
    TPageFolderOpen* p = Abre(sd + "/Maps/Europe");
    EXPECT_EQ(Filas(p),
              (std::vector<std::string>{"Maps", "  asia", "  Europe", "    Alps", "    Pyrenees", "Photos", "Tracks"}));
    EXPECT_EQ(Seleccion(p), "Europe");
    // Unlike the file dialog, the chooser keeps its current folder with a slash at the end.
    EXPECT_EQ(std::string(p->currentFolder.c_str()), sd + "/Maps/Europe/");
    EXPECT_TRUE(p->btnOpenFolderParent->enabled);
    // Row 6 is Tracks. Choosing it rebuilds the tree around the new folder, so Maps closes and the
    // two years appear.
    p->lstItems->selectedIndex = 6;
    Envia(p, "listBoxElementSelected");
    EXPECT_EQ(Filas(p), (std::vector<std::string>{"Maps", "Photos", "Tracks", "  2024", "  2025"}));
    Envia(p, "ok");
    EXPECT_EQ(p->result, 1);
    EXPECT_EQ(std::string(p->GetAttribute("currentFolder").c_str()), sd + "/Tracks/");
}

TEST_F(FolderChooser, VisibleFoldersAreListedSideBySideAndBoundGoingUp) {
    // The visible folders get no rows of their own: the subfolders of Maps and then those of
    // Tracks follow at level 0, in the order of the list.
    TPageFolderOpen* p = Abre(sd + "/Tracks/", sd + "/Maps/;" + sd + "/Tracks");
    EXPECT_EQ(Filas(p), (std::vector<std::string>{"asia", "Europe", "2024", "2025"}));
    EXPECT_FALSE(p->btnOpenFolderParent->enabled);
    Envia(p, "openFolderParent");
    EXPECT_EQ(std::string(p->currentFolder.c_str()), sd + "/");
    EXPECT_TRUE(p->btnOpenFolderParent->enabled);
    EXPECT_EQ(Filas(p), (std::vector<std::string>{"asia", "Europe", "2024", "2025"}));

    // Europe lies below the visible folder Maps, so there is still room to go up and the button is
    // enabled.
    p = Abre(sd + "/Maps/Europe/", sd + "/Maps/");
    EXPECT_EQ(Filas(p), (std::vector<std::string>{"Alps", "Pyrenees"}));
    EXPECT_TRUE(p->btnOpenFolderParent->enabled);
}

TEST_F(FolderChooser, TheDeviceRootListsTheVolumes) {
    TPageFolderOpen* p = Abre(sd + "/");
    Envia(p, "openFolderParent");
    // Volumes come in the order they were registered, not sorted: "Storage Card" stands before
    // "SD".
    EXPECT_EQ(Filas(p), (std::vector<std::string>{"Storage Card", "SD"}));
    EXPECT_FALSE(p->btnOpenFolderParent->enabled);
    EXPECT_EQ(Seleccion(p), "Storage Card");
    EXPECT_STREQ(p->lblFolder->label.c_str(), "");
    p->lstItems->selectedIndex = 1;
    Envia(p, "listBoxElementSelected");
    EXPECT_EQ(Filas(p), (std::vector<std::string>{"Maps", "Photos", "Tracks"}));
    EXPECT_EQ(std::string(p->currentFolder.c_str()), sd + "/");
    // Either slash alone means the device root as a start folder.
    for (const char* raiz : {"\\", "/"}) {
        p = Abre(raiz);
        EXPECT_EQ(Filas(p), (std::vector<std::string>{"Storage Card", "SD"})) << raiz;
    }
}

TEST_F(FolderChooser, ASinglePathDroppedWithoutTextMovesTheChooser) {
    TPageFolderOpen* p = Abre(sd);
    // With the last argument true even an empty drop is accepted; with false the same empty drop
    // is refused further down.
    EXPECT_TRUE(p->OnDrop(0, 0, "", "", true));
    EXPECT_TRUE(p->OnDrop(0, 0, (sd + "/Photos").c_str(), "", false));
    EXPECT_EQ(std::string(p->currentFolder.c_str()), sd + "/Photos/");
    // Two paths, one per line, are refused, and the current folder stays at Photos.
    EXPECT_FALSE(p->OnDrop(0, 0, (sd + "/Maps\n" + sd + "/Tracks").c_str(), "", false));
    EXPECT_FALSE(p->OnDrop(0, 0, "", "", false));
    EXPECT_EQ(std::string(p->currentFolder.c_str()), sd + "/Photos/");
    // A path may also arrive in the fourth argument when the third is empty.
    EXPECT_TRUE(p->OnDrop(0, 0, "", (sd + "/Maps").c_str(), false));
    EXPECT_EQ(std::string(p->currentFolder.c_str()), sd + "/Maps/");
}

TEST_F(FolderChooser, FolderMacrosOfTheVisibleFoldersAreExpanded) {
    // The empty entry between the two semicolons is skipped, which leaves two folders and not
    // three.
    TPageFolderOpen* p = Abre(sd, "$(OrvandalData)/Zone;;" + sd + "/Maps");
    ASSERT_EQ(p->visibleFolders.size(), 2u);
    const std::string datos = TCarpetasConocidas::Ret_Path_AppData().c_str();
    std::string esperada = datos;
    // The data folder may or may not end in a slash, so one is added just where it is lacking
    // before "Zone/" is joined on.
    if (esperada.back() != '/') esperada += '/';
    EXPECT_EQ(std::string(p->visibleFolders[0].c_str()), esperada + "Zone/");
    EXPECT_EQ(std::string(p->visibleFolders[1].c_str()), sd + "/Maps/");
}

TEST_F(FolderChooser, AFolderThatCannotBeReadListsNothingBelowItsBranch) {
    // Neither Missing nor Deeper exists. The volume's folders are still listed, but no row matches
    // the current folder, so nothing is selected.
    TPageFolderOpen* p = Abre(sd + "/Missing/Deeper");
    EXPECT_EQ(Filas(p), (std::vector<std::string>{"Maps", "Photos", "Tracks"}));
    EXPECT_EQ(p->lstItems->selectedIndex, -1);
}

} // namespace
