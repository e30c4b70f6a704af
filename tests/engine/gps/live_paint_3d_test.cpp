// Painting a mobile in a 3D map context drawn by OpenGL (Mesa llvmpipe, off-screen, 800 x 480): the 3D
// model turned by the heading, "error.png" over it without a fix, nothing with the camera on top of it,
// and the icon with warning 28001 when the model cannot be read. Golden image
// tests/data/raster/mobile_model3d.png, rewritten with ORVAN_REGEN_GOLDEN=1. Skipped where no OpenGL ES
// context can be made.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/known_folders.h"
#include "base/program_log.h"
#include "geodesy/idc_coord.h"
#include "gps/live/fleet.h"
#include "graphics/dib.h"
#include "graphics/model3d.h"
#include "graphics/symbol_cache.h"
#include "live_fixtures.h"
#include "model/elements/element_root.h"
#include "test_support/data_set_double.h"
#include "test_support/golden_image.h"
#include "test_support/temp_folder.h"
#include "test_support/tm_view.h"
#include "engine/graphics/opengl_test_support.h"

namespace {

using namespace live_test;

constexpr int kAncho = 800, kAlto = 480;
constexpr double kPi = 3.14159265358979323846;
constexpr uint16_t kBlanco = 0xFFFF;

// An 800 x 480 white 3D map context on OpenGL, 1 pixel per metre, the first place at (400, 240), the
// camera 500 m above it.
class MapaGL : public IDCcoord {
public:
    bool Abre(std::string& por_que) {
        gl_test::MantenDriver();
        width = float(kAncho);
        height = float(kAlto);
        paint_mode = IDC::kPaintOpenGLDevice;
        DString err;
        if (!BeginOpenGL("", err)) {
            por_que = err.c_str();
            return false;
        }
        SetOpenGLDrawing(true);
        TPuntoCoord p;
        p.De_Doubles(kLon0, kLat0);
        if (!test_support::VistaTM(*this, p, 1.0f, 400.0f, 240.0f)) return false;
        SetTipo(kTipo3D);
        vector3D w;
        if (!ProyectaPunto(p, w)) return false;
        camera = w + vector3D(0, 0, 500);
        Clear(TColorIG(255, 255, 255));
        return true;
    }
    // The frame read back, as the golden-image helpers read it.
    bool Lee() {
        TDibIG out;
        if (!SavePaintDBuffer(out, false, 0) || out.Width() != kAncho || out.AHeight() != kAlto) return false;
        w = kAncho, h = kAlto;
        px.assign(size_t(w) * size_t(h), kBlanco);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                px[size_t(y) * size_t(w) + size_t(x)] = uint16_t(out.GetPixelIndex(x, y));
        return true;
    }
    uint16_t at(int x, int y) const { return px[size_t(y) * size_t(w) + size_t(x)]; }
    int Pintados(int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += at(x, y) != kBlanco;
        return n;
    }
    int w = 0, h = 0;
    std::vector<uint16_t> px;
};

#define ABRE_MAPA_GL(mapa)                                                                                             \
    do {                                                                                                               \
        std::string por_que_;                                                                                          \
        if (!(mapa).Abre(por_que_)) GTEST_SKIP() << "no OpenGL ES context: " << por_que_;                              \
    } while (0)

class LivePaint3D : public ::testing::Test {
protected:
    void SetUp() override {
        Prepara();
        CacheBMP::DeleteGlobals();
        TCarpetasConocidas::Set_this_Path_Exe((std::string(ORVAN_DATA_DIR) + "/program").c_str());
        Warning_Orvandal_SetReceiver(
            [](void* yo, int codigo, const char*, int) { static_cast<LivePaint3D*>(yo)->avisos.push_back(codigo); },
            this);
    }
    void TearDown() override {
        Warning_Orvandal_SetReceiver(nullptr, nullptr);
        TCarpetasConocidas::DeleteGlobals();
        CacheBMP::DeleteGlobals();
    }
    // A mobile with or without a fix at metres east of the first place, heading in degrees.
    std::unique_ptr<TDatosMovilMovingMap> Movil(double este, float rumbo_grados, bool fix = true) {
        auto m = std::make_unique<TDatosMovilMovingMap>(&datos, nullptr);
        m->PonFlag(TElementoGPS::kFlagVisible, true);
        m->activo = true;
        m->tiene_posicion = true;
        TPuntVol* p = m->recientes.PuntoMod(m->recientes.NumPuntos() - 1);
        p->punto.De_Doubles(kLon0 + este * kGradosPorMetro / std::cos(kLat0 * kPi / 180.0), kLat0);
        TTempsUTC ahora;
        ahora.Set_Ahora();
        p->tiempo = ahora.Segs1970();
        m->gps.fixValido = fix;
        m->gps.estadoEnlace = TDatosGPSActual::kEnlaceRecibiendo;
        m->rumbo = float(rumbo_grados * kPi / 180.0);
        return m;
    }

    std::vector<int> avisos;
    test_support::TempFolder carpeta;
    TElementoRaiz raiz;
    TDatosSinVista datos{&raiz};
    const std::string modelo_enviado = std::string(ORVAN_SOURCE_DIR) + "/data/TrianguloNav_3.3di";
    Ajuste<TstringConfig, const char*> modelo{Config().Nom_3DIcon_MovingMap, modelo_enviado.c_str()};
    Ajuste<TstringConfig, const char*> icono{Config().Nom_Bitmap_MovingMap3, "arrow-01.png"};
    Ajuste<TintConfig, int> magnet_ruta{Config().OnRoadMagnet_RouteDist, 0};
    Ajuste<TintConfig, int> magnet_calle{Config().OnRoadMagnet_StreetDist, 0};
    Ajuste<TstringConfig, const char*> nick{Config().GPRS_Sending_Nick, ""};
};

TEST_F(LivePaint3D, TheModelPointsAlongTheHeadingAndCarriesTheNoFixPicture) {
    MapaGL mapa;
    ABRE_MAPA_GL(mapa);
    // North, east and south-west with a fix; north-east without one.
    struct Caso {
        double este;
        float rumbo;
        bool fix;
    } casos[] = {{-300, 0.0f, true}, {-100, 90.0f, true}, {100, 225.0f, true}, {300, 45.0f, false}};
    std::vector<std::unique_ptr<TDatosMovilMovingMap>> moviles;
    for (const Caso& c : casos) {
        moviles.push_back(Movil(c.este, c.rumbo, c.fix));
        ASSERT_TRUE(moviles.back()->Pinta(mapa, false, true));
    }
    ASSERT_TRUE(mapa.Lee());
    EXPECT_TRUE(avisos.empty());
    for (auto& m : moviles) {
        ASSERT_NE(m->modelo3d, nullptr);
        EXPECT_EQ(m->icono_bmp, nullptr) << "no 2D icon in 3D";
    }
    // The arrow's tip is 18 pixels ahead of its point, its notch 5 behind: 10 pixels ahead is drawn, 10
    // behind is not. (The map's north leans 5 degrees on this view; that moves neither.)
    for (size_t i = 0; i + 1 < moviles.size(); ++i) {
        SCOPED_TRACE(casos[i].rumbo);
        const TPointIG p = moviles[i]->punto_pantalla;
        const double a = casos[i].rumbo * kPi / 180.0;
        const int dx = int(std::lround(10.0 * std::sin(a))), dy = int(std::lround(-10.0 * std::cos(a)));
        EXPECT_NE(mapa.at(p.x + dx, p.y + dy), kBlanco);
        EXPECT_EQ(mapa.at(p.x - dx, p.y - dy), kBlanco);
        // About 30 pixels long with the shipped model's scale, nothing beyond.
        EXPECT_GT(mapa.Pintados(p.x - 20, p.y - 20, p.x + 20, p.y + 20), 150);
        EXPECT_EQ(mapa.Pintados(p.x - 40, p.y - 40, p.x + 40, p.y + 40),
                  mapa.Pintados(p.x - 20, p.y - 20, p.x + 20, p.y + 20));
    }
    // The no-fix picture covers the last one's point in its red.
    const uint16_t rojo_error = TColorIG(230, 0, 0).Col16bits_565();
    const TPointIG q = moviles.back()->punto_pantalla;
    int rojos = 0;
    for (int y = q.y - 20; y < q.y + 20; ++y)
        for (int x = q.x - 20; x < q.x + 20; ++x)
            rojos += mapa.at(x, y) == rojo_error;
    EXPECT_GT(rojos, 20);
    goldenimage::CompruebaDorada("mobile_model3d", mapa);
}

TEST_F(LivePaint3D, NothingWithTheCameraOnTheMobileAndTheIconWhenTheModelIsMissing) {
    MapaGL mapa;
    ABRE_MAPA_GL(mapa);
    auto cerca = Movil(0, 0.0f);
    ASSERT_TRUE(cerca->Pinta(mapa, false, true));
    ASSERT_NE(cerca->modelo3d, nullptr);
    ASSERT_TRUE(mapa.Lee());
    const TPointIG p = cerca->punto_pantalla;
    EXPECT_GT(mapa.Pintados(p.x - 20, p.y - 20, p.x + 20, p.y + 20), 150);
    // The camera 9.5 m above the mobile: nothing.
    mapa.Clear(TColorIG(255, 255, 255));
    const vector3D camara = mapa.camera;
    mapa.camera = vector3D(cerca->proyectada[0], cerca->proyectada[1], cerca->proyectada[2] + 9.5);
    ASSERT_TRUE(cerca->Pinta(mapa, false, true));
    mapa.camera = camara;
    ASSERT_TRUE(mapa.Lee());
    EXPECT_EQ(mapa.Pintados(0, 0, kAncho, kAlto), 0);

    // A model that cannot be read: warning 28001 once, and the 2D icon stands in for it on every paint.
    Config().Nom_3DIcon_MovingMap = (carpeta.Root() + "/missing.3di").c_str();
    auto sin_modelo = Movil(0, 0.0f);
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(sin_modelo->Pinta(mapa, false, true));
    ASSERT_TRUE(mapa.Lee());
    EXPECT_EQ(avisos, std::vector<int>{TDatosMovilMovingMap::kWarningModelo3D});
    EXPECT_EQ(sin_modelo->modelo3d, nullptr);
    EXPECT_NE(sin_modelo->icono_bmp, nullptr);
    const TPointIG r = sin_modelo->punto_pantalla;
    EXPECT_GT(mapa.Pintados(r.x - 15, r.y - 15, r.x + 15, r.y + 15), 50);
}

} // namespace
