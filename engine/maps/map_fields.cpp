// The map's property page when the map has no property definitions of its own: its fields and groups (general,
// vector map or image, display, transparency, technical), which of them the user may edit, and the values of
// those fields that map_geometry.cpp does not answer; the memory a map holds, which two of them show.
// User-interface thread.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <strings.h>

#include "base/program_language.h"
#include "geodesy/datums.h"
#include "graphics/image_format.h"
#include "maps/map.h"
#include "maps/raster_source.h"
#include "model/fields/field_catalogue.h"
#include "model/fields/field_ids.h"
#include "model/fields/field_lists.h"
#include "model/fields/field_properties.h"
#include "model/fields/field_values.h"
#include "model/interfaces/dispatch_numbers.h"

namespace {

// The run-time field of a tiled map's tile list: a command field that opens the list (the map's list command),
// named by language text H173.
constexpr char kClaveTileList[] = "TMapa::tileList";
constexpr char kNombreTileList[] = "{H173}";

// Language text K143 names an empty map; E97 stands between an orientation and its half range.
constexpr int kTextoMapaVacio = 143;
constexpr int kTextoEntreOrientaciones = 97;

TEnumCampo CampoTileList() {
    return RegistraCampo(kClaveTileList, kNombreTileList, MAG_COMANDO, -1, COMANDA_CAPAS_MAPA, 1);
}

void Anyade(TCampos& campos, std::initializer_list<int> lista) {
    for (int c : lista)
        campos.Anyade(TEnumCampo(c));
}

// Images read by cells: their cells live in the cell cache, so the whole image counts for nothing.
constexpr const char* kExtensionesPorCeldas[] = {"ECW", "SID", "JP2", "RMAP", "RTMAP", "TIF"};
// Bits per pixel counted for an image whose depth is not known.
constexpr int64_t kBitsPorDefecto = 24;
// An estimate with this bit set is taken for a size read wrong and counts as nothing.
constexpr int64_t kBitEstimacionErronea = 0x10000000;
// Field 807 shows megabytes of a million bytes, as the set of loaded maps shows its own.
constexpr double kBytesMega = 1e6;

// A bitmap file named by a web address.
bool EsDireccionWeb(const TStringNomFitx& f) {
    return strncasecmp(f.c_str(), "http://", 7) == 0 || strncasecmp(f.c_str(), "https://", 8) == 0;
}

// The cell source behind an image, through the cell cache when it wraps one; null for an image loaded whole.
TVisorOrvandalFormat_BASE* FuenteCeldas(const TDibIGformat* imagen) {
    return imagen ? dynamic_cast<TVisorOrvandalFormat_BASE*>(imagen->Visor()) : nullptr;
}

// "width x height" of a tile size or grid; with solo_si_hay nothing when the source gives none.
void TextoTeselas(TValCampo& valor, const TPointIG& t, bool solo_si_hay) {
    DString texto;
    if (!solo_si_hay || t.x > 0 || t.y > 0) texto << t.x << " x " << t.y;
    valor.SetString(texto.c_str());
}

} // namespace

int64_t TMapa::Memoria_Imagen() const {
    if (Es_Vacio()) return 0;
    if (memoria_uso >= 0) return memoria_uso;
    const TStringNomFitx& f = fichero_bitmap.strlen() > 0 ? fichero_bitmap : Nombre();
    int64_t bits = bits_por_pixel != 0 ? bits_por_pixel : kBitsPorDefecto;
    for (const char* e : kExtensionesPorCeldas)
        if (f.es_extension(e)) bits = 0;
    const int64_t m = int64_t(std::max(0, ancho)) * int64_t(std::max(0, alto)) * bits / 8;
    return (m & kBitEstimacionErronea) ? 0 : m;
}

int64_t TMapa::Memoria_Usada(bool entero) {
    // The border is held inside the object: only what it holds beyond itself is added.
    int64_t m = int64_t(sizeof(*this)) + int64_t(puntos.capacity() * sizeof(TPuntoCalibracion)) +
                int64_t(borde_pixels.capacity() * sizeof(vector2D)) + int64_t(borde_coords.MemoriaUsada()) -
                int64_t(sizeof(borde_coords));
    if (imagen) {
        m += imagen->MemoriaUsada();
        if (imagen_uso && imagen_uso != imagen.get()) m += imagen_uso->MemoriaUsada();
    } else if (entero) {
        if (vectorial) return m + vectorial->MemoriaUsadaMapa();
        m += Memoria_Imagen();
    }
    if (vectorial) m += vectorial->MemoriaUsadaMapa();
    return m;
}

bool TMapa::Es_Imagen_Web() const {
    return EsDireccionWeb(fichero_bitmap) && Fuente_Tiles() == nullptr;
}

void TMapa::Obten_Campos_Props(TCampos& campos) {
    if (mapa_blanco) return;
    if (propiedades) {
        propiedades->Obten_Campos(campos, TCamposXML::kTipoMapa, -1, "");
        return;
    }
    Anyade(campos, {CAMPO_MAPA_NOMBRE, CAMPO_MAPA_DESCRIPCION});
    if (Nombre_TileList()) campos.Anyade(CampoTileList());
    campos.Anyade(CAMPO_GRUPO_MAPA_GENERAL);
    campos.Anyade(vectorial ? CAMPO_GRUPO_MAPA_VECTORIAL : CAMPO_GRUPO_MAPA_IMAGEN);
    campos.Anyade(CAMPO_GRUPO_MAPA_PANTALLA);
    if (!vectorial) campos.Anyade(CAMPO_GRUPO_MAPA_TRANSPARENCIA);
    campos.Anyade(CAMPO_MAPA_ES_ACTUAL);
    InflaSubCampos(campos);
}

bool TMapa::AnyadeSubCampos(TCampos& campos, TEnumCampo campo) {
    switch (int(campo)) {
    case CAMPO_GRUPO_MAPA_IMAGEN:
        Anyade(campos, {CAMPO_MAPA_BITMAP, CAMPO_MAPA_TAMANYO, CAMPO_MAPA_BITS});
        if (Es_Imagen_Web()) campos.Anyade(CAMPO_TIEMPO_RECARGA);
        if (remoto) campos.Anyade(CAMPO_MAPA_AVISO);
        Anyade(campos, {CAMPO_MAPA_ORIENTACION, CAMPO_MAPA_EJE_Y, CAMPO_MAPA_TESELA, CAMPO_MAPA_NUMERO_TESELAS,
                        CAMPO_MAPA_TESELA_GRANDE, CAMPO_MAPA_NUMERO_TESELAS_GRANDES});
        return true;
    case CAMPO_GRUPO_MAPA_GENERAL:
        Anyade(campos, {CAMPO_MAPA_TIPO, CAMPO_MAPA_METROS_PIXEL, CAMPO_MAPA_PROYECCION});
        if (vectorial) campos.Anyade(CAMPO_MAPA_PROYECCION_VISTA);
        Anyade(campos, {CAMPO_MAPA_TAMANYO_TERRENO, CAMPO_MAPA_EXTENSION, CAMPO_MAPA_DATUM});
        if (!mapa_blanco) Anyade(campos, {CAMPO_MAPA_MEMORIA, CAMPO_MAPA_PUNTOS});
        return true;
    case CAMPO_GRUPO_MAPA_PANTALLA:
        Anyade(campos, {CAMPO_MAPA_ZOOM_MINIMO, CAMPO_MAPA_ZOOM_MAXIMO, CAMPO_VISIBLE});
        return true;
    case CAMPO_GRUPO_MAPA_TRANSPARENCIA:
        campos.Anyade(CAMPO_MAPA_OPACIDAD);
        return true;
    case CAMPO_GRUPO_MAPA_VECTORIAL:
        Anyade(campos, {CAMPO_MAPA_IMAGEN_VECTORIAL, CAMPO_MAPA_VECTORIAL_A, CAMPO_MAPA_VECTORIAL_B,
                        CAMPO_MAPA_RED_UTILIZABLE});
        return true;
    case CAMPO_GRUPO_TECNICO:
        Anyade(campos, {CAMPO_MAPA_ORIENTACION, CAMPO_MAPA_NIVEL, CAMPO_MAPA_VERSION, CAMPO_MAPA_CODEPAGE,
                        CAMPO_MAPA_COPYRIGHT});
        return true;
    default:
        return TChartBase::AnyadeSubCampos(campos, campo);
    }
}

int TMapa::Campo_Global_Editable(TEnumCampo campo) const {
    switch (int(campo)) {
    case CAMPO_MAPA_METROS_PIXEL:
    case CAMPO_MAPA_PROYECCION:
    case CAMPO_MAPA_IMAGEN_VECTORIAL:
    case CAMPO_MAPA_PROYECCION_VISTA:
        return vectorial ? vectorial->Campo_Global_Editable(campo) : 0;
    case CAMPO_MAPA_OPACIDAD:
    case CAMPO_MAPA_NIVEL:
    case CAMPO_GRUPO_MAPA_IMAGEN:
    case CAMPO_GRUPO_MAPA_GENERAL:
    case CAMPO_GRUPO_MAPA_PANTALLA:
    case CAMPO_GRUPO_MAPA_TRANSPARENCIA:
    case CAMPO_GRUPO_MAPA_VECTORIAL:
    case CAMPO_VISIBLE:
    case CAMPO_GRUPO_TECNICO:
        return 1;
    default:
        return campo == CampoTileList() ? 1 : 0;
    }
}

bool TMapa::Retorna_Val_Campo_Pagina(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) {
    DString t;
    switch (int(campo)) {
    case CAMPO_MAPA_METROS_PIXEL:
        valor.SetDouble(MetrosPorPixel());
        break;
    case CAMPO_MAPA_ES_ACTUAL: {
        // The parent's current map is named by its field 863.
        TValCampo actual;
        TElementoGPS* padre = GetPadre();
        Nom__Elemento(t);
        const bool es = padre && padre->Retorna_Val_Campo_Global2(CAMPO_MAPA_ACTUAL, actual, params) &&
                        strcmp(actual.texto.c_str(), t.c_str()) == 0;
        valor.SetInteger(es ? 1 : 0);
        break;
    }
    case CAMPO_MAPA_ACTUAL:
        if (TElementoGPS* padre = GetPadre()) return padre->Retorna_Val_Campo_Global2(campo, valor, params);
        return false;
    case CAMPO_MAPA_TIPO:
        if (Es_Vacio())
            t = IdiomaGPS().mapas[kTextoMapaVacio].c_str();
        else
            t = vectorial ? "Vector Map" : "Raster Map";
        valor.SetString(t.c_str());
        break;
    case CAMPO_MAPA_PROYECCION:
        proyeccion.Nombre_Completo(t);
        valor.SetString(t.c_str());
        valor.objeto = &proyeccion;
        return true;
    case CAMPO_MAPA_PROYECCION_VISTA:
        if (proyeccion_vista)
            proyeccion_vista->Nombre_Completo(t);
        else
            t = "..";
        valor.SetString(t.c_str());
        return true;
    case CAMPO_MAPA_BITS:
        if (!imagen) return true;
        valor.SetInteger(imagen->Bits_Per_Pixel());
        break;
    case CAMPO_MAPA_TAMANYO_TERRENO: {
        const float r = Resolucion();
        if (r > 1e-5f) t << double(ancho) / double(r) << "m x " << double(alto) / double(r) << "m";
        valor.SetString(t.c_str());
        break;
    }
    case CAMPO_MAPA_DATUM: {
        const int d = vectorial ? vectorial->Datum() : datum;
        if (ListaDatums().Existe(d)) ListaDatums().Nombre(t, d);
        valor.SetString(t.c_str());
        break;
    }
    case CAMPO_MAPA_EJE_Y:
        valor.SetString(!imagen ? "--" : imagen->Height() < 0 ? "Y down" : "Y up");
        break;
    case CAMPO_MAPA_CARPETA:
        valor.SetString(Nombre().Obten_Carpeta().c_str());
        break;
    case CAMPO_TIEMPO_RECARGA:
        valor.SetDouble(tiempo_recarga);
        break;
    case CAMPO_MAPA_ORIENTACION: {
        const char* entre = Texto_Idioma_Seccion("DezorOZI", kTextoEntreOrientaciones);
        t << double(orientacion) << (entre ? entre : "") << " " << double(orientacion_rango);
        valor.SetString(t.c_str());
        return false;
    }
    case CAMPO_MAPA_DESCRIPCION:
        valor.SetString(descripcion.c_str());
        break;
    case CAMPO_MAPA_EXTENSION: {
        TRectCoord r;
        TPuntoCoord a, b;
        if (Incre_Extremos(r) && r.Rellenado()) {
            a = r.esquina1.A_PuntoCoord();
            b = r.esquina2.A_PuntoCoord();
            t << a.Longitud() << ", " << a.Latitud() << ", " << b.Longitud() << ", " << b.Latitud();
        }
        valor.SetString(t.c_str());
        break;
    }
    case CAMPO_MAPA_AVISO:
        valor.SetString(texto_aviso.c_str());
        return true;
    case CAMPO_MAPA_MEMORIA: {
        char mb[32];
        std::snprintf(mb, sizeof mb, "%.1f Mb", double(Memoria_Usada(false)) / kBytesMega);
        valor.SetString(mb);
        break;
    }
    case CAMPO_MEMORIA: {
        const int64_t bytes = Memoria_Usada(true);
        valor.SetDouble(double(bytes));
        t << bytes;
        valor.texto = t;
        break;
    }
    case CAMPO_MAPA_TESELA:
    case CAMPO_MAPA_TESELA_GRANDE: {
        TVisorOrvandalFormat_BASE* fuente = FuenteCeldas(imagen.get());
        TextoTeselas(valor, fuente ? fuente->GetCellSize(campo == CAMPO_MAPA_TESELA_GRANDE) : TPointIG(0, 0), true);
        return true;
    }
    case CAMPO_MAPA_NUMERO_TESELAS:
    case CAMPO_MAPA_NUMERO_TESELAS_GRANDES: {
        TVisorOrvandalFormat_BASE* fuente = FuenteCeldas(imagen.get());
        if (!fuente) return true;
        TextoTeselas(valor, fuente->GetCellGrid(campo == CAMPO_MAPA_NUMERO_TESELAS_GRANDES), false);
        return true;
    }
    case CAMPO_MAPA_CODEPAGE:
    case CAMPO_MAPA_IMAGEN_VECTORIAL:
    case CAMPO_MAPA_VECTORIAL_A:
    case CAMPO_MAPA_VECTORIAL_B:
    case CAMPO_MAPA_RED_UTILIZABLE:
    case CAMPO_MAPA_VERSION:
        return vectorial && vectorial->Retorna_Val_Campo_Global2(campo, valor, params);
    default:
        return false;
    }
    Prepara_String_Campo(campo, valor, params);
    return true;
}
