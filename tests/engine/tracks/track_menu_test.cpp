// The context menu of a track: the exact command lists, in order, for the request flags and the track's
// states (recording, read-only, saving forbidden, in a list), and the attached-file entries of a point.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model/elements/attachments.h"
#include "model/commands/commands.h"
#include "engine/tracks/track_point_fixture.h"
#include "tracks/tracks.h"

namespace {

using tracktest::Punto;

// The engine library sets the upload layer's share hook while it loads; these tests see the track's
// menus as the track library alone builds them, and set their own hook where they need one.
const bool g_sin_compartir = (TTrack::SetComandasCompartir(nullptr), true);

// A submenu in the flattened lists: this plus the number it carries (kPop alone for none).
constexpr int kPop = 100000;

// Flattens one level only. A plain command gives its own number, while a submenu gives kPop plus
// its number and its content is not walked: 3062 as a submenu becomes 103062, and one with number
// -1 becomes 100000. What a submenu holds has to be compared separately, through Submenu.
std::vector<int> Lista(const TVectorComandas& c) {
    std::vector<int> v;
    for (int i = 0; i < c.Count(); ++i)
        v.push_back(c[i].EsSubmenu() ? kPop + (c[i].command == -1 ? 0 : c[i].command) : c[i].command);
    return v;
}

// The submenu carrying the number, null when there is none.
const TVectorComandas* Submenu(const TVectorComandas& c, int id) {
    // Looks at the top level only and takes the first match. The pointer belongs to the entry in
    // c, so the menu must outlive every use of it.
    for (int i = 0; i < c.Count(); ++i)
        if (c[i].EsSubmenu() && c[i].command == id) return c[i].submenu.get();
    return nullptr;
}

// Index -1 appends, so point i lies 0.001 degrees further north and 10 s later than the one before
// it.
void Llena(TTrack& t, int n) {
    for (int i = 0; i < n; ++i)
        t.Anyade_Punto(Punto(7.0, 46.0 + 0.001 * i, 500.0f, 1622541600.0 + 10.0 * i), -1, true);
}

// One row of the table: prepara changes the filled track before the menu is asked for, and flags
// goes to SetMenuPopup unchanged.
struct Caso {
    const char* nombre;
    int32_t flags;
    std::function<void(TTrack&)> prepara;
    std::vector<int> esperado;
    std::vector<int> archivo; // the file submenu (3062); empty: not checked
};

TEST(TrackMenu, CommandListsInOrder) {
    const auto nada = [](TTrack&) {};
    // Whole lists are compared, so a lost or doubled 10 fails like a missing command. The pairs of
    // adjacent 10s matter: entries for attached files go between the pair after 751, and the share
    // commands go between the pair before 853.
    const std::vector<Caso> casos = {
        {"full menu",
         0,
         nada,
         {kPop + 3062, 10, 751, 10, 10, kPop + 3065, 10, 762, 760, 10, kPop, 755, kPop, 761, 10, 10, 853},
         {750, 598, 752, 753, 599}},
        {"recording: no 753, 762, 853",
         0,
         [](TTrack& t) { t.MarcaTrackLog(); },
         {kPop + 3062, 10, 751, 10, 10, kPop + 3065, 10, 760, 10, kPop, 755, kPop, 761, 10, 10},
         {750, 598, 752, 599}},
        {"read-only: no 3065, no 762",
         0,
         [](TTrack& t) { t.PonFlag(TElementoGPS::kFlagSoloLectura, true); },
         {kPop + 3062, 10, 751, 10, 10, 760, 10, 755, kPop, 761, 10, 10, 853},
         {}},
        {"saving forbidden",
         0,
         [](TTrack& t) { t.SetSaveProhibido(true); },
         {kPop + 3062, 10, 751, 10, 10, kPop + 3065, 10, 762, 760, 10, kPop, 755, kPop, 761, 10, 10, 853},
         {750}},
        {"locked (flag 0x80)",
         0,
         [](TTrack& t) { t.PonFlag(0x80, true); },
         {kPop + 3062, 10, 751, 10, 10, kPop + 3065, 10, 762, 760, 10, kPop, 755, kPop, 761, 10, 10, 853},
         {750, 598}},
        {"in a list",
         0x02,
         nada,
         {157, 10, kPop + 3062, 10, 751, 10, 10, kPop + 3065, 10, 762, 10, kPop, 755, 758, 10, 10, kPop, 2634, 853},
         {750, 598, 786, 752, 753, 599}},
        {"centred (0x800)",
         0x800,
         nada,
         {157, 10, kPop + 3062, 10, 751, 10, 10, kPop + 3065, 10, 762, 760, 10, kPop, kPop, 761, 10, 10, 853},
         {}},
        {"flag 0x200", 0x200, nada, {151, 755, 157}, {}},
        {"flag 0x400", 0x400, nada, {751}, {}},
        {"flag 0x400 before 0x80", 0x480, nada, {751}, {}},
        {"flag 0x80", 0x80, nada, {853}, {}},
        {"flag 0x08", 0x08, nada, {751, 853}, {}},
        {"flag 0x40", 0x40, nada, {751}, {}},
    };
    for (const Caso& c : casos) {
        // A new track for each row, so a state set by prepara cannot reach the next row.
        TTrack t;
        Llena(t, 3);
        c.prepara(t);
        TVectorComandas menu;
        // Index -1 names no point, so no attached files can add entries to these lists.
        EXPECT_TRUE(t.SetMenuPopup(menu, EFlagsContextMenuElemGPS(c.flags), -1));
        EXPECT_EQ(Lista(menu), c.esperado) << c.nombre;
        if (!c.archivo.empty()) {
            const TVectorComandas* archivo = Submenu(menu, 3062);
            // An assertion rather than an expectation, because the next line dereferences the
            // pointer.
            ASSERT_NE(archivo, nullptr) << c.nombre;
            EXPECT_EQ(Lista(*archivo), c.archivo) << c.nombre;
        }
    }
}

TEST(TrackMenu, TheEditSubmenuHoldsItsCommandsInOrder) {
    TTrack t;
    Llena(t, 3);
    TVectorComandas menu;
    t.SetMenuPopup(menu, EFlagsContextMenuElemGPS(0), -1);
    const TVectorComandas* edicion = Submenu(menu, 3065);
    ASSERT_NE(edicion, nullptr);
    EXPECT_EQ(Lista(*edicion), (std::vector<int>{786, 2202, 2206, 2207, 2208, 2209, 754, 2215, 153}));
    TVectorComandas en_lista;
    // With flag 0x02 command 786 leaves this submenu. The "in a list" row of the table above shows
    // it in the file submenu (3062) instead, so the two lists have to change together.
    t.SetMenuPopup(en_lista, EFlagsContextMenuElemGPS(0x02), -1);
    ASSERT_NE(Submenu(en_lista, 3065), nullptr);
    EXPECT_EQ(Lista(*Submenu(en_lista, 3065)), (std::vector<int>{2202, 2206, 2207, 2208, 2209, 754, 2215, 153}));
}

TEST(TrackMenu, APointWithTwoAttachedFilesGivesASubmenuOfTwoOpenCommands) {
    TTrack t;
    Llena(t, 4);
    TRkBaliza* m = t.PuntoMod(2)->Crea_Baliza(&t);
    // Both files go into container 0 of the same mark; the order in which they are added is the
    // order expected in the submenu.
    m->GetContenedor(0)->Anyade_Fichero("/data/photos/a.jpg", nullptr, 5);
    m->GetContenedor(0)->Anyade_Fichero("/data/notes/b.txt", nullptr, 5);
    TVectorComandas menu;
    t.SetMenuPopup(menu, EFlagsContextMenuElemGPS(0), 2);
    const std::vector<int> esperado = {kPop + 3062, 10, 751,  10,  kPop, 10,  kPop + 3065, 10, 762,
                                       760,         10, kPop, 755, kPop, 761, 10,          10, 853};
    ASSERT_EQ(Lista(menu), esperado);
    // Index 4 follows from the list just asserted: 3062, 10, 751, 10, then the submenu of files.
    // The assertion has to come first, or a shorter menu would be read out of range.
    const TVectorComandas& adjuntos = *menu[4].submenu;
    // Both entries carry the same command, 150, so only param tells which file to open. The
    // visible name is the last part of that path.
    ASSERT_EQ(Lista(adjuntos), (std::vector<int>{150, 150}));
    EXPECT_EQ(adjuntos[0].param, "/data/photos/a.jpg");
    EXPECT_EQ(adjuntos[0].name, "a.jpg");
    EXPECT_EQ(adjuntos[1].param, "/data/notes/b.txt");
    // The point next to it has no mark and its segment no files: no entry.
    TVectorComandas otro;
    t.SetMenuPopup(otro, EFlagsContextMenuElemGPS(0), 1);
    // Exactly one entry fewer: 17 instead of 18. Only the submenu goes, and the 10s on both sides
    // of it stay.
    EXPECT_EQ(Lista(otro).size(), esperado.size() - 1);
}

TEST(TrackMenu, APointWithOneAttachedFileGivesTheDefaultOpenCommand) {
    TTrack t;
    Llena(t, 4);
    // With a single file the open command stands directly in the menu, at the index where two
    // files give a submenu.
    t.PuntoMod(1)->Crea_Baliza(&t)->GetContenedor(0)->Anyade_Fichero("/data/photos/a.jpg", nullptr, 5);
    TVectorComandas menu;
    t.SetMenuPopup(menu, EFlagsContextMenuElemGPS(0), 1);
    ASSERT_GT(menu.Count(), 4);
    EXPECT_EQ(menu[4].command, 150);
    EXPECT_TRUE(menu[4].marcado) << "the default entry";
    // Only the presence of the file name is checked, so the entry may carry other text around it.
    EXPECT_NE(std::string(menu[4].name.c_str()).find("a.jpg"), std::string::npos);
    EXPECT_EQ(menu[2].command, 751);
    EXPECT_FALSE(menu[2].marcado) << "one default entry in a list";
}

// What the share hook was asked, and the command it adds (780, as the upload code adds per provider).
struct TLlamadaCompartir {
    const TTrack* track;
    bool misma_lista;
    bool submenu;
};
// The hook is a free function without state of its own, so its calls are collected here.
// TConCompartir empties the list first, which lets each test count from zero.
std::vector<TLlamadaCompartir> g_llamadas;

// Adds to principal only. The two lists may be one and the same object, which the address
// comparison records.
bool CompartirPrueba(const TTrack& track, TVectorComandas& principal, TVectorComandas& segunda, bool submenu) {
    g_llamadas.push_back({&track, &principal == &segunda, submenu});
    principal.Anyade_Comanda(780, false, "Provider", "/provider=p /formats=gpx| /providerName=P@");
    return true;
}

// Registers the test's share hook for one test and clears it afterwards.
class TConCompartir {
public:
    TConCompartir() {
        g_llamadas.clear();
        TTrack::SetComandasCompartir(CompartirPrueba);
    }
    // Goes back to no hook, the state g_sin_compartir set up at load. Being a destructor, it also
    // runs when a failed ASSERT leaves the test early.
    ~TConCompartir() { TTrack::SetComandasCompartir(nullptr); }
};

TEST(TrackMenu, TheShareOptionAddsTheShareCommandsThroughTheUploadHook) {
    TTrack t;
    Llena(t, 3);
    TVectorComandas sin_hook;
    // This has to run before the TConCompartir below is built, while no hook is set.
    EXPECT_FALSE(t.SetMenuRaro(sin_hook, "Share", "+share", false)) << "no upload code: nothing to add";
    EXPECT_TRUE(sin_hook.Vacio());

    TConCompartir hook;
    TVectorComandas menu;
    // An entry already in the list shows that the share commands are appended and replace nothing.
    menu << 10;
    // The option is found inside a longer string, here after "/x ".
    EXPECT_TRUE(t.SetMenuRaro(menu, "Share", "/x +share", false));
    EXPECT_EQ(Lista(menu), (std::vector<int>{10, 780}));
    EXPECT_EQ(menu[1].param, "/provider=p /formats=gpx| /providerName=P@");
    ASSERT_EQ(g_llamadas.size(), 1u);
    EXPECT_EQ(g_llamadas[0].track, &t);
    EXPECT_TRUE(g_llamadas[0].submenu) << "the share submenus";

    // Other options are the element's: the hook is not asked.
    TVectorComandas otro;
    // Neither another option nor a null one may reach the hook, so the count stays at the one call
    // made above.
    t.SetMenuRaro(otro, "Menu", "+sortby", false);
    t.SetMenuRaro(otro, "Menu", nullptr, false);
    EXPECT_EQ(g_llamadas.size(), 1u);
}

TEST(TrackMenu, TheFullMenuHoldsTheShareCommandsUnlessSavingIsForbidden) {
    TConCompartir hook;
    TTrack t;
    Llena(t, 3);
    TVectorComandas menu;
    t.SetMenuPopup(menu, EFlagsContextMenuElemGPS(0), -1);
    // The same list as the full menu without a hook, with 780 placed between the last two 10s.
    EXPECT_EQ(Lista(menu), (std::vector<int>{kPop + 3062, 10, 751, 10, 10, kPop + 3065, 10, 762, 760, 10, kPop, 755,
                                             kPop, 761, 10, 780, 10, 853}));
    ASSERT_EQ(g_llamadas.size(), 1u);
    EXPECT_TRUE(g_llamadas[0].submenu);

    TTrack bloqueado;
    Llena(bloqueado, 3);
    bloqueado.SetSaveProhibido(true);
    TVectorComandas sin_compartir;
    bloqueado.SetMenuPopup(sin_compartir, EFlagsContextMenuElemGPS(0), -1);
    // Still the single call made for t: building the menu of bloqueado never reached the hook.
    EXPECT_EQ(g_llamadas.size(), 1u) << "saving forbidden: no share commands";
    // The short menus never share.
    TVectorComandas corto;
    t.SetMenuPopup(corto, EFlagsContextMenuElemGPS(0x200), -1);
    EXPECT_EQ(g_llamadas.size(), 1u);
}

} // namespace
