// The file dialog: the request record it answers, the listing (order, types, volumes), browsing above the
// start folders, opening and saving with their questions, the modal and non-modal answers, and bad filters and
// folders. Folders are built in a temporary home whose "Storage Card" and "SD" folders are the volumes.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/elements/combo_box.h"
#include "app/elements/list_box.h"
#include "app/elements/text_box.h"
#include "app/pages/files/page_file_dialog.h"
#include "base/volumes.h"
#include "dialog_fixture.h"
#include "test_support/temp_folder.h"

namespace {

using namespace dialogtest;
namespace fs = std::filesystem;

// One answer as the engine's callback receives it when a request does not wait. A null file name
// is stored as an empty string.
struct Respuesta {
    int accepted;
    std::string file;
    int type;
};
// The list is a function-local static because the callback that fills it captures nothing. It
// outlives the single test, so SetUp has to empty it.
std::vector<Respuesta>& Respuestas() {
    static std::vector<Respuesta> r;
    return r;
}

// Gives each test its own temporary home with two volumes, a callback that records answers, and
// helpers that act on the page's controls directly. Setting a control sends no command by itself:
// a test prepares the controls and then sends the command with Envia.
class FileDialog : public Dialogs {
protected:
    void SetUp() override {
        Dialogs::SetUp();
        card = home.MakeFolder("Storage Card");
        sd = home.MakeFolder("SD");
        const std::vector<std::string> volumenes{card, sd};
        SetVolumenesPrueba(&volumenes);
        Respuestas().clear();
        // The file name may come as null, and building a std::string from null is undefined, so it
        // is turned into "" first.
        SetEndFileOpen([](TSarvikApp&, int a, const char* f, int t) { Respuestas().push_back({a, f ? f : "", t}); });
    }
    // The callback and the test volumes are withdrawn before the base class tears down, the
    // reverse of SetUp, so that neither is left set for the next test.
    void TearDown() override {
        SetEndFileOpen(nullptr);
        SetVolumenesPrueba(nullptr);
        Dialogs::TearDown();
    }
    // The page receives the record's address as its single argument. With Abre(*Peticion(...)) the
    // record is gone at the end of that statement; a test that changes the record, reads it back
    // or opens it twice has to hold the pointer itself.
    TPageFileOpen* Abre(const TOpenFileNameOrvan& r) {
        return Dialogs::Abre<TPageFileOpen>("TPageFileOpen", {static_cast<const void*>(&r)});
    }
    // The record holds the engine's type table, which is not copied: each request is made on the heap.
    static std::unique_ptr<TOpenFileNameOrvan>
    Peticion(const std::string& folders, const char* filter = "All files|*.*", int mode = 0, const char* file = "") {
        // Fields not set here keep the record's own defaults: sincrono false, so the answer goes
        // to the callback, tipo 0 and solo_carpeta true. In these tests mode 0 opens a file and
        // mode 3 saves one.
        auto r = std::make_unique<TOpenFileNameOrvan>();
        r->carpeta = folders.c_str();
        r->filtro = filter;
        r->modo = mode;
        r->nombre = file;
        r->titulo = "Open";
        return r;
    }
    // Labels in the order shown, with the ".." row included, so a file list normally starts at
    // index 1.
    static std::vector<std::string> Filas(TPageFileOpen* p) {
        std::vector<std::string> out;
        for (int i = 0; i < p->lstElements->items.Count(); ++i)
            out.push_back(p->lstElements->items[i]->label.c_str());
        return out;
    }
    // Looks the row up by its full label, so a folder below a volume needs its prefix, as in "[SD]
    // Closed". A missing label is a non-fatal failure that leaves the old selection, and the test
    // runs on.
    static void Selecciona(TPageFileOpen* p, const std::string& label) {
        for (int i = 0; i < p->lstElements->items.Count(); ++i)
            if (label == p->lstElements->items[i]->label.c_str()) {
                p->lstElements->selectedIndex = i;
                return;
            }
        ADD_FAILURE() << "no row " << label;
    }
    // Replaces the text without telling the page that the name was edited; that takes a separate
    // "fileNameChangedAndLeaved".
    static void Teclea(TPageFileOpen* p, const char* text) { p->txtFile->value = text; }
    static void Toca(const std::string& path) { test_support::Spit(path, "x"); }

    test_support::TempFolder home;
    std::string card, sd;
};

// Pins the layout as well as the defaults: moving, widening or reordering one of these fields
// fails here.
TEST_F(FileDialog, TheRecordKeepsItsLeadingFieldsInOrderAndStartsClear) {
    TOpenFileNameOrvan r;
    // The members have different types, so their addresses are compared as plain char pointers.
    const char* campos[] = {reinterpret_cast<const char*>(&r.sincrono),
                            reinterpret_cast<const char*>(&r.aceptado),
                            reinterpret_cast<const char*>(&r.modo),
                            reinterpret_cast<const char*>(&r.nombre),
                            reinterpret_cast<const char*>(&r.titulo),
                            reinterpret_cast<const char*>(&r.carpeta),
                            reinterpret_cast<const char*>(&r.filtro),
                            reinterpret_cast<const char*>(&r.carpetas_tipo),
                            reinterpret_cast<const char*>(&r.tipo),
                            reinterpret_cast<const char*>(&r.filtro_lista),
                            reinterpret_cast<const char*>(&r.contexto_filtro),
                            reinterpret_cast<const char*>(&r.solo_carpeta)};
    // The printed index is that of the later field of the pair: a failure at 3 means nombre does
    // not lie after modo.
    for (size_t i = 1; i < sizeof campos / sizeof campos[0]; ++i)
        EXPECT_LT(campos[i - 1], campos[i]) << i;
    static_assert(sizeof r.sincrono == 1 && sizeof r.aceptado == 1 && sizeof r.solo_carpeta == 1);
    static_assert(sizeof r.modo == 4 && sizeof r.tipo == 4);
    EXPECT_FALSE(r.sincrono);
    EXPECT_FALSE(r.aceptado);
    EXPECT_EQ(r.modo, 0);
    EXPECT_EQ(r.tipo, 0);
    EXPECT_EQ(r.filtro_lista, nullptr);
    EXPECT_EQ(r.contexto_filtro, nullptr);
    // The one flag that starts set. A request that may browse above its start folders must clear
    // it.
    EXPECT_TRUE(r.solo_carpeta);
}

// Takes the expected order from the system's own ls and sort instead of a list written by hand, so
// the page's comparison is checked against an independent one.
TEST_F(FileDialog, TheListingHasTheParentFirstThenOneCaseInsensitiveOrderAsLsAndSort) {
    const std::string f = home.MakeFolder("SD/Mixed");
    const char* nombres[] = {"beta.gpx", "Alpha", "alpha two.txt", "Zulu-1.plt", "zulu", "10 km.trk", "2nd.gpx",
                             ".hidden", "a.b.c", "B folder", "-dash", " lead",
                             // Names equal but for case come in byte order, as sort -f breaks its ties.
                             "walk.gpx", "Walk.gpx", "WALK.gpx"};
    for (const char* n : nombres)
        Toca(f + "/" + n);
    // Two folders whose names fall between those of the files, to show that folders are not
    // grouped ahead of them.
    fs::create_directory(f + "/Camp");
    fs::create_directory(f + "/delta");
    TPageFileOpen* p = Abre(*Peticion(f));
    ASSERT_NE(p, nullptr);
    std::vector<std::string> esperadas{".."};
    // ls -A keeps ".hidden" but leaves out "." and "..", which is why ".." is put in by hand.
    // LC_ALL=C makes the result independent of the machine's language, and the quotes keep the
    // path as one word for the shell.
    FILE* ls = popen(("cd '" + f + "' && LC_ALL=C ls -A | LC_ALL=C sort -f").c_str(), "r");
    ASSERT_NE(ls, nullptr);
    char linea[512];
    while (std::fgets(linea, sizeof linea, ls)) {
        std::string l(linea);
        // fgets keeps the line end, which is no part of the name.
        if (!l.empty() && l.back() == '\n') l.pop_back();
        esperadas.push_back(l);
    }
    pclose(ls);
    // 15 files, 2 folders and ".." make 18. The count also catches a failed command and a file
    // system that ignores case, where the three spellings of walk.gpx would be a single file.
    ASSERT_EQ(esperadas.size(), sizeof nombres / sizeof nombres[0] + 3);
    // Folders below a volume carry its name in front.
    for (std::string& e : esperadas)
        if (e == "Camp" || e == "delta") e = "[SD] " + e;
    // The prefix went on after sorting, so "[SD] Camp" is expected between "beta.gpx" and "delta",
    // where the bare name belongs. The three equal names come as WALK, Walk, walk, since capitals
    // have the lower byte values.
    EXPECT_EQ(Filas(p), esperadas);
    EXPECT_EQ(p->lstElements->selectedIndex, 0);
    EXPECT_TRUE(p->btnOpenFolderParent->enabled);
}

// One filter string, the type asked for and the rows it must give.
struct CasoTipos {
    const char* filter;
    int type; // as the engine numbers it: 1 the first
    std::vector<std::string> rows;
};

TEST_F(FileDialog, ATypeListsTheFilesOfItsPatternsInAnyCase) {
    const std::string f = home.MakeFolder("SD/Tracks");
    // The extensions mix upper and lower case, and "d" has none, so it appears under *.* alone.
    for (const char* n : {"a.trk", "b.PLT", "c.gpx", "d", "e.Trk"})
        Toca(f + "/" + n);
    const CasoTipos casos[] = {
        {"Tracks|*.trk;*.plt|All files|*.*", 1, {"..", "a.trk", "b.PLT", "e.Trk"}},
        {"Tracks|*.trk;*.plt|All files|*.*", 2, {"..", "a.trk", "b.PLT", "c.gpx", "d", "e.Trk"}},
        // Beyond the descriptions: the first.
        {"Tracks|*.trk;*.plt|All files|*.*", 7, {"..", "a.trk", "b.PLT", "e.Trk"}},
        {"Tracks|*.trk;*.plt|All files|*.*", -3, {"..", "a.trk", "b.PLT", "e.Trk"}},
        // A last description without its patterns lists no files (and does not fail).
        {"GPX|*.gpx|Broken", 2, {".."}},
        {"A|*.a|B", 2, {".."}},
        {"|", 1, {".."}},
        {"", 0, {".."}},
    };
    // A number outside the list falls back to the first type, so 7 and -3 show the tracks. A
    // number inside it is kept even when its patterns are missing: type 2 of "GPX|*.gpx|Broken"
    // exists, and therefore lists just "..".
    for (const CasoTipos& c : casos) {
        auto pr = Peticion(f, c.filter);
        TOpenFileNameOrvan& r = *pr;
        r.tipo = c.type;
        TPageFileOpen* p = Abre(r);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(Filas(p), c.rows) << c.filter << " " << c.type;
        // Close marks the page and CloseMarkedPages removes it, so that the next case does not
        // open on top of this one.
        p->Close(0);
        engine->CloseMarkedPages(false);
    }
}

TEST_F(FileDialog, ChangingTheTypeMovesToItsFoldersUnlessTheCurrentFolderLiesInsideOrTheyAreEmpty) {
    const std::string a = home.MakeFolder("SD/A"), b = home.MakeFolder("SD/B");
    auto pr = Peticion(a, "One|*.*|Two|*.*|Three|*.*");
    TOpenFileNameOrvan& r = *pr;
    // One entry per type, parted by bars in the same order as the filter: the first type has
    // folder a, the second b and the third an empty entry.
    r.carpetas_tipo = (a + "|" + b + "||").c_str();
    TPageFileOpen* p = Abre(r);
    // Setting the index does not stand for the user's choice by itself; the command after it makes
    // the page act on the new type.
    p->cbbFileType->SetSelectedIndex(1);
    Envia(p, "fileTypeChanged");
    EXPECT_EQ(std::string(p->currentFolder.c_str()), b);
    p->cbbFileType->SetSelectedIndex(0);
    Envia(p, "fileTypeChanged");
    EXPECT_EQ(std::string(p->currentFolder.c_str()), a);
    // The third type has no folder of its own, so the page stays in a, where the previous change
    // left it, and ends with no start folders.
    p->cbbFileType->SetSelectedIndex(2);
    Envia(p, "fileTypeChanged");
    EXPECT_EQ(std::string(p->currentFolder.c_str()), a);
    EXPECT_TRUE(p->roots.empty());
}

TEST_F(FileDialog, FoldersBelowAVolumeShowItsNameAndTheVolumesTheirOwn) {
    home.MakeFolder("Storage Card/Maps/Europe");
    auto pr = Peticion(card + "/Maps");
    TOpenFileNameOrvan& r = *pr;
    // With the flag cleared, going up passes the start folder: from Maps to the volume, and from
    // there to the device root with its two volumes.
    r.solo_carpeta = false;
    TPageFileOpen* p = Abre(r);
    EXPECT_EQ(Filas(p), (std::vector<std::string>{"..", "[Storage Card] Europe"}));
    Envia(p, "openFolderParent");
    EXPECT_EQ(Filas(p), (std::vector<std::string>{"..", "[Storage Card] Maps"}));
    Envia(p, "openFolderParent");
    EXPECT_EQ(Filas(p), (std::vector<std::string>{"Storage Card", "SD"}));
    EXPECT_FALSE(p->btnOpenFolderParent->enabled);
    // The device root stays where it is.
    Envia(p, "openFolderParent");
    EXPECT_EQ(Filas(p), (std::vector<std::string>{"Storage Card", "SD"}));
    // "ok" enters the selected row, here the first one, so this also shows that the device root
    // selects "Storage Card" after being listed.
    Envia(p, "ok");
    EXPECT_EQ(std::string(p->currentFolder.c_str()), card);
    EXPECT_EQ(Filas(p), (std::vector<std::string>{"..", "[Storage Card] Maps"}));
}

TEST_F(FileDialog, NeverShowingOtherFoldersListsTheStartFoldersAboveThem) {
    const std::string maps = home.MakeFolder("Storage Card/Maps");
    Toca(sd + "/route.gpx");
    // Start folders are parted by semicolons and may end in a slash; currentFolder later comes
    // back without it.
    auto pr = Peticion(maps + "/;" + sd + "/");
    TOpenFileNameOrvan& r = *pr;
    ASSERT_TRUE(r.solo_carpeta);
    TPageFileOpen* p = Abre(r);
    // Going up from Maps leads to the list of start folders and not to the volume that contains
    // it. That list has no ".." row, and a second step up leaves the page there.
    Envia(p, "openFolderParent");
    EXPECT_TRUE(p->atRootList);
    EXPECT_EQ(Filas(p), (std::vector<std::string>{"[Storage Card] Maps", "SD"}));
    Envia(p, "openFolderParent");
    EXPECT_TRUE(p->atRootList);
    // Row 1 is SD, a volume itself and so without a prefix. Entering it leaves the root list and
    // brings the ".." row back.
    p->lstElements->selectedIndex = 1;
    Envia(p, "ok");
    EXPECT_FALSE(p->atRootList);
    EXPECT_EQ(std::string(p->currentFolder.c_str()), sd);
    EXPECT_EQ(Filas(p), (std::vector<std::string>{"..", "route.gpx"}));
}

TEST_F(FileDialog, OkOnAFileOpensItAtOnceAndAMissingTypedFileIsReported) {
    Toca(sd + "/walk.gpx");
    auto pr = Peticion(sd, "GPX|*.gpx", 0);
    TOpenFileNameOrvan& r = *pr;
    r.tipo = 1;
    TPageFileOpen* p = Abre(r);
    Selecciona(p, "walk.gpx");
    Envia(p, "ok");
    EXPECT_TRUE(p->closing);
    ASSERT_EQ(Respuestas().size(), 1u);
    EXPECT_EQ(Respuestas()[0].accepted, 1);
    EXPECT_EQ(Respuestas()[0].file, sd + "/walk.gpx");
    EXPECT_EQ(Respuestas()[0].type, 1);
    // The answered page is only marked as closing; it is removed before the same record opens a
    // second one.
    engine->CloseMarkedPages(false);

    p = Abre(r);
    // "ok2" goes by the typed name, where "ok" goes by the selected row. The file does not exist,
    // so a message box opens above the dialog, which stays open and gives no second answer.
    Teclea(p, "missing.gpx");
    Envia(p, "ok2");
    EXPECT_FALSE(p->closing);
    auto* box = dynamic_cast<TPageMessageBox*>(engine->TopPage());
    ASSERT_NE(box, nullptr);
    EXPECT_NE(std::string(box->message.c_str()).find("missing.gpx"), std::string::npos) << box->message.c_str();
    EXPECT_EQ(Respuestas().size(), 1u);
}

TEST_F(FileDialog, CancelAnswersTheEngineOnceWithNothing) {
    TPageFileOpen* p = Abre(*Peticion(sd));
    // The page still exists between its closing and CloseMarkedPages, so further commands can
    // reach it. The second cancel and the "ok2" must not produce another answer.
    Envia(p, "cancel");
    Envia(p, "cancel");
    Envia(p, "ok2");
    engine->CloseMarkedPages(false);
    ASSERT_EQ(Respuestas().size(), 1u);
    EXPECT_EQ(Respuestas()[0].accepted, 0);
    EXPECT_EQ(Respuestas()[0].file, "");
    EXPECT_EQ(Respuestas()[0].type, 0);
    EXPECT_FALSE(EnPila(p));
}

TEST_F(FileDialog, SavingAddsTheTypesExtensionAndAsksBeforeOverwriting) {
    // Type 1 is "GPX|*.gpx", so the bare name "walk" is answered as "walk.gpx".
    auto pr = Peticion(sd, "GPX|*.gpx|Tracks|*.trk", 3, "walk");
    TOpenFileNameOrvan& r = *pr;
    r.tipo = 1;
    TPageFileOpen* p = Abre(r);
    EXPECT_STREQ(p->txtFile->value.c_str(), "walk");
    Envia(p, "ok2");
    EXPECT_TRUE(p->closing);
    ASSERT_EQ(Respuestas().size(), 1u);
    EXPECT_EQ(Respuestas()[0].file, sd + "/walk.gpx");
    engine->CloseMarkedPages(false);

    // The dialog answers with a path and creates no file, so the first save left nothing behind.
    // The file is made here to bring up the question.
    Toca(sd + "/walk.gpx");
    p = Abre(r);
    Envia(p, "ok2");
    auto* box = dynamic_cast<TPageMessageBox*>(engine->TopPage());
    ASSERT_NE(box, nullptr);
    EXPECT_NE(std::string(box->message.c_str()).find("walk.gpx"), std::string::npos);
    // The test plays the box's part: it sets the button and hands the page the command itself,
    // with the box as sender. The box is never closed, so it can serve for both answers.
    box->button = TPageMessageBox::kNo;
    TPDAUIEngineCommand no(box, "ok2Overwrite");
    p->OnCommand(no);
    EXPECT_FALSE(p->closing);
    // After a refusal the field still holds the name as typed, without the added extension, ready
    // for another try.
    EXPECT_STREQ(p->txtFile->value.c_str(), "walk");
    box->button = TPageMessageBox::kSi;
    TPDAUIEngineCommand si(box, "ok2Overwrite");
    p->OnCommand(si);
    EXPECT_TRUE(p->closing);
    ASSERT_EQ(Respuestas().size(), 2u);
    EXPECT_EQ(Respuestas()[1].file, sd + "/walk.gpx");
}

TEST_F(FileDialog, BothCheckMarksOfASaveDialogSaveWhileTheParentRowIsSelected) {
    auto pr = Peticion(sd, "GPX|*.gpx|Tracks|*.trk", 3, "walk");
    TPageFileOpen* p = Abre(*pr);
    ASSERT_NE(p->barOk, nullptr);
    ASSERT_NE(p->btnOk, nullptr);
    // Both marks must send "ok2". "ok" acts on the selected row, and with ".." selected the name
    // in the field would not be saved.
    EXPECT_EQ(std::string(p->barOk->onCommand.c_str()), "ok2");
    EXPECT_EQ(std::string(p->btnOk->onCommand.c_str()), "ok2");
    p->lstElements->selectedIndex = 0; // ".."
    Envia(p, p->barOk->onCommand.c_str());
    EXPECT_TRUE(p->closing);
    ASSERT_EQ(Respuestas().size(), 1u);
    EXPECT_EQ(Respuestas()[0].file, sd + "/walk.gpx");
}

TEST_F(FileDialog, SavingEntersATypedFolderAndKeepsAnEditedName) {
    home.MakeFolder("SD/Trips");
    Toca(sd + "/old.gpx");
    TPageFileOpen* p = Abre(*Peticion(sd, "GPX|*.gpx", 3, "new"));
    // The typed name matches a subfolder, so "ok2" enters it instead of saving a file called
    // Trips.gpx.
    Teclea(p, "Trips");
    Envia(p, "ok2");
    EXPECT_FALSE(p->closing);
    EXPECT_EQ(std::string(p->currentFolder.c_str()), sd + "/Trips");
    Envia(p, "openFolderParent");
    // A row chosen copies its name without the extension until the name was edited and left.
    Selecciona(p, "old.gpx");
    Envia(p, "listBoxElementSelectedChanged");
    EXPECT_STREQ(p->txtFile->value.c_str(), "old");
    Teclea(p, "mine");
    // From this command on the name counts as edited, and moving the selection no longer replaces
    // it: "mine" stays although old.gpx is still selected.
    Envia(p, "fileNameChangedAndLeaved");
    Envia(p, "listBoxElementSelectedChanged");
    EXPECT_STREQ(p->txtFile->value.c_str(), "mine");
    // An explicit "ok" on a file row takes that row's name even over an edited one.
    Envia(p, "ok");
    EXPECT_STREQ(p->txtFile->value.c_str(), "old");
}

TEST_F(FileDialog, AListFilterSeesTheEntriesAndMayRemoveThem) {
    for (const char* n : {"keep.gpx", "drop.gpx"})
        Toca(sd + "/" + n);
    auto pr = Peticion(sd);
    TOpenFileNameOrvan& r = *pr;
    static int llamadas = 0;
    // The static's initialiser runs once per process, so a repeated run of the test needs this
    // reset.
    llamadas = 0;
    r.contexto_filtro = &llamadas;
    r.filtro_lista = [](void* ctx, VectorS<TStringNomFitx>& entradas) {
        ++*static_cast<int*>(ctx);
        // Walks from the end so that removing an entry does not shift those still to be visited.
        for (int i = entradas.Count() - 1; i >= 0; --i)
            if (std::string(entradas[i]->nom_fitx_ext()) == "drop.gpx") entradas.Elimina(i);
    };
    TPageFileOpen* p = Abre(r);
    EXPECT_EQ(Filas(p), (std::vector<std::string>{"..", "keep.gpx"}));
    // The listing may be built more than once, so the number of calls is bounded from below and
    // not fixed.
    EXPECT_GE(llamadas, 1);
}

TEST_F(FileDialog, AWaitingRequestIsAnsweredInItsRecordAndThePageIsGone) {
    Toca(sd + "/walk.gpx");
    auto pr = Peticion(sd, "Tracks|*.trk|GPX|*.gpx", 0);
    TOpenFileNameOrvan& r = *pr;
    r.sincrono = true;
    r.tipo = 2;
    // Called while ShowFileOpen waits, this hook plays the user. Without it nobody would answer,
    // since the call does not return before the page is done.
    engine->onLoop = [this] {
        auto* p = dynamic_cast<TPageFileOpen*>(engine->TopPage());
        ASSERT_NE(p, nullptr);
        Selecciona(p, "walk.gpx");
        Envia(p, "ok");
    };
    const int antes = engine->pages.Count();
    // The return value is 0 although a file was accepted; the outcome is read from the record's
    // aceptado, nombre and tipo. The callback must stay silent for a waiting request.
    EXPECT_EQ(App().ShowFileOpen(r), 0);
    EXPECT_TRUE(r.aceptado);
    EXPECT_EQ(std::string(r.nombre.c_str()), sd + "/walk.gpx");
    EXPECT_EQ(r.tipo, 2);
    EXPECT_EQ(engine->pages.Count(), antes);
    EXPECT_TRUE(Respuestas().empty());

    engine->onLoop = [this] { Envia(engine->TopPage(), "cancel"); };
    // Set beforehand so that the check below proves that cancelling writes false, and does not
    // just find the default.
    r.aceptado = true;
    App().ShowFileOpen(r);
    EXPECT_FALSE(r.aceptado);
    EXPECT_TRUE(Respuestas().empty());
    // The hook holds a pointer to this test object and must not remain after it.
    engine->onLoop = nullptr;
}

TEST_F(FileDialog, BadFiltersAndFoldersListWithoutFailing) {
    // Ten thousand descriptions.
    std::string filtro;
    for (int i = 0; i < 10000; ++i)
        filtro += "T" + std::to_string(i) + "|*.t" + std::to_string(i) + "|";
    auto pr = Peticion(sd, filtro.c_str());
    TOpenFileNameOrvan& r = *pr;
    // Types count from 1, so 10000 is the last description, T9999.
    r.tipo = 10000;
    TPageFileOpen* p = Abre(r);
    // The filter string ends in a bar, and the box holds one entry more than the ten thousand
    // descriptions.
    EXPECT_EQ(p->cbbFileType->list->items.Count(), 10001);
    p->Close(0);
    engine->CloseMarkedPages(false);

    // Unreadable folders, names that are not UTF-8 and a loop of symbolic links.
    const std::string f = home.MakeFolder("SD/Odd");
    Toca(f + "/bad\xff\xfe name.gpx");
    // Each link points to the other, so neither can be resolved; "self" leads back into the folder
    // that holds it.
    fs::create_symlink(f + "/loop2", f + "/loop1");
    fs::create_symlink(f + "/loop1", f + "/loop2");
    fs::create_directory_symlink(f, f + "/self");
    const std::string cerrada = home.MakeFolder("SD/Odd/Closed");
    chmod(cerrada.c_str(), 0);
    p = Abre(*Peticion(f));
    // "..", the badly encoded name, loop1, loop2, self and Closed: six rows, so no entry is
    // dropped for being unreadable.
    EXPECT_EQ(p->lstElements->items.Count(), 6);
    Selecciona(p, "[SD] Closed");
    Envia(p, "ok");
    EXPECT_EQ(Filas(p), std::vector<std::string>{".."});
    // The rights are given back so that the temporary home can be walked and removed.
    chmod(cerrada.c_str(), 0700);
}

TEST_F(FileDialog, AFolderOfFiveThousandFilesListsThemAll) {
    const std::string f = home.MakeFolder("SD/Many");
    for (int i = 0; i < 5000; ++i)
        Toca(f + "/f" + std::to_string(i) + ".gpx");
    TPageFileOpen* p = Abre(*Peticion(f));
    // Five thousand files and the ".." row. It is an ASSERT because the rows read next must exist.
    ASSERT_EQ(p->lstElements->items.Count(), 5001);
    EXPECT_STREQ(p->lstElements->items[1]->label.c_str(), "f0.gpx");
    EXPECT_STREQ(p->lstElements->items[2]->label.c_str(), "f1.gpx");
    // Names compare as text, not as numbers: after "f1" the dot has a lower byte than "0", so
    // f1.gpx precedes f10.gpx, and f2.gpx comes much later.
    EXPECT_STREQ(p->lstElements->items[3]->label.c_str(), "f10.gpx");
}

} // namespace
