// The distances along a route kept from one request to the next: every way of changing the points, their
// leg shapes or the on-road legs gives the distances of the changed route, never the old ones.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "model/elements/polyline.h"
#include "tracks/route.h"
#include "tracks/route_legs.h"

namespace {

// All test points share this longitude, so they lie on one meridian and a leg's length is just the
// difference of the two arguments given to Norte.
constexpr double kLon0 = 2.0, kLat0 = 41.0;
constexpr double kMetrosGrado = 111195.0; // about a degree of latitude on the great circle
// Six points 100 m apart make five legs and 500 m; the fixed indices and totals in the cases below
// depend on both values.
constexpr int kPuntos = 6;
constexpr double kPaso = 100.0;

TPuntoCoord Norte(double metros) {
    TPuntoCoord p;
    p.De_Doubles(kLon0, kLat0 + metros / kMetrosGrado);
    return p;
}

// Six points due north, 100 m apart.
std::unique_ptr<TRuta> Ruta() {
    auto r = std::make_unique<TRuta>(nullptr);
    for (int i = 0; i < kPuntos; ++i)
        r->Anyade_Punto_Ruta(r->Nuevo_Punto(Norte(i * kPaso), "p"));
    return r;
}

// The length of every leg measured afresh: the on-road leg's distance, else the straight distance, or the
// shape's length when that is longer.
double Medida(const TRuta& r, int a, int b) {
    double d = 0.0;
    // Bounds outside the route are clamped to its legs, and the loop never runs for an empty
    // route, equal bounds or reversed ones.
    for (int i = std::max(a, 0); i < std::min(b, r.Count() - 1); ++i) {
        double tramo = 0.0;
        // Once the route has on-road legs the straight distance is not used: a leg missing from
        // the list counts 0 unless it has a shape.
        if (const TTramosOnRoad* t = r.Get_Tramos_OnRoad())
            tramo = t->Existe(i) ? double((*t)[i]->distancia) : 0.0;
        else
            tramo = r.At(i)->punto.Distancia(r.At(i + 1)->punto, 1);
        if (const TPolilineaCoords* f = r.Forma_Tramo(i); f != nullptr && double(f->longitud) > tramo)
            tramo = double(f->longitud);
        d += tramo;
    }
    return d;
}

// The bounds run from one before the first point to past the last, so clamping and empty ranges
// are checked too: 44 pairs for six points.
void EsperaMedidas(const TRuta& r, const std::string& caso) {
    for (int a = -1; a <= r.Count(); ++a)
        for (int b = a; b <= r.Count() + 1; ++b)
            EXPECT_NEAR(r.Distancia_Entre_Puntos(a, b), Medida(r, a, b), 0.01) << caso << " " << a << "-" << b;
    EXPECT_NEAR(r.Longitud_Total(), Medida(r, 0, r.Count() - 1), 0.01) << caso;
}

// The shape goes 30 m forward, 20 m back and then on to the end, so over a 100 m leg it measures
// 30 + 20 + 90 = 140 m and outweighs the straight distance.
std::unique_ptr<TPolilineaCoords> Rodeo(double desde, double hasta) {
    auto f = std::make_unique<TPolilineaCoords>();
    f->puntos = {Norte(desde), Norte(desde + 30.0), Norte(desde + 10.0), Norte(hasta)};
    return f;
}

TEST(RouteDistances, EveryEditGivesTheChangedRoutesDistances) {
    struct Caso {
        const char* nombre;
        std::function<void(TRuta&)> cambia;
    };
    const Caso casos[] = {
        {"point moved", [](TRuta& r) { r.At(2)->Desplaza_a(Norte(2 * kPaso + 40.0), 0, EFlagsDesplazaObj(0)); }},
        {"point appended", [](TRuta& r) { r.Anyade_Punto_Ruta(r.Nuevo_Punto(Norte(900.0), "q")); }},
        {"point inserted", [](TRuta& r) { r.Inserta(r.Nuevo_Punto(Norte(-300.0), "q"), 0, false); }},
        {"point let go",
         [](TRuta& r) {
             // The pointer is fetched before Suelta because the index no longer reaches the point
             // afterwards; the case then deletes the point itself.
             TBaliza* b = r.At(kPuntos - 1);
             r.Suelta(kPuntos - 1);
             delete b;
         }},
        {"inner point removed", [](TRuta& r) { r.Quita_Punto_Ruta(3); }},
        {"shape hung", [](TRuta& r) { r.SetTramoOnRoad(1, Rodeo(kPaso, 2 * kPaso), false); }},
        {"reversed with a shape",
         [](TRuta& r) {
             // The shape makes the legs unequal. Without it, evenly spaced points would measure
             // the same in both directions and stale distances would go unnoticed.
             r.SetTramoOnRoad(0, Rodeo(0.0, kPaso), false);
             r.Invierte();
             r.At(0)->Desplaza_a(Norte(-50.0), 0, EFlagsDesplazaObj(0));
         }},
        {"points exchanged", [](TRuta& r) { r.Intercambia_Puntos(0, 4); }},
        {"emptied", [](TRuta& r) { r.Vacia(); }},
        {"on-road legs given",
         [](TRuta& r) {
             auto t = std::make_unique<TTramosOnRoad>();
             // Each leg gets a different length, 150 to 154 m, 760 m in all, so distances taken
             // from the wrong leg show up.
             for (int i = 0; i + 1 < r.Count(); ++i)
                 t->Anyade_Tramo(i, i + 1, float(150.0 + i), 10.0f, 0, -1);
             r.SetTramosOnRoad(std::move(t));
         }},
        {"on-road legs dropped",
         [](TRuta& r) {
             auto t = std::make_unique<TTramosOnRoad>();
             for (int i = 0; i + 1 < r.Count(); ++i)
                 t->Anyade_Tramo(i, i + 1, 150.0f, 10.0f, 0, -1);
             r.SetTramosOnRoad(std::move(t));
             // Five legs of 150 m give 750 m. Asking here makes the route measure with the legs
             // before they are dropped and the total falls back to 500 m.
             EXPECT_GT(r.Longitud_Total(), 700.0f);
             r.SetTramosOnRoad(nullptr);
         }},
        {"on-road leg appended in place",
         [](TRuta& r) {
             auto t = std::make_unique<TTramosOnRoad>();
             t->Anyade_Tramo(0, 1, 150.0f, 10.0f, 0, -1);
             r.SetTramosOnRoad(std::move(t));
             EXPECT_NEAR(r.Longitud_Total(), 150.0f, 0.01f);
             // The leg goes straight into the list without a call on the route, and the total must
             // still rise from 150 to 220 m.
             r.Get_Tramos_OnRoad()->Anyade_Tramo(1, 2, 70.0f, 10.0f, 0, -1);
         }},
        {"shape lengthened in place, then told",
         [](TRuta& r) {
             r.SetTramoOnRoad(1, Rodeo(kPaso, 2 * kPaso), false);
             EXPECT_GT(r.Longitud_Total(), 500.0f);
             TPolilineaCoords* f = r.Forma_Tramo(1);
             // The shape now runs through 100, 300, 130, 110 and 200 m, which lengthens it from
             // 140 to 480 m.
             f->puntos.insert(f->puntos.begin() + 1, Norte(kPaso + 200.0));
             f->Calcula_Longitud(false);
             // The shape was edited behind the route's back, so the route has to be told to forget
             // what it measured.
             r.Olvida_Distancias();
         }},
        {"copied from another",
         [](TRuta& r) {
             TRuta otra(nullptr);
             for (int i = 0; i < kPuntos; ++i)
                 otra.Anyade_Punto_Ruta(otra.Nuevo_Punto(Norte(i * 2 * kPaso), "o"));
             r.Copia(otra);
         }},
        {"contents exchanged",
         [](TRuta& r) {
             TRuta otra(nullptr);
             for (int i = 0; i < kPuntos; ++i)
                 otra.Anyade_Punto_Ruta(otra.Nuevo_Punto(Norte(i * 3 * kPaso), "o"));
             // Measuring the other route first means both sides hold distances that the exchange
             // makes wrong.
             EXPECT_NEAR(otra.Longitud_Total(), 1500.0f, 2.0f);
             r.Intercambia_Contenido(otra);
             EXPECT_NEAR(otra.Longitud_Total(), 500.0f, 1.0f) << "the other route measures its new points";
         }},
    };
    for (const Caso& c : casos) {
        auto r = Ruta();
        // The distances are asked for before the change, so that any kept ones would be stale after it.
        EsperaMedidas(*r, std::string(c.nombre) + " (before)");
        ASSERT_NEAR(r->Longitud_Total(), 500.0f, 1.0f);
        c.cambia(*r);
        EsperaMedidas(*r, c.nombre);
    }
}

TEST(RouteDistances, ShortRoutesAndReversedBoundsMeasureNothing) {
    TRuta vacia(nullptr);
    EXPECT_EQ(vacia.Longitud_Total(), 0.0f);
    EXPECT_EQ(vacia.Distancia_Entre_Puntos(0, 5), 0.0f);
    auto r = Ruta();
    EXPECT_EQ(r->Distancia_Entre_Puntos(4, 2), 0.0f);
    EXPECT_EQ(r->Distancia_Entre_Puntos(3, 3), 0.0f);
    // Bounds far outside on both sides are cut to the whole route.
    EXPECT_NEAR(r->Distancia_Entre_Puntos(-7, 99), 500.0f, 1.0f);
}

} // namespace
