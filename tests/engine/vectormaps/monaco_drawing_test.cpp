// Monaco's vector map on screen: opened through the map object with its style file, and painted at
// 800 x 480 on the software context at about 1:5,000, 1:20,000 and 1:30,000, by day and by
// night, compared with golden images (tests/data/raster/monaco_*.png, rewritten with
// ORVAN_REGEN_GOLDEN=1; look at them before committing new ones).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/known_folders.h"
#include "geodesy/datums.h"
#include "geodesy/idc_coord.h"
#include "graphics/dib.h"
#include "graphics/idc_opengl.h"
#include "graphics/symbol_cache.h"
#include "maps/map.h"
#include "settings/config.h"
#include "test_support/build_paths.h"
#include "test_support/datum_table.h"
#include "test_support/rasterizer_test_canvas.h"
#include "test_support/temp_folder.h"
#include "vectormaps/vector_cell_cache.h"
#include "vectormaps/vector_map_fast.h"
#include "layers/layer_set.h"
#include "layers/polyline_layer.h"
#include "map_objects.h"
#include "../graphics/opengl_test_support.h"

namespace {

constexpr int kAncho = 800, kAlto = 480;
// The Rocher and the port.
constexpr double kCentroLon = 7.4230, kCentroLat = 43.7355;
// The coarsest view of the second level (2 km cells), where residential streets still show.
constexpr double kMetrosPixelVistaGeneral = 5.0;
// A secondary road of the extract (OSM way 8352246) inside the frames.
constexpr int64_t kRueGrimaldi = 8352246;
constexpr int32_t kCapaEdificios = 0x0500, kCapaResidencial = 0x010C;

// The pixels of one colour.
int Cuenta(const rastertest::Lienzo& lienzo, uint16_t color) {
    int n = 0;
    for (int y = 0; y < kAlto; ++y)
        for (int x = 0; x < kAncho; ++x)
            n += lienzo.at(x, y) == color;
    return n;
}

std::string Monaco() {
    return std::string(ORVAN_TEST_DATA) + "/vectormaps/monaco.mpvf";
}

class MonacoDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test_support::LoadDatumTable());
        TCarpetasConocidas::Set_this_Path_de_AppData(tmp.MakeFolder("data").c_str());
        TCarpetasConocidas::Set_this_Path_Exe((std::string(test_support::BuildDataFolder()) + "/program").c_str());
        noche = Config().Vision_Nocturna;
        CacheCeldasMPVF::Vacia();
    }
    void TearDown() override {
        Config().Vision_Nocturna = noche;
        CacheCeldasMPVF::Vacia();
        TCarpetasConocidas::Set_this_Path_de_AppData("");
        TCarpetasConocidas::Set_this_Path_Exe("");
    }
    test_support::TempFolder tmp;
    int noche = 0;
};

TEST_F(MonacoDrawing, MapObjectOpensTheFileWithItsStyleFile) {
    struct Caso {
        const char* estilos; // name of the style file beside the map, or none
        int ancho;           // pixel width of layer 0x0100 after opening; -1: the file's own
    } casos[] = {{"monaco.qlay", 11}, {"default.qlay", 13}, {nullptr, -1}};
    for (const auto& c : casos) {
        const std::string carpeta = tmp.MakeFolder(c.estilos ? c.estilos : "none");
        const std::string mapa_ruta = carpeta + "/monaco.mpvf";
        std::filesystem::copy_file(Monaco(), mapa_ruta, std::filesystem::copy_options::overwrite_existing);
        if (c.estilos)
            std::ofstream(carpeta + "/" + c.estilos) << "L1=256,Styled roads,255,65280,1,0,1,0," << c.ancho << ",0\n";
        TMapa mapa;
        DString error;
        ASSERT_TRUE(mapa.Lee(TStringNomFitx(mapa_ruta.c_str()), error, nullptr)) << error.c_str();
        auto* v = dynamic_cast<TMapaVectorialFast*>(mapa.vectorial.get());
        ASSERT_NE(v, nullptr);
        ASSERT_FALSE(v->niveles.empty());
        EXPECT_TRUE(v->niveles[0]->cargado) << "levels are read at once";
        const TCapaPolilineas* capa = v->capas->Busca_Capa(0x0100);
        if (c.ancho >= 0) {
            ASSERT_NE(capa, nullptr);
            EXPECT_EQ(capa->estilo_dia.ancho_pixels, c.ancho) << c.estilos;
            EXPECT_EQ(v->capas->Busca_Capa(0x0200), nullptr) << "the style file replaces the file's layers";
        } else {
            EXPECT_NE(v->capas->Busca_Capa(0x0200), nullptr);
        }
        EXPECT_FLOAT_EQ(mapa.zoom_maximo, v->EscalaMaxima());
    }
}

struct Pintura {
    const char* nombre;
    double metros_pixel;
    int noche;
    int nivel; // painted
};

class MonacoGolden : public MonacoDrawing, public ::testing::WithParamInterface<Pintura> {};

// Monaco's vector map with the shipped styles.
void AbreMonacoConEstilos(TMapaVectorialFast& mapa) {
    DString error;
    TPolilineaCoords borde;
    ASSERT_TRUE(mapa.Lee_Cabecera(TStringNomFitx(Monaco().c_str()), error, nullptr, borde, false)) << error.c_str();
    const std::string estilos = std::string(ORVAN_TEST_DATA) + "/vectormaps/monaco.qlay";
    ASSERT_TRUE(mapa.Carga_Estilos(TStringNomFitx(estilos.c_str()), error)) << error.c_str();
}

// The map painted into lienzo through dc, a plan view of kAncho x kAlto at metros_pixel centred on the town;
// nivel: the level painted, as Pinta_Mapa answers it.
void PintaMonacoCentrado(TMapaVectorialFast& mapa, rastertest::Lienzo& lienzo, IDCcoord& dc, double metros_pixel,
                         int& nivel) {
    dc.width = float(kAncho);
    dc.height = float(kAlto);
    dc.BeginPaintRasterizer(&lienzo.r);
    dc.SetProyeccion(mapa.proyeccion);
    TPuntoCoord centro;
    centro.De_Doubles(kCentroLon, kCentroLat);
    vector3D v;
    ASSERT_TRUE(mapa.proyeccion.Proyecta(centro, v, mapa.datum));
    const double s = 1.0 / metros_pixel;
    TMatriz3 m;
    m.m[0][0] = s, m.m[0][2] = kAncho / 2.0 - s * v.x;
    m.m[1][1] = -s, m.m[1][2] = kAlto / 2.0 + s * v.y;
    dc.SetScale(float(s));
    ASSERT_TRUE(dc.PushTransform(m, false, false, 1.0f));
    ASSERT_TRUE(mapa.Pinta_Mapa(dc, 0, nivel)) << mapa.texto_pintado.c_str();
}

TEST_P(MonacoGolden, StreetsWithNamesMatchTheGoldenImage) {
    const Pintura& k = GetParam();
    TMapaVectorialFast mapa;
    ASSERT_NO_FATAL_FAILURE(AbreMonacoConEstilos(mapa));
    Config().Vision_Nocturna = k.noche;
    TColorIG fondo;
    Config().MapBackgroundColor(fondo);
    rastertest::Lienzo lienzo(kAncho, kAlto, fondo.Col16bits_565());
    IDCcoord dc;
    int nivel = -1;
    ASSERT_NO_FATAL_FAILURE(PintaMonacoCentrado(mapa, lienzo, dc, k.metros_pixel, nivel));
    EXPECT_EQ(nivel, ~k.nivel);
    EXPECT_GT(lienzo.Pintados(fondo.Col16bits_565()), kAncho * kAlto / 50);
    // Buildings take their layer's colours of the palette, their 3D records too (a record coloured with the
    // day colour used to keep it at night).
    const TCapaPolilineas* edificios = mapa.capas->Busca_Capa(kCapaEdificios);
    ASSERT_NE(edificios, nullptr);
    const uint16_t dia = TColorIG(edificios->estilo_dia.color_relleno.col & 0xFFFFFF).Col16bits_565();
    const uint16_t noche = TColorIG(edificios->estilo_noche.color_relleno.col & 0xFFFFFF).Col16bits_565();
    ASSERT_NE(dia, noche);
    EXPECT_GT(Cuenta(lienzo, k.noche ? noche : dia), kAncho * kAlto / 100);
    EXPECT_EQ(Cuenta(lienzo, k.noche ? dia : noche), 0);
    rastertest::CompruebaDorada(k.nombre, lienzo);
}

// The map at every scale a user zooms through, from streets to the whole region: each frame shows roads
// (the day fill of a road layer), from 20 m a pixel the sea and the coastline or water too, and is never blank;
// the painter never refuses the view for too many cells. Golden images monaco_scale_*.png.
struct Escala {
    const char* nombre;
    double metros_pixel;
    bool agua;
};

class MonacoScales : public MonacoDrawing, public ::testing::WithParamInterface<Escala> {};

TEST_P(MonacoScales, EveryScaleShowsRoadsAndWaterNeverBlank) {
    const Escala& k = GetParam();
    TMapaVectorialFast mapa;
    ASSERT_NO_FATAL_FAILURE(AbreMonacoConEstilos(mapa));
    Config().Vision_Nocturna = 0;
    TColorIG fondo;
    Config().MapBackgroundColor(fondo);
    rastertest::Lienzo lienzo(kAncho, kAlto, fondo.Col16bits_565());
    IDCcoord dc;
    int nivel = -1;
    ASSERT_NO_FATAL_FAILURE(PintaMonacoCentrado(mapa, lienzo, dc, k.metros_pixel, nivel));
    EXPECT_EQ(mapa.texto_pintado.strstr("ncells>maxcells"), -1) << mapa.texto_pintado.c_str();
    auto pixeles_de = [&](const std::vector<int32_t>& capas) {
        int n = 0;
        for (int32_t id : capas) {
            const TCapaPolilineas* c = mapa.capas->Busca_Capa(id);
            if (!c) continue;
            n += Cuenta(lienzo, TColorIG(c->estilo_dia.color_relleno.col & 0xFFFFFF).Col16bits_565());
        }
        return n;
    };
    EXPECT_GT(lienzo.Pintados(fondo.Col16bits_565()), kAncho * kAlto / 1000) << "not blank";
    EXPECT_GT(pixeles_de({0x0101, 0x0103, 0x0105, 0x0107, 0x0109, 0x010B, 0x010C}), 20) << "roads";
    if (k.metros_pixel <= kMetrosPixelVistaGeneral) {
        // Residential streets stay: their layer shows at this scale and the level painted holds them.
        const TCapaPolilineas* calles = mapa.capas->Busca_Capa(kCapaResidencial);
        ASSERT_NE(calles, nullptr);
        EXPECT_TRUE(calles->Visible_Escala(float(k.metros_pixel), 0));
        ASSERT_GE(~nivel, 0);
        ASSERT_LT(size_t(~nivel), mapa.niveles.size());
        EXPECT_GT(vmaptest::ObjetosDeCapa(mapa, kCapaResidencial, nullptr, size_t(~nivel)).size(), 100u)
            << "level " << ~nivel;
    }
    if (k.agua) {
        // The sea south-east of the town fills a good part of the frame (its colour is the water's).
        EXPECT_GT(pixeles_de({0x0319}), kAncho * kAlto / 40) << "the sea";
        int agua = pixeles_de({0x0310, 0x0318, 0x0319});
        const TCapaPolilineas* costa = mapa.capas->Busca_Capa(0x0311);
        ASSERT_NE(costa, nullptr);
        agua += Cuenta(lienzo, TColorIG(costa->estilo_dia.color_linea.col & 0xFFFFFF).Col16bits_565());
        EXPECT_GT(agua, 20) << "coastline or water";
    }
    rastertest::CompruebaDorada(k.nombre, lienzo);
}

INSTANTIATE_TEST_SUITE_P(Zoom, MonacoScales,
                         ::testing::Values(Escala{"monaco_scale_0_5", 0.5, false}, Escala{"monaco_scale_2", 2.0, false},
                                           Escala{"monaco_scale_5", 5.0, false}, Escala{"monaco_scale_20", 20.0, true},
                                           Escala{"monaco_scale_100", 100.0, true}),
                         [](const ::testing::TestParamInfo<Escala>& i) { return std::string(i.param.nombre); });

// The road ways drawn one pixel wide in black, against GDAL's rasterization of the same OSM ways
// (tests/data/vectormaps/make_gdal_roads.sh): road pixels of either image with one of the other within one
// pixel.
TEST_F(MonacoDrawing, RoadsAgreeWithGdalRasterizeOfTheSameWays) {
    constexpr double kCx = 373004.36, kCy = 4843704.49, kS = 1.25;
    constexpr int32_t kPrimeraCalle = 0x0101, kUltimaCalle = 0x0123;
    constexpr double kAcuerdo = 0.9;
    TMapaVectorialFast mapa;
    DString error;
    TPolilineaCoords borde;
    ASSERT_TRUE(mapa.Lee_Cabecera(TStringNomFitx(Monaco().c_str()), error, nullptr, borde, false)) << error.c_str();
    // Roads one pixel wide in black; no other layer, so everything else is drawn in the default white.
    {
        std::ofstream f(tmp.Path("roads.qlay"));
        for (int32_t id = kPrimeraCalle; id <= kUltimaCalle; ++id)
            f << "L" << id << "=" << id << ",Road " << id << ",0,0,1,0,1,-1,1,0\n";
    }
    ASSERT_TRUE(mapa.Carga_Estilos(TStringNomFitx(tmp.Path("roads.qlay").c_str()), error)) << error.c_str();
    Config().Vision_Nocturna = 0;
    rastertest::Lienzo lienzo(kAncho, kAlto, 0xFFFF);
    IDCcoord dc;
    dc.width = float(kAncho);
    dc.height = float(kAlto);
    dc.BeginPaintRasterizer(&lienzo.r);
    dc.SetProyeccion(mapa.proyeccion);
    TMatriz3 m;
    m.m[0][0] = kS, m.m[0][2] = kAncho / 2.0 - kS * kCx;
    m.m[1][1] = -kS, m.m[1][2] = kAlto / 2.0 + kS * kCy;
    dc.SetScale(float(kS));
    ASSERT_TRUE(dc.PushTransform(m, false, false, 1.0f));
    int nivel = -1;
    ASSERT_TRUE(mapa.Pinta_Mapa(dc, 0, nivel));

    int w = 0, h = 0;
    std::vector<uint16_t> gdal;
    ASSERT_TRUE(rastertest::LeePNG(std::string(ORVAN_TEST_DATA) + "/vectormaps/monaco_gdal_roads.png", w, h, gdal));
    ASSERT_EQ(w, kAncho);
    ASSERT_EQ(h, kAlto);
    auto nuestro = [&](int x, int y) { return lienzo.at(x, y) == 0; };
    auto suyo = [&](int x, int y) { return gdal[size_t(y) * size_t(w) + size_t(x)] == 0; };
    auto cerca = [&](auto&& en, int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (x + dx >= 0 && y + dy >= 0 && x + dx < w && y + dy < h && en(x + dx, y + dy)) return true;
        return false;
    };
    int suyos = 0, suyos_cerca = 0, nuestros = 0, nuestros_cerca = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (suyo(x, y)) ++suyos, suyos_cerca += cerca(nuestro, x, y);
            if (nuestro(x, y)) ++nuestros, nuestros_cerca += cerca(suyo, x, y);
        }
    ASSERT_GT(suyos, 1000);
    EXPECT_GE(suyos_cerca, kAcuerdo * suyos) << suyos_cerca << " of " << suyos << " GDAL road pixels";
    EXPECT_GE(nuestros_cerca, kAcuerdo * nuestros) << nuestros_cerca << " of " << nuestros << " road pixels";
}

// Every road line of the coarse level shows its own colours along its course in a frame at 3.2 m a pixel:
// no area of its cell, stored after it, covers its casing (Rue Grimaldi lay under the town's area).
TEST_F(MonacoDrawing, RoadsOfTheCoarseLevelAreNotCoveredByAreas) {
    constexpr double kMetrosPixel = 3.2, kAlMenos = 0.6;
    constexpr int kMargen = 4;
    TMapaVectorialFast mapa;
    ASSERT_NO_FATAL_FAILURE(AbreMonacoConEstilos(mapa));
    Config().Vision_Nocturna = 0;
    TColorIG fondo;
    Config().MapBackgroundColor(fondo);
    rastertest::Lienzo lienzo(kAncho, kAlto, fondo.Col16bits_565());
    IDCcoord dc;
    int nivel = -1;
    ASSERT_NO_FATAL_FAILURE(PintaMonacoCentrado(mapa, lienzo, dc, kMetrosPixel, nivel));
    ASSERT_EQ(nivel, ~1);

    std::map<int32_t, int64_t> via_de_link;
    {
        std::ifstream vias(std::string(ORVAN_TEST_DATA) + "/vectormaps/monaco.mpvf.ways");
        int32_t link = 0;
        int64_t via = 0;
        while (vias >> link >> via)
            via_de_link[link] = via;
    }
    // Per way: points inside the frame, and those with a pixel of the road's casing or fill next to them.
    std::map<int64_t, std::pair<int, int>> puntos;
    const TLevelVectorialFast& n = *mapa.niveles[1];
    for (int32_t f = 0; f < n.filas; ++f)
        for (int32_t c = 0; c < n.columnas; ++c) {
            TDibVect celda;
            ASSERT_TRUE(mapa.Lee_Celda_Bloqueando(celda, n, f, c));
            for (int32_t i = 0; i < celda.NumObjetos(); ++i) {
                const TObjetoCelda& o = celda.Objeto(i);
                if (o.LinkId() == TObjetoCelda::kSinLink || !TDibVect::EsLinea(o) || !o.capa) continue;
                const TEstiloPolilinea& e = o.capa->estilo_dia;
                if (e.estilo_linea != 6 || !o.capa->Visible_Escala(float(kMetrosPixel), 0)) continue;
                const uint16_t casing = TColorIG(e.color_linea.col & 0xFFFFFF).Col16bits_565();
                const uint16_t relleno = TColorIG(e.color_relleno.col & 0xFFFFFF).Col16bits_565();
                auto& [dentro, con_tinta] = puntos[via_de_link.at(int32_t(o.LinkId()))];
                for (int32_t j = 0; j < o.NumPuntos(); ++j) {
                    double mx = 0, my = 0;
                    celda.GetPuntoMapa(o.primer_punto + j, mx, my);
                    TPointIG q;
                    if (!dc.cvar(vector2D(mx, my), q) || q.x < kMargen || q.y < kMargen || q.x >= kAncho - kMargen ||
                        q.y >= kAlto - kMargen)
                        continue;
                    ++dentro;
                    bool tinta = false;
                    for (int dy = -1; dy <= 1 && !tinta; ++dy)
                        for (int dx = -1; dx <= 1 && !tinta; ++dx) {
                            const uint16_t px = lienzo.at(q.x + dx, q.y + dy);
                            tinta = px == casing || px == relleno;
                        }
                    con_tinta += tinta;
                }
            }
        }
    ASSERT_TRUE(puntos.count(kRueGrimaldi));
    int vias = 0;
    for (const auto& [via, p] : puntos) {
        if (p.first < 3) continue;
        ++vias;
        EXPECT_GE(p.second, kAlMenos * p.first) << "way " << via << ": " << p.second << " of " << p.first;
    }
    EXPECT_GT(vias, 20);
}

// A map context in paint mode 2 with an OpenGL driver of its own.
struct IDCcoordGL : IDCcoord {
    void Pon3D(IDCbase3D* driver) { idc3d = driver; }
};

// The perspective view (paint mode 2) on a real OpenGL context (Mesa llvmpipe): the port and the Rocher seen
// from 600 m south, 350 m up, looking 30 degrees down: areas of 3D layers on the ground, roads as ribbons,
// buildings with walls and roofs from their 3D records. Compared with tests/data/raster/
// monaco_perspective_day.png with the tolerance of the other llvmpipe pictures (edges a pixel apart, colours a
// few levels).
TEST_F(MonacoDrawing, PerspectiveViewWithBuildingsMatchesTheGoldenImage) {
    TMapaVectorialFast mapa;
    DString error;
    TPolilineaCoords borde;
    ASSERT_TRUE(mapa.Lee_Cabecera(TStringNomFitx(Monaco().c_str()), error, nullptr, borde, false)) << error.c_str();
    // The map's styles with the buildings shown at every scale (the perspective path judges layers at 10 m a
    // pixel; the shipped styles hide buildings beyond 5).
    std::string estilos;
    bool cambiada = false;
    {
        std::ifstream f(std::string(ORVAN_TEST_DATA) + "/vectormaps/monaco.qlay");
        std::string linea;
        while (std::getline(f, linea)) {
            // "Ln=1280,Building,line,fill,flags,max_scale,...": the maximum scale becomes 0 (none).
            if (linea.find("=1280,Building,") != std::string::npos) {
                std::vector<std::string> campos;
                for (size_t a = 0, b = 0; b != std::string::npos; a = b + 1) {
                    b = linea.find(',', a);
                    campos.push_back(linea.substr(a, b == std::string::npos ? b : b - a));
                }
                ASSERT_GT(campos.size(), 6u);
                campos[5] = "0";
                linea.clear();
                for (size_t k = 0; k < campos.size(); ++k)
                    linea += (k ? "," : "") + campos[k];
                cambiada = true;
            }
            estilos += linea + "\n";
        }
    }
    ASSERT_TRUE(cambiada);
    std::ofstream(tmp.Path("perspective.qlay")) << estilos;
    ASSERT_TRUE(mapa.Carga_Estilos(TStringNomFitx(tmp.Path("perspective.qlay").c_str()), error)) << error.c_str();
    Config().Vision_Nocturna = 0;

    auto* gl = new IDCOpenGL;
    std::string why;
    if (!gl_test::ContextoReal(*gl, kAncho, kAlto, why)) {
        delete gl;
        GTEST_SKIP() << "no OpenGL ES context: " << why;
    }
    rastertest::DispositivoDe<IDCcoordGL> l(kAncho, kAlto, TColorIG(255, 255, 255));
    l.dc.Pon3D(gl); // owned by the context from here
    IDCcoordGL& dc = l.dc;
    dc.width = float(kAncho);
    dc.height = float(kAlto);
    dc.SetProyeccion(mapa.proyeccion);
    TPuntoCoord centro;
    centro.De_Doubles(kCentroLon, kCentroLat);
    vector3D v;
    ASSERT_TRUE(mapa.proyeccion.Proyecta(centro, v, mapa.datum));
    // The scale of the rows: 0.4 m a pixel (doubled in perspective, it chooses the detailed level), as the
    // plane under the view gives it.
    const double cx = v.x, cy = v.y, s = 1.0 / 0.4;
    TMatriz3 m;
    m.m[0][0] = s, m.m[0][2] = kAncho / 2.0 - s * cx;
    m.m[1][1] = -s, m.m[1][2] = kAlto / 2.0 + s * cy;
    dc.SetScale(float(s));
    ASSERT_TRUE(dc.PushTransform(m, false, false, 1.0f));
    dc.UpdateRowScale();
    dc.mode = 2;

    // The camera: 45 degrees of field, the eye 600 m south of the centre and 350 m up, pitched 30 degrees
    // down (so it looks at the centre); the ground it sees runs from about 270 m to 2.6 km ahead.
    const double ex = cx, ey = cy - 600.0, ez = 350.0;
    dc.camera = vector3D(ex, ey, ez);
    dc.groundQuad[0] = vector2D(cx - 1800.0, ey + 2600.0);
    dc.groundQuad[1] = vector2D(cx + 1800.0, ey + 2600.0);
    dc.groundQuad[2] = vector2D(cx + 300.0, ey + 270.0);
    dc.groundQuad[3] = vector2D(cx - 300.0, ey + 270.0);
    const TColorIG suelo(236, 232, 224);
    gl->SetDepthTest(true);
    gl->Clear(&suelo);
    const TFuncionesOpenGL* t = gl->Tabla();
    const float cerca = 20.0f, lejos = 6000.0f, alto = cerca * 0.41421356f, ancho = alto * kAncho / kAlto;
    t->glMatrixMode(GL_PROJECTION);
    t->glLoadIdentity();
    t->glFrustumf(-ancho, ancho, -alto, alto, cerca, lejos);
    t->glMatrixMode(GL_MODELVIEW);
    t->glLoadIdentity();
    t->glRotatef(-60.0f, 1.0f, 0.0f, 0.0f);
    t->glTranslatef(float(-ex), float(-ey), float(-ez));

    int nivel = -1;
    ASSERT_TRUE(mapa.Pinta_Mapa(dc, 0, nivel)) << mapa.texto_pintado.c_str();
    EXPECT_EQ(nivel, ~0) << mapa.texto_pintado.c_str();
    EXPECT_GT(mapa.caras_edificios, 100) << "buildings drawn";
    t->glFinish();

    TDibIG out;
    ASSERT_TRUE(gl->ReadPixels(out));
    const uint16_t fondo = uint16_t(((suelo.Red() >> 3) << 11) | ((suelo.Green() >> 2) << 5) | (suelo.Blue() >> 3));
    goldenimage::CompruebaDoradaGL("monaco_perspective_day", goldenimage::LeeMarcoGL(out, kAncho, kAlto), fondo);
}

INSTANTIATE_TEST_SUITE_P(Views, MonacoGolden,
                         ::testing::Values(Pintura{"monaco_5000_day", 0.8, 0, 0},
                                           Pintura{"monaco_5000_night", 0.8, 1, 0},
                                           Pintura{"monaco_20000_day", 3.2, 0, 1},
                                           Pintura{"monaco_20000_night", 3.2, 1, 1},
                                           Pintura{"monaco_overview_day", kMetrosPixelVistaGeneral, 0, 1}),
                         [](const ::testing::TestParamInfo<Pintura>& i) { return std::string(i.param.nombre); });

} // namespace
