// Tests of the program's language definition: its 26 sections, the start-up load with the configured mask,
// the product name, the warnings of missing texts, the language codes, the message formats handed to the
// file layer, HTTP client, file utilities and XML reader, and the shipped language file itself.
#include "base/program_language.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/buffered_file.h"
#include "base/file_utils.h"
#include "base/progress_monitor.h"
#include "base/vectors.h"
#include "base/xml.h"
#include "base/zip_utils.h"
#include "language_test_util.h"
#include "online/http_client.h"
#include "settings/config.h"

using namespace language_test;

namespace {

const char* const kSecciones[] = {
    "Windows", "Printer",     "Macros",    "DezorOZI",  "Competicion",     "Opciones", "Menu",
    "Vuelos",  "Rutas",       "Mapas",     "Balizas",   "Comunicaciones",  "Relieves", "Race",
    "OLC",     "TrackServer", "MovingMap", "Graphs",    "OrvanDuvariComm", "Layers",   "3D",
    "Fotos",   "Video",       "Project1",  "RadIrevare"};

using Textos = std::map<std::string, std::map<int, std::vector<std::string>>>;

// A language file with every section of the program; numbers without a text get an empty entry.
std::string ProgramFile(const Textos& textos) {
    std::string f = "[Idiomas]\n\"English|en|65001|1|0\"\n\"Español|es|65001|1|0\"\nFINIDIOMA\n";
    for (const char* s : kSecciones) {
        auto it = textos.find(s);
        int count = 0;
        if (it != textos.end() && !it->second.empty()) count = it->second.rbegin()->first + 1;
        if (std::string(s) == "Windows" && count < TIdiomaWindows::kNumBotones) count = TIdiomaWindows::kNumBotones;
        // Text 1 of "DezorOZI" is always looked up (the product name goes there).
        if (std::string(s) == "DezorOZI" && count < 2) count = 2;
        f += std::string("[") + s + "]\nnumero=" + std::to_string(count) + "\n";
        for (int n = 0; n < count; ++n) {
            f += std::to_string(n) + "=\n";
            std::vector<std::string> texts{""};
            if (it != textos.end() && it->second.count(n)) texts = it->second.at(n);
            for (const std::string& t : texts)
                f += "\"" + t + "\"\n";
            f += "FINIDIOMA\n";
        }
    }
    return f;
}

struct Warning {
    int code;
    std::string text;
};
std::vector<Warning> g_warnings;
double g_clock = 0;

// Restores every module's built-in message formats and the settings the tests change.
void RestoreDefaults() {
    TFicheroZVK::SetErrMsgs("Error: %s File not found", "Error writing %s file.");
    TClienteHttp::SetProgressTexts("%d Kb transferred", "%s %s of %s %s transferred");
    TFitxUtils::Pon_Textos("from", "to");
    Pon_Textos_Error_XML("Operacion Cancelada", "File end found before reading finished. %s file corrupt.",
                         "xml file is not correctly formatted (Err%i). %s");
    Config().ActivatedLanguages = "111111111111111111111";
    Config().num_idioma = -1;
}

// The program folder is the test's folder (where "idioma.def" is looked for); warnings are collected,
// each one passed on (the clock moves 20 s per warning past the repeat filter).
class ProgramLanguage : public LanguageFolder {
protected:
    void SetUp() override {
        LanguageFolder::SetUp();
        // The program's definition lives for the whole process: each test loads it from scratch.
        IdiomaGPS().Reinicia();
        g_warnings.clear();
        previous_receiver = Warning_Orvandal_GetReceiver();
        Warning_Orvandal_SetReceiver(
            [](void*, int code, const char* text, int) {
                g_warnings.push_back({code, text});
            },
            nullptr);
        Warning_Orvandal_SetClock([]() { return g_clock += 20; });
    }
    void TearDown() override {
        IdiomaGPS().Reinicia();
        RestoreDefaults();
        Warning_Orvandal_SetClock(nullptr);
        Warning_Orvandal_SetReceiver(previous_receiver, nullptr);
        LanguageFolder::TearDown();
    }
    void Write(const Textos& textos) { WriteLanguageFile(dir / "idioma.def", ProgramFile(textos)); }

    test_support::ScopedEnv data_dir{"ORVAN_DATA_DIR", dir.string()};
    TFuncWarningOrvandal previous_receiver = nullptr;
};

TEST_F(ProgramLanguage, SectionsTakeTheirLettersInFileOrder) {
    Write({{"DezorOZI", {{1, {"Title", "Título"}}, {20, {"Altitude", "Altitud"}}}},
           {"Menu", {{835, {"Open <4/map><//file>", "Abrir"}}}},
           {"RadIrevare", {{2, {"last", "último"}}}}});
    TIdiomaDefGPS def;
    DString error;
    ASSERT_TRUE(def.Init2(0, error)) << error.c_str();
    EXPECT_TRUE(def.Loaded());
    EXPECT_EQ(def.Seccion('H'), &def.menu);
    EXPECT_EQ(def.Seccion('Z'), &def.radirevare);
    EXPECT_EQ(def.Seccion("3D"), &def.tres_d);
    DString text("{H835} ({Z2}) {#}");
    def.Sustituye_Id_Idioma(text);
    EXPECT_STREQ(text.c_str(), "Open map (last) 0");
    // The product name replaces whatever the file holds as text 1.
    EXPECT_STREQ(def.gps[1].c_str(), TIdiomaDefGPS::kNombreProducto);
    EXPECT_STREQ(def.gps.texto20, "Altitude");
    EXPECT_TRUE(g_warnings.empty());
}

TEST_F(ProgramLanguage, MissingTextWarns34001WithSectionAndNumber) {
    Write({{"Menu", {{3, {"x", "y"}}}}});
    TIdiomaDefGPS def;
    DString error;
    ASSERT_TRUE(def.Init2(1, error)) << error.c_str();
    EXPECT_STREQ(def.menu[4].c_str(), "_???_");
    EXPECT_STREQ(def.menu[1000].c_str(), "_???_");
    ASSERT_EQ(g_warnings.size(), 2u);
    EXPECT_EQ(g_warnings[0].code, TIdiomaDefGPS::kWarningTextoIdioma);
    EXPECT_NE(g_warnings[0].text.find("Error in IDIOMA.DEF. H4"), std::string::npos);
    EXPECT_NE(g_warnings[1].text.find("Error in IDIOMA.DEF. H1000"), std::string::npos);
}

TEST_F(ProgramLanguage, FailedLoadReportsTheProductNameTextMissing) {
    WriteLanguageFile(dir / "idioma.def", "[Idiomas]\n\"English|en\"\nFINIDIOMA\n", false);
    TIdiomaDefGPS def;
    DString error;
    EXPECT_FALSE(def.Init2(0, error));
    EXPECT_STREQ(error.c_str(), "File idioma.def should be in unicode format");
    ASSERT_EQ(g_warnings.size(), 1u);
    EXPECT_EQ(g_warnings[0].code, 34001);
    EXPECT_NE(g_warnings[0].text.find("Error in IDIOMA.DEF. E1"), std::string::npos);
    EXPECT_STREQ(def.gps[1].c_str(), "_???_");
}

TEST_F(ProgramLanguage, ActivatedLanguagesHideTheOthers) {
    Write({});
    Config().ActivatedLanguages = "1";
    TIdiomaDefGPS def;
    DString error;
    ASSERT_TRUE(def.Init2(0, error)) << error.c_str();
    EXPECT_STREQ(def.Nombre_Idioma(0), "English");
    EXPECT_STREQ(def.Nombre_Idioma(1), "");
    EXPECT_EQ(def.Numero_Idiomas(), 2);
    // A language change keeps the mask.
    def.Cambia_Idioma_Configurado(1);
    EXPECT_EQ(def.Idioma(), 1);
    EXPECT_STREQ(def.Nombre_Idioma(1), "");
}

TEST_F(ProgramLanguage, LanguageCodesAndFonts) {
    TIdiomaDefGPS def;
    struct Case {
        int language;
        const char* code;
    };
    const Case cases[] = {{0, "en"}, {1, "es"}, {4, "de"}, {11, "zh"}, {12, "tk"}, {17, "nl"}, {18, "en"}, {99, "en"}};
    for (const Case& c : cases)
        EXPECT_STREQ(def.NomCurtIdioma2(c.language), c.code) << c.language;
    Config().num_idioma = 0;
    EXPECT_STREQ(def.NomCurtIdioma2(-1), "en");
    Config().num_idioma = 3;
    EXPECT_STREQ(def.NomCurtIdioma2(-1), "it");
    EXPECT_STREQ(TIdiomaDefGPS::ExtraFontsName(11), "simhei");
    EXPECT_STREQ(TIdiomaDefGPS::ExtraFontsName(1), "");
    Config().num_idioma = 11;
    EXPECT_STREQ(TIdiomaDefGPS::ExtraFontsName(-1), "simhei");
}

TEST_F(ProgramLanguage, MessageFormatsGoToTheirModules) {
    Write({{"DezorOZI",
            {{50, {"Not found: %s", "No encontrado: %s"}},
             {51, {"Cannot write %s", "No se puede escribir %s"}},
             {81, {"Cancelled", "Cancelado"}},
             {330, {"%d Kb done", "%d Kb hechos"}},
             {331, {"%s %s of %s %s done", "%s %s de %s %s hechos"}}}},
           {"Rutas", {{39, {"from", "desde"}}, {40, {"to", "hasta"}}}},
           {"Menu", {{372, {"End in %s", "Fin en %s"}}, {373, {"Bad (Err%i). %s", "Mal (Err%i). %s"}}}}});
    {
        TIdiomaDefGPS def;
        DString error;
        ASSERT_TRUE(def.Init2(1, error)) << error.c_str();
    }
    // The definition is gone: the modules keep copies of their own.
    DString e;
    TFicheroZVK::ComposeStringError(&e, false, "a.txt");
    EXPECT_STREQ(e.c_str(), "No encontrado: a.txt");
    TFicheroZVK::ComposeStringError(&e, true, "b.txt");
    EXPECT_STREQ(e.c_str(), "No se puede escribir b.txt");
    EXPECT_STREQ(TFitxUtils::Texto_De(), "desde");
    EXPECT_STREQ(TFitxUtils::Texto_A(), "hasta");
    EXPECT_STREQ(TClienteHttp::TextoTransferencia(5, 0).c_str(), "5 Kb hechos");

    TItemXML root;
    TParserXML parser;
    DString xml_error;
    fs::path bad = dir / "bad.xml";
    test_support::Spit(bad, "<a><b></a>");
    EXPECT_FALSE(parser.Lee_Fichero(TStringNomFitx(bad.c_str()), root, &xml_error));
    EXPECT_EQ(std::string(xml_error.c_str()).rfind("Mal (Err", 0), 0u) << xml_error.c_str();
}

TEST_F(ProgramLanguage, FormatsWithoutTextsKeepTheBuiltInOnes) {
    Write({});
    TIdiomaDefGPS def;
    DString error;
    ASSERT_TRUE(def.Init2(0, error)) << error.c_str();
    DString e;
    TFicheroZVK::ComposeStringError(&e, false, "a.txt");
    EXPECT_STREQ(e.c_str(), "Error: a.txt File not found");
    EXPECT_STREQ(TFitxUtils::Texto_De(), "from");
    EXPECT_TRUE(g_warnings.empty());
}

TEST_F(ProgramLanguage, LookupBySectionTitleForOtherModules) {
    Write({{"Mapas", {{19, {"UTM grid", "Cuadrícula UTM"}}}}});
    DString error;
    ASSERT_TRUE(IdiomaGPS().Init2(0, error)) << error.c_str();
    EXPECT_STREQ(Texto_Idioma_Seccion("Mapas", 19), "UTM grid");
    EXPECT_EQ(Texto_Idioma_Seccion("Mapas", 20), nullptr);
    EXPECT_EQ(Texto_Idioma_Seccion("NoSuchSection", 0), nullptr);
    EXPECT_TRUE(g_warnings.empty());
}

// The one definition of the process is placed in the program folder at every load, not once: after the
// folder changes, a load reads the language file there.
TEST_F(ProgramLanguage, EveryLoadLooksInTheProgramFolderOfTheMoment) {
    Write({{"Mapas", {{19, {"first folder", "primera"}}}}});
    DString error;
    ASSERT_TRUE(IdiomaGPS().Init2(0, error)) << error.c_str();
    EXPECT_STREQ(Texto_Idioma_Seccion("Mapas", 19), "first folder");

    test_support::TempFolder other;
    WriteLanguageFile(fs::path(other.Root()) / "idioma.def",
                      ProgramFile({{"Mapas", {{19, {"second folder", "segunda"}}}}}));
    test_support::ScopedEnv moved{"ORVAN_DATA_DIR", other.Root()};
    IdiomaGPS().Reinicia();
    ASSERT_TRUE(IdiomaGPS().Init2(0, error)) << error.c_str();
    EXPECT_STREQ(Texto_Idioma_Seccion("Mapas", 19), "second folder");
    EXPECT_STREQ(IdiomaGPS().Fichero().c_str(), (other.Root() + "/idioma.def").c_str());
}

// A definition given a folder of its own keeps both its language file and its cache there.
TEST_F(ProgramLanguage, OwnFolderHoldsTheLanguageFileAndItsCache) {
    test_support::TempFolder own;
    WriteLanguageFile(fs::path(own.Root()) / "idioma.def", ProgramFile({{"Mapas", {{19, {"own", "propio"}}}}}));
    TIdiomaDefGPS def;
    def.Pon_Carpeta(own.Root().c_str());
    DString error;
    ASSERT_TRUE(def.Init2(0, error)) << error.c_str();
    EXPECT_STREQ(def.mapas[19].c_str(), "own");
    EXPECT_TRUE(fs::exists(fs::path(own.Root()) / "idioma.fst"));
    EXPECT_FALSE(fs::exists(Cache()));

    // The cache alone, with the language file gone, still gives the texts.
    fs::remove(fs::path(own.Root()) / "idioma.def");
    TIdiomaDefGPS again;
    again.Pon_Carpeta(own.Root().c_str());
    ASSERT_TRUE(again.Init2(0, error)) << error.c_str();
    EXPECT_STREQ(again.mapas[19].c_str(), "own");
}

namespace {

// An archive in folder holding "1.txt" (one byte); empty when it cannot be written.
std::string OneFileZip(const fs::path& folder) {
    const std::string source = (folder / "1.src").string();
    test_support::Spit(source, "1");
    const std::string zip = (folder / "p.zip").string();
    VectorS<DString> names;
    VectorS<TStringNomFitx> sources;
    DString name("1.txt");
    TStringNomFitx src(source.c_str());
    names.Inserta(&name);
    sources.Inserta(&src);
    return Enzipa_Ficheros(zip.c_str(), names, sources) ? zip : std::string();
}

} // namespace

// The zip extraction's step text is text 347 of "DezorOZI" only when that text takes the same values as
// the built-in format; anything else could make printf read what was never passed.
TEST_F(ProgramLanguage, ZipProgressTakesTheLanguageTextOnlyWithTheSameValues) {
    const std::string zip = OneFileZip(dir);
    ASSERT_FALSE(zip.empty());
    const std::string out = (dir / "out").string();
    auto texto = [&]() {
        TMonitorProc monitor;
        DString error;
        EXPECT_TRUE(Desenzipa_Todo(zip.c_str(), out.c_str(), error, &monitor)) << error.c_str();
        return std::string(monitor.texto.Get().c_str());
    };
    auto esperado = [&](const char* formato) {
        char buf[512];
        std::snprintf(buf, sizeof buf, formato, 0, 0, 1, (out + "/1.txt").c_str());
        return std::string(buf);
    };
    const char* const kBuiltIn = "%d Kb / %d Kb  %d files  %s";

    Write({{"DezorOZI", {{347, {"%d de %d Kb, %d ficheros: %s", ""}}}}});
    DString error;
    ASSERT_TRUE(IdiomaGPS().Init2(0, error)) << error.c_str();
    EXPECT_EQ(texto(), esperado("%d de %d Kb, %d ficheros: %s"));
    struct Case {
        const char* language;
        bool used;
    };
    const Case cases[] = {
        {"%d%% %d %d %s", true},
        {"%s %d %d %d", false},    // conversions out of order
        {"%d %d %d %s %n", false}, // one more, and a writing one
        {"%d %d %d", false},       // one fewer
        {"%d %d %d %-5s", false},  // flags and widths are not taken
        {"%d %d %d %s%", false},   // a lone % at the end
        {"", false},
    };
    for (const auto& c : cases) {
        IdiomaGPS().gps.Modifica_Linea(347, c.language);
        EXPECT_EQ(texto(), esperado(c.used ? c.language : kBuiltIn)) << c.language;
    }
}

TEST_F(ProgramLanguage, ZipProgressKeepsTheBuiltInFormatWithoutTheText) {
    Write({});
    DString error;
    ASSERT_TRUE(IdiomaGPS().Init2(0, error)) << error.c_str();
    const std::string zip = OneFileZip(dir);
    ASSERT_FALSE(zip.empty());
    TMonitorProc monitor;
    const std::string out = (dir / "out").string();
    ASSERT_TRUE(Desenzipa_Todo(zip.c_str(), out.c_str(), error, &monitor)) << error.c_str();
    EXPECT_EQ(std::string(monitor.texto.Get().c_str()), "0 Kb / 0 Kb  1 files  " + out + "/1.txt");
}

// The shipped language file: loads in both languages, and every translation keeps the printf
// conversions of its English text, in order.
TEST(ShippedLanguageFile, LoadsAndKeepsTheFormatsOfEveryText) {
    const fs::path shipped = fs::path(ORVAN_DATA_DIR) / "idioma.def";
    ASSERT_TRUE(fs::exists(shipped)) << shipped;
    auto conversions = [](const std::string& s) {
        std::string c;
        for (size_t i = 0; i + 1 < s.size(); ++i)
            if (s[i] == '%') c += s[++i];
        return c;
    };
    class TDef : public TIdiomaDefGPS {
    public:
        void Error_Idioma(const char* text) override { ADD_FAILURE() << text; }
    };
    test_support::TempFolder appdata;
    const std::string saved = TCarpetasConocidas::Ret_Path_AppData().c_str();
    TCarpetasConocidas::Set_this_Path_de_AppData(appdata.Root().c_str());
    TDef english, spanish;
    DString error;
    bool ok_en = false, ok_es = false;
    {
        // The definition looks in the program folder: point it at the shipped file.
        test_support::ScopedEnv data_dir("ORVAN_DATA_DIR", ORVAN_DATA_DIR);
        ok_en = english.Init2(0, error);
        ok_es = ok_en && spanish.Init2(1, error);
    }
    TCarpetasConocidas::Set_this_Path_de_AppData(saved.c_str());
    RestoreDefaults();
    ASSERT_TRUE(ok_en && ok_es) << error.c_str();
    EXPECT_STREQ(english.Nombre_Idioma(1), "Español");
    EXPECT_STREQ(spanish.idiomas.nombre_corto.c_str(), "es");
    int compared = 0;
    for (char letter = 'B'; letter <= 'Z'; ++letter) {
        TIdiomaSeccion* en = english.Seccion(letter);
        TIdiomaSeccion* es = spanish.Seccion(letter);
        ASSERT_TRUE(en && es);
        ASSERT_EQ(en->Numero(), es->Numero());
        for (int n = 0; n < en->Numero(); ++n) {
            const std::string a = en->Texto(n), b = es->Texto(n);
            if (a.empty()) continue;
            EXPECT_EQ(conversions(a), conversions(b)) << letter << n << ": " << a << " / " << b;
            ++compared;
        }
    }
    EXPECT_GT(compared, 30);
    // The texts the program hands to other modules are all there.
    EXPECT_STREQ(spanish.gps[50].c_str(), "Error: no se encuentra el fichero %s");
    for (auto [section, number] : std::vector<std::pair<char, int>>{
             {'E', 51}, {'E', 81}, {'E', 330}, {'E', 331}, {'J', 39}, {'J', 40}, {'H', 372}, {'H', 373}})
        EXPECT_NE(english.Seccion(section)->Texto(number), nullptr) << section << number;
}

} // namespace
