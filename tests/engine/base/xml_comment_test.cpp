// Comments in XML: each ends at its first "-->" whatever ">", quotes or "--" stand in it, in tree and
// streaming readings, from memory and from files read in blocks; a document reads as it would
// without its comments, and a comment left open at the end is a clear error.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "base/buffered_file.h"
#include "base/file_name.h"
#include "base/xml.h"

namespace {

// A tree as one line: name, text in braces, attributes with "@", children in brackets.
std::string Arbol(const TItemXML& n) {
    std::string s = n.de_atributo ? "@" : "";
    s += n.nom.c_str();
    s += "{";
    s += n.valor.c_str();
    s += "}";
    if (n.Numero_Items() > 0) {
        s += "[";
        for (int i = 0; i < n.Numero_Items(); ++i)
            if (n.Existe_Item(i)) s += Arbol(n.Item(i)) + " ";
        s += "]";
    }
    return s;
}

// Streaming that claims every element: the log of what the callbacks receive.
struct Registro {
    std::vector<std::string> log;
};

int32_t Inicio(void* c, int32_t padre, TItemXML* n) {
    static_cast<Registro*>(c)->log.push_back("start " + std::string(n->nom.c_str()) + " " + std::to_string(padre));
    return padre + 1;
}

void Completo(void* c, int32_t user, TItemXML* n, bool*, int32_t, int32_t) {
    static_cast<Registro*>(c)->log.push_back("child " + std::to_string(user) + " " + Arbol(*n));
}

void Libera(void* c, int32_t user) {
    static_cast<Registro*>(c)->log.push_back("release " + std::to_string(user));
}

struct Lectura {
    bool ok = false;
    std::string error;
    std::string arbol;              // tree reading
    std::vector<std::string> flujo; // streaming reading
};

Lectura Lee(const std::string& xml) {
    Lectura r;
    TParserXML arbol;
    TItemXML raiz;
    DString error;
    r.ok = arbol.Lee_String(xml.c_str(), raiz, &error);
    r.error = error.c_str();
    r.arbol = Arbol(raiz);

    Registro reg;
    TParserXML flujo;
    flujo.contexto = &reg;
    flujo.inicio_elemento = Inicio;
    flujo.elemento_completo = Completo;
    flujo.libera_elemento = Libera;
    TItemXML raiz2;
    DString error2;
    const bool ok2 = flujo.Lee_String(xml.c_str(), raiz2, &error2);
    EXPECT_EQ(ok2, r.ok) << xml;
    EXPECT_EQ(std::string(error2.c_str()), r.error) << xml;
    r.flujo = reg.log;
    return r;
}

std::string Temporal(const std::string& nombre) {
    return testing::TempDir() + "xml_comment_" + std::to_string(::getpid()) + "_" + nombre;
}

const std::string kFinDeFichero = "File end found before reading finished.  file corrupt. c=255";

} // namespace

TEST(XmlComments, DocumentsReadAsWithoutTheirComments) {
    struct Caso {
        const char* con;
        const char* sin;
    } casos[] = {
        // Between elements.
        {"<a><b>1</b><!-- 5 > 3 --><c>2</c></a>", "<a><b>1</b><c>2</c></a>"},
        {"<a><b>1</b><!-- <c>9</c> --><c>2</c></a>", "<a><b>1</b><c>2</c></a>"},
        // Inside an element: alone, and splitting its text.
        {"<a><b><!-- > --></b></a>", "<a><b></b></a>"},
        {"<a><b>x<!-- a > b -->y</b></a>", "<a><b>xy</b></a>"},
        {"<a><b>x<!-- 1 --><!-- 2 -->y</b><c>z</c></a>", "<a><b>xy</b><c>z</c></a>"},
        {"<a>\n  <!-- > -->\n  <b>1</b>\n</a>", "<a>\n  \n  <b>1</b>\n</a>"},
        // Before the root, after the declaration.
        {"<?xml version=\"1.0\"?><!-- <gpx> --><a><b>1</b></a>", "<?xml version=\"1.0\"?><a><b>1</b></a>"},
        {"<!-- first > --><?xml version=\"1.0\"?>\n<!-- \" -->\n<a k=\"v\"/>", "<?xml version=\"1.0\"?>\n<a k=\"v\"/>"},
        // One and two double quotes, and single quotes.
        {"<a><!-- say \" --><b c=\"1\">2</b></a>", "<a><b c=\"1\">2</b></a>"},
        {"<a><!-- \"x > y\" --><b>2</b></a>", "<a><b>2</b></a>"},
        {"<a><!-- it's --><b c='1'>2</b></a>", "<a><b c='1'>2</b></a>"},
        // "--" runs, "-- >" and an empty comment; "<!-->" does not close at once.
        {"<a><!-- a -- b --- c ---><b>2</b></a>", "<a><b>2</b></a>"},
        {"<a><!-- x -- > still --><b>2</b></a>", "<a><b>2</b></a>"},
        {"<a><!----><b>2</b></a>", "<a><b>2</b></a>"},
        {"<a><!--> still > --><b>2</b></a>", "<a><b>2</b></a>"},
        // A commented-out element with attributes.
        {"<a><!-- not allowed here <hotSpot x=\"0.5\" y=\"0.5\"/> --><b>2</b></a>", "<a><b>2</b></a>"},
        // In a document type's internal subset.
        {"<!DOCTYPE a [ <!-- > --> <!ENTITY e \"x\"> ]><a><b>1</b></a>",
         "<!DOCTYPE a [ <!ENTITY e \"x\"> ]><a><b>1</b></a>"},
    };
    for (const auto& c : casos) {
        const Lectura con = Lee(c.con);
        const Lectura sin = Lee(c.sin);
        ASSERT_TRUE(sin.ok) << c.sin << ": " << sin.error;
        EXPECT_TRUE(con.ok) << c.con << ": " << con.error;
        EXPECT_EQ(con.arbol, sin.arbol) << c.con;
        EXPECT_EQ(con.flujo, sin.flujo) << c.con;
    }
}

TEST(XmlComments, UnterminatedCommentIsAnErrorAndNothingPastItIsRead) {
    const char* casos[] = {
        "<a><b>1</b><!-- > never closed",
        "<a><b>1</b><!-- <c>2</c></a>",
        "<a><b>1</b><!-- \" <c>2</c> \" --</a>",
        "<!-- <a><c>2</c></a>",
        "<a><b>1</b><!--",
    };
    for (const char* xml : casos) {
        const Lectura r = Lee(xml);
        EXPECT_FALSE(r.ok) << xml;
        EXPECT_EQ(r.error, kFinDeFichero) << xml;
        EXPECT_EQ(r.arbol.find("c{"), std::string::npos) << xml << " " << r.arbol;
        for (const std::string& linea : r.flujo)
            EXPECT_EQ(linea.find(" c"), std::string::npos) << xml << " " << linea;
    }
    // A NUL inside a comment ends the reading the same way.
    const std::string con_nul = std::string("<a><!-- x ") + '\0' + " --><b/></a>";
    EXPECT_FALSE(Lee(con_nul).ok);
}

TEST(XmlComments, LongCommentsReadInBlocksFromFiles) {
    // Far longer than a read block, with every character that ends a run or a quoted stretch, and
    // "-" and "--" at many block offsets.
    std::string relleno;
    for (int i = 0; relleno.size() < 300000; ++i)
        relleno += "x > \" ' - -- <b> " + std::string(static_cast<size_t>(i % 7), '-') + " ";
    const std::string con = "<a><b>1</b><!--" + relleno + "--><c>2</c>\n</a>";
    const std::string sin = "<a><b>1</b><c>2</c>\n</a>";
    const std::string ruta = Temporal("largo.xml");
    std::ofstream(ruta, std::ios::binary) << con;

    TParserXML p;
    TItemXML esperado;
    DString error;
    ASSERT_TRUE(p.Lee_String(sin.c_str(), esperado, &error));

    // The reader's own file, read in blocks.
    TItemXML raiz;
    ASSERT_TRUE(p.Lee_Fichero(TStringNomFitx(ruta.c_str()), raiz, &error)) << error.c_str();
    EXPECT_EQ(Arbol(raiz), Arbol(esperado));

    // A caller's file, read ahead little by little and given back after the element.
    TFicheroZVK f;
    ASSERT_TRUE(f.Abre(ruta.c_str(), TFicheroZVK::kLee | TFicheroZVK::kTexto | TFicheroZVK::kSistema));
    TItemXML nodo;
    ASSERT_TRUE(p.Lee_Item(f, nodo, &error)) << error.c_str();
    EXPECT_EQ(Arbol(nodo), Arbol(esperado));
    f.Cierra();
    std::remove(ruta.c_str());
}

TEST(XmlComments, KmlWithACommentedOutIconElementReadsItsPlacemarks) {
    const std::string ruta = std::string(ORVAN_TEST_DATA) + "/xml/commented_icon.kml";
    TParserXML p;
    TItemXML raiz;
    DString error;
    ASSERT_TRUE(p.Lee_Fichero(TStringNomFitx(ruta.c_str()), raiz, &error)) << error.c_str();
    EXPECT_EQ(raiz.nom, "kml");
    TItemXML* documento = raiz.Busca_Item("Document");
    ASSERT_NE(documento, nullptr);
    EXPECT_EQ(documento->Cuenta_Items("Style"), 2);
    ASSERT_EQ(documento->Cuenta_Items("Placemark"), 3);
    std::vector<std::string> nombres;
    for (int i = 0; i < documento->Numero_Items(); ++i)
        if (documento->Item(i).nom == "Placemark") nombres.push_back(documento->Item(i).Atributo("name").c_str());
    EXPECT_EQ(nombres, (std::vector<std::string>{"Col", "Hut", "Summit"}));
    EXPECT_EQ(raiz.Busca_Item("hotSpot"), nullptr);
    ASSERT_NE(raiz.Busca_Item("href"), nullptr);
    EXPECT_EQ(raiz.Busca_Item("href")->valor, "http://maps.google.com/mapfiles/kml/shapes/triangle.png");
}
