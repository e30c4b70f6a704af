// Field lists: reading and writing their text form (groups, options, registered fields, bad input),
// lookups, copies, flattening, sorting, and the fixed lists offered to the moving-map and status pages.
#include "model/fields/field_lists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/program_language.h"
#include "model/interfaces/element_types.h"
#include "settings/config.h"

namespace {

// The defaulted comparison lets whole vectors of entries be compared in a single check.
struct Entrada {
    int campo, opcion, grupo;
    bool operator==(const Entrada&) const = default;
};

// Reads the top level only; sub-lists of an entry are not visited.
std::vector<Entrada> Entradas(const TCampos& c) {
    std::vector<Entrada> v;
    for (int i = 0; i < c.Count(); ++i)
        v.push_back({c.Dato(i).campo, c.Dato(i).opcion, c.Dato(i).grupo});
    return v;
}

std::vector<int> Campos(const TCampos& c) {
    std::vector<int> v;
    for (int i = 0; i < c.Count(); ++i)
        v.push_back(c.Dato(i).campo);
    return v;
}

std::string Texto(const TCampos& c) {
    DString t;
    c >> t;
    return t.c_str();
}

// The language texts are needed because sorting goes by field name. The registry is emptied after
// each test so that the next one again starts at kPrimerCampoRegistrado.
class FieldLists : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        DString error;
        ASSERT_TRUE(IdiomaGPS().Init2(0, error)) << error.c_str();
    }
    void TearDown() override { Borra_Campos_Registrados(); }
};

TEST_F(FieldLists, ReadingTexts) {
    // Each expected entry is field, option and group, with -1 where the text gives no option or no
    // group.
    struct Caso {
        const char* texto;
        std::vector<Entrada> esperado;
    } const casos[] = {
        {"3,,14,", {{3, -1, -1}, {14, -1, -1}}},
        {"3:5,14:2:9", {{3, 5, -1}, {14, 2, -1}}},
        {"A:1,2;B:3", {{1, -1, 0}, {2, -1, 0}, {3, -1, 1}}},
        // One labelled group without ";" is a plain list: the label's item is field 0 with option 1.
        {"A:1,2", {{0, 1, -1}, {2, -1, -1}}},
        // A group without ":" or shorter than three characters adds nothing.
        {"A:1;B;C:", {{1, -1, 0}}},
        {"-5,7,x,", {{7, -1, -1}, {0, -1, -1}}},
        {"99999999999,4:99999999999,5:-7", {{4, INT32_MAX, -1}, {5, -7, -1}}},
        {";;;", {{0, -1, -1}}},
        {"", {}},
    };
    // Some traces: in "14:2:9" the third part is dropped; -5 and 99999999999 are refused as field
    // numbers and add nothing, while "x" reads as field 0; an option that is too large is cut to
    // INT32_MAX, but a negative one such as -7 is kept.
    for (const Caso& c : casos) {
        // Reading adds to what a list already holds, so each case needs a new list.
        TCampos l;
        l << c.texto;
        EXPECT_EQ(Entradas(l), c.esperado) << c.texto;
    }
}

TEST_F(FieldLists, SixPartItemsRegisterTheirKeyWithColonsRestored) {
    TCampos l;
    // The six parts are number, option, key, name, magnitude and object type. A colon inside key
    // or name is written as ";" because ":" separates the parts. The number 55 is not kept: the
    // key is registered and gets the next free identifier.
    l << "55:-1:Wpt;Depth:Depth;x:46:7,3,";
    ASSERT_EQ(l.Count(), 2);
    const TEnumCampo c = l.Dato(0).campo;
    EXPECT_EQ(c, kPrimerCampoRegistrado);
    EXPECT_EQ(Campo_Por_Nombre("Wpt:Depth"), c);
    DString nombre;
    Nombre_Campo(c, nombre);
    EXPECT_STREQ(nombre.c_str(), "Depth:x");
    int tipo = -1;
    ASSERT_TRUE(Tipo_Campo_Registrado(c, tipo));
    // The prefix "Wpt:" decides the type here too, over the 7 in the text.
    EXPECT_EQ(tipo, OBJ_BALIZA);
    // The text has no place for the command and the show value, so a field read this way gets -1
    // and 1.
    EXPECT_EQ(GetCommandCampoReg(c), -1);
    EXPECT_EQ(GetShowCampoReg(c), 1);
    EXPECT_EQ(l.Dato(1).campo, 3);
}

TEST_F(FieldLists, WritingAndReadingBack) {
    TCampos l;
    l.Anyade(TEnumCampo(3));
    // Anyade returns a reference to the new entry, so the option can be set at once. In the text,
    // field 3 without an option is a bare number and field 14 is "14:2".
    l.Anyade(TEnumCampo(14)).opcion = 2;
    EXPECT_EQ(Texto(l), "3,14:2,");

    // A registered field with colons in its key and name survives a round trip, also after the
    // registry was emptied (a new run of the program).
    const TEnumCampo r = RegistraCampo("TrkPnt:Gas:Flow", "Flow: now", MAG_ESCALAR, -1, -1, 1);
    l.Anyade(r);
    const std::string t = Texto(l);
    // A registered field is written with all six parts, even with option -1, because its number
    // alone would mean nothing in another run.
    EXPECT_EQ(t, "3,14:2,10000:-1:TrkPnt;Gas;Flow:Flow; now:21:33,");
    Borra_Campos_Registrados();
    // Another field takes the first identifier, so the field written as 10000 must come back under
    // the next number. The key links the two, not the number.
    RegistraCampo("Auto::first", "", MAG_NULA, -1, -1, 1);
    TCampos leida;
    leida << t.c_str();
    ASSERT_EQ(leida.Count(), 3);
    const TEnumCampo nuevo = leida.Dato(2).campo;
    EXPECT_EQ(nuevo, kPrimerCampoRegistrado + 1);
    EXPECT_EQ(Campo_Por_Nombre("TrkPnt:Gas:Flow"), nuevo);
    DString nombre;
    Nombre_Campo(nuevo, nombre);
    EXPECT_STREQ(nombre.c_str(), "Flow: now");
    EXPECT_EQ(Magnitud_Campo(nuevo), MAG_ESCALAR);
}

TEST_F(FieldLists, LookupsCopiesAndRemoval) {
    TCampos l;
    l.Anyade(TEnumCampo(1), "one");
    // The reference g is used until late in the test, after more entries were added and one was
    // put in front, so entries must not change their address when the list grows.
    TDatosCampo& g = l.Anyade(TEnumCampo(2));
    g.Anyade(TEnumCampo(20));
    g.GetCampos().Dato(0).GetCampos().Anyade(TEnumCampo(200));
    l.Anyade(TEnumCampo(1));
    // The third argument is the position: 0 puts the entry in front and moves the others up.
    l.Anyade(TEnumCampo(0), nullptr, 0);
    EXPECT_EQ(Campos(l), (std::vector<int>{0, 1, 2, 1}));
    // Of two equal fields the first position is given. Busca stays on the top level and misses 20,
    // while BuscaDatoCampo goes down through the sub-lists and finds 200 two levels below.
    EXPECT_EQ(l.Busca(TEnumCampo(1)), 1);
    EXPECT_EQ(l.Busca(TEnumCampo(20)), -1);
    ASSERT_NE(l.BuscaDatoCampo(TEnumCampo(200)), nullptr);
    // The result is the entry's own sub-list and not a copy; an entry without one gives a null
    // pointer.
    EXPECT_EQ(l.BuscaSubM(TEnumCampo(2)), g.SubCampos());
    EXPECT_EQ(l.BuscaSubM(TEnumCampo(1)), nullptr);

    TCampos copia;
    // This entry must disappear, as an assignment replaces the whole content.
    copia.Anyade(TEnumCampo(99));
    copia = l;
    EXPECT_EQ(Campos(copia), Campos(l));
    ASSERT_NE(copia.BuscaSubM(TEnumCampo(2)), nullptr);
    // The copy has sub-lists of its own at another address, so changing one list leaves the other
    // as it was.
    EXPECT_NE(copia.BuscaSubM(TEnumCampo(2)), g.SubCampos());
    EXPECT_STREQ(copia.Dato(1).titulo.c_str(), "one");

    // Assigning an entry keeps its own last text and takes a copy of the other's sub-list, or none.
    TDatosCampo destino(TEnumCampo(5));
    destino.texto_propio = "mine";
    destino.GetCampos().Anyade(TEnumCampo(7));
    // Entry 1 has no sub-list, so the one holding field 7 must go, while the own text stays.
    destino = l.Dato(1);
    EXPECT_EQ(destino.SubCampos(), nullptr);
    EXPECT_STREQ(destino.texto_propio.c_str(), "mine");
    destino = g;
    ASSERT_NE(destino.SubCampos(), nullptr);
    EXPECT_EQ(destino.SubCampos()->Dato(0).campo, 20);

    // Only the first of the two entries with field 1 goes: 0, 1, 2, 1 becomes 0, 2, 1. The unknown
    // field 77 and position 10 change nothing, and swapping positions 0 and 2 gives 1, 2, 0.
    l.Elimina(TEnumCampo(1));
    l.Elimina(TEnumCampo(77));
    l.Elimina_Posicion(10);
    l.Swap(0, 2);
    l.Swap(1, 1);
    EXPECT_EQ(Campos(l), (std::vector<int>{1, 2, 0}));
}

TEST_F(FieldLists, FlatteningMovesOneLevelAfterEachEntry) {
    TCampos l;
    TDatosCampo& a = l.Anyade(TEnumCampo(1));
    a.Anyade(TEnumCampo(11));
    a.Anyade(TEnumCampo(12));
    a.GetCampos().Dato(1).Anyade(TEnumCampo(121));
    l.Anyade(TEnumCampo(2));
    l.Anyade(TEnumCampo(3)).Anyade(TEnumCampo(31));
    l.Cancela_Forma_Arbol();
    EXPECT_EQ(Campos(l), (std::vector<int>{1, 11, 12, 2, 3, 31}));
    // Entry 1 keeps its sub-list object, now empty, since its children were moved out and not
    // copied.
    EXPECT_EQ(l.Dato(0).SubCampos()->Count(), 0);
    // Entry 12 was a child and is now at position 2. Its own child 121 stays below it, because a
    // call lifts one level only.
    ASSERT_NE(l.Dato(2).SubCampos(), nullptr);
    EXPECT_EQ(l.Dato(2).SubCampos()->Dato(0).campo, 121);
}

TEST_F(FieldLists, SortingByGroupThenName) {
    TCampos vacia;
    // An empty list must also accept the bounds -1 and -1.
    vacia.ReordenaAlpha(-1, -1, true);
    EXPECT_EQ(vacia.Count(), 0);
    TCampos l;
    // The first text gives groups 0 and 1; the second, without a label, is added behind them with
    // group -1 and has to move to the front.
    l << "G:2855,2853;H:2851";
    l << "2852";
    l.ReordenaAlpha();
    // Group -1 first, then by group; inside a group by name ("3" before "5").
    EXPECT_EQ(Campos(l), (std::vector<int>{2852, 2853, 2855, 2851}));
}

// Holds the settings that shape the moving-map offer and puts them back when it goes out of scope,
// however the test ends.
class AjustesOferta {
public:
    AjustesOferta() : c(Config()) {
        lista = c.Fields_List_MovingMap.d_str();
        ant = c.IsANTPlus;
        tipos = c.DistToNext_Poi_Types.d_str();
    }
    ~AjustesOferta() {
        c.Fields_List_MovingMap = lista;
        c.IsANTPlus = ant;
        c.DistToNext_Poi_Types = tipos;
    }
    TConfig& c;
    DString lista, tipos;
    bool ant;
};

TEST_F(FieldLists, MovingMapOfferLeavesOutHiddenAndSensorFields) {
    AjustesOferta a;
    a.c.IsANTPlus = false;
    const TEnumCampo movil = RegistraCampo("Auto::Mobile", "Mobile", MAG_NULA, 12, -1, 1);
    // Three groups: two labels are references to language texts and the third is plain text. The
    // groups also name fields that must not be offered, such as 74 and 522, to show that the
    // setting cannot bring them in.
    const char* const kGrupos = "{I250}:21,74,56;{I249}:41,522;GPS:19,376,237,397";
    a.c.Fields_List_MovingMap = kGrupos;
    // The first pass uses the groups of the setting; the second empties it, so the built-in list
    // is used.
    for (bool con_grupos : {true, false}) {
        if (!con_grupos) {
            a.c.Fields_List_MovingMap = "";
            a.c.DistToNext_Poi_Types = "Fuel,Food";
        }
        TCampos l;
        // Field 1 is put in beforehand and is among the fields looked for below, so the offer has
        // to replace the old content.
        l.Anyade(TEnumCampo(1));
        l.Set_Campos_Disponibles_MovingMap(3);
        for (int c : {74, 376, 377, 378, 381, 396, 397, 237, 56, 44, 93, 522, 1})
            EXPECT_EQ(l.Busca(TEnumCampo(c)), -1) << c << (con_grupos ? " groups" : " built-in");
        // Registered fields come first when the list has groups.
        if (con_grupos)
            EXPECT_EQ(l.Busca(movil), 0);
        else
            EXPECT_GE(l.Busca(movil), 0);
        EXPECT_GE(l.Busca(TEnumCampo(21)), 0);
        // Starts below -1, the lowest group number, so that the first entry passes. From there the
        // groups may only stay equal or rise.
        int grupo = -2;
        for (int i = 0; i < l.Count(); ++i) {
            EXPECT_GE(l.Dato(i).grupo, grupo);
            grupo = l.Dato(i).grupo;
        }
        // Two types are configured, so 367 and 368 have one and 369, the third in the row, is left
        // out.
        if (!con_grupos) {
            EXPECT_GE(l.Busca(TEnumCampo(368)), 0);
            EXPECT_EQ(l.Busca(TEnumCampo(369)), -1);
        }
    }
    // The same groups with IsANTPlus on: 376 is now offered, while 74 stays hidden, so that one
    // does not depend on this setting.
    a.c.IsANTPlus = true;
    a.c.Fields_List_MovingMap = kGrupos;
    TCampos l;
    l.Set_Campos_Disponibles_MovingMap(3);
    EXPECT_GE(l.Busca(TEnumCampo(376)), 0);
    EXPECT_EQ(l.Busca(TEnumCampo(74)), -1);
    DString grupo = "unchanged";
    // The group names belong to the class and not to a list. Numbers start at 0, so 2 is the third
    // label; a number past the last group leaves the text as it was.
    TDatosCampo::GetDescripcionGrupo(2, grupo);
    EXPECT_STREQ(grupo.c_str(), "GPS");
    grupo = "unchanged";
    TDatosCampo::GetDescripcionGrupo(3, grupo);
    EXPECT_STREQ(grupo.c_str(), "unchanged");
}

TEST_F(FieldLists, StatusAndColouringLists) {
    TConfig& c = Config();
    const bool salir = c.UIPageMenuHideExitButton, ant = c.IsANTPlus;
    const int bateria = c.BatteryType, brillo = c.UIBrightness;
    // The status list depends on these four settings, so all are fixed before its exact content
    // and order are compared.
    c.UIPageMenuHideExitButton = true;
    c.IsANTPlus = false;
    c.BatteryType = 0;
    c.UIBrightness = 1;
    TCampos l;
    l.Set_Campos_Status();
    EXPECT_EQ(Campos(l), (std::vector<int>{550, 553, 98, 363, 391, 561}));
    c.UIPageMenuHideExitButton = salir;
    c.IsANTPlus = ant;
    c.BatteryType = bateria;
    c.UIBrightness = brillo;

    const TEnumCampo p = RegistraCampo("TrkPnt:Power", "Power", MAG_POTENCIA, -1, -1, 1);
    TCampos colores;
    // Unlike the moving-map offer, this one adds to the list: the entry made here stays first,
    // then come 23 fixed fields from 6 on, and the registered track point field is last.
    colores.Anyade(TEnumCampo(1));
    colores.Set_Campos_Disponibles_Colorv();
    EXPECT_EQ(colores.Count(), 1 + 23 + 1);
    EXPECT_EQ(colores.Dato(1).campo, 6);
    EXPECT_EQ(colores.Dato(colores.Count() - 1).campo, p);
}

TEST_F(FieldLists, HugeAndBrokenTextsNeverFail) {
    std::string grande;
    // The numbers start again at 0 after 2999, so the list holds repeated fields, and none of them
    // may be merged.
    for (int i = 0; i < 10000; ++i)
        grande += std::to_string(i % 3000) + ",";
    TCampos l;
    l << grande.c_str();
    EXPECT_EQ(l.Count(), 10000);
    // The items have no options and each ends with a comma, which is just the form the writer
    // uses, so the text must come back unchanged.
    EXPECT_EQ(Texto(l), grande);
    const char* rotos[] = {"1:2:3:4:5:6:7:8",
                           "::::::",
                           ":",
                           ";:;:;",
                           "A:1;B:2;",
                           "{I250}:64;GPS",
                           "1:|:a|b:c:1:2",
                           "12:-99999999999:k:n:99999999999:-99999999999"};
    // Reading these texts and writing the result only has to end normally; what comes out is not
    // checked.
    for (const char* t : rotos) {
        TCampos r;
        r << t;
        DString s;
        r >> s;
    }
    TCampos r;
    // The middle item has six parts and so registers a field with the key "3". The items on both
    // sides must still be read in their places.
    r << "7,1:2:3:4:5:6,8";
    EXPECT_EQ(r.Count(), 3);
    EXPECT_EQ(r.Dato(0).campo, 7);
    EXPECT_EQ(r.Dato(2).campo, 8);
}

} // namespace
