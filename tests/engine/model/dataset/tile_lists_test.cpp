// The tile list of a tiled map: which tilings are drawn, the grid tile by tile and in dense blocks
// (golden images in tests/data/raster; ORVAN_REGEN_GOLDEN=1 rewrites them from this test), the present
// tiles by their drawn size, names that are not tiles, and the entries.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "geodesy/rect_coord.h"
#include "graphics/color.h"
#include "model/commands/commands.h"
#include "model/fields/field_lists.h"
#include "model/dataset/tile_lists.h"
#include "test_support/rasterizer_test_canvas.h"

namespace {

using rastertest::CompruebaDorada;
using rastertest::DispositivoDe;

// A tiling of one level: tiles of the given size, a matrix of columnas x filas tiles when it has one,
// tile files named "<column>_<row>.png", one pixel of the image a thousandth of a degree.
class TTilingPrueba : public TDescripcionTiles {
public:
    TTilingPrueba(int lado, bool matriz, int columnas, int filas) : columnas(columnas), filas(filas) {
        nivel.ancho_tile = nivel.alto_tile = lado;
        nivel.matriz = matriz;
    }
    int NumNiveles() const override { return 1; }
    TNivel Nivel(int n) const override { return n == 0 ? nivel : TNivel{}; }
    bool Existe_Tile(int, int c, int f) const override { return c >= 0 && f >= 0 && c < columnas && f < filas; }
    void Celda_de_Punto(int, double x, double y, int& c, int& f) const override {
        c = int(std::floor(x / nivel.ancho_tile));
        f = int(std::floor(y / nivel.alto_tile));
    }
    bool Tile_de_Nombre(const char* nombre, int& c, int& f, TRectIGd& r) const override {
        char resto[8] = {};
        if (std::sscanf(nombre, "%d_%d.%4s", &c, &f, resto) != 3 || std::string(resto) != "png" ||
            !Existe_Tile(0, c, f))
            return false;
        r = RectTile(c, f);
        return true;
    }
    TRectIGd RectTile(int c, int f) const override {
        TRectIGd r;
        r.x1 = double(c) * nivel.ancho_tile;
        r.x2 = double(c + 1) * nivel.ancho_tile;
        r.y1 = double(f) * nivel.alto_tile;
        r.y2 = double(f + 1) * nivel.alto_tile;
        return r;
    }
    void TamanyoImagen(int& ancho, int& alto) const override {
        ancho = columnas * nivel.ancho_tile;
        alto = filas * nivel.alto_tile;
    }
    bool Incrementa_Rect_Geo(const TRectIGd& r, TRectCoord& geo) const override {
        for (double x : {r.x1, r.x2})
            for (double y : {r.y1, r.y2}) {
                TPuntoCoord p;
                p.De_Doubles(x / 1000.0, -y / 1000.0);
                geo.Incrementa(p, 0.0, true);
            }
        return true;
    }
    void Lista_Ficheros(std::vector<DString>& nombres, TMonitorProc*) const override {
        ++lecturas;
        for (const std::string& f : ficheros)
            nombres.emplace_back(f.c_str());
    }

    TNivel nivel;
    int columnas, filas;
    std::vector<std::string> ficheros;
    mutable int lecturas = 0;
};

TMatriz3 Escala(double s) {
    TMatriz3 m;
    m.m[0][0] = m.m[1][1] = s;
    return m;
}

constexpr uint16_t kBlanco = 0xFFFF;

// A memory device painted through its 16-bit rasterizer, as the map view is.
struct Area : DispositivoDe<IDC> {
    Area(int w, int h) : DispositivoDe<IDC>(w, h, TColoresIG::F_White()) { dc.BeginPaint(img, nullptr); }
    ~Area() { dc.EndPaint(); }
};

TEST(TileList, SmallTilesAreNeverPainted) {
    TTilingPrueba tiling(128, true, 10, 10);
    tiling.ficheros = {"0_0.png"};
    TManagerTileList lista(nullptr, &tiling, 1.0f);
    Area d(64, 64);
    lista.Pinta(d.dc, Escala(1.0), true);
    EXPECT_EQ(d.Distintos(kBlanco), 0);
    EXPECT_EQ(tiling.lecturas, 0);
}

TEST(TileList, ManyTilesInViewAreOutlinedInBlocksOfEight) {
    // 2-pixel tiles: 100 x 60 tiles of the matrix on a 200 x 120 area.
    TTilingPrueba tiling(256, true, 100, 60);
    TManagerTileList lista(nullptr, &tiling, 1.0f);
    Area d(200, 120);
    lista.Pinta(d.dc, Escala(2.0 / 256.0), true);
    EXPECT_TRUE(lista.denso);
    CompruebaDorada("tile_list_dense", d);
}

TEST(TileList, FewTilesInViewAreOutlinedOneByOneWithThePresentTiles) {
    // 16-pixel tiles: 12 x 8 tiles on a 200 x 120 area, of a 10 x 6 matrix; three tiles present, one
    // of them named outside the matrix.
    TTilingPrueba tiling(256, true, 10, 6);
    tiling.ficheros = {"1_1.png", "4_2.png", "40_2.png"};
    TManagerTileList lista(nullptr, &tiling, 1.0f);
    Area d(200, 120);
    lista.Pinta(d.dc, Escala(16.0 / 256.0), true);
    EXPECT_FALSE(lista.denso);
    EXPECT_EQ(tiling.lecturas, 1);
    EXPECT_EQ(lista.tiles.Count(), 3);
    CompruebaDorada("tile_list_grid", d);
    lista.Pinta(d.dc, Escala(16.0 / 256.0), true);
    EXPECT_EQ(tiling.lecturas, 1); // read once
}

TEST(TileList, APresentTileShowsItsNameOnlyWhenLargeAndNothingWhenHuge) {
    TTilingPrueba tiling(256, false, 4, 4);
    tiling.ficheros = {"0_0.png"};
    struct Caso {
        double escala; // screen pixels per image pixel: the tile's diagonal is 362 times this
        bool pintado;
        bool nombre;
    } casos[] = {{1.0, true, false}, {2.0, true, true}, {14.0, false, false}};
    for (const Caso& c : casos) {
        TManagerTileList lista(nullptr, &tiling, 1.0f);
        Area d(120, 120);
        lista.Pinta(d.dc, Escala(c.escala), false);
        int negros = 0;
        for (int y = 0; y < d.h; ++y)
            for (int x = 0; x < d.w; ++x)
                negros += d.at(x, y) == 0;
        EXPECT_EQ(d.Distintos(kBlanco) > 0, c.pintado) << c.escala;
        EXPECT_EQ(negros > 0, c.nombre) << c.escala;
    }
}

TEST(TileList, PlainGridWithoutAMatrixOnlyWhenAsked) {
    TTilingPrueba tiling(256, false, 3, 2);
    for (bool rejilla : {false, true}) {
        TManagerTileList lista(nullptr, &tiling, 1.0f);
        Area d(100, 100);
        lista.Pinta(d.dc, Escala(32.0 / 256.0), rejilla);
        EXPECT_EQ(d.Distintos(kBlanco) > 0, rejilla);
        if (rejilla) {
            EXPECT_NE(d.at(32, 10), kBlanco); // the line between the first two columns
            EXPECT_EQ(d.at(20, 10), kBlanco);
        }
    }
}

TEST(TileList, EntriesAreReadOnceAndNamesThatAreNoTilesHaveNoExtent) {
    TTilingPrueba tiling(256, true, 4, 4);
    tiling.ficheros = {"1_2.png", "readme.txt", "9_9.png"};
    TElementoGPS mapa(OBJ_MAPA, nullptr);
    TManagerTileList lista(&mapa, &tiling, 3.5f);
    EXPECT_TRUE(lista.CanDoObtenHijos_Adv_Delayed());
    TVectorElementosGPS hijos;
    EXPECT_EQ(lista.ObtenHijos_Adv(hijos, nullptr), 3);
    EXPECT_FALSE(lista.CanDoObtenHijos_Adv_Delayed());
    EXPECT_EQ(lista.ObtenHijos_Adv(hijos, nullptr), 6);
    EXPECT_EQ(tiling.lecturas, 1);
    EXPECT_TRUE(lista.Busca_Elemento_GPS(lista.tiles[1]));

    TRectCoord r;
    EXPECT_TRUE(lista.tiles[0]->Incre_Extremos(r));
    EXPECT_EQ(r.estado, 1);
    TRectCoord nada;
    EXPECT_FALSE(lista.tiles[1]->Incre_Extremos(nada));
    EXPECT_FALSE(lista.tiles[2]->Incre_Extremos(nada));
    EXPECT_EQ(nada.estado, 0);
    EXPECT_FLOAT_EQ(lista.tiles[0]->GetScaleMPixZooms(), 3.5f);
    EXPECT_FALSE(lista.tiles[0]->CanShowCloseX());
    TCampos campos;
    lista.tiles[0]->Obten_Campos_Props(campos);
    ASSERT_EQ(campos.Count(), 1);
    EXPECT_EQ(campos.Dato(0).campo, CAMPO_NOMBRE_FICHERO);

    // Emptied, the list forgets its tiling and paints nothing.
    lista.Vacia();
    Area d(64, 64);
    lista.Pinta(d.dc, Escala(1.0), true);
    EXPECT_EQ(d.Distintos(kBlanco), 0);
}

TEST(TileList, ContextMenuOfATile) {
    TTilingPrueba tiling(256, true, 4, 4);
    tiling.ficheros = {"1_2.png"};
    TManagerTileList sin_mapa(nullptr, &tiling, 1.0f);
    sin_mapa.Carga_Tiles(nullptr);
    struct Caso {
        int flags;
        std::vector<int> comandas;
    } casos[] = {{0x80, {123}}, {0x400, {151}}, {0x402, {151}}, {2, {157, 151}}, {0, {151}}};
    for (const Caso& c : casos) {
        TVectorComandas comandas;
        sin_mapa.tiles[0]->SetMenuPopup(comandas, EFlagsContextMenuElemGPS(c.flags), 0);
        std::vector<int> vistas;
        for (int i = 0; i < comandas.Count(); ++i)
            vistas.push_back(comandas[i].command);
        EXPECT_EQ(vistas, c.comandas) << c.flags;
    }
}

} // namespace
