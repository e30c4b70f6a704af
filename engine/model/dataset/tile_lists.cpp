// The tile list of a tiled raster map and its entries (tile_lists.h).
//
// Painting works in pixels of the map image: the caller's transform carries them onto the drawing area,
// and the tiling's level-0 tiles are rectangles of that image. The grid is outlined tile by tile when
// few tiles are in view; past kMaxTilesVisibles only every eighth column and row is outlined, in blocks
// of 8 x 8 tiles, so that a far zoom stays fast.

#include "model/interfaces/system_numbers.h"
#include "model/dataset/tile_lists.h"

#include <algorithm>
#include <cmath>

#include "base/busy_indicator.h"
#include "base/program_language.h"
#include "base/progress_monitor.h"
#include "geodesy/rect_coord.h"
#include "graphics/color.h"
#include "graphics/idc.h"
#include "model/commands/commands.h"
#include "model/fields/field_lists.h"

namespace {

// Alpha of a present tile's fill (of 255).
constexpr int kAlphaTile = 102;
// A tile drawn wider than this many times the context's scale is not drawn; above the second its name
// is written on it.
constexpr double kMaximoTile = 5000.0;
constexpr double kMinimoNombre = 500.0;
// Stock font of the tile names.
constexpr int kFuenteNombre = 2;
// Commands of the tile's context menu (the viewer's): show on the map, properties, and the entry
// offered after a map's own menu.
// Context-menu flags.

TPointIG Pantalla(const TMatriz3& t, double x, double y) {
    const vector2D v = t.Transform(vector2D(x, y));
    return TPointIG(int(std::lround(v.x)), int(std::lround(v.y)));
}

// The four corners of an image rectangle on the drawing area, and the first again.
void Esquinas(const TMatriz3& t, const TRectIGd& r, TPointIG p[5]) {
    p[0] = Pantalla(t, r.x1, r.y1);
    p[1] = Pantalla(t, r.x2, r.y1);
    p[2] = Pantalla(t, r.x2, r.y2);
    p[3] = Pantalla(t, r.x1, r.y2);
    p[4] = p[0];
}

} // namespace

// ---- TManagerTile ----

TManagerTile::TManagerTile(TManagerTileList* lista, const char* nombre) : TElementoGPS(kTipo, lista), lista(lista) {
    SetNombre(TStringNomFitx(nombre));
}

bool TManagerTile::Incre_Extremos(TRectCoord& rect) {
    int columna = 0, fila = 0;
    TRectIGd tile;
    if (!lista || !lista->tiling || !lista->tiling->Tile_de_Nombre(Nombre().c_str(), columna, fila, tile)) return false;
    return lista->tiling->Incrementa_Rect_Geo(tile, rect);
}

float TManagerTile::GetScaleMPixZooms() const {
    return lista ? lista->escala : -1.0f;
}

TDibIG* TManagerTile::GetIcon(int& indice, TStringNomFitx& fichero) {
    indice = kIcono;
    fichero = TStringNomFitx("");
    return nullptr;
}

void TManagerTile::Obten_Campos_Props(TCampos& campos) {
    campos.Anyade(CAMPO_NOMBRE_FICHERO);
}

bool TManagerTile::SetMenuPopup(TVectorComandas& comandas, EFlagsContextMenuElemGPS flags, int n) {
    const int f = int(flags);
    if (f & MENU_MINIMO) {
        comandas.Anyade_Comanda(COMANDA_MOSTRAR_ELEMENTO);
    } else if (f & MENU_SOLO_PROPIEDADES) {
        comandas.Anyade_Comanda(COMANDA_PROPIEDADES);
    } else if (f & MENU_EN_LISTA) {
        comandas.Anyade_Comanda(COMANDA_CENTRAR);
        comandas.Anyade_Comanda(COMANDA_PROPIEDADES);
    } else if (lista && lista->mapa) {
        lista->mapa->SetMenuPopup(comandas, flags, n);
        comandas.Anyade_Comanda(COMANDA_SEPARADOR);
        TVectorComandas sub;
        sub.Anyade_Comanda(COMANDA_PROPIEDADES);
        DString nombre;
        Nom__Elemento(nombre);
        comandas.Anyade_Popup(nombre.c_str(), sub);
    } else {
        comandas.Anyade_Comanda(COMANDA_PROPIEDADES);
    }
    return true;
}

void TManagerTile::Pinta_Contorno(IDC& dc, const TMatriz3& t, TColorIG color, const char* etiqueta) const {
    int columna = 0, fila = 0;
    TRectIGd tile;
    if (!lista || !lista->tiling || !lista->tiling->Tile_de_Nombre(Nombre().c_str(), columna, fila, tile)) return;
    TPointIG p[5];
    Esquinas(t, tile, p);
    TRectIG caja(p[0], p[0]);
    for (int i = 1; i < 4; ++i) {
        caja.left = std::min(caja.left, p[i].x);
        caja.right = std::max(caja.right, p[i].x);
        caja.top = std::min(caja.top, p[i].y);
        caja.bottom = std::max(caja.bottom, p[i].y);
    }
    const TRectIG area = dc.GetClientRect();
    if (caja.right < area.left || caja.left >= area.right || caja.bottom < area.top || caja.top >= area.bottom) return;
    const double d = std::hypot(double(p[2].x - p[0].x), double(p[2].y - p[0].y));
    const double escala = dc.screen_scale > 0 ? dc.screen_scale : 1.0;
    if (d > kMaximoTile * escala) return;
    dc.SetBrush(color);
    dc.AlphaBlend_Polygon_i(p, 4, kAlphaTile);
    if (d <= kMinimoNombre * escala) return;
    DString nombre;
    Nom__Elemento(nombre);
    dc.SetFontStock(kFuenteNombre);
    dc.SetTextColor(TColoresIG::F_Black());
    dc.SetBkColor(color);
    dc.SetBkMode(2);
    const TPointIG en(p[0].x + 1, p[0].y + 1);
    dc.TextOutA(en, nombre.c_str());
    const TSizeIG alto = dc.GetTextExtent(nombre.c_str());
    if (etiqueta && *etiqueta) dc.TextOutA(TPointIG(en.x, en.y + alto.cy), etiqueta);
}

// ---- TManagerTileList ----

TManagerTileList::TManagerTileList(TElementoGPS* mapa, const TDescripcionTiles* tiling, float escala)
    : TElementoGPS(kTipo, mapa), tiling(tiling), escala(escala), mapa(mapa) {
    SetNombre(TStringNomFitx(IdiomaGPS().menu[kTextoNombre].c_str()));
}

TManagerTileList::~TManagerTileList() {
    tiles.Vacia();
}

void TManagerTileList::Vacia() {
    tiling = nullptr;
    TElementoGPS::Vacia();
}

void TManagerTileList::Carga_Tiles(TMonitorProc* monitor) {
    if (cargado || !tiling) return;
    // With a monitor its text tells what is read; without one the busy indicator shows.
    TRelojTierra ocupado(monitor == nullptr);
    if (monitor) monitor->texto = IdiomaGPS().menu[kTextoLeyendo].c_str();
    std::vector<DString> nombres;
    tiling->Lista_Ficheros(nombres, monitor);
    tiles.Vacia();
    for (const DString& n : nombres)
        tiles.Inserta(new TManagerTile(this, n.c_str()));
    cargado = true;
}

int TManagerTileList::ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams* params) {
    Carga_Tiles(params ? params->monitor : nullptr);
    for (int i = 0; i < tiles.Count(); ++i)
        hijos.Inserta(tiles[i]);
    return hijos.Count();
}

TDibIG* TManagerTileList::GetIcon(int& indice, TStringNomFitx& fichero) {
    indice = TManagerTile::kIcono;
    fichero = TStringNomFitx("");
    return nullptr;
}

bool TManagerTileList::Busca_Elemento_GPS(const TElementoGPS* elemento) const {
    for (int i = 0; i < tiles.Count(); ++i)
        if (tiles[i] == elemento) return true;
    return false;
}

void TManagerTileList::Pinta(IDC& dc, const TMatriz3& t, bool rejilla) {
    if (!tiling || tiling->NumNiveles() < 1) return;
    const TDescripcionTiles::TNivel nivel = tiling->Nivel(0);
    if (nivel.ancho_tile < kLadoMinimo || nivel.alto_tile < kLadoMinimo) return;
    // Level 0: the scaling by 2 to the power of the level is 1.
    dc.SetPen(TColoresIG::F_LtRed(), 1, 0);
    const TRectIG area = dc.GetClientRect();
    if (nivel.matriz) {
        TMatriz3 inversa;
        if (t.Inverse(inversa)) {
            const vector2D a = inversa.Transform(vector2D(area.left, area.top));
            const vector2D b = inversa.Transform(vector2D(area.right, area.bottom));
            int c1 = 0, f1 = 0, c2 = 0, f2 = 0;
            tiling->Celda_de_Punto(0, a.x, a.y, c1, f1);
            tiling->Celda_de_Punto(0, b.x, b.y, c2, f2);
            if (c1 > c2) std::swap(c1, c2);
            if (f1 > f2) std::swap(f1, f2);
            const long long visibles = (long long)(c2 - c1 + 1) * (long long)(f2 - f1 + 1);
            denso = visibles > kMaxTilesVisibles;
            int paso = 1;
            if (denso) {
                dc.SetPen(TColoresIG::F_LtGray(), 1, 1);
                paso = kBloqueDenso;
                c1 -= ((c1 % paso) + paso) % paso;
                f1 -= ((f1 % paso) + paso) % paso;
            }
            for (int f = f1; f <= f2; f += paso)
                for (int c = c1; c <= c2; c += paso) {
                    if (!tiling->Existe_Tile(0, c, f)) continue;
                    TRectIGd r = tiling->RectTile(c, f);
                    if (paso > 1) {
                        const TRectIGd ultimo = tiling->RectTile(c + paso - 1, f + paso - 1);
                        r.x2 = ultimo.x2;
                        r.y2 = ultimo.y2;
                    }
                    TPointIG p[5];
                    Esquinas(t, r, p);
                    dc.Polyline(p, 5, nullptr, 1, false);
                }
        }
    } else if (rejilla) {
        int ancho = 0, alto = 0;
        tiling->TamanyoImagen(ancho, alto);
        for (int y = 0; y <= alto; y += nivel.alto_tile)
            dc.Line(Pantalla(t, 0, y), Pantalla(t, ancho, y));
        for (int x = 0; x <= ancho; x += nivel.ancho_tile)
            dc.Line(Pantalla(t, x, 0), Pantalla(t, x, alto));
    }
    Carga_Tiles(nullptr);
    const DString etiqueta = IdiomaGPS().menu[kTextoEtiqueta].c_str();
    for (int i = 0; i < tiles.Count(); ++i)
        tiles[i]->Pinta_Contorno(dc, t, TColoresIG::F_LtGreen(), etiqueta.c_str());
}
