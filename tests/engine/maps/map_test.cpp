// Tests of the map object as far as it is built: a tiled map loads its image from its tiled description,
// makes its tile list on demand and paints it while asked; the tile list lists the tiles present and
// gives their extent through the map's geometry; the map reads its text layer block and layer-style
// file, and maps naming one layer file share one layer set.
#include "maps/map.h"

#include <gtest/gtest.h>

#include <string>

#include "base/buffered_file.h"
#include "geodesy/projection.h"
#include "geodesy/rect_coord.h"
#include "graphics/color.h"
#include "graphics/image_format.h"
#include "maps/map_tiles.h"
#include "settings/config.h"
#include "test_support/rasterizer_test_canvas.h"
#include "test_support/temp_folder.h"
#include "layers/layer_files.h"
#include "layers/layer_set.h"
#include "vectormaps/vectormaps_hooks.h"
#include "layers/polyline_layer.h"

namespace {

using rastertest::DispositivoDe;
using test_support::Slurp;
using test_support::Spit;
using test_support::TempFolderTest;

constexpr uint16_t kBlanco = 0xFFFF;

// A tiled image of 4 x 3 tiles of 256 pixels, of which the matrix holds all but the last; map pixels
// are thousandths of a degree east and south of (0, 0).
std::string Descripcion(const char* matriz = "FF07") {
    return std::string("<rtile><OrvandalRasterTiled pixelstotx=\"1024\" pixelstoty=\"768\"><level nlevel=\"0\" "
                       "filetilex=\"256\" filetiley=\"256\" filename=\"tiles/t%03d_%03d.png\" dtx=\"1\" dty=\"1\" "
                       "matrixEx=\"") +
           matriz + "\"/></OrvandalRasterTiled></rtile>";
}

void Geografica(TMapa& m) {
    TProyeccionStock grados(0);
    m.proyeccion.Copia(&grados);
    m.matriz_inversa = TMatriz3();
    m.matriz_inversa.m[0][0] = m.matriz_inversa.m[1][1] = 0.001;
}

struct Area : DispositivoDe<IDC> {
    Area(int w, int h) : DispositivoDe<IDC>(w, h, TColoresIG::F_White()) { dc.BeginPaint(img, nullptr); }
    ~Area() { dc.EndPaint(); }
};

TMatriz3 Escala(double s) {
    TMatriz3 m;
    m.m[0][0] = m.m[1][1] = s;
    return m;
}

class Map : public TempFolderTest {
protected:
    void SetUp() override {
        mapa.SetNombre(TStringNomFitx(P("m.imp").c_str()));
        mapa.texto_tiles = Descripcion().c_str();
        Geografica(mapa);
        for (const char* f : {"tiles/t000_000.png", "tiles/t001_002.png", "tiles/readme.txt"})
            Spit(P(f), "x");
    }
    void TearDown() override { Config().Draw_Map_File_Tiles = false; }

    TMapa mapa;
};

TEST_F(Map, ATiledMapLoadsItsSetAndMakesItsTileListOnDemand) {
    DString error;
    ASSERT_TRUE(mapa.Carga_Datos(error, true, nullptr, nullptr)) << error.c_str();
    EXPECT_EQ(mapa.texto_tiles.strlen(), 0);
    ASSERT_NE(mapa.Fuente_Tiles(), nullptr);
    EXPECT_EQ(mapa.TieneHijos(), 1);
    EXPECT_EQ(mapa.TileList(), nullptr);

    TVectorElementosGPS hijos;
    EXPECT_EQ(mapa.ObtenHijos_Adv(hijos, nullptr), 1);
    TManagerTileList* lista = mapa.TileList();
    ASSERT_NE(lista, nullptr);
    EXPECT_EQ(hijos[0], lista);
    EXPECT_EQ(lista->GetPadre(), &mapa);
    EXPECT_EQ(mapa.GetTileList(), lista);
    EXPECT_TRUE(mapa.Busca_Elemento_GPS(lista));

    // The tiling as the list sees it: the set's first level and its matrix.
    const TDescripcionTiles* t = lista->tiling;
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->NumNiveles(), 1);
    EXPECT_EQ(t->Nivel(0).ancho_tile, 256);
    EXPECT_TRUE(t->Nivel(0).matriz);
    EXPECT_TRUE(t->Existe_Tile(0, 2, 2));
    EXPECT_FALSE(t->Existe_Tile(0, 3, 2));
    int c = 0, f = 0;
    t->Celda_de_Punto(0, -10.0, 600.0, c, f);
    EXPECT_EQ(c, -1);
    EXPECT_EQ(f, 2);

    // The entries: the tile files present, each with the extent the map gives its pixels.
    TVectorElementosGPS tiles;
    ASSERT_EQ(lista->ObtenHijos_Adv(tiles, nullptr), 2);
    EXPECT_STREQ(lista->tiles[1]->Nombre().c_str(), P("tiles/t001_002.png").c_str());
    TRectCoord r;
    ASSERT_TRUE(lista->tiles[1]->Incre_Extremos(r));
    EXPECT_NEAR(std::min(r.esquina1.x, r.esquina2.x), 0.256, 1e-6);
    EXPECT_NEAR(std::max(r.esquina1.x, r.esquina2.x), 0.512, 1e-6);
    EXPECT_NEAR(std::max(r.esquina1.y, r.esquina2.y), -0.512, 1e-6);
    EXPECT_NEAR(std::min(r.esquina1.y, r.esquina2.y), -0.768, 1e-6);
}

TEST_F(Map, AMapWithoutTiledImageHasNoTileList) {
    TMapa simple;
    EXPECT_EQ(simple.TieneHijos(), 0);
    EXPECT_EQ(simple.GetTileList(), nullptr);
    TVectorElementosGPS hijos;
    EXPECT_EQ(simple.ObtenHijos_Adv(hijos, nullptr), 0);
    DString error;
    EXPECT_TRUE(simple.Carga_Datos(error, true, nullptr, "/noimage"));
    EXPECT_EQ(simple.Imagen(), nullptr);
    // Without a geometry the tile rectangle has no extent.
    TRectCoord r;
    EXPECT_FALSE(simple.Rect_Pixel_A_Coord(TRectIGd(0, 10, 0, 10), r));
    EXPECT_EQ(r.estado, 0);
}

TEST_F(Map, DroppingTheImageLeavesTheTileListWithoutTilingUntilAskedAgain) {
    DString error;
    ASSERT_TRUE(mapa.Carga_Datos(error, true, nullptr, nullptr)) << error.c_str();
    TManagerTileList* lista = mapa.GetTileList();
    ASSERT_NE(lista, nullptr);
    mapa.Suelta_Imagen();
    EXPECT_EQ(lista->tiling, nullptr);
    EXPECT_EQ(mapa.Fuente_Tiles(), nullptr);
    Area d(64, 64);
    mapa.opcion_pintado = 1;
    mapa.Pinta_Tiles(d.dc, Escala(0.05), true, false);
    EXPECT_EQ(mapa.GetTileList(), lista);
    EXPECT_EQ(lista->tiling, nullptr);
    EXPECT_EQ(d.Distintos(kBlanco), 0);
    // Loaded again (the description stays with the map), the same list sees the new set.
    ASSERT_TRUE(mapa.Carga_Datos(error, true, nullptr, "/novisible")) << error.c_str();
    EXPECT_FALSE(mapa.IsVisible());
    EXPECT_EQ(mapa.GetTileList(), lista);
    EXPECT_NE(lista->tiling, nullptr);
}

TEST_F(Map, TheTileGridIsPaintedOnlyWhileAskedAndOutside3D) {
    DString error;
    ASSERT_TRUE(mapa.Carga_Datos(error, true, nullptr, nullptr)) << error.c_str();
    struct Caso {
        bool ajuste;
        uint8_t opcion;
        bool modo_3d;
        bool pinta;
    } casos[] = {{false, 0, false, false}, {true, 0, false, true}, {false, 1, false, true}, {true, 1, true, false}};
    for (const Caso& k : casos) {
        Config().Draw_Map_File_Tiles = k.ajuste;
        mapa.opcion_pintado = k.opcion;
        Area d(110, 80);
        mapa.Pinta_Tiles(d.dc, Escala(0.1), true, k.modo_3d);
        EXPECT_EQ(d.Distintos(kBlanco) > 0, k.pinta) << k.ajuste << int(k.opcion) << k.modo_3d;
        if (!k.pinta) continue;
        // The matrix's tiles are outlined (the lines at x = 25.6 and 51.2), the last one is not.
        EXPECT_NE(d.at(26, 5), kBlanco);
        EXPECT_EQ(d.at(90, 60), kBlanco);
    }
}

TEST_F(Map, AMissingOrBrokenDescriptionFailsTheLoad) {
    TMapa roto;
    roto.SetNombre(TStringNomFitx(P("r.imp").c_str()));
    roto.texto_tiles = "<rtile><OrvandalRasterTiled><level nlevel=\"2\" filename=\"t%03d_%03d.png\"/>"
                       "</OrvandalRasterTiled></rtile>";
    DString error;
    EXPECT_FALSE(roto.Carga_Datos(error, true, nullptr, nullptr));
    EXPECT_STREQ(error.c_str(), "Error in nlevel 0");
    EXPECT_EQ(roto.Imagen(), nullptr);
    EXPECT_EQ(roto.GetTileList(), nullptr);

    TMapa raster;
    raster.fichero_bitmap = TStringNomFitx("m.png");
    EXPECT_FALSE(raster.Carga_Datos(error, true, nullptr, nullptr));
    EXPECT_EQ(std::string(error.c_str()), "Error: Raster image file not found: m.png (map )");

    // Loading makes the vector map object (its file is read when it is first used); where no vector
    // map kind is registered the load fails instead.
    TMapa vectorial;
    vectorial.fichero_vectorial = TStringNomFitx(P("v.mpvf").c_str());
    EXPECT_TRUE(vectorial.Carga_Datos(error, true, nullptr, nullptr)) << error.c_str();
    EXPECT_NE(vectorial.Crea_Vectorial(), nullptr);
    RegistraCreadorMapaVectorial(nullptr);
    TMapa sin_creador;
    sin_creador.fichero_vectorial = TStringNomFitx(P("v.mpvf").c_str());
    EXPECT_FALSE(sin_creador.Carga_Datos(error, true, nullptr, nullptr));
    EXPECT_STREQ(error.c_str(), "Format not supported: v.mpvf");
    RegistraHooksVectormaps();
}

// ---- Layers ----

TEST_F(Map, TheTextLayerBlockOfAMapFileIsReadUpToItsEnd) {
    Spit(P("def.txt"), "<Layers>\r\nL1=4,Roads^ main\r\n<Layers>\r\nL2=5,Lanes\r\n</Layers>\r\n</Layers>\r\n"
                       "<Calibration>\r\n");
    TFicheroZVK f;
    ASSERT_TRUE(f.Abre(TStringNomFitx(P("def.txt").c_str()), TFicheroZVK::kLee, nullptr));
    DString linea;
    ASSERT_TRUE(f.get_linea_CR(linea));
    ASSERT_TRUE(mapa.Lee_Bloque_Capas(f));
    ASSERT_TRUE(f.get_linea_CR(linea));
    EXPECT_STREQ(linea.c_str(), "<Calibration>");
    TCapasPolilineasMain* capas = mapa.Capas();
    EXPECT_EQ(capas->GetPadre(), &mapa);
    ASSERT_EQ(capas->capas.Count(), 1);
    EXPECT_STREQ(capas->capas[0]->Nombre().c_str(), "Roads, main");
    ASSERT_NE(capas->Busca_Capa(5), nullptr);
    EXPECT_TRUE(mapa.Busca_Elemento_GPS(capas));
}

TEST_F(Map, TheLayerStyleFileIsTheMapsOwnElseTheFoldersDefault) {
    EXPECT_EQ(mapa.Fichero_Estilos().strlen(), 0);
    DString error;
    EXPECT_TRUE(mapa.Lee_Estilos(error)); // none: nothing to read
    Spit(P("default.qlay"), "L1=1,Default\r\n");
    EXPECT_STREQ(mapa.Fichero_Estilos().c_str(), P("default.qlay").c_str());
    Spit(P("m.qlay"), "L1=2,Own\r\nL2=3,Second\r\n");
    EXPECT_STREQ(mapa.Fichero_Estilos().c_str(), P("m.qlay").c_str());
    ASSERT_TRUE(mapa.Lee_Estilos(error)) << error.c_str();
    ASSERT_EQ(mapa.Capas()->capas.Count(), 2);
    EXPECT_EQ(mapa.Capas()->capas[0]->id, 2);
}

// A container file: a prefix, an embedded layer block naming the reference file, and a marker after it.
void Contenedor(const std::string& ruta, const char* referencia, const char* nombre) {
    TCapasPolilineasMain embebido;
    TCapaPolilineas* capa = embebido.capas.AppendNew();
    capa->SetPadre(&embebido);
    capa->SetNombre(TStringNomFitx(nombre));
    std::string bloque;
    embebido.Graba_Fichero(bloque, 18, referencia);
    Spit(ruta, "HEAD" + bloque + "TAIL");
}

bool LeeContenedor(TMapa& m, const std::string& ruta, std::string& cola) {
    TFicheroZVK f;
    if (!f.Abre(TStringNomFitx(ruta.c_str()), TFicheroZVK::kLee | TFicheroZVK::kBinario, nullptr)) return false;
    f.Posicionate64(4);
    DString error;
    const bool ok = m.Lee_Bloque_Capas_Compartido(f, error, "", nullptr);
    char c[4] = {};
    f.LeeTokenBin(c, 4, nullptr, 0, nullptr);
    cola.assign(c, 4);
    return ok;
}

TEST_F(Map, TwoMapsNamingOneLayerFileShareOneSet) {
    {
        TCapasPolilineasMain compartido;
        TCapaPolilineas* capa = compartido.capas.AppendNew();
        capa->SetPadre(&compartido);
        capa->id = 7;
        capa->SetNombre(TStringNomFitx("shared"));
        DString error;
        ASSERT_TRUE(compartido.GravateComo(TStringNomFitx(P("shared.qlayb").c_str()), error, nullptr, ""));
    }
    Contenedor(P("a.vmap"), "shared.qlayb", "embedded a");
    Contenedor(P("b.vmap"), "shared.qlayb", "embedded b");
    TListaCapasCompartidas& lista = Capas_Compartidas();
    const int antes = lista.Count();
    {
        auto a = std::make_unique<TMapa>();
        a->SetNombre(TStringNomFitx(P("a.vmap").c_str()));
        TMapa b;
        b.SetNombre(TStringNomFitx(P("b.vmap").c_str()));
        std::string cola;
        ASSERT_TRUE(LeeContenedor(*a, P("a.vmap"), cola));
        EXPECT_EQ(cola, "TAIL");
        ASSERT_TRUE(LeeContenedor(b, P("b.vmap"), cola));
        EXPECT_EQ(cola, "TAIL");

        TCapasPolilineasMain* s = a->Capas();
        EXPECT_EQ(b.Capas(), s);
        EXPECT_EQ(s->num_referencias, 2);
        // Loading its block again, a map lets its use of the shared set go before it takes it again.
        ASSERT_TRUE(LeeContenedor(b, P("b.vmap"), cola));
        EXPECT_EQ(b.Capas(), s);
        EXPECT_EQ(s->num_referencias, 2);
        EXPECT_EQ(lista.Count(), antes + 1);
        ASSERT_EQ(s->capas.Count(), 1);
        EXPECT_EQ(s->capas[0]->id, 7);
        EXPECT_STREQ(s->Nombre().c_str(), P("shared.qlayb").c_str());

        // The map that loaded the set goes first: the set stays for the other and no longer points at it.
        a.reset();
        EXPECT_EQ(s->num_referencias, 1);
        EXPECT_EQ(s->GetPadre(), nullptr);
        EXPECT_EQ(b.Capas(), s);
    }
    ASSERT_EQ(lista.Count(), antes + 1);
    EXPECT_EQ(lista[antes]->num_referencias, 0);
    Purga_Capas_Compartidas(lista);
    EXPECT_EQ(lista.Count(), antes);

    // A map whose block names no file keeps its own set and deletes it.
    Contenedor(P("c.vmap"), "", "own");
    TMapa c;
    std::string cola;
    ASSERT_TRUE(LeeContenedor(c, P("c.vmap"), cola));
    EXPECT_EQ(cola, "TAIL");
    EXPECT_EQ(c.Capas()->num_referencias, 0);
    EXPECT_EQ(lista.Count(), antes);
}

} // namespace
