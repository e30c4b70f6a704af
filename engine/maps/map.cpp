// The map object (map.h): construction and destruction, the tile list and its paint, and the layer
// blocks a map reads.

#include "maps/map.h"

#include <algorithm>
#include <cmath>

#include "base/buffered_file.h"
#include "base/file_utils.h"
#include "base/xml.h"
#include "geodesy/rect_coord.h"
#include "graphics/image_format.h"
#include "graphics/image_options.h"
#include "maps/map_tiles.h"
#include "maps/raster_cache.h"
#include "model/elements/element_lifetime.h"
#include "model/fields/field_properties.h"
#include "settings/config.h"
#include "layers/layer_files.h"
#include "layers/layer_set.h"

// The map's tiled set as its tile list reads it: the set's first level and naming rule, and the map's
// pixel conversion. Owned by the map; it asks the map for the set at every call, so a reloaded image
// is seen at once.
class TMapa::TTilingMapa : public TDescripcionTiles {
public:
    explicit TTilingMapa(const TMapa& mapa) : mapa(mapa) {}

    int NumNiveles() const override {
        const TRasterFileTilesMultLayer* f = mapa.Fuente_Tiles();
        return f ? f->niveles.Count() : 0;
    }
    TNivel Nivel(int n) const override {
        TNivel r;
        if (const TRasterFileTiles* l = NivelEn(n)) {
            r.ancho_tile = l->ancho_fichero;
            r.alto_tile = l->alto_fichero;
            r.matriz = l->presencia.bitCount > 0;
        }
        return r;
    }
    bool Existe_Tile(int n, int columna, int fila) const override {
        const TRasterFileTiles* l = NivelEn(n);
        return l && l->Existe_Tile(columna, fila);
    }
    void Celda_de_Punto(int n, double x, double y, int& columna, int& fila) const override {
        columna = fila = 0;
        const TRasterFileTiles* l = NivelEn(n);
        if (!l || l->ancho_fichero <= 0 || l->alto_fichero <= 0) return;
        // The view may reach past the image on any side: the floor keeps columns left of it negative.
        const double escala = std::ldexp(1.0, -l->nivel);
        columna = int(std::floor(std::clamp(x * escala / l->ancho_fichero, -1e9, 1e9)));
        fila = int(std::floor(std::clamp(y * escala / l->alto_fichero, -1e9, 1e9)));
    }
    bool Tile_de_Nombre(const char* nombre, int& columna, int& fila, TRectIGd& rect) const override {
        const TRasterFileTilesMultLayer* f = mapa.Fuente_Tiles();
        return f && f->Tile_de_Nombre(nombre, columna, fila, rect);
    }
    TRectIGd RectTile(int columna, int fila) const override {
        TRectIGd r(0, 0, 0, 0);
        if (const TRasterFileTiles* l = NivelEn(0)) {
            r.x1 = double(columna) * l->ancho_fichero;
            r.x2 = r.x1 + l->ancho_fichero;
            r.y1 = double(fila) * l->alto_fichero;
            r.y2 = r.y1 + l->alto_fichero;
        }
        return r;
    }
    void TamanyoImagen(int& ancho, int& alto) const override {
        const TRasterFileTilesMultLayer* f = mapa.Fuente_Tiles();
        ancho = f ? f->Width() : 0;
        alto = f ? std::abs(f->Height()) : 0;
    }
    bool Incrementa_Rect_Geo(const TRectIGd& rect, TRectCoord& geo) const override {
        return mapa.Rect_Pixel_A_Coord(rect, geo);
    }
    void Lista_Ficheros(std::vector<DString>& nombres, TMonitorProc* monitor) const override {
        if (const TRasterFileTilesMultLayer* f = mapa.Fuente_Tiles()) f->Lista_Ficheros(nombres, true, monitor);
    }

private:
    const TRasterFileTiles* NivelEn(int n) const {
        const TRasterFileTilesMultLayer* f = mapa.Fuente_Tiles();
        if (!f || n < 0 || n >= f->niveles.Count()) return nullptr;
        return f->niveles[f->niveles.Base() + n];
    }

    const TMapa& mapa;
};

// ---- TChartBase ----

TChartBase::TChartBase(TElementoGPS* padre) : TChartBase(padre, OBJ_MAPA) {}

TChartBase::TChartBase(TElementoGPS* padre, TTipoObjetoGPS tipo)
    : TElementoGPS(tipo, padre), puntos(2), borde_coords(this) {
    borde_coords.tipo = TPolilineaCoords::kCerrada;
}

TChartBase::~TChartBase() = default;

// ---- TMapa ----

TMapa::TMapa(TElementoGPS* padre) : TMapa(padre, OBJ_MAPA) {}

TMapa::TMapa(TElementoGPS* padre, TTipoObjetoGPS tipo)
    : TChartBase(padre, tipo), tiling_(std::make_unique<TTilingMapa>(*this)) {}

TMapa::~TMapa() {
    Suelta_Imagen();
    vectorial.reset();
    hijos.reset();
    tile_list.reset();
    Suelta_Capas();
    descripcion_tiles.reset();
    TTablaLinksElemGPS::Deleted(this);
}

TMapa::THijos& TMapa::Hijos() {
    if (!hijos) hijos = std::make_unique<THijos>();
    return *hijos;
}

TMapa* TMapa::Hijo(int i) const {
    if (!hijos || i < 0 || i >= int(hijos->mapas.size())) return nullptr;
    return dynamic_cast<TMapa*>(hijos->mapas[size_t(i)].get());
}

int TMapa::ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams*) {
    if (TManagerTileList* lista = GetTileList()) hijos.Inserta(lista);
    return hijos.Count();
}

bool TMapa::UnLoad() {
    // A successful delete may free this map: nothing of it is touched afterwards.
    return DeleteElement(this, 0);
}

int TMapa::TieneHijos() const {
    return Nombre_TileList() ? 1 : 0;
}

bool TMapa::Busca_Elemento_GPS(const TElementoGPS* elemento) const {
    if (elemento == this) return true;
    if (vectorial && (elemento == vectorial.get() || vectorial->Busca_Elemento_GPS(elemento))) return true;
    if (hijos) {
        for (const auto& h : hijos->mapas)
            if (h->Busca_Elemento_GPS(elemento)) return true;
        for (const auto& h : hijos->capas)
            if (h.get() == elemento || h->Busca_Elemento_GPS(elemento)) return true;
    }
    if (tile_list && (elemento == tile_list.get() || tile_list->Busca_Elemento_GPS(elemento))) return true;
    return capas_ && (elemento == capas_ || capas_->Busca_Elemento_GPS(elemento));
}

// ---- Image ----

void TMapa::Suelta_Imagen_Uso() {
    if (imagen_uso && imagen_uso != imagen.get()) delete imagen_uso;
    imagen_uso = nullptr;
}

void TMapa::Suelta_Imagen() {
    if (tile_list) tile_list->Vacia();
    Suelta_Imagen_Uso();
    imagen.reset();
}

// ---- Tiles ----

TRasterFileTilesMultLayer* TMapa::Fuente_Tiles() const {
    if (!imagen) return nullptr;
    TVisorGrandesBitmaps* visor = imagen->Visor();
    // A large set is served through the cell cache, which holds the set.
    if (auto* cache = dynamic_cast<TVisorOrvandalFormat_Cache*>(visor)) visor = cache->Fuente();
    return dynamic_cast<TRasterFileTilesMultLayer*>(visor);
}

const TDescripcionTiles* TMapa::Nombre_TileList() const {
    return Fuente_Tiles() ? tiling_.get() : nullptr;
}

TManagerTileList* TMapa::GetTileList() {
    if (tile_list) {
        tile_list->tiling = Nombre_TileList();
        return tile_list.get();
    }
    const TDescripcionTiles* tiling = Nombre_TileList();
    if (!tiling) return nullptr;
    tile_list = std::make_unique<TManagerTileList>(this, tiling, MetrosPorPixel());
    return tile_list.get();
}

void TMapa::Pinta_Tiles(IDC& dc, const TMatriz3& pixel_a_pantalla, bool misma_proyeccion, bool modo_3d) {
    if (modo_3d || !(Config().Draw_Map_File_Tiles || opcion_pintado)) return;
    if (TManagerTileList* lista = GetTileList()) lista->Pinta(dc, pixel_a_pantalla, misma_proyeccion);
}

// ---- Layers ----

TCapasPolilineasMain* TMapa::Capas() {
    if (!capas_) capas_ = new TCapasPolilineasMain(this);
    return capas_;
}

bool TMapa::Lee_Bloque_Capas(TFicheroZVK& f) {
    return Capas()->Lee_Stream(f, capas_ficheros::kVersionActual);
}

TStringNomFitx TMapa::Fichero_Estilos() const {
    TStringNomFitx propio = Nombre();
    if (propio.strlen() > 0) {
        propio.Cambia_Ext(kExtensionEstilos);
        if (TFitxUtils::Verifica_Existencia_Archivo(propio)) return propio;
        TStringNomFitx carpeta = Nombre();
        carpeta.Set_nom_fitx_ext(kEstilosDefecto);
        if (TFitxUtils::Verifica_Existencia_Archivo(carpeta)) return carpeta;
    }
    TStringNomFitx programa(kEstilosDefecto);
    if (programa.Set_Path_Exe() && TFitxUtils::Verifica_Existencia_Archivo(programa)) return programa;
    return TStringNomFitx("");
}

bool TMapa::Lee_Estilos(DString& error) {
    const TStringNomFitx fichero = Fichero_Estilos();
    if (fichero.strlen() == 0) return true;
    TFicheroZVK f;
    if (!f.Abre(fichero, TFicheroZVK::kLee, &error)) return false;
    Capas()->Lee_Stream(f, capas_ficheros::kVersionActual);
    f.Cierra();
    return true;
}

bool TMapa::Lee_Bloque_Capas_Compartido(TFicheroZVK& f, DString& error, const char* pack_iconos,
                                        TMonitorProc* monitor) {
    // A set this map shares is not read over (the other maps use it) nor deleted by the load: the map
    // lets it go and loads into a set of its own.
    TListaCapasCompartidas& lista = Capas_Compartidas();
    for (int i = 0; capas_ && i < lista.Count(); ++i)
        if (lista[i] == capas_) Suelta_Capas();
    TCapasPolilineasMain* conjunto = Capas();
    const bool ok = Carga_Capas_Compartidas(Capas_Compartidas(), f, Nombre(), conjunto, error, pack_iconos, monitor);
    // The list may have handed over a set that another map loaded (the map's own was deleted then).
    capas_ = conjunto;
    return ok;
}

void TMapa::Suelta_Capas() {
    if (!capas_) return;
    if (Libera_Capas_Compartidas(Capas_Compartidas(), capas_)) {
        // A shared set outlives the map that loaded it: it must not keep pointing at it.
        if (capas_->GetPadre() == this) capas_->SetPadre(nullptr);
    } else {
        delete capas_;
    }
    capas_ = nullptr;
}
