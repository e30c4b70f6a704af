/*
 * Checks single attachments and the container that holds them, from finding out a file's kind to
 * searching, copying and drawing it. Most tests add files by path to a container and then ask the
 * container or the returned attachment for a result; the paths often name no real file, as the
 * extension or a given kind is enough. The classification tests do write or read files, because
 * there the picture header decides. The settings and the bitmap cache are shared by the whole
 * program, so a test that changes a setting must put it back.
 */
#include "model/elements/attachments.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/dib.h"
#include "graphics/symbol_cache.h"
#include "model/elements/element_clone.h"
#include "settings/config.h"
#include "test_support/temp_folder.h"

namespace {

using namespace test_support;

const std::string kFixtures = std::string(ORVAN_TEST_DATA) + "/attachments/";

// A BMP with an info header of the given size fields and no pixels past the header.
std::string Bmp(int32_t ancho, int32_t alto) {
    // 54 bytes are the 14 of the BMP file header and the 40 of the info header. Starting from
    // zeros leaves every field not set below at 0.
    std::string b(54, '\0');
    // Stores a value lowest byte first, as BMP needs, whatever the byte order of the machine. A
    // height of -200 becomes 0xFFFFFF38 and is stored as 38 FF FF FF.
    auto le32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    b[0] = 'B';
    b[1] = 'M';
    // The file size and the pixel offset are both 54, since the file ends where its pixels would
    // begin; 40 is the size of the info header itself.
    le32(2, 54);
    le32(10, 54);
    le32(14, 40);
    le32(18, uint32_t(ancho));
    le32(22, uint32_t(alto));
    // One plane and 24 bits per pixel. Both are two-byte fields whose high byte is already zero.
    b[26] = 1;
    b[28] = 24;
    return b;
}

class AttachmentsTest : public TempFolderTest {
protected:
    // The attachment is added with kind 0 so that Calcula_Tipo has to find the kind from the file.
    // The pointer is used only while c exists.
    int Tipo(const std::string& path) {
        TContenedor c(nullptr);
        TFitxCont* a = c.Anyade_Fichero(path.c_str(), nullptr, 0);
        a->Calcula_Tipo();
        return a->tipo;
    }
};

TEST_F(AttachmentsTest, PicturesAreClassifiedByTheirSize) {
    Spit(P("bottom_up.bmp"), Bmp(40, 200));
    Spit(P("top_down.bmp"), Bmp(40, -200));
    Spit(P("tiny_top_down.bmp"), Bmp(10, -20));
    // INT32_MIN has no positive counterpart in 32 bits, and the sum of both sides does not fit
    // either. The result must still be a full-size picture and not a small one from a wrapped sum.
    Spit(P("huge.bmp"), Bmp(INT32_MAX, INT32_MIN));
    struct Caso {
        std::string path;
        int tipo;
    } casos[] = {
        {kFixtures + "icon32.png", ADJ_ICONO},      {kFixtures + "small100.png", ADJ_IMAGEN_PEQUENYA},
        {kFixtures + "big200x150.jpg", ADJ_IMAGEN}, {P("bottom_up.bmp"), ADJ_IMAGEN_PEQUENYA},
        {P("top_down.bmp"), ADJ_IMAGEN_PEQUENYA}, // 40 + |-200|, not 40 - 200
        {P("tiny_top_down.bmp"), ADJ_ICONO},        {P("huge.bmp"), ADJ_IMAGEN},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(Tipo(c.path), c.tipo) << c.path;
}

TEST_F(AttachmentsTest, UnreadableFilesFallBackToTheExtension) {
    Spit(P("empty.jpg"), "");
    Spit(P("text.jpg"), "not a picture at all");
    // Twenty bytes of a PNG hold the signature, the head of the first chunk and the width, but not
    // the height.
    Spit(P("cut.png"), Slurp(kFixtures + "icon32.png").substr(0, 20));
    // Thirty bytes still include both size fields at 18 and 22, yet the info header is incomplete,
    // so the file is not taken as a picture.
    Spit(P("cut.bmp"), Bmp(32, 32).substr(0, 30));
    Spit(P("doc.pdf"), "%PDF-garbage");
    struct Caso {
        std::string path;
        int tipo;
    } casos[] = {
        {P("empty.jpg"), ADJ_IMAGEN_ILEGIBLE},
        {P("text.jpg"), ADJ_IMAGEN_ILEGIBLE},
        {P("cut.png"), ADJ_IMAGEN_ILEGIBLE},
        {P("cut.bmp"), ADJ_DOCUMENTO}, // bmp is no picture extension
        {P("doc.pdf"), ADJ_DOCUMENTO},
        {P("missing.wav"), ADJ_SONIDO},
        {P("missing.MPEG"), ADJ_VIDEO},
        {P("missing.Html"), ADJ_HTML},
        {P("missing.3ds"), ADJ_3D},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(Tipo(c.path), c.tipo) << c.path;
}

// The search goes by the order of the extension list, not of insertion: the ogg was added first,
// but "wav" is named first and wins. Empty entries, as in ";;", match nothing.
TEST(Attachments, ExtensionListOrderDecides) {
    TContenedor c(nullptr);
    c.Anyade_Fichero("x/b.ogg", nullptr, 0);
    TFitxCont* wav = c.Anyade_Fichero("y/a.wav", nullptr, 0);
    EXPECT_EQ(c.Busca_Por_Extensiones("wav;ogg;qwav"), wav);
    EXPECT_STREQ(c.GetFicheroTipo(1).c_str(), "y/a.wav");
    EXPECT_STREQ(c.GetFicheroTipo(99).c_str(), "");
    EXPECT_STREQ(c.GetFichero(3).c_str(), "x/b.ogg");
    EXPECT_EQ(c.Busca_Por_Extensiones(";;"), nullptr);
    // The list of names drops the folders and follows the order of insertion.
    EXPECT_STREQ(c.Lista_Nombres().c_str(), "b.ogg, a.wav");
}

// An icon beside the photo does not count, so the photo is still the only attachment. With a
// second full-size picture the answer is null rather than the first of the two.
TEST(Attachments, SingleAttachmentIgnoresIconsAndSmallPictures) {
    TContenedor c(nullptr);
    TFitxCont* foto = c.Anyade_Fichero("a.jpg", nullptr, ADJ_IMAGEN);
    c.Anyade_Fichero("i.png", nullptr, ADJ_ICONO);
    EXPECT_EQ(c.Unico_Adjunto(), foto);
    c.Anyade_Fichero("b.jpg", nullptr, ADJ_IMAGEN);
    EXPECT_EQ(c.Unico_Adjunto(), nullptr);
}

TEST(Attachments, FilteredKindSearchSkipsPlayedAndTheSilentAlarm) {
    // The setting is kept as a copy and put back at the end, because Config is shared with the
    // other tests.
    DString antes = Config().AlarmWithoutAsk.c_str();
    Config().AlarmWithoutAsk = "ALARM.wav";
    TContenedor c(nullptr);
    // "snd/alarm.wav" is the alarm although the setting says "ALARM.wav": neither the folder nor
    // the case of the letters matters.
    TFitxCont* alarma = c.Anyade_Fichero("snd/alarm.wav", nullptr, ADJ_SONIDO);
    EXPECT_EQ(c.Busca_Tipo(1, false), alarma);
    // The kind pass passes over the alarm, the extension pass after it does not.
    EXPECT_EQ(c.Busca_Tipo(1, true), alarma);
    TFitxCont* otro = c.Anyade_Fichero("snd/ding.mp3", nullptr, ADJ_SONIDO);
    EXPECT_EQ(c.Busca_Tipo(1, true), otro);
    // Once the container is marked as played, the filtered search finds nothing, not even the
    // sound it gave a moment ago.
    c.reproducido = true;
    EXPECT_EQ(c.Busca_Tipo(1, true), nullptr);
    Config().AlarmWithoutAsk = antes.c_str();
}

TEST(Attachments, ProximityNotices) {
    // Puts the same three notices back, as distance and code, since a successful Siguiente_Aviso
    // removes the ones it has used.
    auto nuevo = [](TContenedor& c) {
        c.avisos.Vacia(true);
        for (auto [d, k] : {std::pair{800.0f, 1}, {300.0f, 2}, {60.0f, 3}}) {
            TAvisoProximidad a{d, uint8_t(k)};
            c.avisos.Inserta(&a);
        }
    };
    // The distances below rest on this setting. With 10 as the third argument the lead is 4 * 10 =
    // 40, so the notice at 800 is already due at 840.
    ASSERT_FLOAT_EQ(float(Config().Avanzar_Avisos_Maniobras), 4.0f);
    TContenedor c(nullptr);
    nuevo(c);
    float d = 840.0f;
    uint8_t codigo = 0;
    EXPECT_TRUE(c.Siguiente_Aviso(d, codigo, 10.0f));
    EXPECT_FLOAT_EQ(d, 800.0f);
    EXPECT_EQ(codigo, 1);
    EXPECT_EQ(c.avisos.Count(), 2);

    nuevo(c);
    d = 1000.0f;
    EXPECT_FALSE(c.Siguiente_Aviso(d, codigo, 10.0f));
    EXPECT_EQ(c.avisos.Count(), 3);

    nuevo(c);
    // At 250 the notices at 800 and 300 are both behind. Code 2, the nearer one, is given, both
    // are removed, and only the notice at 60 stays. The distance is left at 250 and not raised to
    // 300.
    d = 250.0f;
    EXPECT_TRUE(c.Siguiente_Aviso(d, codigo, -1.0f));
    EXPECT_EQ(codigo, 2);
    EXPECT_FLOAT_EQ(d, 250.0f);
    EXPECT_EQ(c.avisos.Count(), 1);

    TContenedor vacio(nullptr);
    EXPECT_FALSE(vacio.Siguiente_Aviso(d, codigo, 10.0f));
}

TEST(Attachments, ContainerTakesOnlyAttachmentsAndGivesThemItsOwner) {
    TContenedor dueno(nullptr);
    TContenedor c(&dueno);
    DString error;
    TContenedor intruso(nullptr);
    EXPECT_EQ(c.Inserta_Hijo(&intruso, TParamsInsertaHijo(), error), nullptr);
    EXPECT_EQ(c.Count(), 0);
    auto* a = new TFitxCont(nullptr, nullptr);
    EXPECT_EQ(c.Inserta_Hijo(a, TParamsInsertaHijo(), error), a);
    // The attachment's parent is the owner of the container, not the container itself.
    EXPECT_EQ(a->GetPadre(), &dueno);
    EXPECT_TRUE(c.Busca_Elemento_GPS(a));
    // Taking a child out does not delete it; from here on the test owns it and deletes it below. A
    // second removal, or one of an element that was never inside, returns false.
    EXPECT_TRUE(c.Saca_Hijo(a));
    EXPECT_FALSE(c.Saca_Hijo(a));
    EXPECT_FALSE(c.Saca_Hijo(&intruso));
    delete a;
}

TEST(Attachments, CopyRebuildsAttachmentsWithoutFragments) {
    TContenedor a(nullptr), b(nullptr);
    TFitxCont* f = a.Anyade_Fichero("p.htm", "page", ADJ_HTML);
    f->aux = 5;
    f->fragmento = "top";
    TAvisoProximidad n{100.0f, 7};
    a.avisos.Inserta(&n);
    b.Anyade_Fichero("old.txt", nullptr, 0);
    // Copia replaces what b held, so old.txt is gone, and builds new attachments instead of
    // sharing a's. Name, aux, kind, text and notices come along; the fragment does not.
    b.Copia(a);
    ASSERT_EQ(b.Count(), 1);
    EXPECT_NE(b[0], f);
    EXPECT_STREQ(b[0]->Nombre().c_str(), "p.htm");
    EXPECT_EQ(b[0]->aux, 5);
    EXPECT_EQ(b[0]->tipo, ADJ_HTML);
    EXPECT_STREQ(b[0]->texto.c_str(), "page");
    EXPECT_STREQ(b[0]->fragmento.c_str(), "");
    EXPECT_EQ(b.avisos.Count(), 1);
    EXPECT_STREQ(b.Texto().c_str(), "page");
}

TEST(Attachments, IconByKindAndPicturesAsTheirOwnBitmap) {
    TContenedor c(nullptr);
    struct Caso {
        const char* path;
        int tipo;
        int icono;
    } casos[] = {{"a.wav", 0, 22}, {"a.mp3", ADJ_SONIDO, 22}, {"a.jpg", 0, 8},  {"m.3di", 0, 21},
                 {"v.avi", 0, 53}, {"d.pdf", 0, 54},          {"x.zzz", 0, 54}, {"n.txt", ADJ_TEXTO, 54}};
    for (const Caso& k : casos) {
        TFitxCont* f = c.Anyade_Fichero(k.path, nullptr, k.tipo);
        // -7 is no icon index, so a call that left the index alone would fail the comparison. Kind
        // 0 makes the extension decide, and a null bitmap means that the index is what counts.
        int indice = -7;
        TStringNomFitx fichero;
        EXPECT_EQ(f->GetIcon(indice, fichero), nullptr) << k.path;
        EXPECT_EQ(indice, k.icono) << k.path;
        EXPECT_STREQ(fichero.c_str(), "") << k.path;
    }
    int indice = 0;
    TStringNomFitx fichero;
    EXPECT_EQ(c.GetIcon(indice, fichero), nullptr); // no icon-size picture yet

    // An icon-size picture is its own bitmap, and gives its path; a small picture only the bitmap.
    const char* kIcono = "attachments-test/icon32.png";
    // Puts an empty bitmap in the cache under this path, so no file is read. The cache takes
    // ownership, and the raw pointer is kept only to compare with what GetIcon returns.
    TDibIG* dib = CacheBMP::SetDIB(kIcono, std::make_unique<TDibIG>());
    c.Anyade_Fichero(kIcono, nullptr, ADJ_ICONO);
    EXPECT_EQ(c.GetIcon(indice, fichero), dib);
    EXPECT_STREQ(fichero.c_str(), kIcono);
    TFitxCont* pequenya = c.Anyade_Fichero(kIcono, nullptr, ADJ_IMAGEN_PEQUENYA);
    TStringNomFitx nada;
    EXPECT_EQ(pequenya->GetIcon(indice, nada), dib);
    EXPECT_STREQ(nada.c_str(), "");
}

TEST(Attachments, CloningCopiesTheRecordButNotTheFragment) {
    TContenedor c(nullptr);
    TFitxCont* f = c.Anyade_Fichero("photos/a.jpg", "the summit", ADJ_IMAGEN);
    f->aux = 42;
    f->fragmento = "part";
    TFitxCont destino(nullptr, nullptr);
    TElementoGPS::TParamsClonate params;
    params.destino = &destino;
    params.tipo = OBJ_TRACK;
    EXPECT_FALSE(f->Clonate(params));
    params.tipo = OBJ_FICHERO_ADJUNTO;
    ASSERT_TRUE(f->Clonate(params));
    EXPECT_STREQ(destino.Nombre().c_str(), "photos/a.jpg");
    EXPECT_EQ(destino.aux, 42);
    EXPECT_EQ(destino.tipo, ADJ_IMAGEN);
    EXPECT_STREQ(destino.texto.c_str(), "the summit");
    EXPECT_STREQ(destino.fragmento.c_str(), "");
    // This destination carries the right type code but is not a TFitxCont, so it has no fields to
    // copy into. The type code alone must not be enough.
    TElementoGPS otro(OBJ_FICHERO_ADJUNTO, nullptr);
    params.destino = &otro;
    EXPECT_FALSE(f->Clonate(params));
}

} // namespace
