// The route element: naming of a new route, editing with leg shapes (reverse, exchange, removal), the
// closed FAI task, field values, measures along the route and its profile checked against GeographicLib,
// and the polyline conversions of a route.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/program_language.h"
#include "geodesy/datums.h"
#include "geodesy/geodesy_settings.h"
#include "model/interfaces/alt_server.h"
#include "model/fields/field_lists.h"
#include "model/fields/field_properties.h"
#include "model/elements/polyline.h"
#include "settings/config.h"
#include "test_support/datum_table.h"
#include "test_support/fixture_table.h"
#include "test_support/temp_folder.h"
#include "tracks/route.h"

namespace {

// Builds small routes in memory, edits or measures them, and reads back their points, leg shapes,
// on-road legs and field values. Points are added first; shapes and on-road legs are then attached
// by index, where leg k joins points k and k + 1, and the edits have to keep all of these in step.
// Many routes run along the equator in equal steps of longitude, so expected distances are simple
// multiples. Some tests also depend on global state: the settings, the datum table or the property
// definitions.
TPuntoCoord Lugar(double lon, double lat = 0.0, float alt = -9999.0f) {
    TPuntoCoord p;
    p.De_Doubles(lon, lat);
    // The default of -9999 is the value of a point that has no altitude.
    p.altitude = alt;
    return p;
}

// A route through the points, named as given (p0, p1...).
void Llena(TRuta& r, const std::vector<TPuntoCoord>& puntos) {
    for (size_t i = 0; i < puntos.size(); ++i) {
        std::string nombre = "p" + std::to_string(i);
        // Nuevo_Punto only makes the waypoint; it joins the route with Anyade_Punto_Ruta. The
        // numbered names show afterwards which point went where.
        r.Anyade_Punto_Ruta(r.Nuevo_Punto(puntos[i], nombre.c_str()));
    }
}

std::unique_ptr<TPolilineaCoords> Forma(const std::vector<TPuntoCoord>& puntos) {
    auto f = std::make_unique<TPolilineaCoords>();
    // Only the points are filled in here. The length that a later test reads from a shape is not
    // set by this helper.
    f->puntos = puntos;
    return f;
}

DString Nombre(const TRuta& r, int i) {
    return r.At(i)->GetSubString(TBaliza::kNombre);
}

TEST(RouteElement, ANewRouteIsNamedAfterItsFirstChange) {
    test_support::TempFolder carpeta("route_name");
    DString datos_antes = Config().Data.texto.d_str();
    Config().Data.texto = carpeta.Root().c_str();
    // Parse has to follow every change of the text, also when the old folder is put back at the
    // end, or the parsed form would still hold the earlier folder.
    Config().Data.Parse(true);
    TRuta r;
    EXPECT_EQ(r.Nombre().strlen(), 0);
    r.TeModifique(TeModifiqueParam(0));
    const std::string nombre = r.Nombre().c_str();
    // The word before the number comes from the language table, so the test holds in whatever
    // language is loaded.
    const std::string prefijo = carpeta.Root() + "/" + IdiomaGPS().rutas[17].c_str();
    EXPECT_EQ(nombre.rfind(prefijo, 0), 0u) << nombre;
    EXPECT_EQ(nombre.substr(nombre.size() - 4), ".rte") << nombre;
    // What is left between the prefix and the four characters of .rte must be the number alone.
    const std::string numero = nombre.substr(prefijo.size(), nombre.size() - 4 - prefijo.size());
    ASSERT_FALSE(numero.empty());
    EXPECT_EQ(numero.find_first_not_of("0123456789"), std::string::npos) << nombre;
    // A second change keeps the name.
    r.TeModifique(TeModifiqueParam(0));
    EXPECT_EQ(std::string(r.Nombre().c_str()), nombre);
    Config().Data.texto = datos_antes.c_str();
    Config().Data.Parse(true);
}

TEST(RouteElement, ReversingKeepsEachShapeOnItsPairOfPointsReversed) {
    TRuta r;
    Llena(r, {Lugar(0), Lugar(1), Lugar(2), Lugar(3)});
    r.SetTramoOnRoad(0, Forma({Lugar(0), Lugar(0.5, 0.1), Lugar(1)}), false);
    r.SetTramoOnRoad(2, Forma({Lugar(2), Lugar(2.5, -0.1), Lugar(3)}), false);
    r.SetTramoOnRoad(3, Forma({Lugar(3), Lugar(4)}), false); // on the last point: belongs to no leg
    // Among n points leg k becomes leg n - 2 - k, so of four points leg 0 goes to 2 and leg 2 to
    // 0. Leg 1 stays in place and has no shape. Index 3 would map to -1, so its shape has to
    // disappear.
    r.Invierte();
    ASSERT_EQ(r.Count(), 4);
    EXPECT_STREQ(Nombre(r, 0).c_str(), "p3");
    EXPECT_STREQ(Nombre(r, 3).c_str(), "p0");
    // Leg p3 -> p2 carries the old p2 -> p3 shape reversed; leg p1 -> p0 the old p0 -> p1.
    ASSERT_NE(r.Forma_Tramo(0), nullptr);
    EXPECT_DOUBLE_EQ(r.Forma_Tramo(0)->puntos.front().Longitud(), Lugar(3).Longitud());
    // The two shapes bend to opposite sides, 0.1 and -0.1, so this latitude proves that the right
    // one arrived here.
    EXPECT_DOUBLE_EQ(r.Forma_Tramo(0)->puntos[1].Latitud(), Lugar(2.5, -0.1).Latitud());
    EXPECT_EQ(r.Forma_Tramo(1), nullptr);
    ASSERT_NE(r.Forma_Tramo(2), nullptr);
    EXPECT_DOUBLE_EQ(r.Forma_Tramo(2)->puntos.back().Longitud(), Lugar(0).Longitud());
    EXPECT_EQ(r.Forma_Tramo(3), nullptr);
    EXPECT_TRUE(r.Modificado());
}

TEST(RouteElement, ExchangingPointsReversesTheShapeBetweenNeighboursAndDropsTheTouchingOnes) {
    {
        TRuta r;
        Llena(r, {Lugar(0), Lugar(1), Lugar(2), Lugar(3)});
        for (int k = 0; k < 3; ++k)
            r.SetTramoOnRoad(k, Forma({Lugar(k), Lugar(k + 0.5, 0.1), Lugar(k + 1)}), false);
        // The higher index comes first to show that the order of the arguments does not matter.
        // Legs 0 and 2 now join other points than their shapes were made for, so those shapes
        // cannot stay.
        r.Intercambia_Puntos(2, 1);
        EXPECT_STREQ(Nombre(r, 1).c_str(), "p2");
        EXPECT_STREQ(Nombre(r, 2).c_str(), "p1");
        EXPECT_EQ(r.Forma_Tramo(0), nullptr); // leg into the pair
        ASSERT_NE(r.Forma_Tramo(1), nullptr); // the shape between them, reversed: from p2 to p1
        EXPECT_DOUBLE_EQ(r.Forma_Tramo(1)->puntos.front().Longitud(), Lugar(2).Longitud());
        EXPECT_EQ(r.Forma_Tramo(2), nullptr); // leg out of the pair
    }
    {
        TRuta r;
        Llena(r, {Lugar(0), Lugar(1), Lugar(2), Lugar(3), Lugar(4), Lugar(5)});
        for (int k = 0; k < 5; ++k)
            r.SetTramoOnRoad(k, Forma({Lugar(k), Lugar(k + 1)}), false);
        // Points that are not neighbours touch two legs each: 0 and 1 for point 1, 3 and 4 for
        // point 4. Leg 2 joins p2 and p3, which do not move, so it keeps its shape.
        r.Intercambia_Puntos(1, 4);
        EXPECT_STREQ(Nombre(r, 1).c_str(), "p4");
        EXPECT_STREQ(Nombre(r, 4).c_str(), "p1");
        for (int k : {0, 1, 3, 4})
            EXPECT_EQ(r.Forma_Tramo(k), nullptr) << k;
        EXPECT_NE(r.Forma_Tramo(2), nullptr);
    }
}

TEST(RouteElement, RemovingAnInnerPointMergesItsLegIntoThePreviousOne) {
    TRuta r;
    Llena(r, {Lugar(0), Lugar(1), Lugar(2)});
    r.SetTramoOnRoad(0, Forma({Lugar(0), Lugar(0.5, 0.1), Lugar(1)}), false);
    r.SetTramoOnRoad(1, Forma({Lugar(1), Lugar(1.5, 0.1), Lugar(2)}), false);
    auto tramos = std::make_unique<TTramosOnRoad>();
    // The third and fourth arguments are the distance and the speed, which give the leg's time:
    // 100 / 10 = 10 s.
    tramos->Anyade_Tramo(0, 1, 100.0f, 10.0f, 0, -1);
    tramos->Anyade_Tramo(1, 2, 100.0f, 10.0f, 0, -1);
    tramos->Anyade_Tramo(2, -1, 0.0f, 10.0f, 0, -1);
    r.SetTramosOnRoad(std::move(tramos));
    // The two end points are refused and nothing changes, so index 1 still means p1 in the removal
    // that succeeds.
    EXPECT_FALSE(r.Quita_Punto_Ruta(0));
    EXPECT_FALSE(r.Quita_Punto_Ruta(2));
    EXPECT_TRUE(r.Quita_Punto_Ruta(1));
    ASSERT_EQ(r.Count(), 2);
    EXPECT_STREQ(Nombre(r, 1).c_str(), "p2");
    EXPECT_EQ(r.Forma_Tramo(0)->puntos.size(), 5u); // the joint point once
    ASSERT_EQ(r.Get_Tramos_OnRoad()->Count(), 2);
    // The merged leg adds up both distances and both times: 100 + 100 = 200 m and 10 + 10 = 20 s.
    EXPECT_FLOAT_EQ((*r.Get_Tramos_OnRoad())[0]->distancia, 200.0f);
    EXPECT_FLOAT_EQ((*r.Get_Tramos_OnRoad())[0]->tiempo, 20.0f);
    EXPECT_FALSE(r.UnLoad()); // a route with on-road legs stays loaded
}

TEST(RouteElement, AClosedFaiTaskMovesTheOtherEndAlong) {
    struct Caso {
        int fai;
        int movido;
        bool reflejado;
    };
    for (const Caso c : {Caso{1, 3, true}, Caso{1, 0, true}, Caso{0, 3, false}}) {
        TRuta r;
        Llena(r, {Lugar(0, 0), Lugar(0.1, 0.1), Lugar(0.2, 0), Lugar(0, 0)});
        TValCampo v;
        v.SetInteger(c.fai);
        DString error;
        // The task flag is set through the field interface, the same way for 0 and 1, so the last
        // case differs only in its value.
        r.Modifica_Campo_Global2(TEnumCampo(1207), v, error);
        r.TeModifique(TeModifiqueParam(0)); // the reference point is the first point now
        // The position is written straight into the waypoint, so the route learns of it only
        // through the next TeModifique, which has to find out which end has moved.
        r.At(c.movido)->punto = Lugar(0.05, -0.05);
        r.TeModifique(TeModifiqueParam(0));
        // Points 0 and 3 start at the same place. In a closed task the one that was not touched
        // must follow; without the flag it stays where it was.
        const int otro = c.movido == 0 ? 3 : 0;
        if (c.reflejado)
            EXPECT_EQ(r.At(otro)->punto, Lugar(0.05, -0.05)) << c.movido;
        else
            EXPECT_EQ(r.At(otro)->punto, Lugar(0, 0));
    }
}

TEST(RouteElement, TheFaiFlagGivesTheTaskRadii) {
    TRuta r;
    Llena(r, {Lugar(0), Lugar(1), Lugar(2), Lugar(3), Lugar(4)});
    TValCampo v;
    v.SetInteger(1);
    DString error;
    ASSERT_TRUE(r.Modifica_Campo_Global2(TEnumCampo(1207), v, error));
    // The ends get 2500 m and each inner point 400 m, whatever the number of inner points.
    const float radios[] = {2500.0f, 400.0f, 400.0f, 400.0f, 2500.0f};
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(r.At(i)->Radio(), radios[i]) << i;
    TValCampo f;
    ASSERT_TRUE(r.Retorna_Val_Campo_Global2(TEnumCampo(1207), f, TParamsRetValCampo()));
    EXPECT_STREQ(f.texto.c_str(), "FAI Triangle");
    // The shortest path only has to reach each circle. It saves one radius at either end and two
    // at each inner point, on the way in and on the way out: 5000 + 2400 = 7400 m here.
    EXPECT_NEAR(r.Distancia_Optimizada(), double(r.Longitud_Total()) - 2 * 2500.0 - 3 * 2 * 400.0, 1.0);
}

TEST(RouteElement, TheInverseSlopeOfAPointIsZeroUnderOneMetreOfClimb) {
    TRuta r;
    // Altitudes count in whole metres, cut and not rounded: 100, 100, 101 and 91. The last leg
    // therefore drops 10 m and not 10.9.
    Llena(r, {Lugar(0, 0, 100.0f), Lugar(0.001, 0, 100.9f), Lugar(0.002, 0, 101.9f), Lugar(0.003, 0, 91.0f)});
    struct Caso {
        int punto;
        bool respuesta;
        double valor;
    };
    // All legs span 0.001 degrees on the equator, so the length of the first one, about 111 m,
    // serves for the others.
    const double tramo = r.Distancia_Entre_Puntos(0, 1);
    const Caso casos[] = {
        {0, true, 0.0},           // first point
        {1, true, 0.0},           // 100 -> 100 (truncated)
        {2, true, 0.0},           // 100 -> 101: one metre
        {3, true, tramo / -10.0}, // 101 -> 91
    };
    for (const Caso& c : casos) {
        TValCampo v;
        // A slope of 0 is still an answer: the call returns true for the first point and for a
        // climb of exactly one metre.
        EXPECT_EQ(r.Retorna_Val_Campo_Baliza(c.punto, TEnumCampo(1307), v, TParamsRetValCampo()), c.respuesta);
        EXPECT_NEAR(v.valor, c.valor, 0.01) << c.punto;
    }
    TValCampo v;
    // Here the call itself fails: index 4 equals the number of points, and field 1301 gets no
    // answer at the first point.
    EXPECT_FALSE(r.Retorna_Val_Campo_Baliza(4, TEnumCampo(1307), v, TParamsRetValCampo()));
    EXPECT_FALSE(r.Retorna_Val_Campo_Baliza(0, TEnumCampo(1301), v, TParamsRetValCampo()));
}

TEST(RouteElement, AShapeCountsWhenLongerThanTheStraightLeg) {
    TRuta r;
    Llena(r, {Lugar(0), Lugar(0.01), Lugar(0.02)});
    const double recto = Lugar(0).Distancia(Lugar(0.01), 1);
    // Leg 0 detours north; leg 1 has a shape of one point only, so its stored length is 0.
    r.SetTramoOnRoad(0, Forma({Lugar(0), Lugar(0.005, 0.005), Lugar(0.01)}), false);
    r.SetTramoOnRoad(1, Forma({Lugar(0.01)}), false);
    const double largo = r.Forma_Tramo(0)->longitud;
    // The detour follows the two short sides of a right-angled triangle whose long side is the
    // leg, so it is about 1.41 times as long.
    EXPECT_GT(largo, recto);
    // Lengths are single precision.
    EXPECT_NEAR(r.Distancia_Entre_Puntos(0, 1), largo, 1e-5 * largo);
    EXPECT_NEAR(r.Distancia_Entre_Puntos(1, 2), recto, 1e-4 * recto);
    // The total uses the same choice leg by leg: the shape for leg 0 and the straight distance for
    // leg 1, whose stored length of 0 is not the longer one.
    EXPECT_NEAR(r.Longitud_Total(), largo + recto, 1e-4 * (largo + recto));
}

TEST(RouteElement, ProfileIndexesAndDistancesAgree) {
    TRuta r;
    Llena(r, {Lugar(0), Lugar(0.01), Lugar(0.02)});
    r.SetTramoOnRoad(0, Forma({Lugar(0), Lugar(0.004), Lugar(0.008), Lugar(0.01)}), false);
    // Groups: point 0 with its 4 shape points, point 1, point 2.
    EXPECT_EQ(r.Num_Puntos_Perfil(), 7);
    int posicion = -1, en_grupo = -1;
    // Group 0 takes indexes 0 to 4, the point and its four shape points, so index 5 is point 1
    // itself, at place 0 of its group.
    ASSERT_TRUE(r.Perfil_A_Punto(5, posicion, en_grupo));
    EXPECT_EQ(posicion, 1);
    EXPECT_EQ(en_grupo, 0);
    ASSERT_TRUE(r.Perfil_A_Punto(3, posicion, en_grupo));
    EXPECT_EQ(posicion, 0);
    EXPECT_EQ(en_grupo, 3);
    // Valid indexes end at 6, one less than the number of profile points.
    EXPECT_FALSE(r.Perfil_A_Punto(7, posicion, en_grupo));
    const double grado = Lugar(0).Distancia(Lugar(0.01), 1) / 10.0; // a thousandth of a degree
    EXPECT_FLOAT_EQ(r.Distancia_En_Perfil(0), 0.0f);
    // Single precision sums.
    EXPECT_NEAR(r.Distancia_En_Perfil(3), 8 * grado, 1e-4 * 8 * grado);   // cumulative distance 2 of the shape
    // The last shape point and point 1 share a place, so moving from index 4 to 5 adds no
    // distance.
    EXPECT_NEAR(r.Distancia_En_Perfil(5), 10 * grado, 1e-4 * 10 * grado); // point 1
    EXPECT_NEAR(r.Distancia_En_Perfil(6), 20 * grado, 1e-4 * 20 * grado);
    EXPECT_EQ(r.Indice_Perfil_Por_Distancia(0.0), 0);
    EXPECT_EQ(r.Indice_Perfil_Por_Distancia(5 * grado), 2);  // the first shape point past 5 units: 0.008
    EXPECT_EQ(r.Indice_Perfil_Por_Distancia(15 * grado), 4); // straight leg 1, after leg 0's 4 shape points
    // A distance beyond the end of the route gives the last index and not an error.
    EXPECT_EQ(r.Indice_Perfil_Por_Distancia(1e9), 6);
}

TEST(RouteElement, TheAreaIsTheProjectedPolygonScaledBack) {
    DString error;
    // The corner coordinates below are projected, which needs the datum table.
    ASSERT_TRUE(test_support::LoadDatumTable());
    TRuta r;
    Llena(r, {Lugar(2.0, 41.0), Lugar(2.01, 41.0), Lugar(2.01, 41.01), Lugar(2.0, 41.01)});
    double x[4], y[4];
    for (int i = 0; i < 4; ++i) {
        DString zona;
        ASSERT_TRUE(r.At(i)->punto.Componentes_Sistema(AjustesGeodesia().Sistema(), zona, x[i], y[i]));
    }
    double suma = 0.0;
    for (int j = 0; j < 4; ++j) {
        // This is the corner before j, wrapping round: for j = 0 it is 3, so the first term closes
        // the polygon.
        const int p = (j + 3) % 4;
        // Each edge adds the signed area between itself and the x axis. The corners run
        // anticlockwise, so the sum comes out negative.
        suma += (x[j] - x[p]) * (y[p] + y[j]) * 0.5;
    }
    EXPECT_NEAR(r.Area(), suma * 0.99920016, 1e-6 * std::fabs(suma));
    TValCampo v;
    ASSERT_TRUE(r.Retorna_Val_Campo_Global2(TEnumCampo(1203), v, TParamsRetValCampo()));
    // Area() keeps the sign that the direction of the points gives it, while the field shows the
    // absolute value.
    EXPECT_NEAR(v.valor, std::fabs(suma * 0.99920016), 1e-6 * std::fabs(suma));
}

TEST(RouteElement, LegLengthsAgreeWithGeodSolve) {
    // Great circle on the sphere: within 0.5 % of the geodesic (see geodesy/distances.cpp).
    const auto filas = test_support::ReadTable("routes/route_legs.txt");
    ASSERT_FALSE(filas.empty());
    TRuta r;
    // Only the first row's start is added. After that each row adds its end, so the table must be
    // a chain in which every row starts where the one before it ended.
    r.Anyade_Punto_Ruta(r.Nuevo_Punto(Lugar(filas[0].Number(1), filas[0].Number(0)), "a"));
    double total = 0.0;
    for (const auto& f : filas) {
        r.Anyade_Punto_Ruta(r.Nuevo_Punto(Lugar(f.Number(3), f.Number(2)), "b"));
        const int k = r.Count() - 2;
        EXPECT_NEAR(r.Distancia_Entre_Puntos(k, k + 1), f.Number(4), 0.005 * f.Number(4)) << f.text;
        total += f.Number(4);
    }
    EXPECT_NEAR(r.Longitud_Total(), total, 0.005 * total);
    // From point 1 to the end everything but the first leg remains.
    EXPECT_NEAR(r.Distancia_Hasta_Final(1), total - filas[0].Number(4), 0.005 * total);
}

TEST(RouteElement, LinesAndRoutesConvertBothWays) {
    TRuta r;
    r.color = TColorIG(0x123456u);
    r.ancho = 7;
    Llena(r, {Lugar(0), Lugar(1), Lugar(2)});
    r.SetTramoOnRoad(0, Forma({Lugar(0), Lugar(0.5, 0.2), Lugar(1)}), false);
    TPolilineaCoords linea;
    De_Ruta(r, linea);
    // p0, its shape without the repeated p0 (2 points), p1, p2.
    EXPECT_EQ(linea.puntos.size(), 5u);
    ASSERT_NE(linea.Estilo(), nullptr);
    EXPECT_EQ(linea.Estilo()->color_linea.col, 0x123456u);
    EXPECT_EQ(linea.Estilo()->ancho_pixels, 7);

    TRuta nueva;
    TPolilineaCoords corta;
    corta.puntos = {Lugar(5)};
    // One point makes no leg, so the conversion is refused and the target route stays empty.
    EXPECT_FALSE(corta.A_Ruta(nueva));
    EXPECT_EQ(nueva.Count(), 0);
    ASSERT_TRUE(linea.A_Ruta(nueva));
    // The whole line turns into a single leg: two new points at its ends, with all five line
    // points as the shape between them.
    ASSERT_EQ(nueva.Count(), 2);
    EXPECT_STREQ(Nombre(nueva, 0).c_str(), "Start");
    EXPECT_STREQ(Nombre(nueva, 1).c_str(), "End");
    // The new route gets a width of 5, not the 7 of the line.
    EXPECT_EQ(nueva.ancho, 5);
    ASSERT_NE(nueva.Forma_Tramo(0), nullptr);
    EXPECT_EQ(nueva.Forma_Tramo(0)->puntos.size(), 5u);

    TPolilineaCoords borde;
    borde.De_Balizas(r);
    // This conversion takes the route points alone and leaves out the leg shapes.
    ASSERT_EQ(borde.puntos.size(), 3u);
    EXPECT_EQ(borde.puntos[2], Lugar(2));
}

// Answers a fixed altitude inside a longitude band and nothing outside it.
class TServidorBanda : public TAltServer {
public:
    bool GetAltitude(TPuntoCoord& p, int& /*nivel*/) override {
        // Questions are counted before the limit is tested, so refused ones count too and a pass
        // that asks nothing can be told apart.
        ++preguntas;
        if (p.Longitud() > limite) return false;
        p.altitude = 500.0f;
        return true;
    }
    double limite = 10.0;
    int preguntas = 0;
};

TEST(RouteElement, DrapingSetsPointsShapesAndRoadGeometryAndWaitsWhileDataIsMissing) {
    TRuta r;
    Llena(r, {Lugar(0), Lugar(1)});
    r.SetTramoOnRoad(0, Forma({Lugar(0), Lugar(0.5), Lugar(1)}), false);
    auto tramos = std::make_unique<TTramosOnRoad>();
    tramos->Anyade_Tramo(0, 1, 100.0f, 10.0f, 0, -1);
    (*tramos)[0]->geometria = Forma({Lugar(0), Lugar(1)});
    r.SetTramosOnRoad(std::move(tramos));
    TServidorBanda servidor;
    int nivel = 0;
    r.ApoyaSuelo(&servidor, &nivel);
    EXPECT_FLOAT_EQ(r.At(1)->punto.altitude, 500.0f);
    EXPECT_FLOAT_EQ(r.Forma_Tramo(0)->puntos[1].altitude, 500.0f);
    // Road geometry is laid 2 m above the ground that was found, while points and shapes lie on
    // it.
    EXPECT_FLOAT_EQ((*r.Get_Tramos_OnRoad())[0]->geometria->puntos[0].altitude, 502.0f);
    // Missing data: the next request within 3 s does nothing.
    servidor.limite = 0.5;
    r.ApoyaSuelo(&servidor, &nivel);
    const int preguntas = servidor.preguntas;
    r.ApoyaSuelo(&servidor, &nivel);
    // An unchanged count shows that the server was not asked at all. The two requests follow each
    // other at once, well inside the wait.
    EXPECT_EQ(servidor.preguntas, preguntas);
}

TEST(RouteElement, AnOnRoadRouteListsOnlyThePointsThatShowSomething) {
    TRuta r;
    Llena(r, {Lugar(0), Lugar(1), Lugar(2), Lugar(3)});
    for (int i = 0; i < 4; ++i)
        r.At(i)->SetSubString(TBaliza::kSimbolo, "flag");
    // Point 1 gets an icon code and point 2 loses its symbol; either is enough to drop a point
    // from the list once the route is on-road.
    r.At(1)->codigo_icono = 2000;
    r.At(2)->SetSubString(TBaliza::kSimbolo, "");
    TVectorElementosGPS hijos(10, 10, false);
    EXPECT_EQ(r.ObtenHijos_Adv(hijos, nullptr), 4);
    // A set without a single leg already makes the route an on-road one.
    r.SetTramosOnRoad(std::make_unique<TTramosOnRoad>());
    TVectorElementosGPS con_tramos(10, 10, false);
    ASSERT_EQ(r.ObtenHijos_Adv(con_tramos, nullptr), 2);
    EXPECT_EQ(con_tramos[0], r.At(0));
    EXPECT_EQ(con_tramos[1], r.At(3));
}

TEST(RouteElement, ThePropertyListDependsOnTheOnRoadLegs) {
    // The built-in list: no property definitions.
    Borra_CamposXML();
    // No definitions can be found in a folder that does not exist, which leaves the built-in list.
    CamposXML().carpeta = "/nonexistent/orvan-properties";
    TRuta r;
    Llena(r, {Lugar(0), Lugar(1)});
    TCampos propias;
    r.Obten_Campos_Props(propias);
    ASSERT_EQ(propias.Count(), 14);
    EXPECT_EQ(int(propias.Dato(0).campo), 1222);
    EXPECT_EQ(int(propias.Dato(12).campo), 1806);
    ASSERT_NE(propias.Dato(12).SubCampos(), nullptr); // the fields common to the points
    EXPECT_GT(propias.Dato(12).SubCampos()->Count(), 0);
    r.SetTramosOnRoad(std::make_unique<TTramosOnRoad>());
    TCampos en_carretera;
    r.Obten_Campos_Props(en_carretera);
    ASSERT_EQ(en_carretera.Count(), 13);
    EXPECT_EQ(int(en_carretera.Dato(1).campo), 108);
    EXPECT_EQ(int(en_carretera.Dato(12).campo), 1221);
    // Clears the changed state again, so the folder set above does not carry over to other tests.
    Borra_CamposXML();
}

TEST(RouteElement, AClickInsertsANewPointAfterTheIndex) {
    TRuta r;
    DString texto;
    // False does not mean that the click was ignored: the point is inserted, as the count of three
    // further down shows.
    EXPECT_FALSE(r.Click_Edit(Lugar(0), 0, nullptr, texto, 0)); // the first point
    EXPECT_TRUE(r.Click_Edit(Lugar(2), 0, nullptr, texto, 0));
    // The new point goes behind index 0 and pushes Lugar(2) from index 1 to 2.
    EXPECT_TRUE(r.Click_Edit(Lugar(1), 0, nullptr, texto, 0)); // between the two
    ASSERT_EQ(r.Count(), 3);
    EXPECT_EQ(r.At(1)->punto, Lugar(1));
    EXPECT_EQ(Nombre(r, 1).strlen() > 1 && Nombre(r, 1)[0] == 'r', true) << Nombre(r, 1).c_str();
    EXPECT_NE(std::string(Nombre(r, 0).c_str()), std::string(Nombre(r, 1).c_str()));
    EXPECT_FALSE(r.Click_Edit(Lugar(3), 3, nullptr, texto, 0)); // after the last, given as the count
    EXPECT_EQ(r.At(3)->punto, Lugar(3));
}

TEST(RouteElement, TimesFollowTheOnRoadLegs) {
    TRuta r;
    Llena(r, {Lugar(0), Lugar(1), Lugar(2), Lugar(3)});
    auto tramos = std::make_unique<TTramosOnRoad>();
    tramos->Anyade_Tramo(0, 1, 1000.0f, 10.0f, 0, -1); // 100 s
    tramos->Anyade_Tramo(1, 2, 2000.0f, 20.0f, 0, -1); // 100 s
    tramos->Anyade_Tramo(2, -1, 600.0f, 30.0f, 0, -1); // 20 s
    r.SetTramosOnRoad(std::move(tramos));
    r.Asigna_Tiempos_OnRoad(1000.0);
    // Leg times add up from the start time: 1000 + 100 = 1100 at point 1, and with 100 s and 20 s
    // more, 1220 at point 3.
    EXPECT_DOUBLE_EQ(r.At(1)->tiempo, 1100.0);
    EXPECT_DOUBLE_EQ(r.At(3)->tiempo, 1220.0);
    // The distance comes from the on-road legs, 1000 + 2000 + 600, although the points lie whole
    // degrees apart.
    EXPECT_FLOAT_EQ(r.Distancia_Entre_Puntos(0, 3), 3600.0f);
    double siguiente = 0.0, final = 0.0;
    // 500 m left on leg 0 at the leg's own speed, then the legs' times.
    ASSERT_TRUE(r.Tiempo_Restante(0, 500.0, siguiente, final, 0.0f, 0.0f));
    EXPECT_DOUBLE_EQ(siguiente, 50.0);
    EXPECT_DOUBLE_EQ(final, 50.0 + 100.0 + 20.0);
    // At a given speed every remaining leg goes at it.
    ASSERT_TRUE(r.Tiempo_Restante(1, 100.0, siguiente, final, 10.0f, 0.0f));
    // 100 m at 10 m/s take 10 s and the 600 m of leg 2 another 60 s; the leg's own 30 m/s is not
    // used.
    EXPECT_DOUBLE_EQ(final, 10.0 + 60.0);
    EXPECT_FALSE(r.Tiempo_Restante(2, 100.0, siguiente, final, 10.0f, 0.0f)); // no leg after it
    // Stops around a time.
    double t = 1150.0;
    r.Tiempo_Siguiente(t);
    // The points are reached at 1000, 1100, 1200 and 1220, so the next one after 1150 is at 1200.
    EXPECT_DOUBLE_EQ(t, 1200.0);
    t = 1150.0;
    r.Tiempo_Anterior(t);
    // Going back does not land on the time of the point at 1100 but ten seconds before it.
    EXPECT_DOUBLE_EQ(t, 1090.0);
}

TEST(RouteElement, APositionIsLocatedAlongTheLegShapes) {
    // Headings along the shapes are taken on the ellipsoid of the datum table.
    ASSERT_TRUE(test_support::LoadDatumTable());
    TRuta r;
    Llena(r, {Lugar(0), Lugar(0.01), Lugar(0.02)});
    r.SetTramoOnRoad(0, Forma({Lugar(0), Lugar(0.005), Lugar(0.01)}), false);
    r.SetTramoOnRoad(1, Forma({Lugar(0.01), Lugar(0.015), Lugar(0.02)}), false);
    ASSERT_TRUE(r.Tiene_Forma_Inicio());
    float indice = -1.0f, progreso = 0.0f, rumbo = -1.0f;
    uint32_t tick = 0;
    uint8_t encontrado = 0;
    TPuntoCoord cercano;
    r.Localiza_Posicion(indice, progreso, tick, Lugar(0.014, 0.0001), encontrado, cercano, 0, false, rumbo, 2, 100.0f,
                        0);
    EXPECT_EQ(encontrado, 1);
    // The value lies within leg 1 but is not the share of it covered, which would be 0.4 at 0.014
    // degrees.
    EXPECT_FLOAT_EQ(indice, 1.5f);
    const double hasta = Lugar(0).Distancia(Lugar(0.014), 1);
    // Progress counts from the start of the route and not of the leg, so it spans all of leg 0 and
    // part of leg 1.
    EXPECT_NEAR(progreso, hasta, 0.01 * hasta);
    TPuntoCoord p;
    float rumbo_en = 0.0f;
    // The reverse way: the same distance from the start must lead back to longitude 0.014.
    ASSERT_TRUE(r.Posicion_Por_Distancia(0.0f, float(hasta), p, rumbo_en));
    EXPECT_NEAR(p.Longitud(), 0.014, 1e-4);
}

} // namespace
