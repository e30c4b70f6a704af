// Drawing a decoded cell on the software context: empty cells, the street-name and arrow hand-over and
// its settings, the pens of double lines and tunnels and their widths at any scale, translucent areas cut
// at a cell border, tunnel mouths that meet, the detail factor of crowded perspective cells, the wall
// colours of every kind of object and the buildings and road ribbons of the OpenGL path.
#include <gtest/gtest.h>

#include <limits>
#include <set>

#include "geodesy/idc_coord.h"
#include "model/interfaces/alt_server.h"
#include "settings/config.h"
#include "test_support/rasterizer_test_canvas.h"
#include "vector_test_maps.h"
#include "vectormaps/vector_drawing.h"
#include "../graphics/opengl_test_support.h"

using namespace vmaptest;

namespace {

constexpr int kAnchoDrawing = 800, kAltoDrawing = 480;
constexpr uint16_t kBlanco565 = 0xFFFF;
constexpr int32_t kCalleDrawing = 0x0100;
constexpr int32_t kZona = 0x1500;
constexpr uint32_t kRojo = 0x0000FF, kAzul = 0xFF0000, kGris = 0x808080, kAmarillo = 0x00FFFF;

// A map context drawing through the software rasterizer onto a white canvas: map units (x, y) at
// screen (x * s + ox, oy - y * s).
struct Vista {
    explicit Vista(double s, double ox = 0, double oy = kAltoDrawing)
        : lienzo(kAnchoDrawing, kAltoDrawing, kBlanco565) {
        dc.width = float(kAnchoDrawing);
        dc.height = float(kAltoDrawing);
        dc.BeginPaintRasterizer(&lienzo.r);
        TMatriz3 m;
        m.m[0][0] = s, m.m[0][2] = ox;
        m.m[1][1] = -s, m.m[1][2] = oy;
        dc.SetScale(float(s));
        EXPECT_TRUE(dc.PushTransform(m, false, false, 1.0f));
        escala = s;
    }
    uint16_t at(int x, int y) const { return lienzo.at(x, y); }
    int Distintos(uint16_t fondo) const { return lienzo.Pintados(fondo); }
    // Both passes of a cell, as the repaint draws them.
    void Pinta(TDibVect& d) {
        for (int pasada = 0; pasada < 2; ++pasada) {
            TParamsPintaCelda p = Parametros(d, pasada);
            d.Pinta(dc, p);
        }
    }
    TParamsPintaCelda Parametros(const TDibVect& d, int pasada) {
        TParamsPintaCelda p;
        p.cliente = TRectIG(0, 0, kAnchoDrawing, kAltoDrawing);
        p.vista_x0 = d.min_x - 1e5, p.vista_y0 = d.min_y - 1e5, p.vista_x1 = d.max_x + 1e5, p.vista_y1 = d.max_y + 1e5;
        p.pasada = pasada;
        p.escala = float(escala);
        p.codepage = 65001;
        return p;
    }
    double escala = 1.0;
    rastertest::Lienzo lienzo;
    IDCcoord dc;
};

// Restores the street settings a test changes.
class AjustesCalles {
public:
    AjustesCalles() : nombres(Config().DrawStreetNames), flechas(Config().DrawStreetArrows) {}
    ~AjustesCalles() {
        Config().DrawStreetNames = nombres;
        Config().DrawStreetArrows = flechas;
    }

private:
    bool nombres, flechas;
};

TEST(VectorCellDrawing, CellWithoutPointsDrawsNothing) {
    TCapasPolilineasMain capas;
    TDibVect d;
    ASSERT_TRUE(Decodifica(d, Celda(0, 0, 4091), &capas));
    ASSERT_EQ(d.NumPuntos(), 0);
    Vista v(0.1);
    TParamsPintaCelda p = v.Parametros(d, 0);
    EXPECT_FALSE(d.Pinta(v.dc, p));
    EXPECT_EQ(v.Distintos(kBlanco565), 0);
}

TEST(VectorCellDrawing, OneWayRoadGetsArrowsOrNamesAsTheSettingsSay) {
    AjustesCalles guarda;
    TCapasPolilineasMain capas;
    PonCapas(capas, {{kCalleDrawing, kGris, kAmarillo, 0, -1.0f, 9}});
    orvan_vmap::Celda c = Celda(0, 0, 4091);
    orvan_vmap::Objeto o = Linea(kCalleDrawing, {{100, 2000}, {2000, 2000}, {4000, 2100}}, 2);
    o.carretera = true;
    o.link = 5;
    o.unico = true;
    c.objetos = {o};
    orvan_vmap::AnyadeNombre(c.nombres, "Boulevard");
    TDibVect d;
    ASSERT_TRUE(Decodifica(d, c, &capas));

    struct Caso {
        bool nombres, flechas;
        std::vector<std::u16string> escritos;
    } casos[] = {
        {false, true, {u">"}},
        {true, true, {u"Boulevard  >"}},
        {true, false, {u"Boulevard"}},
        {false, false, {}},
    };
    for (const auto& k : casos) {
        Config().DrawStreetNames = k.nombres;
        Config().DrawStreetArrows = k.flechas;
        Vista v(0.19);
        v.Pinta(d);
        ASSERT_TRUE(d.dibujo);
        EXPECT_EQ(d.dibujo->tira.escritos, k.escritos) << k.nombres << k.flechas;
        d.dibujo->tira.escritos.clear();
        EXPECT_GT(v.Distintos(kBlanco565), 0);
    }
}

TEST(VectorCellDrawing, NoNamesOnThinLinesOrWhileTheViewMoves) {
    TCapasPolilineasMain capas;
    PonCapas(capas, {{kCalleDrawing, kGris, kAmarillo, 0, -1.0f, 5}});
    orvan_vmap::Celda c = Celda(0, 0, 4091);
    c.objetos = {Linea(kCalleDrawing, {{100, 2000}, {4000, 2000}}, 2)};
    orvan_vmap::AnyadeNombre(c.nombres, "Boulevard");
    TDibVect d;
    ASSERT_TRUE(Decodifica(d, c, &capas));
    Vista v(0.19);
    v.Pinta(d);
    EXPECT_TRUE(d.dibujo->tira.escritos.empty());
}

TEST(VectorCellDrawing, PensOfDoubleLinesAndTunnels) {
    TCapasPolilineasMain capas;
    PonCapas(capas, {{1, kGris, kAmarillo, 7, -1.0f, 9},
                     {2, kGris, kAmarillo, 6, -1.0f, 9},
                     {3, kGris, kAmarillo, 0, -1.0f, 9},
                     {4, kGris, kAmarillo, 7, -1.0f, 1},
                     {5, kGris, kAmarillo, 0, 10.0f, 4},
                     {6, kGris, 0xFFFFFFFF, 7, -1.0f, 9}});
    struct Caso {
        int32_t capa;
        bool tunel;
        int pasada;
        bool dibuja;
        int estilo;
        uint32_t color;
        int ancho;
    } casos[] = {
        {1, false, 0, true, 1238, kGris, 9},
        {1, false, 1, true, 1237, kAmarillo, 9},
        {1, true, 0, true, 8, kGris, 9},
        {1, true, 1, true, 8, kGris, 9},
        {2, false, 0, true, 1235, kGris, 9},
        {2, false, 1, true, 1236, kAmarillo, 9},
        {3, false, 0, false, 0, kGris, 9},
        {3, false, 1, true, 0, kGris, 9},
        {3, true, 0, false, 8, kGris, 9},
        {3, true, 1, true, 8, kGris, 9},
        // Too narrow for a casing: one line in the fill colour.
        {4, false, 0, false, 0, kAmarillo, 1},
        {4, false, 1, true, 0, kAmarillo, 1},
        // 10 m at 0.5 pixels a metre is 5 pixels; the minimum 4 counts as 3.
        {5, false, 1, true, 0, kGris, 5},
        {6, false, 1, true, 1237, 0xFFFFFF, 9},
    };
    for (const auto& k : casos) {
        const TPlumaLinea p = dibujo_vectorial::PlumaLinea(capas.Busca_Capa(k.capa), k.tunel, k.pasada, true, 0.5f);
        EXPECT_EQ(p.dibuja, k.dibuja) << k.capa << k.tunel << k.pasada;
        if (!p.dibuja) continue;
        EXPECT_EQ(p.estilo, k.estilo) << k.capa << k.tunel << k.pasada;
        EXPECT_EQ(p.color.col & 0xFFFFFF, k.color) << k.capa << k.tunel << k.pasada;
        EXPECT_EQ(p.ancho, k.ancho) << k.capa << k.tunel << k.pasada;
    }
    // A tunnel's brush is the fill colour, white without one.
    EXPECT_EQ(dibujo_vectorial::PlumaLinea(capas.Busca_Capa(6), true, 1, true, 0.5f).relleno.col & 0xFFFFFF, 0xFFFFFFu);
    // Perspective lines are one pixel unless their minimum says more.
    EXPECT_EQ(dibujo_vectorial::PlumaLinea(capas.Busca_Capa(5), false, 1, false, 0.5f).ancho, 3);
}

// A style's metres at the view's scale make the pen's width; a width or a scale past an int's range, and a
// width of none at a scale that is not finite, give a pen within the widest instead of an undefined width.
TEST(VectorCellDrawing, PenWidthsInMetresStayWithinTheWidestAtAnyScale) {
    TCapasPolilineasMain capas;
    PonCapas(
        capas,
        {{1, kGris, kAmarillo, 0, 0.0f, 1}, {2, kGris, kAmarillo, 0, 10.0f, 1}, {3, kGris, kAmarillo, 0, 1e30f, 1}});
    const float infinita = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // clang-format off
    struct Caso {
        int32_t capa;
        float escala;
        int ancho;
    } casos[] = {
        {2, 0.5f, 5},
        {2, 1.0f, 9}, // 10 pixels count as 9
        {2, -1.0f, 1},
        {2, nan, 1},
        {1, infinita, 1},
        {1, nan, 1},
        {2, infinita, 4095},
        {2, 1e30f, 4095},
        {3, 1.0f, 4095},
        {3, infinita, 4095},
    };
    // clang-format on
    for (const auto& k : casos)
        EXPECT_EQ(dibujo_vectorial::PlumaLinea(capas.Busca_Capa(k.capa), false, 1, true, k.escala).ancho, k.ancho)
            << k.capa << " at " << k.escala;
}

TEST(VectorCellDrawing, TranslucentAreaCutByTheCellBorderIsBlendedOnceAndItsCutHasNoOutline) {
    TCapasPolilineasMain capas;
    PonCapas(capas, {{kZona, kAzul, kRojo, 0, -1.0f, 1, 128, 4}});
    // One area over two neighbouring cells, cut at their shared border x = 4091.
    orvan_vmap::Celda a = Celda(0, 0, 4091);
    a.objetos = {Area(kZona, {{3000, 1000}, {4093, 1000}, {4093, 3000}, {3000, 3000}})};
    orvan_vmap::Celda b = Celda(4091, 0, 4091);
    b.objetos = {Area(kZona, {{2, 1000}, {1000, 1000}, {1000, 3000}, {2, 3000}})};
    TDibVect da, db;
    ASSERT_TRUE(Decodifica(da, a, &capas));
    ASSERT_TRUE(Decodifica(db, b, &capas));
    const double s = 0.09;
    Vista v(s, -200.0);
    v.Pinta(da);
    v.Pinta(db);
    const int x_borde = int(4091 * s - 200.0 + 0.5);
    const int y_medio = int(kAltoDrawing - 2000 * s);
    // Every fill pixel along the middle row has the colour of a single blend.
    std::set<uint16_t> colores;
    int azules_en_corte = 0;
    for (int x = int(3000 * s - 200.0) + 2; x <= int((4091 + 998) * s - 200.0) - 2; ++x)
        if (v.at(x, y_medio) != kBlanco565) colores.insert(v.at(x, y_medio));
    for (int y = int(kAltoDrawing - 2998 * s) + 2; y <= int(kAltoDrawing - 1002 * s) - 2; ++y)
        for (int x = x_borde - 1; x <= x_borde + 1; ++x)
            azules_en_corte += v.at(x, y) == TColorIG(0, 0, 255).Col16bits_565();
    EXPECT_EQ(colores.size(), 1u) << "pixels blended twice along the cut";
    EXPECT_EQ(azules_en_corte, 0) << "the cut is outlined";
    // The outline is there along the top and bottom edges.
    int azules_arriba = 0;
    for (int y = int(kAltoDrawing - 3000 * s) - 1; y <= int(kAltoDrawing - 3000 * s) + 1; ++y)
        azules_arriba += v.at(int(3500 * s - 200.0), y) == TColorIG(0, 0, 255).Col16bits_565();
    EXPECT_GT(azules_arriba, 0);
}

TEST(VectorCellDrawing, TunnelMouthsThatMeetAreNotDrawn) {
    const TRectIG cliente(0, 0, kAnchoDrawing, kAltoDrawing);
    TStackBocaTunel bocas;
    const TPointIG uno[] = {{10, 10}, {100, 10}};
    const TPointIG otro[] = {{100, 10}, {200, 50}};
    bocas.Anyade(uno, 2, cliente);
    bocas.Anyade(otro, 2, cliente);
    EXPECT_EQ(bocas.Num(), 4);
    rastertest::DispositivoDe<IDC> l(kAnchoDrawing, kAltoDrawing, TColorIG(255, 255, 255));
    EXPECT_EQ(bocas.Pinta(l.dc), 2);
    EXPECT_EQ(bocas.Num(), 0);

    const TPointIG ida[] = {{300, 300}, {400, 300}};
    const TPointIG vuelta[] = {{300, 300}, {300, 200}};
    const TPointIG fuera[] = {{-50, 300}, {-10, 300}};
    bocas.Anyade(ida, 1, cliente); // a single point records nothing
    EXPECT_EQ(bocas.Num(), 0);
    bocas.Anyade(fuera, 2, cliente);
    EXPECT_EQ(bocas.Num(), 0);
    // A tunnel ending where the next begins: the two mouths at that point are not drawn.
    const TPointIG a[] = {{300, 300}, {350, 300}};
    bocas.Anyade(a, 2, cliente);
    bocas.Anyade(vuelta, 2, cliente);
    EXPECT_EQ(bocas.Num(), 4);
    EXPECT_EQ(bocas.Pinta(l.dc), 2); // the far ends stay
}

TEST(VectorCellDrawing, CrowdedPerspectiveCellsRaiseTheLayerScale) {
    struct Caso {
        int32_t objetos;
        bool perspectiva, moviendo;
        float factor;
    } casos[] = {{10000, true, false, 2.0f}, {10000, true, true, 4.0f}, {10000, false, true, 1.0f},
                 {5000, true, false, 1.0f},  {4000, true, true, 2.0f},  {20000, true, false, 4.0f}};
    for (const auto& k : casos)
        EXPECT_FLOAT_EQ(dibujo_vectorial::FactorDetalle(k.objetos, k.perspectiva, k.moviendo), k.factor) << k.objetos;
}

TEST(VectorCellDrawing, LayerScaleLimitHidesObjectsAtTheDetailScale) {
    TCapasPolilineasMain capas;
    // Shown up to 3 m a pixel.
    PonCapas(capas, {{kCalleDrawing, kGris, kAmarillo, 0, -1.0f, 3, -1, 0, 3.0f}});
    orvan_vmap::Celda c = Celda(0, 0, 4091);
    c.objetos = {Linea(kCalleDrawing, {{100, 300}, {4000, 300}})};
    TDibVect d;
    ASSERT_TRUE(Decodifica(d, c, &capas));
    for (double s : {0.5, 0.2}) { // 2 and 5 m a pixel
        Vista v(s);
        v.Pinta(d);
        EXPECT_EQ(v.Distintos(kBlanco565) > 0, s == 0.5) << s;
    }
}

TEST(VectorCellDrawing, WallColoursCoverAreasAndPointsWithWalls) {
    TCapasPolilineasMain capas;
    PonCapas(capas, {{kZona, kGris, kRojo}});
    orvan_vmap::Celda c = Celda(0, 0, 4091);
    orvan_vmap::Objeto edificio = Area(kZona, {{100, 100}, {200, 100}, {200, 200}, {100, 200}});
    edificio.tiene3d = true;
    edificio.altura = 30;
    edificio.color = 0xF800;
    orvan_vmap::Objeto torre = Punto(kZona, 500, 500);
    torre.tiene3d = true;
    torre.altura = 50;
    orvan_vmap::Objeto muro = Linea(kZona, {{600, 600}, {700, 600}, {700, 700}});
    muro.tiene3d = true;
    muro.altura = 5;
    c.objetos = {edificio, torre, muro};
    TDibVect d;
    ASSERT_TRUE(Decodifica(d, c, &capas));
    EXPECT_EQ(d.paredes, 4 + 1 + 3);
    d.ColoresParedes();
    ASSERT_TRUE(d.dibujo);
    ASSERT_EQ(d.dibujo->colores_paredes.size(), 8u);
    // Every object with walls got its first entry, and the entries hold shaded colours.
    EXPECT_EQ(d.Datos3D(0)->color_paredes, 1);
    EXPECT_EQ(d.Datos3D(1)->color_paredes, 5);
    EXPECT_EQ(d.Datos3D(2)->color_paredes, 6);
    EXPECT_NE(d.dibujo->colores_paredes[0], 0u);
}

// A map context in paint mode 2 with a recording OpenGL driver attached (owned by the context).
struct IDCcoordGL : IDCcoord {
    void Pon3D(IDCbase3D* driver) { idc3d = driver; }
};

// The perspective path's context on a white canvas: paint mode 2, the recording OpenGL driver, map units
// (x, y) at (0.1 x / paso - 100, 680 - 0.1 y / paso), so that a cell at (1000, 2000) of paso map units a
// grid unit is on the canvas.
struct VistaGL {
    explicit VistaGL(double paso = 1.0)
        : l(kAnchoDrawing, kAltoDrawing, TColorIG(255, 255, 255)), escala(float(0.1 / paso)) {
        l.dc.Pon3D(new IDCOpenGL(&gl_test::TablaGrabadora()));
        l.dc.width = float(kAnchoDrawing);
        l.dc.height = float(kAltoDrawing);
        TMatriz3 m;
        m.m[0][0] = 0.1 / paso, m.m[0][2] = -100.0;
        m.m[1][1] = -0.1 / paso, m.m[1][2] = kAltoDrawing + 200.0;
        l.dc.SetScale(escala);
        EXPECT_TRUE(l.dc.PushTransform(m, false, false, 1.0f));
        l.dc.mode = 2;
    }
    TParamsPintaCelda Parametros(int pasada) const {
        TParamsPintaCelda p;
        p.cliente = TRectIG(0, 0, kAnchoDrawing, kAltoDrawing);
        p.vista_x0 = -1e6, p.vista_y0 = -1e6, p.vista_x1 = 1e6, p.vista_y1 = 1e6;
        p.pasada = pasada;
        p.escala = escala;
        return p;
    }
    // Both passes of the cell (faces counted into caras when given).
    void Pinta(TDibVect& d, int* caras = nullptr, const TMatriz3* a_vista = nullptr) {
        for (int pasada = 0; pasada < 2; ++pasada) {
            TParamsPintaCelda p = Parametros(pasada);
            p.caras = caras;
            p.a_vista = a_vista;
            d.Pinta(l.dc, p);
        }
    }
    int Distintos(uint16_t fondo) const { return l.Distintos(fondo); }
    rastertest::DispositivoDe<IDCcoordGL> l;
    float escala;
};

TEST(VectorCellDrawing, BuildingsOfThePerspectivePathAreWallsAndRoofsUpToTheFaceLimit) {
    struct Limite {
        int antes;
        explicit Limite(int n) : antes(Config().MaxBuildingFacesToDraw) { Config().MaxBuildingFacesToDraw = n; }
        ~Limite() { Config().MaxBuildingFacesToDraw = antes; }
    };
    TCapasPolilineasMain capas;
    PonCapas(capas, {{kZona, kGris, kRojo}});
    orvan_vmap::Celda c = Celda(1000, 2000, 4091); // one map unit a grid unit
    orvan_vmap::Objeto alto = Area(kZona, {{100, 100}, {200, 100}, {200, 200}, {100, 200}});
    alto.tiene3d = true;
    alto.altura = 30;
    alto.color = 0xF800; // red
    orvan_vmap::Objeto bajo = Area(kZona, {{300, 100}, {400, 100}, {400, 200}});
    bajo.tiene3d = true;
    bajo.altura = 8; // too low for walls: its roof only
    bajo.color = 0x001F;
    c.objetos = {alto, bajo, Area(kZona, {{500, 500}, {600, 500}, {600, 600}})};
    TDibVect d;
    ASSERT_TRUE(Decodifica(d, c, &capas));

    struct Caso {
        int limite;
        size_t dibujos; // triangle fans drawn in pass 1
        double dx;      // the view's units are the map's moved this far east
    } casos[] = {{8000, 4 + 1 + 1, 0.0}, {5, 4 + 1, 0.0}, {8000, 4 + 1 + 1, 500.0}};
    for (const auto& k : casos) {
        Limite limite(k.limite);
        gl_test::G().Limpia();
        VistaGL l;
        int caras = 0;
        TMatriz3 a_vista;
        a_vista.m[0][2] = k.dx;
        TParamsPintaCelda p = l.Parametros(0);
        p.caras = &caras;
        if (k.dx != 0.0) p.a_vista = &a_vista;
        d.Pinta(l.l.dc, p);
        EXPECT_TRUE(gl_test::G().dibujos.empty()) << "buildings wait for pass 1";
        p.pasada = 1;
        d.Pinta(l.l.dc, p);
        const auto& dib = gl_test::G().dibujos;
        ASSERT_EQ(dib.size(), k.dibujos) << k.limite;
        for (const auto& f : dib)
            EXPECT_EQ(f.modo, GLenum(GL_TRIANGLE_FAN));
        // Four walls from the ground to 30 units along the square's edges, then its roof at 30.
        for (int w = 0; w < 4; ++w) {
            ASSERT_EQ(dib[size_t(w)].n, 4);
            const auto& v = dib[size_t(w)].v;
            EXPECT_EQ(v[2], 0.0);
            EXPECT_EQ(v[5], 0.0);
            EXPECT_EQ(v[8], 30.0);
            EXPECT_EQ(v[11], 30.0);
            EXPECT_NEAR(std::hypot(v[3] - v[0], v[4] - v[1]), 100.0, 0.5) << "wall " << w;
        }
        ASSERT_EQ(dib[4].n, 4);
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(dib[4].v[size_t(3 * j + 2)], 30.0);
        // Grid (100, 100) in map units: the grid starts at 2.
        EXPECT_NEAR(dib[4].v[0], 1098.0 + k.dx, 0.5);
        EXPECT_NEAR(dib[4].v[1], 2098.0, 0.5);
        if (k.dibujos == 6) {
            ASSERT_EQ(dib[5].n, 3);
            EXPECT_EQ(dib[5].v[2], 8.0);
        }
        EXPECT_EQ(caras, 4 + 4 + 1 + (k.dibujos == 6 ? 1 : 0)) << k.limite;
        // The plain area is still filled through the 2D path in pass 0; nothing else reached the canvas.
        EXPECT_GT(l.Distintos(kBlanco565), 0);
    }
}

TEST(VectorCellDrawing, RoadsOfThePerspectivePathAreRibbonsOnTheGround) {
    struct Ajuste {
        int antes;
        explicit Ajuste(int modo) : antes(Config().RasterizationMode) { Config().RasterizationMode = modo; }
        ~Ajuste() { Config().RasterizationMode = antes; }
    };
    struct Dibujo {
        int pasada;
        GLenum modo;
        int n;
        double medio; // half the ribbon's width in map units
    };
    // clang-format off
    struct Caso {
        const char* que;
        int estilo, pixels;
        float paso; // map units a grid unit
        int rasterizacion;
        std::vector<Dibujo> dibujos;
    } casos[] = {
        {"plain road", 0, 9, 1.0f, 0, {{1, GL_TRIANGLE_STRIP, 4, 11.0}}},
        {"double line: casing, then a narrower inside", 7, 9, 1.0f, 0,
         {{0, GL_TRIANGLE_STRIP, 4, 11.0}, {1, GL_TRIANGLE_STRIP, 4, 3.0}}},
        {"narrower than a grid unit", 0, 1, 10.0f, 0, {{1, GL_LINE_STRIP, 2, 0.0}}},
        {"rasterization mode 2", 0, 9, 1.0f, 2, {}},
    };
    // clang-format on
    for (const auto& k : casos) {
        Ajuste ajuste(k.rasterizacion);
        TCapasPolilineasMain capas;
        PonCapas(capas, {{kCalleDrawing, kGris, kAmarillo, k.estilo, -1.0f, k.pixels}});
        orvan_vmap::Celda c = Celda(1000, 2000, 4091 * k.paso);
        c.objetos = {Linea(kCalleDrawing, {{100, 300}, {4000, 300}})};
        TDibVect d;
        ASSERT_TRUE(Decodifica(d, c, &capas));
        VistaGL l(k.paso);
        std::vector<Dibujo> vistos;
        std::vector<std::vector<double>> vertices;
        for (int pasada = 0; pasada < 2; ++pasada) {
            gl_test::G().Limpia();
            TParamsPintaCelda p = l.Parametros(pasada);
            d.Pinta(l.l.dc, p);
            for (const auto& f : gl_test::G().dibujos) {
                vistos.push_back({pasada, f.modo, f.n, f.n == 4 ? (f.v[1] - f.v[4]) / 2 : 0.0});
                vertices.push_back(f.v);
            }
        }
        ASSERT_EQ(vistos.size(), k.dibujos.size()) << k.que;
        for (size_t i = 0; i < vistos.size(); ++i) {
            EXPECT_EQ(vistos[i].pasada, k.dibujos[i].pasada) << k.que;
            EXPECT_EQ(vistos[i].modo, k.dibujos[i].modo) << k.que;
            ASSERT_EQ(vistos[i].n, k.dibujos[i].n) << k.que;
            EXPECT_NEAR(vistos[i].medio, k.dibujos[i].medio, 1e-3) << k.que;
            // On the ground along the road's line (grid y 300), from its first point to its last.
            const auto& v = vertices[i];
            const double y = 2000.0 + 298.0 * k.paso;
            const double centro = vistos[i].modo == GLenum(GL_TRIANGLE_STRIP) ? (v[1] + v[4]) / 2 : v[1];
            EXPECT_NEAR(centro, y, 1e-2) << k.que;
            EXPECT_NEAR(v[0], 1000.0 + 98.0 * k.paso, 1e-2) << k.que;
            for (size_t z = 2; z < v.size(); z += 3)
                EXPECT_EQ(v[z], 0.0) << k.que;
        }
    }
}

TEST(VectorCellDrawing, AreasOfThreeDLayersLieOnTheGroundInThePerspectivePath) {
    TCapasPolilineasMain capas;
    // Area flag bit 0: a flat 3D polygon.
    PonCapas(capas, {{kZona, kGris, kRojo, 0, -1.0f, 1, -1, 1}});
    orvan_vmap::Celda c = Celda(1000, 2000, 4091);
    c.objetos = {Area(kZona, {{100, 100}, {200, 100}, {200, 200}, {100, 200}})};
    TDibVect d;
    ASSERT_TRUE(Decodifica(d, c, &capas));
    gl_test::G().Limpia();
    VistaGL l;
    l.Pinta(d);
    const auto& dib = gl_test::G().dibujos;
    ASSERT_EQ(dib.size(), 1u) << "one polygon, in pass 0";
    EXPECT_EQ(dib[0].modo, GLenum(GL_TRIANGLE_FAN));
    ASSERT_EQ(dib[0].n, 4);
    EXPECT_NEAR(dib[0].v[0], 1098.0, 0.5);
    EXPECT_NEAR(dib[0].v[1], 2098.0, 0.5);
    for (size_t z = 2; z < dib[0].v.size(); z += 3)
        EXPECT_EQ(dib[0].v[z], 0.0);
    EXPECT_EQ(l.Distintos(kBlanco565), 0) << "nothing through the 2D path";
}

TEST(VectorCellDrawing, LayerHeightsRaiseBuildingsInCellsWithoutThreeDRecords) {
    TCapasPolilineasMain capas;
    PonCapas(capas, {{kZona, kRojo, kGris}, {kCalleDrawing, kGris, kAmarillo}});
    capas.Busca_Capa(kZona)->altitud = 2.5f;
    const std::vector<std::pair<int32_t, int32_t>> cuadrado = {{100, 100}, {200, 100}, {200, 200}, {100, 200}};
    orvan_vmap::Celda c = Celda(1000, 2000, 4091);
    c.objetos = {Area(kZona, cuadrado), Linea(kCalleDrawing, {{100, 300}, {4000, 300}})};
    TDibVect d;
    ASSERT_TRUE(Decodifica(d, c, &capas));

    // The flat path makes no records.
    Vista plana(0.1, -100.0, kAltoDrawing + 200.0);
    plana.Pinta(d);
    EXPECT_TRUE(d.datos_3d.empty());

    // In perspective the area of the layer with a height is a building 100 x 2.5 units high, its walls in
    // the layer's line colour lit by their direction; the street's layer has none and stays a ribbon.
    gl_test::G().Limpia();
    VistaGL l;
    l.Pinta(d);
    EXPECT_TRUE(d.registros_de_capas);
    ASSERT_NE(d.Datos3D(0), nullptr);
    EXPECT_EQ(d.Datos3D(1), nullptr);
    int paredes = 0, techos = 0;
    for (const auto& f : gl_test::G().dibujos) {
        if (f.modo != GLenum(GL_TRIANGLE_FAN) || f.n != 4) continue;
        if (f.v[2] != f.v[8]) {
            ++paredes;
            EXPECT_EQ(f.v[2], 0.0);
            EXPECT_EQ(f.v[8], 250.0);
        } else {
            ++techos;
            EXPECT_EQ(f.v[2], 250.0);
        }
    }
    EXPECT_EQ(paredes, 4);
    EXPECT_EQ(techos, 1);
    ASSERT_TRUE(d.dibujo);
    ASSERT_EQ(d.dibujo->colores_paredes.size(), 4u);
    for (uint32_t k : d.dibujo->colores_paredes) {
        const TColorIG pared(k);
        EXPECT_GE(pared.Red(), 150);
        EXPECT_EQ(pared.Green(), 0);
        EXPECT_EQ(pared.Blue(), 0);
    }

    // A cell with 3D records of its own keeps them: the layer's height makes no others.
    orvan_vmap::Objeto casa = Area(kZona, cuadrado);
    casa.tiene3d = true;
    casa.altura = 30;
    c.objetos = {casa, Area(kZona, {{300, 100}, {400, 100}, {400, 200}})};
    TDibVect propia;
    ASSERT_TRUE(Decodifica(propia, c, &capas));
    VistaGL l2;
    l2.Pinta(propia);
    EXPECT_FALSE(propia.registros_de_capas);
    EXPECT_EQ(propia.Datos3D(1), nullptr);
}

} // namespace

namespace {

// An elevation service whose ground rises one metre a unit east of x = 1000 (view units); it says its
// data is still loading as long as `cargando` is set.
struct SueloInclinado : TAltServer {
    bool cargando = false;
    int preguntas = 0;
    bool GetAltitude(TPuntoCoord&, int&) override { return false; }
    bool FillAltitude(vector3D& punto, int, int* pendiente) override {
        ++preguntas;
        if (cargando) {
            if (pendiente) *pendiente = 1;
            return false;
        }
        punto.z = punto.x - 1000.0;
        return true;
    }
};

} // namespace

TEST(VectorCellDrawing, BuildingsOfThePerspectivePathStandOnTheMeanGroundOfTheirPoints) {
    TCapasPolilineasMain capas;
    PonCapas(capas, {{kZona, kGris, kRojo}});
    orvan_vmap::Celda c = Celda(1000, 2000, 4091); // one map unit a grid unit; grid 100 is x = 1098
    orvan_vmap::Objeto casa = Area(kZona, {{100, 100}, {200, 100}, {200, 200}, {100, 200}});
    casa.tiene3d = true;
    casa.altura = 30;
    casa.color = 0xF800;
    c.objetos = {casa};
    TDibVect d;
    ASSERT_TRUE(Decodifica(d, c, &capas));
    SueloInclinado suelo;

    // The heights of the walls' bottom and top of one paint in both passes.
    auto pinta = [&](double& abajo, double& arriba) {
        gl_test::G().Limpia();
        VistaGL l;
        l.l.dc.altServer = &suelo;
        l.Pinta(d);
        const auto& dib = gl_test::G().dibujos;
        ASSERT_EQ(dib.size(), 5u); // four walls and the roof
        abajo = dib[0].v[2];
        arriba = dib[0].v[8];
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(dib[4].v[size_t(3 * j + 2)], arriba) << "roof corner " << j;
    };

    // While the service is loading the building stands on flat ground, and the cell does not ask again
    // at once.
    suelo.cargando = true;
    double abajo = -1, arriba = -1;
    pinta(abajo, arriba);
    EXPECT_EQ(abajo, 0.0);
    EXPECT_EQ(arriba, 30.0);
    const int preguntas = suelo.preguntas;
    EXPECT_EQ(preguntas, 4);
    pinta(abajo, arriba);
    EXPECT_EQ(suelo.preguntas, preguntas);

    // Once answered (a fresh cell): its corners at 98 and 198 m, so the walls rise from 148 to 178.
    suelo.cargando = false;
    d.dibujo.reset();
    pinta(abajo, arriba);
    EXPECT_NEAR(abajo, 148.0, 0.01);
    EXPECT_NEAR(arriba, 178.0, 0.01);
    EXPECT_EQ(suelo.preguntas, preguntas + 4);
    // Asked once: the next paint keeps the heights.
    pinta(abajo, arriba);
    EXPECT_EQ(suelo.preguntas, preguntas + 4);
}
