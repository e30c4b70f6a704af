// Command lists and their command files: the written form, round trips, the lookup of skin, user and
// default files, the merge of a newer default, the reset to defaults and bad files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/known_folders.h"
#include "base/program_log.h"
#include "model/commands/commands.h"
#include "model/interfaces/system_numbers.h"
#include "settings/config.h"
#include "test_support/temp_folder.h"

namespace {

using test_support::Exists;
using test_support::Slurp;
using test_support::Spit;

// Reads the top level alone, so a submenu appears as its own command number and its rows need a
// second call on `submenu`.
std::vector<int> Comandos(const TVectorComandas& l) {
    std::vector<int> c;
    for (int i = 0; i < l.Count(); ++i)
        c.push_back(l[i].command);
    return c;
}

// Builds the text of a command file. Version 0 leaves the attribute out, which is how a file
// without a version is made: `Menu(items)` starts with `<Menu>`, `Menu(items, 300)` with `<Menu
// version="300">`. Lines end in a bare \n here, while `Guarda` writes \r\n, so the two texts are
// not interchangeable in an exact comparison.
std::string Menu(const std::string& items, int version = 0) {
    std::string s = "<Menu";
    if (version) s += " version=\"" + std::to_string(version) + "\"";
    return s + ">\n" + items + "</Menu>\n";
}

// Warnings raised while the test runs.
std::vector<std::pair<int, std::string>> g_avisos;
// A null text is stored as an empty string, because building a std::string from a null pointer is
// undefined.
void Aviso(void*, int codigo, const char* texto, int) {
    g_avisos.emplace_back(codigo, texto ? texto : "");
}

// A global, because the version is handed over as a plain function pointer, which can carry no
// state of its own.
int g_version_programa = 300;
int VersionPrograma() {
    return g_version_programa;
}

// A program folder and a data root of the test's own; the program version 300.
class CommandFiles : public test_support::TempFolderTest {
protected:
    // The tests put defaults and skins under `programa` and user files under `datos`, so which
    // folder a file is written to decides its role in the lookup. The executable's path names a
    // file inside `programa`, not the folder itself.
    void SetUp() override {
        programa = folder.MakeFolder("prog");
        datos = folder.MakeFolder("data");
        TCarpetasConocidas::Set_this_Path_Exe((programa + "/program").c_str());
        TCarpetasConocidas::Set_this_Path_de_AppData(datos.c_str());
        SetVersionProgramaComandas(&VersionPrograma);
        g_version_programa = 300;
        g_avisos.clear();
        Warning_Orvandal_SetReceiver(&Aviso, nullptr);
    }
    // The warning receiver, the version source, the configuration and the known folders outlive a
    // test, so they are put back here. Otherwise a skin or prototype mode set by one test would
    // change the lookup in the next.
    void TearDown() override {
        Warning_Orvandal_SetReceiver(nullptr, nullptr);
        SetVersionProgramaComandas(nullptr);
        Config().UISkin_Name2 = "";
        Config().Modo_Proto = 0;
        Config().Advanced_Level = 1;
        TCarpetasConocidas::DeleteGlobals();
    }
    std::string programa, datos;
};

// Saves a list holding each kind of row, compares the bytes, then reads the file into a second
// list and compares the fields.
TEST_F(CommandFiles, WrittenFormIsExactAndRoundTrips) {
    TVectorComandas l("SvMenuTOOLBAR.qxml", TVectorComandas::kVersionado);
    TItemComanda& a = l.Anyade_Comanda(566, false, "Open & <GL>", "Windows|UIPagesOpenGL", "gl.bmp");
    a.view = "v1";
    // The file holds the shortcut in decimal: 0x2026 is written as 8230 and must read back as
    // 0x2026.
    a.shortcut = 0x2026;
    // These three get values other than the defaults so that their absence from the file, checked
    // below, shows that the writer leaves them out and not that they were unset.
    a.inverse = true;
    a.toolgroup = 4;
    a.toolbutton = 5;
    l << 101;
    // The two forms of a submenu start here: an empty one becomes the attribute `Submenu=""`, a
    // filled one a nested `<Submenu>` element. Without the attribute, the empty one would read
    // back as a plain command.
    l.Anyade_Popup("Empty", new TVectorComandas(), -1);
    auto* sub = new TVectorComandas();
    *sub << 102;
    l.Anyade_Popup("Sub", sub, 7);
    // Added last, and absent from the expected text: the debug submenu is dropped on saving, so
    // the list read back has four rows and not five.
    l.Anyade_Popup("Debug", new TVectorComandas(), COMANDA_DEBUG);

    const std::string f = P("out.qxml");
    // Saving also stamps the list in memory with the program's version; nothing in the test set
    // `version` before this call.
    ASSERT_TRUE(l.Guarda(TStringNomFitx(f.c_str())));
    EXPECT_EQ(l.version, 300);
    const std::string esperado =
        "<Menu version=\"300\">\r\n"
        "  <Item name=\"Open &amp; &lt;GL&gt;\" command=\"566\" param=\"Windows|UIPagesOpenGL\" icon=\"gl.bmp\" "
        "view=\"v1\" shortcut=\"8230\"/>\r\n"
        "  <Item command=\"101\"/>\r\n"
        "  <Item name=\"Empty\" command=\"-1\" Submenu=\"\"/>\r\n"
        "  <Item name=\"Sub\" command=\"7\">\r\n"
        "    <Submenu>\r\n"
        "      <Item command=\"102\"/>\r\n"
        "    </Submenu>\r\n"
        "  </Item>\r\n"
        "</Menu>\r\n";
    EXPECT_EQ(Slurp(f), esperado);
    // Searches for the bare words, so neither an attribute nor a child element of these names can
    // slip through.
    for (const char* nunca : {"inverse", "toolgroup", "toolbutton", "proto", "adv", "3015"})
        EXPECT_EQ(Slurp(f).find(nunca), std::string::npos) << nunca;

    TVectorComandas r("x.qxml", TVectorComandas::kVersionado);
    DString error;
    ASSERT_TRUE(r.Lee(TStringNomFitx(f.c_str()), error)) << error.c_str();
    EXPECT_EQ(Comandos(r), (std::vector<int>{566, 101, -1, 7}));
    EXPECT_EQ(r.version, 300);
    EXPECT_EQ(r[0].name, "Open & <GL>");
    EXPECT_EQ(r[0].param, "Windows|UIPagesOpenGL");
    EXPECT_EQ(r[0].icon, "gl.bmp");
    EXPECT_EQ(r[0].view, "v1");
    EXPECT_EQ(r[0].shortcut, 0x2026);
    ASSERT_TRUE(r[2].EsSubmenu()) << "an empty submenu comes back as an empty submenu";
    EXPECT_TRUE(r[2].submenu->Vacio());
    ASSERT_TRUE(r[3].EsSubmenu());
    EXPECT_EQ(Comandos(*r[3].submenu), (std::vector<int>{102}));

    // What we write is well-formed XML to an independent parser.
    const std::string cmd = "xmllint --noout '" + f + "' 2>/dev/null";
    // Needs xmllint on the path: the shell returns a non-zero code when the program is missing,
    // and the test then fails too.
    EXPECT_EQ(std::system(cmd.c_str()), 0);
}

// A text that an attribute would give back tidied (line ends, tabs, blanks at the edges or doubled) is
// written as the child element of its name, and comes back as it was; other texts stay attributes.
TEST_F(CommandFiles, TextsAnAttributeWouldTidyComeBackUnchanged) {
    // One text goes into the name, the parameter, the icon and the view at once, so each case
    // tries the same text in four fields.
    const struct {
        std::string texto;
        bool atributo; // written as an attribute
    } casos[] = {
        {"\n", false},   {"\r\n", false},       {" a ", false},      {"\ta\t", false},
        {"a  b", false}, {"x\r\ny <z>", false}, {"a b & <c>", true}, {"Windows|UIPagesOpenGL", true},
    };
    for (const auto& c : casos) {
        TVectorComandas l("SvMenuMAIN.qxml", TVectorComandas::kVersionado);
        TItemComanda& a = l.Anyade_Comanda(5, false, c.texto.c_str(), c.texto.c_str(), c.texto.c_str());
        a.view = c.texto.c_str();
        const std::string f = P("t.qxml");
        ASSERT_TRUE(l.Guarda(TStringNomFitx(f.c_str())));
        const std::string escrito = Slurp(f);
        // `param="` occurs just in the attribute form, since the child element is written with a
        // tag of that name. The parameter stands for the other three fields in this check.
        EXPECT_EQ(escrito.find("param=\"") != std::string::npos, c.atributo) << escrito;
        TVectorComandas r("SvMenuMAIN.qxml", TVectorComandas::kVersionado);
        DString error;
        ASSERT_TRUE(r.Lee(TStringNomFitx(f.c_str()), error)) << error.c_str();
        ASSERT_EQ(r.Count(), 1) << escrito;
        // Compared as std::string so that blanks and line ends count byte by byte.
        EXPECT_EQ(std::string(r[0].name.c_str()), c.texto) << escrito;
        EXPECT_EQ(std::string(r[0].param.c_str()), c.texto) << escrito;
        EXPECT_EQ(std::string(r[0].icon.c_str()), c.texto) << escrito;
        EXPECT_EQ(std::string(r[0].view.c_str()), c.texto) << escrito;
        EXPECT_EQ(r[0].command, 5);
        const std::string cmd = "xmllint --noout '" + f + "' 2>/dev/null";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << escrito;
    }
}

// The program version is 300 here as well, yet a list of the plain kind gets no version attribute.
TEST_F(CommandFiles, PlainListsAreWrittenWithoutVersion) {
    TVectorComandas l("plain.qxml", TVectorComandas::kPlano);
    l << 10;
    ASSERT_TRUE(l.Guarda(TStringNomFitx(P("plain.qxml").c_str())));
    EXPECT_EQ(Slurp(P("plain.qxml")), "<Menu>\r\n  <Item command=\"10\"/>\r\n</Menu>\r\n");
}

// The first file is read at level 1 with prototype mode off. The root's name does not matter,
// `Other` is skipped, 7x goes because it is marked `proto`, and 8 because its `adv` of 2 is above
// the level. A command that is no number, abc, reads as 0 but keeps its row, and 99999999999 stops
// at the largest int, 2147483647.
TEST_F(CommandFiles, ReaderTakesAttributesAsChildElementsAndFilters) {
    Config().Advanced_Level = 1;
    Spit(P("in.qxml"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Anything version=\"12\">"
                       "<Item><command>101</command><name>Zoom</name><inverse>1</inverse><toolgroup>3</toolgroup>"
                       "</Item>"
                       "<Other command=\"5\"/>"
                       "<Item command=\"7x\" proto=\"1\"/>"
                       "<Item command=\"abc\"/>"
                       "<Item command=\"8\" adv=\"2\"/>"
                       "<Item command=\"9\" adv=\"1\"/>"
                       "<Item command=\"99999999999\"/>"
                       "</Anything>");
    TVectorComandas l("x.qxml", TVectorComandas::kVersionado);
    DString error;
    ASSERT_TRUE(l.Lee(TStringNomFitx(P("in.qxml").c_str()), error));
    EXPECT_EQ(l.version, 12);
    EXPECT_EQ(Comandos(l), (std::vector<int>{101, 0, 9, 2147483647}));
    EXPECT_EQ(l[0].name, "Zoom");
    EXPECT_TRUE(l[0].inverse);
    EXPECT_EQ(l[0].toolgroup, 3);

    // With level -2, row 2 has no `adv` and is dropped, while 1 and 3 carry exactly -2 and stay.
    // Row 1 also needs the prototype mode set here.
    Config().Modo_Proto = TConfig::kCodigoModoProto;
    Config().Advanced_Level = -2;
    Spit(P("lv.qxml"), Menu("<Item command=\"1\" proto=\"1\" adv=\"-2\"/><Item command=\"2\"/>"
                            "<Item command=\"3\" adv=\"-2\"/>"));
    // The same list is read again, so the four rows from the first file must be gone: a successful
    // read replaces the contents and does not append.
    ASSERT_TRUE(l.Lee(TStringNomFitx(P("lv.qxml").c_str()), error));
    EXPECT_EQ(Comandos(l), (std::vector<int>{1, 3})) << "a negative level keeps only that level";
}

TEST_F(CommandFiles, BadFilesLeaveTheListAsItWas) {
    // 1200 submenus nested in each other and never closed.
    std::string profundo;
    for (int i = 0; i < 1200; ++i)
        profundo += "<Item command=\"1\"><Submenu>";
    // The binary case gives its length, 7, because the text starts with a zero byte and would
    // otherwise end up empty. The two cases called `menu` hold valid contents, so their extension
    // alone gets them refused. Rows without a command are no error and read as 0.
    const struct {
        const char* nombre;
        std::string contenido;
        bool lee; // read (the list replaced) or refused
    } casos[] = {
        {"bin.qxml", std::string("\x00\x01\xff\xfe<<\x00", 7), false},
        {"empty.qxml", "", false},
        {"cut.qxml", "<Menu><Item command=\"1\"", false},
        {"deep.qxml", "<Menu>" + profundo, false},
        {"menu.ovp", Menu("<Item command=\"1\"/>"), false},
        {"menu.xml", Menu("<Item command=\"1\"/>"), false},
        {"noattrs.qxml", Menu("<Item/><Item name=\"n\"/>"), true},
    };
    for (const auto& c : casos) {
        Spit(P(c.nombre), c.contenido);
        TVectorComandas l("x.qxml", TVectorComandas::kVersionado);
        // Two recognisable rows, so that a refused file ({555, 556} kept) differs from an accepted
        // one ({0, 0}), though both lists have two rows.
        l << 555 << 556;
        DString error;
        EXPECT_EQ(l.Lee(TStringNomFitx(P(c.nombre).c_str()), error), c.lee) << c.nombre;
        if (!c.lee)
            EXPECT_EQ(Comandos(l), (std::vector<int>{555, 556})) << c.nombre;
        else
            EXPECT_EQ(Comandos(l), (std::vector<int>{0, 0})) << c.nombre;
    }
    TVectorComandas l("x.qxml", 2);
    DString error;
    // `error` starts empty, so its text can come from nowhere but this call.
    EXPECT_FALSE(l.Lee(TStringNomFitx(P("missing.qxml").c_str()), error));
    EXPECT_FALSE(error.IsEmpty()) << "a missing file says why";
}

TEST_F(CommandFiles, LookupFailureWarns59001AndKeepsTheList) {
    TVectorComandas l("SvKeys.qxml", TVectorComandas::kVersionado);
    l << 101;
    Spit(datos + "/SvKeys.qxml", "garbage without xml");
    // `Lee` without a path goes through the lookup. The bad user file is the sole candidate, as
    // the test writes no default, so the call fails and reports through the warning receiver
    // instead of an error argument.
    EXPECT_FALSE(l.Lee());
    EXPECT_EQ(Comandos(l), (std::vector<int>{101}));
    ASSERT_FALSE(g_avisos.empty());
    EXPECT_EQ(g_avisos.back().first, 59001);
    EXPECT_FALSE(g_avisos.back().second.empty());
}

// Files are added from the lowest priority to the highest and none is removed, so each read shows
// that the new file wins over those already there.
TEST_F(CommandFiles, LookupOrderSkinThenUserThenDefault) {
    Spit(programa + "/SvMenuTOOLBAR_D.qxml", Menu("<Item command=\"3\"/>"));
    TVectorComandas l("SvMenuTOOLBAR.qxml", TVectorComandas::kVersionado);
    ASSERT_TRUE(l.Lee());
    EXPECT_EQ(Comandos(l), (std::vector<int>{3})) << "the default";

    // Carries the program's version, 300, while the default has none, so no merge mixes the
    // default's command 3 into the result.
    Spit(datos + "/SvMenuTOOLBAR.qxml", Menu("<Item command=\"2\"/>", 300));
    ASSERT_TRUE(l.Lee());
    EXPECT_EQ(Comandos(l), (std::vector<int>{2})) << "the user's file";
    EXPECT_EQ(std::string(l.nombre.c_str()), datos + "/SvMenuTOOLBAR.qxml");

    Config().UISkin_Name2 = "night";
    Spit(programa + "/symbols/skins/night/SvMenuTOOLBAR.qxml", Menu("<Item command=\"1\"/>"));
    ASSERT_TRUE(l.Lee());
    EXPECT_EQ(Comandos(l), (std::vector<int>{1})) << "the skin's file first";
    // The rows now come from the skin, but `nombre` still points at the user's file and not into
    // the skin's folder.
    EXPECT_EQ(std::string(l.nombre.c_str()), datos + "/SvMenuTOOLBAR.qxml");
}

// With no user file of its own, the `_ONROAD` list takes the rows of the common file, and its name
// changes to that file too.
TEST_F(CommandFiles, DrivingVariantFallsBackToTheCommonUserFile) {
    Spit(datos + "/SvMenuMAIN.qxml", Menu("<Item command=\"5\"/>", 300));
    TVectorComandas l("SvMenuMAIN_ONROAD.qxml", TVectorComandas::kVersionado);
    ASSERT_TRUE(l.Lee());
    EXPECT_EQ(Comandos(l), (std::vector<int>{5}));
    EXPECT_EQ(std::string(l.nombre.c_str()), datos + "/SvMenuMAIN.qxml");

    // This list has neither its own nor a common user file, so the search reaches the default,
    // whose name keeps the variant: `SvMenuTOOLBAR_ONROAD_D.qxml`.
    TVectorComandas sin("SvMenuTOOLBAR_ONROAD.qxml", TVectorComandas::kVersionado);
    Spit(programa + "/SvMenuTOOLBAR_ONROAD_D.qxml", Menu("<Item command=\"6\"/>"));
    ASSERT_TRUE(sin.Lee());
    EXPECT_EQ(Comandos(sin), (std::vector<int>{6})) << "the variant's own default";
}

TEST_F(CommandFiles, NewerDefaultMergesOncePerVersion) {
    // A merge happens when the default is newer than the user's file: 300 against 200, or against
    // a file with no version. An equal, older or missing default version changes nothing, and
    // neither does 301, which is above the program's own 300.
    const struct {
        int usuario; // version of the user's file (0: none written)
        int defecto; // version of the default
        bool mezcla;
    } casos[] = {
        {0, 300, true}, {200, 300, true}, {300, 300, false}, {200, 0, false}, {200, 301, false}, {250, 240, false},
    };
    for (const auto& c : casos) {
        // Both files are written anew on each pass, because a merge saves the user's file and
        // would spoil the next case.
        Spit(datos + "/SvMenuMAIN.qxml", Menu("<Item command=\"1\"/><Item command=\"3\"/>", c.usuario));
        Spit(programa + "/SvMenuMAIN_D.qxml",
             Menu("<Item command=\"9\"/><Item command=\"1\"/><Item command=\"8\"/><Item command=\"7\"/>"
                  "<Item command=\"3\"/>",
                  c.defecto));
        // The merge, step by step, from {1, 3}: 9 is missing and nothing has matched yet, so it
        // goes first; 1 matches; 8 goes before 1, giving {9, 8, 1, 3}; 7 goes to that same place,
        // ahead of 8; 3 matches. The result is {9, 7, 8, 1, 3}.
        TVectorComandas l("SvMenuMAIN.qxml", TVectorComandas::kVersionado);
        ASSERT_TRUE(l.Lee());
        if (!c.mezcla) {
            EXPECT_EQ(Comandos(l), (std::vector<int>{1, 3})) << c.usuario << "/" << c.defecto;
            continue;
        }
        // Missing items go before the last matched one: a run of them lands reversed.
        EXPECT_EQ(Comandos(l), (std::vector<int>{9, 7, 8, 1, 3})) << c.usuario << "/" << c.defecto;
        EXPECT_NE(Slurp(datos + "/SvMenuMAIN.qxml").find("version=\"300\""), std::string::npos)
            << "saved with the program's version, so it merges once";
    }
    // A user list with submenus is never merged.
    Spit(datos + "/SvMenuMAIN.qxml", Menu("<Item command=\"1\" Submenu=\"\"/>", 100));
    // The default left by the last pass has version 240 against the user's 100, so by version
    // alone it would merge. The submenu is what prevents it.
    TVectorComandas l("SvMenuMAIN.qxml", TVectorComandas::kVersionado);
    ASSERT_TRUE(l.Lee());
    EXPECT_EQ(Comandos(l), (std::vector<int>{1}));
}

TEST_F(CommandFiles, LoadDefaultMovesTheUserFileAside) {
    Spit(datos + "/SvKeys.qxml", Menu("<Item command=\"2\"/>", 300));
    Spit(datos + "/SvKeys.qxml.bak", "old backup");
    TVectorComandas l("SvKeys.qxml", TVectorComandas::kVersionado);
    ASSERT_TRUE(l.Lee());
    DString error;
    // There is no default yet, so the user's file must not be moved: that would leave the user
    // without either.
    l.LoadDefault(error);
    EXPECT_EQ(Comandos(l), (std::vector<int>{2})) << "no default: nothing changes";
    EXPECT_TRUE(Exists(datos + "/SvKeys.qxml"));

    Spit(programa + "/SvKeys_D.qxml", Menu("<Item command=\"4\"/>"));
    // The user's file takes the place of the older backup, so one step back is kept, not a series.
    l.LoadDefault(error);
    EXPECT_EQ(Comandos(l), (std::vector<int>{4}));
    EXPECT_FALSE(Exists(datos + "/SvKeys.qxml"));
    EXPECT_EQ(Slurp(datos + "/SvKeys.qxml.bak"), Menu("<Item command=\"2\"/>", 300));
    // After the reset the user has no file until the list is saved; the save writes it under the
    // original name again.
    ASSERT_TRUE(l.GuardaXML());
    EXPECT_TRUE(Exists(datos + "/SvKeys.qxml"));
}

TEST_F(CommandFiles, PrototypeModeAddsTheDebugSubmenuThatIsNeverSaved) {
    Config().Modo_Proto = TConfig::kCodigoModoProto;
    Spit(programa + "/SvMenuTOOLBAR_D.qxml", Menu("<Item command=\"1\"/>"));
    Spit(programa + "/SvMenuMAIN_D.qxml", Menu("<Item command=\"1\"/><Item command=\"2\"/>"
                                               "<Item command=\"-1\" Submenu=\"\"/>"));
    // In the toolbar the debug submenu becomes a row after the list's own rows.
    TVectorComandas barra("SvMenuTOOLBAR.qxml", TVectorComandas::kVersionado);
    ASSERT_TRUE(barra.Lee());
    ASSERT_EQ(Comandos(barra), (std::vector<int>{1, 3015}));
    EXPECT_EQ(barra[1].submenu->Count(), 11);
    TVectorComandas menu("SvMenuMAIN.qxml", TVectorComandas::kVersionado);
    ASSERT_TRUE(menu.Lee());
    // In the main menu it goes inside the submenu at index 2, which the default supplies empty,
    // and not at the top level.
    ASSERT_EQ(Comandos(*menu[2].submenu), (std::vector<int>{3015}));
    // The list in memory still holds the debug submenu when it is saved, so it is the writer that
    // leaves it out.
    ASSERT_TRUE(barra.GuardaXML());
    EXPECT_EQ(Slurp(datos + "/SvMenuTOOLBAR.qxml").find("3015"), std::string::npos);
}

TEST_F(CommandFiles, FailedSaveKeepsTheOldFileAndSaysSo) {
    const std::string f = P("SvTools.qxml");
    Spit(f, "the user's own file");
    // The disk is full: the save fails whole.
    TVectorComandas l("SvTools.qxml", TVectorComandas::kVersionado);
    l << 1;
    {
        // The limit lasts until the closing brace. The refusal of `menu.ovp` further down
        // therefore comes from its name and not from the full disk.
        test_support::ScopedFileSizeLimit full(0);
        EXPECT_FALSE(l.Guarda(TStringNomFitx(f.c_str())));
    }
    EXPECT_EQ(Slurp(f), "the user's own file");
    EXPECT_FALSE(l.Guarda(TStringNomFitx(P("menu.ovp").c_str()))) << "only command files are written";
    EXPECT_FALSE(Exists(P("menu.ovp")));
}

} // namespace
