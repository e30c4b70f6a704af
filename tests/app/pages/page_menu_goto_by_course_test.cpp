// The course and distance page over the map pages' application: which inputs enable "ok", the point against
// GeographicLib's direct geodesic on the sphere (tests/data/geodesy/course_distance.txt, made by
// make_course_distance.py with GeodSolve), the start at the selected route's last point, the bearing from
// the data field and from the map point chooser, each mode's result and the inputs that make no point.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/elements/text_box.h"
#include "app/pages/places/page_menu_choose_with_map.h"
#include "app/pages/places/page_menu_goto_by_course.h"
#include "tests/app/pages/place_pick_fixture.h"
#include "tests/test_support/fixture_table.h"
#include "tracks/route.h"
#include "waypoints/waypoint.h"

namespace {

using placetest::R;

// One point word is 180/2^30 degree (about 1.7e-7): the end point is held in words, so it agrees with the
// exact answer to a word and a little.
constexpr double kToleranciaGrados = 2.5e-7;

// Opens the page in one of its two modes, types a bearing and a distance, sends "ok" and checks
// what the page leaves behind: its closing flag, result and geocode, and the actions and courses
// recorded in R(). The start position and the selected element are also set through R(), so a test
// has to set them before "ok".
class CourseAndDistance : public placetest::PlacePick {
protected:
    TPageMenuGotoByCourseAndDistance* Open(int mode) {
        return PlacePick::Open<TPageMenuGotoByCourseAndDistance>("TPageMenuGotoByCourseAndDistance", {int64_t(mode)});
    }
    // Types the two fields as the user does (each edit raises "refresh").
    static void Type(TPageMenuGotoByCourseAndDistance* p, const char* bearing, const char* distance) {
        // Both texts are in place before the one "refresh", so the page judges the pair together
        // and not a new bearing beside an old distance.
        for (auto [e, t] : {std::pair{p->txtBearing, bearing}, std::pair{p->txtDistance, distance}}) {
            auto* caja = dynamic_cast<TPDAUIEngineElementTextBox*>(e);
            // A failed ASSERT returns from Type only; the calling test goes on with whatever the
            // fields hold.
            ASSERT_NE(caja, nullptr);
            caja->SetValue(DString(t), 0, false);
        }
        Send(p, "refresh");
    }
    // Compares longitudes across the 180 degree meridian: 179.9999999 and -179.9999999 differ by
    // 359.9999998, which remainder turns into -0.0000002, so the result is 0.0000002.
    static double Diferencia(double a, double b) { return std::fabs(std::remainder(a - b, 360.0)); }
};

TEST_F(CourseAndDistance, OkOnlyForBearingsFromZeroTo359AndDistancesFromOneMetre) {
    // "123°" shows that a trailing degree sign is accepted. "1e99" passes too, so it is not read
    // as a power of ten, which would be far above 359, while the long row of digits is refused.
    // The last pair shows that a distance of 10^12 is still accepted.
    const struct {
        const char* bearing;
        const char* distance;
        bool valid;
    } casos[] = {{"0", "1", true},    {"359", "1", true},   {"123°", "10", true},        {"360", "1", false},
                 {"-1", "5", false},  {"", "5", false},     {"10", "0", false},          {"10", "", false},
                 {"10", "-3", false}, {"1e99", "10", true}, {"9999999999", "10", false}, {"45", "1000000000000", true}};
    for (const auto& c : casos) {
        TPageMenuGotoByCourseAndDistance* p = Open(1);
        ASSERT_NE(p, nullptr);
        ASSERT_NE(p->barOk, nullptr);
        EXPECT_FALSE(p->barOk->enabled);
        Type(p, c.bearing, c.distance);
        EXPECT_EQ(bool(p->barOk->enabled), c.valid) << c.bearing << " / " << c.distance;
        // "ok" is sent for the refused pairs as well: the command has to reject them itself and
        // not rely on the disabled button.
        Send(p, "ok");
        EXPECT_EQ(bool(p->closing), c.valid) << c.bearing << " / " << c.distance;
        if (c.valid) {
            EXPECT_EQ(p->result, 1);
            EXPECT_TRUE(p->resultGeocode.coord.Rellenado()) << c.bearing << " / " << c.distance;
        }
        // A refused "ok" leaves the page open, so it is closed here before the marked pages are
        // removed and the next case opens its own.
        engine->ClosePagesAbove(0, nullptr);
        engine->CloseMarkedPages(false);
    }
    EXPECT_TRUE(R().acciones.empty());
}

TEST_F(CourseAndDistance, PointAgreesWithGeodSolveOnTheSphere) {
    const auto lineas = test_support::ReadTable("geodesy/course_distance.txt");
    ASSERT_FALSE(lineas.empty());
    // Columns 0 and 1 hold the start as longitude, latitude, in the order De_Doubles takes them; 2
    // and 3 are the bearing and distance typed; 4 and 5 are the expected end, this time latitude
    // first.
    for (const auto& l : lineas) {
        R().posicion = TPuntoCoord();
        R().posicion.De_Doubles(l.Number(0), l.Number(1));
        TPageMenuGotoByCourseAndDistance* p = Open(1);
        ASSERT_NE(p, nullptr);
        Type(p, l.fields[2].c_str(), l.fields[3].c_str());
        Send(p, "ok");
        ASSERT_TRUE(p->closing) << l.text;
        // The course went in radians, rounded to single precision.
        ASSERT_FALSE(R().cursos.empty());
        // The comparison is exact, so the expected value has to repeat the multiplication in float
        // and widen it afterwards; a product worked out in double would differ in its low digits.
        EXPECT_EQ(R().cursos.back(), double(float(std::stoi(l.fields[2])) * 0.017453292f));
        const TPuntoCoord& fin = p->resultGeocode.coord;
        EXPECT_NEAR(fin.Latitud(), l.Number(4), kToleranciaGrados) << l.text;
        // Longitude goes through Diferencia because a course may cross the 180 degree meridian;
        // latitude has no such jump.
        EXPECT_LE(Diferencia(fin.Longitud(), l.Number(5)), kToleranciaGrados) << l.text;
        engine->CloseMarkedPages(false);
    }
}

TEST_F(CourseAndDistance, ModeZeroNavigatesToThePointAndCloses) {
    TPageMenuGotoByCourseAndDistance* p = Open(0);
    ASSERT_NE(p, nullptr);
    Type(p, "90", "1000");
    Send(p, "ok");
    EXPECT_TRUE(p->closing);
    EXPECT_EQ(p->result, 1);
    ASSERT_EQ(R().acciones.size(), 1u);
    EXPECT_EQ(R().acciones[0], "navigate");
    const TPuntoCoord& fin = R().entregados[0].coord;
    ASSERT_TRUE(fin.Rellenado());
    // A course of 90 degrees raises the longitude and almost keeps the latitude. The great circle
    // leaves the parallel by well under a metre in 1000 m at middle latitudes, while 1e-4 degree
    // is about 11 m.
    EXPECT_GT(fin.Longitud(), R().posicion.Longitud());
    EXPECT_NEAR(fin.Latitud(), R().posicion.Latitud(), 1e-4);
    // The result geocode is for openers of mode 1 only.
    EXPECT_FALSE(p->resultGeocode.coord.Rellenado());
}

TEST_F(CourseAndDistance, StartsFromTheLastPointOfTheSelectedRoute) {
    TRuta ruta;
    TPuntoCoord a, b;
    a.De_Doubles(7.40, 43.72);
    b.De_Doubles(7.41, 43.75);
    ruta.Anyade_Punto_Ruta(ruta.Nuevo_Punto(a, "a"));
    TBaliza* ultimo = ruta.Nuevo_Punto(b, "b");
    ruta.Anyade_Punto_Ruta(ultimo);
    TRuta vacia;
    TPuntoCoord esperado;
    TPuntoCoord desdeAqui;
    // The expected points come from the same interface function, so this test checks the choice of
    // the start and not the geodesy, which the table test covers.
    App().engineInterface.GetPointByCourseAndDistance(b, esperado, double(float(0) * 0.017453292f), 500.0);
    App().engineInterface.GetPointByCourseAndDistance(R().posicion, desdeAqui, 0.0, 500.0);
    // The second case selects the first point of the route, a, yet expects the start at b: a route
    // point stands for its whole route. An empty route has no last point and falls back to the
    // current position, as does no selection.
    const struct {
        TElementoGPS* selected;
        const TPuntoCoord* start;
        const char* what;
    } casos[] = {{&ruta, &esperado, "route"},
                 {ruta.At(0), &esperado, "route point"},
                 {&vacia, &desdeAqui, "empty route"},
                 {nullptr, &desdeAqui, "nothing"}};
    for (const auto& c : casos) {
        R().seleccionado = c.selected;
        TPageMenuGotoByCourseAndDistance* p = Open(1);
        ASSERT_NE(p, nullptr);
        Type(p, "0", "500");
        Send(p, "ok");
        ASSERT_TRUE(p->closing) << c.what;
        EXPECT_EQ(p->resultGeocode.coord, *c.start) << c.what;
        engine->CloseMarkedPages(false);
    }
    // ruta and vacia are locals, so no pointer to them may outlive this test. The last case
    // already leaves null here; the line keeps that true if the cases are reordered.
    R().seleccionado = nullptr;
}

TEST_F(CourseAndDistance, WithoutAStartPositionItSaysSoAndStays) {
    // Two kinds of unusable latitude: NaN, for which ordered comparisons are false, and 1e300,
    // which is finite but far outside the range of a latitude.
    for (double lat : {std::nan(""), 1e300}) {
        R().posicion = TPuntoCoord();
        R().posicion.De_Doubles(7.4, lat);
        TPageMenuGotoByCourseAndDistance* p = Open(0);
        ASSERT_NE(p, nullptr);
        Type(p, "10", "100");
        // Counted after the page is open, so one page more after "ok" is the message and not the
        // page itself.
        const int antes = engine->pages.Count();
        Send(p, "ok");
        EXPECT_FALSE(p->closing);
        EXPECT_TRUE(R().acciones.empty());
        EXPECT_EQ(engine->pages.Count(), antes + 1);
        engine->ClosePagesAbove(0, nullptr);
        engine->CloseMarkedPages(false);
    }
}

TEST_F(CourseAndDistance, CurrentBearingComesFromTheDataFieldText) {
    mapa.Numero(47, 123.0, "123°");
    TPageMenuGotoByCourseAndDistance* p = Open(1);
    ASSERT_NE(p, nullptr);
    Type(p, "", "250");
    EXPECT_FALSE(p->barOk->enabled);
    Send(p, "setCurrentBearing");
    EXPECT_EQ(std::string(dynamic_cast<TPDAUIEngineElementTextBox*>(p->txtBearing)->value.c_str()), "123°");
    EXPECT_EQ(p->Bearing(), 123);
    // The test sends no "refresh" after the command, so setting the bearing has to update the
    // button by itself.
    EXPECT_TRUE(p->barOk->enabled);
}

TEST_F(CourseAndDistance, BearingFromTheMapChooserFillsTheFieldOnlyWhenItIsAccepted) {
    TPageMenuGotoByCourseAndDistance* p = Open(1);
    ASSERT_NE(p, nullptr);
    Type(p, "7", "250");
    // "cancel" goes first, while the field still holds the typed 7; after "ok" it holds 211, and
    // an untouched field could no longer be told from a refilled one.
    for (const char* salida : {"cancel", "ok"}) {
        mapa.Numero(47, 211.7);
        Send(p, "setBearingByMap");
        auto* chooser = dynamic_cast<TPageMenuChooseWithMap*>(engine->TopPage());
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(chooser->mode, TPageMenuChooseWithMap::kModoRumbo);
        EXPECT_EQ(mapa.estado, 24);
        Send(chooser, salida);
        engine->CloseMarkedPages(false);
        EXPECT_EQ(engine->TopPage(), p);
        // State 24 lasts while the chooser is open; both ways out have to put the map back to 0.
        EXPECT_EQ(mapa.estado, 0);
        // 211.7 gives 211 and not 212: the fraction is cut off, not rounded.
        EXPECT_EQ(p->Bearing(), std::string(salida) == "ok" ? 211 : 7) << salida;
        EXPECT_TRUE(p->barOk->enabled);
    }
}

} // namespace
