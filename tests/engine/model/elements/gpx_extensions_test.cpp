// GPX extension elements in an attachment container: "EXT/..." fields over a geocache element
// (tests/data/xml/GC7FA4.gpx), the whole-subtree text, editing, the list of names, copies, and
// reading an element from a file as a byte range with its title and icon from the shipped definitions.
#include "model/elements/gpx_extensions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/buffered_file.h"
#include "base/xml.h"
#include "model/elements/attachments.h"
#include "model/fields/field_properties.h"
#include "model/fields/field_values.h"
#include "base/program_log.h"
#include "engine/model/test_elements.h"
#include "test_support/temp_folder.h"

namespace {

// Drives a container of GPX extension elements through both ways of filling it: a parsed node
// handed to Anyade_Extension, and an element read from a file by Lee_Extension, which keeps its
// byte range and leaves elemento null. Field paths then read or edit nodes, and a waiting record
// is loaded from the owner's file when a field, a copy or Carga_Extensiones needs it. Tests on
// Extensiones share the set-up of a parsed tree; those on Diferidas work on a temporary copy of
// the file, which they may rewrite, and collect load warnings in gAvisos.
const std::string kCache = std::string(ORVAN_TEST_DATA) + "/xml/GC7FA4.gpx";
constexpr const char* kRaiz = "EXT/groundspeak:cache/";

TEnumCampo Campo(const std::string& clave) {
    return RegistraCampo(clave.c_str(), clave.c_str(), TEnumTipoMagnitudes(29), 2, 0, 1);
}

// cache points into the tree held by gpx, so it is valid only while gpx lives unchanged. A failed
// ASSERT in SetUp keeps the test body from running, so tests use cache without checking it.
class Extensiones : public ::testing::Test {
protected:
    void SetUp() override {
        DString error;
        TParserXML parser;
        ASSERT_TRUE(parser.Lee_Fichero(TStringNomFitx(kCache.c_str()), gpx, &error)) << error.c_str();
        cache = gpx.Busca_Item("groundspeak:cache");
        ASSERT_NE(cache, nullptr);
    }
    TItemXML gpx;
    TItemXML* cache = nullptr;
};

TEST_F(Extensiones, FieldsAddressNodesOfTheElement) {
    TContenedor c(nullptr);
    DString icono;
    ASSERT_TRUE(c.Anyade_Extension(*cache, -1, -1, icono));
    // The misses each break one part of the path: no EXT prefix, no root element name, an unknown
    // child, and the prefix alone.
    const struct {
        std::string clave;
        bool hay;
        const char* valor; // null: only that it is found
    } casos[] = {
        {std::string(kRaiz) + "groundspeak:difficulty", true, "1"},
        {std::string(kRaiz) + "groundspeak:container", true, "Virtual"},
        {std::string(kRaiz) + "groundspeak:owner", true, "Sverdrup2"},
        {"groundspeak:cache/groundspeak:difficulty", false, nullptr},
        {"EXT/groundspeak:difficulty", false, nullptr},
        {std::string(kRaiz) + "groundspeak:nothing", false, nullptr},
        {"EXT", false, nullptr},
    };
    for (const auto& k : casos) {
        TValCampo v;
        EXPECT_EQ(c.Valor_Campo_Extension(Campo(k.clave), v), k.hay) << k.clave;
        if (k.valor) {
            EXPECT_STREQ(v.texto.c_str(), k.valor) << k.clave;
        }
    }
    TValCampo logs;
    // ALL after the path asks for the text of everything under the logs node instead of one node's
    // value.
    ASSERT_TRUE(c.Valor_Campo_Extension(Campo(std::string(kRaiz) + "groundspeak:logs/ALL"), logs));
    const std::string t = logs.texto.c_str();
    // Five logs of several children each: values one a line, a blank line after each log.
    EXPECT_NE(t.find("\r\n\r\n"), std::string::npos) << t;
    EXPECT_GT(t.size(), 100u);
}

TEST_F(Extensiones, OnlySingleNodesCanBeEdited) {
    TContenedor c(nullptr);
    DString icono;
    c.Anyade_Extension(*cache, -1, -1, icono);
    TValCampo v;
    v.SetString("3.5");
    EXPECT_FALSE(c.Modifica_Campo_Extension(Campo(std::string(kRaiz) + "groundspeak:logs/ALL"), v));
    // Has to be checked before the accepted edit below sets the flag. It also shows that adding an
    // extension does not count as a modification.
    EXPECT_FALSE(c.Modificado());
    const TEnumCampo dificultad = Campo(std::string(kRaiz) + "groundspeak:difficulty");
    ASSERT_TRUE(c.Modifica_Campo_Extension(dificultad, v));
    EXPECT_TRUE(c.Modificado());
    TValCampo leido;
    ASSERT_TRUE(c.Valor_Campo_Extension(dificultad, leido));
    EXPECT_STREQ(leido.texto.c_str(), "3.5");
    // The caller's element is not the record's.
    EXPECT_STREQ(cache->Busca_Item("groundspeak:difficulty")->valor.c_str(), "1");
}

TEST_F(Extensiones, NameListAndCopies) {
    TContenedor c(nullptr);
    // Null before anything is added; afterwards every name, the last included, ends in a
    // semicolon.
    EXPECT_EQ(c.Lista_Extensiones(), nullptr);
    DString icono;
    c.Anyade_Extension(*cache, -1, -1, icono);
    TItemXML otro("x:other");
    c.Anyade_Extension(otro, -1, -1, icono);
    EXPECT_STREQ(c.Lista_Extensiones(), "groundspeak:cache;x:other;");
    EXPECT_NE(c.Busca_Extension("x:other"), nullptr);
    EXPECT_EQ(c.Busca_Extension("x:none"), nullptr);

    TContenedor copia(nullptr);
    copia.Copia(c);
    EXPECT_STREQ(copia.Lista_Extensiones(), "groundspeak:cache;x:other;");
    TValCampo v;
    EXPECT_TRUE(copia.Valor_Campo_Extension(Campo(std::string(kRaiz) + "groundspeak:terrain"), v));
    EXPECT_STREQ(v.texto.c_str(), "1");
}

TEST_F(Extensiones, ElementReadFromAFileKeepsItsRangeTitleAndIcon) {
    // The definitions are global state: they are cleared here, pointed at the shipped data folder
    // before Lee_Extension takes the title and icon from them, and cleared again at the end so
    // that later tests do not inherit the folder.
    Borra_CamposXML();
    TCamposXML& defs = CamposXML();
    defs.carpeta = (std::string(ORVAN_SOURCE_DIR) + "/data").c_str();
    const std::string bytes = test_support::Slurp(kCache);
    const size_t inicio = bytes.find("<groundspeak:cache");
    const std::string cierre = "</groundspeak:cache>";
    // One past the final '>', so inicio and fin form a half-open range.
    const size_t fin = bytes.find(cierre) + cierre.size();
    ASSERT_NE(inicio, std::string::npos);

    TFicheroZVK f;
    ASSERT_TRUE(f.Abre(kCache.c_str(), TFicheroZVK::kLee | TFicheroZVK::kTexto));
    // Lee_Extension reads from the current position, which must be the '<' of the element.
    ASSERT_TRUE(f.Posicionate(int32_t(inicio)));
    TContenedor c(nullptr);
    DString error, icono;
    ASSERT_TRUE(c.Lee_Extension(f, error, icono)) << error.c_str();
    ASSERT_EQ(c.Numero_Extensiones(), 1);
    const TExtensionGPXcont* e = c.Extension(0);
    EXPECT_EQ(e->elemento, nullptr);
    EXPECT_STREQ(e->nombre.c_str(), "groundspeak:cache");
    EXPECT_EQ(e->inicio, int(inicio));
    EXPECT_EQ(e->fin, int(fin));
    EXPECT_STREQ(c.titulo.c_str(), cache->Busca_Item("groundspeak:name")->valor.c_str());
    EXPECT_FALSE(c.titulo.IsEmpty());
    EXPECT_STREQ(icono.c_str(), "Locationless (Reverse) Cache");

    TContenedor copia(nullptr);
    copia.Copia(c);
    // c has no owner to lead back to the file, so its waiting element cannot be loaded and the
    // copy goes without it. The list is then an empty string, not null as in a container that
    // never had an extension.
    EXPECT_STREQ(copia.Lista_Extensiones(), "");
    Borra_CamposXML();
}

// Global because the receiver set in SetUp is a lambda without captures.
std::vector<std::string> gAvisos;

// A copy of the geocache file in a temporary folder, the owner that stands for it, and a container of
// the owner whose extension was read from the file and waits.
class Diferidas : public test_support::TempFolderTest {
protected:
    void SetUp() override {
        gAvisos.clear();
        Warning_Orvandal_SetClock(nullptr);
        Warning_Orvandal_SetReceiver(
            [](void*, int code, const char* text, int) {
                // Other warning codes are dropped, so the tests can count exactly one warning per
                // failed load.
                if (code == TContenedor::kWarningExtension) gAvisos.push_back(text);
            },
            nullptr);
        bytes = test_support::Slurp(kCache);
        test_support::Spit(fichero, bytes);
        inicio = int(bytes.find("<groundspeak:cache"));
        fin = int(bytes.find("</groundspeak:cache>") + std::string("</groundspeak:cache>").size());
    }
    // Without this the receiver would go on adding to gAvisos during later tests.
    void TearDown() override { Warning_Orvandal_SetReceiver(nullptr, nullptr); }
    // f ends with this function, so a later load has to reach the file through the container's
    // owner. A failed ASSERT here leaves only this helper, not the calling test.
    void LeeDelFichero(TContenedor& c) {
        TFicheroZVK f;
        ASSERT_TRUE(f.Abre(fichero.c_str(), TFicheroZVK::kLee | TFicheroZVK::kTexto));
        ASSERT_TRUE(f.Posicionate(inicio));
        DString error, icono;
        ASSERT_TRUE(c.Lee_Extension(f, error, icono)) << error.c_str();
        ASSERT_EQ(c.Extension(c.Numero_Extensiones() - 1)->elemento, nullptr);
    }
    std::string bytes;
    const std::string fichero = P("cache.gpx");
    int inicio = 0, fin = 0;
    // Must stay declared after fichero: members are built in declaration order and this one takes
    // its text.
    model_test::TFichero propietario{fichero.c_str()};
    const TEnumCampo dificultad = Campo(std::string(kRaiz) + "groundspeak:difficulty");
};

TEST_F(Diferidas, WaitingElementLoadsOnFirstNeed) {
    TContenedor c(&propietario);
    LeeDelFichero(c);
    TValCampo v;
    ASSERT_TRUE(c.Valor_Campo_Extension(dificultad, v));
    EXPECT_STREQ(v.texto.c_str(), "1");
    // It was null after LeeDelFichero; the field query loaded the element and kept it in the
    // record.
    EXPECT_NE(c.Extension(0)->elemento, nullptr);
    EXPECT_TRUE(gAvisos.empty());
}

TEST_F(Diferidas, CopyLoadsWaitingElementsFirst) {
    TContenedor c(&propietario);
    LeeDelFichero(c);
    // The copy has no owner, so it could not load the element by itself later; Copia has to load
    // it through c first.
    TContenedor copia(nullptr);
    copia.Copia(c);
    EXPECT_STREQ(copia.Lista_Extensiones(), "groundspeak:cache;");
    TValCampo v;
    EXPECT_TRUE(copia.Valor_Campo_Extension(dificultad, v));
}

TEST_F(Diferidas, ChangedFileFailsTheLoadAndKeepsTheRecordWaiting) {
    TContenedor c(&propietario);
    LeeDelFichero(c);
    // Another program rewrote the file: the same length of other bytes before the element would shift it.
    test_support::Spit(fichero, "<!---->" + bytes);
    // The seven bytes of the empty comment move the element to inicio + 7 while the record still
    // says inicio, so the range starts too early and cuts off the end of the closing tag.
    TValCampo v;
    EXPECT_FALSE(c.Valor_Campo_Extension(dificultad, v));
    EXPECT_EQ(c.Extension(0)->elemento, nullptr);
    ASSERT_EQ(gAvisos.size(), 1u);
    EXPECT_EQ(gAvisos[0].rfind("Error in reading gpx extension in delay ", 0), 0u) << gAvisos[0];
}

TEST_F(Diferidas, BadRangesGiveTheWarningAndLeaveTheRestWaiting) {
    // In order: end before start, end ten bytes past the file, an empty range, and a start just
    // after the '<'.
    const struct {
        int inicio, fin;
    } casos[] = {{fin, inicio}, {inicio, int(bytes.size()) + 10}, {inicio, inicio}, {inicio + 1, fin}};
    TItemXML nodo("groundspeak:cache");
    for (const auto& k : casos) {
        gAvisos.clear();
        TContenedor c(&propietario);
        DString icono;
        c.Anyade_Extension(nodo, k.inicio, k.fin, icono);
        // This range is right, yet its element must stay null too: loading stops at the first
        // failure, which is also why one warning is expected and not two.
        c.Anyade_Extension(nodo, inicio, fin, icono);
        TValCampo v;
        EXPECT_FALSE(c.Valor_Campo_Extension(dificultad, v)) << k.inicio << " " << k.fin;
        EXPECT_EQ(c.Extension(0)->elemento, nullptr);
        EXPECT_EQ(c.Extension(1)->elemento, nullptr);
        EXPECT_EQ(gAvisos.size(), 1u) << k.inicio << " " << k.fin;
    }
}

TEST_F(Diferidas, OwnerWithoutFileGivesFileNotOpen) {
    model_test::TFichero otro(P("missing.gpx").c_str());
    TContenedor c(&otro);
    TItemXML nodo("groundspeak:cache");
    DString icono;
    // The range would fit cache.gpx, so opening the owner's file, which was never created, is the
    // only step that can fail.
    c.Anyade_Extension(nodo, inicio, fin, icono);
    EXPECT_FALSE(c.Carga_Extensiones());
    ASSERT_EQ(gAvisos.size(), 1u);
    EXPECT_NE(gAvisos[0].find("file not open"), std::string::npos) << gAvisos[0];
}

TEST(ExtensionesMalas, ParseErrorIsReportedWithItsPrefix) {
    std::string profundo;
    for (int i = 0; i < 10000; ++i)
        profundo += "<x:a>";
    // A mismatched closing tag, input that ends early, 10000 nested elements left open, and an
    // attribute without a value. Each must come back as an error and add no record.
    const std::string casos[] = {"<x:ext><x:a>1</x:b></x:ext>", "<x:ext><x:a>", profundo, "<x:ext attr=>"};
    for (const auto& contenido : casos) {
        test_support::TempFolder dir;
        test_support::Spit(dir.Path("bad.gpx"), contenido);
        TFicheroZVK f;
        ASSERT_TRUE(f.Abre(dir.Path("bad.gpx").c_str(), TFicheroZVK::kLee | TFicheroZVK::kTexto));
        TContenedor c(nullptr);
        DString error, icono;
        // Only the first 40 characters are printed, since the nested case is 50000 long.
        EXPECT_FALSE(c.Lee_Extension(f, error, icono)) << contenido.substr(0, 40);
        EXPECT_EQ(std::string(error.c_str()).rfind("Error reading gpx extension:", 0), 0u) << error.c_str();
        EXPECT_EQ(c.Numero_Extensiones(), 0);
    }
}

} // namespace
