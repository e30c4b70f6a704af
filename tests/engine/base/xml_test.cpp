// Tests of the XML tree, reader and writer: syntax errors and their numbers, the lenient readings
// (comments, CDATA, mixed text, processing instructions), entities, code pages, streaming callbacks,
// the writer's exact form, bounded bad input, and the round trip of real GPX and KML files.
#include "base/xml.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/buffered_file.h"
#include "base/file_name.h"
#include "base/memory_file.h"
#include "base/progress_monitor.h"
#include "base/time_values.h"
#include "test_support/temp_folder.h"

namespace {

using test_support::Slurp;
using test_support::Spit;
using test_support::TempFolderTest;

// The declaration that exact-form tests expect ahead of the root element. It ends in CRLF, as the
// writer's lines do.
const std::string kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\r\n";

// Result of one read: whether it succeeded, and the message the reader left in case it did not.
struct Leido {
    bool ok = false;
    DString error;
};

// Takes the parser from the caller, so a test can set options or callbacks before the read and
// look at fields such as codepage afterwards. The text goes in through c_str(), so it ends at its
// first NUL byte; input holding a NUL has to be read from a file instead.
Leido Lee(const std::string& xml, TItemXML& raiz, TParserXML& p) {
    Leido r;
    r.ok = p.Lee_String(xml.c_str(), raiz, &r.error);
    return r;
}

// For tests that need only the default settings: each call gets a fresh parser.
Leido Lee(const std::string& xml, TItemXML& raiz) {
    TParserXML p;
    return Lee(xml, raiz, p);
}

// Writes the tree to a string. A failed write marks the test as failed but does not stop it, so
// the caller then compares whatever was written.
std::string Escribe(const TItemXML& raiz, bool declaracion = true) {
    TParserXML p;
    p.escribe_declaracion = declaracion;
    DString s;
    EXPECT_TRUE(p.Guarda_String(s, raiz));
    return s.c_str();
}

// Builds the default format message with an empty file name, which is why it ends in a blank after
// the full stop. Tests that read a file append the path: Formato(4) + path.
std::string Formato(int numero) {
    return "xml file is not correctly formatted (Err" + std::to_string(numero) + "). ";
}

// ---- Syntax errors ----

struct ErrorCase {
    const char* xml;
    int numero;
};

class XmlSyntaxError : public ::testing::TestWithParam<ErrorCase> {};

// Compares the whole message and not just the failure, so input refused for another reason does
// not pass.
TEST_P(XmlSyntaxError, FailsWithItsNumberedMessage) {
    TItemXML raiz;
    Leido r = Lee(GetParam().xml, raiz);
    EXPECT_FALSE(r.ok);
    EXPECT_STREQ(r.error.c_str(), Formato(GetParam().numero).c_str()) << GetParam().xml;
}

// Number 1 stands for an end tag with nothing open or a tag without a name, 2 for a "/" not
// followed by ">", 4 for an end tag that does not match the open element, 5 for extra content in
// an end tag, 7 for an attribute without "=", and 8 for a value without quotes. In the last case
// the quoted c="2" does not make up for b=1.
INSTANTIATE_TEST_SUITE_P(Errors, XmlSyntaxError,
                         ::testing::Values(ErrorCase{"</a>", 1}, ErrorCase{"<>x</>", 1}, ErrorCase{"<a><>", 1},
                                           ErrorCase{"<a /b>", 2}, ErrorCase{"<a></b>", 4},
                                           ErrorCase{"<a><b></a></b>", 4}, ErrorCase{"<a></a x>", 5},
                                           ErrorCase{"<a b/>", 7}, ErrorCase{"<a b>", 7}, ErrorCase{"<a b=c/>", 8},
                                           ErrorCase{"<a b=1 c=\"2\"/>", 8}));

// The node keeps the spelling of the start tag. Only the matching of end tags ignores case;
// looking up names in the tree does not.
TEST(Xml, EndTagDifferingOnlyInCaseIsAccepted) {
    TItemXML raiz;
    ASSERT_TRUE(Lee("<Name>x</NAME>", raiz).ok);
    EXPECT_EQ(raiz.nom, "Name");
    EXPECT_EQ(raiz.valor, "x");
}

TEST(Xml, EndInsideAnItemReportsTheLastCharacter) {
    TItemXML raiz;
    Leido r = Lee("<a><b>text", raiz);
    EXPECT_FALSE(r.ok);
    // Running out of data is reported as character 255. A NUL byte inside a file gives c=0
    // instead, as FileErrorsNameTheFile shows.
    EXPECT_STREQ(r.error.c_str(), "File end found before reading finished.  file corrupt. c=255");
    // Empty or blank input is an error too: a document needs an element.
    EXPECT_FALSE(Lee("", raiz).ok);
    EXPECT_FALSE(Lee("   \r\n ", raiz).ok);
}

class XmlFiles : public TempFolderTest {};

TEST_F(XmlFiles, FileErrorsNameTheFile) {
    const std::string path = P("nul.xml");
    // The explicit length of 10 counts the NUL: four characters before it and five after. Without
    // the length the string would stop at "<a>x".
    Spit(path, std::string("<a>x\0y</a>", 10));
    TParserXML p;
    TItemXML raiz;
    DString error;
    EXPECT_FALSE(p.Lee_Fichero(path.c_str(), raiz, &error));
    EXPECT_EQ(std::string(error.c_str()), "File end found before reading finished. " + path + " file corrupt. c=0");

    // The wrong end tag is on the second line, yet the message gives only the error number and the
    // path.
    Spit(path, "<a>\n<b></c>\n</a>");
    EXPECT_FALSE(p.Lee_Fichero(path.c_str(), raiz, &error));
    EXPECT_EQ(std::string(error.c_str()), Formato(4) + path);

    EXPECT_FALSE(p.Lee_Fichero(P("missing.xml").c_str(), raiz, &error));
    EXPECT_FALSE(error.IsEmpty());
}

// The texts are templates: %i takes the error number, %s the file name (empty for a string) and %%
// becomes a single %. A sequence the reader does not know, such as %x, stays as written.
TEST(Xml, ReplacedMessageTextsAreUsed) {
    static const char kCancel[] = "cancelado";
    static const char kFin[] = "fin en %s";
    static const char kFormato[] = "formato %i en %s; 100%% %x";
    Pon_Textos_Error_XML(kCancel, kFin, kFormato);
    TItemXML raiz;
    Leido r = Lee("<a></b>", raiz);
    EXPECT_STREQ(r.error.c_str(), "formato 4 en ; 100% %x");
    r = Lee("<a>", raiz);
    // The " c=255" is added by the reader after the template, so a replacement text must not
    // include it.
    EXPECT_STREQ(r.error.c_str(), "fin en  c=255");
    // The texts are shared by all parsers and not held in one of them. Without putting the
    // defaults back, later tests in the same process that compare messages would fail.
    Pon_Textos_Error_XML("Operacion Cancelada", "File end found before reading finished. %s file corrupt.",
                         "xml file is not correctly formatted (Err%i). %s");
}

// ---- What the reader builds ----

TEST(Xml, AttributesInBothQuotesBecomeFlaggedChildrenAndWriteBackInDoubleQuotes) {
    // An attribute is stored as a child node. Both flags are set on it: atributo, which the writer
    // goes by, and de_atributo, which records that the reader found it as an attribute.
    TItemXML raiz;
    ASSERT_TRUE(Lee("<pt a=\"1\" b='two words'/>", raiz).ok);
    ASSERT_EQ(raiz.Numero_Items(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(raiz.Item(i).atributo);
        EXPECT_TRUE(raiz.Item(i).de_atributo);
    }
    EXPECT_EQ(raiz.Atributo("a"), "1");
    EXPECT_EQ(raiz.Atributo("b"), "two words");
    // The tree does not remember which quote was used, so b='two words' comes back in double
    // quotes.
    EXPECT_EQ(Escribe(raiz, false), "<pt a=\"1\" b=\"two words\"/>\r\n");
}

TEST(Xml, BlanksAroundTheEqualsSignAreAccepted) {
    // The last form also has a line break and a tab before the name and a line break before "/>".
    for (const char* xml : {"<a x = \"1\"/>", "<a x =\"1\"/>", "<a x= \"1\"/>", "<a\r\n\tx=\"1\"\n/>"}) {
        TItemXML raiz;
        Leido r = Lee(xml, raiz);
        ASSERT_TRUE(r.ok) << xml << ": " << r.error.c_str();
        EXPECT_EQ(raiz.Atributo("x"), "1") << xml;
    }
}

TEST(Xml, ElementKeepsItsLastTextRunUnlessMixedTextIsKept) {
    TItemXML raiz;
    ASSERT_TRUE(Lee("<p>first<b/>second</p>", raiz).ok);
    // valor holds one run of text, and a later run replaces it, so "first" is lost in the default
    // mode.
    EXPECT_EQ(raiz.valor, "second");
    ASSERT_EQ(raiz.Numero_Items(), 1);

    TParserXML p;
    p.mantiene_texto_mixto = true;
    // The tree still holds the first reading. Reading into it replaces the contents: the count
    // below is 2, not 3.
    ASSERT_TRUE(Lee("<p>first<b/>second</p>", raiz, p).ok);
    EXPECT_EQ(raiz.valor, "second");
    ASSERT_EQ(raiz.Numero_Items(), 2);
    // The earlier run is kept as a child without a name, placed before <b> where it stood in the
    // text. The last run still goes to valor.
    EXPECT_TRUE(raiz.Item(0).nom.IsEmpty());
    EXPECT_EQ(raiz.Item(0).valor, "first");
    EXPECT_EQ(raiz.Item(1).nom, "b");
}

TEST(Xml, IndentationBeforeAnEndTagIsTheElementsText) {
    TItemXML raiz;
    ASSERT_TRUE(Lee("<a>\n  <b>\n    <c>x</c>\n  </b>\n</a>", raiz).ok);
    // This is the run between </b> and </a>. The indentation before <b> came earlier and was
    // replaced. Code that reads valor of an element with children must expect such blanks.
    EXPECT_EQ(raiz.valor, "\n");
    EXPECT_EQ(raiz.Item(0).valor, "\n  ");
    EXPECT_EQ(raiz.Item(0).Item(0).valor, "x");
}

TEST(Xml, CommentsAndDeclarationsAreSkipped) {
    TItemXML raiz;
    ASSERT_TRUE(Lee("<?xml version=\"1.0\"?>\n<!DOCTYPE gpx>\n<!-- top -->\n<a><!-- in <!-- nested --> -->"
                    "<b/><!--between--></a>",
                    raiz)
                    .ok);
    EXPECT_EQ(raiz.nom, "a");
    // The tree starts at the element itself; the declaration and the DOCTYPE leave no node.
    EXPECT_FALSE(raiz.declaracion);
    ASSERT_EQ(raiz.Numero_Items(), 1);
    EXPECT_EQ(raiz.Item(0).nom, "b");
}

TEST(Xml, CDataIsTextAndEndsAtTheFirstClose) {
    TItemXML raiz;
    ASSERT_TRUE(Lee("<a><![CDATA[x &amp; <b>y</b>]]></a>", raiz).ok);
    // Markup inside the section stays text, but entities are decoded as in any other text: &amp;
    // gives "&".
    EXPECT_EQ(raiz.valor, "x & <b>y</b>");
    EXPECT_EQ(raiz.Numero_Items(), 0);
    // The section closes at "]]>", so of the four brackets the first two belong to the text.
    ASSERT_TRUE(Lee("<a><![CDATA[x]]]]></a>", raiz).ok);
    EXPECT_EQ(raiz.valor, "x]]");
    ASSERT_TRUE(Lee("<a><![CDATA[one]]><b/></a>", raiz).ok);
    // No text follows <b/>, so nothing replaces the run that came before it.
    EXPECT_EQ(raiz.valor, "one");
    EXPECT_EQ(raiz.Numero_Items(), 1);
    // CDATA holding markup characters alone stays text.
    ASSERT_TRUE(Lee("<a><![CDATA[<]]></a>", raiz).ok);
    EXPECT_EQ(raiz.valor, "<");
}

TEST(Xml, ProcessingInstructionInsideAnElementBecomesTextRuns) {
    TItemXML raiz;
    ASSERT_TRUE(Lee("<a><?pi x?></a>", raiz).ok);
    // Inside an element the instruction is not skipped as a declaration is at the top: its closing
    // "?>" is the last run and so becomes valor.
    EXPECT_EQ(raiz.valor, "?>");
}

// Covers a question mark at the start, at the end and in the middle, since "?" has a meaning of
// its own only next to a tag's brackets.
TEST(Xml, QuestionMarksStayInTexts) {
    TItemXML raiz;
    ASSERT_TRUE(Lee("<a>?x</a>", raiz).ok);
    EXPECT_EQ(raiz.valor, "?x");
    ASSERT_TRUE(Lee("<a>Where?</a>", raiz).ok);
    EXPECT_EQ(raiz.valor, "Where?");
    ASSERT_TRUE(Lee("<a>Is it? Yes</a>", raiz).ok);
    EXPECT_EQ(raiz.valor, "Is it? Yes");
}

// ">" and "/" in character data are ordinary characters, in the tree and when streaming.
struct TextoConMarcas {
    const char* contenido; // of <a> inside <r>
    const char* texto;     // the text <a> ends up with
};

class XmlMarkupCharactersInText : public ::testing::TestWithParam<TextoConMarcas> {};

// Returning a value other than 0 claims <r>, so its children are passed to elemento_completo as
// they are completed. <a> itself gets 0 and arrives there as a child of <r>.
int32_t ReclamaRaiz(void*, int32_t, TItemXML* nodo) {
    return nodo->nom == "r" ? 1 : 0;
}

// Copies the text during the call, because the node is not taken over: the flag that would hand it
// to the callback is left alone.
void GuardaTextoDeA(void* ctx, int32_t, TItemXML* nodo, bool*, int32_t, int32_t) {
    if (nodo->nom == "a") *static_cast<std::string*>(ctx) = nodo->valor.c_str();
}

TEST_P(XmlMarkupCharactersInText, IsCharacterData) {
    // The <b x="1"/> after the tested element shows that the reader found the right end of <a> and
    // went on correctly.
    const std::string xml = std::string("<r><a>") + GetParam().contenido + "</a><b x=\"1\"/></r>";
    TItemXML raiz;
    Leido r = Lee(xml, raiz);
    ASSERT_TRUE(r.ok) << r.error.c_str();
    ASSERT_EQ(raiz.Numero_Items(), 2);
    EXPECT_EQ(raiz.Item(0).valor, GetParam().texto) << "tree";
    EXPECT_EQ(raiz.Item(1).Atributo("x"), "1");

    // A starting value that no case expects, so a callback that is never called cannot pass for an
    // empty text.
    std::string streamed = "(not handed over)";
    TParserXML p;
    p.contexto = &streamed;
    p.inicio_elemento = ReclamaRaiz;
    p.elemento_completo = GuardaTextoDeA;
    TItemXML raiz_streaming;
    r = Lee(xml, raiz_streaming, p);
    ASSERT_TRUE(r.ok) << r.error.c_str();
    EXPECT_EQ(streamed, GetParam().texto) << "streaming";
}

// Blanks around the mark are kept, as in "\n  >\n". A child splits the text and the last run wins,
// so "1 > 0<c/>then > 2" gives "then > 2". A comment does not split it: "a >" and " b" join into
// "a > b".
INSTANTIATE_TEST_SUITE_P(
    Xml, XmlMarkupCharactersInText,
    ::testing::Values(TextoConMarcas{"5 > 3", "5 > 3"}, TextoConMarcas{">", ">"}, TextoConMarcas{"> first", "> first"},
                      TextoConMarcas{"last >", "last >"}, TextoConMarcas{"a >> b", "a >> b"},
                      TextoConMarcas{"x > y &gt; z", "x > y > z"}, TextoConMarcas{"\n  >\n", "\n  >\n"},
                      TextoConMarcas{"1 > 0<c/>then > 2", "then > 2"}, TextoConMarcas{"<![CDATA[p > q]]>", "p > q"},
                      TextoConMarcas{"a ><!-- c --> b", "a > b"}));

// A "/" directly after a tag, as in "<c/>/tail", is the likeliest to be mistaken for part of the
// markup.
INSTANTIATE_TEST_SUITE_P(Slash, XmlMarkupCharactersInText,
                         ::testing::Values(TextoConMarcas{"/usr/bin", "/usr/bin"}, TextoConMarcas{"/", "/"},
                                           TextoConMarcas{"x/y", "x/y"}, TextoConMarcas{"<c/>/tail", "/tail"},
                                           TextoConMarcas{"// > /", "// > /"}));

TEST(Xml, LongTextsAndValuesReadWhole) {
    // Long enough to outgrow a small fixed buffer. The entity at the very end shows that decoding
    // also covers the whole text.
    const std::string largo(300000, 'x');
    TItemXML raiz;
    ASSERT_TRUE(Lee("<a v=\"" + largo + "\">" + largo + "&amp;</a>", raiz).ok);
    EXPECT_EQ(raiz.Atributo("v").strlen(), 300000);
    EXPECT_EQ(std::string(raiz.valor.c_str()), largo + "&");
}

// ---- Entities ----

struct EntityCase {
    const char* in;
    const char* out;
};

class XmlEntities : public ::testing::TestWithParam<EntityCase> {};

// The decoding works in place on t. What it produces is not looked at again: "&amp;lt;" becomes
// "&lt;" and not "<".
TEST_P(XmlEntities, DecodeInOnePass) {
    DString t(GetParam().in);
    Decodifica_Entidades_XML(t);
    EXPECT_STREQ(t.c_str(), GetParam().out) << GetParam().in;
}

// The results are UTF-8. An unknown or empty name becomes "_", while an "&" that starts no entity
// stays. "&#0;" and "&#X41;" add nothing, so the capital X does not introduce a hexadecimal
// number. 55296 is 0xD800, a surrogate that is no character by itself; it and a number too large
// for Unicode both give the replacement character U+FFFD.
INSTANTIATE_TEST_SUITE_P(
    Table, XmlEntities,
    ::testing::Values(EntityCase{"caf&eacute;", "caf\xC3\xA9"}, EntityCase{"&#233;&#xE9;", "\xC3\xA9\xC3\xA9"},
                      EntityCase{"No&euml;l M&uuml;nchen", "No\xC3\xABl M\xC3\xBCnchen"},
                      EntityCase{"&quot;&apos;&lt;&gt;&amp;", "\"'<>&"}, EntityCase{"a&#0;b&#X41;c", "abc"},
                      EntityCase{"&nosuch;", "_"}, EntityCase{"Tom &amp; Jerry; x", "Tom & Jerry; x"},
                      EntityCase{"&amp;lt;", "&lt;"}, EntityCase{"a & b", "a & b"},
                      EntityCase{"&#x1F600;", "\xF0\x9F\x98\x80"}, EntityCase{"&#55296;", "\xEF\xBF\xBD"},
                      EntityCase{"&#99999999999;", "\xEF\xBF\xBD"}, EntityCase{"&nbsp;&euro;", "\xC2\xA0\xE2\x82\xAC"},
                      EntityCase{"x&;y", "x_y"}));

TEST(Xml, TextsOfAnyLengthAreDecoded) {
    const std::string largo(20000, 'a');
    TItemXML raiz;
    ASSERT_TRUE(Lee("<a>" + largo + "&amp;</a>", raiz).ok);
    EXPECT_EQ(std::string(raiz.valor.c_str()), largo + "&");
}

struct HtmlCase {
    const char* in;
    const char* out;
};

class XmlHtml : public ::testing::TestWithParam<HtmlCase> {};

// Html_A_Texto also changes its argument in place, and it decodes entities besides removing tags.
TEST_P(XmlHtml, BecomesPlainText) {
    DString t(GetParam().in);
    Html_A_Texto(t);
    EXPECT_STREQ(t.c_str(), GetParam().out) << GetParam().in;
}

// "</p><p>" gives one line break, not two, and none is left at either end. Line breaks of the
// source count as blanks, and runs of blanks shrink to one. A "<" followed by a blank is not taken
// for a tag, so "a < b" is unchanged.
INSTANTIATE_TEST_SUITE_P(Table, XmlHtml,
                         ::testing::Values(HtmlCase{"<p>One</p><p>Two<br/>three</p>", "One\nTwo\nthree"},
                                           HtmlCase{"  a\t\tb  ", "a b"}, HtmlCase{"x\r\ny", "x y"},
                                           HtmlCase{"<b>bold</b> &amp; <i>it</i>", "bold & it"},
                                           HtmlCase{"a < b", "a < b"}, HtmlCase{"plain", "plain"}, HtmlCase{"", ""}));

// ---- Code pages ----

TEST(Xml, Latin1DeclarationIsConvertedToTheDefaultCodePage) {
    TParserXML p;
    TItemXML raiz;
    // The same letter comes as the Latin-1 byte E9 and as an entity. Both must end as C3 A9; an
    // entity decoded before the conversion and then converted again would come out wrong.
    Leido r = Lee("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<a n=\"Caf\xE9\">Caf\xE9 &eacute;</a>", raiz, p);
    ASSERT_TRUE(r.ok) << r.error.c_str();
    // 28591 is the Windows number for ISO-8859-1. The parser keeps the page it found in the
    // declaration, though the tree's texts are already converted.
    EXPECT_EQ(p.codepage, 28591);
    EXPECT_EQ(raiz.nom, "a");
    EXPECT_STREQ(raiz.valor.c_str(), "Caf\xC3\xA9 \xC3\xA9");
    EXPECT_STREQ(raiz.Atributo("n").c_str(), "Caf\xC3\xA9");
}

TEST_F(XmlFiles, ByteOrderMarkIsSkipped) {
    // EF BB BF is the UTF-8 byte order mark. It must not count as text before the root.
    Spit(P("bom.xml"), "\xEF\xBB\xBF<a>\xC3\xA9</a>");
    TParserXML p;
    TItemXML raiz;
    DString error;
    ASSERT_TRUE(p.Lee_Fichero(P("bom.xml").c_str(), raiz, &error)) << error.c_str();
    EXPECT_EQ(raiz.nom, "a");
    EXPECT_STREQ(raiz.valor.c_str(), "\xC3\xA9");
}

// ---- The writer ----

TEST(Xml, WriterProducesTheExactForm) {
    TItemXML gpx("gpx");
    // With the default arguments a child is added at the end and marked as an attribute.
    gpx.Anyade_Item("version", "1.1");
    TItemXML* wpt = gpx.Nuevo_Item("wpt");
    // A node with children is written as an element whatever this flag says: trk below leaves it
    // alone. The flag decides only for nodes without children.
    wpt->atributo = false;
    wpt->Anyade_Item("lat", "1.5");
    wpt->Anyade_Item("lon", "-2");
    wpt->Anyade_Item("name", "A & B <\"quoted\"> it's", false);
    // The last argument forces the child in; an empty value would otherwise add nothing. It is
    // written as a start and end tag pair, not as "/>".
    wpt->Anyade_Item("extensions", "", false, -1, true);
    TItemXML* t = gpx.Nuevo_Item("trk");
    t->Anyade_Item("n", "1");
    // An element whose children are all attributes keeps its text and end tag on the same line.
    t->valor = "text";
    EXPECT_EQ(Escribe(gpx), kDecl + "<gpx version=\"1.1\">\r\n"
                                    "  <wpt lat=\"1.5\" lon=\"-2\">\r\n"
                                    "    <name>A &amp; B &lt;&quot;quoted&quot;&gt; it&apos;s</name>\r\n"
                                    "    <extensions></extensions>\r\n"
                                    "  </wpt>\r\n"
                                    "  <trk n=\"1\">text</trk>\r\n"
                                    "</gpx>\r\n");
}

TEST(Xml, Byte0xFFIsACharacterOfAnEightBitTextAndReplacedOnlyInUtf8) {
    // A map path in Latin-1 with "ÿ" comes back the same after a save and a read.
    TItemXML a("a");
    a.valor = "x\xFFy";
    // This labels the bytes as Latin-1 without changing them. The writer then converts FF to the
    // two bytes C3 BF.
    a.valor.SetCodepage(28591);
    const std::string escrito = Escribe(a, false);
    EXPECT_EQ(escrito, "<a>x\xC3\xBFy</a>\r\n");
    TItemXML leido;
    ASSERT_TRUE(Lee(escrito, leido).ok);
    DString valor = leido.valor;
    // Unlike SetCodepage, this converts the bytes, because the text read back is in UTF-8.
    valor.ChangeCodepage(28591);
    EXPECT_STREQ(valor.c_str(), "x\xFFy");
    // No UTF-8 text holds the byte: the document stays well-formed.
    TItemXML u("a");
    u.valor = "x\xFFy";
    u.valor.SetCodepage(CP_UTF8_ORVAN);
    // The invalid byte is replaced by the three characters "XX0".
    EXPECT_EQ(Escribe(u, false), "<a>xXX0y</a>\r\n");
}

TEST(Xml, TreeReadFromTextWritesLeafElementsAsAttributes) {
    TItemXML raiz;
    ASSERT_TRUE(Lee("<wpt lat=\"1\"><name>N</name><link href=\"h\"><text>T</text></link></wpt>", raiz).ok);
    // <name> has no children, so it becomes an attribute, and <text> does the same inside <link>.
    // <link> stays an element because href is its child. Writing a tree that was read therefore
    // may change the form of a document but not its names and values.
    EXPECT_EQ(Escribe(raiz, false), "<wpt lat=\"1\" name=\"N\">\r\n"
                                    "  <link href=\"h\" text=\"T\"/>\r\n"
                                    "</wpt>\r\n");
}

TEST_F(XmlFiles, FileStartsWithByteOrderMarkAndReplacesTheOldOne) {
    const std::string path = P("out.xml");
    Spit(path, "old contents");
    TItemXML a("a");
    a.Anyade_Item("x", "1");
    TParserXML p;
    DString error;
    ASSERT_TRUE(p.Guarda_Fichero(path.c_str(), a, &error)) << error.c_str();
    EXPECT_EQ(Slurp(path), "\xEF\xBB\xBF" + kDecl + "<a x=\"1\"/>\r\n");
    // Exactly one entry in the folder: saving leaves no temporary or backup file beside the
    // result.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);

    TItemXML b;
    ASSERT_TRUE(p.Lee_Fichero(path.c_str(), b, &error)) << error.c_str();
    EXPECT_EQ(b.Atributo("x"), "1");

    // Saving does not create missing folders; it fails.
    EXPECT_FALSE(p.Guarda_Fichero((dir + "/no/such/folder/x.xml").c_str(), a, &error));
}

// ---- The tree ----

TEST(Xml, AddingChildren) {
    TItemXML n("n");
    n.Anyade_Item("empty", "");
    n.Anyade_Item("null", nullptr);
    EXPECT_EQ(n.Numero_Items(), 0);
    // The list of children does not exist until the first child is added, so code that uses items
    // directly must check it for null.
    EXPECT_EQ(n.items, nullptr);
    // Forcing works with a null value too, and the child then has an empty text.
    n.Anyade_Item("forced", nullptr, true, -1, true);
    n.Anyade_Item_Int("zero", 0);
    n.Anyade_Item_Hex("hex", 255);
    // A negative number is written as its 32 bits, so -1 gives eight F digits.
    n.Anyade_Item_Hex("neg", -1);
    n.Anyade_Item_Float("f", 1.25f, 2);
    // Index 0 puts the child in front, which moves "forced" to position 1.
    n.Anyade_Item("first", "1", false, 0);
    ASSERT_EQ(n.Numero_Items(), 6);
    EXPECT_EQ(n.Item(0).nom, "first");
    EXPECT_FALSE(n.Item(0).atributo);
    EXPECT_TRUE(n.Item(1).valor.IsEmpty());
    EXPECT_EQ(n.Atributo("zero"), "0");
    EXPECT_EQ(n.Atributo("hex"), "FF");
    EXPECT_EQ(n.Atributo("neg"), "FFFFFFFF");
    EXPECT_EQ(n.Atributo("f"), "1.25");
    // A missing attribute gives an empty text, just like one that is present but empty; Atributo
    // alone cannot tell them apart.
    EXPECT_TRUE(n.Atributo("missing").IsEmpty());
    EXPECT_TRUE(n.Atributo("ZERO").IsEmpty());
    EXPECT_TRUE(n.Existe_Item(5));
    EXPECT_FALSE(n.Existe_Item(6));
    // Item checks its index and throws, also when there is no list at all. Existe_Item is the way
    // to ask first.
    EXPECT_ANY_THROW(n.Item(6));
    TItemXML vacio;
    EXPECT_FALSE(vacio.Existe_Item(0));
    EXPECT_ANY_THROW(vacio.Item(0));
}

TEST(Xml, TimesAreWrittenAndReadAsIso8601) {
    TItemXML n("trkpt");
    n.Anyade_Item_Temps("time", TTempsUTC(2009, 7, 4, 8, 5, 3));
    // Seconds counted from 1970-01-01 UTC: 1.0e9 falls on 2001-09-09 at 01:46:40.
    n.Anyade_Item_Temps64("t64", TTemps64_UTC(1.0e9));
    EXPECT_EQ(n.Atributo("time"), "2009-07-04T08:05:03Z");
    EXPECT_EQ(n.Atributo("t64"), "2001-09-09T01:46:40Z");
    TTempsUTC t;
    ASSERT_TRUE(n.Lee_Temps("time", t));
    EXPECT_EQ(t.anyo, 2009);
    EXPECT_EQ(t.segundos, 3.0f);
    EXPECT_FALSE(n.Lee_Temps("nothing", t));
    // A value that is no time fails in the same way as a missing child.
    n.Anyade_Item("bad", "not a time");
    EXPECT_FALSE(n.Lee_Temps("bad", t));
}

TEST(Xml, SearchCountCopySwapAndMemory) {
    TItemXML raiz;
    ASSERT_TRUE(Lee("<a><b id=\"1\"><c id=\"2\"/></b><c id=\"3\"/><c/></a>", raiz).ok);
    // The search includes the node it starts from.
    EXPECT_EQ(TItemXML::Busca_Item(&raiz, "a"), &raiz);
    ASSERT_NE(raiz.Busca_Item("c"), nullptr);
    EXPECT_EQ(raiz.Busca_Item("c")->Atributo("id"), "2"); // depth first, pre-order
    EXPECT_EQ(raiz.Busca_Item("C"), nullptr);
    EXPECT_EQ(TItemXML::Busca_Item(nullptr, "a"), nullptr);
    // Only direct children count. The tree has three <c>, but one of them is inside <b>.
    EXPECT_EQ(raiz.Cuenta_Items("c"), 2);

    TItemXML copia("old");
    copia.Nuevo_Item("stale");
    // Copies raiz into the argument, which loses its previous name and children, "stale" included.
    raiz.Copia(copia);
    EXPECT_EQ(Escribe(copia), Escribe(raiz));
    EXPECT_FALSE(copia.Item(0).Item(0).de_atributo); // the reader's mark is not copied

    TItemXML otro("x");
    otro.valor = "v";
    otro.user_data = 7;
    // The swap covers name, text, user_data and children, so each side ends with exactly what the
    // other had.
    copia.Intercambia(otro);
    EXPECT_EQ(copia.nom, "x");
    EXPECT_EQ(copia.user_data, 7);
    EXPECT_EQ(copia.Numero_Items(), 0);
    EXPECT_EQ(otro.Numero_Items(), 3);

    const int memoria = raiz.Memoria_Usada();
    // A lower bound only; the exact size depends on how the nodes are laid out in memory. What
    // matters is that emptying the tree lowers it.
    EXPECT_GE(memoria, 20 * 7);
    raiz.Vacia();
    EXPECT_EQ(raiz.Numero_Items(), 0);
    EXPECT_TRUE(raiz.nom.IsEmpty());
    EXPECT_LT(raiz.Memoria_Usada(), memoria);
}

// ---- Streaming ----

struct Eventos {
    std::vector<std::string> log;
    // Copy of the document being read, from which Completo cuts the range it is given. It must be
    // the very text passed to the parser, or the positions mean nothing.
    std::string texto;
    // Nodes taken over from the reader; the test has to delete them.
    std::vector<TItemXML*> guardados;
    int puntos = 0;
    // When set, CompletoPuntos cancels this monitor once puntos reaches cancela_en.
    TMonitorProc* cancela = nullptr;
    int cancela_en = -1;
};

// The returned number claims the element and comes back as the second argument for its children
// and on release; 0 leaves it unclaimed. padre is the number of the direct parent only: trkpt gets
// 0 because trkseg was not claimed, although trk above it was.
int32_t Inicio(void* ctx, int32_t padre, TItemXML* nodo) {
    auto& e = *static_cast<Eventos*>(ctx);
    e.log.push_back("start " + std::string(nodo->nom.c_str()) + " " + std::to_string(padre));
    if (nodo->nom == "trk") return 1;
    if (nodo->nom == "trkpt") return 2;
    return 0;
}

void Completo(void* ctx, int32_t user, TItemXML* nodo, bool* mantener, int32_t ini, int32_t fin) {
    auto& e = *static_cast<Eventos*>(ctx);
    std::string linea = "child " + std::to_string(user) + " " + nodo->nom.c_str() + "=" + nodo->valor.c_str();
    // ini and fin are positions in the input, with fin just past the end tag. For an attribute ini
    // is negative, as it has no range of its own.
    if (ini >= 0) linea += " [" + e.texto.substr(static_cast<size_t>(ini), static_cast<size_t>(fin - ini)) + "]";
    e.log.push_back(linea);
    if (nodo->nom == "name") {
        *mantener = false;
        // Clearing the flag above passes the node to the callback. The reader will not delete it,
        // so it stays valid after the read and must be deleted by the test.
        e.guardados.push_back(nodo);
    }
}

void Libera(void* ctx, int32_t user) {
    auto& e = *static_cast<Eventos*>(ctx);
    e.log.push_back("release " + std::to_string(user));
}

TEST(Xml, ReadChildListsAreTrimmedAndGrowBackToTheUsualStart) {
    TItemXML raiz;
    ASSERT_TRUE(Lee("<r><p a=\"1\" b=\"2\"><c/></p><p/></r>", raiz).ok);
    ASSERT_NE(raiz.items, nullptr);
    // After reading, the list is cut down to what it holds: two children here, and three in the
    // first <p>, counting its attributes.
    EXPECT_EQ(raiz.items->Capacity(), 2);
    TItemXML& p = raiz.Item(0);
    EXPECT_EQ(p.items->Capacity(), 3);
    // A child added afterwards, at the end or at an index, takes the list back to its usual start
    // instead of a whole growth step.
    p.Anyade_Item("d", "x");
    // The list held 3 children and the one of raiz held 2, yet both reach the same capacity: it
    // does not depend on the earlier count.
    EXPECT_EQ(p.items->Capacity(), TItemsGPX::kCapacidadInicial + 3);
    raiz.Anyade_Item("q", "y", false, 0);
    EXPECT_EQ(raiz.items->Capacity(), TItemsGPX::kCapacidadInicial + 3);
    ASSERT_EQ(raiz.Numero_Items(), 3);
    EXPECT_EQ(raiz.Item(0).nom, "q");
    // Inserting in front moved <p> to index 1 with its old and new children intact.
    EXPECT_EQ(raiz.Item(1).Atributo("d"), "x");
    EXPECT_EQ(raiz.Item(1).Atributo("b"), "2");
}

TEST(Xml, StreamingHandsClaimedElementsToTheCallbacks) {
    Eventos e;
    e.texto = "<gpx><trk><name>T</name><trkseg><trkpt lat=\"1\" lon=\"2\" note=\"a &amp; "
              "b\"><ele>3</ele></trkpt></trkseg></trk>"
              "<wpt lat=\"5\"/></gpx>";
    TParserXML p;
    p.contexto = &e;
    p.inicio_elemento = Inicio;
    p.elemento_completo = Completo;
    p.libera_elemento = Libera;
    TItemXML raiz;
    Leido r = Lee(e.texto, raiz, p);
    ASSERT_TRUE(r.ok) << r.error.c_str();
    // Attributes are delivered right after the start of their element and before its child
    // elements. The release comes last, once all children have been delivered, so trkpt is
    // released before the trkseg around it is complete.
    const std::vector<std::string> esperado = {
        "start gpx 0",
        "start trk 0",
        "start name 1",
        "child 1 name=T [<name>T</name>]",
        "start trkseg 1",
        "start trkpt 0",
        "child 2 lat=1",
        "child 2 lon=2",
        "child 2 note=a & b",
        "start ele 2",
        "child 2 ele=3 [<ele>3</ele>]",
        "release 2",
        "child 1 trkseg= [<trkseg><trkpt lat=\"1\" lon=\"2\" note=\"a &amp; b\"><ele>3</ele></trkpt></trkseg>]",
        "release 1",
        "start wpt 0",
    };
    EXPECT_EQ(e.log, esperado);
    // The claimed trk is not left in the tree; only the unclaimed wpt remains under gpx.
    ASSERT_EQ(raiz.Numero_Items(), 1);
    EXPECT_EQ(raiz.Item(0).nom, "wpt");
    EXPECT_EQ(raiz.Item(0).Atributo("lat"), "5");
    ASSERT_EQ(e.guardados.size(), 1u);
    EXPECT_EQ(e.guardados[0]->valor, "T");
    delete e.guardados[0];
}

int32_t InicioPuntos(void*, int32_t, TItemXML* nodo) {
    return nodo->nom == "trkpt" ? 2 : 0;
}

void CompletoPuntos(void* ctx, int32_t, TItemXML* nodo, bool*, int32_t, int32_t) {
    auto& e = *static_cast<Eventos*>(ctx);
    // Each point has one lat attribute, so this counts points.
    if (nodo->nom == "lat") ++e.puntos;
    if (e.cancela && e.puntos == e.cancela_en) e.cancela->Cancelar();
}

// The step of 1e-5 still shows in the six decimals of std::to_string, so neighbouring points
// differ.
std::string Gpx(int puntos) {
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\">\n <trk>\n  <trkseg>\n";
    for (int i = 0; i < puntos; ++i)
        s += "   <trkpt lat=\"" + std::to_string(40.0 + i * 1e-5) + "\" lon=\"-3.5\">\n    <ele>" +
             std::to_string(i % 1000) + "</ele>\n    <time>2020-01-01T00:00:00Z</time>\n   </trkpt>\n";
    return s + "  </trkseg>\n </trk>\n</gpx>\n";
}

TEST_F(XmlFiles, StreamingReadsALargeFileWithoutKeepingIt) {
    constexpr int kPuntos = 60000;
    const std::string path = P("big.gpx");
    Spit(path, Gpx(kPuntos));
    Eventos e;
    TParserXML p;
    p.contexto = &e;
    p.inicio_elemento = InicioPuntos;
    p.elemento_completo = CompletoPuntos;
    TMonitorProc monitor;
    TItemXML raiz;
    DString error;
    ASSERT_TRUE(p.Lee_Fichero(path.c_str(), raiz, &error, &monitor)) << error.c_str();
    EXPECT_EQ(e.puntos, kPuntos);
    EXPECT_EQ(raiz.nom, "gpx");
    ASSERT_NE(raiz.Busca_Item("trkseg"), nullptr);
    // The unclaimed trkseg stays in the tree, but the points inside it were handed over and
    // dropped.
    EXPECT_EQ(raiz.Busca_Item("trkseg")->Numero_Items(), 0);
    // Progress may lag a little behind the real position, so nine tenths of the file is enough.
    // The total must be exact.
    EXPECT_GT(monitor.done.load(), static_cast<int64_t>(Slurp(path).size() * 9 / 10));
    EXPECT_EQ(monitor.total.load(), static_cast<int64_t>(Slurp(path).size()));
}

TEST(Xml, CancelledMonitorStopsTheReading) {
    Eventos e;
    TMonitorProc monitor;
    e.cancela = &monitor;
    e.cancela_en = 10;
    TParserXML p;
    p.contexto = &e;
    p.inicio_elemento = InicioPuntos;
    p.elemento_completo = CompletoPuntos;
    TItemXML raiz;
    DString error;
    EXPECT_FALSE(p.Lee_String(Gpx(2000).c_str(), raiz, &error, &monitor));
    EXPECT_STREQ(error.c_str(), "Operacion Cancelada");
    // Only an upper bound, since the reader need not stop at the very point that cancelled it.
    EXPECT_LT(e.puntos, 2000);
}

// ---- Reading inside another file ----

TEST_F(XmlFiles, ItemInsideAnotherFormatLeavesTheFileJustAfterIt) {
    const std::string path = P("mixed.txt");
    // A long tail, so a reader that fetches data in blocks would run far past the item and has to
    // bring the position back.
    std::string cola(100000, 'z');
    Spit(path, "HEAD <a x=\"1\">\n <b>t</b>\n</a>rest" + cola);
    TFicheroZVK f;
    ASSERT_TRUE(f.Abre(path.c_str(), TFicheroZVK::kLee | TFicheroZVK::kTexto | TFicheroZVK::kSistema));
    // Skips "HEAD " so that the item starts at the current position.
    for (int i = 0; i < 5; ++i)
        f.fgetc();
    TParserXML p;
    TItemXML nodo;
    DString error;
    ASSERT_TRUE(p.Lee_Item(f, nodo, &error)) << error.c_str();
    EXPECT_EQ(nodo.Atributo("x"), "1");
    EXPECT_EQ(nodo.Busca_Item("b")->valor, "t");
    // 5 characters of "HEAD ", 9 of the start tag, a line break, 9 of " <b>t</b>", a line break
    // and 4 of "</a>" make 29.
    EXPECT_EQ(f.PosActual64(), 29);
    std::string resto;
    for (int i = 0; i < 4; ++i)
        resto += f.fgetc();
    EXPECT_EQ(resto, "rest");
}

TEST(Xml, DocumentFromAnOpenMemoryFile) {
    const std::string xml = "<?xml version=\"1.0\"?>\n<a><b c='1'/></a>";
    TFicheroZVKdatos f(TFicheroZVK::kLee | TFicheroZVK::kTexto, xml.data(), static_cast<int32_t>(xml.size()));
    TParserXML p;
    TItemXML raiz;
    DString error;
    ASSERT_TRUE(p.Lee_Items(f, raiz, &error)) << error.c_str();
    EXPECT_EQ(raiz.nom, "a");
    EXPECT_EQ(raiz.Item(0).Atributo("c"), "1");

    // The first 30 bytes end just after "<b c=". The missing value is reported as the end of the
    // data and not as a syntax error.
    TFicheroZVKdatos corto(TFicheroZVK::kLee | TFicheroZVK::kTexto, xml.data(), 30);
    EXPECT_FALSE(p.Lee_Items(corto, raiz, &error));
    EXPECT_STREQ(error.c_str(), "File end found before reading finished.  file corrupt. c=255");
}

// ---- Bad input stays bounded ----

TEST(Xml, DeepNestingIsRefused) {
    std::string s;
    // None of the elements is closed, so the depth error, and not the end of the file, shows that
    // the reader gave up before reading them all.
    for (int i = 0; i < 200000; ++i)
        s += "<a>";
    TItemXML raiz;
    Leido r = Lee(s, raiz);
    EXPECT_FALSE(r.ok);
    EXPECT_STREQ(r.error.c_str(), Formato(TParserXML::kErrProfundidad).c_str());

    s.clear();
    // Ordinary nesting must still pass: the limit has to lie above 500 levels.
    for (int i = 0; i < 500; ++i)
        s += "<a>";
    for (int i = 0; i < 500; ++i)
        s += "</a>";
    EXPECT_TRUE(Lee(s, raiz).ok);
}

TEST(Xml, MutatedDocumentsFailCleanly) {
    const std::string base = "<?xml version=\"1.0\"?><!-- c --><gpx a=\"1\" b='2'><wpt lat=\"1\"><name>&amp;x"
                             "</name><![CDATA[y]]></wpt><?pi?></gpx>";
    const std::string piezas = "<>/?!\"'=&;[] \n\0x";
    // The fixed seed makes all 3000 cases the same on every run, so a failure can be repeated.
    uint32_t semilla = 12345;
    auto azar = [&semilla]() {
        // The unsigned product wraps around modulo 2^32, as intended. The upper half is used
        // because the low bits of such a generator repeat after a short cycle.
        semilla = semilla * 1103515245u + 12345u;
        return semilla >> 16;
    };
    int correctos = 0;
    for (int caso = 0; caso < 3000; ++caso) {
        std::string s = base;
        const int cambios = 1 + static_cast<int>(azar() % 4);
        for (int k = 0; k < cambios; ++k) {
            const size_t pos = azar() % s.size();
            switch (azar() % 3) {
            case 0:
                s[pos] = piezas[azar() % piezas.size()];
                break;
            case 1:
                // erase stops at the end of the string, so a length reaching past it does no harm.
                s.erase(pos, 1 + azar() % 5);
                break;
            default:
                s.insert(pos, 1, piezas[azar() % piezas.size()]);
                break;
            }
            // Keeps at least one character, since the next round divides by s.size().
            if (s.empty()) s = "<";
        }
        TItemXML raiz;
        DString error;
        TParserXML p;
        // Some changes leave a readable document, so either outcome is accepted; a failure must
        // come with a message.
        if (p.Lee_String(s.c_str(), raiz, &error))
            ++correctos;
        else
            EXPECT_FALSE(error.IsEmpty()) << s;
    }
    // Guards against a reader that refuses everything, which would pass the loop above.
    EXPECT_GT(correctos, 0);
}

// ---- Round trip of real files ----

std::string Normaliza(const char* t) {
    std::string r;
    // A blank is only remembered here and written when another character follows. " a \n b " gives
    // "a b": the leading blanks are dropped because r is still empty, the trailing one because
    // nothing follows it.
    bool blanco = false;
    for (const char* p = t; *p; ++p) {
        if (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') {
            blanco = true;
            continue;
        }
        if (blanco && !r.empty()) r += ' ';
        blanco = false;
        r += *p;
    }
    return r;
}

// The same rule the writer uses to choose the attribute form.
bool EsHoja(const TItemXML& n) {
    return n.atributo && n.Numero_Items() == 0;
}

// Written and read back, a leaf child becomes an attribute (listed first, its blanks tidied) and the
// other children keep their order; whitespace-only texts become the writer's line ends.
void ComparaArboles(const TItemXML& a, const TItemXML& b, const std::string& ruta) {
    const std::string aqui = ruta + "/" + a.nom.c_str();
    // A failed ASSERT leaves only this call; the calls above it go on with the remaining branches.
    ASSERT_EQ(a.nom, b.nom) << aqui;
    EXPECT_EQ(Normaliza(a.valor.c_str()), Normaliza(b.valor.c_str())) << aqui;
    // Leaves and elements are compared as separate lists, because writing moves the leaves to the
    // front. Order within each list still counts.
    std::vector<const TItemXML*> hojas_a, hojas_b, elementos_a, elementos_b;
    for (int i = 0; i < a.Numero_Items(); ++i)
        (EsHoja(a.Item(i)) ? hojas_a : elementos_a).push_back(&a.Item(i));
    for (int i = 0; i < b.Numero_Items(); ++i)
        (EsHoja(b.Item(i)) ? hojas_b : elementos_b).push_back(&b.Item(i));
    ASSERT_EQ(hojas_a.size(), hojas_b.size()) << aqui;
    ASSERT_EQ(elementos_a.size(), elementos_b.size()) << aqui;
    for (size_t i = 0; i < hojas_a.size(); ++i) {
        EXPECT_EQ(hojas_a[i]->nom, hojas_b[i]->nom) << aqui;
        EXPECT_EQ(Normaliza(hojas_a[i]->valor.c_str()), Normaliza(hojas_b[i]->valor.c_str()))
            << aqui << "/" << hojas_a[i]->nom.c_str();
    }
    for (size_t i = 0; i < elementos_a.size(); ++i)
        ComparaArboles(*elementos_a[i], *elementos_b[i], aqui);
}

// Strict comparison, blanks and flags included, for trees that both come from the writer's output.
bool ArbolesIguales(const TItemXML& a, const TItemXML& b) {
    if (a.nom != b.nom || a.valor != b.valor || a.atributo != b.atributo || a.Numero_Items() != b.Numero_Items())
        return false;
    for (int i = 0; i < a.Numero_Items(); ++i)
        if (!ArbolesIguales(a.Item(i), b.Item(i))) return false;
    return true;
}

TEST(Xml, CorpusFilesReadWriteAndReadBackToTheSameTree) {
    int ficheros = 0;
    // The XML samples and the exchange samples (some of them are kept only there).
    std::vector<std::filesystem::directory_entry> entradas;
    for (const char* carpeta : {"/xml", "/exchange"})
        for (const auto& e : std::filesystem::directory_iterator(std::string(ORVAN_TEST_DATA) + carpeta))
            entradas.push_back(e);
    for (const auto& entrada : entradas) {
        const std::string ext = entrada.path().extension().string();
        if (ext != ".gpx" && ext != ".kml") continue;
        ++ficheros;
        const std::string nombre = entrada.path().filename().string();
        TParserXML p;
        TItemXML a;
        DString error;
        // A file that cannot be read ends the whole test, not just its own round.
        ASSERT_TRUE(p.Lee_Fichero(entrada.path().string().c_str(), a, &error)) << nombre << ": " << error.c_str();
        EXPECT_TRUE(a.nom == "gpx" || a.nom == "kml") << nombre;

        const std::string s1 = Escribe(a);
        TItemXML b;
        Leido r = Lee(s1, b);
        ASSERT_TRUE(r.ok) << nombre << ": " << r.error.c_str();
        ComparaArboles(a, b, nombre);

        // Once the texts are the writer's own, writing and reading change nothing.
        const std::string s2 = Escribe(b);
        TItemXML c;
        ASSERT_TRUE(Lee(s2, c).ok) << nombre;
        EXPECT_TRUE(ArbolesIguales(b, c)) << nombre;
        EXPECT_EQ(s2, Escribe(c)) << nombre;
    }
    // Shows that the loop really found the samples. The number has to change whenever a GPX or KML
    // file is added to or removed from these folders.
    EXPECT_EQ(ficheros, 21);
}

} // namespace
