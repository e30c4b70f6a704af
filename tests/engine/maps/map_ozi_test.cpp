// Tests of OziExplorer .MAP files read as map calibrations: the file check, the pixel scale factor,
// empty and unusable point slots, grid points, border corners, the refit of a poor latitude/longitude
// calibration in UTM, and the image found beside the map file.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "base/program_language.h"
#include "engine/geodesy/datum_table.h"
#include "maps/map.h"
#include "test_support/temp_folder.h"

namespace {

using test_support::Spit;
using test_support::TempFolderTest;

// One "Point" line: pixel, latitude and longitude in degrees (empty text leaves the slot empty).
std::string Punto(int i, const std::string& x, const std::string& y, const std::string& lat, const std::string& lon) {
    // The widths in the format only pad and never cut. An empty text therefore becomes a field of
    // blanks, while "44" becomes "  44". Minutes are fixed at 0.0 and the hemispheres at N and E,
    // so a point built here lies on a whole degree north of the equator and east of Greenwich.
    char b[256];
    std::snprintf(b, sizeof b, "Point%02d,xy,%5s,%5s,in, deg,%4s,0.0,N,%4s,0.0,E, grid,   ,           ,           ,N",
                  i, x.c_str(), y.c_str(), lat.c_str(), lon.c_str());
    return b;
}

// Builds the text of a whole map file. The defaults give a valid WGS 84 latitude/longitude map, so
// a test replaces only the part it is about. Each line in extra has to bring its own CRLF.
std::string Ozi(const std::vector<std::string>& puntos, const std::string& linea6 = "Reserved 1",
                const std::string& proyeccion = "Latitude/Longitude", const std::string& extra = "",
                const std::string& imagen = "a.png",
                const std::string& linea1 = "OziExplorer Map Data File Version 2.2") {
    std::string s = linea1 + "\r\nTitle\r\n" + imagen +
                    "\r\n1 ,Map Code,\r\nWGS 84,WGS 84,   0.0000,   0.0000,WGS 84\r\n" + linea6 +
                    "\r\nReserved 2\r\nMagnetic Variation,,,E\r\nMap Projection," + proyeccion +
                    ",PolyCal,No,AutoCalOnly,No,BSBUseWPX,No\r\n";
    for (const std::string& p : puntos)
        s += p + "\r\n";
    s += "Projection Setup,,,,,,,,,,\r\n" + extra;
    return s;
}

class MapOzi : public TempFolderTest {
protected:
    void SetUp() override { Carga_Tabla_Datums(); }
    // Writes the text into the temporary folder and reads it back from there, returning the
    // reader's own result and message. A nombre with a subfolder moves the map file, which the
    // image lookup test depends on.
    bool Lee(TMapa& m, const std::string& texto, DString& error, const char* nombre = "m.map") {
        Spit(P(nombre), texto);
        return m.Lee_OziMap(TStringNomFitx(P(nombre).c_str()), error);
    }
};

// Opposite corners of a square of 1000 pixels over longitudes 7 to 8 and latitudes 43 to 44. Two
// points are the fewest the reader accepts.
const std::vector<std::string> kDos = {Punto(1, "0", "0", "44", "7"), Punto(2, "1000", "1000", "43", "8")};

TEST_F(MapOzi, AFileWithoutTheSignatureIsRefused) {
    TMapa m;
    DString error;
    EXPECT_FALSE(Lee(m, Ozi(kDos, "Reserved 1", "Latitude/Longitude", "", "a.png", "Some Map File"), error));
    EXPECT_STREQ(error.c_str(), "This .MAP seems not to be an OziExplorer map file");
    // No file named none.map is written. The error string still holds the signature message, so
    // the next check also shows that it is replaced.
    TMapa n;
    EXPECT_FALSE(n.Lee_OziMap(TStringNomFitx(P("none.map").c_str()), error));
    EXPECT_STREQ(error.c_str(), "Map file not found.");
}

TEST_F(MapOzi, TheScaleFactorDividesEveryPixelPosition) {
    struct Caso {
        const char* linea6;
        float escala;
    } casos[] = {{"MSF,2", 2.0f}, {"MSF,0.001", 1.0f}, {"Reserved 1", 1.0f}};
    for (const Caso& c : casos) {
        TMapa m;
        DString error;
        const std::vector<std::string> puntos = {Punto(1, "0", "0", "44", "7"), Punto(2, "2000", "1600", "43", "8")};
        // The border corner and the image size are given in the same unscaled pixels as the
        // points. With a factor of 2, the 2000 x 1600 picture must come out as 1000 x 800 and the
        // corner's x as 1000.
        ASSERT_TRUE(Lee(
            m,
            Ozi(puntos, c.linea6, "Latitude/Longitude", "MMPXY,1,2000,0\r\nIWH,Map Image Width/Height,2000,1600\r\n"),
            error))
            << c.linea6 << ": " << error.c_str();
        EXPECT_FLOAT_EQ(m.puntos[1].pixel_x, 2000.0f / c.escala) << c.linea6;
        EXPECT_FLOAT_EQ(m.puntos[1].pixel_y, 1600.0f / c.escala) << c.linea6;
        EXPECT_EQ(m.ancho, int(2000 / c.escala)) << c.linea6;
        EXPECT_EQ(m.alto, int(1600 / c.escala)) << c.linea6;
        ASSERT_EQ(m.borde_pixels.size(), 1u);
        EXPECT_EQ(m.borde_pixels[0].x, 2000.0 / c.escala);
    }
}

TEST_F(MapOzi, EmptyAndOffTheEarthPointSlotsAreSkipped) {
    std::vector<std::string> puntos;
    // Slots 4 and 17 are usable, slot 20 has a latitude of 95 degrees, beyond the pole, and the
    // others are blank. The gaps must neither end the reading nor leave entries behind, so slot 17
    // becomes puntos[1].
    for (int i = 1; i <= 30; ++i)
        puntos.push_back(i == 4    ? Punto(i, "0", "0", "44", "7")
                         : i == 17 ? Punto(i, "1000", "1000", "43", "8")
                         : i == 20 ? Punto(i, "500", "500", "95", "7")
                                   : Punto(i, "", "", "", ""));
    TMapa m;
    DString error;
    ASSERT_TRUE(Lee(m, Ozi(puntos), error)) << error.c_str();
    ASSERT_EQ(m.puntos.size(), 2u);
    EXPECT_EQ(m.puntos[1].pixel_x, 1000.0f);

    TMapa uno;
    EXPECT_FALSE(Lee(uno, Ozi({Punto(1, "0", "0", "44", "7")}), error));
    EXPECT_STREQ(error.c_str(), "Error: Could not read 2 calibration points.");
}

TEST_F(MapOzi, AGridPointNeedsAZoneAboveZero) {
    // The degree fields stay empty here, so the grid reference is the only position the point
    // offers.
    auto rejilla = [](int i, const char* x, const char* y, const char* zona, const char* e, const char* n) {
        char b[256];
        std::snprintf(b, sizeof b, "Point%02d,xy,%s,%s,in, deg,,,N,,,E, grid,%s,%s,%s,N", i, x, y, zona, e, n);
        return std::string(b);
    };
    const std::string utm = "(UTM) Universal Transverse Mercator";
    TMapa m;
    DString error;
    const bool ok = Lee(
        m,
        Ozi({rejilla(1, "0", "0", "32", "370000", "4850000"), rejilla(2, "1000", "1000", "32", "380000", "4840000")},
            "Reserved 1", utm),
        error);
    ASSERT_TRUE(ok) << error.c_str();
    EXPECT_EQ(m.puntos[0].coord.zone, 32);

    // Only the first point has zone 0. Dropping it leaves one point, which gives the same message
    // as a file with too few points.
    TMapa sin_zona;
    EXPECT_FALSE(
        Lee(sin_zona,
            Ozi({rejilla(1, "0", "0", "0", "370000", "4850000"), rejilla(2, "1000", "1000", "32", "380000", "4840000")},
                "Reserved 1", utm),
            error));
    EXPECT_STREQ(error.c_str(), "Error: Could not read 2 calibration points.");
}

TEST_F(MapOzi, FourBorderCornersMakeTheBorderAndThreeLeaveIt) {
    // MMPLL lines put the longitude before the latitude, the reverse of the point lines. The
    // corners run clockwise from the north-west.
    const std::string tres = "MMPLL,1,7.0,44.0\r\nMMPLL,2,8.0,44.0\r\nMMPLL,3,8.0,43.0\r\n";
    TMapa a;
    DString error;
    ASSERT_TRUE(Lee(a, Ozi(kDos, "Reserved 1", "Latitude/Longitude", tres + "MMPLL,4,7.0,43.0\r\n"), error));
    EXPECT_EQ(a.borde_coords.puntos.size(), 4u);
    // Three corners are not an error: the map still opens, only without a border.
    TMapa b;
    ASSERT_TRUE(Lee(b, Ozi(kDos, "Reserved 1", "Latitude/Longitude", tres), error));
    EXPECT_TRUE(b.borde_coords.puntos.empty());
}

TEST_F(MapOzi, APoorLatLongCalibrationIsFittedAgainInUTM) {
    TMapa m;
    DString error;
    // The first three points fix a plane fit that puts pixel (0, 1000) at latitude 43. The fourth
    // says 42, so no first-order fit in degrees can meet all four.
    const std::vector<std::string> puntos = {Punto(1, "0", "0", "44", "7"), Punto(2, "1000", "1000", "43", "8"),
                                             Punto(3, "1000", "0", "44", "8"), Punto(4, "0", "1000", "42", "7")};
    ASSERT_TRUE(Lee(m, Ozi(puntos), error)) << error.c_str();
    EXPECT_EQ(m.proyeccion.GetTipo(), kProyUTM);

    TMapa bueno;
    // With 43 in the fourth point, longitude is 7 + x / 1000 and latitude 44 - y / 1000 at all
    // four. The error is then practically zero and the projection must stay as the file gives it.
    const std::vector<std::string> exactos = {Punto(1, "0", "0", "44", "7"), Punto(2, "1000", "1000", "43", "8"),
                                              Punto(3, "1000", "0", "44", "8"), Punto(4, "0", "1000", "43", "7")};
    ASSERT_TRUE(Lee(bueno, Ozi(exactos), error)) << error.c_str();
    EXPECT_EQ(bueno.proyeccion.GetTipo(), kProyLatLon);
    EXPECT_LT(bueno.error_medio, 1e-6);
}

TEST_F(MapOzi, AnImageOnAnotherDriveIsOpenedFromTheMapsFolder) {
    // The content is not a picture, so this test covers only how the path is found, not any
    // decoding.
    Spit(P("Storage Card/maps/a.jpg"), "x");
    TMapa m;
    DString error;
    ASSERT_TRUE(
        Lee(m, Ozi(kDos, "Reserved 1", "Latitude/Longitude", "", "D:\\Maps\\a.jpg"), error, "Storage Card/maps/m.map"))
        << error.c_str();
    EXPECT_EQ(std::string(m.fichero_bitmap.c_str()), P("Storage Card/maps/a.jpg"));

    // The test writes no b.png, yet the map must open, with the relative name joined to the map's
    // folder.
    TMapa rel;
    ASSERT_TRUE(Lee(rel, Ozi(kDos, "Reserved 1", "Latitude/Longitude", "", "b.png"), error, "sub/m.map"));
    EXPECT_EQ(std::string(rel.fichero_bitmap.c_str()), P("sub/b.png"));
}

TEST_F(MapOzi, UnknownDatumAndProjectionAreRefused) {
    TMapa m;
    DString error;
    std::string t = Ozi(kDos);
    t.replace(t.find("WGS 84,WGS 84"), 6, "Nowhere");
    EXPECT_FALSE(Lee(m, t, error));
    // The start of the message comes from the language table, so the expected text is built from
    // the same entry.
    EXPECT_EQ(std::string(error.c_str()), std::string(IdiomaGPS().gps[56].c_str()) + "Nowhere");
    TMapa n;
    EXPECT_FALSE(Lee(n, Ozi(kDos, "Reserved 1", "Moon Projection"), error));
    EXPECT_STREQ(error.c_str(), "Error reading MAP file: projection not compatible with Orvan-GPS: Moon Projection");
}

} // namespace

namespace {

// ---- Agreement with GDAL and PROJ (tests/data/maps/make_fixtures.sh) ----

std::vector<std::array<double, 2>> Pares(const std::string& fichero) {
    // Reads numbers two at a time up to the first text that is not a number. A last number without
    // a partner is dropped.
    std::vector<std::array<double, 2>> r;
    std::istringstream in(test_support::Slurp(std::string(ORVAN_TEST_DATA) + "/maps/" + fichero));
    double a, b;
    while (in >> a >> b)
        r.push_back({a, b});
    return r;
}

// The numbers of a gdalinfo line that starts with the key, in the order written.
std::vector<double> Numeros(const std::string& fichero, const std::string& clave, int lineas = 1) {
    const std::string t = test_support::Slurp(std::string(ORVAN_TEST_DATA) + "/maps/" + fichero);
    std::vector<double> r;
    size_t p = t.find(clave);
    // A missing key gives an empty list, which the callers catch by checking the count before they
    // index it.
    if (p == std::string::npos) return r;
    std::istringstream in(t.substr(p + clave.size()));
    std::string linea;
    for (int i = 0; i < lineas && std::getline(in, linea); ++i) {
        // A blank line does not use up the count, since --i cancels the loop's ++i. The loop still
        // ends because getline fails at the end of the text. When the values begin below the key,
        // the empty rest of the key's own line is passed over and lineas = 2 reads the two lines
        // after it.
        if (linea.empty()) {
            --i;
            continue;
        }
        // Turns "(7.5,43.5)" into " 7.5 43.5 ", which the stream can read number by number.
        // Reading a line stops at its first word that is not a number.
        for (char& c : linea)
            if (c == '(' || c == ')' || c == ',' || c == '=') c = ' ';
        std::istringstream n(linea);
        double v;
        while (n >> v)
            r.push_back(v);
    }
    return r;
}

class MapOziGdal : public ::testing::Test {
protected:
    void SetUp() override { Carga_Tabla_Datums(); }
    // Returns void because the ASSERT macros leave the function with a plain return.
    void Abre(TMapa& m, const char* fichero) {
        DString error;
        ASSERT_TRUE(m.Lee_OziMap(TStringNomFitx((std::string(ORVAN_TEST_DATA) + "/maps/" + fichero).c_str()), error))
            << error.c_str();
        ASSERT_EQ(m.ancho, 96);
        ASSERT_EQ(m.alto, 60);
        ASSERT_EQ(m.puntos.size(), 4u);
    }
};

TEST_F(MapOziGdal, ALatLongMapConvertsPixelsAsGdalsFirstOrderFit) {
    TMapa m;
    Abre(m, "monaco_ll.map");
    EXPECT_EQ(m.proyeccion.GetTipo(), kProyLatLon);
    EXPECT_EQ(m.borde_coords.puntos.size(), 4u);
    // GDAL found the points one affine transform: its origin and pixel size are the map's.
    const std::vector<double> origen = Numeros("monaco_ll.gdalinfo.txt", "Origin =");
    const std::vector<double> paso = Numeros("monaco_ll.gdalinfo.txt", "Pixel Size =");
    ASSERT_EQ(origen.size(), 2u);
    ASSERT_EQ(paso.size(), 2u);
    TPuntoCoordE c0, c1;
    // Pixels (0, 0) and (1, 1) are enough because the fit has no rotation: x depends only on the
    // column and y only on the row, so their difference is one pixel size on each axis.
    ASSERT_TRUE(m.Pixel_A_Coord(0, 0, c0, m.datum));
    ASSERT_TRUE(m.Pixel_A_Coord(1, 1, c1, m.datum));
    EXPECT_NEAR(c0.x, origen[0], 1e-9);
    EXPECT_NEAR(c0.y, origen[1], 1e-9);
    EXPECT_NEAR(c1.x - c0.x, paso[0], 1e-12);
    EXPECT_NEAR(c1.y - c0.y, paso[1], 1e-12);

    const auto pixeles = Pares("pixels.txt");
    const auto esperados = Pares("ll_expected.txt");
    // Both sizes are checked first because the loop indexes the expected values with the pixel
    // index.
    ASSERT_EQ(pixeles.size(), 1000u);
    ASSERT_EQ(esperados.size(), 1000u);
    for (size_t i = 0; i < pixeles.size(); ++i) {
        TPuntoCoordE c;
        ASSERT_TRUE(m.Pixel_A_Coord(pixeles[i][0], pixeles[i][1], c, m.datum));
        // 1e-7 degrees of latitude is about a centimetre on the ground.
        EXPECT_NEAR(c.x, esperados[i][0], 1e-7) << i;
        EXPECT_NEAR(c.y, esperados[i][1], 1e-7) << i;
    }
}

TEST_F(MapOziGdal, AUtmMapConvertsPixelsAsGdalsFitAndProjWithinACentimetre) {
    TMapa m;
    Abre(m, "monaco_utm.map");
    EXPECT_EQ(m.proyeccion.GetTipo(), kProyUTM);
    // The first element holds the zone as a number, not as a digit character, hence the conversion
    // to int below.
    char zona[2] = {0, 0};
    m.proyeccion.GetZona(zona);
    EXPECT_EQ(int(zona[0]), 32);
    // GDAL's own first-order fit of the points: easting and northing of pixel (0, 0) and their steps.
    const std::vector<double> gt = Numeros("monaco_utm.gdalinfo.txt", "GeoTransform =", 2);
    ASSERT_EQ(gt.size(), 6u);
    double xy[2];
    // Compares the fit in projected metres, before any conversion to degrees, so a failure here
    // points at the fit and one only in the loop below at the projection. In GDAL's order, gt[0]
    // is the easting and gt[3] the northing of the origin.
    ASSERT_TRUE(m.Pixel_A_Proyectado(0, 0, xy));
    EXPECT_NEAR(xy[0], gt[0], 0.01);
    EXPECT_NEAR(xy[1], gt[3], 0.01);

    const auto pixeles = Pares("pixels.txt");
    const auto esperados = Pares("utm_expected.txt");
    ASSERT_EQ(esperados.size(), pixeles.size());
    // Metres in one degree along the equator or a meridian, taking the Earth as a sphere; precise
    // enough to turn tiny differences into lengths.
    const double metros_grado = 111320.0;
    for (size_t i = 0; i < pixeles.size(); ++i) {
        TPuntoCoordE c;
        ASSERT_TRUE(m.Pixel_A_Coord(pixeles[i][0], pixeles[i][1], c, m.datum));
        // A degree of longitude shrinks with the cosine of the latitude. Near 43.7 degrees it is
        // about 80.5 km, so the 0.01 m allowed is about 1.2e-7 degrees here and 9e-8 degrees in
        // latitude.
        EXPECT_NEAR((c.x - esperados[i][0]) * metros_grado * std::cos(c.y * M_PI / 180.0), 0.0, 0.01) << i;
        EXPECT_NEAR((c.y - esperados[i][1]) * metros_grado, 0.0, 0.01) << i;
    }
}

} // namespace
