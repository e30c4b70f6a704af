// The container's blocks inside files: the attachment block of the text files (paths, then extension
// elements between "e" and "ee" lines) and the container block of the binary element stream, whose
// fixtures are made here by a small writer of that layout (the program only reads it).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/buffered_file.h"
#include "base/memory_file.h"
#include "base/xml.h"
#include "model/elements/attachments.h"
#include "model/elements/gpx_extensions.h"
#include "engine/model/test_elements.h"
#include "test_support/temp_folder.h"

namespace {

// Builds attachment blocks as raw bytes or text lines, lets TContenedor read them, and checks the
// resulting attachments, extensions, error text and stopping position. For binary blocks a TBloque
// collects the bytes and Lee passes them to LeeStream through an in-memory file, returning the
// outcome as a TLectura. The tests on disk share one file, list.wpt: Escribe has to create it
// before LeeBloque can read it back. Damaged input matters as much as good input here, so many
// cases check what the container still holds after a failed read.
constexpr const char* kCorrupto = "Error, corrupted file, TContenedor::LeeStream";

// A writer of the binary container block: u32 count; per attachment two strings (u16 length, bytes and a
// zero) text and path, i8 kind, i8 aux; from version 8 a u8 extension count and per extension a u32
// length and the XML bytes.
struct TBloque {
    std::string bytes;
    void U8(uint8_t v) { bytes += char(v); }
    // Low byte first, and U32 sends its low half first, so the layout does not depend on the
    // machine's byte order: U32(65536) appends 00 00 01 00.
    void U16(uint16_t v) {
        U8(uint8_t(v));
        U8(uint8_t(v >> 8));
    }
    void U32(uint32_t v) {
        U16(uint16_t(v));
        U16(uint16_t(v >> 16));
    }
    // The length leaves out the closing zero: "abc" becomes 03 00, the three letters, then 00. The
    // cast keeps 16 bits, so a text over 65535 bytes would get a length that no longer matches it.
    void Cadena(const std::string& s) {
        U16(uint16_t(s.size()));
        bytes += s;
        U8(0);
    }
    // The signed values go out as their two's complement byte, so an aux of -1 is stored as FF.
    void Adjunto(const std::string& texto, const std::string& path, int8_t tipo, int8_t aux) {
        Cadena(texto);
        Cadena(path);
        U8(uint8_t(tipo));
        U8(uint8_t(aux));
    }
    // Unlike Cadena, the length takes four bytes and no zero follows the XML. The test must write
    // the count byte itself with U8 before the first extension.
    void Extension(const std::string& xml) {
        U32(uint32_t(xml.size()));
        bytes += xml;
    }
};

// Carries the results out of Lee, whose file and context are gone once it returns.
struct TLectura {
    bool ok = false;
    DString error;
    int32_t posicion = 0;
};

// Mode 2 opens the bytes as binary and any other value as text; the same number goes into the
// context, so file and reader agree on the format. The file works on the caller's buffer, which
// stays alive for the whole call. The position is recorded after a failure too.
TLectura Lee(TContenedor& c, const std::string& bytes, int32_t version, const char* origen = "/pkg/files",
             int32_t modo = 2) {
    TFicheroZVKdatos f(TFicheroZVK::kLee | (modo == 2 ? TFicheroZVK::kBinario : TFicheroZVK::kTexto), bytes.data(),
                       int32_t(bytes.size()));
    TFicheroStreamElementoGPS contexto(&f);
    contexto.modo = modo;
    contexto.version = version;
    contexto.origen = origen;
    TLectura r;
    r.ok = c.LeeStream(contexto);
    r.error = contexto.error;
    r.posicion = f.PosActual();
    return r;
}

// Its city holds HTML as text, which the binary block's reader turns into plain text.
const char* const kExtension = "<ns:ext><ns:city>Vic &lt;b&gt;Sud&lt;/b&gt;</ns:city><ns:n>3</ns:n><ns:e/></ns:ext>";

TEST(BloqueBinario, EachVersionReadsItsOwnLayout) {
    // The three rows must end as the same UTF-8 text: the c with cedilla is the single byte E7 in
    // the ANSI row and C3 A7 in the others. The literals are split after the escape because the
    // following "a" is a hex digit and would otherwise be taken as part of it.
    const struct {
        int32_t version;
        std::string texto; // as the stream stores it
        bool extensiones;
    } casos[] = {
        {4,
         "Pla\xE7"
         "a major",
         false}, // ANSI code page before version 5
        {6,
         "Pla\xC3\xA7"
         "a major",
         false},
        {8,
         "Pla\xC3\xA7"
         "a major",
         true},
    };
    for (const auto& k : casos) {
        TBloque b;
        b.U32(2);
        b.Adjunto(k.texto, "C:\\old\\photos\\p1.jpg", 2, 5);
        b.Adjunto("", "sound.wav", 1, -1);
        // The count byte exists only in the version 8 row. A reader that expected it in version 6
        // would take the "N" of "NEXT" as a count, and one that ignored it in version 8 would stop
        // too early.
        if (k.extensiones) {
            b.U8(1);
            b.Extension(kExtension);
        }
        // Measured before the trailing bytes are added, so it is the exact offset where reading
        // has to stop.
        const size_t largo = b.bytes.size();
        b.bytes += "NEXT"; // the owner's next record must stay unread
        TContenedor c(nullptr);
        const TLectura r = Lee(c, b.bytes, k.version);
        ASSERT_TRUE(r.ok) << k.version << " " << r.error.c_str();
        EXPECT_EQ(r.posicion, int32_t(largo)) << k.version;
        ASSERT_EQ(c.Count(), 2);
        EXPECT_STREQ(c[0]->texto.c_str(), "Pla\xC3\xA7"
                                          "a major")
            << k.version;
        EXPECT_STREQ(c[0]->Nombre().c_str(), "/pkg/files/p1.jpg") << "only the file name, in the source folder";
        EXPECT_EQ(c[0]->tipo, 2);
        EXPECT_EQ(c[0]->aux, 5);
        EXPECT_STREQ(c[1]->Nombre().c_str(), "/pkg/files/sound.wav");
        EXPECT_EQ(c[1]->aux, -1);
        ASSERT_EQ(c.Numero_Extensiones(), k.extensiones ? 1 : 0);
        if (k.extensiones) {
            const TExtensionGPXcont* e = c.Extension(0);
            ASSERT_NE(e->elemento, nullptr) << "kept in memory, never waiting";
            // A start of -1 means there is no range in a file to load the element from later.
            EXPECT_EQ(e->inicio, -1);
            EXPECT_STREQ(e->nombre.c_str(), "ns:ext");
            const TItemXML* ciudad = e->elemento->Busca_Item("ns:city");
            ASSERT_NE(ciudad, nullptr);
            // The XML entities decode to "Vic <b>Sud</b>", and the HTML step then removes the
            // tags. The checks ask that no "<" is left and that "Sud" survives, leaving the exact
            // spacing open.
            const std::string valor = ciudad->valor.c_str();
            EXPECT_EQ(valor.find('<'), std::string::npos) << "values are turned from HTML into text: " << valor;
            EXPECT_NE(valor.find("Sud"), std::string::npos) << valor;
        }
    }
}

// A reader that returned as soon as it saw zero attachments would stop at offset 4 and lose the
// extension, so both the extension count and the end position are checked.
TEST(BloqueBinario, NoAttachmentsStillReadsTheExtensionCount) {
    TBloque b;
    b.U32(0);
    b.U8(1);
    b.Extension(kExtension);
    TContenedor c(nullptr);
    const TLectura r = Lee(c, b.bytes, 8);
    ASSERT_TRUE(r.ok) << r.error.c_str();
    EXPECT_EQ(c.Count(), 0);
    EXPECT_EQ(c.Numero_Extensiones(), 1);
    EXPECT_EQ(r.posicion, int32_t(b.bytes.size()));
}

// Damaged and lying blocks: each fails with the corruption text, the attachments read before it stay,
// and nothing is allocated for a length the block cannot hold.
TEST(BloqueBinario, DamagedBlocksFailWithTheCorruptionText) {
    // A whole attachment of 14 bytes: 4 for the text "a", 8 for the path "a.jpg", and one each for
    // kind and aux. Cases that use it fail after this point, so they expect one attachment to
    // remain.
    const auto valido = [](TBloque& b) { b.Adjunto("a", "a.jpg", 2, 0); };
    const struct {
        const char* caso;
        std::string bytes;
        int adjuntos; // read before the failure
    } casos[] = {
        {"count 65536",
         [] {
             TBloque b;
             b.U32(65536);
             return b.bytes;
         }(),
         0},
        {"count 0xFFFFFFFF",
         [] {
             TBloque b;
             b.U32(0xFFFFFFFFu);
             return b.bytes;
         }(),
         0},
        {"count cut short", "\x01\x00", 0},
        {"more attachments than bytes",
         [&] {
             TBloque b;
             // Three are announced and one is present: the first is kept and reading the second
             // runs out of bytes.
             b.U32(3);
             valido(b);
             return b.bytes;
         }(),
         1},
        {"text length past the end",
         [] {
             TBloque b;
             b.U32(1);
             // Announces 65535 bytes of text where three follow.
             b.U16(0xFFFF);
             b.bytes += "abc";
             return b.bytes;
         }(),
         0},
        {"path length past the end",
         [] {
             TBloque b;
             b.U32(1);
             b.Cadena("t");
             // The text "t" reads well but the path announces 40 bytes and has one. A half-read
             // attachment must not be added, hence the expected 0.
             b.U16(40);
             b.bytes += "x";
             return b.bytes;
         }(),
         0},
        {"kind missing",
         [] {
             TBloque b;
             b.U32(1);
             b.Cadena("t");
             // Both strings are complete and the block ends before the kind, so the attachment
             // still does not count.
             b.Cadena("p.jpg");
             return b.bytes;
         }(),
         0},
        {"extension count missing",
         [&] {
             TBloque b;
             // The block ends right after the attachment. From version 8 the extension count is
             // required even when there are no extensions, so this is a failure and not a normal
             // end.
             b.U32(1);
             valido(b);
             return b.bytes;
         }(),
         1},
        {"extension length 0xFFFFFFFF",
         [&] {
             TBloque b;
             b.U32(1);
             valido(b);
             b.U8(1);
             // Held in a signed 32-bit integer this length would be -1, which a plain "longer than
             // what is left" test would let through.
             b.U32(0xFFFFFFFFu);
             b.bytes += "<a/>";
             return b.bytes;
         }(),
         1},
        {"extension length 2^31",
         [&] {
             TBloque b;
             b.U32(1);
             valido(b);
             b.U8(1);
             // The smallest length whose top bit is set, so it turns negative as a signed 32-bit
             // value.
             b.U32(0x80000000u);
             b.bytes += "<a/>";
             return b.bytes;
         }(),
         1},
        {"second extension past the end",
         [&] {
             TBloque b;
             b.U32(1);
             valido(b);
             // The first extension is complete; the second announces 100 bytes and the block ends
             // there.
             b.U8(2);
             b.Extension("<a/>");
             b.U32(100);
             return b.bytes;
         }(),
         1},
    };
    for (const auto& k : casos) {
        TContenedor c(nullptr);
        // Version 8 for the whole table, so that the reader goes on to the extension count after
        // the attachments.
        const TLectura r = Lee(c, k.bytes, 8);
        EXPECT_FALSE(r.ok) << k.caso;
        EXPECT_STREQ(r.error.c_str(), kCorrupto) << k.caso;
        EXPECT_EQ(c.Count(), k.adjuntos) << k.caso;
    }
}

// Does not go through Lee because the width of string lengths has to be set on the file before
// reading starts. The 64 filler bytes leave plenty to read, so the negative length itself has to
// be what is refused.
TEST(BloqueBinario, NegativeLengthOfAFourByteStringIsCorruption) {
    TBloque b;
    b.U32(1);
    b.U32(0xFFFFFFF0u); // -16 as the text's length
    b.bytes += std::string(64, 'x');
    TFicheroZVKdatos f(TFicheroZVK::kLee | TFicheroZVK::kBinario, b.bytes.data(), int32_t(b.bytes.size()));
    f.ancho_longitud = 4;
    TFicheroStreamElementoGPS contexto(&f);
    contexto.modo = 2;
    contexto.version = 8;
    TContenedor c(nullptr);
    EXPECT_FALSE(c.LeeStream(contexto));
    EXPECT_STREQ(contexto.error.c_str(), kCorrupto);
}

// Here the block's lengths are right and the XML is at fault: a closing tag that does not match,
// 10000 nested elements left open, and an empty text. The exact message is left open, but there
// must be one, and the failed extension must not stay in the container.
TEST(BloqueBinario, ExtensionThatDoesNotParseGivesTheParsersMessage) {
    std::string profundo;
    for (int i = 0; i < 10000; ++i)
        profundo += "<x:a>";
    for (const std::string& xml : {std::string("<x:ext><x:a>1</x:b></x:ext>"), profundo, std::string("")}) {
        TBloque b;
        b.U32(1);
        b.Adjunto("", "a.jpg", 0, 0);
        b.U8(1);
        b.Extension(xml);
        TContenedor c(nullptr);
        const TLectura r = Lee(c, b.bytes, 9);
        EXPECT_FALSE(r.ok) << xml.substr(0, 30);
        EXPECT_FALSE(r.error.IsEmpty());
        EXPECT_EQ(c.Count(), 1) << "the attachment read before stays";
        EXPECT_EQ(c.Numero_Extensiones(), 0);
    }
}

// Either case of the tag letter is accepted, while the blank line and "xx", which has nothing
// after its two characters, give no record. In the second record the part after "#" becomes the
// fragment, 11 and 3 become kind and aux, and %2C is a comma escaped because commas separate the
// fields.
TEST(BloqueTexto, LinesAfterTheirTwoCharacterTagAreRecords) {
    TContenedor c(nullptr);
    const TLectura r = Lee(c, "A p1.jpg,0\r\n\r\na doc/x.html#s1,1,11,3,Hi%2C there\nxx\n", 0, "", 1);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(c.Count(), 2);
    EXPECT_STREQ(c[0]->Nombre().c_str(), "p1.jpg");
    EXPECT_STREQ(c[1]->Nombre().c_str(), "doc/x.html");
    EXPECT_STREQ(c[1]->fragmento.c_str(), "s1");
    EXPECT_STREQ(c[1]->texto.c_str(), "Hi, there");
    EXPECT_EQ(c[1]->tipo, 11);
    EXPECT_EQ(c[1]->aux, 3);
}

// The text-file block written and read back the way the waypoint reader reads it: "a" lines are
// records, an "e" line is followed by one element, "ee" closes it.
class BloqueFichero : public test_support::TempFolderTest {
protected:
    // Written without a byte order mark so that the returned text starts with the first record.
    // The separator is set to a comma to check that Escribe_Texto leaves it as it found it. The
    // file is closed before it is read back, so that buffered output has reached the disk.
    std::string Escribe(TContenedor& c) {
        const std::string nombre = P("list.wpt");
        TFicheroZVK f;
        EXPECT_TRUE(f.Abre(nombre.c_str(), TFicheroZVK::kEscribe | TFicheroZVK::kTexto | TFicheroZVK::kSinBOM));
        f.separador = ','; // the owner's writer may separate its own tokens
        c.Escribe_Texto(f);
        EXPECT_EQ(f.separador, ',');
        EXPECT_TRUE(f.Cierra());
        return test_support::Slurp(nombre);
    }
    // On an "e" line the file is handed over already placed at the element, and Lee_Extension
    // continues from there. An "ee" line that reached this loop would match neither branch.
    // Attachment lines are passed whole, tag included. A failed ASSERT leaves this method but not
    // the calling test.
    void LeeBloque(TContenedor& c) {
        TFicheroZVK f;
        ASSERT_TRUE(f.Abre(P("list.wpt").c_str(), TFicheroZVK::kLee | TFicheroZVK::kTexto));
        DString linea;
        while (f.get_linea_CR(linea)) {
            const std::string l = linea.c_str();
            if (l == "e") {
                DString error, icono;
                ASSERT_TRUE(c.Lee_Extension(f, error, icono)) << error.c_str();
            } else if (!l.empty() && l[0] == 'a') {
                c.Lee_Linea_IGC(l.c_str());
            }
        }
    }
};

TEST_F(BloqueFichero, PathsOnlyThenExtensionsBetweenTheirLines) {
    TContenedor c(nullptr);
    // This file lies under the folder of list.wpt, so its path is written relative to it; the one
    // in /elsewhere keeps its full path. Text, kind and fragment are set here to show that they
    // are not written.
    c.Anyade_Fichero(P("photos/p1.jpg").c_str(), "described", 2)->fragmento = "top";
    c.Anyade_Fichero("/elsewhere/s.wav", nullptr, 0);
    TItemXML gpx;
    TParserXML parser;
    DString error;
    ASSERT_TRUE(parser.Lee_String(kExtension, gpx, &error)) << error.c_str();
    DString icono;
    c.Anyade_Extension(gpx, -1, -1, icono);
    const std::string texto = Escribe(c);
    const std::string esperado_inicio = "a photos/p1.jpg,0\r\na /elsewhere/s.wav,0\r\ne\r\n<ns:ext>";
    EXPECT_EQ(texto.substr(0, esperado_inicio.size()), esperado_inicio) << texto;
    ASSERT_GE(texto.size(), 4u);
    EXPECT_EQ(texto.substr(texto.size() - 4), "ee\r\n");

    model_test::TFichero propietario(P("list.wpt").c_str()); // the list the waypoint reader fills
    TContenedor leido(&propietario);
    LeeBloque(leido);
    ASSERT_EQ(leido.Count(), 2);
    EXPECT_STREQ(leido[0]->Nombre().c_str(), "photos/p1.jpg");
    EXPECT_TRUE(leido[0]->texto.IsEmpty()) << "text files keep only the path";
    EXPECT_EQ(leido[0]->tipo, 0);
    ASSERT_EQ(leido.Numero_Extensiones(), 1);
    // Has to come before the elements are used below: an extension read from a file may hold just
    // its range until it is loaded.
    ASSERT_TRUE(leido.Carga_Extensiones());
    DString antes, despues;
    // Both trees are written by the same parser without the XML declaration, so the comparison
    // covers the elements alone.
    parser.escribe_declaracion = false;
    parser.Guarda_String(antes, *c.Extension(0)->elemento);
    parser.Guarda_String(despues, *leido.Extension(0)->elemento);
    EXPECT_STREQ(despues.c_str(), antes.c_str());
}

TEST_F(BloqueFichero, WaitingExtensionsAreLoadedAndFailedOnesSkipped) {
    // The owner's file holds the element at a known range; a second record names a range that is not
    // an element, so its loading fails and only the first is written.
    const std::string fuente = P("source.gpx");
    const std::string contenido = std::string("<gpx>") + kExtension + "</gpx>";
    test_support::Spit(fuente, contenido);
    model_test::TFichero propietario(fuente.c_str());
    TContenedor c(&propietario);
    TItemXML nodo("ns:ext");
    DString icono;
    // The element starts at offset 5, right after "<gpx>". The end passed below is the start plus
    // the element's length, one past its last byte.
    const int inicio = int(contenido.find("<ns:ext>"));
    c.Anyade_Extension(nodo, inicio, inicio + int(std::string(kExtension).size()), icono);
    // Offsets 1 to 3 fall inside the tag name "gpx", so there is no element to parse.
    c.Anyade_Extension(nodo, 1, 3, icono);
    const std::string texto = Escribe(c);
    EXPECT_NE(c.Extension(0)->elemento, nullptr);
    EXPECT_EQ(c.Extension(1)->elemento, nullptr);
    size_t lineas_e = 0;
    // The search also hits the second "e" of an "ee" line. Counting a hit only at the start of the
    // text or after a line feed leaves the closing lines out.
    for (size_t p = texto.find("e\r\n"); p != std::string::npos; p = texto.find("e\r\n", p + 1))
        lineas_e += (p == 0 || texto[p - 1] == '\n') ? 1 : 0;
    EXPECT_EQ(lineas_e, 1u) << texto;
    EXPECT_NE(texto.find("<ns:city>"), std::string::npos) << texto;
}

} // namespace
