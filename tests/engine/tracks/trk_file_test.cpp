// The TRK track file: a full track written and read back keeps every line's members, the summary line's
// fixed width and position, and the reader's rules for short, unknown and damaged lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "base/file_name.h"
#include "geodesy/datums.h"
#include "graphics/symbol_cache.h"
#include "test_support/datum_table.h"
#include "test_support/temp_folder.h"
#include "tracks/tracks.h"

namespace {

class TrkFile : public test_support::TempFolderTest {
protected:
    void SetUp() override { ASSERT_TRUE(test_support::LoadDatumTable()); }

    // Reads a TRK text into a fresh track without recalculating it.
    static bool Lee(const std::string& texto, TTrack& t, DString& error, bool cabecera = false) {
        return t.Lee_TRK_Texto(texto.data(), texto.size(), "x.trk", error, nullptr, cabecera);
    }
};

TPuntVol Punto(double lon, double lat, float alt, double tiempo) {
    TPuntVol p;
    p.punto.De_Doubles(lon, lat);
    p.punto.altitude = alt;
    p.tiempo = tiempo;
    p.Pon_Flag(kPuntoTiempoMedido, tiempo > 1.0);
    return p;
}

TEST_F(TrkFile, RoundTripKeepsEveryLineOfAFullTrack) {
    TTrack t;
    t.nombre_piloto = "Ana Pilot";
    t.icono = TStringNomFitx("icons/glider.bmp");
    t.icono_3d = TStringNomFitx("models/glider.3di");
    t.despegue = "Hill top";
    t.aterrizaje = "Valley";
    t.segundo_tripulante = "Bo";
    t.nombre_polar = "Standard";
    t.nombre_track = "Morning flight";
    t.enlace = "http://example.org/f";
    t.id_logger = "XOV123";
    t.extension_logger = "ext text";
    t.id_competicion = "AB";
    t.clase_competicion = "Club";
    t.id_planeador = "D-1234";
    t.tipo_planeador = "ASK21";
    t.id_usuario = "u42";
    t.descripcion = "first line\r\nsecond line";
    t.color = TColorIG(10, 20, 30);
    t.ancho = 4;
    t.ancho_real = 12.5f;
    t.tipo_linea = 2;
    t.nombre_patron = "my pattern file.bmp";
    t.color_relleno = 0x11223344u;
    t.SetDifTemps(TDifTemps(-5400.0), 0);
    t.escala_color.vz_minima = -3.5f;
    t.escala_color.vz_maxima = 5.0f;
    t.escala_color.entero = 7;
    t.altitud_maxima_fija = 3000;
    t.escala_color.entero_2 = 9;
    t.escala_color.altitud_minima = 250;
    t.escala_color.distancia_recta = 1234.75f;
    t.escala_color.energia = 15.5f;
    t.mantener_distancias = 1;
    t.masa = 82.5;
    t.edad = 41;
    t.sexo = 1;
    t.vo2max = 48.25;
    t.definicion_perfil = "hike";
    ASSERT_FALSE(t.categorias.empty());
    t.categorias[0].valor = 3;

    const double t0 = 1400000000.0;
    t.Anyade_Punto(Punto(2.0, 41.0, 100.0f, t0), -1);
    TPuntVol p1 = Punto(2.001, 41.001, -9999.0f, t0 + 10.5);
    p1.satelites = 7;
    p1.rumbo = 45; // 90 degrees
    t.Anyade_Punto(p1, -1);
    TPuntVol p2 = Punto(2.002, 41.002, 120.0f, 0.0);
    p2.Pon_Flag(kPuntoEnlazado, false);
    TDatosTramoTrack* d = p2.Crea_Datos_Tramo();
    d->color = 0x00FF00;
    d->nombre = "climb";
    d->ancho = 3;
    t.Anyade_Punto(p2, -1);
    t.PuntoMod(1)->Pon_Simbolo_Nombre("flag.bmp", "Turn point", &t);
    t.CreateContenedor(&t);
    ASSERT_TRUE(t.GetContenedor(-1)->Lee_Linea_IGC("a notes.txt,0"));

    const std::string ruta = P("full.trk");
    DString error;
    ASSERT_TRUE(t.GravateComo(TStringNomFitx(ruta.c_str()), error, nullptr, "")) << error.c_str();
    EXPECT_STREQ(t.Nombre().c_str(), ruta.c_str());
    EXPECT_FALSE(t.Modificado());

    // The colour-scale values in the order stored files carry them.
    EXPECT_NE(test_support::Slurp(ruta).find("\r\nV  -3.5 5.0 7 3000 9 250 1234.8 15.5 1\r\n"), std::string::npos);

    TTrack r;
    ASSERT_TRUE(r.LeeEx(TStringNomFitx(ruta.c_str()), error, nullptr, false, TTrack::kSinRecalculo)) << error.c_str();
    EXPECT_STREQ(r.nombre_piloto.c_str(), "Ana Pilot");
    EXPECT_STREQ(r.icono.c_str(), "icons/glider.bmp");
    EXPECT_STREQ(r.icono_3d.c_str(), "models/glider.3di");
    EXPECT_STREQ(r.despegue.c_str(), "Hill top");
    EXPECT_STREQ(r.aterrizaje.c_str(), "Valley");
    EXPECT_STREQ(r.segundo_tripulante.c_str(), "Bo");
    EXPECT_STREQ(r.nombre_polar.c_str(), "Standard");
    EXPECT_STREQ(r.nombre_track.c_str(), "Morning flight");
    EXPECT_STREQ(r.enlace.c_str(), "http://example.org/f");
    EXPECT_STREQ(r.id_logger.c_str(), "XOV123");
    EXPECT_STREQ(r.extension_logger.c_str(), "ext text");
    EXPECT_STREQ(r.id_competicion.c_str(), "AB");
    EXPECT_STREQ(r.clase_competicion.c_str(), "Club");
    EXPECT_STREQ(r.id_planeador.c_str(), "D-1234");
    EXPECT_STREQ(r.tipo_planeador.c_str(), "ASK21");
    EXPECT_STREQ(r.id_usuario.c_str(), "u42");
    EXPECT_STREQ(r.descripcion.c_str(), "first line\r\nsecond line");
    EXPECT_EQ(r.color.col & 0xFFFFFFu, TColorIG(10, 20, 30).col);
    EXPECT_EQ(r.ancho, 4);
    EXPECT_FLOAT_EQ(r.ancho_real, 12.5f);
    EXPECT_EQ(r.tipo_linea, 2);
    EXPECT_STREQ(r.nombre_patron.c_str(), "my pattern file.bmp");
    EXPECT_EQ(r.color_relleno, 0x11223344u);
    EXPECT_TRUE(r.con_dif_temps);
    EXPECT_DOUBLE_EQ(r.dif_temps.Segundos(), -5400.0);
    // The V line keeps every colour-scale value in its place; the vertical-speed limits and the straight
    // distance come back as whole numbers.
    EXPECT_FLOAT_EQ(r.escala_color.vz_minima, -3.0f);
    EXPECT_FLOAT_EQ(r.escala_color.vz_maxima, 5.0f);
    EXPECT_EQ(r.escala_color.entero, 7);
    EXPECT_EQ(r.altitud_maxima_fija, 3000);
    EXPECT_EQ(r.escala_color.entero_2, 9);
    EXPECT_EQ(r.escala_color.altitud_minima, 250);
    EXPECT_FLOAT_EQ(r.escala_color.distancia_recta, 1234.0f);
    EXPECT_FLOAT_EQ(r.escala_color.energia, 15.5f);
    EXPECT_EQ(r.mantener_distancias, 1);
    EXPECT_DOUBLE_EQ(r.masa, 82.5);
    EXPECT_EQ(r.edad, 41);
    EXPECT_EQ(r.sexo, 1);
    EXPECT_DOUBLE_EQ(r.vo2max, 48.25);
    EXPECT_STREQ(r.definicion_perfil.c_str(), "hike");
    EXPECT_EQ(r.categorias[0].valor, 3);

    ASSERT_EQ(r.NumPuntos(), 3);
    // Positions come back within the coordinate text's 8 decimals.
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(r.Punto(i)->punto.Longitud(), t.Punto(i)->punto.Longitud(), 2e-7) << i;
        EXPECT_NEAR(r.Punto(i)->punto.Latitud(), t.Punto(i)->punto.Latitud(), 2e-7) << i;
    }
    EXPECT_DOUBLE_EQ(r.Punto(0)->tiempo, t0);
    EXPECT_NEAR(r.Punto(1)->tiempo, t0 + 10.5, 1e-3);
    // A point without a time reads back with time 0; unknown altitude stays below -1000.
    EXPECT_EQ(r.Punto(2)->tiempo, 0.0);
    EXPECT_FLOAT_EQ(r.Punto(0)->punto.altitude, 100.0f);
    EXPECT_LT(r.Punto(1)->punto.altitude, -1000.0f);
    EXPECT_EQ(r.Punto(1)->satelites, 7);
    EXPECT_EQ(r.Punto(1)->rumbo, 45);
    EXPECT_TRUE(r.Punto(1)->Tiene_Flag(kPuntoEnlazado));
    EXPECT_FALSE(r.Punto(2)->Tiene_Flag(kPuntoEnlazado));
    ASSERT_TRUE(r.Punto(2)->tramo);
    EXPECT_EQ(r.Punto(2)->tramo->color, 0x00FF00);
    EXPECT_STREQ(r.Punto(2)->tramo->nombre.c_str(), "climb");
    EXPECT_EQ(r.Punto(2)->tramo->ancho, 3);
    ASSERT_TRUE(r.Punto(1)->baliza);
    EXPECT_STREQ(r.Punto(1)->baliza->GetSubString(TBaliza::kNombre).c_str(), "Turn point");
    EXPECT_EQ(r.Punto(1)->baliza->GetPadre(), &r);
    ASSERT_NE(r.GetContenedor(-1), nullptr);
    EXPECT_EQ(r.GetContenedor(-1)->Count(), 1);
}

// Units at the edges of their cells, both signs, zero and the poles' neighbourhood keep their exact
// words through 50 saves and reads (the degrees a point answers are its cell's upper edge, which read back
// one unit further every time). A line of the older writer, at that upper edge, still reads as it did.
TEST_F(TrkFile, FiftySavesAndReadsKeepEveryPointsUnits) {
    const std::pair<int32_t, int32_t> kUnidades[] = {
        {0, 0},  {1, 1},          {-1, -1},         {74565432, 274567891},  {-74565431, -274567890},
        {2, -3}, {1073741000, 5}, {-1073741000, 7}, {596523235, 536870000}, {123, -536870000}};
    TTrack t;
    double tiempo = 1.7e9;
    for (const auto& u : kUnidades) {
        TPuntVol p = Punto(0, 0, 100.0f, tiempo += 5.0);
        p.punto.De_Enteros(u.first, u.second);
        t.Anyade_Punto(p, -1);
    }
    const std::string fichero = P("units.trk");
    t.SetNombre(TStringNomFitx(fichero.c_str()));
    DString error;
    auto leido = std::make_unique<TTrack>();
    for (int vuelta = 0; vuelta < 50; ++vuelta) {
        TTrack& origen = vuelta == 0 ? t : *leido;
        origen.SetNombre(TStringNomFitx(fichero.c_str()));
        ASSERT_TRUE(origen.Guarda_TRK(error, nullptr)) << error.c_str();
        auto nuevo = std::make_unique<TTrack>();
        ASSERT_TRUE(nuevo->Lee_TRK(TStringNomFitx(fichero.c_str()), error, nullptr, false)) << error.c_str();
        ASSERT_EQ(nuevo->NumPuntos(), t.NumPuntos());
        for (int i = 0; i < t.NumPuntos(); ++i) {
            ASSERT_EQ(nuevo->Punto(i)->punto.lon, t.Punto(i)->punto.lon) << "round " << vuelta << " point " << i;
            ASSERT_EQ(nuevo->Punto(i)->punto.lat, t.Punto(i)->punto.lat) << "round " << vuelta << " point " << i;
        }
        leido = std::move(nuevo);
    }
    // The older writer's degrees (the upper edge of the cell) read as before.
    TTrack viejo;
    ASSERT_TRUE(Lee("U  1\r\nT  A 0.50000017\xB0N 1.00000000\xB0"
                    "E 01-JAN-24 00:00:00.000 s 5.0\r\n",
                    viejo, error));
    ASSERT_EQ(viejo.NumPuntos(), 1);
    EXPECT_EQ(viejo.Punto(0)->punto.lat, Grados_a_Unidades(0.50000017));
    EXPECT_EQ(viejo.Punto(0)->punto.lon, Grados_a_Unidades(1.0));
}

// The pattern name of the C line: "*" stands for its blanks, it is text in the file's code page (UTF-8
// after the byte-order mark, Latin-1 after a "B  ISO-8859-1" line) like the other text lines, and the
// picture it names beside the track file goes into the picture cache.
TEST_F(TrkFile, PatternNameOfTheStyleLine) {
    ASSERT_EQ(DString::GetDefaultCodepage(), 65001);
    std::filesystem::create_directories(P("pats"));
    const struct {
        const char* caso;
        std::string texto;
        const char* imagen; // the picture's file name (UTF-8, as the file system holds it)
    } kCasos[] = {
        {"UTF-8 mark",
         "\xEF\xBB\xBF"
         "B  UTF-8\r\nC  1 2 3 2 0.0 -2 \"pats/a*p\xC3\xA4tt.bmp\" 0x00000000\r\nN  P\xC3\xA4r\r\n",
         "a p\xC3\xA4tt"},
        {"Latin-1 line", "B  ISO-8859-1\r\nC  1 2 3 2 0.0 -2 \"pats/b*p\xE4tt.bmp\" 0x00000000\r\nN  P\xE4r\r\n",
         "b p\xC3\xA4tt"},
    };
    for (const auto& c : kCasos) {
        const std::string imagen = std::string(c.imagen);
        std::filesystem::copy_file(std::string(ORVAN_TEST_DATA) + "/bitmaps/rgb24.bmp", P("pats/" + imagen + ".bmp"));
        ASSERT_EQ(CacheBMP::FindByName(imagen.c_str()), nullptr) << c.caso;
        TTrack t;
        DString error;
        ASSERT_TRUE(t.Lee_TRK_Texto(c.texto.data(), c.texto.size(), P("track.trk").c_str(), error, nullptr, false))
            << c.caso << " " << error.c_str();
        EXPECT_EQ(std::string(t.nombre_patron.c_str()), "pats/" + imagen + ".bmp") << c.caso;
        EXPECT_STREQ(t.nombre_piloto.c_str(), "P\xC3\xA4r") << c.caso;
        EXPECT_EQ(t.color.Red(), 1) << c.caso;
        EXPECT_EQ(t.tipo_linea, -2) << c.caso;
        EXPECT_NE(CacheBMP::FindByName(imagen.c_str()), nullptr) << c.caso;
    }
    // Written back, the blanks become "*" again.
    TTrack t;
    t.nombre_patron = "pats/a p\xC3\xA4tt.bmp";
    DString texto;
    ASSERT_TRUE(t.Texto_TRK(texto, P("track.trk").c_str(), nullptr));
    EXPECT_NE(std::string(texto.c_str()).find(" \"pats/a*p\xC3\xA4tt.bmp\" 0x"), std::string::npos) << texto.c_str();
}

TEST_F(TrkFile, SummaryLineIsFixedWidthAtItsRememberedPosition) {
    TTrack t;
    t.Anyade_Punto(Punto(2.0, 41.0, 100.0f, 1400000000.0), -1);
    t.Anyade_Punto(Punto(2.01, 41.01, 110.0f, 1400000077.0), -1);
    const std::string ruta = P("s.trk");
    DString error;
    ASSERT_TRUE(t.GravateComo(TStringNomFitx(ruta.c_str()), error, nullptr, "")) << error.c_str();
    const std::string texto = test_support::Slurp(ruta);
    ASSERT_GT(t.vuelo.pos_resumen, 3);
    ASSERT_LT(size_t(t.vuelo.pos_resumen), texto.size());
    EXPECT_EQ(texto.substr(size_t(t.vuelo.pos_resumen) - 3, 3), "z  ");
    const size_t fin = texto.find("\r\n", size_t(t.vuelo.pos_resumen));
    EXPECT_EQ(fin - size_t(t.vuelo.pos_resumen), 256u);
    TTrack r;
    EXPECT_EQ(r.Lee_Resumen_TRK(texto.substr(size_t(t.vuelo.pos_resumen), 256).c_str()), 13);
    // The start time keeps its seconds (a single-precision value would move it by up to 64 s).
    EXPECT_DOUBLE_EQ(r.inicio_guardado.Segs1970(), 1400000000.0);
}

TEST_F(TrkFile, EmptyTrackWritesEveryHeaderLineAndNoPointLine) {
    TTrack t;
    const std::string ruta = P("e.trk");
    DString error;
    ASSERT_TRUE(t.GravateComo(TStringNomFitx(ruta.c_str()), error, nullptr, "")) << error.c_str();
    const std::string texto = test_support::Slurp(ruta);
    for (const char* linea : {"\nG  ", "\nU  ", "\nC  ", "\nV  ", "\nE ", "\nz  ", "\nm  "})
        EXPECT_NE(("\n" + texto).find(linea), std::string::npos) << linea;
    EXPECT_EQ(("\n" + texto).find("\nT"), std::string::npos);
    TTrack r;
    ASSERT_TRUE(r.LeeEx(TStringNomFitx(ruta.c_str()), error, nullptr, false, TTrack::kSinRecalculo)) << error.c_str();
    EXPECT_EQ(r.NumPuntos(), 0);
}

TEST_F(TrkFile, ReaderRules) {
    const std::string cabecera = "G  WGS 84\r\nU  1\r\n";
    const std::string punto1 = "T  A 41.00000000\xB0N 2.00000000\xB0"
                               "E 13-MAY-14 16:53:20.000 s 100.0\r\n";
    const std::string punto2 = "T  A 41.10000000\xB0N 2.10000000\xB0"
                               "E 13-MAY-14 16:53:30.000 s 100.0\r\n";
    {
        // Pilot, icon and site lines of 3 characters or fewer say nothing.
        TTrack t;
        t.nombre_piloto = "keep";
        t.despegue = "keep";
        DString error;
        ASSERT_TRUE(Lee(cabecera + "N  \r\nD x\r\nI  y\r\n", t, error));
        EXPECT_STREQ(t.nombre_piloto.c_str(), "keep");
        EXPECT_STREQ(t.despegue.c_str(), "keep");
        EXPECT_STREQ(t.icono.c_str(), "y");
    }
    {
        TTrack t;
        DString error;
        EXPECT_FALSE(Lee("G  No Such Datum\r\n" + punto1, t, error));
        EXPECT_NE(std::string(error.c_str()).find("No Such Datum"), std::string::npos) << error.c_str();
    }
    {
        // A header-only read stops at the first positioned point once the summary gave its extent ...
        TTrack t;
        DString error;
        ASSERT_TRUE(Lee(cabecera + "z  2.0,41.0,2.1,41.1,1400000000,1400000010,10,10,0,0,1,1,0,\r\n" + punto1 + punto2,
                        t, error, true));
        EXPECT_EQ(t.NumPuntos(), 1);
        EXPECT_TRUE(t.extension.Rellenado());
        // ... and reads the whole file when the summary has fewer than 4 values.
        TTrack u;
        ASSERT_TRUE(Lee(cabecera + "z  2.0,41.0,\r\n" + punto1 + punto2, u, error, true));
        EXPECT_EQ(u.NumPuntos(), 2);
    }
    // A damaged point line stays as an unset point and is reported; reading goes on; F ends it. A position
    // outside the world is damage too: a word would hold it, and the next save would lose it.
    for (const char* danyada :
         {"T  garbage\r\n", "T  A 41.0N 297.0E 01-JAN-10 00:00:00 0\r\n", "T  A 95.0N 2.0E 01-JAN-10 00:00:00 0\r\n",
          "T  A 37.4N 244.2W 01-JAN-10 00:00:00 0\r\n"}) {
        TTrack t;
        DString error;
        ASSERT_TRUE(Lee(cabecera + punto1 + danyada + punto2 + "F\r\n" + punto1, t, error)) << danyada;
        EXPECT_EQ(t.NumPuntos(), 3) << danyada;
        EXPECT_FALSE(t.Punto(1)->punto.Rellenado()) << danyada;
        EXPECT_STREQ(error.c_str(), "There are some aberrant points in this track") << danyada;
    }
    {
        // The I line keeps its text and gives the point field columns.
        TTrack t;
        DString error;
        ASSERT_TRUE(Lee(cabecera + "i I023638FXA3940SIU\r\n", t, error));
        EXPECT_EQ(t.vuelo.registro_i, "I023638FXA3940SIU\r\n");
        ASSERT_EQ(t.vuelo.extensiones.size(), 2u);
        EXPECT_EQ(t.vuelo.extensiones[1].primera, 39);
        EXPECT_EQ(t.vuelo.extensiones[1].ultima, 40);
    }
    {
        // Profile numbers no int can hold leave age and sex as they were.
        TTrack t;
        t.edad = 30;
        t.sexo = 1;
        DString error;
        ASSERT_TRUE(Lee(cabecera + "m  80.0,99999999999,-99999999999,45.0,x\r\n", t, error));
        EXPECT_EQ(t.edad, 30);
        EXPECT_EQ(t.sexo, 1);
        TTrack u;
        ASSERT_TRUE(Lee(cabecera + "m  80.0,41.9,2,45.0,x\r\n", u, error));
        EXPECT_EQ(u.edad, 41);
        EXPECT_EQ(u.sexo, 2);
    }
    {
        // A lying point count reserves no more than the file can hold.
        TTrack t;
        DString error;
        ASSERT_TRUE(Lee(cabecera + "E 0|0|00-NUL-00 00:00:00|00:00:00|0|2147483647\r\n" + punto1, t, error));
        EXPECT_EQ(t.NumPuntos(), 1);
    }
}

TEST_F(TrkFile, AttachmentsReadFromAFileBelongToTheTrackThatOpenedIt) {
    // The fuzz seed with a segment attachment ("A") and a mark attachment ("a"): the reading track is a
    // temporary, so whatever it made must be handed over to the track that opened the file.
    const std::string f = P("full.trk");
    std::filesystem::copy_file(std::string(ORVAN_SOURCE_DIR) + "/tests/fuzz/seeds/trk/full.trk", f);
    auto t = std::make_unique<TTrack>();
    DString error;
    ASSERT_TRUE(t->LeeEx(TStringNomFitx(f.c_str()), error, nullptr, false, "")) << error.c_str();
    ASSERT_GE(t->NumPuntos(), 2);
    const TPuntVol& p = *t->Punto(0);
    ASSERT_TRUE(p.tramo && p.tramo->contenedor);
    EXPECT_EQ(p.tramo->contenedor->GetPadre(), t.get());
    for (int i = 0; i < p.tramo->contenedor->Count(); ++i)
        EXPECT_EQ((*p.tramo->contenedor)[i]->GetPadre(), t.get());
    // Destroying the track calls only through live objects.
    t.reset();
}

TEST_F(TrkFile, FilesOfNoTrackFailToOpenWithAMessage) {
    const struct {
        const char* nombre;
        const char* texto;
    } kCasos[] = {
        {"empty.trk", ""},
        {"gpx.trk", "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\"><trk><trkseg/></trk></gpx>\n"},
        // Another program's receiver log.
        {"magellan.trk", "$PMGNTRK,4124.500,N,00215.000,E,00100,M,101010.00,A,,020310*6B\r\n"
                         "$PMGNTRK,4124.600,N,00215.100,E,00101,M,101020.00,A,,020310*6A\r\n"},
    };
    for (const auto& c : kCasos) {
        const std::string f = P(c.nombre);
        test_support::Spit(f, c.texto);
        TTrack t;
        DString error;
        EXPECT_FALSE(t.LeeEx(TStringNomFitx(f.c_str()), error, nullptr, false, "")) << c.nombre;
        EXPECT_NE(std::string(error.c_str()).find(c.nombre), std::string::npos) << c.nombre << error.c_str();
    }
    // A track saved without points still opens.
    TTrack vacio;
    DString error;
    ASSERT_TRUE(vacio.GravateComo(TStringNomFitx(P("none.trk").c_str()), error, nullptr, "")) << error.c_str();
    TTrack t;
    EXPECT_TRUE(t.LeeEx(TStringNomFitx(P("none.trk").c_str()), error, nullptr, false, "")) << error.c_str();
}

TEST_F(TrkFile, FailedSaveKeepsFileAndName) {
    TTrack t;
    t.Anyade_Punto(Punto(2.0, 41.0, 100.0f, 1400000000.0), -1);
    const std::string ruta = P("missing/folder/x.trk");
    DString error;
    EXPECT_FALSE(t.GravateComo(TStringNomFitx(ruta.c_str()), error, nullptr, ""));
    EXPECT_STRNE(t.Nombre().c_str(), ruta.c_str());
    t.SetSaveProhibido(true);
    EXPECT_FALSE(t.GravateComo(TStringNomFitx(P("y.trk").c_str()), error, nullptr, ""));
    EXPECT_STREQ(error.c_str(), "datos.obj->bits.save_prohibido");
}

} // namespace
