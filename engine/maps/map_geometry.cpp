// The map's kind, corners, extent, whole-world test, bitmap path, names, field values and the other
// element operations (map.h).

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

#include "base/file_utils.h"
#include "base/program_language.h"
#include "geodesy/rect_coord.h"
#include "graphics/image_format.h"
#include "maps/map.h"
#include "model/fields/field_ids.h"
#include "model/fields/field_values.h"

namespace {

constexpr int kTextoMapaNuevoMapGeometry = 143; // section "Mapas" (K): the name of a new map
// This is the same number as the constant above but indexes gps, while the other indexes mapas;
// the two cannot stand in for each other.
constexpr int kTextoSinZoom = 143;              // section "DezorOZI" (E): no zoom limit
// The plain web scheme that makes a bitmap file a web address.
constexpr const char* kPrefijoWeb = "http://";

bool Es_Web(const TStringNomFitx& f) {
    // The 7 is the length of kPrefijoWeb and must change with it. The comparison is case-sensitive
    // and looks only at the start of the name.
    return std::strncmp(f.c_str(), kPrefijoWeb, 7) == 0;
}

} // namespace

// ---- Kind ----

void TMapa::Calcula_Tipo() {
    // A type already set, whether read from a file or worked out earlier, is kept. Changing the
    // bitmap or vector name later has no effect here until tipo goes back to 0.
    if (tipo != 0) return;
    int32_t t = kTipoRaster;
    if (fichero_vectorial.strlen() > 0 || vectorial) t |= kTipoVectorial;
    if (fichero_bitmap.strlen() > 0 || imagen) t |= kTipoImagen;
    if (remoto) t |= kTipoRemoto;
    // An NV2 bitmap replaces the flags gathered so far instead of adding to them, so the raster,
    // image and remote bits are dropped. The road network test below still runs on the new value.
    if (fichero_bitmap.es_extension("NV2")) t = kTipoDirecciones;
    if (vectorial && vectorial->TieneRedUtilizable() && !(t & 1)) t |= kTipoRedRutas;
    tipo = t;
}

bool TMapa::EsDeTipo1(int32_t k) const {
    if (k == kTipoCualquiera) return true;
    // A bare type of 1 is widened to 4097 (4096 + 1), so it answers to both 1 and 4097. Unwidened,
    // 1 & 4097 gives 1 and the test for 4097 would fail. It still does not match 2049, because
    // 4097 & 2049 is 1.
    const int32_t t = tipo == 1 ? 4097 : tipo;
    return (t & k) == k;
}

bool TMapa::EsDeTipo(const std::vector<int32_t>& kinds) const {
    // An empty list means no restriction, which is what Tipos_Por_Fichero returns for services 10
    // and 11. Otherwise one matching kind is enough, although within a kind EsDeTipo1 wants all
    // its bits.
    if (kinds.empty()) return true;
    return std::any_of(kinds.begin(), kinds.end(), [this](int32_t k) { return EsDeTipo1(k); });
}

// Service kinds and the kinds of map serving them. The viewer's list: 1 maps drawn from an image, 5 maps
// with a road network or a vector map, 6 maps with address data, 7, 8 and 12 maps of those routing
// kinds, 9 vector maps, 10 and 11 any map, 13 routing maps; any other kind every raster-calibrated map
// (bit 2, which every map has). The set's own list keeps only the service kinds that need a vector map.
std::vector<int32_t> TMapa::Tipos_Por_Fichero(int servicio) {
    switch (servicio) {
    case 1:
        return {kTipoImagen};
    case 5:
        return {kTipoRedRutas, kTipoVectorial};
    case 6:
        return {kTipoDirecciones};
    case 7:
        return {4097};
    case 8:
        return {2049};
    case 9:
        return {kTipoVectorial};
    case 10:
    case 11:
        return {};
    case 12:
        return {8193};
    case 13:
        // Kind 1 asks only for the lowest bit, so it also takes in the combined kinds 2049, 4097
        // and 8193 that services 8, 7 and 12 ask for singly.
        return {1, kTipoRedRutas};
    default:
        return {kTipoRaster};
    }
}

std::vector<int32_t> TMapa::Tipos_Por_Fichero2(int servicio) {
    switch (servicio) {
    case 5:
        return {kTipoRedRutas};
    case 7:
        return {4097};
    case 8:
        return {2049};
    case 12:
        return {8193};
    case 13:
        return {1, kTipoRedRutas};
    default:
        return {};
    }
}

bool TMapa::TieneImagen() const {
    // The name must be longer than one character here, while Calcula_Tipo accepts any non-empty
    // one. Failing that, the children are searched depth first until one has an image.
    if (imagen || fichero_bitmap.strlen() > 1) return true;
    for (int i = 0; i < NumHijos(); ++i)
        if (TMapa* h = Hijo(i); h && h->TieneImagen()) return true;
    return false;
}

// ---- Corners and extent ----

namespace {

// Turns a pixel into a degree position through the map's calibration. A failed conversion or a
// non-finite result returns false with out untouched; the finite test has to come before the
// clamps, which would let a NaN through.
bool Convierte(const TMapa& m, double x, double y, TPuntoCoordE& out, bool envuelve) {
    TPuntoCoordE c;
    TPuntoReal r;
    if (!m.Pixel_A_Coord(x, y, c, -1) || !c.A_PuntoReal(r, -1) || !std::isfinite(r.x) || !std::isfinite(r.y))
        return false;
    r.y = std::clamp(r.y, -90.0, 90.0);
    // Wrapping suits a position on the globe; clamping keeps a point on its own side of the 180
    // meridian, so 190 becomes 180 instead of turning up in the west.
    r.x = envuelve ? Normaliza_Longitud(r.x) : std::clamp(r.x, -180.0, 180.0);
    out = TPuntoCoordE();
    out.De_PuntoReal(r);
    return true;
}

} // namespace

// Goes round the image from pixel (0,0) by (w,0) and (w,h) to (0,h), with longitudes wrapped. On
// false, the corners before the failing one have already been overwritten.
bool TMapa::Esquinas(TPuntoCoordE esquinas[4]) const {
    const double w = ancho, h = alto;
    const double px[4][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    for (int i = 0; i < 4; ++i)
        if (!Convierte(*this, px[i][0], px[i][1], esquinas[i], true)) return false;
    return true;
}

bool TMapa::Puntos_Medios(TPuntoCoordE puntos_medios[4]) const {
    const double w = ancho, h = alto;
    // Point i lies on the edge between corners i and i + 1 of Esquinas. The halves are integer
    // divisions, so a width of 101 gives 50.
    const double px[4][2] = {
        {double(ancho / 2), 0}, {w, double(alto / 2)}, {double(ancho / 2), h}, {0, double(alto / 2)}};
    for (int i = 0; i < 4; ++i)
        if (!Convierte(*this, px[i][0], px[i][1], puntos_medios[i], false)) return false;
    return true;
}

bool TMapa::Es_Mundo() {
    // Cleared first so that the early returns leave the map marked as not covering the world. The
    // result is kept in es_mundo, which the binary record stores.
    es_mundo = 0;
    const int32_t t = proyeccion.GetTipo();
    if (t != kProyLatLon && t != kProyMercator) return false;
    TPuntoCoordE e[4];
    // The corners unwrapped: a map reaching 180 E must not read as 180 W.
    for (int i = 0; i < 4; ++i) {
        const double px[4][2] = {{0, 0}, {double(ancho), 0}, {double(ancho), double(alto)}, {0, double(alto)}};
        if (!Convierte(*this, px[i][0], px[i][1], e[i], false)) return false;
    }
    // The margins let a map that stops short of the poles count: corners at -180, 180, -85 and 85
    // set all four flags. One spanning -170 to 180 leaves oeste unset and fails.
    bool oeste = false, este = false, sur = false, norte = false;
    for (const TPuntoCoordE& p : e) {
        oeste |= p.x < -175.0;
        este |= p.x > 175.0;
        sur |= p.y < -70.0;
        norte |= p.y > 70.0;
    }
    es_mundo = (oeste && este && sur && norte) ? 1 : 0;
    return es_mundo != 0;
}

bool TMapa::Incre_Extremos(TRectCoord& rect) {
    // An empty map adds nothing and still succeeds, so it does not spoil the extent being gathered
    // over several maps.
    if (Es_Vacio()) return true;
    // Sources are tried from most to least exact: a border that cuts into the image, then the
    // vector map's own extent, then the image frame.
    if (!borde_coords.puntos.empty() && borde_dentro) return borde_coords.Incre_Extremos(rect);
    if (vectorial) {
        vectorial->Incre_Extremos(rect);
        return rect.Rellenado();
    }
    TPuntoCoordE e[4];
    if (!Esquinas(e)) return false;
    for (const TPuntoCoordE& p : e)
        rect.Incrementa(p, 0.0, true);
    TPuntoCoordE m[4];
    // On a curved projection an edge can reach further than its two corners, so the edge midpoints
    // widen the rectangle too. If they fail, the corners already added still stand.
    if (Puntos_Medios(m))
        for (const TPuntoCoordE& p : m)
            rect.Incrementa(p, 0.0, true);
    return true;
}

bool TMapa::GetProyeccion(TProyeccion& p) {
    p.Copia(&proyeccion);
    return true;
}

bool TMapa::Cubre_Punto(const TPuntoCoord& punto, int flags) {
    // A map with children answers through them alone; its own border and image size are not
    // consulted.
    if (NumHijos() > 0) {
        for (int i = 0; i < NumHijos(); ++i)
            if (TMapa* h = Hijo(i); h && h->Cubre_Punto(punto, flags)) return true;
        return false;
    }
    // A border known only in pixels is converted when first needed, and this is skipped once
    // borde_coords holds vertices.
    if (borde_coords.puntos.empty() && !borde_pixels.empty()) Borde_Coords_Desde_Pixels();
    // Fewer than three vertices enclose no area, so such a border is ignored and the image frame
    // decides, with its edges counted as inside.
    if (borde_coords.puntos.size() > 2) return borde_coords.Contiene_Punto(punto);
    double px[2];
    if (!Coord_A_Pixel(TPuntoCoordE(punto), px, -1)) return false;
    return px[0] >= 0 && px[0] <= ancho && px[1] >= 0 && px[1] <= alto;
}

// ---- Files ----

bool TMapa::Ruta_Bitmap(TStringNomFitx& ruta) const {
    if (fichero_bitmap.strlen() == 0) return false;
    if (Es_Web(fichero_bitmap)) {
        ruta = fichero_bitmap;
        return true;
    }
    return Ruta_Relativa(fichero_bitmap, ruta);
}

bool TMapa::Ruta_Relativa(const TStringNomFitx& ruta, TStringNomFitx& salida) const {
    // Always a plain path: a name the image reader could take for an image held in memory is not one.
    if (ruta.Path_Absoluto() && TFitxUtils::Verifica_Existencia_Archivo(ruta)) {
        salida = ruta;
        return true;
    }
    salida = Nombre();
    if (ruta.Path_Absoluto())
        salida.Set_nom_fitx_ext(ruta.nom_fitx_ext());
    else
        salida.Set_nom_fitx_ext(ruta.c_str());
    return true;
}

// ---- Names ----

void TMapa::Nom__Elemento(DString& texto) const {
    if (!titulo.IsEmpty()) {
        texto = titulo;
        return;
    }
    const TStringNomFitx& f = Nombre();
    texto = f.nom_fitx_sinext();
    // A map with children stored as mainfile.imp is named after its folder, since that file name
    // would be the same for each of them: /maps/Alps.hmap/mainfile.imp gives "Alps.hmap".
    if (hijos && strcasecmp(f.nom_fitx_ext(), "mainfile.imp") == 0) {
        const TStringNomFitx carpeta = f.Obten_Carpeta();
        TStringNomFitx c(carpeta.c_str());
        c.Quita_Final_Slash();
        if (c.es_extension("hmap")) texto = c.nom_fitx_ext();
    }
}

bool TMapa::Es_Vacio() const {
    if (mapa_blanco) return true;
    if (hijos) return false;
    // A map still carrying the new-map name counts as empty, even with a bitmap set. The name is
    // compared with the text of the current language.
    if (Nombre() == TStringNomFitx(IdiomaGPS().mapas[kTextoMapaNuevoMapGeometry].c_str())) return true;
    return Nombre().strlen() == 0 && fichero_bitmap.strlen() == 0;
}

// ---- Fields ----

bool TMapa::Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) {
    valor.texto = "";
    valor.valor = 0.0;
    bool formateado = true;
    switch (campo) {
    case CAMPO_MAPA_FICHERO:
        valor.SetString(Nombre().c_str());
        break;
    case CAMPO_MAPA_NOMBRE: {
        DString t;
        Nom__Elemento(t);
        valor.SetString(t.c_str());
        break;
    }
    case CAMPO_MAPA_BITMAP:
        valor.SetString(fichero_bitmap.c_str());
        break;
    case CAMPO_MAPA_TAMANYO: {
        DString t;
        t << ancho << " x " << alto;
        valor.SetString(t.c_str());
        break;
    }
    case CAMPO_MAPA_PUNTOS:
        valor.SetInteger(int32_t(puntos.size()));
        break;
    case CAMPO_MAPA_ZOOM_MINIMO:
    case CAMPO_MAPA_ZOOM_MAXIMO: {
        const float z = campo == CAMPO_MAPA_ZOOM_MINIMO ? zoom_minimo : zoom_maximo;
        // A limit under 0.0001 means none. The text is then final, and the early return of false
        // skips the numeric formatting below.
        if (z < 0.0001f) {
            valor.SetString(IdiomaGPS().gps[kTextoSinZoom].c_str());
            return false;
        }
        valor.SetDouble(z);
        break;
    }
    case CAMPO_MAPA_OPACIDAD:
        valor.SetInteger(opacidad);
        break;
    case CAMPO_MAPA_NIVEL: {
        DString t;
        // Tested first so that the special value is not taken for a level. Negative values hold an
        // automatic level shifted by one, so that level 0 can be told apart from a forced 0: -3
        // reads "automatic: 2" and 5 reads "forced 5".
        if (nivel_forzado == kSinNivel)
            t = "N/A";
        else if (nivel_forzado < 0)
            t << "automatic: " << (-nivel_forzado - 1);
        else
            t << "forced " << nivel_forzado;
        valor.SetString(t.c_str());
        valor.valor = nivel_forzado;
        // The text is already complete, and Prepara_String_Campo is kept from formatting it again
        // from the number stored beside it.
        formateado = false;
        break;
    }
    case CAMPO_NOMBRE_CORTO:
        valor.SetString(Nombre().nom_fitx_ext());
        break;
    case CAMPO_VISIBLE:
        valor.SetInteger(TieneFlag(kFlagVisible) ? 1 : 0);
        break;
    default:
        return Retorna_Val_Campo_Pagina(campo, valor, params);
    }
    if (formateado) Prepara_String_Campo(campo, valor, params);
    return true;
}

bool TMapa::Modifica_Campo_Global2(TEnumCampo campo, const TValCampo& valor, DString& error) {
    switch (campo) {
    // Without a vector map the change is accepted and dropped, with no error.
    case CAMPO_MAPA_METROS_PIXEL:
    case CAMPO_MAPA_VECT_TRANSPARENTE:
    case CAMPO_MAPA_IMAGEN_VECTORIAL:
        // The vector map's own fields.
        return vectorial ? vectorial->Modifica_Campo_Global2(campo, valor, error) : true;
    case CAMPO_MAPA_OPACIDAD:
        // Clamped to one byte's range before the cast, so 300 is stored as 255; the transparency
        // derived from it is then recomputed.
        opacidad = int32_t(std::clamp(valor.valor, 0.0, 255.0));
        Calcula_Transparencia();
        return true;
    case CAMPO_MAPA_NIVEL:
        nivel_forzado = valor.AsInteger();
        return true;
    case CAMPO_VISIBLE:
        PonFlag(kFlagVisible, valor.valor > 0.5);
        return true;
    default:
        error = "";
        return false;
    }
}
