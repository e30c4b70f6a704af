// IMP calibration files (map.h): the sectioned text form read and written, the older plain form read,
// and the binary map record the map index keeps for every map.
//
// Sectioned form (lines end CR LF; the line reader skips blank lines and cuts ";" comments):
//   "Orvandal MAP File"                         first line
//   "<Header>" ... "</Header>"                  Version, VerOrvandal, Projection, ProjectionToView,
//                                               Coordinates (1 degrees, 0 zone/easting/northing, -1 projected
//                                               as stored), Datum, zoom limits, MapScale, ReqVersion, Type,
//                                               Name, Description
//   "<Map>" ... "</Map>"                        Bitmap, BitsPerPixel, VectorMap, BitmapWidth/Height,
//                                               MemoryUse, Remote, transparency, ReloadTime, Orientation
//   "<Calibration>" ... "</Calibration>"        "P<i>=px,py,zone|A,x,y" per point, "Offset=x,y"
//   "<MainPolygonBitmap>" / "<MainPolygonCoords>"  "M<j>=x,y" border vertices (pixels / degrees)
//   "<BitmapData>", "<HiperMapLayers>", "<Properties>"  one XML element each
//   "File=<imp>"                                a sub-map read into the same map (outer section)
//
// Plain form: one value a line: bitmap, two points as pixel x, y, easting, northing, a skipped line,
// width, height, zone, datum index, projection, zone of point 1, format version, more points, bits.
//
// Binary map record (little-endian; strings in the file's binary string form), versions 9 to 13:
//   int32 version | int32 width, height | string datum | string projection | int32 k (geographic flag) |
//   bool vector flag | int32 border (0 | 1 + polyline stream) | int32 bits | string bitmap |
//   string vector map | bool remote | int32 type | int32 children + records | int32 points (<= 1000) +
//   per point double px, py and (k: double lon, lat | double easting, northing, int32 zone) |
//   string tiled text (>9) | int32 reserved (>10) | int32 reserved (>11) | bool world (>12)

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/buffered_file.h"
#include "base/known_folders.h"
#include "base/program_language.h"
#include "base/program_log.h"
#include "base/xml.h"
#include "geodesy/datums.h"
#include "maps/map.h"
#include "model/fields/field_properties.h"
#include "settings/home_folders.h"

namespace {

constexpr const char* kCabeceraIMP = "Orvandal MAP File";
constexpr int kVersionIMP = 2;
constexpr const char* kVersionOrvandal = "7.6.8.f";
// The program's version number as "ReqVersion" is compared with (300 for "3.0"); the engine facade
// gives the same number (GetVersionNumberApp).
constexpr int kVersionPrograma = 300;
constexpr const char* kSinImagen = "Map does not specify a image file name.";
// Language texts of section "DezorOZI" (E).
constexpr int kTextoVersionRequerida = 49;
constexpr int kTextoDatumDesconocido = 56;
constexpr int kTextoExtensionGuardar = 50; // section "Mapas" (K)
// Binary map record.
constexpr int32_t kVersionBinarioMinima = 9;
// Limits a point count taken from a file before it sizes anything. The plain form clamps to it,
// while the binary record is refused above it.
constexpr int32_t kPuntosBinarioMaximo = 1000;
constexpr int32_t kHijosBinarioMaximo = 1000;

enum class TSeccion { kFuera, kHeader, kMap, kCalibration, kBordePixels, kBordeCoords };

// Files being read on this thread: a sub-map or layer naming one of them would read without end.
thread_local std::vector<std::string> g_en_lectura;

// Lists a file for as long as the object lives, so each way out of Lee_IMP removes it again. Reads
// nest, so the last entry is the object's own.
struct TEnLectura {
    explicit TEnLectura(const char* f) { g_en_lectura.emplace_back(f); }
    ~TEnLectura() { g_en_lectura.pop_back(); }
    // Names are compared as plain text, so a file is recognised only under the same spelling; the
    // depth test in Lee_IMP bounds the nesting as well.
    static bool Contiene(const char* f) {
        return std::find(g_en_lectura.begin(), g_en_lectura.end(), f) != g_en_lectura.end();
    }
};

// Splits a value at its commas and trims each part. The number of parts depends on the file, so
// callers check the size before indexing.
std::vector<DString> Campos(const DString& valor) {
    VectorS<DString> v;
    valor.Separa_En_Palabras(",", v, -1, true);
    std::vector<DString> r;
    for (int i = 0; i < v.Count(); ++i) {
        DString c = *v[i];
        c.Saca_EspaciosTabs_AntesDespues();
        r.push_back(c);
    }
    return r;
}

// "31T" or "31": the zone number and band letter (T when none).
void Lee_Zona(const DString& texto, uint8_t& numero, char& banda) {
    // At most two digits form the number and the band is taken from the third character, so the
    // number must be written with two digits: "31T" gives 31 and T, "05C" gives 5 and C. A number
    // above 60 becomes 60, and text without digits gives zone 0.
    const std::string t = texto.c_str();
    int n = 0;
    for (size_t i = 0; i < t.size() && i < 2 && std::isdigit(static_cast<unsigned char>(t[i])); ++i)
        n = n * 10 + (t[i] - '0');
    numero = uint8_t(std::clamp(n, 0, 60));
    banda = t.size() > 2 ? char(std::toupper(static_cast<unsigned char>(t[2]))) : 'T';
}

DString Num(double v, int decimales) {
    char b[64];
    // A fixed number of decimals without an exponent; anything longer than 63 characters is cut to
    // fit the buffer.
    std::snprintf(b, sizeof b, "%.*f", decimales, v);
    return DString(b);
}

// The path relative to the folder of the file being written, when it lies below that folder.
TStringNomFitx Relativo(const TStringNomFitx& ruta, const TStringNomFitx& fichero) {
    const std::string carpeta = fichero.Obten_Carpeta().c_str();
    std::string r = ruta.c_str();
    // The character after the folder must be a separator, or /maps would also match /maps2/a.png.
    // With folder /maps, /maps/img/a.png becomes img/a.png.
    if (!carpeta.empty() && r.size() > carpeta.size() + 1 && r.compare(0, carpeta.size(), carpeta) == 0 &&
        TStringNomFitx::EsSeparador(r[carpeta.size()]))
        return TStringNomFitx(r.substr(carpeta.size() + 1).c_str());
    // The same test for a folder name that already ends in a separator, where the remainder starts
    // right after it.
    if (!carpeta.empty() && TStringNomFitx::EsSeparador(carpeta.back()) && r.size() > carpeta.size() &&
        r.compare(0, carpeta.size(), carpeta) == 0)
        return TStringNomFitx(r.substr(carpeta.size()).c_str());
    return ruta;
}

// Resolves a name found in a map file against the folder of that file; an absolute path passes
// through unchanged.
TStringNomFitx Junto_A(const TStringNomFitx& fichero, const char* nombre) {
    TStringNomFitx f(nombre);
    if (f.Path_Absoluto()) return f;
    TStringNomFitx r = fichero;
    r.Set_nom_fitx_ext(nombre);
    return r;
}

bool Lee_Elemento_XML(TFicheroZVK& f, const DString& linea, TItemXML& nodo, DString& error) {
    // The line reader has already consumed the opening tag, which the XML parser needs. What is
    // pushed back last is read first, so the newline goes in before the tag.
    f.Unget("\n");
    f.Unget(linea.c_str());
    TParserXML parser;
    DString e;
    if (!parser.Lee_Item(f, nodo, &e)) {
        // The parser's own message is preferred; without one, the tag line names the block that
        // failed.
        error = e.IsEmpty() ? DString("Error reading ") : e;
        if (e.IsEmpty()) error << linea;
        return false;
    }
    return true;
}

int Elementos_Hijos(const TItemXML& nodo, const TItemXML** unico) {
    int n = 0;
    for (int i = 0; i < nodo.Numero_Items(); ++i) {
        const TItemXML& h = nodo.Item(i);
        // Attributes and nameless items are stored beside the child elements and do not count.
        // unico gets the first element, stays as it was when there is none, and points into nodo,
        // so it is valid only while nodo lives.
        if (h.de_atributo || h.nom.IsEmpty()) continue;
        if (n++ == 0) *unico = &h;
    }
    return n;
}

} // namespace

// ---- Text forms ----

bool TMapa::Lee_IMP(const TStringNomFitx& fichero, DString& error, bool solo_cabecera, const char* opciones) {
    tipo_transformacion = 0;
    // Both tests come before the file is opened: one bounds the depth of nested maps, the other
    // stops a file that leads back to itself through its sub-maps or layers.
    if (profundidad_ >= kProfundidadMaxima || TEnLectura::Contiene(fichero.c_str())) {
        error = "Map file read within itself: ";
        error << fichero.nom_total();
        return false;
    }
    TFicheroZVK f;
    if (!f.Abre(fichero, TFicheroZVK::kLee | TFicheroZVK::kTexto, &error)) {
        // The map does not keep the bitmap of an earlier read when its file cannot be opened.
        fichero_bitmap.Vacia();
        return false;
    }
    // From here to the decrement of profundidad_ there must be no early return, or the depth would
    // stay one too high. The list entry needs no such care, as its destructor removes it.
    TEnLectura guarda(fichero.c_str());
    ++profundidad_;
    SetNombre(fichero);
    DString primera;
    f.get_linea(primera);
    primera.Elimina_Caracteres_Todos("\r\n");
    bool ok;
    // The first line decides the form. Anything but the exact header is taken as the plain form,
    // whose first line is the bitmap name.
    if (primera == kCabeceraIMP) {
        bool usable = true;
        // A file whose lines were read but whose projection or datum stayed unusable counts as a
        // failed read.
        ok = Lee_IMP2(fichero, f, error, usable, solo_cabecera, opciones) && usable;
    } else {
        ok = Lee_IMP_Plano(fichero, f, primera, error);
    }
    --profundidad_;
    return ok;
}

bool TMapa::Lee_IMP_Plano(const TStringNomFitx& /*fichero*/, TFicheroZVK& f, const DString& primera, DString& error) {
    if (primera.IsEmpty()) {
        error = kSinImagen;
        Warning_Orvandal(11001, "Chart Error. Emty name", 0);
        return false;
    }
    fichero_bitmap = TStringNomFitx(primera.c_str());
    std::vector<DString> l;
    // The line reader skips blank lines, so an empty line here means the end of the file.
    for (;;) {
        DString linea;
        f.get_linea(linea);
        linea.Elimina_Caracteres_Todos("\r\n");
        if (linea.IsEmpty()) break;
        l.push_back(linea);
    }
    f.Cierra();
    auto linea = [&](size_t n) -> const DString* { return n >= 2 && n - 2 < l.size() ? &l[n - 2] : nullptr; };
    auto entero = [&](size_t n) { return linea(n) ? linea(n)->atoi() : 0; };
    puntos.assign(2, TPuntoCalibracion());
    auto pon = [](TPuntoCalibracion& p, double px, double py, double e, double n, const DString& zona) {
        p.pixel_x = float(px);
        p.pixel_y = float(py);
        p.coord = TPuntoCoordE();
        p.coord.kind = kTipoUTM;
        p.coord.x = e;
        p.coord.y = n;
        Lee_Zona(zona, p.coord.zone, p.coord.band);
    };
    const DString zona0 = linea(13) ? *linea(13) : DString();
    const DString zona1 = linea(16) ? *linea(16) : zona0;
    pon(puntos[0], entero(2), entero(3), entero(4), entero(5), zona0);
    pon(puntos[1], entero(6), entero(7), entero(8), entero(9), zona1);
    // Missing size lines leave the map's present width and height alone.
    if (linea(11)) ancho = entero(11);
    if (linea(12)) alto = entero(12);
    if (!linea(14)) {
        error = IdiomaGPS().gps[kTextoDatumDesconocido];
        return false;
    }
    const int d = entero(14);
    if (!DatumExiste(d)) {
        error = IdiomaGPS().gps[kTextoDatumDesconocido];
        error << " " << d;
        return false;
    }
    DString e;
    // A missing or unreadable projection falls back to UTM, the system the points of this form are
    // given in.
    if (!linea(15) || !proyeccion.Lee_IMP(*linea(15), e)) proyeccion.Crea_Por_Id(kProyUTM);
    if (!zona0.IsEmpty()) {
        // SetZona gets two raw bytes, the zone as a number and then the band letter, not text:
        // "31T" becomes the byte 31 followed by T. It is called after the projection has been
        // chosen, since it sets the zone on that projection.
        char z[2];
        uint8_t n;
        Lee_Zona(zona0, n, z[1]);
        z[0] = char(n);
        proyeccion.SetZona(z);
    }
    const int version = entero(17);
    if (version > 2) {
        error << "m1 " << IdiomaGPS().gps[kTextoVersionRequerida];
        return false;
    }
    size_t siguiente = 18;
    if (version >= 1 && linea(18)) {
        const int n = std::clamp(entero(18), 0, kPuntosBinarioMaximo);
        siguiente = 19;
        std::vector<TPuntoCalibracion> leidos;
        for (int i = 0; i < n && linea(siguiente + 4); ++i, siguiente += 5) {
            TPuntoCalibracion p;
            pon(p, entero(siguiente), entero(siguiente + 1), entero(siguiente + 2), entero(siguiente + 3),
                *linea(siguiente + 4));
            leidos.push_back(p);
        }
        // The full list replaces the two points of the head only when it can calibrate a map by
        // itself.
        if (leidos.size() >= 2) puntos = leidos;
    }
    if (version >= 2 && linea(siguiente)) bits_por_pixel = entero(siguiente);
    // Stored only after the returns above, so a file refused there leaves the old datum in place.
    datum = d;
    return Verifica_Calibracion(error);
}

bool TMapa::Lee_IMP2(const TStringNomFitx& fichero, TFicheroZVK& f, DString& error, bool& proyeccion_usable,
                     bool solo_cabecera, const char* opciones) {
    int n = 0;
    // -1 marks that no datum has been read yet. If the lines fail before one appears, the old
    // index is put back.
    const int datum_antes = datum;
    datum = -1;
    if (!Lee_IMP2_Lineas(fichero, f, error, proyeccion_usable, solo_cabecera, opciones, n)) {
        if (datum == -1) datum = datum_antes;
        return false;
    }
    // A map needs something to show: an image, a vector map, or sub-maps brought in by "File" or a
    // layers block.
    if (fichero_bitmap.strlen() == 0 && fichero_vectorial.strlen() == 0 && !hijos) {
        error = kSinImagen;
        Warning_Orvandal(11002, "Chart Error. Emty name or empty vector name with no submap", 0);
        return false;
    }
    // Remembers that the points came as projected values, so that Escribe_IMP can write them with
    // "Coordinates=-1" again.
    modo_coordenadas = n == -1 ? 1 : 0;
    // An unreadable projection or datum is not final: Lee_PRJ gets a chance to supply it. If that
    // fails too, the flag stays false and Lee_IMP rejects the map.
    if (!proyeccion_usable) {
        DString e;
        if (Lee_PRJ(fichero, e)) proyeccion_usable = true;
    }
    if (proyeccion_usable) {
        // A map with a vector file needs no calibration from points, so it skips that step and the
        // border conversion below.
        if (fichero_vectorial.strlen() > 0) return true;
        if (!Finaliza_Calibracion(error)) {
            if (fichero_bitmap.strlen() == 0 && fichero_vectorial.strlen() == 0) {
                error = kSinImagen;
                Warning_Orvandal(11003, "Chart Error. Emty name or empty vector name", 0);
            }
            return false;
        }
    }
    // A border given in degrees is turned into pixels for the image. The matrix is computed first
    // because the conversion depends on the calibration.
    if (!borde_coords.puntos.empty()) {
        borde_coords.Calcula_Rect();
        Calcula_Matriz();
        Borde_Pixels_Desde_Coords();
    }
    borde_coords.puntos.shrink_to_fit();
    return true;
}

bool TMapa::Lee_IMP2_Lineas(const TStringNomFitx& fichero, TFicheroZVK& f, DString& error, bool& proyeccion_usable,
                            bool solo_cabecera, const char* opciones, int& n) {
    proyeccion_usable = true;
    borde_pixels.clear();
    TSeccion seccion = TSeccion::kFuera;
    // Counts the points read so far. It is also the slot for the next one, whatever number its key
    // carries.
    size_t punto = 0;
    for (;;) {
        DString linea;
        f.get_linea(linea);
        linea.Elimina_Caracteres_Todos("\r\n");
        if (linea.IsEmpty()) break;
        // Closing tags such as "</Header>" also arrive here. They match no opening tag, pass
        // through Lee_IMP2_Bloque without effect and set the section back to outside.
        if (linea[0] == '<') {
            if (linea == "<Header>")
                seccion = TSeccion::kHeader;
            else if (linea == "<Map>")
                seccion = TSeccion::kMap;
            else if (linea == "<Calibration>")
                seccion = TSeccion::kCalibration;
            else if (linea == "<MainPolygonBitmap>")
                seccion = TSeccion::kBordePixels;
            else if (linea == "<MainPolygonCoords>")
                seccion = TSeccion::kBordeCoords;
            else {
                // A block read whole here, or a section of no interest: the keys that follow are outside.
                if (!Lee_IMP2_Bloque(f, linea, error, solo_cabecera, opciones)) return false;
                seccion = TSeccion::kFuera;
            }
            continue;
        }
        const int igual = linea.strchr('=');
        // A line without an equals sign is passed over, not treated as an error.
        if (igual < 0) continue;
        DString clave = linea.SubString(0, igual);
        clave.Saca_EspaciosTabs_AntesDespues();
        DString valor = linea.SubString(igual + 1);
        valor.Saca_EspaciosTabs_AntesDespues();
        bool ok = true;
        switch (seccion) {
        case TSeccion::kFuera:
            if (clave == "File") {
                DString e;
                // The sub-map is read into this same object through Lee, with its path taken
                // relative to the file that names it.
                if (!Lee(Junto_A(fichero, valor.c_str()), e, nullptr)) {
                    error = "Error reading submap: ";
                    error << e;
                    return false;
                }
            }
            break;
        case TSeccion::kHeader:
            ok = Lee_IMP2_Header(clave, valor, error, proyeccion_usable, n);
            break;
        case TSeccion::kMap:
            Lee_IMP2_Map(clave, valor);
            break;
        case TSeccion::kCalibration:
            ok = Lee_IMP2_Calibracion(clave, valor, n, punto, error);
            break;
        case TSeccion::kBordePixels:
            Lee_IMP2_Borde_Pixels(clave, valor);
            break;
        case TSeccion::kBordeCoords:
            ok = Lee_IMP2_Borde_Coords(clave, valor, error);
            break;
        }
        if (!ok) return false;
    }
    // Drops points left from an earlier read: if the map held 4 and the file gave 3, the fourth
    // goes. With fewer than two read, the list keeps its length.
    if (punto >= 2 && punto < puntos.size()) puntos.resize(punto);
    return true;
}

// A block of an IMP2 file that is read whole (layers, tile description, HiperMap layers, properties); false with
// the error for a block that fails or that the file may not hold. Other sections are passed over.
bool TMapa::Lee_IMP2_Bloque(TFicheroZVK& f, const DString& linea, DString& error, bool solo_cabecera,
                            const char* opciones) {
    if (linea == "<ContextMenu>") {
        error = "Err: <ContextMenu>";
        return false;
    }
    if (linea == "<Layers>") {
        // The layer styles belong to the vector map; without one they cannot be read.
        if (!Crea_Vectorial()) return false;
        if (!Lee_Bloque_Capas(f)) return false;
        return true;
    }
    if (linea == "<BitmapData>") {
        TItemXML nodo;
        if (!Lee_Elemento_XML(f, linea, nodo, error)) return false;
        const TItemXML* unico = nullptr;
        // The element is only a wrapper; its single child is the tile description itself, so none
        // or several cannot be interpreted.
        if (Elementos_Hijos(nodo, &unico) != 1) {
            error = "Error, <BitmapData> elements is not 1";
            return false;
        }
        auto d = std::make_unique<TItemXML>();
        // The child belongs to nodo, which is destroyed on return, so the map keeps a copy of its
        // own.
        unico->Copia(*d);
        descripcion_tiles = std::move(d);
        // The parsed description takes the place of its text form; keeping both could leave two
        // that differ.
        texto_tiles = "";
        return true;
    }
    if (linea == "<HiperMapLayers>") {
        TItemXML nodo;
        if (!Lee_Elemento_XML(f, linea, nodo, error)) return false;
        if (!Lee_Capas_HiperMap(nodo, solo_cabecera, opciones, error)) return false;
        return true;
    }
    if (linea == "<Properties>") {
        // The section is the root element of the map's own property definitions.
        f.Unget("\n");
        // Pushed back after the newline so that it is read first, as in Lee_Elemento_XML.
        f.Unget(linea.c_str());
        auto definiciones = std::make_unique<TCamposXML>();
        if (!definiciones->Lee_Properties(f, error)) return false;
        // Handed over only after a full read, so a faulty block leaves the map's earlier
        // definitions as they were.
        propiedades = std::move(definiciones);
        return true;
    }
    return true;
}

// One key of the <Header> section; false with the error when the key makes the file unreadable.
bool TMapa::Lee_IMP2_Header(const DString& clave, const DString& valor, DString& error, bool& proyeccion_usable,
                            int& n) {
    if (clave == "Projection") {
        DString e;
        if (!proyeccion.Lee_IMP(valor, e)) {
            // When the whole value is not understood, the part after the first comma is tried as
            // an ECW projection name.
            const int coma = valor.strchr(',');
            DString nombre = coma > 0 ? valor.SubString(coma + 1) : DString();
            if (!(coma > 0 && proyeccion.Lee_ECW(nombre, e)) && hijos) proyeccion_usable = false;
        }
    } else if (clave == "Datum") {
        const int d = DatumIndicePorNombre(valor.c_str());
        if (d < 0) {
            error = IdiomaGPS().gps[kTextoDatumDesconocido];
            error << valor;
            // An unknown datum does not stop the reading. It only marks the projection unusable,
            // and Lee_IMP2 can still turn to Lee_PRJ after the last line.
            proyeccion_usable = false;
        } else {
            datum = d;
        }
    } else if (clave == "ProjectionToView") {
        if (!proyeccion_vista) proyeccion_vista = std::make_unique<TProyeccion>();
        DString e;
        if (!proyeccion_vista->Lee_IMP(valor, e)) {
            // The half-read view projection is removed before failing, so the map is not left with
            // one that cannot be used.
            proyeccion_vista.reset();
            error = e;
            return false;
        }
    } else if (clave == "Coordinates") {
        // The calibration lines are interpreted by this value as they are read, so the key has to
        // stand before them in the file; without it, zone, easting and northing are assumed.
        n = valor.atoi();
    } else if (clave == "MaxZoomLevel") {
        zoom_maximo = float(valor.atof());
    } else if (clave == "MinZoomLevel") {
        zoom_minimo = float(valor.atof());
    } else if (clave == "MapScale") {
        escala_mapa = float(valor.atoi());
    } else if (clave == "ReqVersion") {
        const double v = valor.atof();
        // Turns "3.0" into 300.01 and then 300, which passes, while "3.25" gives 325 and is
        // refused. The small addition stops a product such as 114.99999 from being cut to 114. The
        // clamp keeps the cast to int in range, and a non-finite value counts as a version too
        // high to accept.
        const double requerida = std::isfinite(v) ? std::clamp((v + 0.0001) * 100.0, -1e9, 1e9) : 1e9;
        if (kVersionPrograma < int(requerida)) {
            error << "m2 " << IdiomaGPS().gps[kTextoVersionRequerida];
            return false;
        }
    } else if (clave == "Type") {
        tipo = valor.atoi();
    } else if (clave == "Name") {
        titulo = valor;
    } else if (clave == "Description") {
        descripcion = valor;
    }
    return true;
}

// One key of the <Map> section.
void TMapa::Lee_IMP2_Map(const DString& clave, const DString& valor) {
    // Unknown keys are ignored. The width and height should come before the pixel border, which is
    // compared with them as it is read. Angles are given in degrees and kept in radians; the
    // orientation range is halved as well, so 90 is stored as 45 degrees, about 0.785.
    if (clave == "Bitmap")
        fichero_bitmap = TStringNomFitx(valor.c_str());
    else if (clave == "BitmapWidth")
        ancho = valor.atoi();
    else if (clave == "BitmapHeight")
        alto = valor.atoi();
    else if (clave == "BitsPerPixel")
        bits_por_pixel = valor.atoi();
    else if (clave == "MemoryUse")
        memoria_uso = valor.atoi();
    else if (clave == "Remote")
        remoto = valor.atoi() != 0 ? 1 : 0;
    else if (clave == "VectorMap")
        fichero_vectorial = TStringNomFitx(valor.c_str());
    else if (clave == "TransparentColor")
        color_transparente = valor.atoi();
    else if (clave == "TolTransparentColor")
        tolerancia_transparente = uint8_t(valor.atoi());
    else if (clave == "ReloadTime")
        tiempo_recarga = valor.atoi();
    else if (clave == "Orientation")
        orientacion = float(valor.atof() * M_PI / 180.0);
    else if (clave == "OrientationRange")
        orientacion_rango = float(valor.atof() * M_PI / 360.0);
}

// One key of the <Calibration> section: the offset or a calibration point (the next of punto).
bool TMapa::Lee_IMP2_Calibracion(const DString& clave, const DString& valor, int n, size_t& punto, DString& error) {
    if (clave == "Offset") {
        const std::vector<DString> c = Campos(valor);
        // An offset with fewer than two values is skipped, leaving the present one, whereas a
        // short calibration point below fails the file.
        if (c.size() >= 2) {
            offset_x = c[0].atof();
            offset_y = c[1].atof();
        }
    } else if (clave[0] == 'P') {
        const std::vector<DString> c = Campos(valor);
        // Pixel x and y, the zone or "A", then two coordinates: five parts, even where the zone
        // has no meaning.
        if (c.size() < 5) {
            error = "Error reading calibration point IMP2";
            return false;
        }
        // Slots from an earlier read are reused, but p starts fresh and replaces the whole slot,
        // so no old values are mixed in.
        if (punto >= puntos.size()) puntos.resize(punto + 1);
        TPuntoCalibracion p;
        p.pixel_x = float(c[0].atof());
        p.pixel_y = float(c[1].atof());
        const double x = c[3].atof(), y = c[4].atof();
        // The "Coordinates" value decides where the pair goes: projected values as they stand,
        // degrees, or easting and northing with the zone of the third part.
        if (n == -1) {
            p.proy_x = x;
            p.proy_y = y;
        } else if (n == 1) {
            p.coord.kind = kTipoGrados;
            p.coord.x = x;
            p.coord.y = y;
        } else {
            p.coord.kind = kTipoUTM;
            p.coord.x = x;
            p.coord.y = y;
            Lee_Zona(c[2], p.coord.zone, p.coord.band);
        }
        puntos[punto++] = p;
    }
    return true;
}

// One point of the <MainPolygonBitmap> section.
void TMapa::Lee_IMP2_Borde_Pixels(const DString& clave, const DString& valor) {
    if (clave[0] == 'M') {
        const std::vector<DString> c = Campos(valor);
        if (c.size() < 2) return;
        const double x = c[0].atof(), y = c[1].atof();
        // A vertex that is not a finite number is dropped and the rest of the border is still
        // used.
        if (!std::isfinite(x) || !std::isfinite(y)) return;
        borde_pixels.emplace_back(x, y);
        // Marks a border that does more than repeat the image corners, which Incre_Extremos needs
        // to know. On a 1000 by 800 image, (0,0) and (1000,800) leave the flag alone, while
        // (500,400) sets it.
        if ((x > 1 && x < ancho - 1) || (y > 1 && y < alto - 1)) borde_dentro = 1;
    }
}

// One point of the <MainPolygonCoords> section, in degrees of the map's datum.
bool TMapa::Lee_IMP2_Borde_Coords(const DString& clave, const DString& valor, DString& error) {
    if (clave[0] == 'M') {
        const std::vector<DString> c = Campos(valor);
        if (c.size() < 2) return true;
        TPuntoReal r;
        r.x = c[0].atof();
        r.y = c[1].atof();
        // Written as a negated comparison so that NaN, for which every comparison is false, is
        // refused too.
        if (!(std::fabs(r.x) <= 360.0) || !(std::fabs(r.y) <= 360.0)) {
            error = "Wrong coordinates in <MainPolygonCoords>";
            return false;
        }
        DString e;
        // The file gives degrees in the map's datum, while the border is kept under index -1;
        // Escribe_IMP applies the reverse change. The datum must therefore be known before this
        // section is read.
        Transforma_Grados_Datum(r, datum, -1, e);
        TPuntoCoord pc;
        pc.De_Doubles(r.x, r.y);
        if (pc.Rellenado()) borde_coords.puntos.push_back(pc);
    }
    return true;
}

bool TMapa::Escribe_IMP(TFicheroZVK& f, DString& /*error*/) {
    const TStringNomFitx destino = Nombre();
    DString t;
    // The whole file is first built in t and written by one call at the end, so there is a single
    // result to check.
    auto linea = [&](const DString& l) { t << l << "\r\n"; };
    linea(kCabeceraIMP);
    linea("<Header>");
    linea(DString("Version=") << kVersionIMP);
    linea(DString("VerOrvandal=") << kVersionOrvandal);
    DString def;
    proyeccion.Guarda_Definicion(def);
    linea(DString("Projection=") << def);
    if (proyeccion_vista) {
        DString v;
        proyeccion_vista->Guarda_Definicion(v);
        linea(DString("ProjectionToView=") << v);
    }
    // The first point speaks for all: its kind sets the "Coordinates" value, and the others are
    // converted to match when they are written.
    const bool geografico = !puntos.empty() && puntos[0].coord.kind == kTipoGrados;
    // Gives -1 for degree points that were read as projected values, 1 for other degree points,
    // and 0 for zone, easting and northing.
    const int n = geografico ? (modo_coordenadas == 1 ? -1 : 1) : 0;
    linea(DString("Coordinates=") << n);
    DString nombre_datum;
    ListaDatums().Nombre(nombre_datum, datum);
    linea(DString("Datum=") << nombre_datum);
    // If either limit is set, both are written.
    if (zoom_maximo > -0.5f || zoom_minimo > -0.5f) {
        linea(DString("MaxZoomLevel=") << Num(zoom_maximo, 3));
        linea(DString("MinZoomLevel=") << Num(zoom_minimo, 3));
    }
    if (!titulo.IsEmpty()) linea(DString("Name=") << titulo);
    if (!descripcion.IsEmpty()) linea(DString("Description=") << descripcion);
    linea("</Header>");
    if (NumHijos() == 0) {
        linea("<Map>");
        if (fichero_bitmap.strlen() > 0) {
            // The stored name itself becomes relative, not just the written text. It is relative
            // to Nombre(), which Guarda_IMP has already set to the target file, and Ruta_Relativa
            // later resolves it from there.
            fichero_bitmap = Relativo(fichero_bitmap, destino);
            linea(DString("Bitmap=") << fichero_bitmap.c_str());
            linea(DString("BitsPerPixel=") << bits_por_pixel);
        }
        if (fichero_vectorial.strlen() > 0) {
            fichero_vectorial = Relativo(fichero_vectorial, destino);
            linea(DString("VectorMap=") << fichero_vectorial.c_str());
        }
        linea(DString("BitmapWidth=") << ancho);
        linea(DString("BitmapHeight=") << alto);
        if (color_transparente != -1) {
            linea(DString("TransparentColor=") << color_transparente);
            linea(DString("TolTransparentColor=") << int(tolerancia_transparente));
        }
        // The time is written in whole units, and values up to 1 are left out.
        if (tiempo_recarga > 1.0) linea(DString("ReloadTime=") << int(tiempo_recarga));
        Calcula_Tipo();
        linea(DString("Type=") << tipo);
        linea("</Map>");
        if (fichero_bitmap.strlen() > 0 || fichero_vectorial.strlen() > 0) {
            linea("<Calibration>");
            for (size_t i = 0; i < puntos.size(); ++i) {
                const TPuntoCalibracion& p = puntos[i];
                DString l("P");
                l << int(i) << "=" << Num(p.pixel_x, 8) << "," << Num(p.pixel_y, 8) << ",";
                if (n == -1) {
                    l << "A," << Num(p.proy_x, 8) << "," << Num(p.proy_y, 8);
                } else if (n == 1) {
                    TPuntoReal r;
                    // A point that cannot be converted is written as 0,0, so the number of points
                    // stays the same.
                    if (!p.coord.A_PuntoReal(r, datum)) r.x = r.y = 0.0;
                    l << "A," << Num(r.x, 8) << "," << Num(r.y, 8);
                } else {
                    TPuntoUTM u;
                    // A point already held as easting and northing is written as it stands,
                    // avoiding a conversion that could shift it.
                    if (p.coord.kind == kTipoUTM) {
                        u.easting = p.coord.x;
                        u.northing = p.coord.y;
                        u.zone = p.coord.zone;
                        u.band = p.coord.band;
                    } else if (!p.coord.A_PuntoUTM(u, datum)) {
                        u = TPuntoUTM();
                    }
                    // With neither zone nor band the part stays empty, but its commas are written,
                    // so the coordinates keep their places.
                    if (u.zone != 0 || u.band != 0) {
                        char z[8];
                        // Padded to two digits because Lee_Zona looks for the band in the third
                        // character: zone 5 with band T becomes "05T".
                        std::snprintf(z, sizeof z, "%02d", int(u.zone));
                        l << z;
                        if (u.band) l << u.band;
                    }
                    l << "," << Num(u.easting, 8) << "," << Num(u.northing, 8);
                }
                linea(l);
            }
            if (std::fabs(offset_x) > 1e-6 || std::fabs(offset_y) > 1e-6)
                linea(DString("Offset=") << Num(offset_x, 8) << "," << Num(offset_y, 8));
            linea("</Calibration>");
        }
        // One border is written, not both. The pixel form is preferred for an image, while a map
        // with a vector file uses degrees.
        if (!borde_pixels.empty() && fichero_vectorial.strlen() == 0) {
            linea("<MainPolygonBitmap>");
            for (size_t j = 0; j < borde_pixels.size(); ++j)
                linea(DString("M") << int(j) << "=" << Num(borde_pixels[j].x, 8) << "," << Num(borde_pixels[j].y, 8));
            linea("</MainPolygonBitmap>");
        } else if (!borde_coords.puntos.empty()) {
            linea("<MainPolygonCoords>");
            for (size_t j = 0; j < borde_coords.puntos.size(); ++j) {
                const TPuntoCoord& c = borde_coords.puntos[j];
                // Unfilled vertices are left out, which leaves gaps in the M numbers; the reader
                // takes the vertices in file order and ignores the numbers.
                if (!c.Rellenado()) continue;
                TPuntoReal r;
                r.x = c.Longitud();
                r.y = c.Latitud();
                DString e;
                // Back from index -1 to the map's datum, the reverse of Lee_IMP2_Borde_Coords.
                Transforma_Grados_Datum(r, -1, datum, e);
                linea(DString("M") << int(j) << "=" << Num(r.x, 7) << "," << Num(r.y, 7));
            }
            linea("</MainPolygonCoords>");
        }
    }
    const bool ok = f.GuardaBytes(t.c_str(), t.strlen());
    // The map is reported as saved only once its bytes have been accepted.
    if (ok) TeGuarde();
    return ok;
}

bool TMapa::Guarda_IMP(const TStringNomFitx& fichero, DString& error) {
    if (!fichero.es_extension("IMP")) {
        error = IdiomaGPS().mapas[kTextoExtensionGuardar];
        return false;
    }
    // Es_Mundo converts the image corners to coordinates, so the matrix is brought up to date
    // before it.
    Calcula_Matriz();
    Es_Mundo();
    // Through a temporary copy: the old file stays whole until the new one is written and closed.
    TFicheroZVK f;
    if (!f.Abre(fichero, TFicheroZVK::kEscribe | TFicheroZVK::kTexto | TFicheroZVK::kTemporal | TFicheroZVK::kSinBOM,
                &error))
        return false;
    const TStringNomFitx anterior = Nombre();
    // Set before writing because Escribe_IMP takes Nombre() as the target when it shortens the
    // file paths.
    SetNombre(fichero);
    const bool escrito = Escribe_IMP(f, error);
    // The file is closed after a failed write too, and CierraEx is told whether the writing
    // succeeded. A failure in closing counts as a failed save.
    const bool cerrado = f.CierraEx(escrito, &error);
    if (!escrito || !cerrado) {
        // A more precise message from the file layer is kept; the general one only fills a gap.
        if (error.IsEmpty()) error << "Error writing " << fichero.nom_total();
        SetNombre(anterior);
        return false;
    }
    return true;
}

// ---- Binary map record ----

bool TMapa::Guarda_IMP_Binario(TFicheroZVK& f, int32_t version) {
    // The record carries no field names, so the order and width of everything written here must
    // match Lee_IMP_Binario exactly. The type is worked out first because it is one of the fields.
    Calcula_Tipo();
    // One flag covers the whole record: it sets the form of all the points and is also passed to
    // the border stream. The first point decides it, as in the text form.
    const int32_t k = !puntos.empty() && puntos[0].coord.kind == kTipoGrados ? 1 : 0;
    DString nombre_datum, def;
    ListaDatums().Nombre(nombre_datum, datum);
    proyeccion.Guarda_Definicion(def);
    f << int(version) << int(ancho) << int(alto) << nombre_datum << def << int(k) << bool(bandera_vectorial != 0);
    if (borde_coords.puntos.empty()) {
        f << int(0);
    } else {
        f << int(1);
        borde_coords.Graba_Stream(f, k != 0);
    }
    // The image and vector file names inside the home through its folder macro: the record moves with the home.
    const std::string casa = TCarpetasConocidas::Ret_Path_AppData().c_str();
    f << int(bits_por_pixel) << DString(carpetas_casa::ParaFichero(fichero_bitmap.c_str(), casa).c_str())
      << DString(carpetas_casa::ParaFichero(fichero_vectorial.c_str(), casa).c_str()) << bool(remoto != 0) << int(tipo);
    f << int(NumHijos());
    // Each child is a complete record of the same version, nested between the count and this map's
    // own points.
    for (int i = 0; i < NumHijos(); ++i)
        if (TMapa* h = Hijo(i)) h->Guarda_IMP_Binario(f, version);
    f << int(puntos.size());
    for (const TPuntoCalibracion& p : puntos) {
        f << double(p.pixel_x) << double(p.pixel_y);
        if (k) {
            TPuntoReal r;
            DString e;
            // A failed conversion still writes two numbers, since leaving them out would shift all
            // the fields after them. Degrees go in under index -1, and the reader brings them back
            // to the map's datum.
            if (!p.coord.A_PuntoReal(r, datum))
                r.x = r.y = 0.0;
            else
                Transforma_Grados_Datum(r, datum, -1, e);
            f << r.x << r.y;
        } else {
            TPuntoUTM u;
            if (p.coord.kind == kTipoUTM) {
                u.easting = p.coord.x;
                u.northing = p.coord.y;
                u.zone = p.coord.zone;
            } else if (!p.coord.A_PuntoUTM(u, -1)) {
                u = TPuntoUTM();
            }
            // The band letter is not stored; the reader derives one from the northing.
            f << u.easting << u.northing << int(u.zone);
        }
    }
    DString tiles = texto_tiles;
    // The parsed description wins over the stored text, because a text file read fills the former
    // and empties the latter.
    if (descripcion_tiles) {
        tiles = "";
        TParserXML().Guarda_String(tiles, *descripcion_tiles);
    }
    // The fields later versions added; the map index always writes the last version.
    if (version > 9) f << tiles;
    if (version > 10) f << int(0);
    if (version > 11) f << int(0);
    if (version > 12) f << bool(es_mundo != 0);
    return true;
}

namespace {

// Reads the fields of a binary map record, each only when the record still holds its bytes; the
// first short read makes every later one fail (and leave its value as it was).
class TLectorRegistro {
public:
    explicit TLectorRegistro(TFicheroZVK& f) : f(f) {}
    bool Roto() const { return roto; }
    template <class T> TLectorRegistro& operator>>(T& v) {
        uint8_t b[sizeof(T)];
        // On a short read v keeps its value, so callers give their variables a default before
        // reading.
        if (!Bytes(b, sizeof(T))) return *this;
        std::memcpy(&v, b, sizeof(T)); // the record is little-endian, as the machine is
        return *this;
    }
    // Needs its own overload: copying an arbitrary byte into a bool is undefined in C++, so
    // anything but 0 is turned into true here.
    TLectorRegistro& operator>>(bool& v) {
        uint8_t b = 0;
        if (Bytes(&b, 1)) v = b != 0;
        return *this;
    }
    TLectorRegistro& operator>>(DString& v) {
        // The width of the length prefix is a property of the open file: 1 or 4 bytes where it
        // says so, otherwise 2.
        const int ancho = (f.ancho_longitud == 1 || f.ancho_longitud == 4) ? f.ancho_longitud : 2;
        uint8_t b[4] = {0, 0, 0, 0};
        if (!Bytes(b, ancho)) return *this;
        // The prefix is put together low byte first; bytes 5 and 1 in the two-byte form give 261.
        // The four-byte form goes through int32_t, so a huge value turns negative and is refused
        // below.
        const int64_t len = ancho == 1   ? b[0]
                            : ancho == 2 ? int64_t(b[0] | (b[1] << 8))
                                         : int64_t(int32_t(b[0] | (b[1] << 8) | (b[2] << 16) | (uint32_t(b[3]) << 24)));
        // The text and its closing zero, which the rest of the record must hold.
        if (len < 0 || len + 1 > int64_t(f.FileSize()) - f.PosActual64()) {
            roto = true;
            return *this;
        }
        // The length has been checked against the bytes left in the file, so a damaged prefix
        // cannot cause an oversized allocation.
        std::string t(size_t(len) + 1, '\0');
        if (!Bytes(t.data(), int32_t(len + 1))) return *this;
        t.resize(size_t(len));
        // Assigned as a C string, so the text ends at the first zero byte even if the stated
        // length goes further.
        v = t.c_str();
        return *this;
    }

private:
    bool Bytes(void* b, int32_t n) {
        // Once one read has failed, nothing more is taken from the file. A caller can therefore
        // read several fields in a row and check once.
        if (roto) return false;
        // The remaining size is compared before reading, so a field that does not fit is refused
        // without being read in part.
        if (int64_t(f.FileSize()) - f.PosActual64() < n || !f.LeeBytes(b, n)) roto = true;
        return !roto;
    }

    TFicheroZVK& f;
    bool roto = false;
};

} // namespace

// Reads a record in the order Guarda_IMP_Binario wrote it, calling itself for children on the same
// open file, which stands at the next record when a child returns. A false result can leave the
// map partly filled, since the fields are stored group by group.
bool TMapa::Lee_IMP_Binario(TFicheroZVK& fichero, DString& error) {
    TLectorRegistro f(fichero);
    // Checked after each group of fields and before their values are used; it sets the error text
    // itself.
    const auto corto = [&]() {
        if (!f.Roto()) return false;
        error = "Error in Lee_IMP_Binario: record cut short";
        return true;
    };
    int version = 0;
    f >> version;
    if (corto()) return false;
    // An older record is refused without a message, unlike a newer one.
    if (version < kVersionBinarioMinima) return false;
    if (version > kVersionBinario) {
        error = "Version Error ";
        error << version;
        return false;
    }
    int w = 0, h = 0, k = 0;
    DString nombre_datum, def;
    bool vect = false;
    f >> w >> h >> nombre_datum >> def >> k >> vect;
    if (corto()) return false;
    const int d = DatumIndicePorNombre(nombre_datum.c_str());
    if (d < 0) {
        error = IdiomaGPS().gps[kTextoDatumDesconocido];
        error << nombre_datum;
        return false;
    }
    // Read into a local first, so an unknown datum or a bad projection returns before the members
    // below are touched. An empty definition is accepted and gives a default projection.
    TProyeccion p;
    if (!def.IsEmpty() && !p.Lee_IMP(def, error)) return false;
    ancho = w;
    alto = h;
    datum = d;
    proyeccion = p;
    bandera_vectorial = vect ? 1 : 0;
    borde_coords.puntos.clear();
    int borde = 0;
    f >> borde;
    if (corto()) return false;
    // Only 0 and 1 are valid here: no border, or a border stream. Any other value suggests that
    // reading has lost its place, so the record is refused.
    if (borde == 1) {
        if (!borde_coords.Lee_Stream(fichero, k != 0) || corto()) {
            if (error.IsEmpty()) error = "Error in Lee_IMP_Binario zona_util";
            return false;
        }
    } else if (borde != 0) {
        error = "Error in Lee_IMP_Binario zona_util";
        return false;
    }
    int bits = 0, tipo_leido = 0, n_hijos = 0;
    DString bitmap, vectorial_leido;
    bool rem = false;
    f >> bits >> bitmap >> vectorial_leido >> rem >> tipo_leido >> n_hijos;
    if (corto()) return false;
    bits_por_pixel = bits;
    // Names inside the home come through its folder macro; a name into another home (a copied or moved one)
    // is read in this one, as the index reads the map's own path.
    const std::string casa = TCarpetasConocidas::Ret_Path_AppData().c_str();
    bool mapeado = false;
    fichero_bitmap = TStringNomFitx(carpetas_casa::DesdeFichero(bitmap.c_str(), casa, mapeado).c_str());
    fichero_vectorial = TStringNomFitx(carpetas_casa::DesdeFichero(vectorial_leido.c_str(), casa, mapeado).c_str());
    remoto = rem ? 1 : 0;
    tipo = tipo_leido;
    // Old children go before new ones are read. With a count of 0 the pointer stays null, and that
    // matters because Es_Vacio and Nom__Elemento take a non-null one as a map with sub-maps.
    hijos.reset();
    // The count is limited before the loop, and the depth test stops records nested too deeply
    // from recursing further.
    if (n_hijos < 0 || n_hijos > kHijosBinarioMaximo || (n_hijos > 0 && profundidad_ >= kProfundidadMaxima)) {
        error = "Error in Lee_IMP_Binario: child maps";
        return false;
    }
    for (int i = 0; i < n_hijos; ++i) {
        auto m = std::make_unique<TMapa>(this);
        // The child carries its own depth, one more than its parent's, for the test above to work
        // on the next level.
        m->profundidad_ = profundidad_ + 1;
        if (!m->Lee_IMP_Binario(fichero, error)) return false;
        Hijos().mapas.push_back(std::move(m));
    }
    int n = 0;
    f >> n;
    if (corto()) return false;
    // Tested before the vector is sized, so a damaged count cannot request a huge list.
    if (n < 0 || n > kPuntosBinarioMaximo) return false;
    std::vector<TPuntoCalibracion> leidos(size_t(std::max(n, 0)));
    for (TPuntoCalibracion& q : leidos) {
        double px = 0, py = 0, x = 0, y = 0;
        f >> px >> py >> x >> y;
        q.pixel_x = float(px);
        q.pixel_y = float(py);
        if (k) {
            q.coord.kind = kTipoGrados;
            TPuntoReal r;
            r.x = x;
            r.y = y;
            DString e;
            // Degrees are stored under index -1 and changed to the map's datum; if that fails,
            // they are kept as read.
            if (Transforma_Grados_Datum(r, -1, datum, e)) {
                x = r.x;
                y = r.y;
            }
            q.coord.x = x;
            q.coord.y = y;
        } else {
            int zona = 0;
            f >> zona;
            q.coord.kind = kTipoUTM;
            q.coord.x = x;
            q.coord.y = y;
            q.coord.zone = uint8_t(std::clamp(zona, 0, 60));
            // The record holds no band letter, so one is chosen by the sign of the northing: T
            // above zero, C otherwise.
            q.coord.band = y > 0 ? 'T' : 'C';
        }
        // Checked inside the loop, so a record cut short ends at the first incomplete point
        // instead of running through the remaining count.
        if (corto()) return false;
    }
    // The old points are replaced only when the new list is complete.
    puntos = std::move(leidos);
    if (version > 9) {
        f >> texto_tiles;
        // Dropped so that the text just read is the one in force; Guarda_IMP_Binario would
        // otherwise write the old description in its place.
        descripcion_tiles.reset();
    }
    int reservado = 0;
    // Read only to move past them, as a nested record is followed directly by its parent's next
    // fields.
    if (version > 10) f >> reservado;
    if (version > 11) f >> reservado;
    bool mundo = false;
    if (version > 12) f >> mundo;
    // Covers everything since the points, from the tile text to the world flag.
    if (corto()) return false;
    es_mundo = mundo ? 1 : 0;
    return true;
}
