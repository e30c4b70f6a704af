// The one-line attachment record and its line forms: round trips, the escaped text, fragments, the IGC
// and track prefixes, lines that are not attachment lines, and records with missing or odd parts.
#include <gtest/gtest.h>

#include <string>

#include "base/known_folders.h"
#include "base/vectors.h"
#include "base/zip_utils.h"
#include "graphics/image_format.h"
#include "graphics/symbol_cache.h"
#include "model/elements/attachments.h"
#include "settings/config.h"
#include "engine/model/test_elements.h"
#include "test_support/temp_folder.h"

namespace {

// Writes one attachment as its record text and returns it as a std::string, which outlives the
// local DString. The calls in these tests leave fichero empty, so the path is not made relative to
// an owner's file.
std::string Registro(const TFitxCont& a, const char* fichero = "") {
    DString s;
    a.Texto_Registro(s, fichero);
    return s.c_str();
}

// Compares text with text, so each record must already be in the form the writer gives.
// "photos\\p1.jpg,0" ends at the detail flag because there is no detail, while "a.wav,1,2,0,"
// keeps its last comma in front of an empty text. In the text, "%2C" stands for a comma, "%25" for
// a percent sign and "%0D%0A" for a line end.
TEST(Registros, RecordsReadAndWriteBackTheSame) {
    const char* const casos[] = {
        "doc\\page.html#top,1,11,0,Town hall%2C north side",
        "photos\\p1.jpg,0",
        "a.wav,1,2,0,",
        "x.txt,1,0,7,100%25 sure%0D%0Anext",
    };
    for (const char* r : casos) {
        TContenedor c(nullptr);
        ASSERT_TRUE(c.Lee_Registro(r));
        ASSERT_EQ(c.Count(), 1);
        EXPECT_EQ(Registro(*c[0]), r);
    }
}

TEST(Registros, PathsWithQuotesAndCommasSurviveEverySave) {
    // Each save and read once appended ",0" to a path holding a quote.
    const char* const kRutas[] = {"say \"cheese\".jpg", "a,b.jpg", "\"", "x\"\",y"};
    for (const char* ruta : kRutas) {
        TContenedor c(nullptr);
        // The placeholder record only serves to create an attachment. Its name and text are then
        // set directly, so the quotes and commas first meet the parser in the record written
        // below.
        c.Lee_Registro("placeholder,0");
        c[0]->SetNombre(TStringNomFitx(ruta));
        c[0]->texto = "a \"quoted\", text";
        c[0]->tipo = 2;
        for (int vuelta = 0; vuelta < 3; ++vuelta) {
            const std::string r = Registro(*c[0]);
            TContenedor d(nullptr);
            ASSERT_TRUE(d.Lee_Registro(r.c_str()));
            ASSERT_EQ(d.Count(), 1);
            EXPECT_STREQ(d[0]->Nombre().c_str(), ruta) << r;
            EXPECT_STREQ(d[0]->texto.c_str(), "a \"quoted\", text") << r;
            // Writing the attachment just read must give the same record again, so a path that
            // gained or lost a character on the way shows up here too.
            EXPECT_EQ(Registro(*d[0]), r);
        }
    }
}

// The order of the fields is path with "#" and fragment, detail flag, kind, aux and text. Here
// that gives "top", kind 11, aux 3 and a text whose "%2C" has become a comma again.
TEST(Registros, FieldsOfAFullRecord) {
    TContenedor c(nullptr);
    c.Lee_Registro("doc\\page.html#top,1,11,3,Town hall%2C north side");
    EXPECT_STREQ(c[0]->fragmento.c_str(), "top");
    EXPECT_EQ(c[0]->tipo, 11);
    EXPECT_EQ(c[0]->aux, 3);
    EXPECT_STREQ(c[0]->texto.c_str(), "Town hall, north side");
    TContenedor d(nullptr);
    // A "#" in first position does not split off a fragment, since no path would be left before
    // it. The whole "#ab" stays the name.
    d.Lee_Registro("#ab,0");
    EXPECT_STREQ(d[0]->Nombre().c_str(), "#ab");
    EXPECT_TRUE(d[0]->fragmento.IsEmpty());
}

// Lee_Registro accepts even an empty record and adds exactly one attachment for it. Fields that
// are missing come out as kind 0 and empty text, and a "%" without two hexadecimal digits after it
// is kept as it stands.
TEST(Registros, OddRecordsAreKeptAsTheyCome) {
    const struct {
        const char* registro;
        const char* texto;
        int tipo;
    } casos[] = {
        {"p.jpg", "", 0},                // no comma at all
        {"p.jpg,1", "", 0},              // detail flag without the rest
        {"p.jpg,1,4", "", 4},            // kind only
        {"p.jpg,1,4,0,50%", "50%", 4},   // "%" at the end stays
        {"p.jpg,1,4,0,%G1x", "%G1x", 4}, // not hexadecimal
        {"", "", 0},
    };
    for (const auto& k : casos) {
        TContenedor c(nullptr);
        EXPECT_TRUE(c.Lee_Registro(k.registro));
        ASSERT_EQ(c.Count(), 1) << k.registro;
        EXPECT_STREQ(c[0]->texto.c_str(), k.texto) << k.registro;
        EXPECT_EQ(c[0]->tipo, k.tipo) << k.registro;
    }
}

// The IGC prefixes accepted here are twelve characters long, with or without a space before the
// path. The track prefix is "A" in either case and needs its space, which is why "Aphoto.jpg,0" is
// refused. A refused line must leave the container empty.
TEST(Registros, LinePrefixes) {
    const struct {
        const char* linea;
        bool adjunto;
    } casos[] = {
        {"LXOV     TRA photo.jpg,0", true},
        {"LXOV     TTA photo.jpg,0\r\n", true},
        {"ROZURORURAVAphoto.jpg,0", true},
        {"A photo.jpg,0", true},
        {"a photo.jpg,0", true},
        {"LXOV     XYZphoto.jpg,0", false},
        {"LXOV", false},
        {"", false},
        {"Aphoto.jpg,0", false},
    };
    for (const auto& k : casos) {
        TContenedor c(nullptr);
        EXPECT_EQ(c.Lee_Linea_IGC(k.linea), k.adjunto) << k.linea;
        EXPECT_EQ(c.Count(), k.adjunto ? 1 : 0) << k.linea;
        // Only an accepted line leaves an attachment to look at; c[0] does not exist for the
        // others.
        if (k.adjunto) {
            EXPECT_STREQ(c[0]->Nombre().c_str(), "photo.jpg") << k.linea;
        }
    }
    TContenedor larga(nullptr);
    // A path of 100,000 characters must still give exactly one attachment, so the line length may
    // not depend on a small fixed buffer.
    const std::string l = "LXOV     TRA" + std::string(100000, 'x') + ",0";
    EXPECT_TRUE(larga.Lee_Linea_IGC(l.c_str()));
    EXPECT_EQ(larga.Count(), 1);
}

TEST(Registros, LinesJoinWithTheExtraFirstAndPathsBelowTheFileRelative) {
    TContenedor c(nullptr);
    c.Anyade_Fichero("/data/trips/photos/a.jpg", nullptr, 0);
    c.Anyade_Fichero("b.wav", "hi", 1);
    TContenedor otro(nullptr);
    // The extra attachment belongs to another container. It is passed only for this call and is
    // written ahead of c's own two.
    TFitxCont* extra = otro.Anyade_Fichero("e.jpg", nullptr, 0);
    DString s;
    c.Escribe_Lineas_IGC(s, false, "/data/trips/log.igc", extra);
    // The folder of log.igc is "/data/trips/", so "/data/trips/photos/a.jpg" is shortened to
    // "photos/a.jpg". Lines are joined by "\r\n" with none after the last one, and an attachment
    // with neither text nor kind ends in ",0".
    EXPECT_STREQ(s.c_str(), "LXOV     TRAe.jpg,0\r\nLXOV     TRAphotos/a.jpg,0\r\nLXOV     TRAb.wav,1,1,0,hi");
    DString t;
    c.Escribe_Lineas(t, true, "/elsewhere/x.trk");
    // Searching backwards from position 0 can only match at the start, so this tests the beginning
    // of the text and leaves open what follows it. The path is not below "/elsewhere/" and
    // therefore stays whole.
    EXPECT_EQ(std::string(t.c_str()).rfind("A /data/trips/photos/a.jpg,0\r\nA b.wav,1,1,0,hi", 0), 0u) << t.c_str();
}

class RegistrosFichero : public test_support::TempFolderTest {};

// The owner given to the container supplies the folder to look in. Only pic.jpg exists beside
// track.trk, so the bare name and the path from another device both resolve to it, while the
// missing file and the web address keep the name they came with.
TEST_F(RegistrosFichero, RelativePathsResolveBesideTheOwnersFile) {
    test_support::Spit(P("pic.jpg"), "x");
    model_test::TFichero propietario(P("track.trk").c_str());
    TContenedor c(&propietario);
    c.Lee_Registro("pic.jpg,0");
    c.Lee_Registro("/old/device/pic.jpg,0");
    c.Lee_Registro("missing.jpg,0");
    c.Lee_Registro("https://example.org/a.jpg,0");
    EXPECT_EQ(std::string(c[0]->Nombre().c_str()), P("pic.jpg"));
    EXPECT_EQ(std::string(c[1]->Nombre().c_str()), P("pic.jpg"));
    EXPECT_STREQ(c[2]->Nombre().c_str(), "missing.jpg");
    EXPECT_STREQ(c[3]->Nombre().c_str(), "https://example.org/a.jpg");
}

// A program folder of the test's own whose symbols folder holds the chosen pack trails.zip with flag.png.
class RegistrosSimbolos : public test_support::TempFolderTest {
protected:
    // Saves a small bitmap as flag.png, then packs it into trails.zip in the symbols folder beside
    // the program path. The cache is emptied first so that symbols loaded by earlier tests play no
    // part. A failed ASSERT here keeps the test body from running.
    void SetUp() override {
        CacheBMP::DeleteGlobals();
        const std::string simbolos = folder.MakeFolder("prog/symbols");
        TCarpetasConocidas::Set_this_Path_Exe(P("prog/program").c_str());
        Config().IconosBalizas_Combo_2 = "trails.zip";
        TDibIGformat d;
        ASSERT_TRUE(d.Crea(6, -4, 24));
        DString error;
        const std::string png = P("flag.png");
        ASSERT_TRUE(d.Guarda(TStringNomFitx(png.c_str()), error)) << error.c_str();
        // The two lists run in parallel: the name an entry gets inside the zip, and the file on
        // disk it is filled from.
        VectorS<DString> nombres;
        VectorS<TStringNomFitx> fuentes;
        DString n("flag.png");
        TStringNomFitx f(png.c_str());
        nombres.Inserta(&n);
        fuentes.Inserta(&f);
        ASSERT_TRUE(Enzipa_Ficheros(TStringNomFitx((simbolos + "/trails.zip").c_str()), nombres, fuentes));
    }
    // The settings, the symbol cache and the known folders are shared by the whole test program,
    // so the pack name is changed back and both globals are dropped before the temporary folder
    // stops being of use.
    void TearDown() override {
        Config().IconosBalizas_Combo_2 = "orvandal.zip";
        CacheBMP::DeleteGlobals();
        TCarpetasConocidas::DeleteGlobals();
    }
};

TEST_F(RegistrosSimbolos, ABareSymbolNameBecomesTheSymbolsFile) {
    TContenedor c(nullptr);
    c.Lee_Registro("flag,0");
    c.Lee_Registro("nothing,0");
    const std::string resuelto = c[0]->Nombre().c_str();
    // "flag.png" has eight characters. With a shorter name the subtraction below would wrap
    // around, and substr would throw instead of giving a readable failure.
    ASSERT_GE(resuelto.size(), 8u);
    EXPECT_EQ(resuelto.substr(resuelto.size() - 8), "flag.png") << resuelto;
    EXPECT_NE(resuelto.find("trails.zip"), std::string::npos) << resuelto;
    EXPECT_STREQ(c[1]->Nombre().c_str(), "nothing") << "no symbol of that name: the name stays";
}

TEST(RegistrosOzi, AttachmentColumnsReadInTheOrder24To22) {
    const std::string texto = test_support::Slurp(std::string(ORVAN_TEST_DATA) + "/extensions/ozi/attachments.wpt");
    DString todo(texto.c_str());
    VectorS<DString> lineas(10, 10);
    todo.Separa_En_Palabras("\r\n", lineas);
    ASSERT_GE(lineas.Count(), 6);
    VectorS<DString> columnas(30, 10);
    lineas[4]->Separa_En_Palabras(",", columnas, -1, true);
    TContenedor c(nullptr);
    EXPECT_TRUE(c.Lee_Columnas_Ozi(columnas));
    ASSERT_EQ(c.Count(), 3);
    // The attachments come out from the highest column to the lowest, so the symbol picture is
    // first and the photo last. The aux value 5 belongs to the photo alone; the symbol gets 0.
    EXPECT_STREQ(c[0]->Nombre().c_str(), "sym.bmp");
    EXPECT_STREQ(c[1]->Nombre().c_str(), "near.wav");
    EXPECT_STREQ(c[2]->Nombre().c_str(), "photo.jpg");
    EXPECT_EQ(c[2]->aux, 5);
    EXPECT_EQ(c[0]->aux, 0);

    VectorS<DString> vacias(30, 10);
    lineas[5]->Separa_En_Palabras(",", vacias, -1, true);
    TContenedor d(nullptr);
    // Columns that yield no attachment make the call return false, and so does the shorter
    // gpsbabel line further down, whose list ends before these columns.
    EXPECT_FALSE(d.Lee_Columnas_Ozi(vacias));
    // A line as gpsbabel writes it has no attachment columns at all.
    const std::string hecho = test_support::Slurp(std::string(ORVAN_TEST_DATA) + "/extensions/ozi/gpsbabel.wpt");
    VectorS<DString> lineas_hechas(10, 10), cortas(30, 10);
    DString(hecho.c_str()).Separa_En_Palabras("\r\n", lineas_hechas);
    ASSERT_GE(lineas_hechas.Count(), 5);
    lineas_hechas[4]->Separa_En_Palabras(",", cortas, -1, true);
    EXPECT_FALSE(d.Lee_Columnas_Ozi(cortas));
}

} // namespace
