// What the program's pages ask of the device viewer: the element lists with their fields, titles and
// context menus, the order of elements, rich-text files, the empty-text default, the friends page and
// element lists with their pending request, and the current waypoint list (418).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/program_language.h"
#include "model/commands/commands.h"
#include "model/dataset/device_data_set.h"
#include "model/dataset/file_collection.h"
#include "model/fields/field_lists.h"
#include "model/interfaces/dispatch_numbers.h"
#include "model/interfaces/system_numbers.h"
#include "settings/config.h"
#include "test_support/temp_folder.h"
#include "tracks/route.h"
#include "tracks/tracks.h"
#include "viewer/device_viewer.h"
#include "waypoints/waypoint.h"
#include "waypoints/waypoint_list.h"
#include "waypoints/waypoints.h"
#include "viewer_test_clock.h"

namespace {

// One call to the lists callback, reduced to the root element and the numeric page type, the two
// arguments the tests compare.
struct ListaPedidaFront {
    TElementoGPS* raiz;
    int tipo;
};
// Kept global because the callback is a plain function registered with a null context. SetUp
// empties it, so a test sees just its own requests.
std::vector<ListaPedidaFront> g_listas_front;

// Records the request and returns 1 without showing a page. No list callback is registered by the
// fixture: a test that wants a lists page calls listas.Set itself, and the pending-request test
// relies on the state before that call.
int ListasFront(void*, TElementoGPS* raiz, int tipo, const TTipoObjetoGPS*, EFlagsContextMenuElemGPS, const char*,
                TFuncEvent*) {
    g_listas_front.push_back({raiz, tipo});
    return 1;
}

// Reduces a menu to its command numbers, so that a whole menu, order and repeats included, can be
// compared in one expectation.
std::vector<int> ComandasFront(const TVectorComandas& lista) {
    std::vector<int> c;
    for (int i = 0; i < lista.Count(); ++i)
        c.push_back(lista[i].command);
    return c;
}

// Viewer and data set know each other: datos is built with the viewer's address and SetUp hands
// datos back through SetDatos. Nothing is painted here; the tests look at return values, output
// arguments and the recorded list requests.
class FrontEndPages : public ::testing::Test {
protected:
    void SetUp() override {
        // The program's texts, read again when a suite before this one left them empty.
        if (IdiomaGPS().comm[54].IsEmpty() || IdiomaGPS().menu[5].IsEmpty()) {
            DString error;
            ASSERT_TRUE(IdiomaGPS().Init2(0, error)) << error.c_str();
        }
        g_listas_front.clear();
        visor.SetDatos(&datos);
    }
    // Builds a three-point track and loads it. The times are 100000, 100060 and 100120. The
    // failure check is EXPECT because ASSERT cannot be used in a function that returns a value.
    // The pointer is for comparison; the tests do not delete the track.
    TTrack* Track(const char* nombre) {
        auto* track = new TTrack;
        track->SetNombre(TStringNomFitx(nombre));
        for (int i = 0; i < 3; ++i) {
            TPuntVol v;
            v.punto = Punto(7.42 + 0.001 * i, 43.73);
            v.tiempo = 1.0e5 + i * 60.0;
            track->Anyade_Punto_Temps(v, 900.0);
        }
        DString error;
        EXPECT_TRUE(datos.Anyade_Objeto(track, error)) << error.c_str();
        return track;
    }
    // Loads a waypoint list with one waypoint per name, 0.001 degrees apart: "a", "b", "c" lie at
    // 7.420, 7.421 and 7.422. The tests read entries back by position, so At(0) has to be the
    // first name given.
    TBalizas* Lista(const char* nombre, std::initializer_list<const char*> nombres) {
        auto* lista = new TBalizas(nullptr);
        lista->SetNombre(TStringNomFitx(nombre));
        double lon = 7.42;
        for (const char* n : nombres) {
            auto* b = new TBaliza(lista);
            b->SetSubString(TBaliza::kNombre, n);
            b->punto = Punto(lon, 43.73);
            lon += 0.001;
            lista->Inserta(b, -1, false);
        }
        DString error;
        EXPECT_TRUE(datos.Anyade_Objeto(lista, error)) << error.c_str();
        return lista;
    }
    // The cast is to a reference, so a collection of another type throws std::bad_cast and fails
    // the test instead of yielding a null pointer. Needed for Set_Actual and Actual.
    TVecBalizas& Coleccion() { return dynamic_cast<TVecBalizas&>(datos.Balizas()); }

    // The viewer has to be declared before the data set, whose initialiser takes its address.
    // Destruction runs in reverse, so the viewer also outlives the data set.
    TVisor_OrvandalDuvari visor;
    TDatos_Orvandal_Duvari datos{&visor};
};

TEST_F(FrontEndPages, ListPagesGetTheirFieldsAndTitles) {
    struct Caso {
        int tipo;
        std::vector<int> campos;
    };
    // Kind of list and the field numbers it must give. Vectors are compared whole, so a changed
    // order fails as well as a missing field.
    const Caso casos[] = {
        {0, {802, 805, 826}}, {1, {133, 109, 116}}, {2, {701, 702, 707}}, {3, {1222, 1202}}, {4, {605, 904, 607}},
    };
    for (const Caso& c : casos) {
        TCampos campos;
        DString titulo;
        visor.Get_Lista_Elems_Campos(c.tipo, campos, titulo);
        std::vector<int> obtenidos;
        for (int i = 0; i < campos.Count(); ++i)
            obtenidos.push_back(int(campos[i]->campo));
        EXPECT_EQ(obtenidos, c.campos) << "kind " << c.tipo;
        EXPECT_FALSE(titulo.IsEmpty()) << "kind " << c.tipo;
        // In menu texts '&' marks the shortcut letter; a page title must not carry it.
        EXPECT_EQ(std::string(titulo.c_str()).find('&'), std::string::npos) << "kind " << c.tipo;
    }
    // An unknown kind leaves both outputs alone. The title is filled beforehand so that an
    // untouched text can be told from an emptied one.
    DString titulo("kept");
    TCampos campos;
    visor.Get_Lista_Elems_Campos(7, campos, titulo);
    EXPECT_STREQ(titulo.c_str(), "kept");
    EXPECT_EQ(campos.Count(), 0);
}

TEST_F(FrontEndPages, ElementListsHandOutTheLoadedFilesMarkedListed) {
    TTrack* a = Track("a.trk");
    TTrack* b = Track("b.trk");
    TVectorElementosGPS tracks(10, 10, false);
    visor.Get_Lista_Elems(TVisor_OrvandalDuvari::kListaElemsTracks, tracks);
    ASSERT_EQ(tracks.Count(), 2);
    // Pointers are compared: the list holds the loaded tracks themselves, in loading order, and
    // the flag is therefore read on the track.
    EXPECT_EQ(tracks[0], a);
    EXPECT_EQ(tracks[1], b);
    EXPECT_TRUE(a->TieneFlag(TElementoGPS::kFlagMarcado));

    // No current waypoint file: nothing, and none is made for the asking.
    TVectorElementosGPS balizas(10, 10, false);
    visor.Get_Lista_Elems(TVisor_OrvandalDuvari::kListaElemsBalizas, balizas);
    EXPECT_EQ(balizas.Count(), 0);
    // The collection is counted as well as the result, since a list created on request would be
    // empty and leave the first check passing.
    EXPECT_EQ(Coleccion().Count(), 0);

    TBalizas* lista = Lista("places.wpt", {"one", "two"});
    Coleccion().Set_Actual(lista);
    visor.Get_Lista_Elems(TVisor_OrvandalDuvari::kListaElemsBalizas, balizas);
    ASSERT_EQ(balizas.Count(), 2);
    EXPECT_EQ(balizas[1], lista->At(1));
}

TEST_F(FrontEndPages, ListMenusFrameTheElementsOwnEntries) {
    TBalizas* lista = Lista("places.wpt", {"one"});
    TVectorComandas propias;
    // The element's own menu, taken first as the reference for the unknown kind 9 at the end of
    // the test.
    lista->SetMenuPopup(propias, MENU_EN_LISTA, -1);
    const std::vector<int> suyas = ComandasFront(propias);

    TVectorComandas sin;
    visor.Get_Context_Menu_List(2, nullptr, sin);
    // With no element the opening 402, 408, 10 and the closing 10, 406, 407, 403 meet, which is
    // why 10 appears twice. An element's entries go between the two.
    EXPECT_EQ(ComandasFront(sin), (std::vector<int>{402, 408, 10, 10, 406, 407, 403}));

    TVectorComandas con;
    visor.Get_Context_Menu_List(2, lista, con);
    const std::vector<int> c = ComandasFront(con);
    // Three entries in front and four behind: with fewer than seven the two ranges below would
    // overlap or leave the vector.
    ASSERT_GE(c.size(), 7u);
    EXPECT_EQ(std::vector<int>(c.begin(), c.begin() + 3), (std::vector<int>{402, 408, 10}));
    EXPECT_EQ(std::vector<int>(c.end() - 4, c.end()), (std::vector<int>{10, 406, 407, 403}));
    EXPECT_EQ(std::count(c.begin(), c.end(), 123), 1) << "123 once, whether the element offers it or not";

    TVectorComandas rutas;
    visor.Get_Context_Menu_List(3, nullptr, rutas);
    EXPECT_EQ(ComandasFront(rutas), (std::vector<int>{803, 801, 10, 123}));

    TVectorComandas tracks;
    // The vector already holds 701 before the call. The result 701, 709 shows that the builder
    // appends to the caller's menu and skips a command already in it.
    tracks << COMANDA_ABRIR_TRACKS;
    visor.Get_Context_Menu_List(1, nullptr, tracks);
    EXPECT_EQ(ComandasFront(tracks), (std::vector<int>{701, 709})) << "701 is not repeated";

    // Kind 0 on an element of no data set: nothing (outside prototype mode).
    TBaliza suelta(nullptr);
    TVectorComandas mapas;
    visor.Get_Context_Menu_List(0, &suelta, mapas);
    EXPECT_EQ(mapas.Count(), 0);
    TVectorComandas cargada;
    visor.Get_Context_Menu_List(0, lista, cargada);
    // Guards the index Count() - 1 below, which would be -1 for an empty menu.
    ASSERT_GE(cargada.Count(), 1);
    EXPECT_EQ(cargada[cargada.Count() - 1].command, COMANDA_PROPIEDADES_MAPAS);

    TVectorComandas otra;
    visor.Get_Context_Menu_List(9, lista, otra);
    EXPECT_EQ(ComandasFront(otra), suyas);
}

TEST_F(FrontEndPages, ElementsMoveAmongTheirSiblingsUnlessFixed) {
    // Config() is shared by the whole test program, so the setting is put in place before the list
    // is built and given its default back at the end.
    Config().SetValorStr("Balizas", "Wpts_Campo_Ordenar", "-1");
    TBalizas* lista = Lista("order.wpt", {"a", "b", "c"});
    TBaliza* a = lista->At(0);
    // With true as the first argument the move is refused and "a" stays at 0. With false it moves
    // two places, from index 0 to 2.
    EXPECT_FALSE(visor.Desplaza_Orden_Elements(true, a, 1));
    EXPECT_EQ(lista->At(0), a);
    EXPECT_TRUE(visor.Desplaza_Orden_Elements(false, a, 2));
    EXPECT_EQ(lista->At(2), a);
    TBaliza suelta(nullptr);
    EXPECT_FALSE(visor.Desplaza_Orden_Elements(false, &suelta, 1)) << "an element of no data set";
    Config().SetValorDefault("Balizas", "Wpts_Campo_Ordenar");
}

TEST_F(FrontEndPages, RichTextFilesAreReadAsPlainTextAndMissingOnesNamed) {
    test_support::TempFolder carpeta("richtext");
    const std::string html = carpeta.Path("note.html");
    test_support::Spit(html, "<html><body><p>Port <b>Hercule</b></p></body></html>");
    DString texto, error;
    ASSERT_TRUE(visor.Convierte_Texto_Enriquecido(html.c_str(), texto, error)) << error.c_str();
    EXPECT_NE(std::string(texto.c_str()).find("Hercule"), std::string::npos);
    EXPECT_EQ(std::string(texto.c_str()).find("<b>"), std::string::npos);

    const std::string falta = carpeta.Path("gone.txt");
    // Filled beforehand to show that a failed read leaves the output text alone and reports
    // through the error alone.
    DString texto2("before");
    EXPECT_FALSE(visor.Convierte_Texto_Enriquecido(falta.c_str(), texto2, error));
    EXPECT_NE(std::string(error.c_str()).find("gone.txt"), std::string::npos) << error.c_str();
    EXPECT_STREQ(texto2.c_str(), "before");
}

TEST_F(FrontEndPages, AnEmptyTextTakesTheCommunicationsDefault) {
    // Without this guard an empty default would make the next comparison pass by matching empty
    // with empty.
    ASSERT_FALSE(IdiomaGPS().comm[54].IsEmpty());
    DString vacio;
    visor.Completa_Texto_Vacio(vacio);
    EXPECT_STREQ(vacio.c_str(), IdiomaGPS().comm[54].c_str());
    DString lleno("typed");
    visor.Completa_Texto_Vacio(lleno);
    EXPECT_STREQ(lleno.c_str(), "typed");
}

TEST_F(FrontEndPages, ElementListsRecordTheirPendingRequestOnlyWithAListsPage) {
    TTrack* t = Track("a.trk");
    // An earlier request, 12, shows whether the refused call overwrites it.
    visor.SetPeticionPendiente(12, nullptr);
    EXPECT_FALSE(visor.Muestra_Elemento_Lista(t, TVisor_OrvandalDuvari::kPeticionListaFicheros));
    EXPECT_EQ(visor.PeticionPendiente(), 12) << "no page: the request stays";

    visor.Callbacks().listas.Set(&ListasFront, nullptr);
    EXPECT_TRUE(visor.Muestra_Elemento_Lista(t, TVisor_OrvandalDuvari::kPeticionListaFicheros));
    ASSERT_EQ(g_listas_front.size(), 1u);
    EXPECT_EQ(g_listas_front[0].raiz, t);
    // The request number decides the page type: the file-list request opens 135, while request 5
    // further down opens 131.
    EXPECT_EQ(g_listas_front[0].tipo, 135);
    EXPECT_EQ(visor.PeticionPendiente(), TVisor_OrvandalDuvari::kPeticionListaFicheros);
    EXPECT_EQ(visor.ElementoPeticion(), t);

    EXPECT_TRUE(visor.Muestra_Elemento_Lista(t, 5));
    EXPECT_EQ(g_listas_front.back().tipo, 131);
    EXPECT_EQ(visor.PeticionPendiente(), 5);
}

TEST_F(FrontEndPages, TheFriendsPageNeedsAFriendsList) {
    visor.Callbacks().listas.Set(&ListasFront, nullptr);
    TCommandOrvandaladv r(COMANDA_MOSTRAR_AMIGOS, "", nullptr);
    // The command answers true even though no page opens, so the empty record is what proves the
    // point.
    EXPECT_TRUE(visor.Ejecuta_Comanda(r));
    EXPECT_TRUE(g_listas_front.empty()) << "no friends list: no list page";
}

TEST_F(FrontEndPages, MakingAListCurrentTakesOnlyLoadedLists) {
    TBalizas* uno = Lista("one.wpt", {"a"});
    TBalizas* dos = Lista("two.wpt", {"b"});
    Coleccion().Set_Actual(uno);
    // The command carries a waypoint, not a list; the viewer has to find the list it belongs to.
    // "one" is made current first so that the change shows.
    TCommandOrvandaladv r(COMANDA_LISTA_BALIZAS_ACTUAL, "", dos->At(0));
    EXPECT_TRUE(visor.Ejecuta_Comanda_Elemento(r));
    EXPECT_EQ(Coleccion().Actual(), dos);
    // A list outside the data set is refused, and the refusal must not disturb the current list.
    TBalizas suelta(nullptr);
    EXPECT_FALSE(visor.HazListaActual(&suelta));
    EXPECT_EQ(Coleccion().Actual(), dos);
}

} // namespace
