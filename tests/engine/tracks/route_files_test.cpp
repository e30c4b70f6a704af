// RTE route files: the written lines, round trips with shapes, extent-only reading, the lines the reader
// accepts or passes over, refused files (OziExplorer, other extensions) and damaged ones, which leave the
// route in memory as it was; saving keeps the old file and the route's name when it fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "base/codepages.h"
#include "base/progress_monitor.h"
#include "geodesy/datums.h"
#include "model/elements/polyline.h"
#include "settings/config.h"
#include "test_support/datum_table.h"
#include "test_support/temp_folder.h"
#include "tracks/route.h"

namespace {

using test_support::Slurp;
using test_support::Spit;
using test_support::TempFolderTest;

// The trailing slash lets a file name be appended directly, as in kDatos + "ozi.rte".
const std::string kDatos = std::string(ORVAN_TEST_DATA) + "/routes/";

// Longitude comes first here, while the W lines of a route file give latitude first: "41.1 2.1" in
// the texts below is Lugar(2.1, 41.1). The default altitude of -9999 stands for a point without
// altitude.
TPuntoCoord Lugar(double lon, double lat, float alt = -9999.0f) {
    TPuntoCoord p;
    p.De_Doubles(lon, lat);
    p.altitude = alt;
    return p;
}

// Fixes the global Sistema_Guardar at 1 for each test and puts the earlier value back afterwards,
// because the written lines depend on it. Every test body starts from a loaded datum table.
class RouteFiles : public TempFolderTest {
protected:
    // A failed ASSERT here skips the test body, but gtest still runs TearDown. The earlier setting
    // has to be stored before it is overwritten, or TearDown would restore the test's own value.
    void SetUp() override {
        ASSERT_TRUE(test_support::LoadDatumTable());
        sistema_ = int(Config().Sistema_Guardar);
        Config().Sistema_Guardar = 1;
    }
    void TearDown() override { Config().Sistema_Guardar = sistema_; }

    // Three points; a shape of three points on the first leg.
    void Llena(TRuta& r) {
        // The points go in before the shape, since leg 0 runs from point 0 to point 1 and
        // SetTramoOnRoad addresses it by that index. "Tres" has no altitude, so a saved route
        // mixes both kinds of point.
        r.Anyade_Punto_Ruta(r.Nuevo_Punto(Lugar(2.1, 41.1, 100.0f), "Uno"));
        r.Anyade_Punto_Ruta(r.Nuevo_Punto(Lugar(2.2, 41.2, 200.0f), "Dos"));
        r.Anyade_Punto_Ruta(r.Nuevo_Punto(Lugar(2.3, 41.1), "Tres"));
        auto f = std::make_unique<TPolilineaCoords>();
        // The shape's ends repeat the first two route points. The middle altitude, 150.25, is an
        // exact tie in binary, so the written text shows which way one-decimal rounding goes.
        f->puntos = {Lugar(2.1, 41.1, 100.0f), Lugar(2.15, 41.18, 150.25f), Lugar(2.2, 41.2, 200.0f)};
        r.SetTramoOnRoad(0, std::move(f), false);
        // 0x00ff00 is 65280 in decimal, the form in which the R line carries it.
        r.color = TColorIG(0x00ff00u);
        r.ancho = 4;
        r.codigo_estilo = 9;
    }

    bool Lee(TRuta& r, const std::string& ruta, DString& error, bool solo_extension = false) {
        return r.LeeEx(TStringNomFitx(ruta.c_str()), error, nullptr, solo_extension, "");
    }
    // The third argument is the progress monitor; null saves without one.
    bool Guarda(TRuta& r, const std::string& ruta, DString& error) {
        return r.GravateComo(TStringNomFitx(ruta.c_str()), error, nullptr, "");
    }

    int sistema_ = 1;
};

TEST_F(RouteFiles, SavedLinesAndARoundTripWithShapes) {
    TRuta r;
    Llena(r);
    DString error;
    const std::string ruta = P("viaje.rte");
    ASSERT_TRUE(Guarda(r, ruta, error)) << error.c_str();
    EXPECT_STREQ(r.Nombre().c_str(), ruta.c_str());
    const std::string texto = Slurp(ruta);
    // The B line is expected only when the default codepage has a name; otherwise the file must
    // open with the G line.
    const std::string cp = TGestorCodepages::Nombre_Codepage(DString::GetDefaultCodepage()).c_str();
    const std::string inicio = (cp.empty() ? std::string() : "B  " + cp + "\r\n") + "G  ";
    // Searching backwards from position 0 can match only at the start of the text, so this is a
    // prefix test.
    EXPECT_EQ(texto.rfind(inicio, 0), 0u) << texto;
    EXPECT_NE(texto.find("\r\nU  1\r\n"), std::string::npos);
    // Colour, name, width and style in that order. The name is the file's own, without folder or
    // extension: "viaje" from viaje.rte.
    EXPECT_NE(texto.find("\r\nR  65280,viaje,4,9\r\n"), std::string::npos) << texto;
    EXPECT_NE(texto.find("\r\nz  "), std::string::npos);
    EXPECT_NE(texto.find(" 150.3\r\n"), std::string::npos) << texto; // one decimal, half away from zero
    EXPECT_EQ(texto.substr(texto.size() - 4), "\r\n\r\n");
    // W, then the three p lines of its shape, then W, W.
    const size_t w1 = texto.find("\r\nW  "), p1 = texto.find("\r\np  "), w2 = texto.find("\r\nW  ", w1 + 1);
    EXPECT_LT(w1, p1);
    EXPECT_LT(p1, w2);

    TRuta leida;
    ASSERT_TRUE(Lee(leida, ruta, error)) << error.c_str();
    ASSERT_EQ(leida.Count(), 3);
    EXPECT_STREQ(leida.At(1)->GetSubString(TBaliza::kNombre).c_str(), "Dos");
    EXPECT_EQ(leida.color.col, 0x00ff00u);
    EXPECT_EQ(leida.ancho, 4);
    EXPECT_EQ(leida.codigo_estilo, 9);
    ASSERT_NE(leida.Forma_Tramo(0), nullptr);
    ASSERT_EQ(leida.Forma_Tramo(0)->puntos.size(), 3u);
    EXPECT_NEAR(leida.Forma_Tramo(0)->puntos[1].Latitud(), 41.18, 1e-5);
    // The value expected is the written 150.3, not the 150.25 in memory: saving loses the second
    // decimal.
    EXPECT_NEAR(leida.Forma_Tramo(0)->puntos[1].altitude, 150.3f, 1e-3);
    EXPECT_EQ(leida.Forma_Tramo(1), nullptr);
    // A shape read keeps its length 0 until recomputed: the leg counts its straight distance.
    EXPECT_FLOAT_EQ(leida.Forma_Tramo(0)->longitud, 0.0f);
    EXPECT_FALSE(leida.Modificado());
    EXPECT_STREQ(leida.Nombre().c_str(), ruta.c_str());
}

TEST_F(RouteFiles, NoSystemLineForSystemZeroAndNoExtentForAnEmptyRoute) {
    // Overrides the 1 set by SetUp; TearDown restores the configured value whatever the test
    // leaves here.
    Config().Sistema_Guardar = 0;
    TRuta r;
    DString error;
    ASSERT_TRUE(Guarda(r, P("vacia.rte"), error)) << error.c_str();
    const std::string texto = Slurp(P("vacia.rte"));
    EXPECT_EQ(texto.find("U  "), std::string::npos);
    EXPECT_EQ(texto.find("z  "), std::string::npos);
    // Extent-only reading of a file without extent reads it whole.
    TRuta r2;
    Llena(r2);
    ASSERT_TRUE(Guarda(r2, P("utm.rte"), error)) << error.c_str();
    EXPECT_EQ(Slurp(P("utm.rte")).find("U  "), std::string::npos);
    TRuta leida;
    // solo_extension keeps its default of false, so this is a full read; the coordinates must come
    // back without a U line in the file.
    ASSERT_TRUE(Lee(leida, P("utm.rte"), error)) << error.c_str();
    ASSERT_EQ(leida.Count(), 3);
    EXPECT_NEAR(leida.At(2)->punto.Longitud(), 2.3, 1e-5);
}

TEST_F(RouteFiles, ExtentOnlyReadingStopsAtTheExtentLine) {
    TRuta r;
    Llena(r);
    DString error;
    ASSERT_TRUE(Guarda(r, P("z.rte"), error)) << error.c_str();
    TRuta extension;
    // Success with no points is the expected result: the rectangle comes from the z line and the W
    // lines after it are not loaded.
    ASSERT_TRUE(Lee(extension, P("z.rte"), error, true)) << error.c_str();
    EXPECT_EQ(extension.Count(), 0);
    ASSERT_TRUE(extension.Rectangulo().Rellenado());
    TRectCoord esperado;
    // Grows an empty rectangle over the route in memory, giving the extent the file should have
    // carried.
    r.Incre_Extremos(esperado);
    EXPECT_NEAR(extension.Rectangulo().esquina1.A_PuntoCoord(-1).Longitud(),
                esperado.esquina1.A_PuntoCoord(-1).Longitud(), 1e-5);
    // Without an extent line the whole file is read.
    Spit(P("sinz.rte"), "G  WGS 84\r\nR  0,x,3,0\r\nW  A A 41.1 2.1 27-MAR-62 00:00:00 -9999.0 \r\n\r\n\r\n");
    TRuta entera;
    ASSERT_TRUE(Lee(entera, P("sinz.rte"), error, true)) << error.c_str();
    EXPECT_EQ(entera.Count(), 1);
}

TEST_F(RouteFiles, ReaderTakesMLinesIgnoresEarlyShapesAndTheRouteLineName) {
    // The R line stops after the width, with no style field. The two p lines after the W belong to
    // leg 0, and the second has no altitude. The x line has an unknown letter and must not make
    // the read fail.
    Spit(P("mano.rte"), "G  WGS 84\r\n"
                        "p  A 2.0 41.0 5.0\r\n" // before any point: no leg
                        "R  255,otro nombre,2\r\n"
                        "W  A A 41.1 2.1 27-MAR-62 00:00:00 100.0 first\r\n"
                        "p  A 2.1 41.1 100.0\r\n"
                        "p  A 2.15 41.15\r\n"
                        "m  B,B,41.2,2.2,,,,\r\n"
                        "x  anything else\r\n");
    TRuta r;
    DString error;
    ASSERT_TRUE(Lee(r, P("mano.rte"), error)) << error.c_str();
    EXPECT_STREQ(r.Nombre().c_str(), P("mano.rte").c_str());
    EXPECT_EQ(r.color.col, 255u);
    EXPECT_EQ(r.ancho, 2);
    ASSERT_GE(r.Count(), 1);
    ASSERT_NE(r.Forma_Tramo(0), nullptr);
    // Two points, not three: the p line ahead of the first W is dropped rather than kept for the
    // leg that follows.
    EXPECT_EQ(r.Forma_Tramo(0)->puntos.size(), 2u);
    EXPECT_LE(r.Forma_Tramo(0)->puntos[1].altitude, -9999.0f);
}

TEST_F(RouteFiles, OziRoutesAndOtherExtensionsAreRefusedAndTheRouteStays) {
    TRuta r;
    Llena(r);
    DString error;
    EXPECT_FALSE(Lee(r, kDatos + "ozi.rte", error));
    EXPECT_STREQ(error.c_str(), "Dazeze version does not read ozi routes");
    EXPECT_EQ(r.Count(), 3);
    error.Vacia();
    // a.txt is never created, yet the error concerns the format: the extension alone decides the
    // refusal.
    EXPECT_FALSE(Lee(r, P("a.txt"), error));
    EXPECT_EQ(std::string(error.c_str()), "Unknown file format: " + P("a.txt"));
    // Saving names the route's current name, not the requested one.
    ASSERT_TRUE(Guarda(r, P("actual.rte"), error)) << error.c_str();
    error.Vacia();
    EXPECT_FALSE(Guarda(r, P("b.kml"), error));
    EXPECT_EQ(std::string(error.c_str()), "Unknown file format: " + P("actual.rte"));
    EXPECT_STREQ(r.Nombre().c_str(), P("actual.rte").c_str());
    // GPX is written by the GPX route document.
    EXPECT_TRUE(Guarda(r, P("c.gpx"), error)) << error.c_str();
    EXPECT_STREQ(r.Nombre().c_str(), P("c.gpx").c_str());
}

TEST_F(RouteFiles, DamagedFilesGiveAnErrorAndLeaveTheRouteAsItWas) {
    // Each text breaks one thing: no R line, a word for the colour, a W with too few fields, a p
    // with a bad latitude or altitude, a file ending inside a coordinate, no content, and bytes
    // that are not text.
    const struct {
        const char* nombre;
        const char* texto;
    } casos[] = {
        {"sin_r", "G  WGS 84\r\nW  A A 41.1 2.1 27-MAR-62 00:00:00 -9999.0 \r\n"},
        {"mala_r", "G  WGS 84\r\nR  verde,x,3,0\r\nW  A A 41.1 2.1 27-MAR-62 00:00:00 -9999.0 \r\n"},
        {"mal_w", "G  WGS 84\r\nR  0,x,3,0\r\nW  A 41.1\r\n"},
        {"mal_p", "G  WGS 84\r\nR  0,x,3,0\r\nW  A A 41.1 2.1 27-MAR-62 00:00:00 -9999.0 \r\np  A 2.1 x 1.0\r\n"},
        {"mala_altura",
         "G  WGS 84\r\nR  0,x,3,0\r\nW  A A 41.1 2.1 27-MAR-62 00:00:00 -9999.0 \r\np  A 2.1 41 alto\r\n"},
        {"cortado", "G  WGS 84\r\nR  0,x,3,0\r\nW  A A 41."},
        {"vacio", ""},
        {"binario", "\x01\x02\xff\xfe\x00garbage"},
    };
    for (const auto& c : casos) {
        const std::string ruta = P(std::string(c.nombre) + ".rte");
        Spit(ruta, c.texto);
        // A fresh filled route for each case, so that damage done by one read can't show up in the
        // next. The name is set apart from the file's path to reveal a read that renames before it
        // fails.
        TRuta r;
        Llena(r);
        r.SetNombre(TStringNomFitx("antes.rte"));
        DString error;
        EXPECT_FALSE(Lee(r, ruta, error)) << c.nombre;
        EXPECT_GT(error.strlen(), 0) << c.nombre;
        EXPECT_EQ(r.Count(), 3) << c.nombre;
        EXPECT_STREQ(r.At(0)->GetSubString(TBaliza::kNombre).c_str(), "Uno") << c.nombre;
        EXPECT_NE(r.Forma_Tramo(0), nullptr) << c.nombre;
        EXPECT_STREQ(r.Nombre().c_str(), "antes.rte") << c.nombre;
    }
}

TEST_F(RouteFiles, AFailedSaveKeepsTheOldFileAndTheName) {
    TRuta r;
    Llena(r);
    DString error;
    const std::string ruta = P("guardada.rte");
    ASSERT_TRUE(Guarda(r, ruta, error)) << error.c_str();
    const std::string antes = Slurp(ruta);
    // A folder that does not exist (a read-only one would not stop a test run as root).
    const std::string carpeta = P("no/hay");
    TRuta otra;
    Llena(otra);
    otra.SetNombre(TStringNomFitx("previo.rte"));
    EXPECT_FALSE(Guarda(otra, carpeta + "/nueva.rte", error));
    EXPECT_GT(error.strlen(), 0);
    EXPECT_STREQ(otra.Nombre().c_str(), "previo.rte");
    EXPECT_FALSE(std::filesystem::exists(carpeta + "/nueva.rte"));
    // A save stopped half way leaves the old file whole and the name as it was.
    TMonitorProc padre;
    TMonitorProcHijo monitor(&padre, 1);
    // The parent is cancelled before the save starts, and the save is given only the child, so the
    // stop has to reach it through the parent.
    padre.Cancelar();
    otra.SetNombre(TStringNomFitx("previo.rte"));
    EXPECT_FALSE(otra.GravateComo(TStringNomFitx(ruta.c_str()), error, &monitor, ""));
    EXPECT_STREQ(otra.Nombre().c_str(), "previo.rte");
    // Comparing all the bytes would reveal a file truncated or partly rewritten by the stopped
    // save.
    EXPECT_EQ(Slurp(ruta), antes);
}

} // namespace
