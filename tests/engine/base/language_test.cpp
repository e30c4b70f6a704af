// Tests of the language file reader and the language definition: entries, comments, VOID, variants,
// references in braces, the language mask, unknown texts and the messages of a malformed file. The
// language files are written by the tests themselves (language_test_util.h) in UTF-16LE.
#include "base/language.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "language_test_util.h"

using namespace language_test;

namespace {

// A small definition: the languages section and two sections "Uno" ('B') and "Dos" ('C').
class TIdiomaPrueba : public TIdiomaDef {
public:
    // The sections are added in the order in which the language file holds them: [Idiomas], then
    // [Uno], then [Dos]. The reading checks each title against the section whose turn it is, which
    // is why "[Unos]" after the languages section is answered with "Deberia ser [Uno]".
    explicit TIdiomaPrueba(const fs::path& file) : TIdiomaDef(file.c_str()) {
        secciones_Anyade(idiomas);
        secciones_Anyade(uno);
        secciones_Anyade(dos);
    }
    // uno and dos are members of this class and are destroyed before the base destructor runs, so
    // Fin() has to be called here, while they still exist.
    ~TIdiomaPrueba() override { Fin(); }
    // The result is that of Lee alone. The 4 and the 1 are the variants a and b used to choose
    // among tags such as <4/four>; Init2 has to set them and the language before the texts are
    // read.
    bool Carga(int language, DString& error) {
        Init2(language, error, 4, 1);
        return Lee(error, true);
    }
    // Collects the messages, so that a test can check their number, order and wording, or that
    // there were none.
    void Error_Idioma(const char* text) override { errores.emplace_back(text); }

    // The title has to match the one in brackets in the file; the letter is what references use,
    // so {B0} is text 0 of uno and {C1} is text 1 of dos.
    TIdiomaSeccion uno{"Uno", 'B'};
    TIdiomaSeccion dos{"Dos", 'C'};
    std::vector<std::string> errores;
};

// The English line stops after its fifth field and so names no keyboard layouts, while the Spanish
// one has two further fields. The tests of keyboards and of the line number in an error message
// depend on this shape.
const char* const kCabecera = "; two languages\n"
                              "[Idiomas]\n"
                              "\"English|en|65001|1|0\"\n"
                              "\"Español|es|65001|1|0|@QWERTY|#123\"\n"
                              "FINIDIOMA\n";

// Each entry of [Uno] covers one reading rule: 0 a plain pair, 1 no label and no second text, 2 a
// VOID translation, 3 escaped semicolons next to a real comment, 4 a backslash that becomes a line
// break, 5 variants. In [Dos], entry 0 refers to other texts and entry 2 to itself, which the
// tests of references need.
const char* const kSeccionesLanguage = "[Uno]\n"
                                       "numero=6\n"
                                       "0=\n"
                                       "\"Hello\"\n"
                                       "\"Hola\"\n"
                                       "FINIDIOMA\n"
                                       "\"Only English\"   ; an entry without a label, no Spanish text\n"
                                       "FINIDIOMA\n"
                                       "2=\n"
                                       "\"Fallback\"\n"
                                       "VOID\n"
                                       "FINIDIOMA\n"
                                       "   3 =\n"
                                       "\t\"a\\;b\"\n"
                                       "\"c\\;d\" ; a comment after the text\n"
                                       "FINIDIOMA\n"
                                       "4=\n"
                                       "\"line1\\line2\"\n"
                                       "\"línea1\\línea2\"\n"
                                       "FINIDIOMA\n"
                                       "5=\n"
                                       "\"<4/four><1/one><//other>\"\n"
                                       "\"<7/siete><//otro>\"\n"
                                       "FINIDIOMA\n"
                                       "[Dos]\n"
                                       "numero = 3\n"
                                       "0=\n"
                                       "\"{B0} and {C1}\"\n"
                                       "\"{B0} y {C1}\"\n"
                                       "FINIDIOMA\n"
                                       "1=\n"
                                       "\"World\"\n"
                                       "\"Mundo\"\n"
                                       "FINIDIOMA\n"
                                       "2=\n"
                                       "\"{C2}!\"\n"
                                       "FINIDIOMA\n";

class LanguageFile : public LanguageFolder {
protected:
    // Every call writes the same path, so a second call in a test replaces the first file. With
    // bom false the UTF-16 mark is left out.
    fs::path Write(const std::string& text, bool bom = true) {
        fs::path p = dir / "idioma.def";
        WriteLanguageFile(p, text, bom);
        return p;
    }
};

TEST_F(LanguageFile, EntriesGiveTheTextOfTheChosenLanguage) {
    struct Case {
        int language;
        const char* texts[6];
    };
    // Texts 1 and 2 are the same in both languages because a missing or VOID translation falls
    // back on the English text. Text 5 is "four" in English, as variant 4 goes before variant 1,
    // but "otro" in Spanish, which has neither a 4 nor a 1 tag and so takes its default.
    const Case cases[] = {
        {0, {"Hello", "Only English", "Fallback", "a;b", "line1\r\nline2", "four"}},
        {1, {"Hola", "Only English", "Fallback", "c;d", "línea1\r\nlínea2", "otro"}},
    };
    fs::path file = Write(std::string(kCabecera) + kSeccionesLanguage);
    for (const Case& c : cases) {
        // The second pass finds the cache left by the first one, but that cache is for language 0,
        // so the texts of language 1 come from the file.
        TIdiomaPrueba def(file);
        DString error;
        ASSERT_TRUE(def.Carga(c.language, error)) << error.c_str();
        ASSERT_EQ(def.uno.Numero(), 6);
        for (int i = 0; i < 6; ++i)
            EXPECT_STREQ(def.uno[i].c_str(), c.texts[i]) << "language " << c.language << " text " << i;
        EXPECT_EQ(def.Numero_Idiomas(), 2);
        EXPECT_STREQ(def.Nombre_Idioma(1), "Español");
        EXPECT_TRUE(def.errores.empty());
    }
}

TEST_F(LanguageFile, LanguageLineGivesShortNameAndKeyboards) {
    fs::path file = Write(std::string(kCabecera) + kSeccionesLanguage);
    TIdiomaPrueba def(file);
    DString error;
    ASSERT_TRUE(def.Carga(1, error)) << error.c_str();
    EXPECT_STREQ(def.idiomas.nombre_corto.c_str(), "es");
    EXPECT_EQ(def.idiomas.codepage, 65001);
    // Every field after the fifth belongs to the layouts, '|' included.
    EXPECT_EQ(std::u16string(def.GetKeyboard()), u"@QWERTY|#123");

    // The English line has no layouts of its own, so the definition answers with the static
    // country keyboard.
    TIdiomaPrueba english(file);
    ASSERT_TRUE(english.Carga(0, error)) << error.c_str();
    EXPECT_EQ(std::u16string(english.GetKeyboard()), std::u16string(TIdiomaDef::GetStaticCountryKeyboard()));
}

// Lines as the reading delivers them, into a UTF-8 text (where an ASCII line is copied as it stands) and into a
// Windows-1252 one (always through the conversion): both give the same characters, blanks around them dropped, a
// comment cut, "VOID" empty; lines on both sides of the copy's length limit and with a character beyond ASCII.
TEST_F(LanguageFile, LinesReadTheSameCopiedAsAsciiOrConverted) {
    const std::string largo(700, 'x');
    // With its two quotes this line has 512 characters, and the one made from largo has 702.
    const std::string limite(510, 'y');
    struct Caso {
        std::string escrita, leida;
    };
    // Each case has to deliver exactly one line. A blank or comment-only line would be skipped by
    // the reading and shift all the later comparisons by one.
    const Caso casos[] = {
        {"\"Hello\"", "\"Hello\""},
        {"  \t\"spaced out\"\t  ", "\"spaced out\""},
        {"\"a\\;b\" ; a comment", "\"a;b\""},
        {"VOID", ""},
        {"0=", "0="},
        {"\"línea\"", "\"línea\""},
        {"\"" + limite + "\"", "\"" + limite + "\""},
        {"\"" + largo + "\"", "\"" + largo + "\""},
        {"\"" + largo + "é\"", "\"" + largo + "é\""},
        {"FINIDIOMA", "FINIDIOMA"},
    };
    std::string texto;
    for (const Caso& c : casos)
        texto += c.escrita + "\n";
    const fs::path file = Write(texto);
    for (int cp : {CP_UTF8_ORVAN, 1252}) {
        SCOPED_TRACE(cp);
        TFicheroIdioma f;
        DString error;
        ASSERT_TRUE(f.Abre(TStringNomFitx(file.c_str()), error)) << error.c_str();
        for (const Caso& c : casos) {
            DString linea;
            // The code page is set on the empty string before the reading, since it decides which
            // of the two ways the line takes.
            linea.SetCodepage(cp);
            ASSERT_TRUE(f.Lee_Linea(linea)) << c.escrita;
            // Converting back to UTF-8 lets one expected text serve both code pages.
            linea.ChangeCodepage(CP_UTF8_ORVAN);
            // The VOID line may leave a null c_str(), from which a std::string must not be built.
            EXPECT_EQ(std::string(linea.c_str() ? linea.c_str() : ""), c.leida);
        }
        DString fin;
        EXPECT_FALSE(f.Lee_Linea(fin));
    }
}

TEST_F(LanguageFile, FileWithoutUtf16MarkIsRefused) {
    // The same text as UTF-8 bytes, and as UTF-16 without its mark.
    fs::path utf8 = dir / "idioma.def";
    test_support::Spit(utf8, std::string(kCabecera) + kSeccionesLanguage);
    for (int i = 0; i < 2; ++i) {
        // Write uses the same path as utf8, so the second pass replaces the UTF-8 bytes and the
        // definition below opens the new file.
        if (i == 1) Write(std::string(kCabecera) + kSeccionesLanguage, false);
        TIdiomaPrueba def(utf8);
        DString error;
        EXPECT_FALSE(def.Carga(0, error));
        EXPECT_STREQ(error.c_str(), "File idioma.def should be in unicode format");
        EXPECT_FALSE(fs::exists(Cache()));
    }
}

TEST_F(LanguageFile, MissingFileWithoutCacheFails) {
    TIdiomaPrueba def(dir / "idioma.def");
    DString error;
    EXPECT_FALSE(def.Carga(0, error));
    EXPECT_EQ(std::string(error.c_str()), "File idioma.def not found!" + (dir / "idioma.def").string());
}

TEST_F(LanguageFile, MalformedFilesGiveTheirMessages) {
    const std::string uno = "[Uno]\n";
    struct Case {
        std::string text;
        const char* message; // the start of the error text
    };
    // One text more than the 33 that ThirtyThreeTextsFitInOneEntry accepts; the FINIDIOMA that
    // follows them is then not reached.
    std::string texts34 = uno + "numero=1\n0=\n";
    for (int i = 0; i < 34; ++i)
        texts34 += "\"t" + std::to_string(i) + "\"\n";
    texts34 += "FINIDIOMA\n";
    // "Linea 9" counts delivered lines, so the comment that opens kCabecera is left out: four
    // lines of the languages section, then "[Uno]", "numero=1", "0=" and the text "a" make eight,
    // and "no quotes" is the ninth. That message also quotes the lines that follow the faulty one.
    const Case cases[] = {
        {"[Idiomas]\n\"English\"\nFINIDIOMA\n", "Error en IDIOMA.DEF, seccion inicial de Idiomas, falta |"},
        {"[Languages]\n", "Error, en IDIOMA, linea 'Languages' Deberia ser [Idiomas]"},
        {std::string(kCabecera) + "[Unos] extra\nnumero=1\n", "Error, en IDIOMA, linea 'Unos' Deberia ser [Uno]"},
        {std::string(kCabecera) + uno + "count=1\n", "Error, en IDIOMA, linea 'count=1' Deberia ser 'numero='"},
        {std::string(kCabecera) + uno + "numero=\n", "Error en IDIOMA.DEF, numero= VACIO! "},
        {std::string(kCabecera) + uno + "numero=99999999\n",
         "Error, en IDIOMA, linea 'numero=99999999' Deberia ser 'numero='"},
        {std::string(kCabecera) + uno + "numero=-2\n", "Error, en IDIOMA, linea 'numero=-2' Deberia ser 'numero='"},
        {std::string(kCabecera) + uno + "numero=1\n=1\n\"a\"\nFINIDIOMA\n",
         "Error, en IDIOMA, linea '' NO deberia tener un = "},
        {std::string(kCabecera) + uno + "numero=1\n0=\n\"a\"\nno quotes\nFINIDIOMA\n[Dos]\n",
         "Error en IDIOMA.DEF: Linea 9 'no quotes' deberia tener comillas. Falta el "
         "FINIDIOMA?\r\n\r\nFINIDIOMA\r\n[Dos]"},
        {std::string(kCabecera) + texts34, "Error en IDIOMA: No hay FINIDIOMA"},
        {std::string(kCabecera) + uno + "numero=2\n0=\n\"a\"\nFINIDIOMA\n", "Error en IDIOMA: No hay FINIDIOMA"},
    };
    for (const Case& c : cases) {
        TIdiomaPrueba def(Write(c.text));
        DString error;
        EXPECT_FALSE(def.Carga(0, error)) << c.message;
        // The whole message is compared, so a new case has to give its full text, including any
        // quoted lines.
        EXPECT_EQ(std::string(error.c_str()), c.message);
        // A failed load leaves no cache, so nothing from one case can reach the next.
        EXPECT_FALSE(fs::exists(Cache()));
    }
}

TEST_F(LanguageFile, ThirtyThreeTextsFitInOneEntry) {
    std::string text = std::string(kCabecera) + "[Uno]\nnumero=1\n0=\n";
    for (int i = 0; i < 33; ++i)
        text += "\"t" + std::to_string(i) + "\"\n";
    text += "FINIDIOMA\n[Dos]\nnumero=0\n";
    TIdiomaPrueba def(Write(text));
    DString error;
    // Language 32 takes the last of the texts t0 to t32, although the header names just two
    // languages: the number of texts in an entry does not depend on the languages listed.
    ASSERT_TRUE(def.Carga(32, error)) << error.c_str();
    EXPECT_STREQ(def.uno[0].c_str(), "t32");
}

TEST_F(LanguageFile, EntryWithoutTextsIsEmpty) {
    // A label directly followed by FINIDIOMA has no text to fall back on: the entry is empty, not the
    // word FINIDIOMA.
    TIdiomaPrueba def(Write(std::string(kCabecera) + "[Uno]\nnumero=2\n0=\nFINIDIOMA\n1=\n\"b\"\nFINIDIOMA\n"
                                                     "[Dos]\nnumero=0\n"));
    DString error;
    ASSERT_TRUE(def.Carga(1, error)) << error.c_str();
    EXPECT_STREQ(def.uno[0].c_str(), "");
    // Entry 1 has a single text, so language 1 falls back on it. Reading it correctly also shows
    // that entry 0 consumed its own FINIDIOMA.
    EXPECT_STREQ(def.uno[1].c_str(), "b");
}

TEST_F(LanguageFile, LinesAreDeliveredWholeAndPushedBackWhole) {
    TFicheroIdioma f;
    DString error;
    ASSERT_TRUE(
        f.Abre(TStringNomFitx(Write("\xEF\xBB\xBFx\n\n   \t\n;only a comment\nVOID\nlast line  \t").c_str()), error));
    DString line;
    ASSERT_TRUE(f.Lee_Linea(line));
    EXPECT_STREQ(line.c_str(), "x"); // the stray byte-order mark is skipped
    // This one call passes over three lines, the empty one, the one of blanks and the comment, and
    // stops at VOID, which is delivered as an empty line and not skipped.
    ASSERT_TRUE(f.Lee_Linea(line));
    EXPECT_TRUE(line.IsEmpty()); // VOID
    // The line given back comes out before the rest of the file, and the reading then goes on
    // where it was.
    f.Unget("given back");
    ASSERT_TRUE(f.Lee_Linea(line));
    EXPECT_STREQ(line.c_str(), "given back");
    ASSERT_TRUE(f.Lee_Linea(line));
    EXPECT_STREQ(line.c_str(), "last line");
    EXPECT_FALSE(f.Lee_Linea(line));
    // The file has six lines, so a total of 4 means that the three skipped ones are not counted.
    EXPECT_EQ(f.lineas_leidas, 4);
}

TEST_F(LanguageFile, LongLinesKeep1999Units) {
    const std::string long_text(2500, 'w');
    TFicheroIdioma f;
    DString error;
    // The first line has 2502 units with its quotes. The 1999 kept are the opening quote and 1998
    // letters, so index 1998 is the last one; the other 503 are dropped, and the next call gives
    // "next" instead of the remainder.
    ASSERT_TRUE(f.Abre(TStringNomFitx(Write("\"" + long_text + "\"\nnext\n").c_str()), error));
    DString line;
    ASSERT_TRUE(f.Lee_Linea(line));
    EXPECT_EQ(line.strlen(), 1999);
    EXPECT_EQ(line[0], '"');
    EXPECT_EQ(line[1998], 'w');
    ASSERT_TRUE(f.Lee_Linea(line));
    EXPECT_STREQ(line.c_str(), "next");
}

TEST_F(LanguageFile, UnknownTextGivesFallbackAndError) {
    TIdiomaPrueba def(Write(std::string(kCabecera) + kSeccionesLanguage));
    DString error;
    ASSERT_TRUE(def.Carga(0, error)) << error.c_str();
    EXPECT_STREQ(def.uno[6].c_str(), "_???_");
    EXPECT_STREQ(def.dos[-1].c_str(), "_???_");
    // Changing a text that does not exist is reported in the same way as reading one.
    def.uno.Modifica_Linea(40, "x");
    ASSERT_EQ(def.errores.size(), 3u);
    EXPECT_EQ(def.errores[0], "Error in IDIOMA.DEF. B6");
    EXPECT_EQ(def.errores[1], "Error in IDIOMA.DEF. C-1");
    EXPECT_EQ(def.errores[2], "Error in IDIOMA.DEF. B40");
}

TEST_F(LanguageFile, ReferencesInBracesAreResolved) {
    TIdiomaPrueba def(Write(std::string(kCabecera) + kSeccionesLanguage));
    DString error;
    ASSERT_TRUE(def.Carga(1, error)) << error.c_str();
    struct Case {
        const char* text;
        const char* result;
    };
    // The first case takes two rounds: {C0} becomes "{B0} y {C1}", whose references are then
    // resolved in turn. {#} gives the number of the loaded language, here 1. Replacement stops at
    // the first reference that cannot be resolved, so even a valid {B0} after it stays.
    const Case cases[] = {
        {"{C0}", "Hola y Mundo"}, // the inserted text is resolved again
        {"[{B0}{C1}]", "[HolaMundo]"},
        {"language {#}", "language 1"},
        {"a {C9} b {B0}", "a {C9} b {B0}"}, // unknown number: the rest stays as it is
        {"{Z1} {B0}", "{Z1} {B0}"},         // unknown section
        {"} {B0}", "} {B0}"},               // a '}' before the '{'
        {"no braces", "no braces"},
        {"{}", "{}"},
    };
    for (const Case& c : cases) {
        DString text(c.text);
        def.Sustituye_Id_Idioma(text);
        EXPECT_STREQ(text.c_str(), c.result) << c.text;
    }
}

TEST_F(LanguageFile, SelfReferenceStopsAfterBoundedReplacements) {
    TIdiomaPrueba def(Write(std::string(kCabecera) + kSeccionesLanguage));
    DString error;
    ASSERT_TRUE(def.Carga(0, error)) << error.c_str();
    DString text("{C2}");
    def.Sustituye_Id_Idioma(text);
    const std::string s = text.c_str();
    // Text C2 is "{C2}!", so each replacement puts the reference back and adds one '!': "{C2}!",
    // "{C2}!!" and so on. When the limit is reached, the reference is still there, followed by as
    // many marks as replacements made.
    EXPECT_EQ(s, "{C2}" + std::string(TIdiomaDef::kMaxSustituciones, '!'));
}

TEST_F(LanguageFile, FastReferenceGivesTheFirstReferencedText) {
    TIdiomaPrueba def(Write(std::string(kCabecera) + kSeccionesLanguage));
    DString error;
    ASSERT_TRUE(def.Carga(0, error)) << error.c_str();
    EXPECT_STREQ(def.Sustituye_Id_Idioma_Fast(DString("see {C1} and {B0}")), "World");
    EXPECT_EQ(def.Sustituye_Id_Idioma_Fast(DString("plain")), nullptr);
    EXPECT_EQ(def.Sustituye_Id_Idioma_Fast(DString("}{C1}")), nullptr);
    // {#} stands for a number and not for a text of a section, so there is nothing to return. {C3}
    // below is one past the last text of [Dos], which has numbers 0 to 2.
    EXPECT_EQ(def.Sustituye_Id_Idioma_Fast(DString("{#}")), nullptr);
    EXPECT_EQ(def.Sustituye_Id_Idioma_Fast(DString("{C3}")), nullptr);
}

TEST(LanguageVariants, TagMatchingVariantOrDefaultIsKept) {
    struct Case {
        const char* text;
        int a;
        int b;
        const char* result;
    };
    // Variant a is tried first, then b, then the default "//": with a=7 and b=1 the result is
    // "one", with b=-1 it is "other". A tag with neither a match nor a default disappears, and the
    // blanks on both sides of it stay. A '<' that does not open a complete tag is kept as text.
    const Case cases[] = {
        {"<4/four><1/one><//other>", 4, 1, "four"},
        {"<4/four><1/one><//other>", 1, -1, "one"},
        {"<4/four><1/one><//other>", 7, 1, "one"},
        {"<4/four><1/one><//other>", 7, -1, "other"},
        {"<4/four><1/one><//other>", 7, 0, "other"},
        {"Go <2/left> now", 4, 1, "Go  now"},
        {"x < y and a<b", 4, 1, "x < y and a<b"},
        {"<//unterminated", 4, 1, "<//unterminated"},
        {"<4/a<//b>c>", 4, 1, "a"}, // a taken body is scanned again
        {"<4/a<1/b>c>", 4, 1, "a"},
    };
    for (const Case& c : cases) {
        TIdiomaSeccion owner("S", 'S');
        // Building a line with a section adds it to that section, as the mask test below shows
        // with its count of five, so the test does not delete it.
        TIdiomaLinea* line = new TIdiomaLinea(c.text, owner);
        line->Sustituye_SubIdioma(c.a, c.b);
        EXPECT_STREQ(line->cc_str(), c.result) << c.text << " a=" << c.a << " b=" << c.b;
    }
}

TEST(LanguageMask, LanguagesOutsideTheMaskLoseTheirNames) {
    struct Case {
        const char* mask;
        const char* names[5];
    };
    // Character i of the mask decides on language i, and anything but '1' hides it: in "0x111"
    // both the '0' and the 'x' do. Languages past the end of a mask are hidden too, as L4 is with
    // "1101", but an empty mask hides none. Hidden languages keep their place, so the numbers of
    // the others do not move.
    const Case cases[] = {
        {"1101", {"L0", "L1", "", "L3", ""}},
        {"", {"L0", "L1", "L2", "L3", "L4"}},
        {"1", {"L0", "", "", "", ""}},
        {"0x111", {"", "", "L2", "L3", "L4"}},
    };
    for (const Case& c : cases) {
        TIdiomaIdiomas idiomas;
        for (int i = 0; i < 5; ++i)
            new TIdiomaLinea(("L" + std::to_string(i)).c_str(), idiomas);
        idiomas.Activa_Idiomas(c.mask);
        ASSERT_EQ(idiomas.Numero(), 5);
        for (int i = 0; i < 5; ++i)
            EXPECT_STREQ(idiomas[i].c_str(), c.names[i]) << "mask " << c.mask << " language " << i;
    }
}

TEST(LanguageMacros, AnyadeReplacesByExactName) {
    TMacrosIdiomaDef macros;
    macros.Anyade("A", "1");
    macros.Anyade("a", "2");
    // Names are compared with their case, so this replaces the text of the first macro in its
    // place and leaves "a" alone.
    macros.Anyade("A", "3");
    ASSERT_EQ(macros.Count(), 2);
    EXPECT_STREQ(macros[0]->texto.c_str(), "3");
    EXPECT_STREQ(macros[1]->texto.c_str(), "2");
}

TEST(LanguageSections, WindowsSectionStartsWithItsButtons) {
    // No language file is read here: the constructor alone fills in the button texts.
    TIdiomaWindows windows;
    ASSERT_EQ(windows.Numero(), TIdiomaWindows::kNumBotones);
    EXPECT_STREQ(windows.Boton(0), "&Aceptar");
    EXPECT_STREQ(windows.Boton(16), "SelectUnselect");
    EXPECT_STREQ(windows.Boton(17), "");
}

} // namespace
