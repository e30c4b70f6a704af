// The elevation model (see elevation_model.h): metadata, geometry, sample reads and interpolation, the
// index record and the colouring filter.
#include "maps/elevation_model.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "base/buffered_file.h"
#include "base/memory_file.h"
#include "base/program_language.h"
#include "geodesy/datums.h"
#include "graphics/image_format.h"
#include "graphics/large_bitmaps.h"
#include "maps/hill_shading.h"
#include "maps/map.h"
#include "maps/map_index.h"
#include "model/fields/field_ids.h"
#include "model/fields/field_lists.h"
#include "model/fields/field_values.h"
#include "settings/config.h"
#include "base/progress_monitor.h"
#include "maps/map_plugins.h"
#include "maps/raster_cache.h"

namespace {

// The metadata text's separator between the grid header and the projection text.
constexpr char kSeparadorMetadatos = '|';
// A line of the projection text that its reader passes over.
constexpr const char* kLineaNeutraPRJ = "Source elevation-model\n";
// The program's own elevation files.
constexpr const char* kExtensionQdem = "QDEM";
// Language text K24 of section "Mapas": a file of a kind that cannot be opened.
constexpr int kTextoTipoDesconocido = 24;
// The datum name of an index record whose datum the table does not know.
constexpr const char* kPrefijoDatumDesconocido = "ErrorDatumUnknown-";

// The cast to unsigned char is needed because toupper is undefined for negative char values.
std::string Mayusculas(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return r;
}

// The result is a view into the same text, so it lives no longer than that text. Stripping the
// carriage return lets lines ending in CR LF parse like the others.
std::string_view Recorta(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// The lines of a text as the text-file reader gives them: trimmed, blank and ";" lines left out.
std::vector<std::string_view> Lineas(std::string_view texto) {
    // The views point into the caller's text, which has to outlive the list.
    std::vector<std::string_view> lineas;
    while (!texto.empty()) {
        const size_t fin = texto.find('\n');
        std::string_view l = Recorta(texto.substr(0, fin));
        texto = fin == std::string_view::npos ? std::string_view() : texto.substr(fin + 1);
        if (l.empty() || l.front() == ';') continue;
        lineas.push_back(l);
    }
    return lineas;
}

// A whole integer ("0x" reads hexadecimal); false for anything else or out of the 32-bit range.
bool LeeEntero(std::string_view s, int64_t& v) {
    // Copied into a string because strtoll needs a terminating zero, which a view does not
    // promise.
    const std::string t(Recorta(s));
    if (t.empty()) return false;
    const bool hex = t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X');
    char* fin = nullptr;
    errno = 0;
    // The base is given outright, so a leading zero does not turn the number octal: "010" reads as
    // ten.
    const long long n = std::strtoll(t.c_str() + (hex ? 2 : 0), &fin, hex ? 16 : 10);
    if (errno != 0 || fin == t.c_str() + (hex ? 2 : 0)) return false;
    if (n < INT32_MIN || n > INT32_MAX) return false;
    v = n;
    return true;
}

// A finite real number.
bool LeeReal(std::string_view s, double& v) {
    const std::string t(Recorta(s));
    if (t.empty()) return false;
    char* fin = nullptr;
    v = std::strtod(t.c_str(), &fin);
    // The finite test refuses "inf", "nan" and numbers too large for a double. By then v has been
    // overwritten, so a caller must not count on its old value after a failure.
    return fin != t.c_str() && std::isfinite(v);
}

} // namespace

// The relief map may be null: the colouring methods test for it and then prepare only the filter.
Tdem::Tdem(TElementoGPS* padre, TMapa* relieve_) : TElementoGPS(OBJ_MODELO_ELEVACION, padre), relieve(relieve_) {
    Inicializa();
}

Tdem::~Tdem() {
    Inicializa();
}

void Tdem::Inicializa() {
    // The reader goes before the filter, since Crea_Relieve hands it a bare pointer to the filter.
    lector_.reset();
    filtro_.reset();
}

// Opens the file with its samples and then builds the colouring anew, even when a filter is left
// from an earlier file.
bool Tdem::Lee(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor) {
    if (!Abre(fichero, error, monitor, false)) return false;
    Crea_Relieve(true, monitor);
    return true;
}

// Options are found anywhere in the text and in either letter case. "/NOBITS" reads the header
// only, which also leaves out the colouring; "/NOFILTER" keeps the samples but makes no colouring.
// Null options count as none.
bool Tdem::LeeEx(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor, bool solo_cabecera,
                 const char* opciones) {
    DString o(opciones ? opciones : "");
    o.Trim();
    const std::string op = Mayusculas(o.c_str());
    if (op.find("/NOBITS") != std::string::npos) solo_cabecera = true;
    if (!Abre(fichero, error, monitor, solo_cabecera)) return false;
    if (op.find("/NOFILTER") == std::string::npos && !solo_cabecera) Crea_Relieve(true, monitor);
    return true;
}

bool Tdem::Lee_Solo_Cabecera(const TStringNomFitx& fichero, DString& error) {
    return Abre(fichero, error, nullptr, true);
}

// The grid's geometry stays usable afterwards, but Muestra then answers -1 and MinMax_Zona false.
// MuestraCruda uses the reader without testing it, so it must not be called in that state.
void Tdem::CloseBits() {
    // Nothing else holds the reader's source, so it goes with the reader.
    lector_.reset();
}

// Shared by the full and the header-only reads. The name is set first, so it changes even when the
// file is then refused.
bool Tdem::Abre(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor, bool solo_cabecera) {
    SetNombre(fichero);
    if (!fichero.es_extension(kExtensionQdem) && !TListaMapasPlugIn::Inst().AceptaFicheroDEMImagen(fichero)) {
        error = IdiomaGPS().mapas[kTextoTipoDesconocido];
        error << " " << fichero.nom_total();
        return false;
    }
    // The old reader is dropped before the new file is tried, so a failure from here on leaves the
    // model without samples.
    lector_.reset();
    auto lector = std::make_unique<TDibIGformat>();
    if (!lector->Lee(fichero, error, monitor, solo_cabecera ? "/OnlyHeader /nocache" : nullptr)) return false;
    DString metadatos;
    TVisorGrandesBitmaps* fuente = lector->Visor();
    // The grid's description travels as extra data of the image, reached through the large-bitmap
    // viewer. An image without a viewer or with empty data is refused, and an error text already
    // present is kept.
    if (fuente == nullptr || !fuente->Lee_Datos_Extra(metadatos, error) || metadatos.IsEmpty()) {
        if (error.IsEmpty()) error = kErrorSinMetadatos;
        return false;
    }
    if (!Abre_Con_Lector(std::move(lector), metadatos, error)) return false;
    // Even a header-only read needs the reader up to this point, because the metadata comes
    // through it.
    if (solo_cabecera) lector_.reset();
    return true;
}

// The reader is installed only once the metadata is accepted. On failure it is destroyed with the
// parameter and the model has none, though some grid fields may already hold values from the
// refused text.
bool Tdem::Abre_Con_Lector(std::unique_ptr<TDibIGformat> lector, const DString& metadatos, DString& error) {
    lector_.reset();
    if (!Lee_Metadatos(metadatos, error)) return false;
    lector_ = std::move(lector);
    return true;
}

// The order of the steps matters: Lee_Cabecera replaces both corners with fresh ones, and Lee_PRJ
// then writes the zone and band into them. The geometry comes last since it needs the extent, the
// projection and the datum.
bool Tdem::Lee_Metadatos(const DString& texto, DString& error) {
    const std::string_view t(texto.c_str());
    const size_t sep = t.find(kSeparadorMetadatos);
    // The first separator splits the text, so later ones belong to the projection part. An empty
    // header part is refused as well.
    if (sep == std::string_view::npos || sep == 0) {
        error = kErrorSeparador;
        return false;
    }
    if (!Lee_Cabecera(DString(std::string(t.substr(0, sep)).c_str()), error)) return false;
    if (!Lee_PRJ(DString(std::string(t.substr(sep + 1)).c_str()), error)) return false;
    if (!Verifica_Paso(error)) return false;
    proy_izq = std::min(izquierda, derecha);
    proy_der = std::max(izquierda, derecha);
    proy_arr = std::max(arriba, abajo);
    proy_aba = std::min(arriba, abajo);
    bytes_fila = 0;
    Copia_Esquinas();
    return true;
}

// Each line is a key, a blank and a value; unknown keys are passed over. Apart from the steps,
// which restart at 1, a field whose key is missing keeps the value it had.
bool Tdem::Lee_Cabecera(const DString& texto, DString& error) {
    paso_x = paso_y = 1.0f;
    bool con_abajo = false;
    // The counts stay in 64-bit locals until they pass the size limits, so a refused header does
    // not change filas and columnas.
    int64_t filas_leidas = filas, columnas_leidas = columnas;
    for (std::string_view linea : Lineas(texto.c_str())) {
        const size_t corte = linea.find_first_of(" \t");
        if (corte == std::string_view::npos) {
            error = kErrorLinea;
            return false;
        }
        const std::string clave = Mayusculas(Recorta(linea.substr(0, corte)));
        const std::string_view valor = Recorta(linea.substr(corte + 1));
        if (valor.empty()) {
            error = kErrorLinea;
            return false;
        }
        int64_t n = 0;
        double r = 0.0;
        // Ends the read with an error that quotes the whole offending line.
        auto malo = [&] {
            error = DString(kErrorValor) + std::string(linea).c_str();
            return false;
        };
        if (clave == "BYTEORDER") {
            const std::string v = Mayusculas(valor);
            if (v == "I" || v == "LSBFIRST")
                little_endian = true;
            else if (v == "M" || v == "LSBLAST")
                little_endian = false;
            else {
                error = kErrorOrden;
                return false;
            }
        } else if (clave == "NROWS" || clave == "NCOLS" || clave == "NBANDS" || clave == "NBITS") {
            if (!LeeEntero(valor, n)) return malo();
            if (clave == "NROWS") filas_leidas = n;
            if (clave == "NCOLS") columnas_leidas = n;
            if (clave == "NBANDS") bandas = int32_t(n);
            // Bits become bytes: 16 gives 2. Below 8 the result is 0, which the size test further
            // down counts as 1.
            if (clave == "NBITS") bytes_muestra = int32_t(n / 8);
        } else if (clave == "ULXMAP" || clave == "XLLCORNER") {
            if (!LeeReal(valor, izquierda)) return malo();
        } else if (clave == "ULYMAP") {
            if (!LeeReal(valor, arriba)) return malo();
        } else if (clave == "YLLCORNER") {
            if (!LeeReal(valor, abajo)) return malo();
            // Remembers that the bottom edge was given, so the top is derived from it. When a
            // header holds both edges, this one wins, whatever their order.
            con_abajo = true;
        } else if (clave == "XDIM" || clave == "YDIM") {
            // The bound lies under the largest float (about 3.4e38), so the narrowing below stays
            // in range.
            if (!LeeReal(valor, r) || std::fabs(r) > 3.0e38) return malo();
            (clave == "XDIM" ? paso_x : paso_y) = float(r);
        } else if (clave == "NODATA" || clave == "NODATA_VALUE") {
            // Keeps the conversion to a 32-bit integer in range; a fraction is cut off, so -9999.5
            // becomes -9999.
            if (!LeeReal(valor, r) || std::fabs(r) > 2147483647.0) return malo();
            nodata = int32_t(r);
        }
    }
    if (filas_leidas <= 0 || columnas_leidas <= 0) {
        error = kErrorFilas;
        return false;
    }
    // In 64 bits: a lying header must not wrap the sizes derived from it.
    const int64_t bytes = std::max<int64_t>(bytes_muestra, 1);
    // The sides are tested before the product, so the product is formed only from sides within the
    // limit.
    if (filas_leidas > kLadoMaximo || columnas_leidas > kLadoMaximo ||
        filas_leidas * columnas_leidas * bytes > kMuestrasMaximas) {
        error =
            DString(kErrorTamano) + (std::to_string(filas_leidas) + " x " + std::to_string(columnas_leidas)).c_str();
        return false;
    }
    filas = int32_t(filas_leidas);
    columnas = int32_t(columnas_leidas);
    // The edges are the positions of the first and last samples, hence one step fewer than there
    // are columns: left 500000, 101 columns and step 30 give right 503000. The rows work alike:
    // bottom 4600000, 201 rows and step 25 give top 4605000.
    derecha = izquierda + double(columnas - 1) * double(paso_x);
    if (con_abajo)
        arriba = abajo + double(filas - 1) * double(paso_y);
    else
        abajo = arriba - double(filas - 1) * double(paso_y);
    esquina1 = TPuntoCoordE();
    esquina2 = TPuntoCoordE();
    esquina1.x = izquierda;
    esquina1.y = arriba;
    esquina2.x = derecha;
    esquina2.y = abajo;
    // Marks the corners as being in the grid's own projected units, not geographic coordinates.
    esquinas_proyectadas = true;
    proy_izq = std::min(izquierda, derecha);
    proy_der = std::max(izquierda, derecha);
    proy_arr = std::max(arriba, abajo);
    proy_aba = std::min(arriba, abajo);
    const int64_t fila_bytes = columnas_leidas * bytes_muestra;
    bytes_fila = int32_t(std::min<int64_t>(fila_bytes, INT32_MAX));
    return true;
}

bool Tdem::Lee_PRJ(const DString& texto, DString& error) {
    const std::string_view t(texto.c_str());
    // A text whose first line holds "[" is the well-known-text form, which the holder does not read.
    if (t.substr(0, t.find('\n')).find('[') != std::string_view::npos) {
        error = kErrorPRJ;
        return false;
    }
    // The holder peeks at the first line and seeks back, which a memory file does not follow: a first
    // line of a key the holder ignores makes that peek harmless either way.
    const std::string prj = std::string(kLineaNeutraPRJ) + std::string(t);
    TFicheroZVKdatos f(TFicheroZVK::kLee | TFicheroZVK::kTexto, prj.data(), int32_t(prj.size()));
    // The projection reader works on a copy of the datum, so a failed read leaves the model's
    // datum as it was.
    int d = datum;
    DString e;
    if (!proyeccion.Lee_PRJ(f, e, d)) {
        error = e.IsEmpty() ? DString(kErrorPRJ) : e;
        return false;
    }
    datum = d;
    // For projection type 0 the corners also carry the zone and band. Both bytes start at zero, so
    // whatever GetZona leaves unset stays zero.
    if (proyeccion.GetTipo() == 0) {
        char zona[2] = {0, 0};
        proyeccion.GetZona(zona);
        esquina1.zone = esquina2.zone = uint8_t(zona[0]);
        esquina1.band = esquina2.band = zona[1];
    }
    return true;
}

bool Tdem::Verifica_Paso(DString& error) {
    // Written as "not at least" so that a step that is no number fails too. Negative steps pass; a
    // zero step would divide by zero in XY_a_Celda.
    if (!(std::fabs(paso_x) >= kPasoMinimo) || !(std::fabs(paso_y) >= kPasoMinimo)) {
        error = kErrorPaso;
        return false;
    }
    return true;
}

void Tdem::Copia_Esquinas() {
    Recalcula_Geometria();
}

void Tdem::Recalcula_Geometria() {
    // The geographic extent from the projected corners, then the mean cell size in metres.
    extension.Vacia();
    // All four corners are needed: under a projection, two opposite ones do not in general bound
    // the geographic area.
    const double esquinas[4][2] = {
        {proy_izq, proy_arr}, {proy_der, proy_aba}, {proy_izq, proy_aba}, {proy_der, proy_arr}};
    for (const auto& e : esquinas) {
        TPuntoCoord p;
        // A corner that cannot be converted is left out, and the extent is built from the others.
        if (proyeccion.Desproyecta_XY(e, p, datum)) extension.Incrementa(p);
    }
    // Without an extent or a grid the previous cell size stays.
    if (!extension.Rellenado() || filas <= 0 || columnas <= 0) return;
    // Mean of the two directions: 3000 m over 100 rows is 30, 4000 m over 200 columns is 20, so
    // the cell size is 25.
    const double c = (extension.Alto_Metros() / filas + extension.Ancho_Metros() / columnas) * 0.5;
    if (std::isfinite(c) && c > 0.0) tam_celda = float(c);
}

// The model keeps its own datum, and the two arguments serve only to detect that nothing changed.
// What is refreshed is the geographic extent and the cell size derived from it.
void Tdem::Cambia_Datums_Todo(int desde, int hasta) {
    if (desde == hasta) return;
    Recalcula_Geometria();
}

// Both cells are converted before the rectangle is touched, so a failure leaves it unchanged.
bool Tdem::Incre_Extremos(TRectCoord& rect) {
    TPuntoCoord a, b;
    if (!Celda_a_Coord(0, 0, a) || !Celda_a_Coord(columnas - 1, filas - 1, b)) return false;
    rect.Incrementa(a);
    rect.Incrementa(b);
    return true;
}

// ---- Property fields

namespace {

// The rest of the list, answered by the element base.
constexpr int kCamposBase[] = {CAMPO_MAPA_MEMORIA, CAMPO_MAPA_COPYRIGHT, CAMPO_MAPA_DESCRIPCION,
                               CAMPO_MAPA_BITS,    CAMPO_MAPA_TESELA,    CAMPO_MAPA_NIVEL};

} // namespace

void Tdem::Obten_Campos_Props(TCampos& campos) {
    for (int c : {CAMPO_RELIEVE_FICHERO, CAMPO_RELIEVE_TAMANYO_CELDA, CAMPO_MAPA_PROYECCION, CAMPO_MAPA_DATUM,
                  CAMPO_RELIEVE_FILAS, CAMPO_RELIEVE_COLUMNAS})
        campos.Anyade(TEnumCampo(c));
    // Of this list CAMPO_MAPA_BITS is answered by Retorna_Val_Campo_Global2 below; the others
    // reach its default branch.
    for (int c : kCamposBase)
        campos.Anyade(TEnumCampo(c));
}

bool Tdem::Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) {
    DString t;
    switch (int(campo)) {
    case CAMPO_MAPA_PROYECCION:
        // Without a projection the field is still answered, with an empty text.
        if (proyeccion.Get() != nullptr) proyeccion.Nombre_Completo(t);
        valor.SetString(t.c_str());
        return true;
    case CAMPO_MAPA_TAMANYO:
        t << columnas << " x " << filas;
        valor.SetString(t.c_str());
        return true;
    case CAMPO_MAPA_BITS:
        valor.SetInteger(bytes_muestra * 8);
        // Numeric fields carry the number and its text side by side; a new one should fill both.
        t << bytes_muestra * 8;
        valor.texto = t;
        return true;
    case CAMPO_MAPA_TAMANYO_TERRENO:
        valor.SetString("");
        return true;
    case CAMPO_MAPA_DATUM:
        // A datum the table does not know gives an empty text here, whereas the index record
        // writes a substitute name.
        if (DatumExiste(datum)) ListaDatums().Nombre(t, datum);
        valor.SetString(t.c_str());
        return true;
    case CAMPO_RELIEVE_TAMANYO_CELDA: {
        // The factors stay 1 when there is no geographic extent, so the raw steps are shown.
        double kx = 1.0, ky = 1.0;
        if (extension.Rellenado()) proyeccion.Factores_Escala(extension.esquina1.A_PuntoCoord(), kx, ky);
        t << double(paso_x) * kx << " x " << double(paso_y) * ky;
        valor.SetString(t.c_str());
        return true;
    }
    case CAMPO_RELIEVE_FILAS:
        valor.SetInteger(filas);
        t << filas;
        valor.texto = t;
        return true;
    case CAMPO_RELIEVE_COLUMNAS:
        valor.SetInteger(columnas);
        t << columnas;
        valor.texto = t;
        return true;
    default:
        return TElementoGPS::Retorna_Val_Campo_Global2(campo, valor, params);
    }
}

// ---- Geometry

void Tdem::Celda_a_XY(double columna, double fila, double& x, double& y) const {
    // The sign of the vertical step tells where row 0 lies. With step 10 and top 1000, row 3 is at
    // 970; with step -10 and bottom 0, row 3 is at 30, because subtracting a negative product
    // moves up.
    const double base = paso_y > 0.0f ? proy_arr : proy_aba;
    x = proy_izq + double(float(columna) * paso_x);
    y = base - double(float(fila) * paso_y);
}

// The inverse of Celda_a_XY, with fractions: 2.5 is halfway between columns 2 and 3. It does not
// limit the result to the grid and relies on non-zero steps, which Verifica_Paso and Lee_Indice
// enforce.
void Tdem::XY_a_Celda(double x, double y, float& columna, float& fila) const {
    const double base = paso_y > 0.0f ? proy_arr : proy_aba;
    columna = float((x - proy_izq) / double(paso_x));
    fila = float((base - y) / double(paso_y));
}

bool Tdem::Celda_a_Coord(int columna, int fila, TPuntoCoord& punto) const {
    // Only negative cells are refused; one past the last column or row is still converted, so the
    // upper limit is the caller's concern.
    if (columna < 0 || fila < 0) return false;
    double xy[2];
    Celda_a_XY(columna, fila, xy[0], xy[1]);
    return proyeccion.Desproyecta_XY(xy, punto, datum);
}

// Projects two opposite corners of the zone and turns them into cell ranges. False means a corner
// could not be projected, and the ranges are then not set.
bool Tdem::Rango_Celdas(const TRectCoord& zona, bool limita, int& c0, int& c1, int& f0, int& f1) const {
    double a[2], b[2];
    const TPuntoCoord pa = zona.esquina1.A_PuntoCoord(), pb = zona.esquina2.A_PuntoCoord();
    if (!proyeccion.Proyecta_Punto(pa, a, datum) || !proyeccion.Proyecta_Punto(pb, b, datum)) return false;
    float ca, fa, cb, fb;
    XY_a_Celda(a[0], a[1], ca, fa);
    XY_a_Celda(b[0], b[1], cb, fb);
    // Clamped before the conversion, since turning a double outside the int range into an int is
    // undefined.
    auto entero = [](double v) { return int(std::clamp(v, -2147483648.0, 2147483647.0)); };
    // Which corner gives the lower cell depends on the signs of the steps, so both orders are
    // handled. The upper end is moved on by one: cells 2.3 to 5.7 give 2 and 6.
    c0 = entero(std::min(ca, cb));
    c1 = entero(double(std::max(ca, cb)) + 1.0);
    f0 = entero(std::min(fa, fb));
    f1 = entero(double(std::max(fa, fb)) + 1.0);
    if (limita) {
        // A zone beside the grid collapses onto its edge: with 100 columns, 150 to 160 becomes 99
        // to 99 and the answer is still true. The grid must have at least one column and one row,
        // or the clamp limits would cross.
        c0 = std::clamp(c0, 0, columnas - 1);
        c1 = std::clamp(c1, 0, columnas - 1);
        f0 = std::clamp(f0, 0, filas - 1);
        f1 = std::clamp(f1, 0, filas - 1);
    }
    return true;
}

// ---- Samples and altitudes

void Tdem::XY_a_Celda_Cercana(double x, double y, int& columna, int& fila) const {
    const double base = paso_y > 0.0f ? proy_arr : proy_aba;
    const double c = (x - proy_izq) / double(paso_x), f = (base - y) / double(paso_y);
    // Onto the grid first (a point that is no number takes the first sample), then rounded: the samples
    // lie on the nodes, so the nearest is the node within half a step.
    const double ultima_c = double(std::max(columnas - 1, 0)), ultima_f = double(std::max(filas - 1, 0));
    // With 100 columns, 4.6 gives 5 and 250 gives 99. Limiting to the last node before adding the
    // half keeps the rounding from stepping past it.
    columna = int(std::floor((c > 0.0 ? std::min(c, ultima_c) : 0.0) + 0.5));
    fila = int(std::floor((f > 0.0 ? std::min(f, ultima_f) : 0.0) + 0.5));
}

// Answers the 16 bits as stored (0 to 65535), before any byte swap, or kSinMuestra; ValorMuestra
// turns either into an altitude. The reader must be present.
int Tdem::MuestraCruda(int columna, int fila, float zoom, int* niveles, TMemoCeldaPixel* memo) const {
    if (niveles) *niveles = 0;
    if (columna < 0 || fila < 0 || columna >= columnas || fila >= filas) return kSinMuestra;
    TVisorGrandesBitmaps* fuente = lector_->Visor();
    if (!fuente) {
        // Without a viewer the samples come from the reader's own bitmap, which has to be 16 bits
        // deep and may be smaller than the grid the header declares.
        if (lector_->Bits_Per_Pixel() != 16 || columna >= lector_->Width() || fila >= std::abs(lector_->Height()))
            return kSinMuestra;
        return int(uint16_t(lector_->TDibIG::GetPixelIndex(columna, fila)));
    }
    // The grid's bounds first: a sample past the edge would land inside a coarser level, halved.
    if (columna >= fuente->Width() || fila >= std::abs(fuente->Height())) return kSinMuestra;
    // A caching viewer can answer from a coarser level and report its tries; other viewers go to
    // the plain read at the end.
    if (auto* cache = dynamic_cast<TVisorOrvandalFormat_Cache*>(fuente)) {
        int intentos = 0;
        const int32_t v = cache->GetPixelIndex(columna, fila, zoom, &intentos, memo);
        if (niveles) *niveles = intentos;
        // A caller that counts no tries cannot come back later: it gets the sample of full resolution,
        // read now, where the walk found none or only a coarser level's. The walk answers a cell's samples
        // signed, so a big-endian 384 m (bytes 01 80) reads as its "no sample": the plain read, which keeps
        // the 16 bits apart from its own answer, tells them apart.
        if (v != TVisorOrvandalFormat_Cache::kSinValorPixel && (niveles || intentos == 0)) return int(uint16_t(v));
        // A caller that counts tries gets "no sample" together with the count. Big-endian data
        // goes on to the plain read, because the value may be a real sample.
        if (v == TVisorOrvandalFormat_Cache::kSinValorPixel && niveles && little_endian) return kSinMuestra;
        const uint32_t u = cache->GetPixelIndex(columna, fila);
        if (u == uint32_t(kSinMuestra)) return kSinMuestra;
        // The sample now comes from the plain read, so the tries counted by the walk no longer
        // apply.
        if (niveles) *niveles = 0;
        return int(uint16_t(u));
    }
    const uint32_t v = fuente->GetPixelIndex(columna, fila);
    return v == uint32_t(kSinMuestra) ? kSinMuestra : int(uint16_t(v));
}

// Reads one sample as an altitude. With cells of 30 m a resolution of 90 gives a zoom of 3; a
// resolution of 0 or less gives zoom 0.
float Tdem::Muestra(int columna, int fila, int resolucion, int* niveles, TMemoCeldaPixel* memo) const {
    // Without a reader the answer is -1, not the no-data value.
    if (!lector_) return -1.0f;
    // The samples of the grid one needed sample spans: the resolution over the grid's spacing in metres
    // (a step in degrees would make a geographic grid's zoom absurd).
    const float zoom = resolucion > 0 && tam_celda > 0.0f ? float(resolucion) / tam_celda : 0.0f;
    return ValorMuestra(MuestraCruda(columna, fila, zoom, niveles, memo));
}

// Samples are signed 16-bit numbers, swapped first when the file is big-endian: the raw value
// 0x8001 becomes 0x0180, which is 384, and a swapped 0xFFFF is -1. A missing sample takes the
// no-data value, so callers need only one test.
float Tdem::ValorMuestra(int crudo) const {
    if (crudo == kSinMuestra) return float(nodata);
    uint16_t u = uint16_t(crudo);
    if (!little_endian) u = uint16_t((u >> 8) | (u << 8));
    return float(int16_t(u));
}

// A point that cannot be projected gives defecto, as does one too far outside the grid. The
// resolution of -1 makes the samples be asked for with zoom 0.
float Tdem::Altitud(const TPuntoCoord& punto, int modo, float defecto, int* niveles, TMemoCeldaPixel* memo) const {
    vector3D v;
    if (!proyeccion.Proyecta(punto, v, datum)) return defecto;
    return Altitud_XY(v.x, v.y, modo, defecto, -1, niveles, memo);
}

float Tdem::Altitud_XY(double x, double y, int modo, float defecto, int resolucion, int* niveles,
                       TMemoCeldaPixel* memo) const {
    // The samples of one query mostly share a cell: a memo of its own when the caller has none.
    TMemoCeldaPixel propio;
    return Interpola(x, y, modo, defecto, resolucion, niveles, memo ? memo : &propio,
                     [this](int c, int f, int r, int* n, TMemoCeldaPixel* m) { return Muestra(c, f, r, n, m); });
}

// The sample reader is a parameter so that single queries (Muestra) and batches (a block read
// beforehand) share the same arithmetic and give the same altitudes.
template <class TLeeMuestra>
float Tdem::Interpola(double x, double y, int modo, float defecto, int resolucion, int* niveles, TMemoCeldaPixel* memo,
                      TLeeMuestra&& muestra) const {
    float columna, fila;
    XY_a_Celda(x, y, columna, fila);
    // Points up to one step outside are accepted: with 100 columns, -0.8 passes and 100.5 does
    // not. The negated tests also refuse a cell that is no number.
    if (!(columna >= -1.0f) || !(fila >= -1.0f) || columna > float(columnas) || fila > float(filas)) return defecto;
    if (modo == kModoMuestra) {
        int c, f;
        XY_a_Celda_Cercana(x, y, c, f);
        return muestra(c, f, resolucion, niveles, memo);
    }
    columna = std::max(columna, 0.0f);
    fila = std::max(fila, 0.0f);
    if (columna >= float(columnas)) columna = float(columnas - 1);
    if (fila >= float(filas)) fila = float(filas - 1);
    // When half the wanted resolution exceeds the cell size, one nearest sample is enough: with
    // cells of 30 m, 62 takes this path and 61 does not.
    if (float(resolucion >> 1) > tam_celda) {
        int c, f;
        XY_a_Celda_Cercana(x, y, c, f);
        return muestra(c, f, resolucion, niveles, memo);
    }

    // The next column and row are c0 + 1 and r0 + 1: in float, a value just below a whole number plus
    // 1.0 rounds up to the next but one, which made the last row read the row above it.
    const int c0 = int(columna), c1 = c0 + 1, r0 = int(fila), r1 = r0 + 1;
    int contador = 0;
    float e[4];
    bool hay[4];
    // Corners run around the cell: 0 and 1 on row r0, 2 and 3 on row r1, with 0 and 3 on column
    // c0. On the last column or row, the neighbours outside the grid read as no data.
    const int celdas[4][2] = {{c0, r0}, {c1, r0}, {c1, r1}, {c0, r1}};
    for (int k = 0; k < 4; ++k) {
        int n = 0;
        // The corners are asked for with resolution 0, and tries are counted only when the caller
        // wants them; the highest count among the corners is reported.
        e[k] = muestra(celdas[k][0], celdas[k][1], 0, niveles ? &n : nullptr, memo);
        if (n < 0) n = 0;
        contador = std::max(contador, n);
        // A value at or below the no-data value counts as missing: with no data at -9999, a sample
        // of -10000 is missing too.
        hay[k] = e[k] > float(nodata);
        if (!hay[k]) {
            // When the missing value is kSinMuestra itself, it is passed straight to the caller
            // instead of being replaced by defecto.
            if (int(e[k]) == kSinMuestra) {
                if (niveles) *niveles = contador;
                return e[k];
            }
            e[k] = defecto;
        }
    }
    if (niveles) *niveles = contador;
    // The weights of each pair add up to 1: column 4.25 gives fx 0.25 and gx 0.75.
    const float fx = columna - float(c0), gx = float(c1) - columna, fy = fila - float(r0), gy = float(r1) - fila;
    // A is the height along row r0 and B along row r1. A missing corner hands its weight to its
    // neighbour, and two missing ones give defecto.
    const float A = hay[0] && hay[1] ? e[0] * gx + e[1] * fx : hay[0] ? e[0] : hay[1] ? e[1] : defecto;
    const float B = hay[3] && hay[2] ? e[3] * gx + e[2] * fx : hay[2] ? e[2] : hay[3] ? e[3] : defecto;
    float C = fy * B + gy * A;
    // An edge at or below defecto is treated as missing and the other edge is used alone. A
    // defecto that lies among real altitudes would therefore discard samples.
    if (A <= defecto) C = B;
    if (B <= defecto) C = A;
    if (modo == kModoBilineal) return C;
    const float L = fy * e[3] + gy * e[0], R = fy * e[2] + gy * e[1];
    // The cell is split into two planes along the diagonal from corner 0 to corner 2. With corners
    // 100, 110, 150, 120, fx 0.25 and fy 0.5: L is 110, B is 127.5, so T1 is 117.5, where the
    // bilinear C is 115.
    const float T1 = fy > fx ? L + (B - e[3]) : R + (A - e[1]);
    if (modo == 1) return T1;
    // The same along the other diagonal, corner 1 to corner 3. In the same example fy is below gx,
    // A is 102.5, and T2 is 110 + 2.5 = 112.5.
    const float T2 = fy < gx ? L + (A - e[0]) : R + (B - e[2]);
    if (modo == 2) return T2;
    // The remaining modes take the higher of the two surfaces, 117.5 in the example.
    return T1 > T2 ? T1 : T2;
}

// Fills salida, which must hold n values, with what Altitud_XY would give for each point. Reading
// the samples as one block saves repeated reads when the points lie close together.
void Tdem::Altitudes_XY(const double* x, const double* y, size_t n, int modo, float defecto, float* salida) const {
    if (n == 0) return;
    // The rectangle of samples the points need: each point's cell and the next column and row (the nearest
    // sample is one of the two).
    int c0 = columnas, c1 = -1, f0 = filas, f1 = -1;
    for (size_t i = 0; i < n; ++i) {
        float columna, fila;
        XY_a_Celda(x[i], y[i], columna, fila);
        // The same limits as in Interpola: points that will get defecto must not enlarge the
        // block. If none remain, the range stays reversed and no block is read.
        if (!(columna >= -1.0f) || !(fila >= -1.0f) || columna > float(columnas) || fila > float(filas)) continue;
        // The cell is held inside the grid, but the neighbour added below may be one past the last
        // column or row; such a sample reads as no data.
        const int c = std::clamp(int(std::max(columna, 0.0f)), 0, std::max(columnas - 1, 0));
        const int f = std::clamp(int(std::max(fila, 0.0f)), 0, std::max(filas - 1, 0));
        c0 = std::min(c0, c);
        c1 = std::max(c1, c + 1);
        f0 = std::min(f0, f);
        f1 = std::max(f1, f + 1);
    }
    // In 64 bits, since the product of the two sides may not fit in an int.
    const int64_t ancho = int64_t(c1) - c0 + 1, alto = int64_t(f1) - f0 + 1;
    // A block far larger than the batch (points strewn over a big grid) is not worth reading whole: each
    // point then reads its own samples.
    const bool bloque = lector_ && c1 >= c0 && f1 >= f0 && ancho * alto <= kMuestrasBloque &&
                        ancho * alto <= std::max<int64_t>(int64_t(n) * 4, kMuestrasBloqueMinimo);
    TMemoCeldaPixel memo;
    // The block may hold up to 4 samples per point, or kMuestrasBloqueMinimo if that is more, and
    // at most kMuestrasBloque. Otherwise the points are read singly, sharing one memo.
    if (!bloque) {
        for (size_t i = 0; i < n; ++i)
            salida[i] = Altitud_XY(x[i], y[i], modo, defecto, -1, nullptr, &memo);
        return;
    }
    // Each sample of the block read once, as the point-by-point reads give it.
    std::vector<float> valores(size_t(ancho * alto));
    for (int f = f0; f <= f1; ++f)
        for (int c = c0; c <= c1; ++c)
            valores[size_t(f - f0) * size_t(ancho) + size_t(c - c0)] =
                ValorMuestra(MuestraCruda(c, f, 0.0f, nullptr, &memo));
    // Stands in for Muestra inside Interpola; a sample outside the block is read directly rather
    // than indexed out of range.
    const auto del_bloque = [&](int c, int f, int, int* niveles, TMemoCeldaPixel*) {
        if (niveles) *niveles = 0;
        if (c < c0 || c > c1 || f < f0 || f > f1) return ValorMuestra(MuestraCruda(c, f, 0.0f, nullptr, &memo));
        return valores[size_t(f - f0) * size_t(ancho) + size_t(c - c0)];
    };
    for (size_t i = 0; i < n; ++i)
        salida[i] = Interpola(x[i], y[i], modo, defecto, -1, nullptr, nullptr, del_bloque);
}

// Scans the samples of the zone at zoom 0. The ends of the range are exclusive, but at least one
// row and one column are read, so a zone smaller than a cell still gives a sample.
bool Tdem::MinMax_Zona(float& minimo, float& maximo, const TRectCoord& zona) const {
    int c0, c1, f0, f1;
    if (!lector_ || !Rango_Celdas(zona, true, c0, c1, f0, f1)) return false;
    // These starting values come back, with true, when the range holds no sample; a minimum above
    // the maximum shows that case.
    int mn = 32767, mx = 0;
    TMemoCeldaPixel memo;
    // The range's ends are the last column and row + 1 (clamped to the grid): a pixel rectangle.
    for (int f = f0; f < std::max(f1, f0 + 1); ++f)
        for (int c = c0; c < std::max(c1, c0 + 1); ++c) {
            const int crudo = MuestraCruda(c, f, 0.0f, nullptr, &memo);
            if (crudo == kSinMuestra) continue;
            uint16_t u = uint16_t(crudo);
            if (!little_endian) u = uint16_t((u >> 8) | (u << 8));
            const int v = int16_t(u);
            mn = std::min(mn, v);
            mx = std::max(mx, v);
        }
    minimo = float(mn);
    maximo = float(mx);
    return true;
}

// False also when the point cannot be projected.
bool Tdem::Tiene_Datos(const TPuntoCoord& punto, bool ampliar, bool prueba_nodata) const {
    vector3D v;
    if (!proyeccion.Proyecta(punto, v, datum)) return false;
    return Tiene_Datos_XY(v.x, v.y, ampliar, prueba_nodata);
}

bool Tdem::Tiene_Datos_XY(double x, double y, bool ampliar, bool prueba_nodata) const {
    if (x < proy_izq || x > proy_der || y < proy_aba || y > proy_arr) {
        if (!ampliar) return false;
        // The wider test lets in points up to one step outside the extent; the steps may be
        // negative, hence the absolute values.
        const double dx = std::fabs(paso_x), dy = std::fabs(paso_y);
        if (x < proy_izq - dx || x > proy_der + dx || y < proy_aba - dy || y > proy_arr + dy) return false;
    }
    int columna, fila;
    // Points in that margin are moved onto the grid, so they are judged by the edge sample.
    XY_a_Celda_Cercana(x, y, columna, fila);
    const float v = Muestra(columna, fila, 1);
    // Without prueba_nodata, lying within the extent is enough. A missing sample arrives as the
    // no-data value, so it counts as no data too.
    return !(prueba_nodata && int(v) == nodata);
}

// ---- Index record

bool Tdem::Guarda_Indice(TFicheroZVK& f) const {
    DString definicion, nombre_datum;
    proyeccion.Guarda_Definicion(definicion);
    // An unknown datum is written as the prefix and its number, so the record keeps its layout.
    if (DatumExiste(datum))
        ListaDatums().Nombre(nombre_datum, datum);
    else
        nombre_datum = DString(kPrefijoDatumDesconocido) + std::to_string(datum).c_str();
    // Lee_Indice reads these fields in the same order, so a new one goes at the end, with a higher
    // version. Byte order, no-data value and sample size are not part of the record.
    f << int(kVersionIndice) << int(filas) << int(columnas) << double(paso_x) << double(paso_y) << izquierda << arriba
      << derecha << abajo << definicion << nombre_datum << int(reservado1) << int(reservado2);
    return true;
}

// Reads the header through a temporary model and copies its geometry. The entry is untouched when
// the header cannot be read.
bool LeeCabeceraDemIndice(TDemIndex& entrada, const TStringNomFitx& fichero, DString& error) {
    Tdem dem;
    if (!dem.Lee_Solo_Cabecera(fichero, error)) return false;
    entrada.filas = dem.filas;
    entrada.columnas = dem.columnas;
    entrada.paso_x = dem.paso_x;
    entrada.paso_y = dem.paso_y;
    entrada.x1 = dem.izquierda;
    entrada.y1 = dem.arriba;
    entrada.x2 = dem.derecha;
    entrada.y2 = dem.abajo;
    // As the model's own index record names them (Guarda_Indice).
    dem.proyeccion.Guarda_Definicion(entrada.proyeccion);
    // Needs the same naming as Guarda_Indice, so that both ways of making an index entry yield the
    // same datum text.
    if (DatumExiste(dem.datum))
        ListaDatums().Nombre(entrada.datum, dem.datum);
    else
        entrada.datum = DString(kPrefijoDatumDesconocido) + std::to_string(dem.datum).c_str();
    entrada.reservado1 = dem.reservado1;
    entrada.reservado2 = dem.reservado2;
    return true;
}

// Everything is read into locals and checked first, so a refused record leaves the model as it
// was.
bool Tdem::Lee_Indice(TFicheroZVK& f) {
    int version = 0, nf = 0, nc = 0, r1 = 0, r2 = 0;
    double px = 0.0, py = 0.0, x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
    DString definicion, nombre_datum;
    f >> version;
    if (version > kVersionIndice || version < 1) return false;
    f >> nf >> nc >> px >> py >> x1 >> y1 >> x2 >> y2 >> definicion >> nombre_datum;
    // The two reserved numbers came with versions 2 and 3; older records do not hold them and get
    // 0 below.
    if (version >= 2) f >> r1;
    if (version >= 3) f >> r2;
    // A position beyond the end of the file means the record was cut short.
    if (f.eof() && version >= 3 && f.PosActual64() > f.FileSize64()) return false;
    // A record cut short leaves its fields unread: every value must be there and sane.
    if (nf <= 0 || nc <= 0 || int64_t(nf) > kLadoMaximo || int64_t(nc) > kLadoMaximo || !std::isfinite(px) ||
        !std::isfinite(py) || !std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2))
        return false;
    TProyeccion p;
    DString error;
    if (!p.Lee_IMP(definicion, error)) return false;
    // Datums are stored by name and looked up again here; a name without an index refuses the
    // whole record.
    const int d = DatumIndicePorNombre(nombre_datum.c_str());
    if (d < 0) return false;
    // The steps are narrowed first, so the test applies to the very values the model will hold and
    // divide by.
    const float sx = float(px), sy = float(py);
    if (!(std::fabs(sx) >= kPasoMinimo) || !(std::fabs(sy) >= kPasoMinimo)) return false;
    filas = nf;
    columnas = nc;
    paso_x = sx;
    paso_y = sy;
    izquierda = x1;
    arriba = y1;
    derecha = x2;
    abajo = y2;
    esquina1.x = x1;
    esquina1.y = y1;
    esquina2.x = x2;
    esquina2.y = y2;
    proyeccion = p;
    datum = d;
    reservado1 = version >= 2 ? r1 : 0;
    reservado2 = version >= 3 ? r2 : 0;
    proy_izq = std::min(izquierda, derecha);
    proy_der = std::max(izquierda, derecha);
    proy_arr = std::max(arriba, abajo);
    proy_aba = std::min(arriba, abajo);
    // Comes last because it derives the geographic extent and cell size from the limits,
    // projection, datum and counts set above.
    Copia_Esquinas();
    return true;
}

// ---- Relief colouring

void Tdem::Calibra_Relieve() {
    // Gives the relief map the grid's projection and size plus three reference points, so that map
    // pixels and grid cells coincide.
    if (!relieve) return;
    TMapa& m = *relieve;
    m.proyeccion = proyeccion;
    m.puntos.clear();
    m.borde_coords.Vacia();
    m.borde_pixels.clear();
    m.ancho = columnas;
    m.alto = filas;
    // Three points a tenth inside the grid's corners: top-left, bottom-right, bottom-left.
    const int e = int(columnas * 0.1), h = int(filas * 0.1), mm = int(columnas * 0.9), t = int(filas * 0.9);
    // For 1000 columns and 500 rows the points are (100, 50), (900, 450) and (100, 450): not on
    // one line, as a matrix needs. A point without coordinates is left out.
    for (const auto& [c, f] : {std::pair{e, h}, {mm, t}, {e, t}}) {
        TPuntoCoord g;
        if (!Celda_a_Coord(c, f, g)) continue;
        TPuntoCalibracion p;
        p.pixel_x = float(c);
        p.pixel_y = float(f);
        p.coord = TPuntoCoordE(g);
        m.puntos.push_back(p);
    }
    // The map takes the datum from the program's settings, not the one of the model.
    m.datum = Config().TAjustesCoordenadas::Datum;
    DString error;
    // The matrix is computed only for a calibration that passes; the error text is dropped, so a
    // failure here is silent.
    if (m.Verifica_Calibracion(error)) m.Calcula_Matriz();
}

// With refresco false an existing filter is kept and nothing is done. Otherwise the map is
// calibrated again and the filter gets the current byte order, cell size and no-data value.
void Tdem::Crea_Relieve(bool refresco, TMonitorProc* monitor) {
    if (filtro_ && !refresco) return;
    ++generacion_pinturas_;
    if (monitor) monitor->texto = kTextoCreandoColores;
    Calibra_Relieve();
    if (relieve) {
        relieve->fichero_bitmap = Nombre();
        relieve->SetNombre(Nombre());
    }
    // An existing filter object is updated in place, so the pointer the reader may hold from an
    // earlier call stays valid.
    if (!filtro_) filtro_ = std::make_unique<TFiltroDibDem>();
    filtro_->little_endian = little_endian;
    // Twice the cell size, 60 for cells of 30 m, limited to the int range before the conversion.
    filtro_->resolucion = int32_t(std::clamp(double(tam_celda) * 2.0, 0.0, 2147483647.0));
    filtro_->nodata = nodata;
    // Without a reader, as after a header-only read, the filter is prepared but not applied.
    if (lector_) lector_->Aplica_Filtro(filtro_.get());
}

// Lighter than Crea_Relieve: calibration and filter settings stay, and the reader only drops its
// filter state and receives the same filter again. Without a reader or a filter nothing is
// applied.
void Tdem::Refresca_Relieve() {
    ++generacion_pinturas_;
    if (lector_) lector_->ResetFiltro();
    if (lector_ && filtro_) lector_->Aplica_Filtro(filtro_.get());
}
