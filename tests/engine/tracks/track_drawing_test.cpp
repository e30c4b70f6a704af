// Tests of the track painter on the software drawing context: off-screen tracks, alpha and width rules,
// runs and their answers, the "TrackLegMode2" early start, the navigated two-colour style, colouring by
// value and by alternating legs, the rubber band, painting under the track's read block, and a golden
// image of a speed-coloured track with two laps and arrows (tests/data/raster/track_coloured_laps.png,
// rewritten with ORVAN_REGEN_GOLDEN=1); points thinned before conversion leave the same pixels, with error
// points, colours and arrows, and the inline conversion answers as the context does.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>

#include "base/program_log.h"
#include "geodesy/datums.h"
#include "geodesy/idc_coord.h"
#include "graphics/color_ramp.h"
#include "graphics/idc_opengl.h"
#include "graphics/large_bitmaps.h"
#include "graphics/symbol_cache.h"
#include "model/elements/element_block.h"
#include "settings/config.h"
#include "test_support/datum_table.h"
#include "test_support/rasterizer_test_canvas.h"
#include "test_support/tm_view.h"
#include "track_point_fixture.h"
#include "../graphics/opengl_test_support.h"
#include "tracks/track_thinning.h"
#include "tracks/tracks.h"

namespace {

constexpr double kMetrosGrado = 111319.49;
constexpr double kT0 = 1.6e9;
constexpr uint16_t kNegro565 = 0x0000;
constexpr uint16_t kBlanco565 = 0xFFFF;
constexpr uint16_t kRojo565 = 0xF800;
constexpr uint16_t kAzul565 = 0x001F;

// A geographic context over a 16-bit memory device of a background colour: (0, 0) at screen (ox, oy),
// s pixels per metre.
template <class Contexto> struct MapaDe : rastertest::DispositivoDe<Contexto> {
    MapaDe(int w_, int h_, float s, int ox, int oy, TColorIG fondo = TColorIG(255, 255, 255))
        : rastertest::DispositivoDe<Contexto>(w_, h_, fondo) {
        this->dc.width = float(w_);
        this->dc.height = float(h_);
        EXPECT_TRUE(test_support::VistaTM(this->dc, s, float(ox), float(oy)));
    }
};
using Mapa = MapaDe<IDCcoord>;

// A map context with an OpenGL driver attached (owned by the context), not switched on for the 2D
// drawing: only the painter's own driver calls reach it.
struct IDCcoordGL : IDCcoord {
    void Pon3D(IDCbase3D* driver) { idc3d = driver; }
};

// A point x, y metres from (0, 0) at a time.
TPuntVol P(double x, double y, float alt, double t) {
    return tracktest::Punto(x / kMetrosGrado, y / kMetrosGrado, alt, t);
}

// n points along y = 0 from x0, paso metres and 10 s apart; a red visible track of width 2.
void Recta(TTrack& t, int n, double x0, double paso, double y = 0.0) {
    for (int i = 0; i < n; ++i)
        t.Anyade_Punto(P(x0 + paso * i, y, 10.0f * float(i), kT0 + 10.0 * i), -1, true);
    t.color = TColorIG(255, 0, 0);
    t.ancho = 2;
    t.PonFlag(TElementoGPS::kFlagVisible, true);
}

class TrackDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        Warning_Orvandal_SetReceiver([](void*, int, const char*, int) {}, nullptr);
        ASSERT_TRUE(test_support::LoadDatumTable());
        TConfig& c = Config();
        flechas_ = c.DrawTrackArrows;
        c.DrawTrackArrows = false;
        c.TrackLegMode2 = 0;
        c.Colorear = -1;
        c.Modo_Pintar_Puntos_Track = 0;
    }
    void TearDown() override {
        TConfig& c = Config();
        c.DrawTrackArrows = flechas_;
        c.TrackLegMode2 = 0;
        c.Colorear = -1;
        c.Color_autoLeg_Mode = true;
        c.Color_autoLegs1 = TColorIG(0xFFFFFFFFu);
        c.Color_autoLegs2 = TColorIG(0xFFFFFFFFu);
        c.Vision_Nocturna = 0;
        Warning_Orvandal_SetReceiver(nullptr, nullptr);
    }
    static TTrack::TParamsPintaTrack Params() {
        TTrack::TParamsPintaTrack p;
        TTrack::Inicia_Parametros_Pintado(p);
        return p;
    }
    bool flechas_ = true;
};

TEST_F(TrackDrawing, DefaultParametersAreThoseThePainterExpects) {
    TTrack::TParamsPintaTrack p;
    p.alfa = 3, p.pinta_marcas = 0, p.primero = 4.0f, p.guarda_pantalla = 0;
    TTrack::Inicia_Parametros_Pintado(p);
    EXPECT_EQ(p.ancho_extra, 0);
    EXPECT_EQ(p.ancho_forzado, -1);
    EXPECT_EQ(p.ancho_metros, -1.0f);
    EXPECT_EQ(p.primero, -1.0f);
    EXPECT_EQ(p.ultimo, -1.0f);
    EXPECT_EQ(p.color_forzado, nullptr);
    EXPECT_EQ(p.guarda_pantalla, 1);
    EXPECT_EQ(p.tipo_linea, -1);
    EXPECT_EQ(p.pinta_marcas, 1);
    EXPECT_EQ(p.punto_marcado, -1);
    EXPECT_EQ(p.rango_primero, -1);
    EXPECT_EQ(p.resalte_primero, -1.0f);
    EXPECT_EQ(p.alfa, 255);
    EXPECT_EQ(p.antialias, 0);
}

TEST_F(TrackDrawing, AnOffScreenTrackDrawsNothingAndMarksItsPointsOffScreen) {
    Mapa m(100, 100, 1.0f, 50, 50);
    TTrack fuera;
    Recta(fuera, 10, 10000.0, 10.0);
    for (int i = 0; i < fuera.NumPuntos(); ++i)
        fuera.PuntoMod(i)->palabras[0] = 5;
    auto p = Params();
    fuera.Pinta(m.dc, p);
    EXPECT_EQ(m.Distintos(kBlanco565), 0);
    for (int i = 0; i < fuera.NumPuntos(); ++i)
        EXPECT_EQ(int32_t(fuera.Punto(i)->palabras[0]), TTrack::kFueraPantalla) << i;

    // The same track on screen is drawn and its points keep their screen positions.
    TTrack dentro;
    Recta(dentro, 10, -45.0, 10.0);
    p = Params();
    dentro.Pinta(m.dc, p);
    EXPECT_EQ(m.at(50, 50), kRojo565);
    EXPECT_EQ(int32_t(dentro.Punto(0)->palabras[0]), 5);
    EXPECT_EQ(int32_t(dentro.Punto(0)->palabras[1]), 50);
}

// The element paint draws only when asked for the track alone, and then marks the asked point.
TEST_F(TrackDrawing, TheElementPaintDrawsTheTrackAloneWithItsPoint) {
    TTrack t;
    Recta(t, 10, -45.0, 10.0, -20.0);
    {
        Mapa m(100, 100, 1.0f, 50, 50);
        t.Pinta_Elemento(m.dc, nullptr, nullptr);
        TParamsSubTDib otro;
        t.Pinta_Elemento(m.dc, &otro, nullptr);
        EXPECT_EQ(m.Distintos(kBlanco565), 0) << "no paint without kind 4";
    }
    const struct {
        int32_t punto;
        bool marca;
    } kCasos[] = {{-1, false}, {3, true}, {10, false}};
    for (const auto& c : kCasos) {
        Mapa m(100, 100, 1.0f, 50, 50);
        TParamsSubTDib sub;
        sub.tipo_pintado = 4;
        sub.punto_seleccionado = c.punto;
        t.Pinta_Elemento(m.dc, &sub, nullptr);
        EXPECT_EQ(m.at(50, 70), kRojo565) << c.punto; // the line at y = -20 m
        // Point 3 lies at x = -15 m: the dot covers the line and reaches 3 pixels above and below it.
        EXPECT_EQ(m.at(35, 70) == kNegro565, c.marca) << c.punto;
        EXPECT_EQ(m.at(35, 67) == kNegro565, c.marca) << c.punto;
        EXPECT_EQ(m.at(35, 73) == kNegro565, c.marca) << c.punto;
    }
}

TEST_F(TrackDrawing, AlphaFollowsTheParametersAndHiddenSegments) {
    struct Caso {
        int alfa;
        bool oculto;
        bool opaco;
    } casos[] = {{255, false, true}, {0, false, true},   {300, false, true},
                 {-4, false, true},  {255, true, false}, {128, false, false}};
    for (const Caso& c : casos) {
        Mapa m(100, 100, 1.0f, 50, 50);
        TTrack t;
        Recta(t, 10, -45.0, 10.0);
        if (c.oculto) t.PuntoMod(0)->Crea_Datos_Tramo()->visible = 0;
        auto p = Params();
        p.alfa = c.alfa;
        t.Pinta(m.dc, p);
        if (c.opaco) {
            EXPECT_EQ(m.at(50, 50), kRojo565) << c.alfa;
        } else {
            EXPECT_NE(m.at(50, 50), kRojo565) << c.alfa;
            EXPECT_NE(m.at(50, 50), kBlanco565) << c.alfa;
        }
    }
    // A hidden segment is fainter than a half-transparent line: alpha 20.
    Mapa oculto(100, 100, 1.0f, 50, 50), medio(100, 100, 1.0f, 50, 50);
    TTrack a, b;
    Recta(a, 10, -45.0, 10.0);
    Recta(b, 10, -45.0, 10.0);
    a.PuntoMod(0)->Crea_Datos_Tramo()->visible = 0;
    auto p = Params();
    a.Pinta(oculto.dc, p);
    p = Params();
    p.alfa = 128;
    b.Pinta(medio.dc, p);
    // Green and blue stay with the background's white: the fainter the line, the more of them.
    EXPECT_GT(oculto.at(50, 50) & 0x07FF, medio.at(50, 50) & 0x07FF);
}

TEST_F(TrackDrawing, WidthRulesOfARun) {
    struct Caso {
        const char* nombre;
        int ancho;
        float metros;
        float escala;
        int extra, forzado;
        int tipo;
        int esperado;
    } casos[] = {
        {"2.0 m is ignored", 2, 2.0f, 4.0f, 0, -1, IDCcoord::kTipoPlano, 2},
        {"2.5 m at 4 px/m", 2, 2.5f, 4.0f, 0, -1, IDCcoord::kTipoPlano, 10},
        {"metres narrower than the line", 20, 2.5f, 4.0f, 0, -1, IDCcoord::kTipoPlano, 20},
        {"extra width", 4, -1.0f, 1.0f, 4, -1, IDCcoord::kTipoPlano, 8},
        {"3D cap", 4, -1.0f, 1.0f, 4, -1, IDCcoord::kTipo3D, 6},
        {"override", 2, -1.0f, 1.0f, 0, 5, IDCcoord::kTipoPlano, 5},
        {"override then extra", 2, -1.0f, 1.0f, 3, 5, IDCcoord::kTipoPlano, 8},
    };
    for (const Caso& c : casos) {
        Mapa m(50, 50, c.escala, 25, 25);
        m.dc.SetTipo(c.tipo);
        TTrack t;
        Recta(t, 2, 0.0, 1.0);
        t.ancho = c.ancho;
        auto p = Params();
        p.ancho_metros = c.metros;
        p.ancho_extra = c.extra;
        p.ancho_forzado = c.forzado;
        EXPECT_EQ(t.Ancho_Pintado(m.dc, 1, p), c.esperado) << c.nombre;
    }
    // The segment's own width in metres counts like the track's.
    Mapa m(50, 50, 4.0f, 25, 25);
    TTrack t;
    Recta(t, 2, 0.0, 1.0);
    t.PuntoMod(0)->Crea_Datos_Tramo()->ancho_metros = 3.0f;
    EXPECT_EQ(t.Ancho_Pintado(m.dc, 1, Params()), 12);
}

TEST_F(TrackDrawing, ARunEndingOnTheLastPointAnswersMinusOne) {
    Mapa m(100, 100, 1.0f, 50, 50);
    TTrack t;
    Recta(t, 10, -45.0, 10.0);
    auto p = Params();
    EXPECT_EQ(t.Pinta_Tramo_Continuo(0, 0, m.dc, p), -1);
    EXPECT_EQ(t.Pinta_Tramo_Continuo(0, 10, m.dc, p), -1);
    EXPECT_EQ(t.Pinta_Tramo_Continuo(0, -1, m.dc, p), -1);
    // A break after point 4: the first run answers the next run's start.
    t.PuntoMod(4)->Pon_Flag(kPuntoEnlazado, false);
    EXPECT_EQ(t.Pinta_Tramo_Continuo(0, 0, m.dc, p), 5);
    EXPECT_EQ(t.Pinta_Tramo_Continuo(0, 5, m.dc, p), -1);
    // The gap between the runs stays empty.
    Mapa n(100, 100, 1.0f, 50, 50);
    p = Params();
    t.Pinta(n.dc, p);
    EXPECT_EQ(n.at(42, 50), kRojo565);
    EXPECT_EQ(n.at(50, 50), kBlanco565);
    EXPECT_EQ(n.at(58, 50), kRojo565);
}

TEST_F(TrackDrawing, LegModeTwoStartsARunOnePointEarly) {
    for (const int modo : {0, 2}) {
        Config().TrackLegMode2 = modo;
        Mapa m(100, 100, 1.0f, 50, 50);
        TTrack t;
        Recta(t, 10, -45.0, 10.0);
        auto p = Params();
        p.primero = 5.0f; // point 5 is at screen x 55, point 4 at 45
        t.Pinta(m.dc, p);
        EXPECT_NE(m.at(60, 50), kBlanco565) << modo;
        if (modo == 0) {
            EXPECT_EQ(m.at(50, 50), kBlanco565);
        } else {
            EXPECT_NE(m.at(50, 50), kBlanco565);
        }
    }
}

TEST_F(TrackDrawing, AFractionalRangeEndsBetweenPoints) {
    Mapa m(100, 100, 1.0f, 50, 50);
    TTrack t;
    Recta(t, 10, -45.0, 10.0);
    auto p = Params();
    p.primero = 2.5f; // x = -20 -> screen 30
    p.ultimo = 6.5f;  // x = 20 -> screen 70
    t.Pinta(m.dc, p);
    EXPECT_EQ(m.at(26, 50), kBlanco565);
    EXPECT_EQ(m.at(33, 50), kRojo565);
    EXPECT_EQ(m.at(67, 50), kRojo565);
    EXPECT_EQ(m.at(74, 50), kBlanco565);
}

TEST_F(TrackDrawing, TheNavigatedTrackIsWhiteInsideABlueBand) {
    Mapa m(100, 100, 1.0f, 50, 50, TColorIG(0, 0, 0));
    TTrack t;
    Recta(t, 10, -45.0, 10.0);
    auto p = Params();
    p.flags = TTrack::TParamsPintaTrack::kFlagNavegado;
    t.Pinta(m.dc, p);
    EXPECT_EQ(m.at(50, 50), kBlanco565);
    EXPECT_EQ(m.at(50, 53), kAzul565);
    EXPECT_EQ(m.at(50, 47), kAzul565);
    EXPECT_EQ(m.at(50, 58), kNegro565);
    EXPECT_EQ(p.color_forzado, nullptr); // the override lasted for that paint only
}

TEST_F(TrackDrawing, ColoursByValueRefreshOnlyTheLastPoints) {
    TTrack t;
    Recta(t, 10, 0.0, 10.0);
    for (int i = 0; i < 10; ++i)
        t.PuntoMod(i)->color = 0x123456u;
    TColorVariableParams escala;
    escala.SetRango(0.0, 90.0);
    t.rampa_color = &escala;
    Config().Colorear = 6; // altitude, 10 m x index here
    t.Colorea_Puntos(3);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(t.Punto(i)->color, 0x123456u) << i;
    for (int i = 6; i < 10; ++i)
        EXPECT_EQ(t.Punto(i)->color, escala.ColorDeValor(10.0 * (i - 1)).col) << i;
    t.Colorea_Puntos(0);
    EXPECT_EQ(t.Punto(0)->color, escala.ColorDeValor(0.0).col);
    EXPECT_EQ(t.Punto(3)->color, escala.ColorDeValor(20.0).col);
}

TEST_F(TrackDrawing, AlternatingLegColoursRestartAtTheFirstPointOfTheWalk) {
    TConfig& c = Config();
    c.Colorear = -1;
    c.TrackLegMode2 = 2;
    c.Color_autoLegs1 = TColorIG(0x0000FFu);
    c.Color_autoLegs2 = TColorIG(0x00FF00u);
    TTrack t;
    Recta(t, 10, 0.0, 10.0);
    for (int i = 0; i < 10; ++i) {
        t.PuntoMod(i)->flags = kPuntoValido | kPuntoEnlazado;
        t.PuntoMod(i)->color = 0x123456u;
    }
    t.PuntoMod(3)->Pon_Flag(kPuntoFinVuelta, true); // before the walk: no effect
    t.PuntoMod(7)->Pon_Flag(kPuntoFinVuelta, true);
    t.Colorea_Puntos(3);
    const uint32_t esperado[10] = {0x123456u, 0x123456u, 0x123456u, 0x123456u, 0x123456u,
                                   0x123456u, 0x123456u, 0x0000FFu, 0x00FF00u, 0x00FF00u};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(t.Punto(i)->color, esperado[i]) << i;

    // Without the colours set the track's colour and its inverse alternate; nothing without the mode.
    c.Color_autoLegs1 = TColorIG(0xFFFFFFFFu);
    c.Color_autoLegs2 = TColorIG(0xFFFFFFFFu);
    t.Colorea_Puntos(3);
    TColorIG inversa = t.color;
    inversa.Negative2();
    EXPECT_EQ(t.Punto(7)->color, t.color.col);
    EXPECT_EQ(t.Punto(8)->color, inversa.col);
    c.Color_autoLeg_Mode = false;
    t.PuntoMod(9)->color = 1;
    t.Colorea_Puntos(3);
    EXPECT_EQ(t.Punto(9)->color, 1u);
}

TEST_F(TrackDrawing, RubberBandLinesJoinTheNeighboursOfTheDraggedPoint) {
    // Points at screen (20, 50), (50, 20), (80, 50); the pointer at (50, 80). The middles of the lines
    // from each point: (35, 65), (50, 50), (65, 65).
    const TPointIG destino(50, 80);
    struct Caso {
        int puntos, a, modo;
        bool desde[3];
    } casos[] = {{1, 0, 1, {true, false, false}},
                 {3, 1, 1, {true, false, true}},
                 {3, 1, 0, {false, true, true}},
                 {3, 2, 1, {false, true, false}},
                 {3, 5, 1, {false, false, false}}};
    const TPuntVol puntos[3] = {P(-30, 0, 0, kT0), P(0, 30, 0, kT0 + 10), P(30, 0, 0, kT0 + 20)};
    const TPointIG medios[3] = {{35, 65}, {50, 50}, {65, 65}};
    for (const Caso& c : casos) {
        Mapa m(100, 100, 1.0f, 50, 50);
        TTrack t;
        for (int i = 0; i < c.puntos; ++i)
            t.Anyade_Punto(puntos[i], -1, true);
        t.Pinta_Drag(m.dc, destino, c.a, c.modo);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(m.at(medios[k].x, medios[k].y) != kBlanco565, c.desde[k])
                << c.puntos << " points, a " << c.a << ", mode " << c.modo << ", line " << k;
    }
    // Night vision draws white.
    Config().Vision_Nocturna = 1;
    Mapa m(100, 100, 1.0f, 50, 50, TColorIG(0, 0, 0));
    TTrack t;
    t.Anyade_Punto(puntos[0], -1, true);
    t.Pinta_Drag(m.dc, destino, 0, 1);
    EXPECT_EQ(m.at(35, 65), kBlanco565);
}

TEST_F(TrackDrawing, PaintingWaitsForTheRecordingsWriteBlock) {
    // The points move while the writer holds the block: the painter, started before, draws only the new
    // positions.
    Mapa m(100, 100, 1.0f, 50, 50);
    TTrack t;
    Recta(t, 10, -45.0, 10.0);
    t.Anyade_Punto(P(0, 40, 0, kT0 + 200), -1, true); // the extent covers both rows
    std::atomic<bool> terminado{false};
    std::thread pintor;
    {
        TThreadBlockElem escritura(&t, true, "test writer");
        pintor = std::thread([&] {
            auto p = Params();
            t.Pinta(m.dc, p);
            terminado = true;
        });
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (TThreadBlockElem::HilosEsperando() == 0 && std::chrono::steady_clock::now() < limite)
            std::this_thread::yield();
        ASSERT_GT(TThreadBlockElem::HilosEsperando(), 0);
        EXPECT_FALSE(terminado);
        for (int i = 0; i < 10; ++i)
            t.PuntoMod(i)->punto.De_Doubles((-45.0 + 10.0 * i) / kMetrosGrado, 20.0 / kMetrosGrado);
        t.proyeccion_stock = 0; // the planar cache follows the points at the next paint
    }
    pintor.join();
    EXPECT_TRUE(terminado);
    EXPECT_EQ(m.at(50, 50), kBlanco565);
    EXPECT_EQ(m.at(50, 30), kRojo565);
}

TEST_F(TrackDrawing, ALongDenseTrackStaysContinuousAcrossChunksAndThinning) {
    // 9000 points 2 cm apart (three chunks of 4000) on 90 pixels.
    Mapa m(100, 100, 0.5f, 50, 50);
    TTrack t;
    Recta(t, 9000, -90.0, 0.02);
    auto p = Params();
    t.Pinta(m.dc, p);
    for (int x = 6; x <= 94; ++x)
        EXPECT_EQ(m.at(x, 50), kRojo565) << x;
    EXPECT_EQ(m.at(50, 46), kBlanco565);
}

TEST_F(TrackDrawing, LinesLeavingAndEnteringTheScreenReachItsEdge) {
    // Out to the right on row 50 and back on row 30.
    Mapa m(100, 100, 1.0f, 50, 50);
    TTrack t;
    t.Anyade_Punto(P(-40, 0, 0, kT0), -1, true);
    t.Anyade_Punto(P(300, 0, 0, kT0 + 10), -1, true);
    t.Anyade_Punto(P(300, 20, 0, kT0 + 20), -1, true);
    t.Anyade_Punto(P(-40, 20, 0, kT0 + 30), -1, true);
    t.color = TColorIG(255, 0, 0);
    t.PonFlag(TElementoGPS::kFlagVisible, true);
    auto p = Params();
    t.Pinta(m.dc, p);
    EXPECT_EQ(m.at(99, 50), kRojo565);
    EXPECT_EQ(m.at(99, 30), kRojo565);
    EXPECT_EQ(m.at(12, 30), kRojo565);
    EXPECT_EQ(m.at(99, 40), kBlanco565);
}

TEST_F(TrackDrawing, AHighlightedStretchGetsAHaloAndStartAndEndCircles) {
    Mapa m(100, 100, 1.0f, 50, 50);
    TTrack t;
    Recta(t, 10, -45.0, 10.0); // point j at screen x 5 + 10 j
    auto p = Params();
    p.resalte_primero = 2.4f;
    p.resalte_ultimo = 6.0f;
    t.Pinta(m.dc, p);
    // The stretch is redrawn in its own colour over a black halo 4 pixels wider.
    EXPECT_EQ(m.at(40, 50), kRojo565);
    EXPECT_EQ(m.at(40, 48), kNegro565);
    EXPECT_EQ(m.at(40, 46), kBlanco565);
    EXPECT_EQ(m.at(80, 48), kBlanco565); // outside the stretch
    // Circles at points 2 and 6: black rims of radius 6 x 0.75 + 1, the track's colour inside.
    EXPECT_EQ(m.at(25, 45), kNegro565);
    EXPECT_EQ(m.at(65, 45), kNegro565);
    EXPECT_EQ(m.at(25, 50), kRojo565);
    // The caller's record keeps the stretch as drawn, moved to whole points.
    EXPECT_EQ(p.resalte_primero, 2.0f);
    EXPECT_EQ(p.primero, 2.0f);
    EXPECT_EQ(p.ultimo, 6.0f);
    EXPECT_EQ(p.ancho_extra, 0);
    EXPECT_EQ(p.antialias, 0);
}

TEST_F(TrackDrawing, ARecordingTrackFollowsTheMovingMapSettings) {
    TConfig& c = Config();
    const int modo = c.Modo_Pintar_Track_MovingMap;
    const float espesor = c.Espesor_m_Track_MovingMap;
    struct Caso {
        bool grabacion;
        int pintado_como_grabacion;
        int modo;
        float metros_antes;
        bool pinta;
        float metros;
    } casos[] = {
        {true, 0, 0, -1.0f, true, 5.0f},  {true, 0, 3, -1.0f, false, -1.0f}, {true, 0, 0, 1.5f, true, 1.5f},
        {false, 1, 3, -1.0f, true, 5.0f}, {false, 0, 0, -1.0f, true, -1.0f},
    };
    c.Espesor_m_Track_MovingMap = 5.0f;
    for (const Caso& k : casos) {
        c.Modo_Pintar_Track_MovingMap = k.modo;
        TTrack t;
        Recta(t, 10, -45.0, 10.0);
        if (k.grabacion) t.MarcaTrackLog();
        t.pintado_como_grabacion = k.pintado_como_grabacion;
        auto p = Params();
        p.ancho_metros = k.metros_antes;
        EXPECT_EQ(t.Parametros_Grabacion(p), k.pinta) << k.grabacion << " " << k.modo;
        if (k.pinta) {
            EXPECT_EQ(p.ancho_metros, k.metros) << k.grabacion << " " << k.modo;
        }
        Mapa m(100, 100, 1.0f, 50, 50);
        p = Params();
        t.Pinta(m.dc, p);
        EXPECT_EQ(m.Distintos(kBlanco565) > 0, k.pinta) << k.grabacion << " " << k.modo;
    }
    c.Modo_Pintar_Track_MovingMap = modo;
    c.Espesor_m_Track_MovingMap = espesor;
}

TEST_F(TrackDrawing, PointMarkersFollowTheMeanSpacingOnScreen) {
    Config().Modo_Pintar_Puntos_Track = 1;
    for (const float espacio : {10.0f, 5.0f}) {
        Mapa m(100, 100, 1.0f, 50, 50);
        TTrack t;
        Recta(t, 10, -45.0, 10.0);
        t.distancia_media_puntos = espacio;
        auto p = Params();
        t.Pinta(m.dc, p);
        EXPECT_EQ(p.marcadores, espacio > 7.0f ? 1 : 0) << espacio;
        // A marker reaches rows the 2-pixel line does not.
        EXPECT_EQ(m.at(25, 47) != kBlanco565, espacio > 7.0f) << espacio;
    }
    Config().Modo_Pintar_Puntos_Track = 0;
}

TEST_F(TrackDrawing, DirectionArrowsNeedALongEnoughTrack) {
    Config().DrawTrackArrows = true;
    struct Caso {
        int puntos;
        bool flechas;
    } casos[] = {{10, false}, {300, true}};
    for (const Caso& c : casos) {
        Mapa m(1540, 40, 1.0f, 20, 20);
        TTrack t;
        for (int i = 0; i < c.puntos; ++i)
            t.Anyade_Punto(P(5.0 * i, 0.0, 100.0f, kT0 + i), -1, true);
        t.Recalculate(true, true, true, nullptr);
        t.color = TColorIG(255, 0, 0);
        t.PonFlag(TElementoGPS::kFlagVisible, true);
        auto p = Params();
        t.Pinta(m.dc, p);
        int fuera = 0;
        for (int x = 0; x < m.w; ++x)
            fuera += m.at(x, 16) != kBlanco565;
        EXPECT_EQ(fuera > 0, c.flechas) << c.puntos;
    }
}

TEST_F(TrackDrawing, TheMarkerAndSelectionIconsOnlyShowInsideTheDrawnRange) {
    if (!CacheBMP::GetOverDib(false)) GTEST_SKIP() << "no point frame pictures in this build";
    auto pinta = [](int marcado, int rango) {
        auto m = std::make_unique<Mapa>(100, 100, 1.0f, 50, 50);
        TTrack t;
        Recta(t, 10, -45.0, 10.0);
        auto p = Params();
        p.ultimo = 5.0f;
        p.punto_marcado = marcado;
        p.rango_primero = rango;
        t.Pinta(m->dc, p);
        return m;
    };
    const auto nada = pinta(-1, -1);
    const auto dentro = pinta(3, -1);
    const auto fuera = pinta(8, -1);
    const auto seleccion = pinta(-1, 8); // the selection icon does not depend on the range
    auto iguales = [](const Mapa& a, const Mapa& b) {
        for (int y = 0; y < a.h; ++y)
            for (int x = 0; x < a.w; ++x)
                if (a.at(x, y) != b.at(x, y)) return false;
        return true;
    };
    EXPECT_FALSE(iguales(*nada, *dentro));
    EXPECT_TRUE(iguales(*nada, *fuera));
    EXPECT_FALSE(iguales(*nada, *seleccion));
}

TEST_F(TrackDrawing, TheColouringChoicesStartWithNone) {
    std::vector<TValCampo> opciones;
    TTrack::Opciones_Colorear(opciones);
    ASSERT_GT(opciones.size(), 2u);
    EXPECT_EQ(opciones[0].AsDouble(), -1.0);
    bool altitud = false;
    for (const TValCampo& v : opciones)
        if (v.AsDouble() == 6.0) altitud = std::string(v.texto.c_str()).size() > 0;
    EXPECT_TRUE(altitud);
}

TEST_F(TrackDrawing, TheThreeDViewDrawsOneLineStripThroughTheOpenGLDriver) {
    gl_test::G().Limpia();
    MapaDe<IDCcoordGL> m(100, 100, 1.0f, 50, 50);
    m.dc.Pon3D(new IDCOpenGL(&gl_test::TablaGrabadora()));
    m.dc.SetTipo(IDCcoord::kTipo3D);
    TTrack t;
    Recta(t, 10, -45.0, 10.0);
    for (int i = 0; i < 10; ++i)
        t.PuntoMod(i)->punto.altitude = 100.7f + float(i);
    auto p = Params();
    p.primero = 2.0f;
    p.ultimo = 6.5f;
    EXPECT_EQ(t.Pinta_Tramo_Continuo(0, 0, m.dc, p), 10); // the 3D view answers the next run's start
    ASSERT_EQ(gl_test::G().dibujos.size(), 1u);
    const auto& d = gl_test::G().dibujos[0];
    EXPECT_EQ(d.modo, GLenum(GL_LINE_STRIP));
    ASSERT_EQ(d.n, 6);        // points 2..6 and the fractional end
    EXPECT_EQ(d.v[2], 102.0); // altitude in whole metres
    EXPECT_NEAR(d.v[5 * 3], t.Punto(6)->x + 0.5 * (t.Punto(7)->x - t.Punto(6)->x), 1e-3);
    EXPECT_EQ(m.Distintos(kBlanco565), 0); // nothing through the 2D path
    EXPECT_EQ(m.dc.lineas3D, 1);
}

TEST_F(TrackDrawing, AColouredTrackWithTwoLapsAndArrowsMatchesItsGoldenImage) {
    // Two turns of a spiral, 120 points 1 to 7 s apart (about 6 to 47 km/h), coloured by speed; the second
    // lap is a segment of width 4. Arrows on.
    Config().DrawTrackArrows = true;
    Config().Colorear = 3;
    Mapa m(160, 140, 0.4f, 80, 70);
    TTrack t;
    constexpr int kPuntos = 120;
    double tiempo = kT0;
    for (int i = 0; i < kPuntos; ++i) {
        const double ang = 2.0 * M_PI * i / 60.0;
        const double r = 150.0 - 40.0 * i / kPuntos;
        t.Anyade_Punto(P(r * std::cos(ang), r * std::sin(ang), float(100.0 + 80.0 * std::sin(ang * 1.5)), tiempo), -1,
                       true);
        tiempo += 4.0 + 3.0 * std::sin(ang * 1.5);
    }
    t.PuntoMod(59)->Pon_Flag(kPuntoFinVuelta, true);
    t.Recalculate(true, true, true, nullptr);
    t.PuntoMod(60)->Crea_Datos_Tramo()->ancho = 4;
    t.color = TColorIG(0, 0, 0);
    t.ancho = 2;
    t.PonFlag(TElementoGPS::kFlagVisible, true);
    TColorVariableParams escala;
    escala.SetRango(5.0, 50.0); // the speed field answers in the user's unit, km/h here
    t.rampa_color = &escala;
    t.Colorea_Puntos(0);
    // The colours follow the speed: the slowest and the fastest point get different ones.
    int lenta = 1, rapida = 1;
    for (int i = 1; i < kPuntos - 1; ++i) {
        if (t.Velocidad_Punto(i) < t.Velocidad_Punto(lenta)) lenta = i;
        if (t.Velocidad_Punto(i) > t.Velocidad_Punto(rapida)) rapida = i;
    }
    EXPECT_GT(t.Velocidad_Punto(rapida), 3.0f * t.Velocidad_Punto(lenta));
    EXPECT_NE(t.Punto(lenta + 1)->color, t.Punto(rapida + 1)->color);
    auto p = Params();
    t.Pinta(m.dc, p);
    EXPECT_GT(m.Distintos(kBlanco565), 500);
    rastertest::CompruebaDorada("track_coloured_laps", m);
}

} // namespace

namespace {

// A plan view turned by ang radians about screen (ox, oy), where the point (0, 0) shows, s pixels per metre.
bool VistaGirada(IDCcoord& dc, float s, double ang, float ox, float oy) {
    if (!test_support::VistaTM(dc, s, ox, oy)) return false;
    dc.PopTransform();
    TPuntoCoord origen;
    origen.De_Doubles(0, 0);
    TProyeccion tm;
    tm.Crea_TM(0.0);
    double xy[2];
    if (!tm.Proyecta_Punto(origen, xy)) return false;
    const double c = s * std::cos(ang), n = s * std::sin(ang);
    TMatriz3 m;
    m.m[0][0] = c, m.m[0][1] = n, m.m[0][2] = ox - c * xy[0] - n * xy[1];
    m.m[1][0] = n, m.m[1][1] = -c, m.m[1][2] = oy - n * xy[0] + c * xy[1];
    return dc.PushTransform(m, false, false, 1.0f);
}

// A vehicle parked for 6,000 fixes (GPS noise of half a metre), driving 3,000 fixes 30 cm apart, parked
// again and driving back along a curve: many points per pixel at the scales of the cases.
void Aparcado(TTrack& t) {
    uint32_t semilla = 62;
    auto ruido = [&] {
        semilla = semilla * 1664525u + 1013904223u;
        return double(semilla >> 8) / double(1u << 24) - 0.5;
    };
    double x = 0.0, y = 0.0, tiempo = kT0;
    auto anyade = [&](double px, double py) {
        t.Anyade_Punto(P(px, py, 50.0f, tiempo), -1, true);
        tiempo += 1.0;
    };
    for (int i = 0; i < 6000; ++i)
        anyade(x + ruido(), y + ruido());
    for (int i = 0; i < 3000; ++i)
        anyade(x += 0.3, y += 0.1 * std::sin(i / 300.0));
    for (int i = 0; i < 6000; ++i)
        anyade(x + ruido(), y + ruido());
    for (int i = 0; i < 3000; ++i)
        anyade(x -= 0.3 * std::cos(i / 1000.0), y += 0.3 * std::sin(i / 1000.0));
    t.color = TColorIG(255, 0, 0);
    t.ancho = 2;
    t.PonFlag(TElementoGPS::kFlagVisible, true);
}

// Paints t into a 400 x 300 view of that scale and turn twice: with the plan view's point skip, and with
// the view's transform marked projective (the same arithmetic, divided by one), which converts and checks
// every point. Pixels and stored screen positions must not differ.
void PintaConYSinSalto(TTrack& t, float escala, double giro, float ox, const TTrack::TParamsPintaTrack& params) {
    auto pinta = [&](bool salta, std::vector<uint32_t>& pantalla) {
        auto m = std::make_unique<Mapa>(400, 300, escala, 0, 0);
        EXPECT_TRUE(VistaGirada(m->dc, escala, giro, ox, 150.0f));
        if (!salta) m->dc.W.projective = 1;
        EXPECT_EQ(TSaltoPlano(m->dc, 25).Activo(), salta);
        for (int i = 0; i < t.NumPuntos(); ++i)
            t.PuntoMod(i)->palabras[0] = t.PuntoMod(i)->palabras[1] = 0xDEADu;
        auto p = params;
        t.Pinta(m->dc, p);
        pantalla.clear();
        for (int i = 0; i < t.NumPuntos(); ++i) {
            pantalla.push_back(t.Punto(i)->palabras[0]);
            pantalla.push_back(t.Punto(i)->palabras[1]);
        }
        return m;
    };
    std::vector<uint32_t> pantalla_salto, pantalla_todas;
    const auto con = pinta(true, pantalla_salto);
    const auto todas = pinta(false, pantalla_todas);
    EXPECT_GT(con->Distintos(kBlanco565), 100);
    int distintos = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            distintos += con->at(x, y) != todas->at(x, y);
    EXPECT_EQ(distintos, 0);
    EXPECT_TRUE(pantalla_salto == pantalla_todas) << "every point keeps its screen position";
}

} // namespace

TEST_F(TrackDrawing, PointsThinnedBeforeConversionLeaveTheSamePixelsAndScreenPositions) {
    // The same paint with the view's transform marked projective (the same arithmetic, divided by one)
    // converts and checks every point: pixels and stored screen positions must not differ.
    // The last case parks off the screen's left and drives into it.
    struct Caso {
        float escala;
        double giro;
        int ancho;
        int tipo_linea;
        float ox;
    } casos[] = {{1.0f, 0.0, 2, 0, 150.0f},
                 {0.37f, 0.6, 2, 0, 150.0f},
                 {2.5f, -2.0, 1, 0, 150.0f},
                 {0.8f, 1.1, 3, 1, 150.0f},
                 {1.0f, 0.05, 2, 0, -60.0f}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << "scale " << c.escala << " turn " << c.giro);
        TTrack t;
        Aparcado(t);
        t.ancho = c.ancho;
        t.tipo_linea = c.tipo_linea;
        PintaConYSinSalto(t, c.escala, c.giro, c.ox, Params());
    }
}

TEST_F(TrackDrawing, APointPassedOverBeforeConversionIsAlwaysWithinTheThinningSpacing) {
    // Random turned views and points: every point the bound lets pass lands, once converted as the painter
    // converts it, closer than the spacing to the drawn point; and the bound lets most of the close ones pass.
    uint32_t semilla = 105;
    auto azar = [&](double a, double b) {
        semilla = semilla * 1664525u + 1013904223u;
        return a + (b - a) * double(semilla >> 8) / double(1u << 24);
    };
    int pasan = 0, cerca = 0;
    for (int vista = 0; vista < 40; ++vista) {
        const float escala = float(std::exp(azar(std::log(0.01), std::log(20.0))));
        Mapa m(400, 300, escala, 0, 0);
        ASSERT_TRUE(VistaGirada(m.dc, escala, azar(-3.2, 3.2), float(azar(0, 400)), float(azar(0, 300))));
        for (const int d2 : {25, 50, 100, 400}) {
            TSaltoPlano salto(m.dc, d2);
            ASSERT_TRUE(salto.Activo());
            const TPointIG centro(int(azar(-50, 450)), int(azar(-50, 350)));
            salto.Centro(centro);
            vector2D plano;
            ASSERT_TRUE(m.dc.cvar_inv(centro, plano));
            const double alcance = 2.0 * std::sqrt(double(d2)) / escala;
            for (int k = 0; k < 200; ++k) {
                TPuntVol p;
                p.x = float(plano.x + azar(-alcance, alcance));
                p.y = float(plano.y + azar(-alcance, alcance));
                TPointIG q;
                ASSERT_TRUE(m.dc.cvar(vector3D(p.x, p.y, 0.0), q));
                ASSERT_EQ(salto.Pantalla(p), q);
                const int64_t dx = q.x - centro.x, dy = q.y - centro.y;
                const bool dentro = dx * dx + dy * dy < d2;
                if (salto.Cerca(p)) {
                    ++pasan;
                    ASSERT_TRUE(dentro) << "scale " << escala << ", d2 " << d2;
                }
                cerca += dentro;
            }
        }
    }
    EXPECT_GT(pasan, cerca / 10);
}

TEST_F(TrackDrawing, PassingOverThinnedPointsKeepsErrorPointsColoursAndArrows) {
    // As above, with what the painter reads beside the positions: error points skipped under
    // "Ignore_Error_Points2" (every seventh and a stretch of the drive), colours by speed, and arrows.
    TConfig& cfg = Config();
    const bool ignora = cfg.Ignore_Error_Points2;
    struct Caso {
        bool errores;
        bool colores;
        bool flechas;
    } casos[] = {{true, false, false}, {false, true, false}, {true, true, true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << "errors " << c.errores << " colours " << c.colores << " arrows "
                                        << c.flechas);
        cfg.Ignore_Error_Points2 = c.errores;
        cfg.Colorear = c.colores ? 3 : -1;
        cfg.DrawTrackArrows = c.flechas;
        TTrack t;
        Aparcado(t);
        if (c.errores) {
            for (int i = 0; i < t.NumPuntos(); i += 7)
                t.PuntoMod(i)->Pon_Flag(kPuntoValido, false);
            for (int i = 7000; i < 7400; ++i)
                t.PuntoMod(i)->Pon_Flag(kPuntoValido, false);
        }
        TColorVariableParams escala;
        escala.SetRango(0.5, 3.0);
        if (c.colores) {
            t.rampa_color = &escala;
            t.Colorea_Puntos(0);
        }
        PintaConYSinSalto(t, 0.8f, 0.3, 150.0f, Params());
        t.rampa_color = nullptr;
    }
    cfg.Ignore_Error_Points2 = ignora;
}

TEST_F(TrackDrawing, TheInlineConversionAnswersAsTheViewsConversion) {
    // Plane positions from the view's centre to beyond the pixel limit, infinite and not a number, in
    // turned views at three scales: the same screen point and the same answer as the context's cvar.
    const float nan = std::nanf(""), inf = INFINITY;
    const float valores[] = {0.0f, 123.4f, -98765.5f, 4.0e8f, -4.0e8f, 2.0e9f, -3.0e38f, inf, -inf, nan};
    for (const float escala : {0.01f, 1.0f, 20.0f}) {
        Mapa m(400, 300, escala, 0, 0);
        ASSERT_TRUE(VistaGirada(m.dc, escala, 0.7, 200.0f, 150.0f));
        TSaltoPlano salto(m.dc, 25);
        ASSERT_TRUE(salto.Activo());
        for (const float x : valores)
            for (const float y : valores) {
                TPuntVol p;
                p.x = x, p.y = y;
                TPointIG nuestro(-7, -7), suyo(-7, -7);
                const bool ok = salto.Convierte(p, nuestro);
                EXPECT_EQ(ok, m.dc.cvar(vector3D(p.x, p.y, 0.0), suyo)) << escala << " " << x << " " << y;
                EXPECT_EQ(nuestro, suyo) << escala << " " << x << " " << y;
            }
    }
}
