// Golden frames of the demonstration with its relief: Monaco's vector map, the relief of the SRTM tile, the
// drive and the town's places, in the view the program shows at the end of its demonstration run (the map
// page's frame below the 48-pixel title bar, turned course up), painted by the device viewer in software
// with the shipped colour ramp; with and without the relief, by day and by night (tests/data/raster/
// relief_demo_*.png; ORVAN_REGEN_GOLDEN=1 writes them). Beside the pixels: by night the relief is darker
// than by day.
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../../../tools/view_probe/saved_view.h"
#include "base/known_folders.h"
#include "graphics/color_ramp.h"
#include "maps/raster_cache.h"
#include "maps/relief.h"
#include "model/dataset/device_data_set.h"
#include "settings/config.h"
#include "test_support/build_paths.h"
#include "test_support/datum_table.h"
#include "test_support/engine_hooks.h"
#include "test_support/golden_image.h"
#include "test_support/rasterizer_test_canvas.h"
#include "test_support/temp_folder.h"
#include "test_support/wait_until.h"
#include "tracks/tracks.h"
#include "viewer/device_viewer.h"
#include "viewer_test_clock.h"

namespace {

// The view the demonstration's run saved at its end (build/release/home/default.cjt after ./run.sh).
constexpr char kVistaDemo[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<XCJT version="10">
  <maps><file name="@DATA@/maps/monaco.mpvf"/></maps>
  <view mode3D="0" Xangle="0.000" Zangle="6.004">
    <rect><p1 x="7.41697598" y="43.73205948"/><p2 x="7.42519379" y="43.73766708"/></rect>
  </view>
</XCJT>
)";

constexpr int kAncho = 800, kAlto = 480;
// The map page's frame in the window: below the program's title bar.
const TRectIG kMarcoMapa(0, 48, kAncho, kAlto);

std::string LeeTexto(const std::string& f) {
    std::ifstream in(f, std::ios::binary);
    std::stringstream t;
    t << in.rdbuf();
    return t.str();
}

// The demonstration on a viewer of its own: its start workspace opened as the program's start opens it
// (with or without its relief), its saved view, painted until the relief's cells have all come (two frames
// alike once the cache's thread is idle).
struct TDemoRelieve {
    TDemoRelieve(const std::string& carpeta, const TEspacioTrabajo& vista, bool relieve, bool noche)
        : datos(&visor), pantalla(kAncho, kAlto, TColorIG(0, 0, 0)) {
        Config().Vision_Nocturna = noche ? 1 : 0;
        std::string inicio = LeeTexto(std::string(test_support::SourceFolder()) + "/data/demo/start.cjt");
        if (!relieve) inicio.erase(inicio.find("  <dems>"), inicio.find("</dems>\n") + 8 - inicio.find("  <dems>"));
        test_support::Spit(carpeta + "/start.cjt", inicio);
        visor.SetDatos(&datos);
        visor.Carga_AutoOpen1("", kAncho, kAlto, "");
        EXPECT_EQ(datos.Relieves().NumRelieves(), relieve ? 1 : 0);
        // A new track takes the next colour of the default sequence, which the tracks opened before in the
        // process have moved on: the drive gets a fixed one.
        EXPECT_EQ(datos.Tracks().Count(), 1);
        if (auto* drive = datos.Tracks().Count() == 1 ? dynamic_cast<TTrack*>(datos.Tracks()[0]) : nullptr)
            drive->color = TColorIG(200, 90, 90);
        TProyeccion proyeccion;
        std::string error;
        EXPECT_TRUE(view_probe::ProyeccionDelMapa(vista, proyeccion, error)) << error;
        view_probe::PreparaContexto(visor.Contexto(), kMarcoMapa, proyeccion);
        EXPECT_TRUE(view_probe::AjustaVista(visor.Contexto(), vista, error)) << error;
        pantalla.dc.width = kAncho;
        pantalla.dc.height = kAlto;
        std::vector<uint16_t> antes;
        EXPECT_TRUE(test_support::WaitUntil([&] {
            pantalla.img.GetRasterizer()->Clear(TColorIG(0, 0, 0));
            visor.RepintateI(pantalla.dc, &kMarcoMapa, false);
            std::vector<uint16_t> ahora = Pixeles();
            const bool igual = !CacheRasterOcupada() && ahora == antes;
            antes = std::move(ahora);
            return igual;
        }));
    }
    ~TDemoRelieve() { visor.Libera_Thread_Arranque(); }
    std::vector<uint16_t> Pixeles() const {
        std::vector<uint16_t> p;
        for (int y = 0; y < pantalla.h; ++y)
            for (int x = 0; x < pantalla.w; ++x)
                p.push_back(pantalla.at(x, y));
        return p;
    }

    TVisor_OrvandalDuvari visor;
    TDatos_Orvandal_Duvari datos;
    rastertest::DispositivoDe<IDC> pantalla;
};

class ReliefFrames : public ::testing::Test {
protected:
    void SetUp() override {
        g_tick = 1000;
        GetTickCountAdv_SetSource(Reloj);
        ::RegistraHooksMotor();
        ASSERT_TRUE(test_support::LoadDatumTable());
        TCarpetasConocidas::Set_this_Path_de_AppData(tmp.Root().c_str());
        Config().Cargar_Ultimos_Objetos = true;
        // As the demonstration profile has it.
        Config().Centrar_Mapas = false;
        const std::string data = test_support::BuildDataFolder();
        // The ramp the program loads at its start.
        DString error;
        ASSERT_TRUE(ColoresHipsometricos().Lee(TStringNomFitx((data + "/defaults/default.hipcolrs").c_str()), error))
            << error.c_str();
        std::string texto = kVistaDemo;
        texto.replace(texto.find("@DATA@"), 6, data);
        test_support::Spit(tmp.Path("view.cjt"), texto);
        ASSERT_TRUE(vista.Lee(TStringNomFitx(tmp.Path("view.cjt").c_str()), error)) << error.c_str();
    }
    void TearDown() override {
        for (const char* clave : {"Vision_Nocturna", "Cargar_Ultimos_Objetos"})
            Config().SetValorDefault("Windows", clave);
        Config().SetValorDefault("Vistas", "Centrar_Mapas");
        TCarpetasConocidas::Set_this_Path_de_AppData("");
        GetTickCountAdv_SetSource(nullptr);
        ColoresHipsometricos().SetDefault();
        VaciaCacheRasterTodo();
    }
    std::string Carpeta() const { return tmp.Root(); }

    test_support::TempFolder tmp;
    TEspacioTrabajo vista;
};

struct ReliefFrameCase {
    const char* nombre;
    bool relieve;
    bool noche;
};
const ReliefFrameCase kReliefFrames[] = {
    {"day", true, false},
    {"night", true, true},
    {"day_without_relief", false, false},
    {"night_without_relief", false, true},
};

class ReliefFrame : public ReliefFrames, public ::testing::WithParamInterface<ReliefFrameCase> {};

TEST_P(ReliefFrame, TheDemonstrationMatchesItsGoldenFrame) {
    TDemoRelieve demo(Carpeta(), vista, GetParam().relieve, GetParam().noche);
    goldenimage::CompruebaDorada(std::string("relief_demo_") + GetParam().nombre, demo.pantalla);
}

INSTANTIATE_TEST_SUITE_P(Demonstration, ReliefFrame, ::testing::ValuesIn(kReliefFrames),
                         [](const auto& info) { return std::string(info.param.nombre); });

// While the view stays, a repaint for something drawn over the relief (the drive's track recoloured, as the
// position or an overlay moves) draws the relief's kept pictures and looks as the first paint did once the
// track is back; a zoom has the relief's pictures made again.
TEST_F(ReliefFrames, ARepaintOfTheSameViewDrawsTheKeptRelief) {
    TDemoRelieve demo(Carpeta(), vista, true, false);
    auto* relieve = dynamic_cast<TRelieve*>(demo.datos.Relieves().Relieve(0));
    auto* drive = dynamic_cast<TTrack*>(demo.datos.Tracks()[0]);
    ASSERT_NE(relieve, nullptr);
    ASSERT_NE(drive, nullptr);
    const int64_t hechas = relieve->PinturasHechas();
    ASSERT_GT(hechas, 0);
    const std::vector<uint16_t> primera = demo.Pixeles();
    auto repinta = [&] {
        demo.pantalla.img.GetRasterizer()->Clear(TColorIG(0, 0, 0));
        demo.visor.RepintateI(demo.pantalla.dc, &kMarcoMapa, false);
        return demo.Pixeles();
    };
    const TColorIG color = drive->color;
    drive->color = TColorIG(20, 20, 200);
    EXPECT_NE(repinta(), primera);
    drive->color = color;
    EXPECT_EQ(repinta(), primera);
    EXPECT_EQ(relieve->PinturasHechas(), hechas);

    TPuntoCoord centro;
    float escala = 0.0f;
    ASSERT_TRUE(demo.visor.Contexto().GetCentreAndScale(centro, escala));
    demo.visor.Contexto().CenterOn(centro, escala * 2.0f);
    EXPECT_NE(repinta(), primera);
    EXPECT_GT(relieve->PinturasHechas(), hechas);
}

// The mean brightness (0..255, the three channels' mean) of the frame's pixels where the frame without the
// relief shows its background (its commonest colour: the sea, which no map fills): the relief alone.
double BrilloRelieve(const std::vector<uint16_t>& con, const std::vector<uint16_t>& sin, int& pixeles) {
    std::map<uint16_t, int> cuenta;
    for (uint16_t c : sin)
        ++cuenta[c];
    uint16_t fondo = sin.front();
    for (const auto& [c, n] : cuenta)
        if (n > cuenta[fondo]) fondo = c;
    double suma = 0;
    pixeles = 0;
    for (size_t i = 0; i < con.size(); ++i) {
        if (sin[i] != fondo) continue;
        const int r = con[i] >> 11, g = (con[i] >> 5) & 63, b = con[i] & 31;
        suma += ((r << 3) + (g << 2) + (b << 3)) / 3.0;
        ++pixeles;
    }
    return pixeles ? suma / pixeles : 0.0;
}

TEST_F(ReliefFrames, ByNightTheReliefIsDarkerThanByDay) {
    std::vector<uint16_t> frames[4];
    int k = 0;
    for (bool noche : {false, true})
        for (bool relieve : {true, false}) {
            TDemoRelieve demo(Carpeta(), vista, relieve, noche);
            frames[k++] = demo.Pixeles();
        }
    int dia_n = 0, noche_n = 0;
    const double dia = BrilloRelieve(frames[0], frames[1], dia_n);
    const double noche = BrilloRelieve(frames[2], frames[3], noche_n);
    std::cout << "relief brightness: day " << dia << " over " << dia_n << " pixels, night " << noche << " over "
              << noche_n << " pixels\n";
    RecordProperty("day", std::to_string(dia));
    RecordProperty("night", std::to_string(noche));
    // A quarter of the frame or more is the sea, which only the relief paints.
    EXPECT_GT(dia_n, kAncho * kAlto / 4);
    EXPECT_GT(noche_n, kAncho * kAlto / 4);
    EXPECT_LT(noche, dia * 0.5);
}

} // namespace
