// The program's own raster map and elevation container ("rmap", "rtmap", "rmapf", "qdem"): a header,
// a colour table and a pyramid of layers, each a table of independently compressed cells. The reader
// TVisorOrvandalFormat keeps the file open and decodes one cell per zone read; it keeps no pixels.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/buffered_file.h"
#include "base/threads.h"
#include "graphics/large_bitmaps.h"
#include "maps/raster_source.h"
#include "maps/raster_cell_exchange.h"

// The first bytes of every file of the format.
inline constexpr char kMagicOrvandalRaster[] = "OrvandalRasterImage";
inline constexpr int kLargoMagicOrvandalRaster = 19;

// Cell kinds of the cell records.
inline constexpr int32_t kCeldaZlib = 2;
inline constexpr int32_t kCeldaZlibIntercambiada = 4;
inline constexpr int32_t kCeldaJpeg = 7;
inline constexpr int32_t kCeldaVacia = 8;
inline constexpr int32_t kCeldaDem9 = 9;

// Lines "ErrorCreandoBMP en RMAP" written to the program log in this run (at most 10 are written).
int ErroresCreandoBmpRmap();
// Loads the fast inflater of the cells (libdeflate) when not yet tried, and says why it is not in use:
// empty while it is, else the loader's reason (the cells then inflate through zlib).
std::string InfladorRapidoRasterFormat();

// One layer of the file: the image reduced by 2^indice. Its header is read on first use.
struct TCapaRaster {
    int64_t offset = 0;
    float indice = 0.0f;
    float reduccion = 1.0f;
    int32_t ancho = -1;
    int32_t alto = -1;
    int32_t columnas = 0;
    int32_t filas = 0;
    int64_t tabla = 0;
    // The cell table, read whole with the header when it is not too large (else each entry is read
    // when its cell is).
    std::vector<int64_t> celdas;
};

class TVisorOrvandalFormat : public TVisorOrvandalFormat_BASE {
public:
    // Largest layer count and colour count a header may declare.
    static constexpr int32_t kMaxCapas = 64;
    static constexpr int32_t kMaxColores = 256;
    // Largest side of a cell, in pixels.
    static constexpr int32_t kMaxLadoCelda = 4096;
    static constexpr const char* kErrorAbierto = "File already opened!";
    static constexpr const char* kErrorCabecera = "Wrong File Header, the file is corrupted. ";
    static constexpr const char* kErrorSinExtra = "This image has no exta data section";
    static constexpr const char* kErrorExtra = "Error in the extra data section";

    TVisorOrvandalFormat();
    ~TVisorOrvandalFormat() override;

    void Cierra() override;
    // Opens and parses the header (flag: read-only when not 0 ... every caller passes read-only).
    bool Abre(const TStringNomFitx& name, DString& error, int flag, const char* options,
              TMonitorProc* monitor) override;
    // The cell covering the top-left corner of source, at the layer suiting source / destination,
    // swapped into params.dib. False when nothing could be read.
    bool Lee_Zona_Ex(const TRectIG& source, const TRectIG& destination, TParamsSubTDib& params) override;
    bool CabeEnMemoria() override { return false; }
    bool Lee_Datos_Extra(DString& text, DString& error) override { return LeeExtraData(text, error); }
    // The cell size and the number of present layers.
    bool GetPaginacion(TPaginacionRaster& out) override;
    int GetNumLevels() override { return static_cast<int>(capas.size()); }

    bool Abierto() const { return fichero.Abierto(); }
    // The extra data section's text in the program's default code page.
    bool LeeExtraData(DString& text, DString& error);

    // The present layer serving a zone of this ratio (full-image pixels per drawn pixel), or null when
    // the file has none: the deepest present layer not reduced more than the ratio asks, else the
    // least reduced one.
    const TCapaRaster* CapaParaRatio(float ratio) const;
    // The layer number a ratio asks for (layer n is reduced by 2^n).
    static int NivelParaRatio(float ratio);

    // Decodes the cell (columna, fila) of a layer into target; false with the reason (possibly empty).
    bool LeeCelda(const TCapaRaster& capa, int32_t columna, int32_t fila, TDibIG& target, DString& error);

    int32_t version = 0;
    int32_t valor_guardado = 0;
    int32_t modo_celdas = 0;
    int64_t offset_extra = 0;
    std::vector<uint32_t> colores;
    std::vector<std::unique_ptr<TCapaRaster>> capas;
    bool invierte_filas = false;
    bool es_elevaciones = false;
    bool solo_lectura = true;

private:
    bool LeeCabeceraCapa(TCapaRaster& capa);
    // Decodes the cell record at offset off.
    bool LeeRegistroCelda(int64_t off, TDibIG& target, DString& error);
    // The buffer a cell's stored bytes are read into, at least largo bytes.
    std::vector<uint8_t>& BufferCelda(int64_t largo);
    // The file's bytes [off, off + n) in the cell buffer: those already there, else read from off
    // (leer bytes when more than n, as far as the file goes). Null when the file has fewer.
    const uint8_t* BytesFichero(int64_t off, int64_t n, int64_t leer);

    TFicheroZVK fichero;
    std::vector<uint8_t> buffer_celda;
    // Bytes of a cell record's first read: the largest record read so far (bounded), so that most
    // records come in one read.
    int64_t lectura_celda = 0;
    // The file's bytes the cell buffer holds, [ventana_inicio, ventana_fin); where the last record
    // read ends; records read one after another from there (doubles up to a bound).
    int64_t ventana_inicio = 0;
    int64_t ventana_fin = 0;
    int64_t fin_celda = 0;
    int64_t racha_celdas = 1;
    int64_t tamano = 0;
    TCriticalSectionZVK lock;
};
