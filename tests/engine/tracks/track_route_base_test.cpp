// The services of the common track and route base: durations, point index at a time, the alert table,
// locating a position along a line in both modes, the line through a list point and the HTML page.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "geodesy/coord_text.h"
#include "geodesy/datums.h"
#include "settings/config.h"
#include "test_support/datum_table.h"
#include "test_support/temp_folder.h"
#include "tracks/tracks.h"

namespace {

constexpr double kMetrosPorGrado = 111319.49; // along the equator, near enough for the fixture's legs

TPuntoCoord Lugar(double lon, double lat = 0.0) {
    TPuntoCoord p;
    p.De_Doubles(lon, lat);
    return p;
}

// A line of list points along the equator (or as given) whose legs are straight and always evaluable:
// it locates a position on a leg when it lies within the search's maximum distance of it, and checks the
// travel heading against the leg's heading (45 degrees either way).
class TLineaPrueba : public TTrackRutaBase {
public:
    explicit TLineaPrueba(std::vector<TPuntoCoord> p, bool con_forma = true)
        : TTrackRutaBase(OBJ_RUTA, nullptr), puntos(std::move(p)), forma(con_forma) {
        // The list points the base works on: one waypoint per point, without a circle radius.
        for (const TPuntoCoord& q : puntos) {
            auto* b = new TBaliza(this);
            b->punto = q;
            Inserta(b, -1, false);
        }
    }
    float Distancia_Entre_Puntos(int a, int b) const override {
        double d = 0.0;
        for (int i = a; i < b && i + 1 < int(puntos.size()); ++i)
            d += puntos[size_t(i)].Distancia(puntos[size_t(i + 1)], 1);
        return float(d);
    }
    bool Tiene_Forma_Inicio() const override { return forma; }
    bool Tiene_Forma_Tramo(int i) const override { return forma && i + 1 < int(puntos.size()); }
    float Indice_Fraccional_Por_Tiempo(double t, bool) const override { return float(t); }
    void Tiempo_Inicio(TTempsUTC& t) const override { t = inicio; }
    void Tiempo_Fin(TTempsUTC& t) const override { t = fin; }

    bool Localiza_En_Tramo(int i, const TPuntoCoord& p, TDatosPosicionTrack& d) override {
        ++evaluados;
        ultimo_tramo = i;
        const TPuntoCoord& a = puntos[size_t(i)];
        const TPuntoCoord& b = puntos[size_t(i + 1)];
        // A local plane in metres around a.
        const double c = std::cos(a.Latitud() * M_PI / 180.0);
        const double bx = (b.Longitud() - a.Longitud()) * c * kMetrosPorGrado,
                     by = (b.Latitud() - a.Latitud()) * kMetrosPorGrado;
        const double px = (p.Longitud() - a.Longitud()) * c * kMetrosPorGrado,
                     py = (p.Latitud() - a.Latitud()) * kMetrosPorGrado;
        const double l2 = bx * bx + by * by;
        double t = l2 > 0 ? (px * bx + py * by) / l2 : 0.0;
        t = std::clamp(t, 0.0, 1.0);
        const double fx = bx * t, fy = by * t;
        if (std::hypot(px - fx, py - fy) > d.distancia_maxima) return false;
        d.cercano.De_Doubles(a.Longitud() + fx / (c * kMetrosPorGrado), a.Latitud() + fy / kMetrosPorGrado);
        d.distancia_en_tramo = float(std::sqrt(l2) * t);
        d.rumbo_delante = float(std::atan2(bx, by));
        if (d.rumbo_delante < 0) d.rumbo_delante += float(2 * M_PI);
        if (d.rumbo >= 0) {
            double dif = std::fabs(d.rumbo - d.rumbo_delante);
            if (dif > M_PI) dif = 2 * M_PI - dif;
            d.rumbo_coincide = dif < M_PI / 4;
        }
        return true;
    }

    std::vector<TPuntoCoord> puntos;
    bool forma;
    int evaluados = 0;
    int ultimo_tramo = -1;
    TTempsUTC inicio, fin;
};

// A line of five points 0.01 degree apart along the equator (legs of about 1113 m).
TLineaPrueba Linea5() {
    return TLineaPrueba({Lugar(0.0), Lugar(0.01), Lugar(0.02), Lugar(0.03), Lugar(0.04)});
}

struct TBusqueda {
    float indice = -1.0f;
    float progreso = 0.0f;
    uint32_t tick = 0;
    uint8_t encontrado = 0;
    TPuntoCoord cercano;
    float rumbo = -1.0f;
    bool resultado = false;

    bool Busca(TTrackRutaBase& l, const TPuntoCoord& p, int ventana, float maxima = 100.0f, int desplazamiento = 0) {
        resultado = l.Localiza_Posicion(indice, progreso, tick, p, encontrado, cercano, 0, false, rumbo, ventana,
                                        maxima, desplazamiento);
        return resultado;
    }
};

TEST(TrackRouteBase, IndexAtATimeRoundsUpPastAnExactPoint) {
    TLineaPrueba l({});
    const struct {
        double fraccional;
        int indice;
    } kCasos[] = {{2.0, 2}, {2.1, 3}, {-0.4, 0}, {-0.6, -1}, {0.0, 0}, {7.999999, 8}, {std::nan(""), -1}};
    for (const auto& c : kCasos)
        EXPECT_EQ(l.Indice_Por_Tiempo(c.fraccional, false), c.indice) << c.fraccional;
}

TEST(TrackRouteBase, DurationOfHalfTimedLinesIsTheFixedSpan) {
    TLineaPrueba l({});
    EXPECT_DOUBLE_EQ(l.Duracion().Segundos(), 0.0);
    l.fin = TTempsUTC(2020, 1, 1, 10, 0, 0);
    EXPECT_DOUBLE_EQ(l.Duracion().Segundos(), 268435455.0);
    l.inicio = TTempsUTC(2020, 1, 1, 9, 0, 0);
    EXPECT_DOUBLE_EQ(l.Duracion().Segundos(), 3600.0);
    l.fin.Vacia();
    EXPECT_DOUBLE_EQ(l.Duracion().Segundos(), -268435455.0);
}

TEST(TrackRouteBase, AlertTableIsMadeOnRequestOnly) {
    TLineaPrueba l({});
    EXPECT_EQ(l.GetTablaAux(false), nullptr);
    l.Limpia_Tabla_Aux(); // nothing to clear
    TEntradaTablaAux* t = l.GetTablaAux(true);
    ASSERT_NE(t, nullptr);
    for (int i = 0; i < TEntradaTablaAux::kEntradas; ++i) {
        EXPECT_EQ(t[i].elemento, nullptr);
        EXPECT_EQ(t[i].estado, 0);
        EXPECT_EQ(t[i].indice_punto, -1);
        EXPECT_EQ(t[i].progreso, 0.0f);
        t[i].estado = TEntradaTablaAux::kEncontrado;
        t[i].indice_punto = 7;
    }
    EXPECT_EQ(l.GetTablaAux(false), t);
    l.Limpia_Tabla_Aux();
    EXPECT_EQ(t[5].estado, TEntradaTablaAux::kBuscar);
    EXPECT_EQ(t[5].indice_punto, 7); // only the states are reset
}

TEST(TrackRouteBase, ALineWithoutPointsLocatesNothingAndTouchesOnlyTheFoundFlag) {
    TLineaPrueba l({});
    TBusqueda b;
    b.indice = 1.5f;
    b.progreso = 42.0f;
    b.encontrado = 1;
    EXPECT_FALSE(b.Busca(l, Lugar(0.0), 2));
    EXPECT_EQ(b.encontrado, 0);
    EXPECT_EQ(b.indice, 1.5f);
    EXPECT_EQ(b.progreso, 42.0f);
    EXPECT_EQ(b.tick, 0u);
}

TEST(TrackRouteBase, WindowLimitsTheLegsSearched) {
    const struct {
        float indice;
        int ventana;
        double lon;     // position on the equator
        float esperado; // -1: not found
        int evaluados;
    } kCasos[] = {
        {0.5f, 0, 0.035, -1.0f, 1},    // the current leg only
        {0.5f, 1, 0.035, -1.0f, 3},    // the current leg and the next two
        {0.5f, 2, 0.035, 3.5f, 4},     // every leg to the end
        {0.5f, 2003, 0.035, -1.0f, 3}, // from the current leg to list position 2 at most
        {0.5f, 2003, 0.015, 1.5f, 3},  {2.5f, 2003, 0.015, -1.0f, 1},
        {3.5f, 0, 0.035, 3.5f, 1},     {-1.0f, 1, 0.015, 1.5f, 3}, // not started: from the first leg
    };
    for (const auto& c : kCasos) {
        TLineaPrueba l = Linea5();
        TBusqueda b;
        b.indice = c.indice;
        b.Busca(l, Lugar(c.lon, 0.0002), c.ventana);
        EXPECT_EQ(l.evaluados, c.evaluados) << c.indice << " " << c.ventana << " " << c.lon;
        if (c.esperado < 0) {
            EXPECT_EQ(b.encontrado, 0);
            EXPECT_EQ(b.indice, c.indice);
        } else {
            EXPECT_EQ(b.encontrado, 1);
            EXPECT_FLOAT_EQ(b.indice, c.esperado);
            EXPECT_NE(b.tick, 0u);
            EXPECT_EQ(b.resultado, int(c.esperado) != int(c.indice < 0 ? 0 : c.indice));
        }
    }
}

TEST(TrackRouteBase, ProgressAndNearestPointComeFromTheLocatedLeg) {
    TLineaPrueba l = Linea5();
    TBusqueda b;
    b.indice = 0.5f;
    ASSERT_TRUE(b.Busca(l, Lugar(0.025, 0.0003), 2));
    EXPECT_FLOAT_EQ(b.indice, 2.5f);
    EXPECT_NEAR(b.progreso, 0.025 * kMetrosPorGrado, 5.0);
    EXPECT_NEAR(b.cercano.Latitud(), 0.0, 1e-6);
    EXPECT_NEAR(b.cercano.Longitud(), 0.025, 1e-6);
    EXPECT_NEAR(b.rumbo, M_PI / 2, 1e-3); // the line runs east
}

TEST(TrackRouteBase, APositionBarelyPastAPointStillCountsForThePreviousLeg) {
    TLineaPrueba l = Linea5();
    TBusqueda b;
    // A search with a list offset re-anchors: the index is not held back.
    b.indice = 0.0f;
    b.Busca(l, Lugar(0.0102), 2, 100.0f, 1);
    EXPECT_FLOAT_EQ(b.indice, 1.5f);
    // Moving on along the first leg searched clears the re-anchoring; then 22 m into leg 1 counts for leg 0.
    b.indice = 1.5f;
    b.Busca(l, Lugar(0.015), 0);
    EXPECT_FLOAT_EQ(b.indice, 1.5f);
    b.indice = 0.5f;
    b.Busca(l, Lugar(0.0102), 2);
    EXPECT_FLOAT_EQ(b.indice, 0.5f);
    EXPECT_FALSE(b.resultado);
}

TEST(TrackRouteBase, AHeadingNoLegAgreesWithStillLocatesInTheSecondPass) {
    TLineaPrueba l = Linea5();
    TBusqueda b;
    b.indice = 0.5f;
    b.rumbo = float(3 * M_PI / 2); // west, against the line
    ASSERT_TRUE(b.Busca(l, Lugar(0.015), 2));
    EXPECT_FLOAT_EQ(b.indice, 1.5f);
    EXPECT_EQ(b.encontrado, 1);
    EXPECT_EQ(l.evaluados, 8); // both passes over the four legs
    // An agreeing heading is settled in the first pass.
    TLineaPrueba l2 = Linea5();
    TBusqueda b2;
    b2.indice = 0.5f;
    b2.rumbo = float(M_PI / 2);
    b2.Busca(l2, Lugar(0.015), 2);
    EXPECT_FLOAT_EQ(b2.indice, 1.5f);
    EXPECT_EQ(l2.evaluados, 4);
}

TEST(TrackRouteBase, NanOrUnsetPositionsLocateNothing) {
    TLineaPrueba l = Linea5();
    TBusqueda b;
    b.indice = 0.5f;
    EXPECT_FALSE(b.Busca(l, TPuntoCoord(), 2));
    EXPECT_EQ(b.encontrado, 0);
    EXPECT_FALSE(b.Busca(l, Lugar(std::nan(""), std::nan("")), 2));
    EXPECT_EQ(b.indice, 0.5f);
}

class ProximityMode : public ::testing::Test {
protected:
    // The nearest point is computed in the Mercator plane, which reads the datum table.
    static void SetUpTestSuite() { ASSERT_TRUE(test_support::LoadDatumTable()); }
    void SetUp() override {
        algoritmo_ = Config().Algoritmo_Rutas;
        radio_ = Config().Radio_Default_Balizas_Ruta;
        Config().Radio_Default_Balizas_Ruta = 50.0f;
    }
    void TearDown() override {
        Config().Algoritmo_Rutas = algoritmo_;
        Config().Radio_Default_Balizas_Ruta = radio_;
    }
    // Three route points 1000 m apart along the equator, without leg shapes.
    static TLineaPrueba Ruta() {
        const double paso = 1000.0 / kMetrosPorGrado;
        return TLineaPrueba({Lugar(0.0), Lugar(paso), Lugar(2 * paso)}, false);
    }
    static TPuntoCoord Metros(double x) { return Lugar(x / kMetrosPorGrado); }

    int algoritmo_ = 0;
    float radio_ = 50.0f;
};

TEST_F(ProximityMode, NotStartedUntilWithinTheFirstPointsRadius) {
    Config().Algoritmo_Rutas = 0;
    TLineaPrueba r = Ruta();
    TBusqueda b;
    b.indice = -1.0f;
    EXPECT_FALSE(b.Busca(r, Metros(80.0), 2));
    EXPECT_FLOAT_EQ(b.indice, -1.0f);
    EXPECT_FLOAT_EQ(b.progreso, -1.0f);
    EXPECT_TRUE(b.Busca(r, Metros(30.0), 2));
    EXPECT_FLOAT_EQ(b.indice, 0.001f);
    EXPECT_FLOAT_EQ(b.progreso, 0.001f);
}

TEST_F(ProximityMode, AlgorithmZeroAdvancesWithinTheRadiusAndTenMetresMoreWhenClose) {
    Config().Algoritmo_Rutas = 0;
    const struct {
        float indice;
        double x;       // metres along the route
        float esperado; // index afterwards
        bool resultado;
    } kCasos[] = {
        {0.5f, 960.0, 1.001f, true},            // within the 50 m radius of point 1
        {0.95f, 945.0, 1.001f, true},           // 55 m away, index within 0.1 of point 1: radius 60 m
        {0.5f, 945.0, 0.945f + 0.0001f, false}, // 55 m away: the index follows the distance covered
        {1.001f, 1500.0, 1.5001f, false},
    };
    for (const auto& c : kCasos) {
        TLineaPrueba r = Ruta();
        TBusqueda b;
        b.indice = c.indice;
        EXPECT_EQ(b.Busca(r, Metros(c.x), 2), c.resultado) << c.indice << " " << c.x;
        EXPECT_NEAR(b.indice, c.esperado, 2e-4) << c.indice << " " << c.x;
    }
}

TEST_F(ProximityMode, AlgorithmsDifferInsideTheRadius) {
    const struct {
        int algoritmo;
        float esperado;
        bool resultado;
    } kCasos[] = {
        {0, 1.001f, true},  {4, 1.001f, true},
        {1, 1.0001f, true},                              // the passing line through point 1 is crossed
        {2, 1.0001f, true}, {3, 0.97f + 0.0001f, false}, // no advance by radius: the distance covered
        {5, 0.99f, false},                               // held just before the point
    };
    for (const auto& c : kCasos) {
        Config().Algoritmo_Rutas = c.algoritmo;
        TLineaPrueba r = Ruta();
        TBusqueda b;
        b.indice = 0.5f;
        // 10 m before point 1 for the radius rules, 10 m past it for the passing line.
        const double x = c.algoritmo == 1 || c.algoritmo == 2 ? 1010.0 : 970.0;
        // Two metres off the line, so that the nearest point is its foot on the segment.
        EXPECT_EQ(b.Busca(r, Lugar(x / kMetrosPorGrado, 0.00002), 2), c.resultado) << c.algoritmo;
        EXPECT_NEAR(b.indice, c.esperado, 3e-4) << c.algoritmo;
        // The nearest point is the foot on the straight segment.
        EXPECT_NEAR(b.cercano.Latitud(), 0.0, 1e-7) << c.algoritmo;
    }
}

TEST(TrackRouteBase, LineThroughAStraightInnerPointIsThePerpendicularOfTheIncomingLeg) {
    TLineaPrueba l = Linea5();
    TLineaPlana linea;
    ASSERT_TRUE(l.Bisectriz_Punto(2, linea));
    // In the degree plane the incoming leg runs +x: turned by -90 degrees it points -y.
    EXPECT_NEAR(linea.dx, 0.0, 1e-9);
    EXPECT_LT(linea.dy, 0.0);
    // A corner gets the bisector of the turn; the first point the perpendicular of its only leg.
    TLineaPrueba esquina({Lugar(0.0), Lugar(0.01), Lugar(0.01, 0.01)});
    ASSERT_TRUE(esquina.Bisectriz_Punto(1, linea));
    EXPECT_GT(linea.dx, 0.0);
    EXPECT_LT(linea.dy, 0.0);
    ASSERT_TRUE(esquina.Bisectriz_Punto(0, linea));
    EXPECT_NEAR(linea.dx, 0.0, 1e-9);
    EXPECT_GT(linea.dy, 0.0);
    TLineaPrueba uno({Lugar(0.0)});
    EXPECT_FALSE(uno.Bisectriz_Punto(0, linea));
    EXPECT_FALSE(l.Bisectriz_Punto(9, linea));
}

TEST(TrackRouteBase, HtmlPageIsWrittenOrItsFailureReported) {
    test_support::TempFolder tmp;
    TLineaPrueba l({});
    l.SetNombre(TStringNomFitx(tmp.Path("walk.trk").c_str()));
    TStringNomFitx pagina;
    DString error;
    ASSERT_TRUE(l.Genera_Html(pagina, error)) << error.c_str();
    EXPECT_EQ(std::string(pagina.c_str()), tmp.Path("walk.html"));
    EXPECT_EQ(test_support::Slurp(tmp.Path("walk.html")),
              "<html>\r\n<body>\r\n<p><IMG SRC=\"demoTarvosa.jpg\"/></p>\r\n</body>\r\n</html>\r\n");

    l.SetNombre(TStringNomFitx(tmp.Path("missing/folder/walk.trk").c_str()));
    EXPECT_FALSE(l.Genera_Html(pagina, error));
    EXPECT_NE(std::string(error.c_str()).find("walk.html"), std::string::npos) << error.c_str();
}

} // namespace
