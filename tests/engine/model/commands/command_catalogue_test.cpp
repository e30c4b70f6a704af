// The command catalogue and the command items' own operations: names, icons, flags, the tool-bar
// editors' lists, item keys, groups and the key-table check.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/program_language.h"
#include "base/vectors.h"
#include "model/commands/command_catalogue.h"
#include "model/commands/commands.h"
#include "settings/config.h"

namespace {

// The third argument is a text that none of the names expected below contain, so a catalogue that
// let it through would fail the comparisons.
std::string Nombre(int c) {
    DString t;
    NomComanda(c, t, "ignored");
    return t.c_str();
}

// Copies the values out, since VectorS indexing has to be dereferenced; the std::vector then works
// with std::count and prints its ids in failure messages.
std::vector<int> Lista(const VectorS<int>& v) {
    std::vector<int> r;
    for (int i = 0; i < v.Count(); ++i)
        r.push_back(*v[i]);
    return r;
}

// The language table and the configuration are global, so this fixture loads language 0 before
// each test and puts both back afterwards. The CommandItems tests below do without it and load no
// language themselves.
class CommandCatalogue : public ::testing::Test {
protected:
    void SetUp() override {
        DString error;
        ASSERT_TRUE(IdiomaGPS().Init2(0, error)) << error.c_str();
    }
    // Runs even when an ASSERT ends the test early, so a test stopped in language 1 or with
    // Modo_Proto set doesn't pass that state on to the next.
    void TearDown() override {
        DString error;
        IdiomaGPS().Init2(0, error);
        Config().Modo_Proto = 0;
    }
};

TEST_F(CommandCatalogue, NamesResolveReferencesAndUnknownIdsAreMarked) {
    EXPECT_EQ(Nombre(9999), "_!!!!");
    EXPECT_EQ(Nombre(-1), "_!!!!");
    EXPECT_EQ(Nombre(510), "_!!!!") << "a number-only entry has no name of its own";
    EXPECT_EQ(Nombre(115), "DATABAR");
    // The expected name is built by resolving the same reference through the loaded table, so the
    // check holds whatever the translation says; only the suffix is fixed text.
    DString r58("{R58}");
    IdiomaGPS().Sustituye_Id_Idioma(r58);
    EXPECT_EQ(Nombre(239), std::string(r58.c_str()) + " (Total 1)");
    EXPECT_EQ(Nombre(101), IdiomaGPS().menu[28].c_str());

    DString error;
    ASSERT_TRUE(IdiomaGPS().Init2(1, error)) << error.c_str();
    EXPECT_EQ(Nombre(115), "DATABAR") << "fixed names are the same in every language";
    EXPECT_EQ(Nombre(101), IdiomaGPS().menu[28].c_str());
}

TEST_F(CommandCatalogue, IconsAndFlags) {
    EXPECT_EQ(IDiconComanda(201, true, false), 29);
    EXPECT_EQ(IDiconComanda(201, false, true), 14);
    EXPECT_EQ(IDiconComanda(2, false, false), -1);
    EXPECT_EQ(IDiconComanda(1314, true, false), 31);
    EXPECT_EQ(IDiconComanda(101, true, false), 4) << "one icon for both states";
    EXPECT_FALSE(ComandaRepetitiva(103));
    // Neighbouring ids with opposite answers, here 1347 and 1348 and below 566 and 567, catch a
    // range that is off by one.
    EXPECT_TRUE(ComandaRepetitiva(1347));
    EXPECT_FALSE(ComandaRepetitiva(1348));
    EXPECT_FALSE(ComandaCierraMenu(566));
    EXPECT_TRUE(ComandaCierraMenu(567));
    EXPECT_TRUE(EsComandaPropiedades(767));
    EXPECT_FALSE(EsComandaPropiedades(750));
}

TEST_F(CommandCatalogue, ToolBarListsAreSortedByNameInEachLanguage) {
    for (int idioma : {0, 1}) {
        DString error;
        ASSERT_TRUE(IdiomaGPS().Init2(idioma, error));
        VectorS<int> uno;
        Set_Comandas_Disponibles_ToolBar_Sarvik_1(uno);
        const std::vector<int> a = Lista(uno);
        EXPECT_EQ(a.size(), 34u);
        // The 34 entries include exactly one -1, and the order check below compares it with its
        // neighbours like any other entry.
        EXPECT_EQ(std::count(a.begin(), a.end(), -1), 1);
        for (size_t i = 1; i < a.size(); ++i)
            EXPECT_LE(CompareNomComanda(a[i - 1], a[i]), 0) << idioma << ": " << a[i - 1] << " " << a[i];
        VectorS<int> dos;
        Set_Comandas_Disponibles_ToolBar_Sarvik_2(dos);
        EXPECT_EQ(dos.Count(), 26);
        for (int i = 1; i < dos.Count(); ++i)
            EXPECT_LE(CompareNomComanda(*dos[i - 1], *dos[i]), 0);
    }
    // This mode adds one command to the second list, 26 becoming 27; TearDown sets it back to 0.
    Config().Modo_Proto = TConfig::kCodigoModoProto;
    VectorS<int> dos;
    Set_Comandas_Disponibles_ToolBar_Sarvik_2(dos);
    EXPECT_EQ(dos.Count(), 27);
}

// An item's key is its command, a dash and its param, the dash staying when the param is empty.
// Equality ignores the label but compares the param with case.
TEST(CommandItems, KeysEqualityGroupsAndDefaults) {
    TItemComanda a(566);
    a.param = "Windows|UIPagesOpenGL";
    EXPECT_STREQ(a.GetId2().c_str(), "566-Windows|UIPagesOpenGL");
    EXPECT_STREQ(TItemComanda(101).GetId2().c_str(), "101-");
    TItemComanda b(566);
    b.param = "Windows|UIPagesOpenGL";
    b.name = "other label";
    EXPECT_TRUE(a == b);
    b.param = "windows|UIPagesOpenGL";
    EXPECT_FALSE(a == b);

    TVectorComandas l;
    l << 1 << 2 << 3;
    TVectorComandas grupo;
    grupo << 2 << 3;
    // Both commands of the group are already in the list, so the call returns false and adds
    // nothing.
    EXPECT_FALSE(l.Anyade_Cjto_Comandas(grupo));
    EXPECT_EQ(l.Count(), 3);
    grupo << 4;
    // With 4 missing, the whole group goes in at the end after a 10, and 2 and 3 are not repeated:
    // 1 2 3 becomes 1 10 2 3 4.
    EXPECT_TRUE(l.Anyade_Cjto_Comandas(grupo));
    std::vector<int> c;
    for (int i = 0; i < l.Count(); ++i)
        c.push_back(l[i].command);
    EXPECT_EQ(c, (std::vector<int>{1, 10, 2, 3, 4}));

    TVectorComandas m;
    m.Anyade_Comanda(751, true);
    m << 123 << 157;
    // 751 was added marked, yet the default moves to 157. Once 5 is marked, the same call changes
    // nothing although 157 is still listed, which is why 157 is removed only at the end.
    m.SetSelectedZoomToTalVez();
    EXPECT_EQ(m.GetComandaDefault(), 157);
    m.Anyade_Comanda(5, true, nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(m[0].command, 5) << "inserted at the position";
    m.SetSelectedZoomToTalVez();
    EXPECT_EQ(m.GetComandaDefault(), 5) << "another marked command stays";
    EXPECT_TRUE(m.Elimina_Comanda(157));
    EXPECT_EQ(m.Busca(157), -1);
}

// The list holds the submenu through an owning pointer, so a copied or assigned item must get a
// submenu of its own; sharing one would free it twice.
TEST(CommandItems, CopiesOwnTheirSubmenus) {
    TVectorComandas l;
    auto* sub = new TVectorComandas();
    *sub << 7;
    TItemComanda& item = l.Anyade_Popup("s", sub, 3);
    item.inverse = true;
    TItemComanda copia(item);
    ASSERT_TRUE(copia.EsSubmenu());
    EXPECT_NE(copia.submenu.get(), item.submenu.get());
    EXPECT_TRUE(copia.inverse);
    TItemComanda asignada;
    asignada = item;
    EXPECT_NE(asignada.submenu.get(), item.submenu.get());
    EXPECT_FALSE(asignada.inverse) << "assignment leaves inverse and habilitado";
    TItemComanda buscado(7);
    // The search goes down into submenus and returns the address of the stored item, not of a
    // copy.
    EXPECT_EQ(l.BuscaI(buscado), &(*l[0].submenu)[0]);
}

TEST(CommandItems, KeyTableRefusesPlainCharacterKeys) {
    // The refused values run up to 0x70, and 0x71 passes. Adding 0x2000 changes no verdict: 0x2041
    // is refused like 0x41, and 0x2026 passes like 0x26.
    const struct {
        int32_t tecla;
        bool ok;
    } casos[] = {{0x41, false}, {0x2041, false}, {0x30, false},  {0x69, false}, {0x70, false},
                 {0x71, true},  {0x26, true},    {0x2026, true}, {0, true}};
    for (const auto& c : casos) {
        TVectorComandas l;
        // A valid key on the first command means the error has to name the second, the one at
        // fault.
        l.Anyade_Comanda(101).shortcut = 0x25;
        l.Anyade_Comanda(102).shortcut = c.tecla;
        DString error;
        EXPECT_EQ(l.Verifica_Teclas_Ok(error), c.ok) << std::hex << c.tecla;
        if (!c.ok) {
            DString n;
            NomComanda(102, n, nullptr);
            EXPECT_EQ(std::string(error.c_str()),
                      std::string("Fast Key file with error, in this command:") + n.c_str());
        }
    }
}

// Every item of the four shipped default files names a command of the catalogue with a name in both
// languages, every label resolves, and the key table binds no plain character key.
TEST_F(CommandCatalogue, ShippedDefaultFilesUseKnownCommandsAndFreeKeys) {
    const char* datos = std::getenv("ORVAN_DATA_DIR");
    ASSERT_NE(datos, nullptr);
    for (int idioma : {0, 1}) {
        DString error;
        ASSERT_TRUE(IdiomaGPS().Init2(idioma, error));
        for (const char* nombre : {"SvMenuMAIN_D.qxml", "SvMenuTOOLBAR_D.qxml", "SvKeys_D.qxml", "SvTools_D.qxml"}) {
            const std::string f = std::string(datos) + "/" + nombre;
            TVectorComandas l(nombre, TVectorComandas::kVersionado);
            ASSERT_TRUE(l.Lee(TStringNomFitx(f.c_str()), error)) << f << ": " << error.c_str();
            EXPECT_GT(l.Count(), 0) << nombre;
            EXPECT_EQ(l.version, 300) << nombre;
            EXPECT_TRUE(l.Verifica_Teclas_Ok(error)) << nombre << ": " << error.c_str();
            // Submenus nest to any depth, so the lists still to visit wait on a stack of pointers
            // into l, which stays unchanged during the walk.
            std::vector<const TVectorComandas*> pila{&l};
            while (!pila.empty()) {
                // Refers to the list itself, not to the stack slot, so it outlives the pop and the
                // pushes below.
                const TVectorComandas& v = *pila.back();
                pila.pop_back();
                for (int i = 0; i < v.Count(); ++i) {
                    if (v[i].submenu) pila.push_back(v[i].submenu.get());
                    DString n = v[i].Nombre();
                    IdiomaGPS().Sustituye_Id_Idioma(n);
                    const std::string texto = n.c_str();
                    // -1 is let through as an item without a catalogue entry.
                    EXPECT_TRUE(v[i].command == -1 || ComandaEnCatalogo(v[i].command)) << nombre << " " << v[i].command;
                    EXPECT_NE(texto, "_!!!!") << nombre << " " << v[i].command;
                    EXPECT_EQ(texto.find("_???_"), std::string::npos) << nombre << " " << v[i].command;
                    // Command 10 may have an empty label; any other item needs a text.
                    if (v[i].command != 10) {
                        EXPECT_FALSE(texto.empty()) << nombre << " " << v[i].command;
                    }
                }
            }
        }
    }
}

} // namespace
