// A waypoint's GPX extension elements through the GPX reader and writer: read from a file they wait as
// byte ranges in the waypoint's container, a field loads them, and a save writes them back equal in
// canonical XML (xmllint --c14n) to what was read; read from text in memory they are kept.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/program_log.h"
#include "model/elements/attachments.h"
#include "model/fields/field_catalogue.h"
#include "model/fields/field_properties.h"
#include "model/fields/field_values.h"
#include "model/elements/gpx_extensions.h"
#include "test_support/temp_folder.h"
#include "tracks/xml_documents.h"
#include "waypoints/waypoints.h"
#include "test_support/gpsbabel_output.h"

namespace {

// Follows a waypoint's GPX extension elements from reading to saving. An element read from a file
// is kept as a byte range with no tree, and it is loaded from that file when Valor_Campo_Extension
// asks for a field or when the list is saved, so the file has to stay unchanged until then. An
// element read from a string in memory has its tree at once. The fixture counts extension warnings
// in avisos, by which the tests tell a quiet load from one that had to give up.
const std::string kCache = std::string(ORVAN_TEST_DATA) + "/xml/GC7FA4.gpx";
// Left without its closing bracket, so that it also matches a start tag with attributes.
constexpr const char* kAbre = "<groundspeak:cache";
constexpr const char* kCierra = "</groundspeak:cache>";

// Valor_Campo_Extension takes a field number and not a path, so the path is registered first and
// serves as both text arguments.
TEnumCampo Campo(const std::string& clave) {
    return RegistraCampo(clave.c_str(), clave.c_str(), TEnumTipoMagnitudes(29), 2, 0, 1);
}

// The text of the first geocache element of a file.
std::string Elemento(const std::string& texto) {
    // The piece runs from the start tag through the whole end tag. With a = 100, b = 500 and an
    // end tag of 20 characters, it has 500 + 20 - 100 = 420. If either tag is missing the result
    // is empty, so a caller comparing two results has to rule out two empty ones.
    const size_t a = texto.find(kAbre);
    const size_t b = texto.find(kCierra);
    if (a == std::string::npos || b == std::string::npos) return std::string();
    return texto.substr(a, b + std::string(kCierra).size() - a);
}

// Sets up the field definitions, the warning receiver and a temporary folder for each test, and
// undoes the shared settings afterwards.
class ExtensionesGPX : public test_support::TempFolderTest {
protected:
    void SetUp() override {
        // Cleared before the folder is set, so that definitions left by another test are not used
        // in this one.
        Borra_CamposXML();
        CamposXML().carpeta = (std::string(ORVAN_SOURCE_DIR) + "/data").c_str();
        avisos = 0;
        Warning_Orvandal_SetClock(nullptr);
        // The receiver is a plain function pointer, so the lambda captures nothing and gets the
        // counter through the untyped pointer passed along with it.
        Warning_Orvandal_SetReceiver(
            [](void* yo, int code, const char*, int) {
                // Warnings with other codes are let through uncounted, so avisos speaks for
                // extensions alone.
                if (code == TContenedor::kWarningExtension) ++*static_cast<int*>(yo);
            },
            &avisos);
    }
    void TearDown() override {
        // The receiver holds the address of a member of this fixture, so it must be taken away
        // before the fixture is destroyed.
        Warning_Orvandal_SetReceiver(nullptr, nullptr);
        Borra_CamposXML();
    }
    // The first xmllint pass drops the blank text between elements and the second writes canonical
    // XML, so that indentation, attribute order or <a/> against <a></a> do not count as
    // differences.
    std::string Canonico(const std::string& xml, const std::string& nombre) {
        test_support::Spit(P(nombre), xml);
        std::string salida;
        EXPECT_TRUE(test_support::RunCommand("xmllint --noblanks '" + P(nombre) + "' | xmllint --c14n -", salida))
            << xml;
        return salida;
    }
    int avisos = 0;
};

TEST_F(ExtensionesGPX, FromAFileTheyWaitThenLoadAndSaveBackEqual) {
    const std::string original = test_support::Slurp(kCache);
    const std::string fichero = P("GC7FA4.gpx");
    // The test works on a copy, because the waiting elements are read later from the very file
    // that was opened.
    test_support::Spit(fichero, original);
    TBalizas lista;
    DString error;
    ASSERT_TRUE(lista.LeeEx(TStringNomFitx(fichero.c_str()), error, nullptr, false, "")) << error.c_str();
    ASSERT_EQ(lista.Count(), 1);
    TBaliza* b = lista.At(0);
    TContenedor* c = b->GetContenedor(0);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->Numero_Extensiones(), 1);
    const TExtensionGPXcont* e = c->Extension(0);
    EXPECT_STREQ(e->nombre.c_str(), "groundspeak:cache");
    EXPECT_EQ(e->elemento, nullptr) << "an element from a file waits as its byte range";
    // The range is half open: fin is one past the last byte, so fin - inicio is the length.
    // Cutting it out of the file must give the whole element with both tags.
    EXPECT_EQ(original.substr(size_t(e->inicio), size_t(e->fin - e->inicio)), Elemento(original));
    EXPECT_STREQ(b->GetSubString(TBaliza::kSimbolo).c_str(), "Locationless (Reverse) Cache")
        << "the definitions' icon field names the symbol";
    EXPECT_STREQ(c->titulo.c_str(), "Points g\xC3\xA9od\xC3\xA9siques du Qu\xC3\xA9"
                                    "bec");

    TValCampo v;
    // Asking for a field is what loads the element: its tree was null before this call and is
    // there after it.
    ASSERT_TRUE(c->Valor_Campo_Extension(Campo("EXT/groundspeak:cache/groundspeak:difficulty"), v));
    EXPECT_STREQ(v.texto.c_str(), "1");
    EXPECT_NE(c->Extension(0)->elemento, nullptr);
    // The same path without the leading EXT/ is not taken as an extension field.
    EXPECT_FALSE(c->Valor_Campo_Extension(Campo("groundspeak:cache/groundspeak:difficulty"), v));
    EXPECT_EQ(avisos, 0);

    // Saved from a fresh reading, so that the writer itself loads the waiting element.
    TBalizas otra;
    ASSERT_TRUE(otra.LeeEx(TStringNomFitx(fichero.c_str()), error, nullptr, false, "")) << error.c_str();
    const std::string salida = P("saved.gpx");
    ASSERT_TRUE(otra.GravateComo(TStringNomFitx(salida.c_str()), error, nullptr, "")) << error.c_str();
    const std::string escrito = test_support::Slurp(salida);
    // The elements go back as direct children of the wpt.
    EXPECT_EQ(escrito.find("<extensions>"), std::string::npos) << escrito.substr(0, 600);
    std::string version;
    // The version text may go to the error stream, hence the redirection. Without xmllint the test
    // stops here, with all the checks above already made.
    if (!test_support::RunCommand("xmllint --version 2>&1", version)) GTEST_SKIP() << "xmllint is not installed";
    const std::string antes = Canonico(Elemento(original), "before.xml");
    const std::string despues = Canonico(Elemento(escrito), "after.xml");
    // Rules out the case where both texts are empty and would compare equal.
    EXPECT_FALSE(antes.empty());
    EXPECT_EQ(despues, antes);

    // And read once more from what we wrote: the same again.
    TBalizas tercera;
    ASSERT_TRUE(tercera.LeeEx(TStringNomFitx(salida.c_str()), error, nullptr, false, "")) << error.c_str();
    ASSERT_EQ(tercera.Count(), 1);
    TContenedor* c3 = tercera.At(0)->GetContenedor(0);
    ASSERT_NE(c3, nullptr);
    // Loads the elements directly, without asking for a field, to show that the ranges noted for
    // the written file are right as well.
    ASSERT_TRUE(c3->Carga_Extensiones());
    EXPECT_EQ(avisos, 0);
}

TEST_F(ExtensionesGPX, WaitingElementsStillLoadAfterTheListIsGrouped) {
    const std::string fichero = P("GC7FA4.gpx");
    test_support::Spit(fichero, test_support::Slurp(kCache));
    TBalizas lista;
    DString error;
    ASSERT_TRUE(lista.LeeEx(TStringNomFitx(fichero.c_str()), error, nullptr, false, "")) << error.c_str();
    ASSERT_EQ(lista.Count(), 1);
    // The element must still be waiting at this point, or the rest would pass without reading the
    // file after grouping.
    ASSERT_EQ(lista.At(0)->GetContenedor(0)->Extension(0)->elemento, nullptr);
    // Grouping moves the waypoints into a block, so pointers to them or their containers taken
    // earlier must not be used; the container is fetched again below.
    lista.Agrupa();
    ASSERT_TRUE(lista.Agrupada());
    // The waiting element finds its file through the container's owner, now the waypoint in the block.
    TContenedor* c = lista.At(0)->GetContenedor(0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetPadre(), lista.At(0));
    TValCampo v;
    ASSERT_TRUE(c->Valor_Campo_Extension(Campo("EXT/groundspeak:cache/groundspeak:difficulty"), v));
    EXPECT_STREQ(v.texto.c_str(), "1");
    EXPECT_EQ(avisos, 0);
    // And the whole list saves its elements back from the block.
    const std::string salida = P("grouped.gpx");
    ASSERT_TRUE(lista.GravateComo(TStringNomFitx(salida.c_str()), error, nullptr, "")) << error.c_str();
    EXPECT_NE(test_support::Slurp(salida).find("groundspeak:difficulty"), std::string::npos);
}

TEST_F(ExtensionesGPX, AChangedFileIsNotReadForWaitingElements) {
    const std::string fichero = P("GC7FA4.gpx");
    const std::string original = test_support::Slurp(kCache);
    test_support::Spit(fichero, original);
    TBalizas lista;
    DString error;
    ASSERT_TRUE(lista.LeeEx(TStringNomFitx(fichero.c_str()), error, nullptr, false, "")) << error.c_str();
    // The added comment is 8 bytes long, so every element now starts 8 bytes later than noted, and
    // cutting at the old range would give the wrong text.
    test_support::Spit(fichero, "<!-- -->" + original);
    const std::string salida = P("saved.gpx");
    // The save still succeeds: the waypoint is written without the element, and one warning tells
    // of the loss.
    ASSERT_TRUE(lista.GravateComo(TStringNomFitx(salida.c_str()), error, nullptr, "")) << error.c_str();
    EXPECT_EQ(avisos, 1);
    EXPECT_EQ(test_support::Slurp(salida).find(kAbre), std::string::npos) << "no other bytes are taken for the element";
}

TEST_F(ExtensionesGPX, FromTextInMemoryTheyAreKept) {
    const std::string gpx =
        "<gpx version=\"1.1\" xmlns=\"http://www.topografix.com/GPX/1/1\" xmlns:ns=\"urn:x\">"
        "<wpt lat=\"41.5\" lon=\"2.25\"><name>A</name><extensions><ns:a k=\"1\"><ns:c>x</ns:c></ns:a><ns:b/>"
        "</extensions></wpt><wpt lat=\"41\" lon=\"2\"><name>B</name></wpt></gpx>";
    TDatosXMLGPS estado;
    TVectorElementosGPS leidos(2, 2, true);
    DString error;
    ASSERT_TRUE(Lee_Texto_XML_GPS(estado, gpx.c_str(), kFormatoGPX, leidos, error)) << error.c_str();
    auto* lista = dynamic_cast<TBalizas*>(leidos[0]);
    ASSERT_NE(lista, nullptr);
    ASSERT_EQ(lista->Count(), 2);
    TContenedor* c = lista->At(0)->GetContenedor(0);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->Numero_Extensiones(), 2);
    EXPECT_STREQ(c->Lista_Extensiones(), "ns:a;ns:b;");
    EXPECT_NE(c->Extension(0)->elemento, nullptr);
    // There is no file to go back to, so the start is -1 and the tree has to be present from the
    // beginning.
    EXPECT_EQ(c->Extension(0)->inicio, -1);
    EXPECT_EQ(lista->At(1)->GetContenedor(0), nullptr) << "no container without extensions";

    // Written and read back from the file: the same elements, now waiting in it.
    const std::string fichero = P("mem.gpx");
    ASSERT_TRUE(lista->GravateComo(TStringNomFitx(fichero.c_str()), error, nullptr, "")) << error.c_str();
    TBalizas leida;
    ASSERT_TRUE(leida.LeeEx(TStringNomFitx(fichero.c_str()), error, nullptr, false, "")) << error.c_str();
    TContenedor* r = leida.At(0)->GetContenedor(0);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->Numero_Extensiones(), 2);
    // The same element that had a tree in memory is now a waiting range, as it comes from a file
    // this time.
    EXPECT_EQ(r->Extension(0)->elemento, nullptr);
    TValCampo v;
    ASSERT_TRUE(r->Valor_Campo_Extension(Campo("EXT/ns:a/ns:c"), v));
    EXPECT_STREQ(v.texto.c_str(), "x");
    // The last step of a path can name an attribute as well as a child element: k is an attribute
    // of ns:a, while ns:c above is a child.
    ASSERT_TRUE(r->Valor_Campo_Extension(Campo("EXT/ns:a/k"), v));
    EXPECT_STREQ(v.texto.c_str(), "1");
    EXPECT_EQ(avisos, 0);
}

TEST_F(ExtensionesGPX, DeeplyNestedExtensionFailsTheFileClearly) {
    std::string profundo;
    // Ten thousand nested elements, none of them closed. The reading has to end with an error text
    // and an empty list, and not by exhausting the stack.
    for (int i = 0; i < 10000; ++i)
        profundo += "<ns:a>";
    const std::string fichero = P("deep.gpx");
    test_support::Spit(fichero, "<gpx><wpt lat=\"1\" lon=\"2\"><extensions>" + profundo + "</extensions></wpt></gpx>");
    TBalizas lista;
    DString error;
    EXPECT_FALSE(lista.LeeEx(TStringNomFitx(fichero.c_str()), error, nullptr, false, ""));
    EXPECT_FALSE(error.IsEmpty());
    EXPECT_EQ(lista.Count(), 0);
}

} // namespace
