// Tests of the polyline element: its stream form (also damaged and lying streams), copies, hints and
// validity, the planar cache, positions and headings along the line, stretches, rings, containment,
// joins, the signed area against GeographicLib's Planimeter, and point location.
#include "model/elements/polyline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/memory_file.h"
#include "engine/geodesy/datum_table.h"
#include "geodesy/projection.h"
#include "geodesy/units.h"

namespace {

constexpr double kPi = 3.14159265358979;
// Metres per degree of longitude on the equator (great circle of 6378137 m), near enough for placing
// test points.
constexpr double kMetrosGrado = 111319.49;

// Longitude comes first. Equal arguments give points that compare equal, which the tests use to
// check that a point was left alone.
TPuntoCoord P(double lon, double lat, float alt = 0.0f) {
    TPuntoCoord p;
    p.De_Doubles(lon, lat);
    p.altitude = alt;
    return p;
}

// Degrees of a point x metres east and y metres north of (0, 0).
TPuntoCoord M(double x, double y, float alt = 0.0f) {
    // Both axes share one scale, which holds only close to (0, 0): 1000 m becomes about 0.00898
    // degrees either way.
    return P(x / kMetrosGrado, y / kMetrosGrado, alt);
}

// The difference of two bearings, in (-pi, pi].
double Giro(double a, double b) {
    // The remainder folds the turn at north: 6.28 against 0 gives about -0.003, so a heading just
    // west of north passes a plain tolerance.
    return std::remainder(a - b, 2 * kPi);
}

// Assigning puntos directly does not touch the bounding rectangle, so it has to be recomputed
// after the points are in.
void Pon(TPolilineaCoords& l, std::initializer_list<TPuntoCoord> pts) {
    l.puntos.assign(pts.begin(), pts.end());
    l.Calcula_Rect();
}

// A transverse Mercator on the meridian of 0 degrees, registered in the stock projections.
uint16_t CodigoTM() {
    // Tests that need a plane use this code, because 0 means no projection: Proyecta refuses it
    // and a search with it works in degrees.
    TProyeccion p;
    p.Crea_TM(0.0);
    return p.GetCodigo();
}

class Polilinea : public ::testing::Test {
protected:
    // A derived fixture that overrides SetUp has to call this one itself, as Localizacion does.
    void SetUp() override { Carga_Tabla_Datums(); }
};

// ---- Stream ---------------------------------------------------------------------------------------------

std::string Graba(const TPolilineaCoords& l, int version, bool geografico) {
    TFicheroZVKdatos f(TFicheroZVK::kEscribe | TFicheroZVK::kBinario, 1000);
    // The version decides the size of a point, so it must be on the stream before anything is
    // written.
    f.version = version;
    // EXPECT rather than ASSERT, since the fatal form cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(l.Graba_Stream(f, geografico));
    int32_t n = 0;
    uint8_t* d = f.Vacia_Retornando_Ptr(n);
    // The length is passed explicitly because the binary form contains zero bytes, where a copy of
    // a C string would stop.
    return std::string(reinterpret_cast<const char*>(d), size_t(n));
}

// Version and geografico must match those used for writing, as both change the bytes per point.
// The result is returned rather than checked here, so that the damaged streams can expect a
// failure.
bool Lee(TPolilineaCoords& l, const std::string& bytes, int version, bool geografico) {
    TFicheroZVKdatos f(TFicheroZVK::kLee | TFicheroZVK::kBinario, bytes.data(), int32_t(bytes.size()));
    f.version = version;
    return l.Lee_Stream(f, geografico);
}

TEST_F(Polilinea, StreamRoundTripWithExtraWordOnlyForSourceKind2FromVersion21) {
    struct Caso {
        uint8_t origen;
        int version;
        bool geografico;
        size_t bytes_punto;
    };
    // Source kind 2 adds 4 bytes to each point from version 21 on: 24 becomes 28 in the geographic
    // form and 22 becomes 26 in the other. Version 20 is the last one without them.
    const Caso casos[] = {
        {0, 21, true, 24}, {2, 21, true, 28}, {2, 20, true, 24}, {2, 30, false, 26}, {1, 25, false, 22}};
    for (const Caso& c : casos) {
        TPolilineaCoords l;
        l.tipo = TPolilineaCoords::kCerrada;
        l.tipo_origen = c.origen;
        Pon(l, {P(2.25, 41.5, 120.0f), P(2.5, 41.75, 130.0f), P(-3.125, 40.0625, 0.0f)});
        const std::string b = Graba(l, c.version, c.geografico);
        // Eight header bytes come before the points, so the second case takes 8 + 3 * 28 = 92
        // bytes.
        ASSERT_EQ(b.size(), 8 + 3 * c.bytes_punto) << int(c.origen) << " " << c.version;
        TPolilineaCoords r;
        // The reader is told the source kind beforehand, because the extra word of each point
        // depends on it.
        r.tipo_origen = c.origen;
        ASSERT_TRUE(Lee(r, b, c.version, c.geografico)) << int(c.origen) << " " << c.version << " " << c.geografico;
        EXPECT_EQ(r.tipo, TPolilineaCoords::kCerrada);
        ASSERT_EQ(r.puntos.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            // A millionth of a degree is about 11 cm on the ground.
            EXPECT_NEAR(r.puntos[i].Longitud(), l.puntos[i].Longitud(), 1e-6);
            EXPECT_NEAR(r.puntos[i].Latitud(), l.puntos[i].Latitud(), 1e-6);
            EXPECT_NEAR(r.puntos[i].altitude, l.puntos[i].altitude, 0.01);
        }
        // Nothing here computes the rectangle of r, so reading must have filled it.
        EXPECT_TRUE(r.rect.Rellenado());
    }
}

TEST_F(Polilinea, DamagedStreamsFailAndLeaveTheElementAsItWas) {
    TPolilineaCoords fuente;
    Pon(fuente, {P(1, 1), P(2, 2), P(3, 1)});
    const std::string bueno = Graba(fuente, 21, true);

    // The count sits in bytes 4 to 7 of the header. Each call changes a copy, so bueno stays whole
    // for the other cases.
    auto con_cuenta = [&](int32_t n) {
        std::string b = bueno;
        std::memcpy(&b[4], &n, 4); // little-endian host
        return b;
    };
    std::string nan = bueno;
    const double q = std::numeric_limits<double>::quiet_NaN();
    // The header and one 24-byte point put this at byte 32. The stream keeps its full 80 bytes and
    // a true count, so only a look at the values can refuse it.
    std::memcpy(&nan[8 + 24], &q, 8); // longitude of the second point
    // The sound stream has 72 bytes of points. A count of 4 asks for 96, and a count of 1000000000
    // asks for 24000000000, which no longer fits in 32 bits.
    const std::pair<const char*, std::string> casos[] = {
        {"count far beyond the bytes", con_cuenta(1000000000)},
        {"count one too many", con_cuenta(4)},
        {"negative count", con_cuenta(-1)},
        {"cut inside a point", bueno.substr(0, bueno.size() - 5)},
        {"cut inside the header", bueno.substr(0, 6)},
        {"NaN coordinate", nan},
    };
    for (const auto& [nombre, bytes] : casos) {
        // The element starts with points unlike those in the stream, so a read that stored
        // anything before failing would show.
        TPolilineaCoords l;
        l.tipo = TPolilineaCoords::kArea;
        Pon(l, {P(10, 10), P(11, 11)});
        EXPECT_FALSE(Lee(l, bytes, 21, true)) << nombre;
        EXPECT_EQ(l.tipo, TPolilineaCoords::kArea) << nombre;
        ASSERT_EQ(l.puntos.size(), 2u) << nombre;
        EXPECT_EQ(l.puntos[1], P(11, 11)) << nombre;
    }
}

// ---- Element --------------------------------------------------------------------------------------------

TEST_F(Polilinea, ValidaLooksAtTheFirstSixPointsAndWantsThree) {
    struct Caso {
        int puntos;
        int no_puesto; // index of an unset point, -1 none
        bool valida;
        bool mensaje;
    };
    // The message is written only for an unset point among the first six; too few points fail
    // silently. With 8 points, index 6 is the seventh and goes unnoticed, while index 5 is the
    // sixth and is caught.
    const Caso casos[] = {{2, -1, false, false}, {3, -1, true, false}, {5, 3, false, true},
                          {8, 6, true, false},   {8, 5, false, true},  {0, -1, false, false}};
    for (const Caso& c : casos) {
        TPolilineaCoords l;
        // The first point is P(0, 0), so zero coordinates must count as set; only a default-built
        // point is unset.
        for (int i = 0; i < c.puntos; ++i)
            l.puntos.push_back(i == c.no_puesto ? TPuntoCoord() : P(i, i));
        DString msg("untouched");
        EXPECT_EQ(l.Valida(msg), c.valida) << c.puntos << " " << c.no_puesto;
        EXPECT_STREQ(msg.c_str(), c.mensaje ? "Error in Coordinates" : "untouched");
    }
}

TEST_F(Polilinea, CopiaTramoBackwardsKeepsPointsButCopiesAttributes) {
    TPolilineaCoords otra, l;
    Pon(otra, {P(0, 0), P(1, 0), P(2, 0), P(3, 0), P(4, 0), P(5, 0), P(6, 0)});
    otra.tipo = TPolilineaCoords::kCerrada;
    otra.SetNombre("Border");
    otra.id_propietario = 77;
    Pon(l, {P(9, 9), P(8, 8)});
    // Projecting first gives the line a planar cache, without which the last check of this test
    // would prove nothing.
    ASSERT_TRUE(l.Proyecta(CodigoTM(), false));
    // From 5 to 2 there is no stretch to take, so the two old points stay, yet type, name and
    // owner come from otra and the cache is dropped.
    l.Copia_Tramo(otra, 5, 2);
    ASSERT_EQ(l.puntos.size(), 2u);
    EXPECT_EQ(l.puntos[0], P(9, 9));
    EXPECT_EQ(l.tipo, TPolilineaCoords::kCerrada);
    EXPECT_STREQ(l.Nombre().c_str(), "Border");
    EXPECT_EQ(l.id_propietario, 77);
    EXPECT_TRUE(l.planos.empty());
}

TEST_F(Polilinea, CopiaTramoKeepsOnlyThePartSizesTheStretchCanCarry) {
    TPolilineaCoords otra;
    for (int i = 0; i < 10; ++i)
        otra.puntos.push_back(P(i, i % 2));
    // The parts of 3 and 7 cover the ten points exactly.
    otra.Crea_Partes(TPartesPolilinea::kDadas);
    otra.Partes()->Anyade(3);
    otra.Partes()->Anyade(7);
    TPolilineaCoords l;
    // Both ends count, so 2 to 6 is five points. The part of 3 fits; adding the 7 would make 10,
    // so it is left out.
    l.Copia_Tramo(otra, 2, 6); // 5 points
    ASSERT_NE(l.Partes(), nullptr);
    ASSERT_EQ(l.Partes()->Count(), 1);
    EXPECT_EQ((*l.Partes())[0], 3);
    TPolilineaCoords corta;
    // When not even the first size fits, no part list is made at all, rather than an empty one.
    corta.Copia_Tramo(otra, 0, 1); // no size fits in 2 points
    EXPECT_EQ(corta.Partes(), nullptr);
    TPolilineaCoords entera;
    entera.Copia(otra);
    ASSERT_NE(entera.Partes(), nullptr);
    EXPECT_EQ(entera.Partes()->Suma(), 10);
}

TEST_F(Polilinea, CopiaKeepsTheTargetStyleWhenTheSourceHasNone) {
    TPolilineaCoords otra, l;
    Pon(otra, {P(0, 0), P(1, 1)});
    l.Crea_Estilo();
    l.Estilo()->ancho_pixels = 7;
    // The source has no style yet, so the target's 7 must survive the copy.
    l.Copia(otra);
    ASSERT_NE(l.Estilo(), nullptr);
    EXPECT_EQ(l.Estilo()->ancho_pixels, 7);
    otra.Crea_Estilo();
    otra.Estilo()->ancho_pixels = 3;
    // Now the source has a style and its 3 replaces the 7.
    l.Copia(otra);
    EXPECT_EQ(l.Estilo()->ancho_pixels, 3);
}

TEST_F(Polilinea, HintsAndNamesShowTheSeparators) {
    TPolilineaCoords l;
    // The bar separates the pieces of a name, and the hint shows each piece on its own line.
    l.SetNombre("A|B");
    l.Crea_Estilo();
    l.Estilo()->elevacion = 500.0f;
    THintElementoParams h;
    l.Hint_Elemento(h);
    // The altitude is converted with the same unit calls the user's settings go through, so the
    // expected text holds whatever unit is chosen. The cast to int drops the decimals.
    DString esperado("A\r\nB\r\n  ");
    esperado << int(Unidades().Convierte_a_Usuario(500.0, MAG_ALTURA)) << " "
             << Unidades().Nombre_Unidad_Mag(MAG_ALTURA);
    EXPECT_STREQ(h.texto.c_str(), esperado.c_str());

    TPolilineaCoords m; // no style and no points: no altitude to show
    // The piece between the bars is only a blank and must not give a line of its own.
    m.SetNombre("A| |B");
    // h still carries the first hint, so the text has to be replaced, not added to.
    m.Hint_Elemento(h);
    EXPECT_STREQ(h.texto.c_str(), "A\r\nB");
    DString nombre;
    // The short name is the part before the first bar.
    m.Nom__Elemento(nombre);
    EXPECT_STREQ(nombre.c_str(), "A");
}

TEST_F(Polilinea, AltitudTakesTheStyleElevationAboveMinus9998) {
    TPolilineaCoords l;
    // With neither style nor points the answer is -9999, the value for no altitude.
    EXPECT_EQ(l.Altitud(), -9999.0);
    Pon(l, {P(0, 0, 42.0f), P(1, 1)});
    l.Crea_Estilo();
    EXPECT_EQ(l.Altitud(), 42.0); // -9999: none
    // The limit is strict: -9997.5 is taken from the style, while -9998 itself falls back to the
    // first point's 42. These values are exact in a float, so they can be compared for equality.
    l.Estilo()->elevacion = -9997.5f;
    EXPECT_EQ(l.Altitud(), -9997.5);
    l.Estilo()->elevacion = -9998.0f;
    EXPECT_EQ(l.Altitud(), 42.0);
    l.Estilo()->elevacion = -9998.5f;
    EXPECT_EQ(l.Altitud(), 42.0);
}

// ---- Planar cache ---------------------------------------------------------------------------------------

TEST_F(Polilinea, ProyectaReusesItsCacheUnlessForced) {
    TPolilineaCoords l;
    Pon(l, {M(0, 0), M(1000, 0), M(1000, 1000)});
    const uint16_t tm = CodigoTM();
    ASSERT_TRUE(l.Proyecta(tm, false));
    EXPECT_NEAR(l.longitud, 2000.0f, 4.0f);
    const vector2Df antes = l.planos[1];
    // A false value planted in the cache tells reuse from recomputing: it survives the plain call
    // and disappears with the forced one.
    l.planos[1] = vector2Df(-5.0f, -5.0f);
    ASSERT_TRUE(l.Proyecta(tm, false));
    EXPECT_EQ(l.planos[1].x, -5.0f);
    ASSERT_TRUE(l.Proyecta(tm, true));
    EXPECT_EQ(l.planos[1].x, antes.x);
    EXPECT_NEAR(l.planos[1].x - l.planos[0].x, 1000.0f, 1.0f);
    // Code 0 is refused even though a valid cache for another projection is present.
    EXPECT_FALSE(l.Proyecta(0, false));
}

TEST_F(Polilinea, ProyectaReplacesImplausiblePointsInTheCacheOnly) {
    TPolilineaCoords l;
    // Latitude 95 lies beyond the pole. Its planar place is taken from the usable point beside it,
    // so the line gets no wild corner.
    Pon(l, {P(0.001, 0.001), P(0.002, 95.0), P(0.003, 0.001)});
    const uint16_t tm = CodigoTM();
    ASSERT_TRUE(l.Proyecta(tm, false));
    // Compared with a point built the same way rather than with 95.0, so that any rounding in
    // storing cancels out.
    EXPECT_DOUBLE_EQ(l.puntos[1].Latitud(), P(0.002, 95.0).Latitud()); // the user's point is kept
    EXPECT_EQ(l.planos[1].x, l.planos[0].x);
    EXPECT_EQ(l.planos[1].y, l.planos[0].y);

    TPolilineaCoords m;
    // Here the bad point is the first, with none before it to borrow from, so it takes the planar
    // place of the next one.
    Pon(m, {P(250.0, 0.0), P(0.002, 0.001), P(0.003, 0.001)});
    ASSERT_TRUE(m.Proyecta(tm, false));
    EXPECT_DOUBLE_EQ(m.puntos[0].Longitud(), P(250.0, 0.0).Longitud());
    EXPECT_EQ(m.planos[0].x, m.planos[1].x);
}

TEST_F(Polilinea, ProjectionFailingForEveryPointLeavesTheElementAlone) {
    TPolilineaCoords l;
    l.puntos.assign(3, TPuntoCoord()); // unset points, none usable
    const uint16_t tm = CodigoTM();
    EXPECT_FALSE(l.Proyecta(tm, false));
    EXPECT_TRUE(l.planos.empty());
    // The failure is remembered, which is what lets the second call return at once.
    EXPECT_EQ(l.proyeccion_fallida, 1);
    EXPECT_FALSE(l.Proyecta(tm, false)); // at once, until the cache is cleared
    EXPECT_FALSE(l.puntos[0].Rellenado());
    // A search needs the planar points, so it must report nothing found instead of reading the
    // empty cache.
    TBusquedaPosicion b;
    b.proyeccion = tm;
    b.flags = 0x3;
    EXPECT_FALSE(l.Localiza_XY(vector2D(0, 0), b));
}

// ---- Positions and headings -----------------------------------------------------------------------------

TEST_F(Polilinea, PuntoAFraccionInterpolatesFromTheSmallestFraction) {
    TPolilineaCoords l;
    Pon(l, {M(0, 0, 10.0f), M(1000, 0), M(2000, 0)});
    TPuntoCoord out;
    // On this 2000 m line the fraction is 0.018 m, too small to interpolate, so the first point
    // comes back whole, altitude included. The 0.000011 below is 0.022 m and does move the point.
    ASSERT_TRUE(l.Punto_A_Fraccion(0.000009f, out));
    EXPECT_EQ(out, l.puntos[0]);
    EXPECT_EQ(out.altitude, 10.0f);
    ASSERT_TRUE(l.Punto_A_Fraccion(0.000011f, out));
    EXPECT_NE(out, l.puntos[0]);
    EXPECT_NEAR(out.Longitud() * kMetrosGrado, 0.022, 0.03); // a few 9 mm steps of the words
    // Three quarters of 2000 m is 1500 m, halfway along the second leg.
    ASSERT_TRUE(l.Punto_A_Fraccion(0.75f, out));
    EXPECT_NEAR(out.Longitud() * kMetrosGrado, 1500.0, 1.0);
    TPolilineaCoords vacia;
    EXPECT_FALSE(vacia.Punto_A_Fraccion(0.5f, out));
}

TEST_F(Polilinea, HeadingAtADistanceIsSmoothedOverHalfLegs) {
    TPolilineaCoords l;
    // North 1000 m, then east 1000 m.
    Pon(l, {M(0, 0), M(0, 1000), M(1000, 1000)});
    TPuntoCoord out;
    float rumbo = 0.0f;
    const TPuntoCoord nada;
    // Counting back from the line's own measured length puts the target 750 m before the end,
    // however long the method finds the first leg. That is 1250 m from the start, 250 m into the
    // east leg.
    ASSERT_TRUE(l.Punto_Rumbo_A_Distancia(l.Calcula_Longitud(false) - 750.0f, out, rumbo, nada, nada));
    // A quarter along the east leg: 3/4 of east plus 1/4 of north.
    EXPECT_NEAR(rumbo, 0.75 * kPi / 2, 0.01);
    EXPECT_NEAR(out.Longitud() * kMetrosGrado, 250.0, 1.5);
    const float antes = rumbo;
    // The distance is past the end of the 2000 m line, so the call fails and must leave the
    // bearing untouched.
    EXPECT_FALSE(l.Punto_Rumbo_A_Distancia(5000.0f, out, rumbo, nada, nada));
    EXPECT_EQ(rumbo, antes);
}

TEST_F(Polilinea, EndBearingOverOneLegAndNoneWithinHalfAMetre) {
    TPolilineaCoords l;
    Pon(l, {M(0, 0), M(0, 500), M(100, 500)}); // last 100 m due east
    // The flag picks the end: true the last leg, false the first. Both are longer than the 30 m
    // asked for, so a single leg decides the bearing.
    EXPECT_NEAR(l.Rumbo_Extremo(true, 30.0f), kPi / 2, 0.01);
    // Giro is needed because a northward bearing may come out just below a full turn.
    EXPECT_NEAR(Giro(l.Rumbo_Extremo(false, 30.0f), 0.0), 0.0, 0.01);
    TPolilineaCoords corta;
    // The two legs measure about 0.22 and 0.14 m, together less than half a metre, so the result
    // is exactly 0.
    Pon(corta, {M(0, 0), M(0.2, 0.1), M(0.3, 0.2)});
    EXPECT_EQ(corta.Rumbo_Extremo(true, 30.0f), 0.0f);
}

TEST_F(Polilinea, ExtraeTramoInsideOneLegIsEmptyAndAcrossVerticesInterpolates) {
    TPolilineaCoords l;
    Pon(l, {M(0, 0), M(1000, 0), M(2000, 0)});
    TPolilineaCoords dentro;
    // Both distances fall before the vertex at 1000 m, so no vertex lies between them and no
    // points come out.
    l.Extrae_Tramo(dentro, 100.0f, 400.0f);
    EXPECT_TRUE(dentro.puntos.empty());
    TPolilineaCoords cruza;
    // The stretch holds an interpolated start, the vertex at 1000 m and an interpolated end.
    l.Extrae_Tramo(cruza, 500.0f, 1500.0f);
    ASSERT_EQ(cruza.puntos.size(), 3u);
    // Distances on the sphere of the great-circle method: within 0.2 % of these.
    EXPECT_NEAR(cruza.puntos[0].Longitud() * kMetrosGrado, 500.0, 1.0);
    EXPECT_NEAR(cruza.puntos[2].Longitud() * kMetrosGrado, 1500.0, 3.0);
}

TEST_F(Polilinea, ZeroLengthLegsCauseNoHarm) {
    TPolilineaCoords l;
    // Repeated points give legs of length zero at the start, where the walk begins, and at the
    // end. Dividing by such a length would spread NaN through the results.
    Pon(l, {M(0, 0), M(0, 0), M(500, 0), M(500, 0), M(500, 0)});
    TPuntoCoord out;
    float rumbo = 0.0f;
    EXPECT_TRUE(l.Punto_A_Fraccion(0.5f, out));
    EXPECT_TRUE(l.Punto_Rumbo_A_Distancia(0.0f, out, rumbo, out, out));
    TPolilineaCoords t;
    // The stretch is the whole line, and the repeated points are kept, not merged.
    l.Extrae_Tramo(t, 0.0f, 500.0f);
    EXPECT_EQ(t.puntos.size(), 5u);
    l.Densifica(100.0);
    EXPECT_GT(l.puntos.size(), 5u);
    TBusquedaPosicion b;
    b.proyeccion = CodigoTM();
    // Bit 0x2 searches the legs and 0x8 asks for progress and bearing, which both involve the
    // leg's length.
    b.flags = 0x2 | 0x8;
    b.radio = 50.0f;
    EXPECT_TRUE(l.Localiza_Punto(M(250, 3), b));
}

// ---- Rings, area, containment, joins --------------------------------------------------------------------

TEST_F(Polilinea, TwoClosedRingsGiveTwoParts) {
    TPolilineaCoords l;
    l.tipo = TPolilineaCoords::kArea;
    // A ring ends where its first point comes back: at index 4 for the first, at index 9 for the
    // second.
    Pon(l, {P(0, 0), P(1, 0), P(1, 1), P(0, 1), P(0, 0), P(5, 5), P(6, 5), P(6, 6), P(5, 6), P(5, 5)});
    l.Calcula_Partes();
    ASSERT_NE(l.Partes(), nullptr);
    ASSERT_EQ(l.Partes()->Count(), 2);
    EXPECT_EQ((*l.Partes())[0], 5);
    EXPECT_EQ((*l.Partes())[1], 5);
    // A single ring needs no part list, so none is made.
    TPolilineaCoords una;
    una.tipo = TPolilineaCoords::kArea;
    Pon(una, {P(0, 0), P(1, 0), P(1, 1), P(0, 1), P(0, 0)});
    una.Calcula_Partes();
    EXPECT_EQ(una.Partes(), nullptr);
}

TEST_F(Polilinea, AreaOfAKilometreSquareAgreesWithPlanimeter) {
    // Planimeter (GeographicLib 2.1.2) on the same corners, counter-clockwise:
    //   printf "45 0\n45 0.0127\n45.009 0.0127\n45.009 0\n" | Planimeter  ->  4 4002.926409 1001463.4
    TPolilineaCoords l;
    Pon(l, {P(0, 45), P(0.0127, 45), P(0.0127, 45.009), P(0, 45.009)});
    ASSERT_TRUE(l.Proyecta(CodigoTM(), false));
    const double area = l.Calcula_Area();
    // Area is signed, clockwise positive, which is why the figure below is compared with its sign
    // turned.
    EXPECT_LT(area, 0.0); // counter-clockwise
    // The tolerance is 0.1 % of the area.
    EXPECT_NEAR(-area, 1001463.4, 1001.4);
    l.Calcula_Orientacion();
    EXPECT_EQ(l.orientacion, TPolilineaCoords::kAntihorario);
    // Turning the ring reverses the point order, so the last corner becomes the first.
    l.Fija_Orientacion(TPolilineaCoords::kHorario);
    EXPECT_EQ(l.puntos[0], P(0, 45.009));
}

TEST_F(Polilinea, ContienePuntoIsFalseOnTheRectangleEdge) {
    TPolilineaCoords l;
    // This square fills its own rectangle, so a point on its side is also on the rectangle's edge
    // and counts as outside.
    Pon(l, {P(0, 0), P(2, 0), P(2, 2), P(0, 2), P(0, 0)});
    EXPECT_TRUE(l.Contiene_Punto(P(1, 1)));
    EXPECT_FALSE(l.Contiene_Punto(P(1, 0)));
    EXPECT_FALSE(l.Contiene_Punto(P(0, 1)));
    EXPECT_FALSE(l.Contiene_Punto(P(3, 1)));
    // An open outline closes itself.
    TPolilineaCoords abierta;
    // The closing side runs from (1, 2) back to (0, 0). At latitude 1.5 it is at longitude 0.75,
    // so (0.2, 1.5) is outside the outline although inside the rectangle.
    Pon(abierta, {P(0, 0), P(2, 0), P(1, 2)});
    EXPECT_TRUE(abierta.Contiene_Punto(P(1, 0.5)));
    EXPECT_FALSE(abierta.Contiene_Punto(P(0.2, 1.5)));
}

TEST_F(Polilinea, UnePolilineasJoinsInTheContinuingOrientation) {
    // The joined line is read through q afterwards, so the first line of the list must be the one
    // that grows and stays.
    auto* q = new TPolilineaCoords;
    auto* a = new TPolilineaCoords; // starts at q's end
    auto* b = new TPolilineaCoords; // starts at q's start, going away
    auto* c = new TPolilineaCoords; // ends at the far end, reversed
    Pon(*q, {P(0, 0), P(1, 0)});
    Pon(*a, {P(1, 0), P(2, 0)});
    Pon(*b, {P(0, 0), P(-1, 0)});
    Pon(*c, {P(3, 0), P(2, 0)});
    VectorP<TPolilineaCoords> lista(4, 4, true);
    lista.Inserta(q);
    lista.Inserta(a);
    lista.Inserta(b);
    lista.Inserta(c);
    // From 0, 1 the line grows behind with a to 0, 1, 2. Then b is turned and put in front as -1,
    // 0, and c is turned and adds only its 3.
    Une_Polilineas(lista);
    std::vector<double> lon;
    // Rounding removes the small error of the stored degrees, so whole numbers can be compared
    // exactly.
    for (const TPuntoCoord& p : q->puntos)
        lon.push_back(std::round(p.Longitud()));
    // Lines put in front keep their joining point; lines put behind drop it.
    EXPECT_EQ(lon, (std::vector<double>{-1, 0, 0, 1, 2, 3}));
}

// ---- Point location -------------------------------------------------------------------------------------

class Localizacion : public Polilinea {
protected:
    void SetUp() override {
        Polilinea::SetUp();
        tm = CodigoTM();
        // East 200 m, then north 200 m.
        Pon(l, {M(0, 0, 10.0f), M(200, 0, 20.0f), M(200, 200, 30.0f)});
    }
    // Every search starts from the fixture's projection and a 10 m radius; tests change single
    // fields afterwards.
    TBusquedaPosicion Busqueda(uint32_t flags, float radio = 10.0f) {
        TBusquedaPosicion b;
        b.proyeccion = tm;
        b.flags = flags;
        b.radio = radio;
        return b;
    }
    uint16_t tm = 0;
    TPolilineaCoords l;
};

TEST_F(Localizacion, NegativeRadiusIsTenMetresOrItsDegrees) {
    // Any negative radius asks for the default; its size does not matter, as -1 and -3 show.
    TBusquedaPosicion b = Busqueda(0x1, -1.0f);
    b.Prepara_Radio();
    EXPECT_FLOAT_EQ(b.radio, 10.0f);
    EXPECT_FLOAT_EQ(b.radio2, 100.0f);
    TBusquedaPosicion g = Busqueda(0x1, -3.0f);
    // Without projection the plane is in degrees, so the 10 m become about 0.0000881 degrees.
    g.proyeccion = 0;
    g.Prepara_Radio();
    EXPECT_NEAR(g.radio, 10.0 * 180.0 / (kPi * 6500000.0), 1e-10);
}

TEST_F(Localizacion, VertexFoundThenReplacedByACloserLeg) {
    // 3 m west of the corner and 1 m north of the first leg: the corner lies 3.2 m away.
    const TPuntoCoord q = M(197, 1);
    TBusquedaPosicion v = Busqueda(0x1 | 0x4);
    ASSERT_TRUE(l.Localiza_Punto(q, v));
    EXPECT_EQ(v.vertice, 1);
    EXPECT_EQ(v.tramo, -1);
    EXPECT_EQ(v.punto, l.puntos[1]);
    // The leg passes 1 m away and beats the vertex at 3.2 m, so the vertex index is reset to -1: a
    // result names one or the other.
    TBusquedaPosicion t = Busqueda(0x1 | 0x2 | 0x8);
    ASSERT_TRUE(l.Localiza_Punto(q, t));
    EXPECT_EQ(t.vertice, -1);
    EXPECT_EQ(t.tramo, 0);
    EXPECT_NEAR(t.progreso, 197.0f, 1.0f);
    // The altitude is the mean of the leg's ends, (10 + 20) / 2, not the value at 197 m, which
    // would be near 19.9.
    EXPECT_NEAR(t.punto.altitude, 15.0f, 0.01f);
    EXPECT_NEAR(t.punto.Latitud() * kMetrosGrado, 0.0, 0.2);
}

TEST_F(Localizacion, TiesGoToTheLowerIndex) {
    TPolilineaCoords s;
    Pon(s, {M(0, 0), M(20, 0)});
    // The midpoint is taken from the planar points, so they must exist first. The sum is done in
    // double so that float rounding does not favour one end.
    ASSERT_TRUE(s.Proyecta(tm, false));
    // Exactly halfway between the two vertices in the plane.
    const vector2D medio((double(s.planos[0].x) + s.planos[1].x) / 2, (double(s.planos[0].y) + s.planos[1].y) / 2);
    // Each vertex is about 10 m away, so a radius of 15 reaches both and only the order decides.
    TBusquedaPosicion b = Busqueda(0x1, 15.0f);
    b.Prepara_Radio();
    ASSERT_TRUE(s.Localiza_XY(medio, b));
    EXPECT_EQ(b.vertice, 0);
}

TEST_F(Localizacion, NothingBeyondTheLastLegButItsEndVertex) {
    const TPuntoCoord q = M(200, 205); // 5 m past the end, on the extension
    TBusquedaPosicion t = Busqueda(0x2);
    // An old leg number must not survive a search that finds nothing.
    t.tramo = 99;
    EXPECT_FALSE(l.Localiza_Punto(q, t));
    EXPECT_EQ(t.tramo, -1);
    EXPECT_EQ(t.vertice, -1);
    TBusquedaPosicion v = Busqueda(0x1 | 0x2);
    // The foot of the perpendicular falls outside the last leg, so only the end vertex, 5 m away,
    // can be found.
    ASSERT_TRUE(l.Localiza_Punto(q, v));
    EXPECT_EQ(v.vertice, 2);
}

TEST_F(Localizacion, Bit4TestsLegsOnlyWithoutAVertex) {
    // The vertex is 3.2 m away and within the radius, so the legs are not tried, although one
    // passes at 1 m.
    TBusquedaPosicion cerca = Busqueda(0x1 | 0x10);
    ASSERT_TRUE(l.Localiza_Punto(M(197, 1), cerca));
    EXPECT_EQ(cerca.vertice, 1);
    EXPECT_EQ(cerca.tramo, -1);
    TBusquedaPosicion lejos = Busqueda(0x1 | 0x10);
    // The nearest vertices are about 100 m away, far beyond the 10 m radius, so the legs get their
    // turn.
    ASSERT_TRUE(l.Localiza_Punto(M(100, 2), lejos));
    EXPECT_EQ(lejos.vertice, -1);
    EXPECT_EQ(lejos.tramo, 0);
    EXPECT_NEAR(lejos.rumbo, kPi / 2, 0.01); // bit 4 also computes the bearing
}

TEST_F(Localizacion, LookAheadTakesTheBearingFurtherOn) {
    TBusquedaPosicion b = Busqueda(0x2 | 0x8);
    // One metre on from 180 m is still on the first leg.
    b.anticipacion = 1.0f;
    ASSERT_TRUE(l.Localiza_Punto(M(180, 1), b));
    EXPECT_NEAR(b.rumbo, kPi / 2, 0.01); // the found leg, due east
    TBusquedaPosicion c = Busqueda(0x2 | 0x8);
    c.anticipacion = 50.0f;
    ASSERT_TRUE(l.Localiza_Punto(M(180, 1), c));
    // 230 m in straight line from the start is reached on the northward leg.
    EXPECT_NEAR(Giro(c.rumbo, 0.0), 0.0, 0.01);
}

TEST_F(Localizacion, VertexWithoutLegHasNoBearing) {
    TBusquedaPosicion b = Busqueda(0x1 | 0x4);
    b.anticipacion = 0.0f;
    ASSERT_TRUE(l.Localiza_Punto(M(1, 1), b));
    EXPECT_EQ(b.vertice, 0);
    // -1 marks a missing bearing, since 0 would read as due north.
    EXPECT_EQ(b.rumbo, -1.0f);
}

TEST_F(Localizacion, ClosingLegHasTheProgressAndBearingOfTheLegBackToTheStart) {
    TPolilineaCoords anillo;
    anillo.tipo = TPolilineaCoords::kCerrada;
    // The start is not repeated at the end; the closed type alone supplies the fourth leg.
    Pon(anillo, {M(0, 0), M(200, 0), M(200, 200), M(0, 200)});
    TBusquedaPosicion b = Busqueda(0x2 | 0x8);
    ASSERT_TRUE(anillo.Localiza_Punto(M(1, 100), b)); // beside the leg from (0, 200) back to (0, 0)
    // The closing leg is numbered by the count of points, 4, not by the next leg index, 3.
    EXPECT_EQ(b.tramo, 4);
    // Three full legs of 200 m, plus 100 m down the closing leg.
    EXPECT_NEAR(b.progreso, 600.0f + 100.0f, 1.5f);
    EXPECT_NEAR(b.rumbo, kPi, 0.01); // due south
    EXPECT_NEAR(b.punto.Longitud() * kMetrosGrado, 0.0, 0.2);
}

TEST_F(Localizacion, DegreesPlaneWithoutProjection) {
    TBusquedaPosicion b = Busqueda(0x2 | 0x8);
    b.proyeccion = 0;
    ASSERT_TRUE(l.Localiza_Punto(M(100, 2), b));
    EXPECT_EQ(b.tramo, 0);
    // Progress stays in metres even when the plane is in degrees.
    EXPECT_NEAR(b.progreso, 100.0f, 0.5f);
}

// The painting (the interface thread) and the live position's search (the receiver's thread) read a route
// under read blocks at once, and each makes the line's planar points and distances when it needs them: the
// painting in the map's projection, the search by its own. Neither may free what the other is reading.
TEST_F(Localizacion, APaintingAndASearchAtOnceShareTheLinesCaches) {
    TPolilineaCoords largo;
    std::vector<TPuntoCoord> puntos;
    // A zigzag of legs 5 m long in x, with the height alternating between 0 and 3 m.
    for (int i = 0; i < 2000; ++i)
        puntos.push_back(M(5.0 * i, (i % 2) * 3.0));
    largo.puntos = puntos;
    largo.Calcula_Rect();
    std::atomic<bool> fin{false};
    std::thread pintura([&] {
        while (!fin) {
            // Forcing makes the painter rebuild the planar points on every pass, so they keep
            // being replaced while the search reads.
            largo.Proyecta(tm, true);
            largo.Calcula_Distancias(tm);
        }
    });
    // Hits are counted and checked after the join. An ASSERT in the loop would return with the
    // thread still joinable, and destroying it then ends the program.
    int encontradas = 0;
    for (int k = 0; k < 300; ++k) {
        TBusquedaPosicion b = Busqueda(0x2 | TBusquedaPosicion::kPunto | TBusquedaPosicion::kProgreso, 20.0f);
        // The search works in degrees while the painter uses tm, so the two keep asking for
        // different planar points.
        b.proyeccion = 0;
        // The target is at the middle of leg k, where the zigzag is 1.5 m high, so it lies about
        // half a metre off the line and must be found.
        if (largo.Localiza_Punto(M(5.0 * (k % 1999) + 2.5, 1.0), b)) ++encontradas;
        (void)largo.Distancia_Entre(0, int(puntos.size()) - 1);
    }
    // The flag must be set before the join, or the painter would never leave its loop.
    fin = true;
    pintura.join();
    EXPECT_EQ(encontradas, 300);
}

} // namespace
