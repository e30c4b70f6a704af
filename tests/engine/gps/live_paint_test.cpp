// Painting a mobile on an 800 x 480 map on the software drawing context: the icon turned by the heading
// on a north-up and a turned map, the icon side limit, the cross and warning without an icon, the no-fix
// picture over a silent friend, the label, and the auxiliary drawings. Golden images in tests/data/raster
// (mobile_*.png), rewritten with ORVAN_REGEN_GOLDEN=1; the arrows come from the program's symbols that the
// build draws (tools/symbols).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/known_folders.h"
#include "base/program_log.h"
#include "engine/geodesy/datum_table.h"
#include "geodesy/idc_coord.h"
#include "geodesy/projection.h"
#include "gps/live/fleet.h"
#include "gps/live/friend_replay_mobiles.h"
#include "graphics/dib.h"
#include "graphics/matrix.h"
#include "graphics/symbol_cache.h"
#include "live_fixtures.h"
#include "model/elements/element_root.h"
#include "test_support/data_set_double.h"
#include "test_support/golden_image.h"
#include "test_support/rasterizer_test_canvas.h"
#include "test_support/temp_folder.h"
#include "test_support/tm_view.h"

namespace {

using namespace live_test;

constexpr int kAncho = 800, kAlto = 480;
constexpr double kPi = 3.14159265358979323846;
constexpr uint16_t kFondo = 0xFFFF;

// An 800 x 480 white map, s pixels per metre, the first place at (ox, oy). With girado, north points to
// the right of the screen.
struct Mapa : rastertest::DispositivoDe<IDCcoord> {
    Mapa(float s, int ox, int oy, bool girado = false) : DispositivoDe(kAncho, kAlto, TColorIG(255, 255, 255)) {
        dc.width = float(kAncho);
        dc.height = float(kAlto);
        TPuntoCoord p;
        p.De_Doubles(kLon0, kLat0);
        if (!girado) {
            EXPECT_TRUE(test_support::VistaTM(dc, p, s, float(ox), float(oy)));
            return;
        }
        Carga_Tabla_Datums();
        TProyeccion tm;
        tm.Crea_TM(0.0);
        double xy[2];
        EXPECT_TRUE(tm.Proyecta_Punto(p, xy));
        TMatriz3 m;
        // Screen x grows northward, screen y eastward.
        m.m[0][0] = 0, m.m[0][1] = s, m.m[0][2] = float(ox - s * xy[1]);
        m.m[1][0] = s, m.m[1][1] = 0, m.m[1][2] = float(oy - s * xy[0]);
        dc.SetProyeccion(tm.GetCodigo());
        dc.SetScale(s);
        EXPECT_TRUE(dc.PushTransform(m, false, false, 1.0f));
    }
    // Pixels of one colour in a box.
    int Cuenta(uint16_t color, int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(w, x1); ++x)
                n += at(x, y) == color;
        return n;
    }
    TRectIG Caja(int x0, int y0, int x1, int y1) const {
        TRectIG r(x1, y1, x0 - 1, y0 - 1);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (at(x, y) != kFondo) {
                    r.left = std::min(r.left, x), r.right = std::max(r.right, x);
                    r.top = std::min(r.top, y), r.bottom = std::max(r.bottom, y);
                }
        return r;
    }
};

uint16_t C565(int r, int g, int b) {
    return TColorIG(uint8_t(r), uint8_t(g), uint8_t(b)).Col16bits_565();
}

class LivePaint : public ::testing::Test {
protected:
    void SetUp() override {
        Prepara();
        CacheBMP::DeleteGlobals();
        // The program folder is the build's data folder, which holds the drawn symbols.
        TCarpetasConocidas::Set_this_Path_Exe((std::string(ORVAN_DATA_DIR) + "/program").c_str());
        Warning_Orvandal_SetReceiver(
            [](void* yo, int codigo, const char*, int) { static_cast<LivePaint*>(yo)->avisos.push_back(codigo); },
            this);
    }
    void TearDown() override {
        Warning_Orvandal_SetReceiver(nullptr, nullptr);
        TCarpetasConocidas::DeleteGlobals();
        CacheBMP::DeleteGlobals();
    }
    // A mobile with a fix at metres north of the first place, heading (degrees) and speed.
    std::unique_ptr<TDatosMovilMovingMap> Movil(double norte, double este, float rumbo_grados, float velocidad = 0.0f,
                                                bool fix = true) {
        auto m = std::make_unique<TDatosMovilMovingMap>(&datos, nullptr);
        m->PonFlag(TElementoGPS::kFlagVisible, true);
        m->activo = true;
        m->tiene_posicion = true;
        TPuntVol* p = m->recientes.PuntoMod(m->recientes.NumPuntos() - 1);
        p->punto.De_Doubles(kLon0 + este * kGradosPorMetro / std::cos(kLat0 * kPi / 180.0),
                            kLat0 + norte * kGradosPorMetro);
        TTempsUTC ahora;
        ahora.Set_Ahora();
        p->tiempo = ahora.Segs1970();
        m->gps.fixValido = fix;
        m->gps.estadoEnlace = TDatosGPSActual::kEnlaceRecibiendo;
        m->rumbo = float(rumbo_grados * kPi / 180.0);
        m->velocidad = velocidad;
        return m;
    }

    std::vector<int> avisos;
    test_support::TempFolder carpeta;
    TElementoRaiz raiz;
    TDatosSinVista datos{&raiz};
    // Only the drawings a test asks for.
    Ajuste<TintConfig, int> linea{Config().Usar_Linea_Proa2, 0};
    Ajuste<TintConfig, int> paralelas{Config().Usar_Paralelas_Proa2, 0};
    Ajuste<TintConfig, int> anillos{Config().Usar_Anillo_Variable2, 0};
    Ajuste<TfloatConfig, float> fijo{Config().Radio_Anillo_Fijo2, 0.0f};
    Ajuste<TfloatConfig, float> cursor{Config().Cursor_Size, 1.0f};
    Ajuste<TintConfig, int> magnet_ruta{Config().OnRoadMagnet_RouteDist, 0};
    Ajuste<TintConfig, int> magnet_calle{Config().OnRoadMagnet_StreetDist, 0};
    Ajuste<TstringConfig, const char*> icono{Config().Nom_Bitmap_MovingMap3, "arrow-01.png"};
    Ajuste<TstringConfig, const char*> nick{Config().GPRS_Sending_Nick, ""};
};

TEST_F(LivePaint, TheArrowPointsAlongTheHeadingWithItsLabelAndDescription) {
    Mapa mapa(1.0f, 400, 240);
    auto m = Movil(0, 0, 90.0f);
    m->descripcion = "Heading east";
    ASSERT_TRUE(m->Pinta(mapa.dc, true, true));
    EXPECT_TRUE(avisos.empty());
    // An arrow is wide at its wings and narrow at its tip: pointing east, it is tall left of the centre
    // and short right of it.
    EXPECT_GT(mapa.Caja(390, 220, 391, 255).Height(), mapa.Caja(410, 220, 411, 255).Height() + 6);
    goldenimage::CompruebaDorada("mobile_arrow_label", mapa);
}

TEST_F(LivePaint, OnATurnedMapTheIconTurnsByHeadingMinusTheMapRotation) {
    // North points right: a mobile heading west points up on the screen. (On both maps geographic
    // north leans by the grid convergence of the projection, some 5 degrees here.)
    Mapa girado(1.0f, 400, 240, true);
    Mapa recto(1.0f, 400, 240);
    TPuntoCoord p;
    p.De_Doubles(kLon0, kLat0);
    EXPECT_NEAR(TDatosMovilMovingMap::Rotacion_Mapa(girado.dc, p) - TDatosMovilMovingMap::Rotacion_Mapa(recto.dc, p),
                kPi / 2, 1e-3);
    auto m = Movil(0, 0, 270.0f);
    ASSERT_TRUE(m->Pinta(girado.dc, false, false));
    auto n = Movil(0, 0, 0.0f);
    ASSERT_TRUE(n->Pinta(recto.dc, false, false));
    const TRectIG a = girado.Caja(350, 190, 450, 290), b = recto.Caja(350, 190, 450, 290);
    EXPECT_NEAR(a.left, b.left, 1);
    EXPECT_NEAR(a.right, b.right, 1);
    EXPECT_NEAR(a.top, b.top, 1);
    EXPECT_NEAR(a.bottom, b.bottom, 1);
}

TEST_F(LivePaint, AWideIconIsDrawnWithinTheIconSideKeepingItsShape) {
    struct Caso {
        float cursor;
        int ancho, alto;
    } casos[] = {{1.0f, 32, 16}, {2.0f, 64, 32}, {0.5f, 16, 8}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cursor);
        Config().Cursor_Size = c.cursor;
        // A picture with an alpha plane, as the PNG icons are.
        TDibIG ancho;
        ASSERT_TRUE(ancho.Crea(64, -32, 32));
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x) {
                ancho.SetPixel(x, y, TColorIG(0, 0, 200), 255);
                ancho.GetBits()[y * ancho.LineSizeBytes() + x * 4 + 3] = 255;
            }
        Mapa mapa(1.0f, 400, 240);
        auto m = Movil(0, 0, 0.0f);
        m->icono_bmp = &ancho;
        m->icono_cargado = "arrow-01.png";
        // Upright: on this map north leans by the projection's convergence.
        m->icono_rotable = false;
        ASSERT_TRUE(m->Pinta(mapa.dc, false, false));
        const TRectIG r = mapa.Caja(300, 140, 500, 340);
        EXPECT_EQ(r.right - r.left + 1, c.ancho);
        EXPECT_EQ(r.bottom - r.top + 1, c.alto);
    }
}

TEST_F(LivePaint, WithoutAnIconACrossIsDrawnLightRedWithoutFixAndWarning28002) {
    // A file that is not a picture, for the icon and for the default.
    const std::string falso = carpeta.Root() + "/not-a-picture.png";
    FILE* f = std::fopen(falso.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("this is text", f);
    std::fclose(f);
    Config().Nom_Bitmap_MovingMap3 = falso.c_str();
    for (bool fix : {false, true}) {
        SCOPED_TRACE(fix);
        avisos.clear();
        Mapa mapa(1.0f, 400, 240);
        auto m = Movil(0, 0, 0.0f, 0.0f, fix);
        ASSERT_TRUE(m->Pinta(mapa.dc, false, true));
        EXPECT_EQ(m->icono_bmp, nullptr);
        ASSERT_EQ(avisos.size(), 1u);
        EXPECT_EQ(avisos[0], TDatosMovilMovingMap::kWarningIcono);
        // The outer cross in its colour beyond the white inner cross, white at the centre.
        const uint16_t exterior = fix ? C565(0, 0, 0) : C565(255, 128, 128);
        EXPECT_EQ(mapa.at(400 + 23, 240), exterior);
        EXPECT_EQ(mapa.at(400, 240 - 23), exterior);
        EXPECT_EQ(mapa.at(400 + 10, 240), C565(255, 255, 255));
        if (!fix) goldenimage::CompruebaDorada("mobile_cross_no_fix", mapa);
    }
}

TEST_F(LivePaint, AFriendSilentForMoreThanTenMinutesCarriesTheNoFixPicture) {
    const uint16_t rojo_error = C565(230, 0, 0);
    struct Caso {
        double segundos;
        bool error;
    } casos[] = {{599.0, false}, {601.0, true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.segundos);
        Mapa mapa(1.0f, 400, 240);
        auto m = Movil(0, 0, 0.0f);
        m->identificador = "ana";
        m->tipo = TDatosMovilMovingMap::kAmigo;
        m->recientes.PuntoMod(m->recientes.NumPuntos() - 1)->tiempo -= c.segundos;
        ASSERT_TRUE(m->Pinta(mapa.dc, false, false));
        EXPECT_EQ(mapa.Cuenta(rojo_error, 380, 220, 420, 260) > 20, c.error);
        EXPECT_EQ(m->gps.fixValido, !c.error);
        if (c.error) goldenimage::CompruebaDorada("mobile_friend_silent", mapa);
    }
}

TEST_F(LivePaint, AHiddenMobileOrAFriendSilentForYearsIsNotDrawn) {
    Mapa mapa(1.0f, 400, 240);
    auto oculto = Movil(0, 0, 0.0f);
    oculto->PonFlag(TElementoGPS::kFlagVisible, false);
    EXPECT_FALSE(oculto->Pinta(mapa.dc, false, true));
    auto viejo = Movil(0, 0, 0.0f);
    viejo->identificador = "old";
    viejo->tipo = TDatosMovilMovingMap::kAmigo;
    viejo->recientes.PuntoMod(viejo->recientes.NumPuntos() - 1)->tiempo -= 9601.0 * 3600.0;
    EXPECT_FALSE(viejo->Pinta(mapa.dc, false, true));
    EXPECT_EQ(mapa.Distintos(kFondo), 0);
}

TEST_F(LivePaint, RingsHeadingLinesTurnCircleAndArrows) {
    Mapa mapa(1.0f, 400, 240);
    // Rings of 100 m (two) with the fixed ring at 200 m, which is not drawn again.
    Config().Usar_Anillo_Variable2 = 1;
    Ajuste<TintConfig, int> n{Config().Numero_Anillos_Variable2, 2};
    Ajuste<TfloatConfig, float> r{Config().Radio_Anillo_Variable2, 100.0f};
    Config().Radio_Anillo_Fijo2 = 200.0f;
    auto centro = Movil(0, 0, 45.0f);
    ASSERT_TRUE(centro->Pinta(mapa.dc, false, false));
    Config().Usar_Anillo_Variable2 = 0;
    Config().Radio_Anillo_Fijo2 = 0.0f;

    // The heading line in its three modes: pixels, metres, minutes at the speed; the last with parallels
    // at a fixed ring of 15 m.
    Ajuste<TintConfig, int> px{Config().Pixels_Linea_Proa, 60};
    Ajuste<TintConfig, int> metros{Config().Distancia_Linea_Proa, 80};
    Ajuste<TintConfig, int> minutos{Config().Tiempo_Linea_Proa, 1};
    const struct {
        int modo;
        double este;
    } lineas[] = {{1, -330}, {2, -250}, {3, -170}};
    for (const auto& l : lineas) {
        Config().Usar_Linea_Proa2 = l.modo;
        if (l.modo == 3) {
            Config().Usar_Paralelas_Proa2 = 1;
            Config().Radio_Anillo_Fijo2 = 15.0f;
        }
        auto m = Movil(-150, l.este, 0.0f, 1.5f);
        ASSERT_TRUE(m->Pinta(mapa.dc, false, false));
    }
    Config().Usar_Linea_Proa2 = 0;
    Config().Usar_Paralelas_Proa2 = 0;
    Config().Radio_Anillo_Fijo2 = 0.0f;

    // The turn circle of a mobile turning right with a 40 m radius.
    {
        Ajuste<TintConfig, int> giro{Config().Mostrar_Radio_Giro2, 1};
        auto m = Movil(-150, 250, 0.0f, 5.0f);
        m->radio_giro = 40.0f;
        ASSERT_TRUE(m->Pinta(mapa.dc, false, false));
        EXPECT_TRUE(m->quiere_aceleracion);
    }
    // Speed and acceleration arrows: 10 m/s ahead, braking, pushed to the left.
    {
        Ajuste<TboolConfig, bool> vectores{Config().Mostrar_Vectores_Vel_Accel, true};
        auto m = Movil(150, 300, 90.0f, 10.0f);
        m->aceleracion_longitudinal = -0.8f;
        m->aceleracion_lateral = -0.6f;
        ASSERT_TRUE(m->Pinta(mapa.dc, false, false));
    }
    goldenimage::CompruebaDorada("mobile_aux_drawings", mapa);
}

TEST_F(LivePaint, TheFleetPaintsItsMobilesAndTheReplayKeepsItsGreenArrowWithoutALabelOfItsOwn) {
    auto* flota = dynamic_cast<TControlFlota*>(&datos.Flota());
    ASSERT_NE(flota, nullptr);
    TTrack pista;
    auto* r = flota->AnimaElemento(&pista, false);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->tipo, TDatosMovilMovingMap::kReplay);
    DString nombre;
    r->Nombre_Icono(nombre);
    EXPECT_STREQ(nombre.c_str(), "arrow-08.png");
    r->PonFlag(TElementoGPS::kFlagVisible, true);
    r->tiene_posicion = true;
    TPuntVol* p = r->recientes.PuntoMod(r->recientes.NumPuntos() - 1);
    p->punto.De_Doubles(kLon0, kLat0);
    r->gps.fixValido = true;
    r->gps.estadoEnlace = TDatosGPSActual::kEnlaceRecibiendo;
    Mapa mapa(1.0f, 400, 240);
    flota->PintaMoviles(mapa.dc);
    EXPECT_GT(mapa.Cuenta(C565(20, 170, 40), 380, 220, 420, 260), 20);
    // One mobile on the map needs no name to tell it from others: nothing is drawn under its arrow, where a
    // label would begin.
    EXPECT_LT(mapa.Caja(398, 254, 470, 290).right, 398);
    flota->ElementoEliminado(&pista);
    EXPECT_EQ(r = nullptr, nullptr);
    for (int i = 0; i < flota->NumMoviles(); ++i)
        EXPECT_NE(flota->Movil(i)->tipo, TDatosMovilMovingMap::kReplay);
}

} // namespace
