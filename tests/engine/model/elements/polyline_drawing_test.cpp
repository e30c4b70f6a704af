// Tests of the drawing of polylines on the software drawing context: golden images of one-point
// elements, thinned long lines, patterned styles, closed rings, arrowheads, areas with holes and
// quadrilaterals; labels checked by what they paint; the layer's name switch and fallback style.
// The golden PNGs are tests/data/raster/polyline_*.png; ORVAN_REGEN_GOLDEN=1 rewrites them.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>

#include "engine/geodesy/datum_table.h"
#include "geodesy/idc_coord.h"
#include "geodesy/projection.h"
#include "graphics/imagen.h"
#include "model/elements/element_selection.h"
#include "model/elements/polyline.h"
#include "test_support/rasterizer_test_canvas.h"
#include "test_support/tm_view.h"

namespace {

using rastertest::CompruebaDorada;
using rastertest::Lienzo;

constexpr double kMetrosGrado = 111319.49;
const TColorIG kRojo(255, 0, 0), kAzul(0, 0, 255), kVerde(0, 255, 0), kBlanco(255, 255, 255);

// A geographic context over a canvas: the plane of a transverse Mercator on meridian 0, with the point
// (0, 0) at screen (ox, oy) and s pixels per metre, y growing downward on screen.
struct Mapa {
    Lienzo lienzo;
    IDCcoord dc;
    uint16_t codigo = 0;
    Mapa(int w, int h, float s, int ox, int oy, uint16_t fondo = 0) : lienzo(w, h, fondo) {
        EXPECT_TRUE(test_support::VistaTM(dc, s, float(ox), float(oy)));
        codigo = dc.GetProyeccionId();
        dc.BeginPaintRasterizer(&lienzo.r);
    }
    ~Mapa() { dc.BeginPaintRasterizer(nullptr); }
};

// The same over a white 16-bit memory device, where text is drawn (black by default).
struct MapaTexto : rastertest::DispositivoDe<IDCcoord> {
    static constexpr uint16_t kFondo = 0xFFFF;
    MapaTexto(int w_, int h_, float s, int ox, int oy) : DispositivoDe(w_, h_, TColorIG(255, 255, 255)) {
        EXPECT_TRUE(test_support::VistaTM(dc, s, float(ox), float(oy)));
    }
    int Pintados() const { return Distintos(kFondo); }
    // Rows holding paint, and the last painted column of a row (-1 none).
    int FilasPintadas() const {
        int primera = -1, ultima = -1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (at(x, y) != kFondo) {
                    if (primera < 0) primera = y;
                    ultima = y;
                    break;
                }
        return primera < 0 ? 0 : ultima - primera + 1;
    }
    int UltimaColumna() const {
        for (int x = w - 1; x >= 0; --x)
            for (int y = 0; y < h; ++y)
                if (at(x, y) != kFondo) return x;
        return -1;
    }
};

TPuntoCoord M(double x, double y) {
    TPuntoCoord p;
    p.De_Doubles(x / kMetrosGrado, y / kMetrosGrado);
    return p;
}

std::unique_ptr<TPolilineaCoords> Linea(std::initializer_list<TPuntoCoord> pts, int8_t tipo = 4) {
    auto l = std::make_unique<TPolilineaCoords>();
    l->puntos.assign(pts.begin(), pts.end());
    l->tipo = tipo;
    l->PonFlag(TElementoGPS::kFlagVisible, true);
    l->Calcula_Rect();
    return l;
}

void Estilo(TPolilineaCoords& l, TColorIG linea, int ancho, int estilo = 0) {
    l.Crea_Estilo();
    l.Estilo()->color_linea = linea;
    l.Estilo()->ancho_pixels = ancho;
    l.Estilo()->estilo_linea = int16_t(estilo);
}

TEST(PolylineDrawing, OnePointIsACrossWithASquareAndARingWhenSelected) {
    Mapa m(48, 24, 1.0f, 0, 12, 0xFFFF); // white: the cross and square are black
    auto normal = Linea({M(12, 0)});
    auto marcada = Linea({M(36, 0)});
    EXPECT_EQ(normal->Pinta(m.dc, TPolilineaCoords::kModoNormal, nullptr, true), 1);
    TTElementoGPS_Sels sel;
    sel.flags = TTElementoGPS_Sels::kSeleccionado;
    marcada->Pinta_Elemento(m.dc, nullptr, &sel);
    EXPECT_TRUE(m.lienzo.GuardasIntactas());
    CompruebaDorada("polyline_point_cross", m.lienzo);
}

TEST(PolylineDrawing, LabelHeightFollowsTheScale) {
    for (const auto& [escala, dibuja] : {std::pair{2.0f, false}, std::pair{3.0f, true}}) {
        MapaTexto m(80, 40, escala, 10, 20);
        auto p = Linea({M(0, 0)});
        p->SetNombre("Peak");
        p->Crea_Etiqueta();
        p->Etiqueta()->altura = 2; // 2 m: 6 pixels at 2 px/m (skipped), 9 at 3 px/m
        EXPECT_EQ(p->Pinta(m.dc, 0, nullptr, true), 1);
        // A skipped label draws neither the label nor the cross.
        EXPECT_EQ(m.Pintados() > 0, dibuja) << escala;
    }
}

TEST(PolylineDrawing, TwoLineLabelIsTwiceAsTall) {
    auto filas = [](const char* nombre) {
        MapaTexto m(120, 80, 1.0f, 10, 40);
        auto p = Linea({M(0, 0)});
        p->SetNombre(nombre);
        p->Pinta(m.dc, 0, nullptr, true);
        return m.FilasPintadas();
    };
    const int una = filas("AB");
    const int dos = filas("AB|AB");
    ASSERT_GT(una, 0);
    EXPECT_GT(dos, una + una / 2);
}

TEST(PolylineDrawing, LayerSwitchHidesNamesInNormalModeOnly) {
    struct Capa : TCapaPolilineasBase {
        TEstiloPolilinea estilo;
        int8_t MostrarNombres() const override { return 0; }
        const TEstiloPolilinea* Estilo_Actual() const override { return &estilo; }
    } capa;
    MapaTexto normal(60, 30, 1.0f, 10, 15), marcada(60, 30, 1.0f, 10, 15);
    auto p = Linea({M(0, 0)});
    p->SetNombre("Hut");
    p->capa = &capa;
    p->Pinta(normal.dc, TPolilineaCoords::kModoNormal, nullptr, true);
    p->Pinta(marcada.dc, TPolilineaCoords::kModoSeleccion, nullptr, true);
    // Hidden name: the cross; shown name: text to the right of the point.
    EXPECT_NE(normal.at(10, 15), MapaTexto::kFondo);
    EXPECT_LT(normal.UltimaColumna(), 25);
    EXPECT_GT(marcada.UltimaColumna(), 25);
}

TEST(PolylineDrawing, LongLineIsThinnedToEveryOtherPointKeepingTheLast) {
    // Even points on x = 8, odd points on x = 24, 6000 points going down 0.01 pixel each: legs of about
    // 16 pixels, so only the count thins (step 6000 / 3000 = 2) and the even points make one column,
    // joined to the last (odd) point at the end.
    Mapa m(32, 72, 1.0f, 0, 0);
    auto l = std::make_unique<TPolilineaCoords>();
    l->PonFlag(TElementoGPS::kFlagVisible, true);
    for (int i = 0; i < 6000; ++i)
        l->puntos.push_back(M(i % 2 == 0 ? 8 : 24, -4 - i * 0.01));
    l->Calcula_Rect();
    Estilo(*l, kBlanco, 1);
    EXPECT_EQ(l->Pinta(m.dc, 0, nullptr, true), 1);
    EXPECT_TRUE(m.lienzo.GuardasIntactas());
    CompruebaDorada("polyline_thinned", m.lienzo);
}

TEST(PolylineDrawing, PatternedStylesAtWidthOne) {
    Mapa m(64, 40, 1.0f, 0, 0);
    auto nueve = Linea({M(4, -8), M(60, -8)});
    auto siete = Linea({M(4, -20), M(60, -20)});
    auto seis = Linea({M(4, -32), M(60, -32)});
    Estilo(*nueve, kBlanco, 1, 9);
    Estilo(*siete, kBlanco, 1, 7);
    Estilo(*seis, kBlanco, 1, 6);
    seis->Estilo()->color_relleno = kRojo;
    for (auto* l : {nueve.get(), siete.get(), seis.get()})
        EXPECT_EQ(l->Pinta(m.dc, 0, nullptr, true), 1);
    EXPECT_TRUE(m.lienzo.GuardasIntactas());
    CompruebaDorada("polyline_styles", m.lienzo);
}

TEST(PolylineDrawing, ClosedRingAndArrowheads) {
    Mapa m(96, 40, 1.0f, 0, 0);
    auto anillo = Linea({M(4, -4), M(28, -4), M(28, -34), M(4, -34)}, TPolilineaCoords::kCerrada);
    Estilo(*anillo, kVerde, 1);
    auto tres = Linea({M(36, -34), M(50, -6), M(60, -34)});
    auto cuatro = Linea({M(66, -34), M(72, -6), M(84, -12), M(90, -34)});
    Estilo(*tres, kAzul, 1);
    Estilo(*cuatro, kRojo, 1);
    EXPECT_EQ(anillo->Pinta(m.dc, 0, nullptr, true), 1);
    EXPECT_EQ(tres->Pinta(m.dc, TPolilineaCoords::kModoTramoSeguido, nullptr, true), 1);
    EXPECT_EQ(cuatro->Pinta(m.dc, TPolilineaCoords::kModoTramoSeguido, nullptr, true), 1);
    EXPECT_TRUE(m.lienzo.GuardasIntactas());
    CompruebaDorada("polyline_ring_arrows", m.lienzo);
}

TEST(PolylineDrawing, AreaWithAHoleAndQuadrilaterals) {
    Mapa m(96, 48, 1.0f, 0, 0);
    auto area = Linea({M(4, -4), M(44, -4), M(44, -44), M(4, -44), M(4, -4), M(14, -14), M(34, -14), M(34, -34),
                       M(14, -34), M(14, -14)},
                      TPolilineaCoords::kArea);
    area->Calcula_Partes();
    ASSERT_NE(area->Partes(), nullptr);
    Estilo(*area, kBlanco, 1);
    area->Estilo()->color_relleno = kAzul;
    area->Estilo()->estilo_relleno = 0;
    // Eight points: both quadrilaterals are drawn, the last one included.
    auto quads = Linea({M(52, -4), M(70, -4), M(52, -20), M(70, -20), M(74, -26), M(92, -26), M(74, -44), M(92, -44)},
                       TPolilineaCoords::kCuadrilateros);
    Estilo(*quads, kBlanco, 1);
    quads->Estilo()->color_relleno = kVerde;
    quads->Estilo()->estilo_relleno = 0;
    EXPECT_EQ(area->Pinta(m.dc, 0, nullptr, true), 1);
    EXPECT_EQ(quads->Pinta(m.dc, 0, nullptr, true), 1);
    EXPECT_TRUE(m.lienzo.GuardasIntactas());
    EXPECT_NE(m.lienzo.at(83, 35), 0); // inside the last quadrilateral
    EXPECT_EQ(m.lienzo.at(24, 24), 0); // inside the hole
    CompruebaDorada("polyline_area_quads", m.lienzo);
}

TEST(PolylineDrawing, PartSizesBeyondThePointsAreNotWalked) {
    Mapa m(48, 48, 1.0f, 0, 0);
    auto area = Linea({M(4, -4), M(44, -4), M(44, -44), M(4, -44)}, TPolilineaCoords::kArea);
    area->Crea_Partes(TPartesPolilinea::kDadas);
    area->Partes()->Anyade(4);
    area->Partes()->Anyade(400); // lies about points that are not there
    Estilo(*area, kBlanco, 1);
    area->Estilo()->color_relleno = kAzul;
    area->Estilo()->estilo_relleno = 0;
    EXPECT_EQ(area->Pinta(m.dc, 0, nullptr, true), 1);
    EXPECT_EQ(area->Pinta(m.dc, TPolilineaCoords::kModoSeleccion, nullptr, true), 1);
    EXPECT_TRUE(m.lienzo.GuardasIntactas());
}

TEST(PolylineDrawing, NotDrawnWhenHiddenTooSmallOrUnprojectable) {
    Mapa m(32, 32, 0.5f, 0, 0);
    auto l = Linea({M(4, -4), M(20, -20)});
    l->PonFlag(TElementoGPS::kFlagVisible, false);
    EXPECT_EQ(l->Pinta(m.dc, 0, nullptr, true), 0);
    l->PonFlag(TElementoGPS::kFlagVisible, true);
    l->Crea_Estilo();
    l->Estilo()->escala_maxima = 1.0f; // 2 metres per pixel is beyond it
    EXPECT_EQ(l->Pinta(m.dc, 0, nullptr, true), 0);
    EXPECT_EQ(l->Pinta(m.dc, TPolilineaCoords::kModoSeleccion, nullptr, true), 1);
    auto rota = Linea({TPuntoCoord(), TPuntoCoord()});
    EXPECT_EQ(rota->Pinta(m.dc, 0, nullptr, true), 0);
}

} // namespace
