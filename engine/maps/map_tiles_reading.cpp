// Reading the tiles of a tiled raster set: the four most recent tile requests of a level kept open, the
// level chosen for a zone, and the tile-at-a-point queries of the tile list. Called by the cell cache's
// reads (maps/raster_cache.h) and by the map object's tile list.
#include <algorithm>
#include <cmath>

#include "base/program_language.h"
#include "graphics/image_format.h"
#include "maps/map_tiles.h"

namespace {

// Language texts of section "DezorOZI": a tile file that does not exist, and one that cannot be read.
constexpr int kTextoNoExiste = 306;
constexpr int kTextoIlegible = 253;

} // namespace

// Defined here because the header only forward-declares TDibIGformat, and unique_ptr needs the
// complete type to delete the image.
TDibIGTileFitx::~TDibIGTileFitx() = default;

// The caller must hold the level's lock and keep it while using the result: the record belongs to
// abiertos, and a later request can drop it.
TDibIGTileFitx* TRasterFileTiles::Abre_Tile(int columna, int fila, DString& error, TMonitorProc* monitor, bool abrir) {
    for (size_t i = 0; i < abiertos.size(); i++) {
        TDibIGTileFitx* t = abiertos[i].get();
        if (t->columna != columna || t->fila != fila) continue;
        if (t->imagen || !abrir) return t;
        if (t->abrir) return nullptr; // failed before: not tried again while the record stays
        // A record left by a query with abrir false has no image, so it is replaced by a new one
        // at the front. The loop must end here because t now dangles.
        abiertos.erase(abiertos.begin() + std::ptrdiff_t(i));
        break;
    }
    // A hit returns without moving its record, so the last one is the oldest made, not the least
    // recently used.
    if (abiertos.size() >= kMaxTilesAbiertos) abiertos.pop_back();
    auto nuevo = std::make_unique<TDibIGTileFitx>();
    nuevo->columna = columna;
    nuevo->fila = fila;
    nuevo->abrir = abrir;
    DString nombre;
    nuevo->existe = Nombre_Tile(nombre, columna, fila, true);
    // A tile ruled out by its presence bit returns before the name is written; the unchecked call
    // fills it in so that the record still has a file name.
    if (nombre.strlen() == 0) Nombre_Tile(nombre, columna, fila, false);
    nuevo->fichero = TStringNomFitx(nombre.c_str()).nom_fitx_ext();
    TDibIGTileFitx* t = nuevo.get();
    // Stored before the read, so a failure leaves a record with abrir set and no image, which the
    // lookup above recognises. Moving the unique_ptr leaves t valid.
    abiertos.insert(abiertos.begin(), std::move(nuevo));
    if (!abrir) return t;

    bool usable = false;
    DString e;
    if (t->existe) {
        t->imagen = std::make_unique<TDibIGformat>();
        lecturas_tiles++;
        usable = t->imagen->Lee(TStringNomFitx(nombre.c_str()), e, monitor, "/nocache") &&
                 (t->imagen->Visor() || t->imagen->Es_Ok(15));
    }
    if (!usable) {
        if (!t->existe) {
            error = " ";
        } else {
            // The language text takes precedence; the reader's own reason is used only when that
            // text is missing or empty.
            const char* texto = Texto_Idioma_Seccion("DezorOZI", kTextoIlegible);
            error = texto && *texto ? DString(texto) : e;
        }
        t->imagen.reset();
        return nullptr;
    }
    return t;
}

bool TRasterFileTiles::Lee_Zona(const TRectIG& zona, const TRectIG& destino, TParamsSubTDib& params) {
    // Negative corners are refused because division truncates towards zero: -1 / 256 would pick
    // column 0.
    if (ancho_fichero < 1 || alto_fichero < 1 || zona.left < 0 || zona.top < 0) return false;
    const int columna = zona.left / ancho_fichero, fila = zona.top / alto_fichero;
    const int anchoDestino = std::max(1, destino.right - destino.left);
    // Tested before any file is opened. With a limit of 8 and 256 destination pixels, a zone of
    // 2049 pixels passes (2048 / 256 = 8) and one of 2050 does not.
    if (float(zona.right - zona.left - 1) / float(anchoDestino) > float(limite_ratio)) return false;
    // Held until the pixels are drawn, since another thread's request could otherwise drop the
    // tile being read.
    TCriticalSectionZVKEntra guard(&lock);
    TDibIGTileFitx* t = Abre_Tile(columna, fila, params.error, params.monitor, true);
    if (!t) {
        if (params.estado.strlen() == 0) params.estado = " ";
        return false;
    }
    // Moves the zone to the tile's own origin: with tiles 256 wide, left 600 falls in column 2, dx
    // is 512 and the local left is 88.
    const int dx = columna * ancho_fichero, dy = fila * alto_fichero;
    TRectIG local(zona.left - dx, zona.top - dy, zona.right - dx, zona.bottom - dy);
    if (TVisorGrandesBitmaps* v = t->imagen->Visor()) return v->Lee_Zona_Ex(local, destino, params);
    // A tile loaded whole: the part inside it, cut at its sides.
    const TDibIG& img = *t->imagen;
    TRectIG d = destino;
    const int w = img.Width(), h = img.AHeight();
    if (local.right > w && local.right > local.left) {
        // The destination shrinks in the same proportion as the source, which keeps the scale. For
        // an image 256 wide, a local zone 192 to 320 drawn on 64 pixels keeps half of them, 32.
        d.right = d.left + int(float(w - local.left) / float(local.right - local.left) * float(d.right - d.left));
        local.right = w;
    }
    if (local.bottom > h && local.bottom > local.top) {
        d.bottom = d.top + int(float(h - local.top) / float(local.bottom - local.top) * float(d.bottom - d.top));
        local.bottom = h;
    }
    return params.dib && img.Genera_SubTdib_dir(d, local, *params.dib, false, params.monitor);
}

bool TRasterFileTiles::Tile_Existe_en_Punto(int x, int y) {
    int columna = 0, fila = 0;
    Celda_de_Punto(x, y, columna, fila, false);
    TCriticalSectionZVKEntra guard(&lock);
    DString error;
    // Reads no image, but a new record takes one of the four places and may push out an open tile.
    TDibIGTileFitx* t = Abre_Tile(columna, fila, error, nullptr, false);
    return t && t->existe;
}

bool TRasterFileTiles::Texto_Tile(int x, int y, DString& texto) {
    int columna = 0, fila = 0;
    Celda_de_Punto(x, y, columna, fila, false);
    TCriticalSectionZVKEntra guard(&lock);
    DString error;
    TDibIGTileFitx* t = Abre_Tile(columna, fila, error, nullptr, false);
    if (!t) return false;
    texto = "";
    if (!t->existe) texto << Texto_Idioma_Seccion("DezorOZI", kTextoNoExiste) << ": ";
    texto << t->fichero;
    return true;
}

bool TRasterFileTilesMultLayer::Lee_Zona_Ex(const TRectIG& source, const TRectIG& destination, TParamsSubTDib& params) {
    if (niveles.Count() == 0) return false;
    const int anchoDestino = destination.right - destination.left;
    int a = 0;
    if (anchoDestino >= 2) {
        // The reduction is rounded down to a power of two, so the level is not coarser than
        // needed: 1024 source pixels on 256 give q 4 and a 2, and q 5 also gives 2.
        const int q = (source.right - source.left) / anchoDestino;
        a = q > 0 ? int(std::floor(std::log2(double(q)))) : 0;
    }
    const int base = niveles.Base();
    int elegido = 0;
    // Searches from the end of the list, so the last listed level whose number does not exceed a
    // wins; position 0 is the fallback.
    for (int i = niveles.Count() - 1; i >= 1; i--)
        if (niveles[base + i]->nivel <= a) {
            elegido = i;
            break;
        }
    TRasterFileTiles& nivel = *niveles[base + elegido];
    TRectIG zona = source, destino = destination;
    // The first level is always number 0, so its zone is already in level pixels and needs no
    // shift.
    if (elegido > 0) {
        const int w = ancho, h = std::abs(alto);
        const int zw = source.right - source.left, zh = source.bottom - source.top;
        if (source.right > w && zw > 0)
            destino.right = destino.left + (destino.right - destino.left) * (w - source.left) / zw;
        if (source.bottom > h && zh > 0)
            destino.bottom = destino.top + (destino.bottom - destino.top) * (h - source.top) / zh;
        const int s = std::clamp(nivel.nivel, 0, 31);
        zona = TRectIG(source.left >> s, source.top >> s, source.right >> s, source.bottom >> s);
    }
    return nivel.Lee_Zona(zona, destino, params);
}

int TRasterFileTilesMultLayer::Nivel_con_Tile(int x, int y) {
    for (int i = 0; i < niveles.Count(); i++) {
        TRasterFileTiles& n = *niveles[niveles.Base() + i];
        // Levels are asked in list order, each under its own lock, and the result is the level's
        // number, not its position.
        if (n.Tile_Existe_en_Punto(x, y)) return n.nivel;
    }
    return 0;
}

bool TRasterFileTilesMultLayer::Texto_Tile(int x, int y, DString& texto) {
    if (niveles.Count() == 0) return false;
    return niveles[niveles.Base()]->Texto_Tile(x, y, texto);
}
