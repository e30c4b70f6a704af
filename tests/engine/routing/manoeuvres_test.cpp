// Manoeuvre codes: the junction evaluation on small written networks, the turn classification on
// hand-made junctions, roundabout numbering and directions, and the merging of decision points.
#include <gtest/gtest.h>

#include <cmath>

#include "guidance_fixture.h"
#include "routing/guidance/manoeuvres.h"
#include "search_fixture.h"

namespace {

using namespace routing_test;
using guidance_test::RutaDeTramos;

constexpr double kPi = 3.14159265358979323846;
constexpr double kRad = kPi / 180.0;

// A point at a bearing (degrees) and distance (metres) from a centre near Monaco.
NodoG Alrededor(double rumbo, double metros) {
    const double lat0 = 43.73, lon0 = 7.42;
    return {lon0 + std::sin(rumbo * kRad) * metros / (111194.0 * std::cos(lat0 * kRad)),
            lat0 + std::cos(rumbo * kRad) * metros / 111194.0};
}

// Node 0 apart (id 0 means no node); node 1 the junction; nodes 2.. at the bearings given, 100 m away.
Grafo Estrella(const std::vector<double>& rumbos, const std::vector<int32_t>& clases) {
    Grafo g;
    g.nodos = {{7.401, 43.701}, Alrededor(0, 0)};
    for (size_t i = 0; i < rumbos.size(); ++i) {
        g.nodos.push_back(Alrededor(rumbos[i], 100));
        AristaG e{1, int32_t(i + 2)};
        e.clase = clases[i];
        g.aristas.push_back(e);
    }
    return g;
}

int Evalua(Escenario& e, int32_t previo, int32_t siguiente, bool rot_prev = false, bool rot = false) {
    TContextoRouting c(e.router.get());
    c.opciones = 0;
    return Routing_EvaluaManiobra(c, 1, previo, siguiente, -1, -1, rot_prev, rot, false, false);
}

TEST(Manoeuvres, ANodeWithTwoLinksGetsOnlyRoundaboutAndConnectorCodes) {
    Escenario e(RedDeGrafo(Estrella({180, 90}, {1, 1})));
    EXPECT_EQ(Evalua(e, 2, 3), 0) << "a 90 degree bend of a plain road";
    EXPECT_EQ(Evalua(e, 2, 3, true, true), maniobra::kSalidaPasada) << "the way back counts as an exit";
    // A one-way roundabout: the node's only drivable link goes on.
    Grafo g = Estrella({180, 90}, {3, 3});
    g.aristas[0] = {2, 1};
    g.aristas[0].sentido = 1;
    g.aristas[0].clase = 3;
    Escenario unico(RedDeGrafo(g));
    EXPECT_EQ(Evalua(unico, 2, 3, true, true), maniobra::kRotondaSinSalida);
    EXPECT_EQ(Evalua(e, 2, 3, true, false), maniobra::kSalidaTomada);
    TContextoRouting c(e.router.get());
    EXPECT_EQ(Routing_EvaluaManiobra(c, 1, 2, 3, -1, -1, false, false, false, true), maniobra::kInicioConector);
    EXPECT_EQ(Routing_EvaluaManiobra(c, 1, 2, 3, -1, -1, true, false, true, false), maniobra::kSalidaTomada);
    EXPECT_EQ(Routing_EvaluaManiobra(c, 1, 2, 3, -1, -1, false, false, true, false), maniobra::kFinConector);
    EXPECT_EQ(Routing_EvaluaManiobra(c, 1, 2, 3, -1, -1, false, false, true, true), maniobra::kDentroConector);
}

TEST(Manoeuvres, TheNaturalContinuationOfAClassifiedRoadIsNoManoeuvre) {
    // Arriving from the south (node 2), leaving east (node 3), a side road north (node 4). The link to
    // node 3 marks arriving through link 0 (from node 2) with turn value 2.
    Grafo g = Estrella({180, 90, 0}, {1, 1, 1});
    g.aristas[1].giro_a = 0xFFFE;
    rn::Red red = RedDeGrafo(g);
    red.compresion = rn::kCompresionZlib; // the zlib form keeps whole turn words
    Escenario e(red);
    EXPECT_EQ(Evalua(e, 2, 3), 0);
    // Without the mark the same right turn is a manoeuvre.
    Escenario libre(RedDeGrafo(Estrella({180, 90, 0}, {1, 1, 1})));
    EXPECT_EQ(Evalua(libre, 2, 3), maniobra::kDerecha);
    EXPECT_EQ(Evalua(libre, 2, 4), 0) << "straight on past a side road";
}

TEST(Manoeuvres, EnteringARoundaboutTellsItsDirection) {
    // Arriving from the south; the roundabout's links lead north-east and north-west.
    Escenario e(RedDeGrafo(Estrella({180, 45, 315}, {1, 3, 3})));
    EXPECT_EQ(Evalua(e, 2, 3, false, true), maniobra::kEntradaRotonda) << "driving on to the north-east";
    EXPECT_EQ(Evalua(e, 2, 4, false, true), maniobra::kEntradaRotondaHoraria) << "driving on to the north-west";
}

// A junction as the analysis leaves it: arriving from the south, kind 3 roads of class 1, every link
// drivable with turn value 1, and the other links at the bearings given.
TAnalisisCruce Cruce(double salida, const std::vector<double>& otros) {
    TAnalisisCruce a;
    auto enlace = [](double rumbo) {
        TAnalisisCruce::TEnlaceCruce l;
        l.rumbo = float(rumbo * kRad);
        l.tipo = 3;
        l.clase = 1;
        l.transitable = true;
        l.giro = 1;
        return l;
    };
    a.enlaces = {enlace(180), enlace(salida)};
    for (double r : otros)
        a.enlaces.push_back(enlace(r));
    a.llegada = 0;
    a.salida = 1;
    a.alternativas = int32_t(otros.size());
    a.giro = 1;
    return a;
}

int Clasifica(TAnalisisCruce a) {
    if (Routing_AngulosCruce(a) != 1) return a.otros > 0 ? maniobra::kDecision : 0;
    return Routing_ClasificaGiro(a);
}

TEST(Manoeuvres, TurnsAreSlightNormalOrSharpByTheirAngle) {
    const struct {
        double salida;
        std::vector<double> otros;
        int codigo;
    } casos[] = {
        {30, {0, 270}, 200},
        {100, {0, 270}, 201},
        {130, {0, 270}, 202},
        {330, {0, 90}, 301},
        {260, {0, 90}, 302},
        {230, {0, 90}, 303},
        {10, {90, 270}, 0},    // almost straight with no other link near: the
                               // road goes on
        {10, {0.5, 270}, 200}, // with another link close by the slight bend is told
    };
    for (const auto& c : casos)
        EXPECT_EQ(Clasifica(Cruce(c.salida, c.otros)), c.codigo) << c.salida;
}

TEST(Manoeuvres, AngleBetweenIsSignedToTheRight) {
    const auto v = [](double grados) {
        return std::pair<double, double>{std::cos(grados * kRad), std::sin(grados * kRad)};
    };
    const struct {
        double de, a, esperado;
    } casos[] = {{0, 30, 30}, {0, -30, -30}, {0, 100, 100}, {350, 20, 30}, {0, 180, 180}, {90, 0, -90}};
    for (const auto& c : casos) {
        const auto [ux, uy] = v(c.de);
        const auto [vx, vy] = v(c.a);
        EXPECT_NEAR(Routing_AnguloEntre(ux, uy, vx, vy), c.esperado, 1e-3) << c.de << " -> " << c.a;
    }
    EXPECT_EQ(Routing_AnguloEntre(0, 0, 1, 0), 0.0f);
}

TEST(Manoeuvres, RoundaboutEntriesAreNumberedByTheExitsPassed) {
    const struct {
        std::vector<int> codigos;
        int entrada;
    } casos[] = {
        {{401, 501, 502, 502, 504, 402}, 507},
        {{401, 550, 403, 504, 402}, 551},
        {{401, 501, 502, 403, 502, 504, 402}, 507},
        {{401, 501, 502, 502, 502, 502, 502, 502, 502, 502, 504, 402}, 501}, // nine exits
        {{401, 501, 201, 402}, 501},
    };
    for (const auto& c : casos) {
        auto ruta = RutaDeTramos(std::vector<float>(c.codigos.size() - 1, 50.0f));
        for (size_t i = 0; i < c.codigos.size(); ++i)
            ruta->At(int(i))->codigo_icono = int16_t(c.codigos[i]);
        TContextoRouting ctx(nullptr);
        Routing_NumeraSalidas(ctx, *ruta, 0, ruta->Count() - 1);
        EXPECT_EQ(ruta->At(1)->codigo_icono, c.entrada);
    }
    EXPECT_STREQ(IconoManiobra(507), "Roundpoint_3");
    EXPECT_STREQ(PalabraManiobra(507).c_str(), "rbexit3");
    EXPECT_EQ(IconoManiobra(504), nullptr);
}

TEST(Manoeuvres, RoundaboutDirectionsFromEntryAndExitBearings) {
    TContextoRouting c(nullptr);
    const struct {
        double entrada, salida;
        int codigo, direccion;
    } casos[] = {
        {0, 10, 507, 559},  {0, 90, 507, 560},  {0, 270, 507, 561},
        {0, 175, 507, 562}, {0, 175, 505, 560}, // a U-turn needs more than one exit; with one this reads as its side
        {0, 90, 552, 564},  {0, 180, 553, 566}, {0, 10, 201, 0},
    };
    for (const auto& k : casos)
        EXPECT_EQ(Routing_DireccionRotonda(c, float(k.entrada * kRad), float(k.salida * kRad), k.codigo), k.direccion)
            << k.codigo << " " << k.salida;
}

// A route with a decision point at 1 whose legs bend by the angle given (degrees, negative left).
std::unique_ptr<TRuta> Recodo(double grados) {
    auto ruta = RutaDeTramos({200.0f, 200.0f, 100.0f});
    const TPuntoCoord a = ruta->At(0)->punto;
    TPuntoCoord b, c, d;
    a.Punto_Por_Rumbo_Distancia(b, 90 * kRad, 200);
    b.Punto_Por_Rumbo_Distancia(c, (90 + grados) * kRad, 200);
    c.Punto_Por_Rumbo_Distancia(d, (90 + grados) * kRad, 100);
    ruta->At(1)->punto = b;
    ruta->At(2)->punto = c;
    ruta->At(3)->punto = d;
    for (int i = 0; i < 3; ++i) {
        auto forma = std::make_unique<TPolilineaCoords>();
        forma->puntos = {ruta->At(i)->punto, ruta->At(i + 1)->punto};
        ruta->SetTramoOnRoad(i, std::move(forma), false);
    }
    ruta->At(0)->codigo_icono = maniobra::kInicio;
    ruta->At(1)->codigo_icono = maniobra::kDecision;
    ruta->At(2)->codigo_icono = 0;
    ruta->At(3)->codigo_icono = maniobra::kFin;
    return ruta;
}

TEST(Manoeuvres, DecisionPointsBecomeTurnsOrGo) {
    TContextoRouting c(nullptr);
    auto izquierda = Recodo(-50);
    int ultimo = 3;
    Routing_FusionaPuntos(c, *izquierda, 0, ultimo);
    ASSERT_EQ(izquierda->Count(), 3) << "the point without manoeuvre is removed";
    EXPECT_EQ(ultimo, 2);
    EXPECT_EQ(izquierda->At(1)->codigo_icono, maniobra::kIzquierda);
    EXPECT_NEAR((*izquierda->Get_Tramos_OnRoad())[1]->distancia, 300.0f, 1.0f) << "the legs are joined";

    auto derecha = Recodo(60);
    ultimo = 3;
    Routing_FusionaPuntos(c, *derecha, 0, ultimo);
    EXPECT_EQ(derecha->At(1)->codigo_icono, maniobra::kDerecha);

    auto recta = Recodo(-10);
    ultimo = 3;
    Routing_FusionaPuntos(c, *recta, 0, ultimo);
    EXPECT_EQ(recta->Count(), 2) << "a slight bend needs no instruction";
    EXPECT_EQ(ultimo, 1);
    EXPECT_EQ(recta->At(1)->codigo_icono, maniobra::kFin);
}

} // namespace
