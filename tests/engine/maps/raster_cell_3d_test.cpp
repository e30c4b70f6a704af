// Tests of a raster cell drawn in the 3D view: the elevation grid it asks of the altitude service (kept
// while it is final or not expired, asked again when it expired, when the bitmap's size changed or when
// shading is wanted without a shading picture; one step of the draw's time budget each), the flat grid of
// a cell without one, the grid size limit, the strips and lines of the mesh, and the textured mesh on a
// real OpenGL context (llvmpipe) read back.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <mutex>
#include <vector>

#include "base/time_values.h"
#include "engine/geodesy/datum_table.h"
#include "geodesy/idc_coord.h"
#include "graphics/dib.h"
#include "graphics/idc.h"
#include "graphics/idc_opengl.h"
#include "maps/map.h"
#include "maps/raster_cache.h"
#include "raster_test_source.h"
#include "maps/raster_cell_3d.h"
#include "settings/config.h"
#include "raster_file_writer.h"
#include "test_support/rasterizer_test_canvas.h"
#include "test_support/temp_folder.h"
#include "test_support/tm_view.h"
#include "../graphics/opengl_test_support.h"

namespace {

// A source whose cells read grey; the tests fill the cells they draw themselves.
class FuenteVaciaCelda3D : public FuenteRasterPrueba {
public:
    FuenteVaciaCelda3D() : FuenteRasterPrueba(1024, -1024, 24) {}
    bool Lee_Zona_Ex(const TRectIG&, const TRectIG& d, TParamsSubTDib& params) override {
        if (!params.dib->Crea(d.right - d.left, -(d.bottom - d.top), 24)) return false;
        params.dib->SetAllPixels(TColorIG(128, 128, 128));
        return true;
    }
};

// The altitude service stand-in: a grid of columnas x filas samples, altura + pendiente x column, with the
// expiry it is told; counts what it is asked.
class AltitudesCelda3D : public TAltServer {
public:
    bool GetAltitude(TPuntoCoord&, int&) override { return false; }
    bool GetReliefImage(TDibIG& imagen, const TMatriz3&, int ancho, int alto, int paso, int desplazamiento,
                        uint32_t& reintento, int& espaciado) override {
        ++llamadas;
        pedido = {ancho, alto, paso, desplazamiento};
        if (falla || !imagen.Crea(columnas, -filas, bits)) return false;
        for (int y = 0; y < filas; ++y)
            for (int x = 0; x < columnas; ++x)
                imagen.SetPixelIndex(x, y, uint32_t(uint16_t(altura + pendiente * x)));
        reintento = caducidad;
        espaciado = 60;
        return true;
    }
    int llamadas = 0;
    std::array<int, 4> pedido{0, 0, 0, 0};
    int columnas = 5;
    int filas = 5;
    int altura = 100;
    int pendiente = 10;
    int bits = 16;
    uint32_t caducidad = 0;
    bool falla = false;
};

// A drawing context whose 3D renderer is the given one (owned by the context).
class IDCCelda3D : public IDC {
public:
    void Pon3D(IDCbase3D* renderer) { idc3d = renderer; }
};

// A map drawing context whose OpenGL renderer (owned) is switched on.
class IDCcoordCelda3D : public IDCcoord {
public:
    void Pon3D(IDCbase3D* renderer) {
        idc3d = renderer;
        active3d = true;
    }
};

// A source whose every zone read is one colour; it notes the width of each zone (2^level x the cell width).
class FuenteAnchosCelda3D : public FuenteRasterPrueba {
public:
    FuenteAnchosCelda3D(int w, int h) : FuenteRasterPrueba(w, h, 24) {}
    bool Lee_Zona_Ex(const TRectIG& s, const TRectIG& d, TParamsSubTDib& params) override {
        anchos.push_back(s.right - s.left);
        if (!params.dib->Crea(d.right - d.left, -(d.bottom - d.top), 24)) return false;
        params.dib->SetAllPixels(TColorIG(90, 90, 90));
        return true;
    }
    std::vector<int> anchos;
};

// A source that notes the 3D part of the record of its last zone read and answers with a grey image.
class FuenteRegistroCelda3D : public FuenteRasterPrueba {
public:
    FuenteRegistroCelda3D(int w, int h) : FuenteRasterPrueba(w, h, 24) { listo = true; }
    bool Lee_Zona_Ex(const TRectIG&, const TRectIG& d, TParamsSubTDib& params) override {
        ++lecturas;
        modo3d = params.modo3d;
        con_proyeccion = params.transformacion_proyeccion != nullptr;
        if (con_proyeccion) proyeccion = *params.transformacion_proyeccion;
        for (int k = 0; k < 5; ++k)
            huella[k] = params.huella3d[k];
        direccion = params.direccion_vista;
        alt = params.AltServer;
        auto* registro = dynamic_cast<TAltServerRaster3D*>(params.AltServer);
        servicio = registro ? registro->servicio : nullptr;
        transformada = params.transformacion != nullptr;
        vista3d = params.matriz_vista3d != nullptr;
        if (!params.dib->Crea(d.right - d.left, -(d.bottom - d.top), 24)) return false;
        params.dib->SetAllPixels(TColorIG(128, 128, 128));
        return true;
    }
    int lecturas = 0;
    int modo3d = -1;
    bool con_proyeccion = false;
    TMatriz3 proyeccion;
    vector2D huella[5];
    int direccion = -1;
    TAltServer* alt = nullptr; // only compared: the record lives for the read
    TAltServer* servicio = nullptr;
    bool transformada = false;
    bool vista3d = false;
};

// What the recording renderer drew with glDrawElements: the mode and each vertex (x, y, z).
struct ElementosCelda3D {
    GLenum modo;
    std::vector<std::array<int, 3>> v;
};

std::vector<ElementosCelda3D>& DibujosCelda3D() {
    static std::vector<ElementosCelda3D> d;
    return d;
}

// The recording table of the GL tests with indexed drawing resolved through the vertex pointer.
const TFuncionesOpenGL& TablaCelda3D() {
    static const TFuncionesOpenGL t = [] {
        TFuncionesOpenGL r = gl_test::TablaGrabadora();
        r.glDrawElements = [](GLenum modo, GLsizei n, GLenum tipo, const void* ix) {
            gl_test::G().llamadas.push_back("glDrawElements");
            ElementosCelda3D d{modo, {}};
            const auto* v = static_cast<const int16_t*>(gl_test::G().vp);
            if (tipo == GL_UNSIGNED_SHORT && v && gl_test::G().vpType == GL_SHORT && gl_test::G().vpSize == 3)
                for (GLsizei i = 0; i < n; ++i) {
                    const size_t k = size_t(static_cast<const uint16_t*>(ix)[i]) * 3;
                    d.v.push_back({v[k], v[k + 1], v[k + 2]});
                }
            DibujosCelda3D().push_back(d);
        };
        return r;
    }();
    return t;
}

int CuentaCelda3D(GLenum modo) {
    int n = 0;
    for (const auto& d : DibujosCelda3D())
        n += d.modo == modo ? 1 : 0;
    return n;
}

class RasterCell3D : public ::testing::Test {
protected:
    void SetUp() override {
        CierraCacheRaster();
        Config()._3DRenderMode = 0;
        Config().Shading = 0;
        IDCOpenGL::ResetTextureState();
        gl_test::G().Limpia();
        DibujosCelda3D().clear();
        fuente = std::make_unique<TVisorOrvandalFormat_Cache>(std::make_unique<FuenteVaciaCelda3D>(), 64, 64, false,
                                                              0.75f, false, false, 0, 0);
        DString error;
        ASSERT_TRUE(fuente->Abre(TStringNomFitx("prueba.rmap"), error, 1, nullptr, nullptr)) << error.c_str();
        ASSERT_GE(fuente->Niveles().size(), 2u);
        celda = std::make_unique<TCeldaRaster_GENERAL>(fuente.get(), fuente->Niveles()[1].get(), 0, 0);
        // Four quarters: red, green (top right), blue (bottom left), white.
        ASSERT_TRUE(celda->dib.Crea(64, -64, 24));
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const TColorIG c = y < 32 ? (x < 32 ? TColorIG(255, 0, 0) : TColorIG(0, 255, 0))
                                          : (x < 32 ? TColorIG(0, 0, 255) : TColorIG(255, 255, 255));
                celda->dib.SetPixel(x, y, c, 255);
            }
    }
    void TearDown() override {
        celda.reset();
        fuente.reset();
        CierraCacheRaster();
        Config()._3DRenderMode.ResetValor();
        Config().Shading.ResetValor();
    }
    // The cell drawn whole on the recording renderer.
    bool PintaGrabando(TParamsSubTDib& params, int divisor = 0) {
        IDCCelda3D dc;
        dc.Pon3D(new IDCOpenGL(&TablaCelda3D()));
        params.dc = &dc;
        params.modo3d = 2;
        const bool ok = celda->Pinta_3D(params, TRectIG(0, 0, 64, 64), celda->dib, nullptr, divisor);
        params.dc = nullptr;
        return ok;
    }
    TMatriz3 Identidad() const { return TMatriz3(); }

    std::unique_ptr<TVisorOrvandalFormat_Cache> fuente;
    std::unique_ptr<TCeldaRaster_GENERAL> celda;
};

} // namespace

TEST_F(RasterCell3D, GridsOfMoreThan128SamplesEitherWayAreNotDrawn) {
    struct Caso {
        int columnas, filas, divisor;
        bool dibujada;
    } casos[] = {{129, 10, 0, false}, {10, 129, 0, false}, {128, 128, 0, true},
                 {2, 2, 128, false},  {2, 2, 127, true},   {5, 5, 0, true}};
    for (const auto& c : casos) {
        AltitudesCelda3D alturas;
        alturas.columnas = c.columnas;
        alturas.filas = c.filas;
        celda->Libera_3D();
        DibujosCelda3D().clear();
        TParamsSubTDib params;
        params.AltServer = &alturas;
        EXPECT_EQ(PintaGrabando(params, c.divisor), c.dibujada) << c.columnas << "x" << c.filas << " /" << c.divisor;
        EXPECT_EQ(DibujosCelda3D().empty(), !c.dibujada) << c.columnas << "x" << c.filas;
    }
}

TEST_F(RasterCell3D, WithoutAGridAFlatTwoByTwoGridOfTheFixedElevationIsDrawn) {
    for (int fija : {250, -1}) {
        celda->altura_fija = fija;
        DibujosCelda3D().clear();
        TParamsSubTDib params; // no altitude service
        ASSERT_TRUE(PintaGrabando(params));
        EXPECT_EQ(celda->malla3d, nullptr);
        ASSERT_EQ(DibujosCelda3D().size(), 1u);
        const auto& tira = DibujosCelda3D()[0];
        EXPECT_EQ(tira.modo, GLenum(GL_TRIANGLE_STRIP));
        const std::vector<std::array<int, 3>> esperado = {{0, 0, fija < 0 ? 0 : fija},
                                                          {0, 64, fija < 0 ? 0 : fija},
                                                          {64, 0, fija < 0 ? 0 : fija},
                                                          {64, 64, fija < 0 ? 0 : fija}};
        EXPECT_EQ(tira.v, esperado) << fija;
    }
}

TEST_F(RasterCell3D, AStandInCellDrawsOnlyThePartItStandsFor) {
    // Divisor 2: the flat grid gets 3 samples a side and the quarter (32, 32)-(64, 64) is drawn alone.
    celda->altura_fija = 40;
    IDCCelda3D dc;
    dc.Pon3D(new IDCOpenGL(&TablaCelda3D()));
    TParamsSubTDib params;
    params.dc = &dc;
    params.modo3d = 2;
    ASSERT_TRUE(celda->Pinta_3D(params, TRectIG(32, 32, 64, 64), celda->dib, nullptr, 2));
    ASSERT_EQ(DibujosCelda3D().size(), 1u);
    const std::vector<std::array<int, 3>> esperado = {{32, 32, 40}, {32, 64, 40}, {64, 32, 40}, {64, 64, 40}};
    EXPECT_EQ(DibujosCelda3D()[0].v, esperado);
    // The cell itself (no divisor) draws all of its samples around the part, here the whole 2 x 2 grid.
    DibujosCelda3D().clear();
    ASSERT_TRUE(celda->Pinta_3D(params, TRectIG(32, 32, 64, 64), celda->dib, nullptr, 0));
    ASSERT_EQ(DibujosCelda3D().size(), 1u);
    EXPECT_EQ(DibujosCelda3D()[0].v.front(), (std::array<int, 3>{0, 0, 40}));
}

TEST_F(RasterCell3D, TheMeshCoversTheCellWithTheGridsHeights) {
    // 4 x 3 samples over 64 pixels: columns fall on 0, 21, 42 and 64 (not on multiples of 64 / 3 = 21).
    AltitudesCelda3D alturas;
    alturas.columnas = 4;
    alturas.filas = 3;
    TParamsSubTDib params;
    params.AltServer = &alturas;
    ASSERT_TRUE(PintaGrabando(params));
    EXPECT_EQ(alturas.pedido, (std::array<int, 4>{64, 64, 64, 1})); // the bitmap, the cell width, level 1
    ASSERT_EQ(CuentaCelda3D(GL_TRIANGLE_STRIP), 2);
    const auto& primera = DibujosCelda3D()[0].v;
    ASSERT_EQ(primera.size(), 8u);
    const std::vector<std::array<int, 3>> esperado = {{0, 0, 100},  {0, 32, 100},  {21, 0, 110}, {21, 32, 110},
                                                      {42, 0, 120}, {42, 32, 120}, {64, 0, 130}, {64, 32, 130}};
    EXPECT_EQ(primera, esperado);
    EXPECT_EQ(DibujosCelda3D()[1].v.back(), (std::array<int, 3>{64, 64, 130}));
}

TEST_F(RasterCell3D, StripsRunAcrossTheViewFarSideFirst) {
    // 3 x 3 samples: two strips; their first vertex tells the row or column and the order.
    struct Caso {
        int direccion;
        std::array<int, 3> primero, segundo;
    } casos[] = {{0, {0, 0, 100}, {0, 32, 100}},
                 {2, {0, 32, 100}, {0, 0, 100}},
                 {1, {0, 0, 100}, {32, 0, 110}},
                 {3, {32, 0, 110}, {0, 0, 100}}};
    for (const auto& c : casos) {
        AltitudesCelda3D alturas;
        alturas.columnas = alturas.filas = 3;
        celda->Libera_3D();
        DibujosCelda3D().clear();
        TParamsSubTDib params;
        params.AltServer = &alturas;
        params.direccion_vista = c.direccion;
        ASSERT_TRUE(PintaGrabando(params));
        ASSERT_EQ(DibujosCelda3D().size(), 2u) << c.direccion;
        EXPECT_EQ(DibujosCelda3D()[0].v.front(), c.primero) << c.direccion;
        EXPECT_EQ(DibujosCelda3D()[1].v.front(), c.segundo) << c.direccion;
    }
}

TEST_F(RasterCell3D, TheRenderModeChoosesTextureSurfaceAndGridLines) {
    struct Caso {
        int modo, tiras, lineas;
        bool textura;
    } casos[] = {{0, 2, 0, true}, {1, 2, 0, false}, {3, 0, 6, false}, {4, 2, 6, false}, {5, 2, 6, true}};
    for (const auto& c : casos) {
        Config()._3DRenderMode = c.modo;
        AltitudesCelda3D alturas;
        alturas.columnas = alturas.filas = 3;
        celda->Libera_3D();
        celda->dib.textureName = 0;
        DibujosCelda3D().clear();
        gl_test::G().Limpia();
        TParamsSubTDib params;
        params.AltServer = &alturas;
        ASSERT_TRUE(PintaGrabando(params)) << c.modo;
        EXPECT_EQ(CuentaCelda3D(GL_TRIANGLE_STRIP), c.tiras) << c.modo;
        EXPECT_EQ(CuentaCelda3D(GL_LINE_STRIP), c.lineas) << c.modo;
        EXPECT_EQ(gl_test::G().Cuenta("glBindTexture") > 0, c.textura) << c.modo;
    }
}

TEST_F(RasterCell3D, AGridIsKeptUntilItExpiresAndAskedAgainAfter) {
    const uint32_t ahora = GetTickCountAdv();
    struct Caso {
        uint32_t caducidad;
        int llamadas; // after the second preparation
    } casos[] = {{0, 1}, {ahora + 600000u, 1}, {1, 2}, {ahora - 1000u, 2}};
    for (const auto& c : casos) {
        AltitudesCelda3D alturas;
        alturas.caducidad = c.caducidad;
        celda->Libera_3D();
        TParamsSubTDib params;
        params.AltServer = &alturas;
        ASSERT_TRUE(celda->Prepara_Malla_3D(params, Identidad(), celda->dib));
        EXPECT_EQ(celda->caducidad_malla, c.caducidad);
        EXPECT_TRUE(celda->Prepara_Malla_3D(params, Identidad(), celda->dib));
        EXPECT_EQ(alturas.llamadas, c.llamadas) << c.caducidad;
    }
    // A final grid is asked again when the bitmap's size changes, and after the cell's release.
    AltitudesCelda3D alturas;
    celda->Libera_3D();
    TParamsSubTDib params;
    params.AltServer = &alturas;
    ASSERT_TRUE(celda->Prepara_Malla_3D(params, Identidad(), celda->dib));
    TDibIG menor;
    ASSERT_TRUE(menor.Crea(40, -64, 24));
    ASSERT_TRUE(celda->Prepara_Malla_3D(params, Identidad(), menor));
    EXPECT_EQ(alturas.llamadas, 2);
    EXPECT_EQ(alturas.pedido[0], 40);
    celda->Libera_3D();
    EXPECT_EQ(celda->malla3d, nullptr);
    ASSERT_TRUE(celda->Prepara_Malla_3D(params, Identidad(), menor));
    EXPECT_EQ(alturas.llamadas, 3);
}

TEST_F(RasterCell3D, AFailedOrRefusedRequestLeavesNoGrid) {
    // The service fails: no grid, false.
    AltitudesCelda3D alturas;
    alturas.falla = true;
    TParamsSubTDib params;
    params.AltServer = &alturas;
    EXPECT_FALSE(celda->Prepara_Malla_3D(params, Identidad(), celda->dib));
    EXPECT_EQ(celda->malla3d, nullptr);
    // An answer that is not a grid of 16-bit samples is not read as one.
    alturas.falla = false;
    alturas.bits = 8;
    celda->Libera_3D();
    EXPECT_FALSE(celda->Prepara_Malla_3D(params, Identidad(), celda->dib));
    EXPECT_EQ(celda->malla3d, nullptr);
    // A draw whose time budget is spent asks nothing; one with time left asks and spends a step.
    AltitudesCelda3D otras;
    TAltServerRaster3D registro(&otras);
    registro.presupuesto.gastado = TTimeBudget::kMsPresupuesto + 1;
    params.AltServer = &registro;
    celda->Libera_3D();
    EXPECT_FALSE(celda->Prepara_Malla_3D(params, Identidad(), celda->dib));
    EXPECT_EQ(otras.llamadas, 0);
    EXPECT_TRUE(registro.presupuesto.pasado);
    registro.presupuesto.Reset();
    EXPECT_TRUE(celda->Prepara_Malla_3D(params, Identidad(), celda->dib));
    EXPECT_EQ(otras.llamadas, 1);
    EXPECT_EQ(registro.presupuesto.pasos, 1);
    EXPECT_EQ(registro.contador, 1);
    // Another layer counts again.
    registro.PonCapa(2);
    EXPECT_EQ(registro.contador, 0);
}

TEST_F(RasterCell3D, ShadingWantedWithoutAShadingPictureAsksTheGridAgain) {
    AltitudesCelda3D alturas; // a final grid
    TParamsSubTDib params;
    params.AltServer = &alturas;
    ASSERT_TRUE(celda->Prepara_Malla_3D(params, Identidad(), celda->dib));
    EXPECT_EQ(celda->sombreado, nullptr);
    EXPECT_TRUE(celda->Prepara_Malla_3D(params, Identidad(), celda->dib));
    EXPECT_EQ(alturas.llamadas, 1);
    // The source does not allow shading: still kept.
    Config().Shading = 1;
    fuente->opciones_pintor[2] = false;
    EXPECT_TRUE(celda->Prepara_Malla_3D(params, Identidad(), celda->dib));
    EXPECT_EQ(alturas.llamadas, 1);
    // Shading wanted: asked again, and the shading picture is made from the new grid.
    fuente->opciones_pintor[2] = true;
    EXPECT_TRUE(celda->Prepara_Malla_3D(params, Identidad(), celda->dib));
    EXPECT_EQ(alturas.llamadas, 2);
    ASSERT_NE(celda->sombreado, nullptr);
    EXPECT_EQ(celda->sombreado->Width(), alturas.columnas);
    EXPECT_EQ(celda->sombreado->AHeight(), alturas.filas);
    EXPECT_TRUE(celda->Prepara_Malla_3D(params, Identidad(), celda->dib));
    EXPECT_EQ(alturas.llamadas, 2);
}

TEST_F(RasterCell3D, ACellDrawnOnTheOpenGLContextShowsItsTexture) {
    auto* gl = new IDCOpenGL();
    std::string por_que;
    if (!gl_test::ContextoReal(*gl, 160, 160, por_que)) {
        delete gl;
        GTEST_SKIP() << "no OpenGL ES context: " << por_que;
    }
    IDCCelda3D dc;
    dc.Pon3D(gl);
    const TColorIG negro(0, 0, 0);
    gl->Clear(&negro);
    TParamsSubTDib params;
    params.dc = &dc;
    params.modo3d = 2;
    // Cell pixels to window pixels: twice as large, from (16, 16).
    TMatriz3 m(2.0);
    m.m[0][2] = 16.0;
    m.m[1][2] = 16.0;
    ASSERT_TRUE(celda->Pinta_3D(params, TRectIG(0, 0, 64, 64), celda->dib, &m, 0));
    gl->Flush();
    TDibIG out;
    ASSERT_TRUE(gl->ReadPixels(out));
    auto cerca = [&](int x, int y, TColorIG c) {
        TColorIG p = out.GetPixel(x, y);
        return std::abs(p.Red() - c.Red()) <= 8 && std::abs(p.Green() - c.Green()) <= 8 &&
               std::abs(p.Blue() - c.Blue()) <= 8;
    };
    EXPECT_TRUE(cerca(48, 48, TColorIG(255, 0, 0)));
    EXPECT_TRUE(cerca(112, 48, TColorIG(0, 255, 0)));
    EXPECT_TRUE(cerca(48, 112, TColorIG(0, 0, 255)));
    EXPECT_TRUE(cerca(112, 112, TColorIG(255, 255, 255)));
    // Outside the cell's 128 x 128 pixels nothing was drawn.
    EXPECT_TRUE(cerca(8, 8, negro));
    EXPECT_TRUE(cerca(150, 150, negro));
    EXPECT_TRUE(cerca(148, 80, negro));
}

TEST_F(RasterCell3D, ThreeDZoneReadsDrawCoarserLayersFirst) {
    // 4096 pixels a side, 16-pixel cells: levels 0 to 5 (5 the coarsest). The footprint sees the whole
    // image, the eye south of it; each level draws its 4 nearest cells.
    struct Caso {
        int capas, separacion, elegido;
        std::vector<int> niveles; // in the order read
    } casos[] = {{1, 3, 0, {3, 0}}, {2, 1, 0, {2, 1, 0}}, {2, 2, 1, {3, 1}},
                 {0, 3, 0, {0}},    {1, 3, 2, {2}},       {3, -1, 2, {0, 1, 2}}};
    for (const auto& c : casos) {
        Config().MultiResolution3DLevels = c.capas;
        Config().MultiResolution3DProp = c.separacion;
        auto f = std::make_unique<FuenteAnchosCelda3D>(4096, -4096);
        FuenteAnchosCelda3D* leidas = f.get();
        TVisorOrvandalFormat_Cache lector(std::move(f), 16, 16, false, 0.75f, false, false, 0, 0);
        DString error;
        ASSERT_TRUE(lector.Abre(TStringNomFitx("capas.rmap"), error, 1, nullptr, nullptr)) << error.c_str();
        ASSERT_EQ(lector.GetNumLevels(), 6);
        IDC dc;
        AltitudesCelda3D servicio;
        TAltServerRaster3D registro(&servicio);
        registro.PonCapa(7);
        TDibIGformat destino;
        TParamsSubTDib params(&destino);
        params.multithread = false;
        params.modo3d = 2;
        params.dc = &dc;
        params.AltServer = &registro;
        int32_t nivel = c.elegido;
        params.nivel = &nivel;
        const vector2D huella[5] = {{2048, 5000}, {0, 0}, {4096, 0}, {4096, 4096}, {0, 4096}};
        for (int k = 0; k < 5; ++k)
            params.huella3d[k] = huella[k];
        EXPECT_TRUE(lector.Lee_Zona_Ex(TRectIG(0, 0, 4096, 4096), TRectIG(0, 0, 256, 256), params))
            << params.error.c_str();
        std::vector<int> esperado;
        for (int n : c.niveles)
            for (int k = 0; k < 4; ++k)
                esperado.push_back(16 << n);
        EXPECT_EQ(leidas->anchos, esperado) << c.capas << " " << c.separacion << " " << c.elegido;
        // The preloading layers count down to 0, the layer of the chosen level.
        EXPECT_EQ(registro.capa, c.niveles.size() > 1 ? 0 : 7) << c.capas << " " << c.separacion;
        CierraCacheRaster();
    }
    Config().MultiResolution3DLevels.ResetValor();
    Config().MultiResolution3DProp.ResetValor();
}

TEST_F(RasterCell3D, AMapDrawnInTheOpenGLThreeDViewHandsTheViewToItsSource) {
    IDCcoordCelda3D dc;
    dc.mode = 2;
    dc.SetScale(0.5f); // screen pixels per metre
    dc.camera = vector3D(1500.0, 4000.0, 800.0);
    dc.groundQuad[0] = vector2D(1000.0, 5000.0);
    dc.groundQuad[1] = vector2D(2000.0, 5000.0);
    dc.groundQuad[2] = vector2D(1600.0, 4100.0);
    dc.groundQuad[3] = vector2D(1400.0, 4100.0);
    // Map pixels of 10 m, the origin at (1000, 5000), rows southwards.
    TMatriz3 pixel;
    pixel.m[0][0] = 10.0;
    pixel.m[0][2] = 1000.0;
    pixel.m[1][1] = -10.0;
    pixel.m[1][2] = 5000.0;
    AltitudesCelda3D servicio;
    TAltServerRaster3D registro(&servicio);

    // Not on OpenGL: nothing set.
    TParamsSubTDib params;
    dc.target = vector3D(1500.0, 4500.0, 0.0);
    EXPECT_FALSE(Registro3D_Mapa(dc, pixel, 0.1, &registro, params));
    EXPECT_EQ(params.modo3d, 0);
    dc.Pon3D(new IDCOpenGL(&TablaCelda3D()));

    // The quarter of the compass follows the camera's heading: north, east (shown as turned 270
    // degrees), south, west.
    struct Caso {
        double tx, ty;
        int direccion;
    } casos[] = {{1500, 4500, 0}, {2000, 4000, 3}, {1500, 3500, 2}, {1000, 4000, 1}, {1900, 4300, 3}};
    for (const auto& c : casos) {
        dc.target = vector3D(c.tx, c.ty, 0.0);
        TParamsSubTDib p;
        ASSERT_TRUE(Registro3D_Mapa(dc, pixel, 0.1, &registro, p));
        EXPECT_EQ(p.direccion_vista, c.direccion) << c.tx << "," << c.ty;
    }
    ASSERT_TRUE(Registro3D_Mapa(dc, pixel, 0.1, &registro, params));
    EXPECT_EQ(params.modo3d, 2);
    EXPECT_FLOAT_EQ(params.factor_zoom, 0.2f); // 0.1 map pixels a metre over 0.5 screen pixels
    EXPECT_DOUBLE_EQ(params.huella3d[0].x, 50.0);
    EXPECT_DOUBLE_EQ(params.huella3d[0].y, 100.0);
    EXPECT_DOUBLE_EQ(params.huella3d[1].x, 0.0);
    EXPECT_DOUBLE_EQ(params.huella3d[2].x, 100.0);
    EXPECT_DOUBLE_EQ(params.huella3d[3].y, 90.0);
    EXPECT_DOUBLE_EQ(params.huella3d[4].x, 40.0);
    EXPECT_EQ(params.transformacion_proyeccion, &pixel);
    EXPECT_EQ(params.matriz_vista3d, &dc.A.m[0][0]);
    EXPECT_EQ(params.AltServer, &registro);
    // A view without an altitude service hands none.
    TAltServerRaster3D sin_servicio(nullptr);
    ASSERT_TRUE(Registro3D_Mapa(dc, pixel, 0.1, &sin_servicio, params));
    EXPECT_EQ(params.AltServer, nullptr);
}

TEST_F(RasterCell3D, AShadedCellIsDrawnInTheGreyOfItsShading) {
    auto* gl = new IDCOpenGL();
    std::string por_que;
    if (!gl_test::ContextoReal(*gl, 96, 96, por_que)) {
        delete gl;
        GTEST_SKIP() << "no OpenGL ES context: " << por_que;
    }
    IDCCelda3D dc;
    dc.Pon3D(gl);
    const TColorIG negro(0, 0, 0);
    gl->Clear(&negro);
    Config().Shading = 1;
    // A flat final grid at 0 (drawn without a view, heights are depths of the window's box).
    AltitudesCelda3D alturas;
    alturas.altura = 0;
    alturas.pendiente = 0;
    TParamsSubTDib params;
    params.dc = &dc;
    params.modo3d = 2;
    params.AltServer = &alturas;
    TMatriz3 m; // cell pixels are window pixels
    m.m[0][2] = 16.0;
    m.m[1][2] = 16.0;
    ASSERT_TRUE(celda->Pinta_3D(params, TRectIG(0, 0, 64, 64), celda->dib, &m, 0));
    ASSERT_NE(celda->sombreado, nullptr);
    gl->Flush();
    TDibIG out;
    ASSERT_TRUE(gl->ReadPixels(out));
    // The white quarter takes the grey of the shading; the red one stays red, darkened alike.
    const TColorIG blanco = out.GetPixel(16 + 48, 16 + 48), rojo = out.GetPixel(16 + 16, 16 + 16);
    EXPECT_LT(blanco.Red(), 245);
    EXPECT_GT(blanco.Red(), 40);
    EXPECT_NEAR(blanco.Red(), blanco.Green(), 8);
    EXPECT_NEAR(blanco.Red(), blanco.Blue(), 8);
    EXPECT_GT(rojo.Red(), 40);
    EXPECT_LT(rojo.Green(), 8);
    EXPECT_NEAR(rojo.Red(), blanco.Red(), 24);
}

TEST_F(RasterCell3D, ReleasingTheCachesTexturesReleasesThoseOfTheFilteredPicturesToo) {
    TParamsSubTDib params;
    params.multithread = false;
    TBlockerCelda bloqueo;
    TCeldaRaster_GENERAL* cacheada =
        CacheCeldasRaster().Busca_o_Crea(fuente->Niveles()[0].get(), 0, 0, params, bloqueo);
    ASSERT_NE(cacheada, nullptr);
    {
        std::lock_guard<std::mutex> pix(cacheada->pixeles);
        cacheada->dib.textureName = 7;
        cacheada->derivados[0] = std::make_unique<TDibIG>();
        cacheada->derivados[0]->textureName = 8;
    }
    bloqueo.Libera();
    // The names are made up: no renderer may be asked to delete them.
    const TDibIG::TFuncBorraTextura borrador = TDibIG::TextureDeleter();
    TDibIG::SetTextureDeleter(nullptr);
    LiberaTexturasCacheRaster();
    TDibIG::SetTextureDeleter(borrador);
    std::lock_guard<std::mutex> pix(cacheada->pixeles);
    EXPECT_EQ(cacheada->dib.textureName, 0u);
    EXPECT_EQ(cacheada->derivados[0]->textureName, 0u);
}

namespace {

TPuntoCoord GradosCelda3D(double lon, double lat) {
    TPuntoCoord p;
    p.De_Doubles(lon, lat);
    return p;
}

class MapPaint3D : public test_support::TempFolderTest {
protected:
    void SetUp() override { Carga_Tabla_Datums(); }
    void TearDown() override { CierraCacheRaster(); }
};

} // namespace

TEST_F(MapPaint3D, AMapInTheOpenGLThreeDViewHandsItsSourceTheView) {
    // A 16 x 16 map over longitudes 7-8 and latitudes 43-44, its picture served by a source that notes
    // what it is asked.
    rasterfile::Fichero f = rasterfile::Piramide();
    f.extra = "Orvandal MAP File\r\n<Header>\r\nVersion=2\r\nProjection=1,Lat/Long,\r\nCoordinates=1\r\n"
              "Datum=WGS 84\r\n</Header>\r\n<Map>\r\nBitmap=m.rmap\r\nBitmapWidth=16\r\nBitmapHeight=16\r\n"
              "</Map>\r\n<Calibration>\r\nP0=0,0,A,7.0,44.0\r\nP1=16,16,A,8.0,43.0\r\nP2=16,0,A,8.0,44.0\r\n"
              "</Calibration>\r\n";
    test_support::Spit(P("m.rmap"), f.Escribe());
    TMapa mapa;
    DString error;
    ASSERT_TRUE(mapa.LeeEx(TStringNomFitx(P("m.rmap").c_str()), error, nullptr, false, nullptr)) << error.c_str();
    ASSERT_TRUE(mapa.LeeImagen(true, error, nullptr, nullptr)) << error.c_str();
    auto* fuente = new FuenteRegistroCelda3D(16, 16);
    mapa.Imagen()->SetVisor(fuente, true);

    // The view of (7.5, 43.5), 2 pixels a km; the camera south of it looking north.
    rastertest::DispositivoDe<IDCcoordCelda3D> v(240, 240, TColorIG(255, 255, 255));
    ASSERT_TRUE(test_support::VistaTM(v.dc, GradosCelda3D(7.5, 43.5), 0.002f, 120.0f, 120.0f));
    v.dc.BeginPaint(v.img, nullptr);
    AltitudesCelda3D alturas;
    v.dc.altServer = &alturas;

    // The plan view hands no 3D record.
    mapa.Pinta_Capas(v.dc, nullptr, TMapa::kCapaRaster);
    ASSERT_EQ(fuente->lecturas, 1);
    EXPECT_EQ(fuente->modo3d, 0);
    EXPECT_EQ(fuente->alt, nullptr);
    EXPECT_FALSE(fuente->con_proyeccion);

    // The 3D view on OpenGL.
    vector3D centro, camara, esquinas[4];
    ASSERT_TRUE(v.dc.ProyectaPunto(GradosCelda3D(7.5, 43.5), centro));
    ASSERT_TRUE(v.dc.ProyectaPunto(GradosCelda3D(7.5, 43.2), camara));
    const TPuntoCoord suelo[4] = {GradosCelda3D(7.2, 43.8), GradosCelda3D(7.8, 43.8), GradosCelda3D(7.6, 43.3),
                                  GradosCelda3D(7.4, 43.3)};
    for (int k = 0; k < 4; ++k) {
        ASSERT_TRUE(v.dc.ProyectaPunto(suelo[k], esquinas[k]));
        v.dc.groundQuad[k] = vector2D(esquinas[k].x, esquinas[k].y);
    }
    v.dc.Pon3D(new IDCOpenGL(&TablaCelda3D()));
    v.dc.mode = 2;
    v.dc.A.Set2D(v.dc.W);
    v.dc.camera = vector3D(camara.x, camara.y, 3000.0);
    v.dc.target = centro;
    mapa.Pinta_Capas(v.dc, nullptr, TMapa::kCapaRaster);
    ASSERT_EQ(fuente->lecturas, 2);
    EXPECT_EQ(fuente->modo3d, 2);
    EXPECT_EQ(fuente->direccion, 0);
    EXPECT_TRUE(fuente->transformada);
    EXPECT_TRUE(fuente->vista3d);
    EXPECT_NE(fuente->alt, nullptr);
    EXPECT_EQ(fuente->servicio, &alturas);
    // The footprint is in the map's pixels: the eye at 43.2 degrees (row 12.8), the far corners on row 3.2;
    // the projection transform takes them back to the view's units.
    ASSERT_TRUE(fuente->con_proyeccion);
    EXPECT_NEAR(fuente->huella[0].x, 8.0, 0.3);
    EXPECT_NEAR(fuente->huella[0].y, 12.8, 0.3);
    EXPECT_NEAR(fuente->huella[1].x, 3.2, 0.3);
    EXPECT_NEAR(fuente->huella[1].y, 3.2, 0.3);
    EXPECT_NEAR(fuente->huella[3].x, 9.6, 0.3);
    EXPECT_NEAR(fuente->huella[3].y, 11.2, 0.3);
    const vector2D ojo = fuente->proyeccion.Transform(fuente->huella[0]);
    EXPECT_NEAR(ojo.x, camara.x, 1.0);
    EXPECT_NEAR(ojo.y, camara.y, 1.0);
}
