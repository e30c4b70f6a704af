// Tdem, the elevation model: a regular grid of 16-bit elevations with a georeference, opened from a
// "qdem" file (or an elevation image a format plug-in serves) through a bitmap reader and its raster
// source. It answers altitudes at any point, the altitude range of an area and whether a point has
// data, and writes its compact record for the map index. Relief layers (maps/relief.h) own one each.
//
// Metadata text of an elevation file: "<grid header>|<projection text>". The grid header is in the
// keyword style of ESRI grid headers, one "KEY value" a line (";" starts a comment):
//   BYTEORDER I|M|LSBFIRST|LSBLAST  NROWS n  NCOLS n  NBANDS n  NBITS n
//   ULXMAP|XLLCORNER x  ULYMAP y  YLLCORNER y  XDIM dx  YDIM dy  NODATA|NODATA_value v
// other keys (LAYOUT, BANDROWBYTES, TOTALROWBYTES, anything else) are ignored. The projection text is
// the keyword PRJ form the projection holder reads ("Projection GEOGRAPHIC", "Datum WGS84", ...).
//
// Index record (little-endian): int32 version (3) | int32 rows | int32 columns | double x step |
// double y step | double left x, top y, right x, bottom y | string projection definition | string
// datum name ("ErrorDatumUnknown-<n>" when the table has none) | int32 reserved 1 (version 2 on) |
// int32 reserved 2 (version 3 on). Strings are a 16-bit length and the bytes.
//
// Interpolation (Altitud_XY): bilinear over the four samples around the point (mode 0), either
// triangulation of the cell (1, 2), the higher of both (3) or the sample nearest to the point (4); in
// float, so about 1e-3 m of rounding on altitudes of a few thousand metres. A missing corner falls back to
// the other corner of its edge; with all four missing the caller's default is returned. The samples lie on
// the grid's nodes (ULXMAP, ULYMAP is the first sample's place): the nearest sample is the point's column
// and row rounded, worked out in double from the grid's corner and step, so that a point on a node takes
// that node's sample, not the one before it that a column a hair below the whole number would truncate to.
//
// Samples come through the raster source: a cached source is walked level by level (finest first, a coarser
// level when the cell of a finer one is not loaded) with a memo of the last cell, so the four samples of one
// interpolation, or the samples of a batch, find their cell once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/dstring.h"
#include "base/file_name.h"
#include "geodesy/point.h"
#include "geodesy/projection.h"
#include "geodesy/rect_coord.h"
#include "model/elements/element.h"

class TDibIGformat;
class TFicheroZVK;
struct TMemoCeldaPixel;
class TFiltroDibDem;
class TMapa;
class TMonitorProc;

// Owned by its relief layer (or a map index entry); queries on the thread that asks, sample reads
// relying on the raster source's own locking.
class Tdem : public TElementoGPS {
public:
    // Interpolation modes of Altitud_XY.
    static constexpr int kModoBilineal = 0;
    static constexpr int kModoMuestra = 4;
    // The raster source's answer for a sample it does not have.
    static constexpr int kSinMuestra = -32767;
    static constexpr int32_t kVersionIndice = 3;
    // Largest side and sample count of a grid that can be real (a one-arc-second world is 1.3 M x
    // 0.65 M samples).
    static constexpr int64_t kLadoMaximo = int64_t(1) << 24;
    static constexpr int64_t kMuestrasMaximas = int64_t(1) << 40;
    // Smallest step size of the grid.
    static constexpr double kPasoMinimo = 1e-6;
    // Samples a batch of altitudes reads as one block: at most this many, and at most four per point
    // unless the block is this small.
    static constexpr int64_t kMuestrasBloque = int64_t(1) << 22;
    static constexpr int64_t kMuestrasBloqueMinimo = 4096;

    static constexpr const char* kErrorSeparador = "Error reading metadata of qdem, separator not found";
    static constexpr const char* kErrorLinea = "Error 1 in DEM HDR";
    static constexpr const char* kErrorOrden = "Error in BYTEORDER DEM HDR";
    static constexpr const char* kErrorFilas = "Wrong HDR format, no NROWS or NCOLS defined.";
    static constexpr const char* kErrorValor = "Wrong value in DEM HDR: ";
    static constexpr const char* kErrorTamano = "Wrong HDR format, the grid is too large: ";
    static constexpr const char* kErrorPaso = "Error in dx or dy value";
    static constexpr const char* kErrorPRJ = "Error reading the projection of the elevation file";
    static constexpr const char* kErrorSinMetadatos = "The elevation file has no metadata";
    static constexpr const char* kTextoCreandoColores = "Creating hypsometric colors...";

    explicit Tdem(TElementoGPS* padre = nullptr, TMapa* relieve = nullptr);
    ~Tdem() override;

    // Opening. Lee: the whole file and the relief map. LeeEx: header only when asked or the options
    // hold "/nobits"; no relief map with "/nofilter".
    bool Lee(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor) override;
    bool LeeEx(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor, bool solo_cabecera,
               const char* opciones) override;
    bool Lee_Solo_Cabecera(const TStringNomFitx& fichero, DString& error);
    // Takes a reader already open with the metadata text it carries (plug-in sources, tests); on
    // failure the reader is dropped and the model keeps no reader.
    bool Abre_Con_Lector(std::unique_ptr<TDibIGformat> lector, const DString& metadatos, DString& error);
    bool BitsLoaded() const { return lector_ != nullptr; }
    // The open reader (null when closed or header-only); the relief paints its cells through it.
    TDibIGformat* Lector() const { return lector_.get(); }
    void CloseBits();
    bool IsFile() const override { return true; }

    // The metadata text and its two parts (each fails with its message, fields read so far kept).
    bool Lee_Metadatos(const DString& texto, DString& error);
    bool Lee_Cabecera(const DString& texto, DString& error);
    bool Lee_PRJ(const DString& texto, DString& error);
    bool Verifica_Paso(DString& error);

    // Queries. niveles (may be null) receives how many pyramid levels a read had to go coarser (0: every
    // sample at full resolution); memo (may be null) is the cell context a run of queries shares.
    float Altitud(const TPuntoCoord& punto, int modo, float defecto, int* niveles = nullptr,
                  TMemoCeldaPixel* memo = nullptr) const;
    float Altitud_XY(double x, double y, int modo, float defecto, int resolucion, int* niveles = nullptr,
                     TMemoCeldaPixel* memo = nullptr) const;
    // The altitudes of n points (projected coordinates) into salida, each as Altitud_XY at full
    // resolution gives it: the samples of the rectangle the batch covers are read once, unless that
    // rectangle is far larger than the batch needs.
    void Altitudes_XY(const double* x, const double* y, size_t n, int modo, float defecto, float* salida) const;
    bool MinMax_Zona(float& minimo, float& maximo, const TRectCoord& zona) const;
    bool Tiene_Datos(const TPuntoCoord& punto, bool ampliar, bool prueba_nodata) const;
    bool Tiene_Datos_XY(double x, double y, bool ampliar, bool prueba_nodata) const;
    void Celda_a_XY(double columna, double fila, double& x, double& y) const;
    bool Celda_a_Coord(int columna, int fila, TPuntoCoord& punto) const;
    void XY_a_Celda(double x, double y, float& columna, float& fila) const;
    // The sample nearest to a projected point, the point first brought onto the grid (a point past an
    // edge takes the edge's sample).
    void XY_a_Celda_Cercana(double x, double y, int& columna, int& fila) const;
    bool Rango_Celdas(const TRectCoord& zona, bool limita, int& c0, int& c1, int& f0, int& f1) const;
    double Celdas_por_Metro() const { return tam_celda > 1e-4f ? 1.0 / tam_celda : 0.0; }
    int64_t Tamanyo_Datos() const { return int64_t(bytes_fila) * filas; }
    // The raw sample of a cell as a float: the no-data value where the source has none, -1.0 without a
    // reader. resolucion (metres; 0 or less: full resolution) is the spacing the caller needs: a cached
    // source reads from the level whose samples are about that far apart, and goes coarser while the
    // cell there is not loaded (niveles counts the steps). memo as for Altitud.
    float Muestra(int columna, int fila, int resolucion, int* niveles = nullptr, TMemoCeldaPixel* memo = nullptr) const;

    bool Incre_Extremos(TRectCoord& rect) override;
    void Cambia_Datums_Todo(int desde, int hasta) override;

    // Property fields: the grid's projection (812), size (813), bits (814), datum (816), cell size in
    // metres (1602), rows (1603) and columns (1604); others go to the element base.
    void Obten_Campos_Props(TCampos& campos) override;
    bool Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) override;

    // The index record.
    bool Guarda_Indice(TFicheroZVK& f) const;
    bool Lee_Indice(TFicheroZVK& f);

    // The colouring filter with the model's byte order, resolution and no-data value, attached to the
    // reader (made on the first call, refreshed on later ones with refresh).
    void Crea_Relieve(bool refresco, TMonitorProc* monitor = nullptr);
    // The relief map's calibration from the grid: the model's projection, three points a tenth inside
    // its corners, the image size of the grid, the configured datum, and its matrix.
    void Calibra_Relieve();
    void Refresca_Relieve();
    TFiltroDibDem* Filtro() const { return filtro_.get(); }
    // Counts the times the pictures of the relief map were made to be made again (Crea_Relieve,
    // Refresca_Relieve): a picture of its cells taken at the same count is still the model's.
    uint64_t GeneracionPinturas() const { return generacion_pinturas_; }

    // Header fields.
    int32_t bytes_muestra = 0;
    int32_t filas = 0;
    int32_t columnas = 0;
    int32_t bytes_fila = 0;
    TProyeccion proyeccion;
    double izquierda = -1.0, arriba = -1.0, derecha = -1.0, abajo = -1.0;
    TRectCoord extension; // geographic
    TPuntoCoordE esquina1, esquina2;
    bool esquinas_proyectadas = false;
    double proy_izq = 0.0, proy_der = 0.0, proy_arr = 0.0, proy_aba = 0.0; // left <= right, top >= bottom
    float paso_x = 1.0f, paso_y = 1.0f;
    int32_t bandas = 1;
    bool little_endian = false;
    float tam_celda = 5000.0f;
    int32_t datum = -1;
    int32_t nodata = -9999;
    TMapa* relieve = nullptr; // not owned
    int32_t reservado1 = 0, reservado2 = 0;

private:
    bool Abre(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor, bool solo_cabecera);
    void Inicializa();
    void Copia_Esquinas();
    void Recalcula_Geometria();
    // The raw 16-bit sample of a cell as the source holds it (kSinMuestra where it has none); zoom: samples
    // of the grid per sample needed.
    int MuestraCruda(int columna, int fila, float zoom = 0.0f, int* niveles = nullptr,
                     TMemoCeldaPixel* memo = nullptr) const;
    // A raw sample as Muestra answers it.
    float ValorMuestra(int crudo) const;
    // The interpolation of Altitud_XY over a sample reader (column, row, resolution, levels out, memo).
    template <class TLeeMuestra>
    float Interpola(double x, double y, int modo, float defecto, int resolucion, int* niveles, TMemoCeldaPixel* memo,
                    TLeeMuestra&& muestra) const;

    std::unique_ptr<TFiltroDibDem> filtro_;
    std::unique_ptr<TDibIGformat> lector_;
    uint64_t generacion_pinturas_ = 0;
};

class TDemIndex;
// The map index's record of an elevation file (the map index's header reader): the grid header as the
// model reads it alone, in the index record's form (the projection's definition, the datum's name). False,
// with error, when the file is no elevation file the model reads.
bool LeeCabeceraDemIndice(TDemIndex& entrada, const TStringNomFitx& fichero, DString& error);
