// Tests of waypoint drawing on the software drawing context: the cross of a missing icon, label placement,
// the scale limit, circle point counts, the culling and decluttering of whole files (and the icons taken
// before the map's names), hit tests, the composed overlay icon, and a golden image of a small file
// (tests/data/raster/waypoints_file.png, rewritten with ORVAN_REGEN_GOLDEN=1).
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <set>
#include <memory>
#include <string>

#include "base/byte_order.h"
#include "base/program_language.h"
#include "base/program_log.h"
#include "base/time_values.h"
#include "engine/geodesy/datum_table.h"
#include "geodesy/idc_coord.h"
#include "geodesy/projection.h"
#include "graphics/dib.h"
#include "graphics/symbol_cache.h"
#include "model/fields/field_ids.h"
#include "model/fields/field_values.h"
#include "model/forms/symbol_lists.h"
#include "settings/config.h"
#include "test_support/rasterizer_test_canvas.h"
#include "test_support/regex.h"
#include "test_support/temp_folder.h"
#include "waypoints/waypoint.h"
#include "waypoints/waypoint_drawing.h"
#include "waypoints/waypoint_list.h"
#include "test_support/tm_view.h"

namespace {

constexpr double kMetrosGrado = 111319.49;
constexpr uint16_t kFondo = 0xFFFF;

// A geographic context over a white 16-bit memory device: the plane of a transverse Mercator on meridian
// 0, the point (0, 0) at screen (ox, oy), s pixels per metre, y growing downward on screen.
struct Mapa : rastertest::DispositivoDe<IDCcoord> {
    Mapa(int w_, int h_, float s, int ox, int oy) : DispositivoDe(w_, h_, TColorIG(255, 255, 255)) {
        dc.width = float(w_);
        dc.height = float(h_);
        EXPECT_TRUE(test_support::VistaTM(dc, s, float(ox), float(oy)));
    }
    int Pintados() const { return Distintos(kFondo); }
    // The painted box, (-1, ...) when nothing is painted.
    TRectIG Caja() const {
        TRectIG r(w, h, -1, -1);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (at(x, y) != kFondo) {
                    r.left = std::min(r.left, x), r.right = std::max(r.right, x);
                    r.top = std::min(r.top, y), r.bottom = std::max(r.bottom, y);
                }
        return r;
    }
};

TPuntoCoord M(double x, double y) {
    TPuntoCoord p;
    p.De_Doubles(x / kMetrosGrado, y / kMetrosGrado);
    return p;
}

// Restores the drawing settings the tests change.
class WaypointDrawing : public test_support::TempFolderTest {
protected:
    void SetUp() override {
        Warning_Orvandal_SetReceiver([](void*, int, const char*, int) {}, nullptr);
        draw_circle_ = int(Config().Draw_Circle);
        text_pos_ = int(Config().TextPos);
        escala_iconos_ = float(Config().Wpt_Icon_Scale);
        Config().TextPos = 0;
    }
    void TearDown() override {
        Config().Draw_Circle = draw_circle_;
        Config().TextPos = text_pos_;
        Config().Wpt_Icon_Scale = escala_iconos_;
        Warning_Orvandal_SetReceiver(nullptr, nullptr);
    }
    // A 5 x 5 picture written into the test's folder under that file name.
    void EscribeIcono(const char* fichero) {
        TDibIG icono;
        ASSERT_TRUE(icono.Crea(5, -5, 24));
        ASSERT_TRUE(icono.SaveFile_BMP(TStringNomFitx(P(fichero).c_str()), nullptr));
    }
    static std::unique_ptr<TBaliza> Baliza(const TPuntoCoord& p, const char* nombre, uint32_t atributos) {
        auto b = std::make_unique<TBaliza>();
        b->punto = p;
        b->SetSubString(TBaliza::kNombre, nombre);
        b->SetAtributos(atributos);
        b->SetColorTexto(0x000000);
        b->SetColorFondo(0xFFFFFF);
        b->PonFlag(TElementoGPS::kFlagVisible, true);
        return b;
    }
    int draw_circle_ = 1, text_pos_ = 0;
    float escala_iconos_ = 1.0f;
};

constexpr uint32_t kNombreIcono = TBaliza::kAtrNombre | TBaliza::kAtrIcono;

TEST_F(WaypointDrawing, UnknownSymbolDrawsACrossAndPlacesTheLabelByItsPosition) {
    struct Caso {
        int posicion;
        bool arriba, abajo, izquierda, derecha; // where the hint corner lies from the point
    };
    const Caso casos[] = {{1, true, false, false, false},
                          {2, false, true, false, false},
                          {3, false, false, true, false},
                          {4, false, false, false, true}};
    for (const Caso& c : casos) {
        Mapa m(120, 80, 1.0f, 60, 40);
        auto b = Baliza(M(0, 0), "Peak", kNombreIcono | (uint32_t(c.posicion) << TBaliza::kShiftPosicion));
        b->SetSubString(TBaliza::kSimbolo, "no_such_symbol_anywhere");
        const TPointIG p(60, 40);
        ASSERT_TRUE(b->Dibuja(m.dc, p, 0, true, true, 0, false, nullptr));
        EXPECT_TRUE(b->TieneBit(TBaliza::kAtrIconoFallido));
        // The cross: the point and the ends of its arms are painted.
        EXPECT_NE(m.at(60, 40), kFondo);
        EXPECT_NE(m.at(58, 40), kFondo);
        EXPECT_NE(m.at(60, 42), kFondo);
        TPointIG hint(TBaliza::kPuntoHint, TBaliza::kPuntoHint);
        ASSERT_TRUE(b->Dibuja(m.dc, p, 0, true, true, 0, false, &hint));
        if (c.arriba) { // the icon's corner when the label is above
            EXPECT_EQ(hint, TPointIG(60 - 10 + 4, 40 - 10 + 8));
        }
        if (c.abajo) {
            EXPECT_GT(hint.y, 40 + 8) << c.posicion;
        }
        if (c.izquierda) {
            EXPECT_LT(hint.x, 60 - 20) << c.posicion;
        }
        if (c.derecha) {
            EXPECT_GT(hint.x, 60 + 8) << c.posicion;
        }
        // The painted label lies on the same side.
        const TRectIG caja = m.Caja();
        if (c.arriba) {
            EXPECT_LT(caja.top, 40 - 10) << c.posicion;
        }
        if (c.abajo) {
            EXPECT_GT(caja.bottom, 40 + 10) << c.posicion;
        }
        if (c.izquierda) {
            EXPECT_LT(caja.left, 60 - 12) << c.posicion;
        }
        if (c.derecha) {
            EXPECT_GT(caja.right, 60 + 12) << c.posicion;
        }
    }
}

TEST_F(WaypointDrawing, WithoutIconTheLabelIsCentredOnThePoint) {
    Mapa m(160, 80, 1.0f, 80, 40);
    auto b = Baliza(M(0, 0), "Centred label", TBaliza::kAtrNombre | (1u << TBaliza::kShiftPosicion));
    ASSERT_TRUE(b->Dibuja(m.dc, TPointIG(80, 40), 0, true, true, 0, false, nullptr));
    const TRectIG caja = m.Caja();
    ASSERT_GE(caja.right, 0);
    EXPECT_LE(std::abs((caja.left + caja.right) - 160), 6);
    EXPECT_LE(std::abs((caja.top + caja.bottom) - 80), 6);
    EXPECT_LT(caja.top, 40);
    EXPECT_GT(caja.bottom, 40);
}

TEST_F(WaypointDrawing, ScaleLimitHidesTheWaypointAtCoarserScales) {
    auto b = Baliza(M(0, 0), "A", TBaliza::kAtrNombre);
    b->SetLimiteEscala(200.0f); // 2 metres per pixel
    struct Caso {
        float metros_pixel;
        bool visible;
    } casos[] = {{3.0f, false}, {1.0f, true}, {2.0f, true}};
    for (const auto& c : casos)
        EXPECT_EQ(b->Visible_Escala(1.0f / c.metros_pixel), c.visible) << c.metros_pixel;
    b->SetLimiteEscala(-1.0f);
    EXPECT_TRUE(b->Visible_Escala(1e-4f));
    b->PonFlag(TElementoGPS::kFlagVisible, false);
    EXPECT_FALSE(b->Visible_Escala(1.0f));
}

TEST_F(WaypointDrawing, CirclePointCountFollowsItsRadiusInPixels) {
    struct Caso {
        float radio_px;
        int puntos;
    } casos[] = {{3.0f, 0}, {4.0f, 0}, {10.0f, 9}, {1000.0f, 501}, {100000.0f, 2501}};
    for (const auto& c : casos) {
        Mapa m(64, 64, 0.5f, 32, 32);
        auto b = Baliza(M(0, 0), "C", TBaliza::kAtrCirculo);
        EXPECT_EQ(b->Pinta_Circulo(m.dc, c.radio_px / 0.5f), c.puntos) << c.radio_px;
    }
    // A radius below -0.5 takes the waypoint's own.
    Mapa m(64, 64, 1.0f, 32, 32);
    auto b = Baliza(M(0, 0), "C", TBaliza::kAtrCirculo);
    b->SetRadio(20.0f);
    EXPECT_EQ(b->Pinta_Circulo(m.dc, -1.0f), 11);
    EXPECT_GT(m.Pintados(), 40);
    EXPECT_EQ(m.at(32, 32), kFondo); // a ring, not a disc
}

TEST_F(WaypointDrawing, CircleRadiusFollowsTheSettingAndTheWaypoint) {
    auto b = Baliza(M(0, 0), "C", 0);
    Config().Draw_Circle = 2;
    EXPECT_EQ(b->Radio_Circulo(), 0.0f); // bit 5 clear
    b->PonBit(TBaliza::kAtrCirculo, true);
    EXPECT_EQ(b->Radio_Circulo(), float(Config().Radio_Default_Balizas_Ruta));
    Config().Draw_Circle = 1;
    EXPECT_EQ(b->Radio_Circulo(), 0.0f);
    b->SetRadio(120.0f);
    EXPECT_NEAR(b->Radio_Circulo(), 120.0f, 0.5f);
}

// A file of n named waypoints one pixel apart on a grid of the given width, at 1 pixel per metre.
std::unique_ptr<TBalizas> Fichero(int n, int columnas, uint32_t atributos) {
    auto f = std::make_unique<TBalizas>();
    f->PonFlag(TElementoGPS::kFlagVisible, true);
    for (int i = 0; i < n; ++i) {
        auto* b = new TBaliza();
        b->punto = M(2 + (i % columnas) * 3, -(2 + (i / columnas) * 3));
        b->SetSubString(TBaliza::kNombre, "W");
        b->SetSubString(TBaliza::kSimbolo, "no_such_symbol_anywhere");
        b->SetAtributos(atributos);
        b->SetColorTexto(0x000000);
        b->PonFlag(TElementoGPS::kFlagVisible, true);
        f->Inserta(b, -1, false);
    }
    return f;
}

TEST_F(WaypointDrawing, ABigFileIsNotDrawnWhilePanning) {
    auto f = Fichero(600, 30, TBaliza::kAtrIcono);
    Mapa m(100, 70, 1.0f, 0, 0);
    m.dc.SetPanning(true);
    f->Pinta(m.dc, false, nullptr);
    EXPECT_EQ(m.Pintados(), 0);
    EXPECT_EQ(f->UltimasContadas(), -1);
    m.dc.SetPanning(false);
    f->Pinta(m.dc, false, nullptr);
    EXPECT_GT(m.Pintados(), 0);
}

uint32_t g_tick = 0;

TEST_F(WaypointDrawing, PanningEndsByItselfAfterTwentySeconds) {
    GetTickCountAdv_SetSource([] { return g_tick; });
    IDCcoord dc;
    g_tick = 1000;
    dc.SetPanning(true);
    g_tick = 1000 + IDCcoord::kPanningMaximoMs;
    EXPECT_TRUE(dc.IsPanning());
    g_tick += 1;
    EXPECT_FALSE(dc.IsPanning());
    dc.SetPanning(false);
    GetTickCountAdv_SetSource(nullptr);
}

// A file of n waypoints without icons (their labels centred on them) named "Wpt" and their index, the i-th at
// the place lugar(i) gives.
std::unique_ptr<TBalizas> FicheroEtiquetas(int n, const std::function<TPuntoCoord(int)>& lugar) {
    auto f = std::make_unique<TBalizas>();
    f->PonFlag(TElementoGPS::kFlagVisible, true);
    for (int i = 0; i < n; ++i) {
        auto* b = new TBaliza();
        b->punto = lugar(i);
        const std::string nombre = "Wpt" + std::to_string(i);
        b->SetSubString(TBaliza::kNombre, nombre.c_str());
        b->SetAtributos(TBaliza::kAtrNombre);
        b->PonFlag(TElementoGPS::kFlagVisible, true);
        f->Inserta(b, -1, false);
    }
    return f;
}

TEST_F(WaypointDrawing, ALabelThatWouldCoverAnEarlierOneIsLeftOutHoweverFewWaypointsShow) {
    // All at one place: two, ten or twelve waypoints show only the file's first label, as if it were alone,
    // so that no label comes or goes as the number on the screen passes ten.
    auto lugar = [](int) { return M(100, -20); };
    Mapa solo(300, 40, 1.0f, 0, 0);
    FicheroEtiquetas(1, lugar)->Pinta(solo.dc, false, nullptr);
    ASSERT_GT(solo.Pintados(), 0);
    for (int n : {2, 10, 11, 12}) {
        auto f = FicheroEtiquetas(n, lugar);
        Mapa m(300, 40, 1.0f, 0, 0);
        f->Pinta(m.dc, false, nullptr);
        EXPECT_EQ(f->UltimasContadas(), n);
        int distintos = 0;
        for (int y = 0; y < m.h; ++y)
            for (int x = 0; x < m.w; ++x)
                distintos += m.at(x, y) != solo.at(x, y);
        EXPECT_EQ(distintos, 0) << n;
    }
}

TEST_F(WaypointDrawing, WaypointsLeaveOutALabelThatWouldCoverANameTheMapPlacedBefore) {
    // The map's own name of a place, placed on the context before a waypoint file of the same places: the
    // waypoint's label gives way to it (its place is not drawn twice); a name elsewhere changes nothing.
    auto lugar = [](int) { return M(100, -20); };
    Mapa solo(300, 40, 1.0f, 0, 0);
    FicheroEtiquetas(1, lugar)->Pinta(solo.dc, false, nullptr);
    const TRectIG caja = solo.Caja();
    ASSERT_GT(caja.right, caja.left);
    struct Caso {
        const char* que;
        TRectIG nombreDelMapa;
        bool dibujada;
    } casos[] = {
        {"over the label", TRectIG(caja.left + 2, caja.top + 2, caja.left + 12, caja.bottom), false},
        {"elsewhere", TRectIG(caja.right + 20, caja.top, caja.right + 40, caja.bottom), true},
    };
    for (const Caso& c : casos) {
        for (int n : {1, 3}) {
            Mapa m(300, 40, 1.0f, 0, 0);
            ASSERT_TRUE(m.dc.ReservaEtiqueta(c.nombreDelMapa));
            FicheroEtiquetas(n, lugar)->Pinta(m.dc, false, nullptr);
            EXPECT_EQ(m.Pintados() > 0, c.dibujada) << c.que << ", " << n << " waypoints";
            if (c.dibujada && n == 1) {
                EXPECT_EQ(m.Pintados(), solo.Pintados()) << c.que;
            }
        }
    }
}

TEST_F(WaypointDrawing, DeclutteredLabelsStayTheSameWhileTheViewPans) {
    // Twenty waypoints in a tight cluster whose labels collide: the labels that survive are the same whether
    // the view is panned or not, so the picture only moves.
    auto lugar = [](int i) { return M(60 + (i % 5) * 14, -20 - (i / 5) * 9); };
    auto f = FicheroEtiquetas(20, lugar);
    const int dx = 37, dy = 23;
    Mapa a(400, 200, 1.0f, 0, 0), b(400, 200, 1.0f, dx, dy);
    f->Pinta(a.dc, false, nullptr);
    f->Pinta(b.dc, false, nullptr);
    ASSERT_EQ(f->UltimasContadas(), 20);
    const TRectIG caja = a.Caja();
    ASSERT_GT(caja.right, caja.left);
    int todos = 0; // the ink of every label drawn alone
    for (int i = 0; i < 20; ++i) {
        Mapa uno(400, 200, 1.0f, 0, 0);
        FicheroEtiquetas(1, [&](int) { return lugar(i); })->Pinta(uno.dc, false, nullptr);
        todos += uno.Pintados();
    }
    EXPECT_LT(a.Pintados(), todos / 2) << "most labels give way";
    for (int y = caja.top; y <= caja.bottom; ++y)
        for (int x = caja.left; x <= caja.right; ++x)
            ASSERT_EQ(a.at(x, y), b.at(x + dx, y + dy)) << x << "," << y;
    EXPECT_EQ(a.Pintados(), b.Pintados());
}

TEST_F(WaypointDrawing, IconsTakenBeforeTheMapKeepItsNamesAndTheOtherWaypointsLabelsOffThem) {
    // Two waypoints shown by their cross (no such symbol), labels on the right: the second stands 30
    // pixels right of the first, where the first's label runs.
    auto fichero = [&](std::initializer_list<int> xs) {
        auto f = std::make_unique<TBalizas>();
        f->PonFlag(TElementoGPS::kFlagVisible, true);
        for (int x : xs) {
            auto b = Baliza(M(x, 0), x == 0 ? "First" : "Second", kNombreIcono | (4u << TBaliza::kShiftPosicion));
            b->SetSubString(TBaliza::kSimbolo, "no_such_symbol_anywhere");
            f->Inserta(b.release(), -1, false);
        }
        return f;
    };
    // Ink between the crosses (the first's label) and right of the second (the second's label).
    auto tinta = [](const Mapa& m, int x0, int x1) {
        int n = 0;
        for (int y = 30; y < 50; ++y)
            for (int x = x0; x < x1; ++x)
                n += m.at(x, y) != kFondo;
        return n;
    };
    Mapa solo(300, 80, 1.0f, 100, 40);
    fichero({0})->Pinta(solo.dc, false, nullptr);
    ASSERT_GT(tinta(solo, 114, 126), 0) << "drawn alone, the first label runs where the second cross stands";
    auto f = fichero({0, 30});

    Mapa m(300, 80, 1.0f, 100, 40);
    f->Reserva_Iconos(m.dc);
    ASSERT_EQ(m.dc.labels.Count(), 2);
    EXPECT_EQ(m.Pintados(), 0) << "taking places draws nothing";
    // The map's names then: one over the second cross is refused, one beside it taken.
    EXPECT_FALSE(m.dc.ReservaEtiqueta(TRectIG(125, 44, 175, 58)));
    EXPECT_TRUE(m.dc.ReservaEtiqueta(TRectIG(200, 60, 240, 70)));
    f->Pinta(m.dc, false, nullptr);
    EXPECT_EQ(f->UltimasContadas(), 2);
    EXPECT_EQ(tinta(m, 114, 126), 0) << "the first label gives way to the second icon";
    EXPECT_GT(tinta(m, 142, 200), 0) << "the second label is drawn beside its own icon";
    EXPECT_NE(m.at(100, 40), kFondo) << "icons are drawn either way";
    EXPECT_NE(m.at(130, 40), kFondo);

    // A hidden file takes nothing.
    Mapa vacio(300, 80, 1.0f, 100, 40);
    f->PonFlag(TElementoGPS::kFlagVisible, false);
    f->Reserva_Iconos(vacio.dc);
    EXPECT_EQ(vacio.dc.labels.Count(), 0);
}

TEST_F(WaypointDrawing, ALabelThatWouldRunOverAnotherWaypointsPinIsLeftOut) {
    // Two waypoints shown by pins, labels on the right: the second's pin stands where the first's label
    // would run, over its head (the two heads overlapping: the second icon must take its place all the
    // same), over its point alone (below the head), or only once icons are drawn twice their size. The first
    // label is then left out, so the picture is that of the same file with the first waypoint unnamed; a
    // second pin clear of the label changes nothing.
    auto fichero = [&](TPointIG segundo, const char* primero) {
        auto f = std::make_unique<TBalizas>();
        f->PonFlag(TElementoGPS::kFlagVisible, true);
        for (TPointIG d : {TPointIG(0, 0), segundo}) {
            auto b = Baliza(M(d.x, -d.y), d == TPointIG(0, 0) ? primero : "Next",
                            kNombreIcono | (4u << TBaliza::kShiftPosicion));
            b->SetSubString(TBaliza::kSimbolo, "flag");
            b->SetEstiloMarco(2);
            f->Inserta(b.release(), -1, false);
        }
        return f;
    };
    struct Caso {
        const char* que;
        TPointIG segundo; // screen offset of the second waypoint from the first
        float escala;     // of the icons
        bool dejada;
    } casos[] = {
        {"head over the label, heads overlapping", TPointIG(13, 21), 1.0f, true},
        {"point across the label", TPointIG(45, -2), 1.0f, true},
        {"clear of the label", TPointIG(60, 56), 1.0f, false},
        {"clear at the normal size, over the label at twice", TPointIG(60, 56), 2.0f, true},
    };
    for (const Caso& c : casos) {
        Config().Wpt_Icon_Scale = c.escala;
        for (bool antes : {false, true}) {
            auto dibuja = [&](const char* primero) {
                auto m = std::make_unique<Mapa>(300, 140, 1.0f, 60, 50);
                auto f = fichero(c.segundo, primero);
                if (antes) f->Reserva_Iconos(m->dc); // as the viewer does before the map's names
                f->Pinta(m->dc, false, nullptr);
                EXPECT_EQ(f->UltimasContadas(), 2);
                return m;
            };
            const auto con = dibuja("Brasserie de Monaco"), sin = dibuja("");
            int distintos = 0;
            for (int y = 0; y < con->h; ++y)
                for (int x = 0; x < con->w; ++x)
                    distintos += con->at(x, y) != sin->at(x, y);
            EXPECT_EQ(distintos == 0, c.dejada) << c.que << (antes ? ", icons taken before the map" : "");
        }
    }
}

TEST_F(WaypointDrawing, WaypointLabelsGiveWayToTheLabelsOfAFileDrawnBeforeThem) {
    // A route's points or another file drawn first: its label takes its place, and the next file's label at
    // the same spot is left out while its label elsewhere is drawn.
    auto aqui = [](int) { return M(100, -20); };
    Mapa solo(300, 40, 1.0f, 0, 0);
    FicheroEtiquetas(1, aqui)->Pinta(solo.dc, false, nullptr);
    const TRectIG caja = solo.Caja();
    ASSERT_GT(caja.right, caja.left);
    Mapa m(300, 40, 1.0f, 0, 0);
    FicheroEtiquetas(1, aqui)->Pinta(m.dc, false, nullptr);
    auto segundo = FicheroEtiquetas(2, [](int i) { return i == 0 ? M(250, -20) : M(100, -20); });
    segundo->Pinta(m.dc, false, nullptr);
    EXPECT_EQ(segundo->UltimasContadas(), 2);
    for (int y = caja.top; y <= caja.bottom; ++y)
        for (int x = caja.left; x <= caja.right; ++x)
            ASSERT_EQ(m.at(x, y), solo.at(x, y)) << "the second file's Wpt1 over the first's Wpt0 at " << x << "," << y;
    int lejos = 0;
    for (int y = 0; y < m.h; ++y)
        for (int x = 200; x < m.w; ++x)
            lejos += m.at(x, y) != kFondo;
    EXPECT_GT(lejos, 0) << "the second file's label elsewhere is drawn";
}

TEST_F(WaypointDrawing, BeyondFiveThousandWaypointsEachIsOnePixel) {
    for (int n : {5000, 5001}) {
        auto f = Fichero(n, 100, TBaliza::kAtrIcono);
        Mapa m(310, 160, 1.0f, 0, 0);
        f->Pinta(m.dc, false, nullptr);
        ASSERT_EQ(f->UltimasContadas(), n);
        if (n > TBalizas::kMaxIconos)
            EXPECT_EQ(m.Pintados(), n);
        else
            EXPECT_GT(m.Pintados(), 2 * n); // crosses
    }
}

TEST_F(WaypointDrawing, WaypointsOffScreenOrHiddenDoNotCount) {
    auto f = Fichero(4, 4, TBaliza::kAtrIcono);
    f->At(1)->punto = M(5000, 0);
    f->At(2)->PonFlag(TElementoGPS::kFlagVisible, false);
    f->At(3)->SetLimiteEscala(10.0f); // 0.1 m per pixel: hidden at 1 px/m
    Mapa m(60, 60, 1.0f, 0, 0);
    f->Pinta(m.dc, false, nullptr);
    EXPECT_EQ(f->UltimasContadas(), 1);
    // The file as a whole: hidden, or beyond its largest scale limit.
    f->PonFlag(TElementoGPS::kFlagVisible, false);
    f->Pinta(m.dc, false, nullptr);
    EXPECT_EQ(f->UltimasContadas(), -1);
}

TEST_F(WaypointDrawing, ClickHitsIconAndLabelAndMeasuresOtherwise) {
    Mapa m(200, 100, 1.0f, 100, 50);
    auto b = Baliza(M(0, 0), "Clicked", kNombreIcono | (4u << TBaliza::kShiftPosicion));
    b->SetSubString(TBaliza::kSimbolo, "no_such_symbol_anywhere");
    float d = -1;
    EXPECT_TRUE(b->Distancia_Click(m.dc, TPointIG(100, 50), d)); // the cross
    EXPECT_EQ(d, 0.0f);
    EXPECT_TRUE(b->Distancia_Click(m.dc, TPointIG(125, 50), d)); // the label on the right
    EXPECT_EQ(d, 0.0f);
    EXPECT_FALSE(b->Distancia_Click(m.dc, TPointIG(90, 90), d));
    EXPECT_EQ(d, 10.0f + 40.0f);
}

TEST_F(WaypointDrawing, DirectionIsInTwoDegreeSteps) {
    TBaliza b;
    b.SetDireccion(TBaliza::kSinDireccion);
    EXPECT_EQ(b.Direccion_Rad(), -1.0f);
    b.SetDireccion(45);
    EXPECT_NEAR(b.Direccion_Rad(), 90.0 * M_PI / 180.0, 1e-6);
}

TEST_F(WaypointDrawing, DragLineRunsFromTheWaypointToThePointer) {
    Mapa m(40, 40, 1.0f, 10, 20);
    auto b = Baliza(M(0, 0), "D", 0);
    b->Pinta_Drag(m.dc, TPointIG(30, 20), 0, 0);
    EXPECT_EQ(m.at(12, 20), 0);
    EXPECT_EQ(m.at(20, 20), 0);
    EXPECT_EQ(m.at(20, 22), kFondo);
}

// A 16-bit picture of one colour and one transparency.
std::unique_ptr<TDibIG> Llano(int w, int h, uint16_t color, uint8_t transparencia) {
    auto d = std::make_unique<TDibIG>();
    EXPECT_TRUE(d->Crea(w, -h, 16));
    d->CreaAlphaBuffer();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            StoreLE16(d->GetBits() + int64_t(d->LineSizeBytes()) * y + 2 * x, color);
            d->GetAlphaBuffer()[int64_t(y) * (TDibIG::ScanBytes(w, 16) / 2) + x] = transparencia;
        }
    return d;
}

TEST_F(WaypointDrawing, OverlayBlendMixesChannelsByTheOverlayTransparency) {
    // Icon pure red, overlay pure blue: a = 64 keeps a quarter of the icon.
    auto icono = Llano(4, 3, 0xF800, 10);
    auto sobre = Llano(4, 3, 0x001F, 64);
    std::unique_ptr<TDibIG> mezcla(MezclaOverlay(*icono, *sobre));
    ASSERT_NE(mezcla, nullptr);
    const uint16_t px = LoadLE16(mezcla->GetBits());
    EXPECT_EQ(px >> 11, (31 * 64) >> 8);
    EXPECT_EQ(px & 31, (31 * (255 - 64)) >> 8);
    EXPECT_EQ(mezcla->GetAlphaBuffer()[0], (10 * 64 + 255) >> 8);
    // Pictures of different sizes are not blended.
    auto otro = Llano(5, 3, 0, 0);
    EXPECT_EQ(MezclaOverlay(*icono, *otro), nullptr);
}

TEST_F(WaypointDrawing, ComposedIconIsMadeOnceAndKeptInTheCache) {
    TDibIG icono, sobre;
    ASSERT_TRUE(icono.Crea(6, -6, 24));
    ASSERT_TRUE(sobre.Crea(6, -6, 24));
    icono.SetAllPixels(TColorIG(255, 0, 0));
    sobre.SetAllPixels(TColorIG(0, 0, 255));
    ASSERT_TRUE(icono.SaveFile_BMP(TStringNomFitx(P("base_icon.bmp").c_str()), nullptr));
    ASSERT_TRUE(sobre.SaveFile_BMP(TStringNomFitx(P("marker.bmp").c_str()), nullptr));
    const std::string simbolo = P("base_icon.bmp");
    TDibIG* primero = nullptr;
    for (int i = 0; i < 2; ++i) {
        auto b = Baliza(M(0, 0), "O", TBaliza::kAtrIcono);
        b->SetSubString(TBaliza::kSimbolo, simbolo.c_str());
        b->SetSubString(TBaliza::kOverlay, "marker.png");
        b->codigo_overlay = 7;
        ASSERT_TRUE(b->Carga_Icono());
        ASSERT_NE(b->icono, nullptr);
        EXPECT_EQ(b->icono, CacheBMP::FindByName((simbolo + "_7").c_str()));
        if (i == 0) primero = b->icono;
        EXPECT_EQ(b->icono, primero);
    }
    // An opaque overlay (transparency 0) covers the icon.
    EXPECT_GT(primero->GetPixel(2, 2).Blue(), 200);
    EXPECT_LT(primero->GetPixel(2, 2).Red(), 10);
}

TEST_F(WaypointDrawing, IconBesideTheParentFileIsFoundWithoutExtension) {
    ASSERT_NO_FATAL_FAILURE(EscribeIcono("local_sym.bmp"));
    TBalizas f;
    f.SetNombre(TStringNomFitx(P("list.wpt").c_str()));
    auto* b = new TBaliza();
    b->SetSubString(TBaliza::kSimbolo, "local_sym");
    f.Inserta(b, -1, false);
    EXPECT_TRUE(b->Carga_Icono());
    ASSERT_NE(b->icono, nullptr);
    EXPECT_EQ(b->icono->Width(), 5);
    int indice = 0;
    TStringNomFitx nombre;
    EXPECT_EQ(b->GetIcon(indice, nombre), b->icono);
    // A symbol found nowhere is remembered as failed.
    auto c = Baliza(M(0, 0), "X", TBaliza::kAtrIcono);
    c->SetSubString(TBaliza::kSimbolo, "missing_symbol");
    EXPECT_FALSE(c->Carga_Icono());
    EXPECT_TRUE(c->TieneBit(TBaliza::kAtrIconoFallido));
}

// The icon field a properties page shows and chooses with: the icon's name and picture, a symbol found nowhere by
// its name alone, no symbol as the icon choice meaning none; choosing that choice leaves no symbol (the icon row
// of every waypoint showed nothing, as the field had no answer).
TEST_F(WaypointDrawing, TheIconFieldGivesTheIconsNameAndPictureOrTheChoiceOfNone) {
    ASSERT_NO_FATAL_FAILURE(EscribeIcono("flag_sym.bmp"));
    TBalizas f;
    f.SetNombre(TStringNomFitx(P("icons.wpt").c_str()));
    const std::string ninguno = IdiomaGPS().balizas[TListasSimbolos::kTextoSinIcono].c_str();
    struct Caso {
        const char* simbolo;
        std::string texto;
        bool imagen;
    } const casos[] = {{"flag_sym", "flag_sym", true}, {"lost_sym", "lost_sym", false}, {"", ninguno, false}};
    TBaliza* primera = nullptr;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.simbolo);
        auto* b = new TBaliza();
        b->SetSubString(TBaliza::kSimbolo, c.simbolo);
        f.Inserta(b, -1, false);
        if (!primera) primera = b;
        for (int campo : {CAMPO_ICONO_BALIZA, CAMPO_ICONO_PUNTO}) {
            TValCampo v;
            ASSERT_TRUE(b->Retorna_Val_Campo_Global1(TEnumCampo(campo), v, false, false)) << campo;
            EXPECT_EQ(std::string(v.texto.c_str()), c.texto) << campo;
            EXPECT_EQ(v.bitmap != nullptr, c.imagen) << campo;
            if (c.imagen) {
                EXPECT_EQ(v.bitmap, b->icono);
            }
        }
    }
    TBaliza* b = primera;
    DString error;
    ASSERT_TRUE(
        b->Modifica_Campo_Global2(TEnumCampo(CAMPO_ICONO_BALIZA), TValCampo(0, ninguno.c_str(), nullptr), error));
    EXPECT_STREQ(b->GetSubString(TBaliza::kSimbolo).c_str(), "") << "none chosen leaves no symbol";
}

TEST_F(WaypointDrawing, FileWithFramesPinsLabelsAndCirclesMatchesItsGoldenImage) {
    Config().Draw_Circle = 1;
    TBalizas f;
    f.PonFlag(TElementoGPS::kFlagVisible, true);
    struct Def {
        double x, y;
        const char* nombre;
        const char* simbolo;
        int marco, posicion;
        float radio;
    } defs[] = {{30, -30, "Flag", "flag", 1, 4, 0},
                {110, -42, "Pin", "pin", 2, 4, 0},
                {30, -90, "Star", "star", 0, 1, 0},
                {110, -90, "Ring", "circle", 1, 3, 25}};
    for (const Def& d : defs) {
        auto* b = new TBaliza();
        b->punto = M(d.x, d.y);
        b->SetSubString(TBaliza::kNombre, d.nombre);
        b->SetSubString(TBaliza::kSimbolo, d.simbolo);
        b->SetAtributos(kNombreIcono | (d.radio > 0 ? TBaliza::kAtrCirculo : 0u) |
                        (uint32_t(d.posicion) << TBaliza::kShiftPosicion));
        b->SetEstiloMarco(d.marco);
        b->SetRadio(d.radio);
        b->SetColorTexto(0x000000);
        b->SetColorFondo(0xC0FFFF);
        b->PonFlag(TElementoGPS::kFlagVisible, true);
        f.Inserta(b, -1, false);
    }
    Mapa m(220, 130, 1.0f, 0, 0);
    f.Pinta(m.dc, false, nullptr);
    EXPECT_EQ(f.UltimasContadas(), 4);
    // One waypoint drawn again as selected and highlighted: its label gets a box.
    f.At(2)->Dibuja(m.dc, TPointIG(185, 40), 0, true, true, TBaliza::kEstadoSeleccionado | TBaliza::kEstadoResaltado,
                    false, nullptr);
    rastertest::CompruebaDorada("waypoints_file", m);
}

TEST(TrackMarkIcon, AMarkWithoutIconAnswersKind19) {
    Warning_Orvandal_SetReceiver([](void*, int, const char*, int) {}, nullptr);
    TRkBaliza marca;
    marca.SetSubString(TBaliza::kSimbolo, "no_such_symbol_anywhere");
    int indice = 0;
    TStringNomFitx fichero;
    EXPECT_EQ(marca.GetIcon(indice, fichero), nullptr);
    EXPECT_EQ(indice, 19);
    Warning_Orvandal_SetReceiver(nullptr, nullptr);
}

TEST(ShippedFrames, FramesAndPinsLoadWithTheirShapes) {
    struct Caso {
        const char* nombre;
        bool pin;
    } casos[] = {{"w_repose.png", false}, {"w_over.png", false},    {"w_selected.png", false},
                 {"wf_repose.png", true}, {"wf_over.png", true},    {"wf_selected.png", true},
                 {"p_over.png", false},   {"p_selected.png", false}};
    for (const Caso& c : casos) {
        TDibIG* d = CacheBMP::GetInternalDib(c.nombre);
        ASSERT_NE(d, nullptr) << c.nombre;
        const int w = d->Width(), h = std::abs(d->Height());
        EXPECT_GE(w, 16) << c.nombre;
        EXPECT_EQ(w < h, c.pin) << c.nombre;
        EXPECT_LE(w, kLadoMaximoIcono) << c.nombre;
    }
    TDibIG* foto = CacheBMP::GetInternalDib("foto.bmp");
    ASSERT_NE(foto, nullptr);
    EXPECT_GT(foto->Width(), 8);
}

TEST(ShippedSymbols, EveryDemonstrationWaypointFindsItsSymbolInThePack) {
    // The demonstration's waypoints name their kind of place as their symbol; each is in the shipped pack,
    // so the map shows the symbol and never a cross.
    const std::string gpx = test_support::Slurp(std::string(ORVAN_SOURCE_DIR) + "/data/demo/monaco_pois.gpx");
    const test_support::Regex sym("<sym>([^<]*)</sym>");
    std::set<std::string> simbolos;
    for (test_support::RegexIterator it(gpx, sym), end; it != end; ++it)
        simbolos.insert((*it)[1].str());
    EXPECT_GE(simbolos.size(), 15u);
    for (const std::string& s : simbolos) {
        TDibIG* d = CacheBMP::GetSymbol(s.c_str(), false);
        ASSERT_NE(d, nullptr) << s;
        EXPECT_EQ(d->Width(), 24) << s;
    }
    EXPECT_EQ(gpx.find("<desc>"), std::string::npos) << "no raw tag values as descriptions";
}
} // namespace
