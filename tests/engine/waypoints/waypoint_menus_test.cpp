// What waypoints and waypoint files offer the menus, property pages and lists: context menus and the
// sort submenu, property fields with and without property definitions, choice lists, the elements that
// edit a field, summary rows, route and track values, and the file's editing on the map.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/time_values.h"
#include "model/interfaces/alt_server.h"
#include "model/elements/attachment_manager.h"
#include "model/elements/attachments.h"
#include "model/commands/commands.h"
#include "model/forms/coordinate_entry_form.h"
#include "model/elements/element_clone.h"
#include "model/fields/field_lists.h"
#include "model/fields/field_properties.h"
#include "model/fields/field_values.h"
#include "model/elements/polyline.h"
#include "settings/config.h"
#include "test_support/temp_folder.h"
#include "waypoints/geocache_visits.h"
#include "waypoints/waypoint_list.h"

namespace {

// The commands of a list, a submenu as "[title:...]" with its own commands; the sort submenu's items
// show their field numbers.
std::string Texto(const TVectorComandas& v) {
    // An empty list gives an empty string, and commas go only between entries, so the text
    // compares the exact commands and their order. Names and marks of the entries are not part of
    // it and are checked apart where they matter.
    std::string t;
    for (int i = 0; i < v.Count(); ++i) {
        const TItemComanda& it = v[i];
        if (!t.empty()) t += ",";
        if (it.EsSubmenu()) {
            t += "[";
            // A submenu with a command of its own shows it before the colon, as in
            // "[3062:406,407]"; one with -1 shows only its entries, as in "[2619,580]".
            if (it.command != -1) t += std::to_string(it.command) + ":";
            t += Texto(*it.submenu) + "]";
        } else {
            // Sort entries all carry command 409, so the field number is read from their param:
            // 409 with param "701" prints 701. The text alone therefore cannot tell a sort entry
            // from a command 701, and SortSubmenuOnRequest checks the 409 itself.
            t += std::to_string(it.command != 409 ? it.command : it.param.atoi());
        }
    }
    return t;
}

// Gives the top level only, in list order. The fields inside a group have to be fetched with
// BuscaSubM and passed through here again.
std::vector<int> Campos(const TCampos& c) {
    std::vector<int> v;
    for (int i = 0; i < c.Count(); ++i)
        v.push_back(int(c.Dato(i).campo));
    return v;
}

// The waypoint gets the list as its parent as well as a place in it, since menus and values depend
// on the parent. Callers use the returned pointer while the list lives and never delete it.
TBaliza* NuevaMenus(TBalizas& lista, double lon, double lat, const char* nombre) {
    auto* b = new TBaliza(&lista);
    b->punto.De_Doubles(lon, lat);
    b->SetSubString(TBaliza::kNombre, nombre);
    lista.Inserta(b, -1, false);
    return b;
}

// Property definitions read from a folder: the program's own, or none.
class WaypointProps : public test_support::TempFolderTest {
protected:
    // The definitions in use are dropped before the folder is named, so that none read from an
    // earlier folder remain. With false the folder is the test's own temporary one, where these
    // tests put no definitions.
    void Definiciones(bool propias) {
        Borra_CamposXML();
        // The joined path is a temporary that ends with this statement, so its c_str() must not be
        // kept as a pointer beyond it.
        CamposXML().carpeta = propias ? (std::string(ORVAN_SOURCE_DIR) + "/data").c_str() : dir.c_str();
    }
    // The definitions are shared by the whole process; without this a later test would see the
    // fields of this test's folder.
    void TearDown() override { Borra_CamposXML(); }
};

TEST(WaypointMenus, WaypointMenuByFlagsAndByWhatTheWaypointHas) {
    struct Caso {
        int flags;
        const char* esperado;
    };
    // The flags are bits and combine. Against the row for 0, 0x04 takes out 453, while 0x02 puts
    // 157 and 10 in front, adds the 2619 submenu and drops 461. With 0x06 the submenu goes too, so
    // that row is not simply the sum of the other two.
    const Caso casos[] = {
        {0x400, "151"},
        {0x200, "151,157"},
        {0x80, "453,157"},
        {0x08, "453,157"},
        {0x40, "451,408,157"},
        {0, "451,406,403,452,453,461"},
        {0x04, "451,406,403,452,461"},
        {0x02, "157,10,451,406,403,452,[2619,580],453"},
        {0x06, "157,10,451,406,403,452"},
    };
    TBaliza b;
    for (const Caso& c : casos) {
        // Each case starts with a new list, so no entry of one case can show up in the text of the
        // next.
        TVectorComandas v;
        EXPECT_TRUE(b.SetMenuPopup(v, EFlagsContextMenuElemGPS(c.flags), 0));
        EXPECT_EQ(Texto(v), c.esperado) << c.flags;
    }
    // A link, read-only, a geocache's go-to entry, a marine-chart point.
    b.SetLink("example.com");
    // Compared with the row for 0 above, entry 452 is gone and 583 stands in its place, at index
    // 3, which is the index whose mark is checked below.
    b.PonFlag(TElementoGPS::kFlagSoloLectura, true);
    TVectorComandas v;
    b.SetMenuPopup(v, EFlagsContextMenuElemGPS(0), 0);
    EXPECT_EQ(Texto(v), "451,406,403,583,453,461");
    EXPECT_TRUE(v[3].marcado); // the link is the default entry
    TBaliza cache;
    cache.SetSimbolo("Closed Box");
    TVectorComandas g;
    // The same flag gives an ordinary waypoint "453,157"; here the geocache symbol turns the first
    // entry into 451.
    cache.SetMenuPopup(g, EFlagsContextMenuElemGPS(0x08), 0);
    EXPECT_EQ(Texto(g), "451,157");
    TBaliza carta;
    carta.SetSimbolo("WPTNavionics0");
    TVectorComandas n;
    // With this symbol the plain menu loses 406, 403 and 461.
    carta.SetMenuPopup(n, EFlagsContextMenuElemGPS(0), 0);
    EXPECT_EQ(Texto(n), "451,452,453");
}

TEST(WaypointMenus, AttachmentsGiveOpeningEntries) {
    TBaliza b;
    b.CreateContenedor(&b);
    TContenedor* c = b.GetContenedor(0);
    // A container has to exist before a file can be added: CreateContenedor comes first, and
    // GetContenedor(0) then gives the first one.
    c->Anyade_Fichero("/data/model.3di", nullptr, ADJ_3D);
    TVectorComandas uno;
    b.SetMenuPopup(uno, EFlagsContextMenuElemGPS(0), 0);
    // The attachment puts 150, 10, 154 and 10 between 452 and 453; the rest of the plain menu
    // keeps its order.
    EXPECT_EQ(Texto(uno), "451,406,403,452,150,10,154,10,453,461");
    // Index 4 is the 150 entry, and its name mentions the file it opens.
    EXPECT_NE(std::string(uno[4].name.c_str()).find("model.3di"), std::string::npos);
    c->Anyade_Fichero("/data/notes.txt", nullptr, ADJ_TEXTO);
    TVectorComandas dos;
    b.SetMenuPopup(dos, EFlagsContextMenuElemGPS(0), 0);
    // From the second file on, entry 150 is followed by a submenu with one 150 entry per file, in
    // the order in which they were added.
    EXPECT_EQ(Texto(dos), "451,406,403,452,150,[150,150],10,154,10,453,461");
    // Index 5 is that submenu and its entry 1 the second file. The param carries the whole path,
    // while the name shows only the file name, so code that opens the file has to use the param.
    EXPECT_EQ(dos[5].submenu->operator[](1).param, "/data/notes.txt");
    EXPECT_EQ(dos[5].submenu->operator[](1).name, "notes.txt");
}

TEST(WaypointMenus, WaypointsOfARouteOrFileGetTheirParentsEntries) {
    // Sortable fields come from the property definitions too: none here (an earlier test of the same
    // process may have pointed the definitions at the program's folder).
    test_support::TempFolder vacia("menus");
    Borra_CamposXML();
    CamposXML().carpeta = vacia.Root().c_str();
    TBalizas fichero;
    TBaliza* b = NuevaMenus(fichero, 1.0, 1.0, "a");
    TVectorComandas v;
    b->SetMenuPopup(v, EFlagsContextMenuElemGPS(0x02), 0);
    // Same flag as the 0x02 row of the first test: what the file adds is the sort submenu and
    // 2634, both at the end.
    EXPECT_EQ(Texto(v), "157,10,451,406,403,452,[2619,580],453,[701,702,704,713,730,707],2634");
    TElementoGPS ruta(OBJ_RUTA, nullptr);
    // The point is never inserted in the route; having it as parent is enough to get the route's
    // entries.
    TBaliza punto(&ruta);
    TVectorComandas r;
    punto.SetMenuPopup(r, EFlagsContextMenuElemGPS(0x02), 0);
    // A route's point gains 2601 and 2602 at the end, and lacks the 406 and 403 that a waypoint of
    // a file has.
    EXPECT_EQ(Texto(r), "157,10,451,452,[2619,580],453,2601,2602");
    // Done while the temporary folder still exists, so that no later test is left with definitions
    // tied to its path.
    Borra_CamposXML();
}

TEST(WaypointMenus, FileMenuByFlagsAndState) {
    TBalizas f;
    f.PonFlag(TElementoGPS::kFlagNuevo, false); // saved under its name once
    struct Caso {
        int flags;
        bool respuesta;
        const char* esperado;
    };
    // The second column is what SetMenuPopup answers, and it does not tell whether the list is
    // empty: 0x08 answers false and still fills in the sort submenu, while 0x80 answers false with
    // nothing.
    const Caso casos[] = {
        {0x400, true, "151"},
        {0x80, false, ""},
        {0x08, false, "[701,702,704,713,730,707]"},
        {0x40, true, "413,408,157"},
        {0, true, "157,10,151,[3062:406,407,403,599,598],418,408,10,[2619,580],10"},
        {0x02, true, "157,10,151,[3062:406,407,403,599,598],418,408,10,[2619,580],10,[701,702,704,713,730,707],2634"},
    };
    for (const Caso& c : casos) {
        TVectorComandas v;
        EXPECT_EQ(f.SetMenuPopup(v, EFlagsContextMenuElemGPS(c.flags), 0), c.respuesta) << c.flags;
        EXPECT_EQ(Texto(v), c.esperado) << c.flags;
    }
    // Never saved under a name of its own: no saving in place; locked: nothing written to its file.
    f.PonFlag(TElementoGPS::kFlagNuevo, true);
    // Against the row for 0, the flag removes 406 from the 3062 submenu and 418 from the main
    // level.
    TVectorComandas nuevo;
    f.SetMenuPopup(nuevo, EFlagsContextMenuElemGPS(0), 0);
    EXPECT_EQ(Texto(nuevo), "157,10,151,[3062:407,403,599,598],408,10,[2619,580],10");
    // This 0x80 is a state flag of the file, not the menu flag 0x80 of the table. The new-file
    // flag is still set, so both effects add up: 407 and 599 now leave the submenu too, and only
    // 403 and 598 remain.
    f.PonFlag(0x80, true);
    TVectorComandas bloqueado;
    f.SetMenuPopup(bloqueado, EFlagsContextMenuElemGPS(0), 0);
    EXPECT_EQ(Texto(bloqueado), "157,10,151,[3062:403,598],408,10,[2619,580],10");
}

TEST(WaypointMenus, FriendsCommandsOnlyWithASendingEmail) {
    // A std::string keeps its own copy of the text, which is needed because the setting is
    // overwritten twice before it is put back.
    const std::string antes = Config().GPRS_Sending_Email.d_str().c_str();
    TBaliza b;
    TBalizas f;
    f.PonFlag(TElementoGPS::kFlagNuevo, false);
    Config().GPRS_Sending_Email = "";
    TVectorComandas sin_punto, sin_fichero;
    b.SetMenuPopup(sin_punto, EFlagsContextMenuElemGPS(0x02), 0);
    f.SetMenuPopup(sin_fichero, EFlagsContextMenuElemGPS(0), 0);
    Config().GPRS_Sending_Email = "me@example.org";
    TVectorComandas con_punto, con_fichero;
    b.SetMenuPopup(con_punto, EFlagsContextMenuElemGPS(0x02), 0);
    f.SetMenuPopup(con_fichero, EFlagsContextMenuElemGPS(0), 0);
    // All four menus are filled by now, so the shared setting can go back before the checks, which
    // read only the local lists.
    Config().GPRS_Sending_Email = antes.c_str();
    EXPECT_EQ(Texto(sin_punto), "157,10,451,406,403,452,[2619,580],453");
    // An address adds 2626 inside the 2619 submenu and a separate submenu with 2631 right after
    // it. The file's menu changes in the same two places.
    EXPECT_EQ(Texto(con_punto), "157,10,451,406,403,452,[2619,580,2626],[2631],453");
    EXPECT_EQ(Texto(sin_fichero), "157,10,151,[3062:406,407,403,599,598],418,408,10,[2619,580],10");
    EXPECT_EQ(Texto(con_fichero), "157,10,151,[3062:406,407,403,599,598],418,408,10,[2619,580,2626],[2631],10");
}

TEST(WaypointMenus, SortSubmenuOnRequest) {
    TBalizas f;
    TVectorComandas v;
    // The words in the third argument choose what is added; the second argument becomes the title
    // of the new entry.
    EXPECT_TRUE(f.SetMenuRaro(v, "Sort", "+sortby", false));
    ASSERT_EQ(v.Count(), 1);
    EXPECT_EQ(v[0].name, "Sort");
    // Two pairs of brackets, because the "Sort" entry is itself a submenu whose single entry is
    // the sort submenu with the fields.
    EXPECT_EQ(Texto(v), "[[701,702,704,713,730,707]]");
    const TItemComanda& sub = (*v[0].submenu)[0];
    ASSERT_TRUE(sub.EsSubmenu());
    EXPECT_EQ((*sub.submenu)[0].command, 409) << "a sort entry carries the sort command";
    TVectorComandas nada;
    // Without "+sortby" in the words the answer is false and the list stays as it was.
    EXPECT_FALSE(f.SetMenuRaro(nada, "Sort", "", false));
    EXPECT_TRUE(nada.Vacio());
}

TEST_F(WaypointProps, WithoutDefinitionsTheGroupsAreExpanded) {
    Definiciones(false);
    TBaliza b;
    TCampos c;
    b.Obten_Campos_Props(c);
    // These are the groups; their fields sit one level down. Group 732, for example, holds 701,
    // 702 and 722.
    EXPECT_EQ(Campos(c), (std::vector<int>{732, 705, 733, 734, 735, 717, 736}));
    // BuscaSubM gives a pointer, so it is checked for null here before the next line dereferences
    // it.
    ASSERT_NE(c.BuscaSubM(TEnumCampo(732)), nullptr);
    EXPECT_EQ(Campos(*c.BuscaSubM(TEnumCampo(732))), (std::vector<int>{701, 702, 722}));
    EXPECT_EQ(Campos(*c.BuscaSubM(TEnumCampo(734))), (std::vector<int>{703, 708, 709, 711, 710}));
    // The short list: texts without the link, the icon, the attachments.
    b.PonBit(TBaliza::kAtrPropsCortas, true);
    TCampos cortos;
    b.Obten_Campos_Props(cortos);
    EXPECT_EQ(Campos(cortos), (std::vector<int>{701, 702, 703, 717}));
    // A track's mark.
    TElementoGPS track(OBJ_TRACK, nullptr);
    TRkBaliza marca(&track);
    TCampos deMarca;
    marca.Obten_Campos_Props(deMarca);
    EXPECT_EQ(Campos(deMarca), (std::vector<int>{701, 331, 707, 332, 717}));
    // A file: name, count, the common look while it has waypoints, attachments.
    TBalizas f;
    TCampos vacio;
    f.Obten_Campos_Props(vacio);
    EXPECT_EQ(Campos(vacio), (std::vector<int>{1802, 1803, 717}));
    // One waypoint is enough to bring in 1806, which takes its place between the count and the
    // attachments.
    NuevaMenus(f, 1.0, 1.0, "a");
    TCampos lleno;
    f.Obten_Campos_Props(lleno);
    EXPECT_EQ(Campos(lleno), (std::vector<int>{1802, 1803, 1806, 717}));
}

TEST_F(WaypointProps, DefinitionsGiveTheFieldsAndTheSortableOnes) {
    Definiciones(true);
    TBaliza b;
    TCampos c;
    b.Obten_Campos_Props(c);
    // With definitions the list is flat: field 701 comes first by itself and not inside group 732.
    EXPECT_EQ(Campos(c), (std::vector<int>{701, 702, 703, 705, 707, 713, 741}));
    TBalizas f;
    NuevaMenus(f, 1.0, 1.0, "a");
    TVectorComandas v;
    f.Menu_Ordenar(v);
    // The first six fields are the same as without definitions, and 741 is added from them at the
    // end. Being defined is not enough to be sortable: 703 and 705 are defined too and are not
    // offered.
    EXPECT_EQ(Texto(v), "[701,702,704,713,730,707,741]");
}

TEST(WaypointFields, ChoiceListsNumberTheirEntries) {
    TBaliza b;
    struct Caso {
        int campo;
        int entradas;
    };
    // The entries of 738 are counted by TVisitasGeocache itself, so a visit type added there must
    // also appear in the list.
    for (const Caso& c : {Caso{710, 4}, Caso{711, 5}, Caso{738, TVisitasGeocache::NumeroTipos()}}) {
        VectorP<TValCampo> lista(10, 10, true);
        ASSERT_TRUE(b.Get_Lista_Campo(nullptr, TEnumCampo(c.campo), lista)) << c.campo;
        ASSERT_EQ(lista.Count(), c.entradas) << c.campo;
        // Each value equals its position in the list, so a field's value can be used directly as
        // an index. The next test relies on it when it reads marcos[2] for frame style 2.
        for (int i = 0; i < lista.Count(); ++i)
            EXPECT_EQ(int(lista[i]->valor), i) << c.campo;
    }
    EXPECT_STREQ(TVisitasGeocache::Tipo(0), "Found it");
}

TEST(WaypointFields, ChoiceFieldsShowAndTakeTheirListEntries) {
    TBaliza b;
    b.SetEstiloMarco(2);
    VectorP<TValCampo> marcos(4, 4, true);
    b.Get_Lista_Campo(nullptr, TEnumCampo(710), marcos);
    TValCampo v;
    ASSERT_TRUE(b.Retorna_Val_Campo_Global2(TEnumCampo(710), v, TParamsRetValCampo()));
    EXPECT_EQ(v.valor, 2.0);
    EXPECT_STREQ(v.texto.c_str(), marcos[2]->texto.c_str());
    // A label position by number, then by a name no entry has: unchanged.
    DString error;
    TValCampo tres;
    tres.SetInteger(3);
    // List 711 has five entries, numbered 0 to 4, so 3 is accepted.
    ASSERT_TRUE(b.Modifica_Campo_Global2(TEnumCampo(711), tres, error));
    EXPECT_EQ(b.PosicionEtiqueta(), 3);
    TValCampo raro;
    raro.SetString("no such position");
    // An unknown name is answered with true although nothing changes, so true does not prove that
    // the field was set.
    EXPECT_TRUE(b.Modifica_Campo_Global2(TEnumCampo(711), raro, error));
    EXPECT_EQ(b.PosicionEtiqueta(), 3);
    TValCampo fuera;
    fuera.SetInteger(7);
    // A number beyond the last entry, 4, is refused with false, unlike the unknown name above.
    EXPECT_FALSE(b.Modifica_Campo_Global2(TEnumCampo(711), fuera, error));
    // A transparent background answers -1; a colour clears it again.
    TValCampo transparente;
    transparente.SetDouble(-1.0);
    b.Modifica_Campo_Global2(TEnumCampo(709), transparente, error);
    ASSERT_TRUE(b.Retorna_Val_Campo_Global2(TEnumCampo(709), v, TParamsRetValCampo()));
    EXPECT_EQ(v.valor, -1.0);
    TValCampo blanco;
    blanco.SetInteger(0xFFFFFF);
    b.Modifica_Campo_Global2(TEnumCampo(709), blanco, error);
    // The -1 answered above and this bit go together: writing a real colour to 709 has to clear
    // the bit, or the field would go on answering -1.
    EXPECT_FALSE(b.TieneBit(TBaliza::kAtrTransparente));
}

TEST(WaypointFields, PointAndAttachmentsAreEditedByTheirForms) {
    TBaliza b;
    b.punto.De_Doubles(2.0, 41.0);
    // The call returns a general element; the cast gives null if it is of another class, and the
    // ASSERT then ends the test before forma is used.
    auto* forma = dynamic_cast<TCoordsManager*>(b.Retorna_Val_Campo_Elemento(TEnumCampo(705)));
    ASSERT_NE(forma, nullptr);
    // The form holds the address of the waypoint's own point and not a copy, so it must not be
    // used after the waypoint is gone.
    EXPECT_EQ(forma->punto, &b.punto);
    EXPECT_TRUE(forma->editable);
    EXPECT_FALSE(forma->muestra_altitud); // no altitude yet
    auto* adjuntos = dynamic_cast<TContenedorManager*>(b.Retorna_Val_Campo_Elemento(TEnumCampo(717)));
    ASSERT_NE(adjuntos, nullptr);
    EXPECT_EQ(adjuntos->GetPadre(), &b);
    TBaliza fija;
    // The read-only flag still yields a form, only one that does not edit. The known altitude of
    // 100 is what makes the altitude show this time.
    fija.PonFlag(TElementoGPS::kFlagSoloLectura, true);
    fija.punto.De_Doubles(2.0, 41.0);
    fija.punto.altitude = 100.0f;
    forma = dynamic_cast<TCoordsManager*>(fija.Retorna_Val_Campo_Elemento(TEnumCampo(705)));
    ASSERT_NE(forma, nullptr);
    EXPECT_EQ(forma->punto, &fija.punto);
    EXPECT_FALSE(forma->editable);
    EXPECT_TRUE(forma->muestra_altitud);
    // A field without a form of its own, such as 702, answers null, so callers have to test the
    // result.
    EXPECT_EQ(b.Retorna_Val_Campo_Elemento(TEnumCampo(702)), nullptr);
    // Called while b and fija still exist, because the forms obtained above hold their addresses.
    TElementoGPS_Singleton::Borra_Singletons();
}

TEST(WaypointFields, OtherAttachmentsLeaveOutSmallPictures) {
    TBaliza b;
    TValCampo v;
    // True with a null objeto means that the field is known but has nothing to show; the answer
    // alone is not enough to use objeto.
    EXPECT_TRUE(b.Retorna_Val_Campo_Global2(TEnumCampo(742), v, TParamsRetValCampo()));
    EXPECT_EQ(v.objeto, nullptr);
    b.CreateContenedor(&b);
    b.GetContenedor(0)->Anyade_Fichero("/p/thumb.jpg", nullptr, ADJ_IMAGEN_PEQUENYA);
    EXPECT_TRUE(b.Retorna_Val_Campo_Global2(TEnumCampo(742), v, TParamsRetValCampo()));
    EXPECT_EQ(v.objeto, nullptr);
    EXPECT_STREQ(v.texto.c_str(), "");
    b.GetContenedor(0)->Anyade_Fichero("/p/notes.txt", nullptr, ADJ_TEXTO);
    EXPECT_TRUE(b.Retorna_Val_Campo_Global2(TEnumCampo(742), v, TParamsRetValCampo()));
    // The object answered is the whole container, small picture included; only the text is limited
    // to the other attachments.
    EXPECT_EQ(v.objeto, b.GetContenedor(0));
    EXPECT_NE(std::string(v.texto.c_str()).find("notes.txt"), std::string::npos);
}

// A route or track that answers the values of its points with the index it was asked for.
class TPadrePuntos : public TElementoGPS {
public:
    TPadrePuntos(TTipoObjetoGPS tipo, int posicion) : TElementoGPS(tipo, nullptr), posicion(posicion) {}
    // Gives the same position for whatever element is asked about; -1 stands for a point that is
    // not in the route.
    int Indice_Subobjeto(const TElementoGPS*) const override { return posicion; }
    bool Retorna_Val_Campo_Punto(TEnumCampo campo, int64_t indice, TValCampo& valor,
                                 const TParamsRetValCampo&) override {
        if (int(campo) == 999) return false;
        // Packs index and field into one number, so a test sees both at once: index 4 and field
        // 1301 give 4 * 1000 + 1301 = 5301.
        valor.SetDouble(double(indice) * 1000.0 + int(campo));
        return true;
    }
    float Rumbo(int64_t indice) override { return float(indice) * 0.1f; }
    int posicion;
};

TEST(WaypointFields, RoutePointFieldsComeFromTheRouteAtThePointsPosition) {
    TPadrePuntos ruta(OBJ_RUTA, 4);
    TBaliza b(&ruta);
    for (int campo : {1301, 1302, 1303, 1304, 1307}) {
        TValCampo v;
        ASSERT_TRUE(b.Retorna_Val_Campo_Global2(TEnumCampo(campo), v, TParamsRetValCampo())) << campo;
        EXPECT_EQ(v.valor, 4000.0 + campo);
    }
    // A route is there, but it does not know the point. The index -1 must end in false and not be
    // passed on as if it were a position.
    TPadrePuntos fuera(OBJ_RUTA, -1);
    TBaliza suelta(&fuera);
    TValCampo v;
    EXPECT_FALSE(suelta.Retorna_Val_Campo_Global2(TEnumCampo(1301), v, TParamsRetValCampo()));
    TBalizas fichero;
    TBaliza* enFichero = NuevaMenus(fichero, 1.0, 1.0, "a");
    // Here the point does have a place in its parent, but the parent is a file and not a route, so
    // a route field has no value.
    EXPECT_FALSE(enFichero->Retorna_Val_Campo_Global2(TEnumCampo(1301), v, TParamsRetValCampo()));
}

TEST(WaypointFields, TrackMarksAskTheirTrackAtTheirPoint) {
    // The position answered is -1, so the values below can come only from codigo_icono, where a
    // mark keeps the index of its track point: 7 gives a bearing of 0.7 and, for field 14, 7 *
    // 1000 + 14 = 7014.
    TPadrePuntos track(OBJ_TRACK, -1);
    TRkBaliza marca(&track);
    marca.codigo_icono = 7;
    EXPECT_FLOAT_EQ(marca.Rumbo(0), 0.7f);
    TValCampo v;
    ASSERT_TRUE(marca.Retorna_Val_Campo_Global2(TEnumCampo(14), v, TParamsRetValCampo()));
    EXPECT_EQ(v.valor, 7014.0);
    // The mark's own fields stay its own.
    marca.SetSubString(TBaliza::kNombre, "mark");
    ASSERT_TRUE(marca.Retorna_Val_Campo_Global2(TEnumCampo(701), v, TParamsRetValCampo()));
    EXPECT_STREQ(v.texto.c_str(), "mark");
    TRkBaliza sola;
    // Without a track there is nobody to ask: the bearing is -1 and the track's fields answer
    // false.
    EXPECT_EQ(sola.Rumbo(0), -1.0f);
    EXPECT_FALSE(sola.Retorna_Val_Campo_Global2(TEnumCampo(14), v, TParamsRetValCampo()));
}

TEST(WaypointFields, SummaryRowFollowsItsSetting) {
    const DString antes = Config().Campos_Resumen_Waypoint.d_str();
    TBaliza b;
    b.SetSubString(TBaliza::kNombre, "Summit");
    Config().Campos_Resumen_Waypoint = "701";
    DString t;
    // With false the answer only says whether there is a summary, and the text stays empty; with
    // true the text is written as well.
    EXPECT_TRUE(b.Retorna_Descripcion_Listas(t, false));
    EXPECT_TRUE(t.IsEmpty());
    EXPECT_TRUE(b.Retorna_Descripcion_Listas(t, true));
    EXPECT_NE(std::string(t.c_str()).find("Summit"), std::string::npos);
    EXPECT_FLOAT_EQ(b.GetHeightOnTreeView(), 2.6f);
    Config().Campos_Resumen_Waypoint = "";
    DString nada;
    // An empty setting means no summary at all, and the row goes back from 2.6 to a height of 1.
    EXPECT_FALSE(b.Retorna_Descripcion_Listas(nada, true));
    EXPECT_FLOAT_EQ(b.GetHeightOnTreeView(), 1.0f);
    Config().Campos_Resumen_Waypoint = antes.c_str();
}

TEST(WaypointFields, MarineChartHintIsTheNameAlone) {
    TBaliza b;
    b.SetSubString(TBaliza::kNombre, "Buoy");
    // The description is set so that a hint which added it would be noticed.
    b.SetSubString(TBaliza::kDescripcion, "red");
    b.SetSimbolo("WPTNavionics12");
    THintElementoParams h;
    b.Hint_Elemento(h);
    EXPECT_STREQ(h.texto.c_str(), "Buoy");
}

TEST(WaypointFields, DefaultLookTakesTheFrameStyleUnlessItFollowsTheSetting) {
    const int antes = int(Config().WptBackgroundMode);
    TBaliza b;
    b.SetEstiloMarco(1);
    b.Predeterminar();
    EXPECT_EQ(int(Config().WptBackgroundMode), 1);
    // Style 3 is the one that follows the setting, so there is nothing to copy from it and the 1
    // stored before must stay.
    b.SetEstiloMarco(3);
    b.Predeterminar();
    EXPECT_EQ(int(Config().WptBackgroundMode), 1);
    Config().WptBackgroundMode = antes;
}

TEST(WaypointFileEditing, ClickAddsAfterThePositionOrAClone) {
    const DString simbolo = Config().Simbolo_WP_Ruta.d_str();
    Config().Simbolo_WP_Ruta = "Flag";
    TPuntoCoord p;
    p.De_Doubles(2.0, 41.0);
    // Starts with a text so that the check below proves that the call clears it.
    DString mensaje("old");
    TBalizas f;
    // Empty: the first waypoint is not "after" anything.
    EXPECT_FALSE(f.Click_Edit(p, -1, nullptr, mensaje, 0));
    EXPECT_TRUE(mensaje.IsEmpty());
    ASSERT_EQ(f.Count(), 1);
    EXPECT_STREQ(f.At(0)->GetSubString(TBaliza::kSimbolo).c_str(), "Flag");
    EXPECT_GT(f.At(0)->GetSubString(TBaliza::kNombre).strlen(), 0);
    EXPECT_EQ(f.At(0)->GetPadre(), &f);
    // The new waypoint goes in after the given position, so position 0 means index 1. The dragged
    // waypoint further down shows this at At(1).
    EXPECT_TRUE(f.Click_Edit(p, 0, nullptr, mensaje, 0)); // after the first
    EXPECT_EQ(f.Count(), 2);
    // The count itself as position: appended, but answered false; past it: clamped, true.
    EXPECT_FALSE(f.Click_Edit(p, 2, nullptr, mensaje, 0));
    EXPECT_TRUE(f.Click_Edit(p, 9, nullptr, mensaje, 0));
    EXPECT_EQ(f.Count(), 4);
    TBaliza arrastrada;
    arrastrada.SetSubString(TBaliza::kNombre, "dragged");
    arrastrada.punto.De_Doubles(3.0, 42.0);
    EXPECT_TRUE(f.Click_Edit(p, 0, &arrastrada, mensaje, 0));
    EXPECT_STREQ(f.At(1)->GetSubString(TBaliza::kNombre).c_str(), "dragged");
    EXPECT_EQ(f.At(1)->punto.lat, arrastrada.punto.lat);
    // A position before the first puts the new waypoint first.
    arrastrada.SetSubString(TBaliza::kNombre, "first");
    // Seven waypoint positions below zero are no error: the waypoint goes to index 0, and the
    // answer is false because it comes after nothing.
    EXPECT_FALSE(f.Click_Edit(p, -7, &arrastrada, mensaje, 0));
    EXPECT_STREQ(f.At(0)->GetSubString(TBaliza::kNombre).c_str(), "first");
    EXPECT_TRUE(f.Modificado());
    Config().Simbolo_WP_Ruta = simbolo.c_str();
}

TEST(WaypointFileEditing, AddedAtAPointWithAUniqueName) {
    TBalizas f;
    TPuntoCoord p;
    p.De_Doubles(2.0, 41.0);
    TBaliza* a = f.Anyade_En_Punto(nullptr, p, "Flag");
    // The empty symbol is kept as it is and not replaced by another one.
    TBaliza* b = f.Anyade_En_Punto(nullptr, p, "");
    ASSERT_EQ(f.Count(), 2);
    EXPECT_EQ(f.At(0), a);
    EXPECT_STREQ(a->GetSubString(TBaliza::kSimbolo).c_str(), "Flag");
    EXPECT_STREQ(b->GetSubString(TBaliza::kSimbolo).c_str(), "");
    // Neither waypoint was given a name and both lie on the same point, so the names must have
    // been made different on insertion.
    EXPECT_NE(a->GetSubString(TBaliza::kNombre), b->GetSubString(TBaliza::kNombre));
    EXPECT_EQ(a->punto.lat, p.lat);
}

// Ground at a fixed height; status set while its data is said to be pending.
class TSuelo : public TAltServer {
public:
    // The status is written only while data is pending and otherwise left as the caller had it, so
    // a caller has to set it beforehand. Every call is counted, including those that give no
    // height.
    bool GetAltitude(TPuntoCoord& p, int& estado) override {
        ++llamadas;
        if (pendiente) estado = 1;
        if (!hay) return false;
        p.altitude = altura;
        return true;
    }
    float altura = 500.0f;
    bool pendiente = false;
    bool hay = true;
    int llamadas = 0;
};

// Stands for the tick count in milliseconds and moves only when a test adds to it, so waiting
// times can be checked to the millisecond without waiting.
uint32_t g_reloj = 10000;
uint32_t Reloj() {
    return g_reloj;
}

TEST(WaypointFileEditing, GroundAltitudeFillsUnknownAndRaisesLowWaypoints) {
    GetTickCountAdv_SetSource(Reloj);
    TBalizas f;
    TBaliza* sin = NuevaMenus(f, 1.0, 1.0, "unknown");
    TBaliza* alta = NuevaMenus(f, 1.0, 1.0, "high");
    alta->punto.altitude = 800.0f;
    TBaliza* baja = NuevaMenus(f, 1.0, 1.0, "low");
    baja->punto.altitude = 300.0f;
    TSuelo suelo;
    suelo.pendiente = true;
    // With the ground at 500, the unknown altitude becomes 500, 800 stays and 300 is raised to
    // 500. The pending status also starts the waiting time.
    f.ApoyaSuelo(&suelo, nullptr);
    EXPECT_EQ(sin->punto.altitude, 500.0f);
    EXPECT_EQ(alta->punto.altitude, 800.0f);
    EXPECT_EQ(baja->punto.altitude, 500.0f);
    // Data still pending: not again before three seconds have passed.
    const int llamadas = suelo.llamadas;
    suelo.pendiente = false;
    // One millisecond short of the wait no height is asked for; the added 1 below reaches it
    // exactly, and that is enough.
    g_reloj += TBalizasBase::kEsperaAltitudMs - 1;
    f.ApoyaSuelo(&suelo, nullptr);
    EXPECT_EQ(suelo.llamadas, llamadas);
    g_reloj += 1;
    suelo.altura = 600.0f;
    f.ApoyaSuelo(&suelo, nullptr);
    EXPECT_GT(suelo.llamadas, llamadas);
    // The 500 set by the first pass is below the new ground of 600, so it is raised again like any
    // low altitude.
    EXPECT_EQ(baja->punto.altitude, 600.0f);
    // Nothing pending: done for good.
    const int despues = suelo.llamadas;
    // Far longer than the wait, so the missing calls show that the work is finished and not merely
    // put off.
    g_reloj += 100000;
    f.ApoyaSuelo(&suelo, nullptr);
    EXPECT_EQ(suelo.llamadas, despues);
    // The clock is shared by the process, so the replacement is taken out again.
    GetTickCountAdv_SetSource(nullptr);
}

// A list of points of interest whose layer is hidden.
class TPOIsOcultos : public TBalizas {
public:
    bool Proximidad_Visible() override { return false; }
};

TEST(WaypointFileEditing, HiddenPointOfInterestListsAreNotSearched) {
    const bool alarma = bool(Config().Waypoint_Alarm);
    Config().Waypoint_Alarm = true;
    TPOIsOcultos pois;
    TBalizas visibles;
    // The cast gives both pointers one type, which a braced list in a range-based for needs.
    for (TBalizas* f : {static_cast<TBalizas*>(&pois), &visibles}) {
        TBaliza* b = NuevaMenus(*f, 2.0, 41.0, "poi");
        // The radius is set after the insertion, so the extents are worked out again on the next
        // line before any search.
        b->SetRadio(100.0f);
        f->Recalcula_Extremos();
    }
    TPuntoCoord aqui;
    aqui.De_Doubles(2.0, 41.0);
    float d = 0.0f;
    // Both lists hold the same waypoint at the place searched, so this hit shows that the null
    // below comes from the visibility alone.
    EXPECT_NE(visibles.BuscaProximidad(aqui, -1.0f, d), nullptr);
    EXPECT_EQ(pois.BuscaProximidad(aqui, -1.0f, d), nullptr);
    EXPECT_EQ(pois.UltimaCercana(), -1);
    Config().Waypoint_Alarm = alarma;
}

} // namespace

namespace {

// An owner that records what it is asked to delete.
class TDueno : public TElementoGPS {
public:
    TDueno() : TElementoGPS(OBJ_FICHEROS_BALIZAS, nullptr) {}
    // Only notes the pointer: the file in the test is a local object, and deleting it here would
    // destroy it twice.
    bool DeleteElement(TElementoGPS* e, int) override {
        borrados.push_back(e);
        return true;
    }
    std::vector<TElementoGPS*> borrados;
};

TEST(WaypointFileEditing, UnloadingAFileAsksItsOwnerToDeleteIt) {
    // Declared before the file, so it is destroyed after it and the file's parent pointer stays
    // valid.
    TDueno dueno;
    TBalizas f(&dueno);
    EXPECT_TRUE(f.UnLoad());
    EXPECT_EQ(dueno.borrados, std::vector<TElementoGPS*>{&f});
}

} // namespace
