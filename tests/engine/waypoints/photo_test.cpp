// Tests of photos: positions, times and thumbnails of real pictures against exiftool and gpsbabel
// (tests/data/photos/README), the thumbnail of a large picture and its drawn sizes, tag edits written
// back and read by exiftool, moves and dropped waypoints, damaged pictures, and a golden image of a
// drawn thumbnail with its name (tests/data/raster/photo_thumbnail.png, ORVAN_REGEN_GOLDEN=1 rewrites it).
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/program_log.h"
#include "base/time_values.h"
#include "engine/geodesy/datum_table.h"
#include "geodesy/idc_coord.h"
#include "geodesy/projection.h"
#include "model/elements/element_clone.h"
#include "model/elements/element_selection.h"
#include "model/fields/field_lists.h"
#include "model/fields/field_values.h"
#include "settings/config.h"
#include "test_support/gpsbabel_output.h"
#include "test_support/rasterizer_test_canvas.h"
#include "test_support/temp_folder.h"
#include "waypoints/photos.h"
#include "waypoints/waypoint.h"
#include "waypoints/waypoint_list.h"
#include "test_support/tm_view.h"

namespace {

// The real pictures are the bitmap tests' fixtures; the large one is made for these tests.
std::string Foto(const char* nombre) {
    // Only this exact name is looked up in the photos folder; any other name is taken from the
    // bitmap fixtures.
    const bool grande = std::strcmp(nombre, "big_4000x3000.jpg") == 0;
    return std::string(ORVAN_TEST_DATA) + (grande ? "/photos/" : "/bitmaps/") + nombre;
}

// Keeps the settings and the zone difference the tests change.
class Photos : public test_support::TempFolderTest {
protected:
    void SetUp() override {
        Carga_Tabla_Datums();
        // Warnings are swallowed, since some tests read damaged pictures on purpose.
        Warning_Orvandal_SetReceiver([](void*, int, const char*, int) {}, nullptr);
        diferencia_ = Get_Diferencia_Horaria();
        // With no zone difference the camera's clock time is taken as UTC, so expected times can
        // be written as the picture shows them. The time zone test sets its own value, and
        // TearDown restores the one found here.
        Set_Diferencia_Horaria(TDifTemps(0.0));
        thumbnail_ = int(Config().Thumbnail);
        pinta_thumbnail_ = bool(Config().Pinta_thumbnail);
        nombres_ = bool(Config().Pinta_Nom_Fotos);
    }
    void TearDown() override {
        Set_Diferencia_Horaria(diferencia_);
        Config().Thumbnail = thumbnail_;
        Config().Pinta_thumbnail = pinta_thumbnail_;
        Config().Pinta_Nom_Fotos = nombres_;
        Warning_Orvandal_SetReceiver(nullptr, nullptr);
    }
    // A copy of a sample photo in the test folder.
    std::string Copia(const char* nombre) {
        // Tests that save work on this copy, so the shared fixture keeps its content.
        const std::string destino = P(nombre);
        test_support::Spit(destino, test_support::SlurpBytes(Foto(nombre)));
        return destino;
    }
    TDifTemps diferencia_;
    int thumbnail_ = 0;
    bool pinta_thumbnail_ = true, nombres_ = false;
};

// Turns a UTC date and time into seconds since 1970, the form in which a photo keeps its time.
double Segundos(int y, int mo, int d, int h, int mi, int s) {
    TTempsUTC t(y, mo, d, h, mi, s);
    return t.Segs1970();
}

// Each row gives what one picture must yield. Where posicion is false, the zeros for latitude and
// longitude are placeholders and are not compared.
TEST_F(Photos, RealPicturesAgreeWithExiftoolAndGpsbabel) {
    struct Caso {
        const char* fichero;
        bool posicion;
        double lat, lon;
        double tiempo;
        int ancho, alto; // the thumbnail: embedded, or made 120 rows high
    } casos[] = {
        {"IMG_2065.JPG", true, 44.31515, 15.26569, Segundos(2006, 5, 21, 12, 46, 57), 192, 144},
        {"kodak-dc210.jpg", false, 0, 0, Segundos(2000, 10, 26, 16, 46, 51), 160, 120},
        {"ricoh-rdc5300.jpg", false, 0, 0, Segundos(2000, 5, 31, 21, 50, 40), 160, 120},
    };
    for (const Caso& c : casos) {
        TFoto f;
        DString error;
        ASSERT_TRUE(f.Lee(TStringNomFitx(Foto(c.fichero).c_str()), error, nullptr)) << c.fichero << error.c_str();
        EXPECT_EQ(f.posicion.Rellenado(), c.posicion) << c.fichero;
        if (c.posicion) {
            EXPECT_NEAR(f.posicion.Latitud(), c.lat, 1e-5) << c.fichero;
            EXPECT_NEAR(f.posicion.Longitud(), c.lon, 1e-5) << c.fichero;
        }
        // Compared exactly: the expected times are whole seconds, which a double holds without
        // rounding.
        EXPECT_EQ(f.tiempo, c.tiempo) << c.fichero;
        EXPECT_EQ(f.miniatura.Width(), c.ancho) << c.fichero;
        // The height may carry a sign, so only its size is compared.
        EXPECT_EQ(std::abs(f.miniatura.Height()), c.alto) << c.fichero;
        int icono = -1;
        TStringNomFitx nombre;
        // GetIcon answers in two ways at once. It returns the address of the photo's own thumbnail
        // and also sets an icon number that depends on whether the photo has a position.
        EXPECT_EQ(f.GetIcon(icono, nombre), &f.miniatura);
        EXPECT_EQ(icono, c.posicion ? TFoto::kIconoConPosicion : TFoto::kIconoSinPosicion);
        // Reading fills the position, time and thumbnail, and none of that may count as an edit.
        EXPECT_FALSE(f.Modificado());
    }
}

TEST_F(Photos, PositionMatchesGpsbabelWhereItIsInstalled) {
    const std::string salida =
        test_support::CommandOutput("gpsbabel -i exif -f '" + Foto("IMG_2065.JPG") + "' -o unicsv -F - 2>/dev/null");
    // The word belongs to the header line of the output. Without it the program gave no table, so
    // the test is skipped and does not fail.
    if (salida.find("Latitude") == std::string::npos) GTEST_SKIP() << "gpsbabel is not installed";
    // Finds the data row numbered 1. The match is three characters long, the line break, the 1 and
    // the comma, so adding 3 puts sscanf at the latitude, with the longitude after the next comma.
    const size_t fila = salida.find("\n1,");
    ASSERT_NE(fila, std::string::npos);
    double lat = 0, lon = 0;
    ASSERT_EQ(std::sscanf(salida.c_str() + fila + 3, "%lf,%lf", &lat, &lon), 2);
    TFoto f;
    DString error;
    ASSERT_TRUE(f.Lee(TStringNomFitx(Foto("IMG_2065.JPG").c_str()), error, nullptr));
    EXPECT_NEAR(f.posicion.Latitud(), lat, 1e-5);
    EXPECT_NEAR(f.posicion.Longitud(), lon, 1e-5);
}

TEST_F(Photos, LargePictureWithoutThumbnailGetsOneOf120Rows) {
    TFoto f;
    DString error;
    ASSERT_TRUE(f.Lee(TStringNomFitx(Foto("big_4000x3000.jpg").c_str()), error, nullptr)) << error.c_str();
    // The 4:3 shape is kept: 120 rows times 4000/3000 gives 160 columns.
    EXPECT_EQ(f.miniatura.Width(), 160);
    EXPECT_EQ(std::abs(f.miniatura.Height()), 120);
    // The gradient runs from red at the top to blue at the bottom.
    EXPECT_GT(f.miniatura.GetPixel(80, 1).Red(), 200);
    EXPECT_LT(f.miniatura.GetPixel(80, 1).Blue(), 50);
    // Row 118 is one above the last of rows 0 to 119, as row 1 is one below the first. Checking
    // both ends also catches a thumbnail stored upside down. Limits are used in place of exact
    // colours because JPEG compression is lossy.
    EXPECT_GT(f.miniatura.GetPixel(80, 118).Blue(), 200);
}

TEST_F(Photos, ThumbnailModesReduceTheDrawnWidthStepByStep) {
    struct Caso {
        int modo, ancho, alto;
    } casos[] = {{2, 59, 44}, {3, 31, 23}, {0, 160, 120}, {1, 160, 120}};
    TFoto f;
    DString error;
    ASSERT_TRUE(f.Lee(TStringNomFitx(Foto("big_4000x3000.jpg").c_str()), error, nullptr));
    for (const Caso& c : casos) {
        EXPECT_EQ(TFoto::Ancho_Dibujado(160, c.modo), c.ancho) << c.modo;
        Config().Thumbnail = c.modo;
        Config().Pinta_thumbnail = true;
        rastertest::DispositivoDe<IDCcoord> d(300, 200, TColorIG(255, 255, 255));
        // Pixel (150, 100) is the middle of the 300 by 200 canvas, which leaves room for the
        // largest thumbnail on every side.
        ASSERT_TRUE(test_support::VistaTM(d.dc, f.posicion, 1.0f, 150, 100));
        f.Pinta(d.dc, 0);
        // Drawing leaves half the drawn size in the photo, by whole-number division: a width of 59
        // gives 29 and a height of 23 gives 11.
        EXPECT_EQ(f.medio_ancho, c.ancho / 2) << c.modo;
        EXPECT_EQ(f.medio_alto, c.alto / 2) << c.modo;
    }
}

TEST_F(Photos, ResolutionEditStoresOneShort) {
    TFoto f;
    // A TIFF rational is a numerator and a denominator, so the single value 300/1 takes two 32-bit
    // numbers while its count is 1.
    const uint32_t racional[2] = {300, 1};
    f.exif.Set_Tag(kExifIFD0, TFoto::kTagResolucionX, kTiffRational, 1, racional);
    TValCampo v;
    v.SetDouble(72.9);
    DString error;
    // The edit changes the type of the tag as well as its value: the rational becomes a short, and
    // 72.9 is cut to 72, not rounded to 73.
    EXPECT_TRUE(f.Modifica_Campo_Global2(TFoto::Registra_Campo_Exif(TFoto::kTagResolucionX), v, error));
    const int i = f.exif.Busca_Tag(kExifIFD0, TFoto::kTagResolucionX);
    ASSERT_GE(i, 0);
    EXPECT_EQ(f.exif.Tag(i)->type, kTiffShort);
    EXPECT_EQ(f.exif.Tag(i)->count, 1u);
    EXPECT_EQ(f.exif.Tag(i)->GetValorInt(), 72);
    EXPECT_TRUE(f.Modificado());
    // The field answers the tag's text; the same field on every registration.
    EXPECT_EQ(TFoto::Registra_Campo_Exif(TFoto::kTagResolucionX), TFoto::Registra_Campo_Exif(TFoto::kTagResolucionX));
    TValCampo leido;
    EXPECT_TRUE(
        f.Retorna_Val_Campo_Global2(TFoto::Registra_Campo_Exif(TFoto::kTagResolucionX), leido, TParamsRetValCampo()));
    EXPECT_STREQ(leido.texto.c_str(), "72");
}

TEST_F(Photos, UserCommentIsAddedAsAsciiAndSavedForExiftool) {
    // A picture without a comment and without a position.
    const std::string ruta = Copia("kodak-dc210.jpg");
    TFoto f;
    DString error;
    ASSERT_TRUE(f.Lee(TStringNomFitx(ruta.c_str()), error, nullptr));
    TPuntoCoord p;
    // De_Doubles takes the longitude first: this is 2.25 east, 41.5 north.
    p.De_Doubles(2.25, 41.5);
    // Flag 0x04 places a photo only when it has no position yet, which holds for this picture. The
    // move would answer false otherwise.
    ASSERT_TRUE(f.Desplaza_a(p, -1, static_cast<EFlagsDesplazaObj>(0x04)));
    TCampos campos;
    f.Obten_Campos_Props(campos);
    const TEnumCampo comentario = TFoto::Registra_Campo_Exif(TFoto::kTagComentario);
    // The comment field is offered although the picture has no such tag yet; the edit below is
    // what creates the tag.
    EXPECT_GE(campos.Busca(comentario), 0);
    EXPECT_TRUE(f.Campo_Global_Editable(comentario));
    TValCampo v;
    v.SetString("Summit cairn");
    ASSERT_TRUE(f.Modifica_Campo_Global2(comentario, v, error));
    const int i = f.exif.Busca_Tag(kExifDirExif, TFoto::kTagComentario);
    ASSERT_GE(i, 0);
    EXPECT_EQ(f.exif.Tag(i)->type, kTiffAscii);
    // An Exif ASCII value counts its closing zero byte: 12 characters give a count of 13.
    EXPECT_EQ(f.exif.Tag(i)->count, std::strlen("Summit cairn") + 1);
    ASSERT_TRUE(f.GravateComo(TStringNomFitx(ruta.c_str()), error, nullptr, "")) << error.c_str();
    // A successful save clears the modified mark that the move and the edit had set.
    EXPECT_FALSE(f.Modificado());
    const std::string salida = test_support::CommandOutput("exiftool -s3 -UserComment -GPSLatitude -n '" + ruta + "'");
    // Comes after the save and its checks, so those run even where exiftool is missing.
    if (salida.empty()) GTEST_SKIP() << "exiftool is not installed";
    EXPECT_NE(salida.find("Summit cairn"), std::string::npos) << salida;
    EXPECT_NE(salida.find("41.5"), std::string::npos) << salida; // the position is written with it
}

TEST_F(Photos, LocalCameraTimeBecomesUtcAndShowsLocalAgain) {
    Set_Diferencia_Horaria(TDifTemps(3600.0)); // one hour ahead of UTC
    TFoto f;
    DString error;
    ASSERT_TRUE(f.Lee(TStringNomFitx(Foto("big_4000x3000.jpg").c_str()), error, nullptr));
    // The camera's clock showed 12:00:00. One hour ahead of UTC makes that 11:00:00 UTC, which is
    // what the photo stores.
    EXPECT_EQ(f.tiempo, Segundos(2020, 6, 1, 11, 0, 0));
    TValCampo v;
    // The field adds the difference back for display, so the text reads 12:00:00 again while
    // tiempo stays in UTC.
    ASSERT_TRUE(f.Retorna_Val_Campo_Global2(CAMPO_FECHA_HORA, v, TParamsRetValCampo()));
    EXPECT_NE(std::string(v.texto.c_str()).find("12:00:00"), std::string::npos) << v.texto.c_str();
    TTempsUTC t;
    EXPECT_TRUE(f.GetElemTime(t));
    EXPECT_EQ(t.Segs1970(), f.tiempo);
}

TEST_F(Photos, DroppedWaypointGivesItsPositionAndIsUsedUp) {
    TBalizas lista;
    auto* b = new TBaliza();
    b->punto.De_Doubles(2.5, 41.25);
    b->punto.altitude = 123.456f;
    lista.Inserta(b, -1, false);
    TFoto f;
    EXPECT_TRUE(f.Aceptas_Drag(b, true));
    EXPECT_FALSE(f.Aceptas_Drag(b, false));
    // With bandera set the drop is refused: null comes back and the waypoint stays in its list, as
    // the count of 1 shows.
    TParamsInsertaHijo con_bandera;
    con_bandera.bandera = true;
    DString error;
    EXPECT_EQ(f.Inserta_Hijo(b, con_bandera, error), nullptr);
    EXPECT_EQ(lista.Count(), 1);
    // An accepted drop takes the waypoint out of its list. The photo keeps only the position, so b
    // must not be used from here on.
    EXPECT_NE(f.Inserta_Hijo(b, TParamsInsertaHijo(), error), nullptr);
    EXPECT_EQ(lista.Count(), 0);
    // The altitude is rounded to two decimals on its way in: 123.456 becomes 123.46.
    EXPECT_FLOAT_EQ(f.posicion.altitude, 123.46f);
    EXPECT_NEAR(f.posicion.Latitud(), 41.25, 1e-6);
    EXPECT_TRUE(f.Modificado());
}

TEST_F(Photos, MovesFollowTheirFlags) {
    TPuntoCoord p;
    p.De_Doubles(1.0, 2.0);
    TPuntoCoord q;
    q.De_Doubles(3.0, 4.0);
    TFoto f;
    // Flag 0x02 answers true yet changes nothing, so the result alone does not prove that the
    // photo moved.
    EXPECT_TRUE(f.Desplaza_a(p, -1, static_cast<EFlagsDesplazaObj>(0x02)));
    EXPECT_FALSE(f.posicion.Rellenado());
    EXPECT_TRUE(f.Desplaza_a(p, -1, static_cast<EFlagsDesplazaObj>(0x04)));
    EXPECT_EQ(f.posicion, p);
    // The photo now has a position, so 0x04 refuses the second move and keeps p. With flags 0,
    // further down, the new position replaces the old one.
    EXPECT_FALSE(f.Desplaza_a(q, -1, static_cast<EFlagsDesplazaObj>(0x04)));
    EXPECT_EQ(f.posicion, p);
    EXPECT_TRUE(f.Desplaza_a(q, -1, static_cast<EFlagsDesplazaObj>(0)));
    EXPECT_EQ(f.posicion, q);
    // A clone of type 36 takes the path and the position only.
    TFoto copia;
    f.SetNombre(TStringNomFitx("/photos/a.jpg"));
    f.tiempo = 5.0;
    TElementoGPS::TParamsClonate params;
    params.tipo = OBJ_FOTO;
    params.destino = &copia;
    EXPECT_TRUE(f.Clonate(params));
    EXPECT_EQ(copia.posicion, q);
    EXPECT_STREQ(copia.Nombre().c_str(), "/photos/a.jpg");
    // The source has a time of 5.0. The copy stays at its initial 0, which shows that the time was
    // not carried over.
    EXPECT_EQ(copia.tiempo, 0.0);
}

// A JPEG whose frame header declares another size.
std::vector<uint8_t> ConTamano(std::vector<uint8_t> b, int w, int h) {
    // Starts after the two bytes of the JPEG start marker and looks for a baseline (C0) or
    // progressive (C2) frame header. Only the first match is changed, and without one the bytes
    // come back as they were. The limit i + 9 keeps the highest index written, i + 8, inside the
    // data.
    for (size_t i = 2; i + 9 < b.size(); ++i)
        if (b[i] == 0xFF && (b[i + 1] == 0xC0 || b[i + 1] == 0xC2)) {
            // After the marker come two length bytes and one precision byte, so the height is at
            // offsets 5 and 6 and the width at 7 and 8, high byte first. 60000 is EA60 in
            // hexadecimal and is written as EA, 60.
            b[i + 5] = uint8_t(h >> 8), b[i + 6] = uint8_t(h);
            b[i + 7] = uint8_t(w >> 8), b[i + 8] = uint8_t(w);
            break;
        }
    return b;
}

TEST_F(Photos, DamagedPicturesFailCleanlyOrKeepWhatWasRead) {
    const std::vector<uint8_t> img = test_support::SlurpBytes(Foto("IMG_2065.JPG"));
    const std::vector<uint8_t> big = test_support::SlurpBytes(Foto("big_4000x3000.jpg"));
    // The damage covers a file with no bytes, one cut after 40 bytes, one cut halfway, one with a
    // false size, one with no JPEG structure and one that lost its two-byte start marker. Each
    // must fail with a reason.
    struct Caso {
        const char* nombre;
        std::vector<uint8_t> bytes;
        bool leida;
    } casos[] = {
        {"empty.jpg", {}, false},
        {"cut_header.jpg", std::vector<uint8_t>(img.begin(), img.begin() + 40), false},
        {"cut_body.jpg", std::vector<uint8_t>(big.begin(), big.begin() + big.size() / 2), false},
        {"huge.jpg", ConTamano(big, 60000, 60000), false},
        {"not_jpeg.jpg", std::vector<uint8_t>(300, 0x41), false},
        {"no_exif.jpg", ConTamano(std::vector<uint8_t>(big.begin() + 2, big.end()), 10, 10), false},
    };
    for (const Caso& c : casos) {
        test_support::Spit(P(c.nombre), c.bytes);
        TFoto f;
        DString error;
        const bool ok = f.Lee(TStringNomFitx(P(c.nombre).c_str()), error, nullptr);
        EXPECT_EQ(ok, c.leida) << c.nombre;
        if (!ok) {
            EXPECT_FALSE(error.IsEmpty()) << c.nombre;
        }
        // The name is set even when the read fails, so the entry can still be shown and named in a
        // warning.
        EXPECT_STREQ(f.Nombre().c_str(), P(c.nombre).c_str());
        EXPECT_FALSE(f.miniatura.Es_Ok(15) && f.miniatura.Width() > 200) << c.nombre;
    }
    // A lying size is refused before any pixel memory is taken.
    TDibIG salida;
    int w = 0, h = 0;
    DString error;
    test_support::Spit(P("huge2.jpg"), ConTamano(big, 60000, 60000));
    // 60000 by 60000 would be 3.6 billion pixels. The call fails, but the declared width still
    // comes back in w, so the header was read before the refusal.
    EXPECT_FALSE(DecodificaJpegReducido(TStringNomFitx(P("huge2.jpg").c_str()), 120, salida, w, h, error));
    EXPECT_EQ(w, 60000);
    EXPECT_FALSE(error.IsEmpty());
}

TEST_F(Photos, ThumbnailWithItsNameMatchesItsGoldenImage) {
    Config().Pinta_thumbnail = true;
    Config().Pinta_Nom_Fotos = true;
    Config().Thumbnail = 2;
    TFoto f;
    DString error;
    ASSERT_TRUE(f.Lee(TStringNomFitx(Foto("IMG_2065.JPG").c_str()), error, nullptr));
    rastertest::DispositivoDe<IDCcoord> d(120, 90, TColorIG(255, 255, 255));
    TProyeccion tm;
    tm.Crea_TM(15.0);
    d.dc.SetProyeccion(tm.GetCodigo());
    double xy[2];
    ASSERT_TRUE(tm.Proyecta_Punto(f.posicion, xy));
    // The transform puts the photo at pixel (60, 35): x - xy[0] + 60 is 60 at the photo, and -y +
    // xy[1] + 35 is 35. Being above the middle of the 90 rows leaves 55 rows below for the name.
    TMatriz3 m;
    m.m[0][0] = 1, m.m[0][2] = 60 - xy[0];
    m.m[1][1] = -1, m.m[1][2] = 35 + xy[1];
    ASSERT_TRUE(d.dc.PushTransform(m, false, false, 1.0f));
    TTElementoGPS_Sels sels;
    sels.flags = TTElementoGPS_Sels::kSeleccion2;
    f.Pinta_Elemento(d.dc, nullptr, &sels);
    rastertest::CompruebaDorada("photo_thumbnail", d);
}

TEST_F(Photos, DrawingWhileThePhotoIsReadAgainNeverSeesAHalfMadeThumbnail) {
    // The drawing thread paints under the photo's read block while the data thread replaces the
    // thumbnail under its write block; the sanitizer build catches a paint from freed pixels.
    Config().Pinta_thumbnail = true;
    // Mode 0 draws the thumbnail at full width, so a paint reads the most pixels while the other
    // thread replaces them.
    Config().Thumbnail = 0;
    TFoto f;
    DString error;
    const TStringNomFitx ruta(Foto("IMG_2065.JPG").c_str());
    ASSERT_TRUE(f.Lee(ruta, error, nullptr));
    std::atomic<bool> fin{false};
    std::thread pintor([&] {
        rastertest::DispositivoDe<IDCcoord> d(64, 64, TColorIG(255, 255, 255));
        TProyeccion tm;
        tm.Crea_TM(15.0);
        d.dc.SetProyeccion(tm.GetCodigo());
        double xy[2];
        tm.Proyecta_Punto(f.posicion, xy);
        TMatriz3 m;
        m.m[0][0] = 1, m.m[0][2] = 32 - xy[0];
        m.m[1][1] = -1, m.m[1][2] = 32 + xy[1];
        d.dc.PushTransform(m, false, false, 1.0f);
        while (!fin.load())
            f.Pinta(d.dc, 0);
    });
    // Each read builds the thumbnail anew, which gives the painter twenty chances to meet a
    // replacement.
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(f.Lee(ruta, error, nullptr));
    fin = true;
    pintor.join();
    // After all the reads the thumbnail has the same width as after a single one.
    EXPECT_EQ(f.miniatura.Width(), 192);
}

TEST_F(Photos, IconModeDrawsTheCameraAndSelectionRings) {
    Config().Pinta_thumbnail = false;
    TFoto f;
    // Setting the position is enough to draw: in icon mode the photo needs no file behind it.
    f.posicion.De_Doubles(0.0, 0.0);
    rastertest::DispositivoDe<IDCcoord> d(60, 60, TColorIG(255, 255, 255));
    ASSERT_TRUE(test_support::VistaTM(d.dc, f.posicion, 1.0f, 30, 30));
    f.Pinta(d.dc, 0);
    const int icono = d.Distintos(0xFFFF);
    EXPECT_GT(icono, 50);
    // Painted over the first drawing without clearing it, so the count grows only if the selection
    // marks reach pixels that the icon left untouched.
    f.Pinta(d.dc, TTElementoGPS_Sels::kSeleccionado);
    EXPECT_GT(d.Distintos(0xFFFF), icono); // the disc and rings reach beyond the icon
    // Without a position nothing is drawn.
    TFoto sin;
    rastertest::DispositivoDe<IDCcoord> d2(20, 20, TColorIG(255, 255, 255));
    sin.Pinta(d2.dc, 1);
    EXPECT_EQ(d2.Distintos(0xFFFF), 0);
}

} // namespace
