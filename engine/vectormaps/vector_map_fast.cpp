// Reading the fast vector map file: header, body, level headers and cells (see vector_map_fast.h).
#include "vectormaps/vector_map_fast.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/file_utils.h"
#include "base/known_folders.h"
#include "base/language.h"
#include "base/program_language.h"
#include "base/program_log.h"
#include "base/progress_monitor.h"
#include "geodesy/datums.h"
#include "geodesy/point.h"
#include "vectormaps/address_index.h"
#include "vectormaps/map_road_data.h"
#include "layers/layer_files.h"
#include "vectormaps/vector_drawing.h"
#include "layers/layer_set.h"

namespace {

// Optional reader of the road network block, set through SetLectorRedesMapa. While it is null,
// Lee_Capas_Y_Red steps over the block by its stored length and red_leida is not set there.
TLectorRedesMapa g_lector_redes = nullptr;
// Shared by the maps of the whole process and atomic, because cells may fail on several threads at
// once. Lee_Celda uses the incremented value to limit what it logs.
std::atomic<int> g_celdas_fallidas{0};

// Both limits are compared with a count that starts at 1 and must stay below them, so 99 failures
// reach the log and the first 9 of those also raise a warning, until ReiniciaCeldasFallidas
// restarts the count.
constexpr int kMaxLogCeldas = 100;
constexpr int kMaxWarningCeldas = 10;
// Cells of one level at most (a 4096 x 4096 grid).
constexpr int64_t kMaxCeldasNivel = int64_t(1) << 24;
// Three doubles of 8 bytes: longitude, latitude and altitude.
constexpr int64_t kBytesPuntoBorde = 24;

// Texts 49 and 56 of the vector map messages.
constexpr const char* kVersionNoSoportada = "Map file version not supported";
constexpr const char* kDatumDesconocido = "Unknown datum: ";
constexpr const char* kCorto = "The map file is cut short or corrupted: ";

// Bytes from the current position to the end of the file. The readers below compare stored counts
// and lengths with it before they loop, skip or allocate, so a corrupted size is refused early.
int64_t QuedanVectorMapFast(TFicheroZVK& f) {
    int64_t total = f.FileSize64();
    if (total <= 0) total = f.FileSize();
    return total - f.PosActual64();
}

// Reads a little-endian value byte by byte, so the result does not depend on the host's byte
// order: the bytes 10 27 (hex) give 0x27, then 0x2710, which is 10000. The bits are copied with
// memcpy because T may be signed or floating point, where a cast would convert the value. On a
// failed read v keeps what it had, so defaults set by callers survive.
template <typename T> bool LeeLE(TFicheroZVK& f, T& v) {
    uint8_t b[sizeof(T)];
    if (!f.LeeBytes(b, int32_t(sizeof(T)))) return false;
    uint64_t u = 0;
    for (int k = int(sizeof(T)) - 1; k >= 0; --k)
        u = u << 8 | b[k];
    if constexpr (sizeof(T) == 8) {
        std::memcpy(&v, &u, 8);
    } else if constexpr (sizeof(T) == 4) {
        uint32_t w = uint32_t(u);
        std::memcpy(&v, &w, 4);
    } else if constexpr (sizeof(T) == 2) {
        uint16_t w = uint16_t(u);
        std::memcpy(&v, &w, 2);
    } else {
        uint8_t w = uint8_t(u);
        std::memcpy(&v, &w, 1);
    }
    return true;
}

// A string: uint16 length, the bytes and a NUL. False when the file cannot hold it.
bool LeeCadena(TFicheroZVK& f, DString& s) {
    uint16_t l = 0;
    const int64_t pos = f.PosActual64();
    if (!LeeLE(f, l) || int64_t(l) + 1 > QuedanVectorMapFast(f)) return false;
    // The length was read just to check it. The stream operator reads it again itself, so the
    // position goes back first and the length's width is set to two bytes.
    f.Posicionate64(pos);
    f.ancho_longitud = 2;
    f >> s;
    // Two bytes of length, the text and its NUL must have been consumed: a text of 3 bytes has to
    // end at pos + 6.
    return f.PosActual64() == pos + 3 + l;
}

// Three doubles; unset when longitude or latitude exceeds 360 in absolute value.
bool LeePunto(TFicheroZVK& f, TPuntoCoord& p, bool& rellenado) {
    double x = 0, y = 0, z = 0;
    if (!LeeLE(f, x) || !LeeLE(f, y) || !LeeLE(f, z)) return false;
    // An unset point is not a read error: the function still answers true and leaves p as it was,
    // so callers have to look at rellenado before using p.
    rellenado = std::isfinite(x) && std::isfinite(y) && std::fabs(x) <= 360.0 && std::fabs(y) <= 360.0;
    if (rellenado) {
        TPuntoReal r;
        r.x = x;
        r.y = y;
        r.altitude = float(z);
        p.De_PuntoReal(r);
    }
    return true;
}

// At least three points and none of the first six unset.
bool BordeValido(const TPolilineaCoords& b) {
    if (b.puntos.size() < 3) return false;
    for (size_t k = 0; k < b.puntos.size() && k < 6; ++k)
        if (!b.puntos[k].Rellenado()) return false;
    return true;
}

// The base name of an embedded icon pack's name: no folders, never "." or "..".
DString NombreBase(const DString& nombre) {
    // Keeps what follows the last separator, so "packs\icons.zip" gives "icons.zip" and a name
    // ending in a separator gives an empty one. The name comes from the map file and is later
    // joined to the application data folder, hence the folders are dropped.
    const char* s = nombre.c_str();
    const char* base = s;
    for (const char* c = s; *c; ++c)
        if (*c == '/' || *c == '\\' || *c == ':') base = c + 1;
    DString b(base);
    if (b == "." || b == "..") return DString();
    return b;
}

} // namespace

void SetLectorRedesMapa(TLectorRedesMapa lector) {
    g_lector_redes = lector;
}

TLectorRedesMapa LectorRedesMapa() {
    return g_lector_redes;
}

TMapaVectorialBase* CreaMapaVectorialFast(TMapa* mapa) {
    return new TMapaVectorialFast(mapa);
}

int TMapaVectorialFast::CeldasFallidas() {
    return g_celdas_fallidas.load();
}

void TMapaVectorialFast::ReiniciaCeldasFallidas() {
    g_celdas_fallidas.store(0);
}

TMapaVectorialFast::TMapaVectorialFast(TElementoGPS* padre) : TMapaVectorialBase(padre) {}

TMapaVectorialFast::~TMapaVectorialFast() {
    // The levels hold a reference to this map, so they go first. The layers may belong to the
    // shared set; they are deleted here just when Libera_Capas_Compartidas answers false.
    niveles.clear();
    if (capas && !Libera_Capas_Compartidas(Capas_Compartidas(), capas)) delete capas;
    capas = nullptr;
}

// Turns the file's version into the version of the cell coding that LeeCelda expects. The tests
// run from the newest down, so the first that holds decides: 24 gives 13, 16 gives 10, and
// anything below 13 gives 0.
int TMapaVectorialFast::Version_Codificacion(int32_t v) {
    if (v >= 26) return 15;
    if (v == 25) return 14;
    if (v >= 23) return 13;
    if (v == 22) return 12;
    if (v >= 20) return 11;
    if (v >= 15) return 10;
    if (v >= 13) return 9;
    return 0;
}

bool TMapaVectorialFast::Abre(const TStringNomFitx& f, DString& error, TMonitorProc* monitor, TPolilineaCoords& borde,
                              const TProyeccion*) {
    return Lee_Cabecera(f, error, monitor, borde, false);
}

// False, with rect untouched, when the header held neither corner of the map.
bool TMapaVectorialFast::Incre_Extremos(TRectCoord& rect) {
    if (!extension.Rellenado()) return false;
    rect.Incrementa(extension.esquina1);
    rect.Incrementa(extension.esquina2);
    return true;
}

bool TMapaVectorialFast::Lee_Regiones(DString& error) {
    int16_t c = 0;
    // A string takes at least three bytes, two of length and a NUL, so a count of 100 is refused
    // unless 300 bytes follow.
    if (!LeeLE(fichero, c) || c < 0 || int64_t(c) * 3 > QuedanVectorMapFast(fichero)) return false;
    const int32_t cp = fichero.codepage;
    // The region names are read under the map's code page. The loop below ends through ok instead
    // of returning, so the previous code page is put back on failure too.
    fichero.codepage = codepage;
    bool ok = true;
    for (int k = 0; k < c && ok; ++k) {
        // Before version 26 a region is a single string, used for both of its names. From 26 on it
        // is a list of names, each followed by the index of its language in idiomas.
        if (version < 26) {
            DString s;
            ok = LeeCadena(fichero, s);
            if (ok && !s.IsEmpty()) regiones.push_back({s, s});
            continue;
        }
        uint8_t t = 0;
        ok = LeeLE(fichero, t);
        TRegionMapa r;
        bool primera_vacia = false;
        for (int j = 0; j < t && ok; ++j) {
            DString s;
            uint8_t idioma_nombre = 0;
            ok = LeeCadena(fichero, s) && LeeLE(fichero, idioma_nombre);
            if (!ok) break;
            if (j == 0) {
                primera_vacia = s.IsEmpty();
                r.nombre = s;
            }
            // The name in the user's language, as chosen in Lee_Ajustes_Mapa; if the region has
            // none, the first name stands in below.
            if (!s.IsEmpty() && int32_t(idioma_nombre) == idioma) r.nombre_usuario = s;
        }
        // A region whose first name is empty is dropped, but its other names have still been read,
        // which keeps the stream in step for the next region.
        if (ok && t > 0 && !primera_vacia) {
            if (r.nombre_usuario.IsEmpty()) r.nombre_usuario = r.nombre;
            regiones.push_back(r);
        }
    }
    fichero.codepage = cp;
    (void)error;
    return ok;
}

bool TMapaVectorialFast::Lee_Borde(TPolilineaCoords& borde, DString& error, bool) {
    const int64_t pos = fichero.PosActual64();
    int32_t k = 0, n = 0;
    if (!LeeLE(fichero, k) || !LeeLE(fichero, n) || n < 0) return false;
    // The end of the block follows from the point count: 4 points end at pos + 8 + 96. The
    // function finishes there whether or not the border was usable, so a bad border leaves borde
    // unchanged without stopping the load.
    const int64_t fin = pos + 8 + int64_t(n) * kBytesPuntoBorde;
    if (fin - pos - 8 > QuedanVectorMapFast(fichero)) return false;
    // A point whose longitude or latitude exceeds 360 in absolute value is unset; one among the first
    // six makes the border unusable.
    bool valido = n >= 3;
    for (int32_t i = 0; i < n && i < 6; ++i) {
        double x = 0, y = 0, z = 0;
        if (!LeeLE(fichero, x) || !LeeLE(fichero, y) || !LeeLE(fichero, z)) return false;
        // Written as a negated test so that a NaN, for which each comparison is false, counts as
        // unset too.
        if (!(std::fabs(x) <= 360.0 && std::fabs(y) <= 360.0)) {
            if (valido) error = "Error in Coordinates";
            valido = false;
        }
    }
    if (valido) {
        // Lee_Stream reads the block from its two leading integers, so the position returns to the
        // start. Its result is taken only if it also stopped exactly at fin, which shows that both
        // readings agree on the size.
        fichero.Posicionate64(pos);
        TPolilineaCoords leido;
        if (leido.Lee_Stream(fichero, true) && fichero.PosActual64() == fin && BordeValido(leido)) borde.Copia(leido);
    }
    return fichero.Posicionate64(fin);
}

// Finds the border of a map of version 25 or older, whose header carries none, in a table of id
// and offset pairs kept in the program's folder. The first entry with this map's id ends the
// search even if its border proves unusable. On failure borde stays as it was and no error is
// reported.
void TMapaVectorialFast::Borde_De_Fichero(TPolilineaCoords& borde) {
    TStringNomFitx nombre(kFicheroBordes);
    TCarpetasConocidas::Set_Path_Exe(nombre);
    TFicheroZVK f;
    if (!f.Abre(nombre, TFicheroZVK::kLee | TFicheroZVK::kBinario)) return;
    int32_t no_usado = 0, n = 0;
    if (!LeeLE(f, no_usado) || !LeeLE(f, n) || n < 0 || int64_t(n) * 8 > QuedanVectorMapFast(f)) return;
    for (int32_t k = 0; k < n; ++k) {
        int32_t id = 0, offset = 0;
        if (!LeeLE(f, id) || !LeeLE(f, offset)) return;
        if (id != id_mapa) continue;
        if (offset < 0 || !f.Posicionate64(offset)) return;
        TPolilineaCoords leido;
        if (leido.Lee_Stream(f, true) && BordeValido(leido)) borde.Copia(leido);
        return;
    }
}

// Copies the embedded icon pack, s bytes long, to the application data folder. It returns false
// when the map file cannot supply the bytes; trouble with the name or the destination gives a
// warning and the rest of the block is skipped, so the header reading goes on right after it.
bool TMapaVectorialFast::Lee_Iconos(int32_t s, DString& error) {
    if (s < 0 || s > QuedanVectorMapFast(fichero)) {
        error = kCorto;
        error << nombre_fichero.nom_total();
        return false;
    }
    DString base = NombreBase(pack_iconos);
    if (base.IsEmpty()) {
        Warning_Orvandal(kWarningIconos, "Embedded icon pack without a usable name", 0);
        return fichero.Skip(s);
    }
    if (base.strstr(".") < 0) base << ".zip";
    TStringNomFitx destino(base.c_str());
    TCarpetasConocidas::Set_Path_AppData(destino);
    pack_iconos = base;
    // A pack already on disk is kept if it is at least as large as the embedded one: with s =
    // 5000, a file of 5000 or 6000 bytes stays and one of 4000 is written again. Contents are not
    // compared.
    if (TFitxUtils::Verifica_Existencia_Archivo(destino) && TFitxUtils::Tamanyo_Fichero(destino) >= s)
        return fichero.Skip(s);
    TFicheroZVK salida;
    DString error_abrir;
    if (!salida.Abre(destino, TFicheroZVK::kEscribe | TFicheroZVK::kBinario, &error_abrir)) {
        Warning_Orvandal(kWarningIconos, error_abrir.c_str(), 0);
        return fichero.Skip(s);
    }
    // Copied in pieces: the pack may be large.
    std::vector<uint8_t> trozo(65536);
    // A pack of 150000 bytes goes in pieces of 65536, 65536 and 18928.
    for (int32_t quedan = s; quedan > 0;) {
        const int32_t n = std::min<int32_t>(quedan, int32_t(trozo.size()));
        if (!fichero.LeeBytes(trozo.data(), n)) {
            salida.CierraEx(false);
            error = kCorto;
            error << nombre_fichero.nom_total();
            return false;
        }
        if (!salida.GuardaBytes(trozo.data(), n)) {
            salida.CierraEx(false);
            Warning_Orvandal(kWarningIconos, destino.nom_total(), 0);
            // The current piece has been read from the map already, so just the bytes after it are
            // skipped: if the second piece of 150000 bytes fails, quedan is 84464 and 18928 are
            // left.
            return fichero.Skip(quedan - n);
        }
        quedan -= n;
    }
    salida.Cierra();
    return true;
}

// The header is one sequential stream: each step starts where the one before it stopped, and most
// depend on the version read first. The steps therefore cannot be reordered, and one that succeeds
// must leave the position at the end of its part.
bool TMapaVectorialFast::Lee_Cabecera(const TStringNomFitx& nombre, DString& error, TMonitorProc* monitor,
                                      TPolilineaCoords& borde, bool solo_cabecera) {
    nombre_fichero = nombre;
    if (!fichero.Abre(nombre, 0x1411, &error)) return false;
    if (!Lee_Version(error) || !Lee_Datum_Y_Extension(error) || !Lee_Ajustes_Mapa(error, borde)) return false;
    if (solo_cabecera) return Salta_Resto_Cabecera(error, borde);
    if (version >= 6 && !Lee_Capas_Y_Red(nombre, error, monitor)) return false;
    if (!Lee_Indice_Y_Extras(nombre, error, borde)) return false;
    if (monitor) monitor->Actu();
    if (!Lee_Niveles(nombre, error)) return false;
    // The sequential reading ends here; the cells are read later by seeking to scattered offsets.
    fichero.SetCache(false);

    TStringNomFitx companion = nombre;
    companion.Cambia_Ext("rmapf");
    if (TFitxUtils::Verifica_Existencia_Archivo(companion)) tiene_imagen = true;
    return true;
}

// The error of a file that ends too soon or holds a value past what follows it.
bool TMapaVectorialFast::Corto(DString& error) {
    error = kCorto;
    error << nombre_fichero.nom_total();
    return false;
}

// The file's version: older than the oldest read, corrupted, or newer than this reader.
bool TMapaVectorialFast::Lee_Version(DString& error) {
    if (!LeeLE(fichero, version)) return Corto(error);
    if (version < kVersionMinima) {
        error = "Old version mpvf file ";
        error << "(" << int(version) << ")";
        return false;
    }
    // Tested before the newest supported version, so a value such as 5000 is reported as a
    // corrupted file and not as a map that is too new.
    if (version > 1000) {
        error = "Wrong File Header, the file is corrupted. ";
        return false;
    }
    if (version > kVersionMaxima) {
        const char* t = Texto_Idioma_Seccion("73", 49);
        error << (t ? t : kVersionNoSoportada) << " (" << int(version) << "," << int(kVersionMaxima) << ")";
        return false;
    }
    return true;
}

// The datum, the product, the corners, the projection and the extents in map units.
bool TMapaVectorialFast::Lee_Datum_Y_Extension(DString& error) {
    DString nombre_datum;
    if (!LeeCadena(fichero, nombre_datum)) return Corto(error);
    // The datum has to be known before the corners are read, because they are converted from it
    // below.
    datum = DatumIndicePorNombre(nombre_datum.c_str());
    if (datum < 0 || !DatumExiste(datum)) {
        const char* t = Texto_Idioma_Seccion("73", 56);
        error = t ? t : kDatumDesconocido;
        error << nombre_datum;
        return false;
    }
    if (version >= 24) {
        DString texto;
        if (!LeeCadena(fichero, texto)) return Corto(error);
        VectorS<DString> palabras;
        texto.Separa_En_Palabras("|", palabras, -1, true);
        if (palabras.Count() >= 2) producto = *palabras[1];
    }
    TPuntoCoord esquinas[2];
    bool rellenas[2] = {false, false};
    for (int k = 0; k < 2; ++k) {
        if (!LeePunto(fichero, esquinas[k], rellenas[k])) return Corto(error);
        // The reverse of the change Celda_De_Punto makes before it projects a point. A corner that
        // was not set is left out of the extent, which stays empty if both are missing.
        if (rellenas[k]) esquinas[k].Cambia_Sistema(datum, -1);
    }
    extension.Vacia();
    for (int k = 0; k < 2; ++k)
        if (rellenas[k]) extension.Incrementa(esquinas[k]);

    DString linea;
    if (!LeeCadena(fichero, linea)) return Corto(error);
    if (!proyeccion.Lee_IMP(linea, error)) return false;
    if (!LeeLE(fichero, izquierda) || !LeeLE(fichero, arriba) || !LeeLE(fichero, derecha) || !LeeLE(fichero, abajo))
        return Corto(error);
    return true;
}

// Scale, type, code page, name languages, style group with its regions, and the map's border.
bool TMapaVectorialFast::Lee_Ajustes_Mapa(DString& error, TPolilineaCoords& borde) {
    if (version >= 11 && !LeeLE(fichero, escala)) return Corto(error);
    // Value for files before version 14, which do not store the type.
    tipo = 1;
    if (version >= 14 && !LeeLE(fichero, tipo)) return Corto(error);
    if (version >= 19) {
        if (!LeeLE(fichero, codepage)) return Corto(error);
        // Zero stands for no code page given; 1252 is the Windows Western European one.
        if (codepage == 0) codepage = 1252;
    }
    idioma = 0;
    if (version >= 26) {
        int32_t n = 0;
        if (!LeeLE(fichero, n) || n < 0 || int64_t(n) * 3 > QuedanVectorMapFast(fichero)) return Corto(error);
        for (int32_t k = 0; k < n; ++k) {
            DString s;
            if (!LeeCadena(fichero, s)) return Corto(error);
            idiomas.push_back(s);
        }
        // Looks for the program's language among the map's own. Without a match idioma stays 0,
        // the first language. This has to come before Lee_Regiones, which picks the user's names
        // by this index.
        const DString& actual = IdiomaGPS().idiomas.nombre_corto;
        for (size_t k = 0; k < idiomas.size(); ++k)
            if (idiomas[k] == actual) {
                idioma = int32_t(k);
                break;
            }
    }
    if (version >= 23) {
        uint8_t hay_regiones = 0;
        if (!LeeLE(fichero, grupo_estilo) || !LeeLE(fichero, subgrupo_estilo) || !LeeLE(fichero, hay_regiones))
            return Corto(error);
        // A group of 64 or more becomes 1, which still selects the shared layers in
        // Lee_Capas_Y_Red from version 24 on.
        if (grupo_estilo >= 64) grupo_estilo = 1;
        if (hay_regiones) {
            pos_regiones = fichero.PosActual64();
            if (!Lee_Regiones(error)) return Corto(error);
        }
    }
    if (version >= 26) {
        int32_t n = 0;
        if (!LeeLE(fichero, n)) return Corto(error);
        if (n > 1 || n < 0) {
            error = "Map border inconsistent";
            return false;
        }
        if (n == 1 && !Lee_Borde(borde, error, false)) return Corto(error);
    }
    return true;
}

// What a read of the header alone needs from the rest of it: the icon pack and the map's identity, with the
// layers and the road network skipped.
bool TMapaVectorialFast::Salta_Resto_Cabecera(DString& error, TPolilineaCoords& borde) {
    // This method walks the same blocks, in the same order, as Lee_Capas_Y_Red and the start of
    // Lee_Indice_Y_Extras, so a change of format there has to be repeated here. Before version 9
    // there is no identity to fetch.
    if (version < 9) return true;
    if (version >= 19 && !LeeCadena(fichero, pack_iconos)) return Corto(error);
    if (version >= 20) {
        int32_t s = 0;
        if (!LeeLE(fichero, s) || s < 0 || s > QuedanVectorMapFast(fichero) || !fichero.Skip(s)) return Corto(error);
    }
    if (!TCapasPolilineasMain::Salta_Bloque(fichero)) return Corto(error);
    uint8_t red = 0;
    if (!LeeLE(fichero, red)) return Corto(error);
    if (red) {
        int64_t t = 0;
        // The stored length includes its own 8 bytes: a value of 108 means 100 more to skip.
        if (!LeeLE(fichero, t) || t < 8 || t - 8 > QuedanVectorMapFast(fichero) || !fichero.Skip(t - 8))
            return Corto(error);
    }
    if (!LeeLE(fichero, codificacion) || !LeeLE(fichero, id_mapa) || !LeeCadena(fichero, codigo_mapa))
        return Corto(error);
    if (version <= 25 && id_mapa > 0) Borde_De_Fichero(borde);
    return true;
}

// The icons, the layer definitions (shared ones through the style group) and the road network.
bool TMapaVectorialFast::Lee_Capas_Y_Red(const TStringNomFitx& nombre, DString& error, TMonitorProc* monitor) {
    pack_iconos = kPackIconos;
    if (version >= 19 && !LeeCadena(fichero, pack_iconos)) return Corto(error);
    if (version >= 20) {
        int32_t s = 0;
        if (!LeeLE(fichero, s)) return Corto(error);
        if (s != 0 && !Lee_Iconos(s, error)) return false;
    }
    if (!capas) capas = new TCapasPolilineasMain(nullptr);
    // The base name is taken again because a map without an embedded pack never went through
    // Lee_Iconos, and its pack_iconos is still the text stored in the file.
    TStringNomFitx carpeta(NombreBase(pack_iconos).c_str());
    TCarpetasConocidas::Set_Path_AppData(carpeta);
    capas->carpeta_imagenes = carpeta.nom_total();

    fichero.codepage = codepage;
    bool ok = false;
    DString error_capas;
    // From version 24 a style group of 1 or more goes through the layers shared between maps;
    // other maps read their own definitions into capas. The destructor tries the shared release
    // first for this reason.
    if (version >= 24 && grupo_estilo >= 1)
        ok = Carga_Capas_Compartidas(Capas_Compartidas(), fichero, nombre, capas, error_capas, pack_iconos.c_str(),
                                     monitor);
    else
        ok = capas->Lee_Fichero_Stream(fichero, error_capas, pack_iconos.c_str(), monitor, false);
    fichero.codepage = TFicheroZVK::kCpNoDeterminado;
    if (!ok) {
        error = error_capas.IsEmpty() ? DString("Layer definitions not readable") : error_capas;
        return false;
    }

    uint8_t red = 0;
    if (!LeeLE(fichero, red)) return Corto(error);
    if (red) {
        int64_t t = 0;
        if (!LeeLE(fichero, t) || t < 8 || t - 8 > QuedanVectorMapFast(fichero)) return Corto(error);
        if (monitor) monitor->Actu();
        // Fixed before the reader runs, so the header continues at the right place however much of
        // the block it consumed.
        const int64_t fin = fichero.PosActual64() + (t - 8);
        if (g_lector_redes) {
            if (!g_lector_redes(*this, fichero, t, monitor, error)) return false;
            red_leida = true;
        }
        if (!fichero.Posicionate64(fin)) return Corto(error);
    }
    return true;
}

// The cells' coding, the map's identity, the geocodes index and the extra values.
bool TMapaVectorialFast::Lee_Indice_Y_Extras(const TStringNomFitx& nombre, DString& error, TPolilineaCoords& borde) {
    if (version >= 7 && !LeeLE(fichero, codificacion)) return Corto(error);
    if (version >= 9) {
        if (!LeeLE(fichero, id_mapa) || !LeeCadena(fichero, codigo_mapa)) return Corto(error);
        if (version <= 25 && id_mapa > 0) Borde_De_Fichero(borde);
    }
    if (version >= 10) {
        uint8_t k = 0;
        if (!LeeLE(fichero, k)) return Corto(error);
        tipo_indice = k;
        if (k != 0) {
            // Taken before the length, which counts its own 4 bytes: with t = 104 the index ends
            // at p + 104, 100 bytes after the length field.
            const int64_t p = fichero.PosActual64();
            int32_t t = 0;
            if (!LeeLE(fichero, t) || t < 4 || int64_t(t) - 4 > QuedanVectorMapFast(fichero)) return Corto(error);
            extra_indice = -1;
            if (version >= 24 && k >= 2 && !LeeLE(fichero, extra_indice)) return Corto(error);
            // The index keeps a plain pointer to carreteras, so an earlier index is released
            // before carreteras is replaced, and the new carreteras exists before the new index is
            // built.
            indice.reset();
            carreteras = std::make_unique<TCarreterasMapaMPVF>(*this);
            indice = std::make_unique<TIndiceGeoCodesMPVF>(fichero, &fichero.seccion, carreteras.get(), codepage,
                                                           nombre.nom_fitx_ext(), this);
            DString error_indice;
            if (!indice->Lee(error_indice)) {
                indice.reset();
                error = "Error Reading the geocodes index";
                error << error_indice;
                return false;
            }
            // The POI block's position is the index's extra value.
            indice->pos_pois = extra_indice;
            if (!fichero.Posicionate64(p + t)) return Corto(error);
        }
    }
    if (version >= 15) {
        if (!LeeLE(fichero, extra_a) || !LeeLE(fichero, extra_b) || !LeeLE(fichero, extra_c) ||
            !LeeLE(fichero, extra_valor) || !LeeCadena(fichero, extra_texto))
            return Corto(error);
    }
    return true;
}

// The detail levels: their offsets, then each level's own header.
bool TMapaVectorialFast::Lee_Niveles(const TStringNomFitx& nombre, DString& error) {
    int32_t l = 0;
    if (!LeeLE(fichero, l)) return Corto(error);
    // The unsigned comparison refuses negative counts as well: -1 becomes 4294967295.
    if (uint32_t(l) > uint32_t(kMaxNiveles)) return false;
    if (int64_t(l) * 8 > QuedanVectorMapFast(fichero)) return Corto(error);
    niveles.clear();
    pois_celdas.Vacia();
    for (int32_t k = 0; k < l; ++k) {
        int64_t o = 0;
        if (!LeeLE(fichero, o)) return Corto(error);
        // A level without a positive offset is left out, yet the others keep their number: offsets
        // 500, 0 and 900 give two entries numbered 0 and 2, so a position in niveles is not a
        // level number.
        if (o > 0) niveles.push_back(std::make_unique<TLevelVectorialFast>(*this, k, o));
    }
    // A second pass, because reading a level's header moves the file position away from the list
    // of offsets.
    for (auto& n : niveles)
        if (!n->Lee_Cabecera()) {
            error = "Level ";
            error << int(n->numero) << " of the map file is corrupted: " << nombre.nom_total();
            return false;
        }
    return true;
}

// ---- Levels

bool TLevelVectorialFast::Lee_Cabecera() {
    if (cargado) return true;
    izquierda = mapa.izquierda;
    arriba = mapa.arriba;
    derecha = mapa.derecha;
    abajo = mapa.abajo;
    TFicheroZVK& f = mapa.fichero;
    double e = 0;
    // A level's header lies inside the file.
    if (offset < 0 || offset >= QuedanVectorMapFast(f) + f.PosActual64()) return false;
    if (!f.Posicionate64(offset) || !LeeLE(f, columnas) || !LeeLE(f, filas) || !LeeLE(f, e)) return false;
    escala = float(e);
    codigo = 12;
    if (mapa.version >= 20 && !LeeLE(f, codigo)) return false;
    // The product is formed in 64 bits: 65536 by 65536 would overflow 32 bits, whereas here it is
    // 4294967296 and is refused.
    if (columnas <= 0 || filas <= 0 || int64_t(columnas) * filas > kMaxCeldasNivel) return false;
    tabla = f.PosActual64();
    // The table holds one 64-bit offset per cell, so the largest grid allowed needs 134217728
    // bytes. The level is marked as loaded after this last check, and Lee_Celda refuses levels
    // without that mark.
    if (int64_t(columnas) * filas * 8 > QuedanVectorMapFast(f)) return false;
    cargado = true;
    return true;
}

bool TLevelVectorialFast::Celda_De_Punto(const TPuntoCoord& p, int32_t& columna, int32_t& fila) const {
    TPuntoCoord q = p;
    q.Cambia_Sistema(-1, mapa.datum);
    vector3D v;
    if (!mapa.proyeccion.Proyecta(q, v, mapa.datum)) return false;
    if (derecha == izquierda || abajo == arriba) return false;
    // Position as a fraction of the extent, scaled to cells: with limits 0 and 1000 and 10
    // columns, 250 gives 2.5 and so column 2. The limits may run in either direction, since the
    // sign cancels; equal limits were refused above to avoid dividing by zero.
    const double c = (v.x - izquierda) * columnas / (derecha - izquierda);
    const double r = (v.y - arriba) * filas / (abajo - arriba);
    // Checked before the conversion to int, which is undefined for values out of range; the
    // negated form refuses NaN too. A point exactly on the far edge is outside. Truncation is
    // toward zero, so -0.4 falls in cell 0.
    if (!(c > -1.0 && r > -1.0 && c < columnas && r < filas)) return false;
    columna = int32_t(c);
    fila = int32_t(r);
    return columna >= 0 && columna <= columnas - 1 && fila >= 0 && fila <= filas - 1;
}

void TLevelVectorialFast::Rect_Celda(int32_t columna, int32_t fila, double& x0, double& y0, double& x1,
                                     double& y1) const {
    // The inverse of Celda_De_Punto: with limits 0 and 1000 and 10 columns, column 2 spans 200 to
    // 300. If abajo is less than arriba the height is negative and y1 lies below y0. The indices
    // are not checked.
    const double w = (derecha - izquierda) / columnas;
    const double h = (abajo - arriba) / filas;
    x0 = izquierda + w * columna;
    x1 = x0 + w;
    y0 = arriba + h * fila;
    y1 = y0 + h;
}

// ---- Cells

bool TMapaVectorialFast::Lee_Celda(TDibVect& celda, const TLevelVectorialFast& nivel, int32_t fila, int32_t columna) {
    bool ok = false;
    if (nivel.cargado && columna >= 0 && fila >= 0 && columna < nivel.columnas && fila < nivel.filas) {
        int64_t o = -1;
        // The table goes row by row: with 10 columns, row 3 and column 2 is entry 32, 256 bytes
        // after tabla. The entry is an absolute file offset and has to lie inside the file; zero
        // or less counts as a failed read.
        if (fichero.Posicionate64(nivel.tabla + 8 * (int64_t(columna) + int64_t(fila) * nivel.columnas)) &&
            LeeLE(fichero, o) && o > 0 && o < fichero.FileSize64() && fichero.Posicionate64(o)) {
            try {
                // The cell decoder's exceptions of these two kinds are turned into a failed cell,
                // so one damaged cell does not end the drawing of the others.
                ok = celda.LeeCelda(fichero, codificacion, Version_Codificacion(), nivel.codigo, capas);
            } catch (const char*) {
                ok = false;
            } catch (const std::exception&) {
                ok = false;
            }
        }
    }
    if (ok) return true;
    // Each failing thread gets its own number from the atomic increment, so the limits hold
    // without a lock.
    const int n = ++g_celdas_fallidas;
    if (n < kMaxLogCeldas) {
        DString t;
        t.Dsprintf("Error reading vmap cell version %d codifiks %d in file %s\n", Version_Codificacion(),
                   int(codificacion), nombre_fichero.nom_total());
        RegistraComun(t.c_str(), true);
        if (n < kMaxWarningCeldas) Warning_Orvandal(kWarningCelda, t.c_str(), 0);
    }
    return false;
}

bool TMapaVectorialFast::Lee_Celda_Bloqueando(TDibVect& celda, const TLevelVectorialFast& nivel, int32_t fila,
                                              int32_t columna) {
    // Lee_Celda seeks and then reads on the map's single file, so another reader in between would
    // move the position. The geocodes index was given this same section.
    TCriticalSectionZVKEntra entra(&fichero.seccion);
    return Lee_Celda(celda, nivel, fila, columna);
}
