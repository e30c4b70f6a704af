// Reading the program's raster map container (raster_format.h). Every count, offset and length read
// from the file is checked against the file's size before anything is allocated or read.

#include "maps/raster_format.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/program_language.h"
#include "base/program_log.h"
#include "graphics/raster_map_services.h"
#include "maps/dem9.h"
#include "maps/raster_cache.h"
#include "platform/on_demand_library.h"
#include "platform/dib_section.h"

namespace {

// Language texts of section "DezorOZI" (E).
constexpr int kTextoVersionAntigua = 253;
constexpr int kTextoVersionNueva = 49;

constexpr int32_t kVersionMin = 4;
constexpr int32_t kVersionMax = 10;
constexpr int kMaxLineasErrorBmp = 10;
// Stored bytes allowed per pixel of a cell (and the allowance of tiny cells).
constexpr int64_t kBytesPorPixelMax = 300;
constexpr int64_t kBytesCeldaPequena = 100;
// The most a file keeps of its cell-reading buffer between cells.
constexpr size_t kBufferCeldaGuardado = size_t(1) << 20;
// The largest cell table kept in memory (entries), and the bounds of a cell record's first read.
constexpr int64_t kTablaCeldasGuardadaMax = int64_t(1) << 20;
constexpr int64_t kLecturaCeldaMin = 4096;
constexpr int64_t kLecturaCeldaMax = int64_t(1) << 20;
// The log line of a process whose fast inflater could not be loaded, before the loader's reason.
constexpr const char* kTextoSinDeflate = "Raster map cells inflate through zlib: libdeflate is not available: ";
// The most records one read of a run of records in the file's order is sized for.
constexpr int64_t kRachaCeldasMax = 16;

std::atomic<int> g_errores_bmp{0};

int32_t I32(const uint8_t* p) {
    return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

bool LeeI32(TFicheroZVK& f, int32_t& v) {
    uint8_t b[4];
    if (!f.LeeBytes(b, 4)) return false;
    v = I32(b);
    return true;
}

bool LeeI64(TFicheroZVK& f, int64_t& v) {
    uint8_t b[8];
    if (!f.LeeBytes(b, 8)) return false;
    uint64_t u = 0;
    for (int i = 7; i >= 0; --i)
        u = u << 8 | b[i];
    v = static_cast<int64_t>(u);
    return true;
}

// libdeflate, loaded by the first cell inflated (only these raster maps use it), not with the engine. Without
// it the cells inflate through zlib, slower, and the program log says why once.
struct TDeflateRasterFormat {
    bool ok = false;
    std::string error;
    decltype(&::libdeflate_alloc_decompressor) alloc = nullptr;
    decltype(&::libdeflate_zlib_decompress) zlib_decompress = nullptr;
    decltype(&::libdeflate_free_decompressor) free = nullptr;
};

const TDeflateRasterFormat& DeflateRasterFormat() {
    static const TDeflateRasterFormat api = [] {
        static orvan_platform::OnDemandLibrary lib("libdeflate.so.0");
        TDeflateRasterFormat d;
        d.ok = lib.Load() && lib.Bind(d.alloc, "libdeflate_alloc_decompressor") &&
               lib.Bind(d.zlib_decompress, "libdeflate_zlib_decompress") &&
               lib.Bind(d.free, "libdeflate_free_decompressor");
        if (!d.ok) {
            d.error = lib.Error();
            RegistraComun((std::string(kTextoSinDeflate) + d.error).c_str(), true);
        }
        return d;
    }();
    return api;
}

struct TLiberaInfladorRasterFormat {
    void operator()(libdeflate_decompressor* d) const { DeflateRasterFormat().free(d); }
};

// Inflates a zlib stream of exactly `esperado` bytes. libdeflate inflates whole buffers of known size
// (every cell's) several times faster than zlib's streaming inflate; each thread keeps its own
// decompressor. A stream libdeflate refuses goes to zlib, which then has the last word.
bool InflaCeldaRasterFormat(const uint8_t* datos, size_t largo, uint8_t* salida, size_t esperado) {
    const TDeflateRasterFormat& deflate = DeflateRasterFormat();
    thread_local std::unique_ptr<libdeflate_decompressor, TLiberaInfladorRasterFormat> inflador(
        deflate.ok ? deflate.alloc() : nullptr);
    if (inflador &&
        deflate.zlib_decompress(inflador.get(), datos, largo, salida, esperado, nullptr) == LIBDEFLATE_SUCCESS)
        return true;
    uLongf hecho = static_cast<uLongf>(esperado);
    uLong entrada = static_cast<uLong>(largo);
    return uncompress2(salida, &hecho, datos, &entrada) == Z_OK && hecho == static_cast<uLongf>(esperado);
}

// A cell is decoded into a bitmap of the reserve of cell bitmaps when one of its shape is kept; whatever the
// outcome, the bitmap left in hand (after a success, the target's former pixels) goes back there.
struct TDevuelveBitmapRasterFormat {
    TDibIG& dib;
    ~TDevuelveBitmapRasterFormat() { ReservaBitmapsCelda().Guarda(dib); }
};

void ErrorCreandoBmp() {
    if (g_errores_bmp.fetch_add(1) >= kMaxLineasErrorBmp) return;
    if (TRegistra* log = TRegistra::GetProgramLog()) log->Escribe("ErrorCreandoBMP en RMAP", true);
}

} // namespace

std::string InfladorRapidoRasterFormat() {
    return DeflateRasterFormat().error;
}

int ErroresCreandoBmpRmap() {
    const int n = g_errores_bmp.load();
    return n < kMaxLineasErrorBmp ? n : kMaxLineasErrorBmp;
}

TVisorOrvandalFormat::TVisorOrvandalFormat() {
    ancho_celda = alto_celda = 256;
    SetPasos(256, 256);
    capas.reserve(10);
}

TVisorOrvandalFormat::~TVisorOrvandalFormat() {
    Cierra();
}

void TVisorOrvandalFormat::Cierra() {
    TCriticalSectionZVKEntra cs(&lock);
    capas.clear();
    if (fichero.Abierto()) fichero.Cierra();
    buffer_celda.clear();
    buffer_celda.shrink_to_fit();
    ventana_inicio = ventana_fin = fin_celda = 0;
    racha_celdas = 1;
    lectura_celda = 0;
    colores.clear();
    filtro = nullptr;
    version = 0;
    invierte_filas = false;
    listo = false;
}

bool TVisorOrvandalFormat::Abre(const TStringNomFitx& name, DString& error, int flag, const char*, TMonitorProc*) {
    TCriticalSectionZVKEntra cs(&lock);
    if (fichero.Abierto()) {
        error = kErrorAbierto;
        return false;
    }
    nombre = name;
    const uint32_t modo = TFicheroZVK::kLee | TFicheroZVK::kBinario | TFicheroZVK::kPaquete;
    solo_lectura = true;
    if (flag == 0 && fichero.Abre(name, modo | TFicheroZVK::kUpdate, nullptr)) {
        solo_lectura = false;
    } else if (!fichero.Abre(name, modo, &error)) {
        return false;
    }
    tamano = fichero.FileSize64();

    char magic[kLargoMagicOrvandalRaster] = {};
    int32_t leidos = 0;
    fichero.LeeTokenBin(magic, kLargoMagicOrvandalRaster, nullptr, 0, &leidos);
    if (leidos != kLargoMagicOrvandalRaster ||
        std::memcmp(magic, kMagicOrvandalRaster, kLargoMagicOrvandalRaster) != 0) {
        error = kErrorCabecera;
        for (int i = 0; i < leidos && i < kLargoMagicOrvandalRaster; ++i)
            error << magic[i];
        return false;
    }
    const DString corta = "The file ends inside its header";
    if (!LeeI32(fichero, version)) {
        error = corta;
        return false;
    }
    fichero.codepage = version >= 10 ? TFicheroZVK::kCpUtf8 : TFicheroZVK::kCpAnsi;
    if (version < kVersionMin) {
        error = IdiomaGPS().gps[kTextoVersionAntigua];
        error << version;
        return false;
    }
    if (version > kVersionMax) {
        error = IdiomaGPS().gps[kTextoVersionNueva];
        return false;
    }
    int32_t ignorado = 0;
    int32_t num_colores = 0;
    int32_t num_capas = 0;
    if ((version >= 6 && !LeeI32(fichero, valor_guardado)) || (version >= 7 && !LeeI32(fichero, modo_celdas)) ||
        !LeeI32(fichero, ancho) || !LeeI32(fichero, alto) || !LeeI32(fichero, bits) || !LeeI32(fichero, ignorado) ||
        !LeeI32(fichero, ancho_celda) || !LeeI32(fichero, alto_celda) || !LeeI64(fichero, offset_extra) ||
        !LeeI32(fichero, num_colores)) {
        error = corta;
        return false;
    }
    es_elevaciones = name.es_extension("QDEM");
    if (ancho < 0 || alto == INT32_MIN) {
        error = "The image size of the file is not valid";
        return false;
    }
    // The pixel depth shapes every cell's bitmap and palette: a depth no bitmap has refuses the file.
    if (!orvan_platform::DibDepthValid(bits)) {
        error = "The pixel depth of the file is not valid";
        return false;
    }
    if (es_elevaciones && alto > 0 && version == 4) {
        invierte_filas = true;
        alto = -alto;
    }
    if (ancho_celda < 1 || alto_celda < 1 || ancho_celda > kMaxLadoCelda || alto_celda > kMaxLadoCelda) {
        error = "The cell size of the file is not valid";
        return false;
    }
    SetPasos(ancho_celda, alto_celda);
    if (num_colores < 0 || num_colores > kMaxColores) {
        error = "The colour table of the file is not valid";
        return false;
    }
    colores.assign(static_cast<size_t>(num_colores), 0);
    for (auto& c : colores) {
        int32_t v = 0;
        if (!LeeI32(fichero, v)) {
            error = corta;
            return false;
        }
        c = static_cast<uint32_t>(v);
    }
    if (!LeeI32(fichero, num_capas)) {
        error = corta;
        return false;
    }
    if (num_capas < 0 || num_capas > kMaxCapas) {
        error = "The layer table of the file is not valid";
        return false;
    }
    capas.clear();
    for (int32_t i = 0; i < num_capas; ++i) {
        int64_t off = 0;
        if (!LeeI64(fichero, off)) {
            error = corta;
            return false;
        }
        if (off <= 0) continue;
        auto capa = std::make_unique<TCapaRaster>();
        capa->offset = off;
        capa->indice = static_cast<float>(i);
        capa->reduccion = static_cast<float>(std::pow(2.0, i));
        capas.push_back(std::move(capa));
    }
    listo = true;
    return true;
}

bool TVisorOrvandalFormat::LeeExtraData(DString& text, DString& error) {
    TCriticalSectionZVKEntra cs(&lock);
    if (offset_extra <= 0) {
        error = kErrorSinExtra;
        return false;
    }
    int32_t tipo = 0;
    int32_t largo = 0;
    if (!fichero.Abierto() || offset_extra >= tamano || !fichero.Posicionate64(offset_extra) ||
        !LeeI32(fichero, tipo) || tipo != 1 || !LeeI32(fichero, largo) || largo < 0 ||
        largo > tamano - fichero.PosActual64()) {
        error = kErrorExtra;
        return false;
    }
    std::vector<char> bytes(static_cast<size_t>(largo) + 1, 0);
    if (largo > 0 && !fichero.LeeBytes(bytes.data(), largo)) {
        error = kErrorExtra;
        return false;
    }
    text = bytes.data();
    text.SetCodepage(fichero.codepage, DString::GetDefaultCodepage());
    return true;
}

bool TVisorOrvandalFormat::GetPaginacion(TPaginacionRaster& out) {
    out = TPaginacionRaster{};
    out.anchoCelda = ancho_celda;
    out.altoCelda = alto_celda;
    out.escala = 1.0;
    out.niveles = static_cast<int32_t>(capas.size());
    return true;
}

int TVisorOrvandalFormat::NivelParaRatio(float ratio) {
    const float l2 = static_cast<float>(std::log2(static_cast<double>(ratio)));
    const double n = static_cast<double>(static_cast<float>(l2 - 0.75)) - 0.01 + 1.0;
    if (!(n > 0.0)) return 0;
    if (n > static_cast<double>(kMaxCapas)) return kMaxCapas;
    return static_cast<int>(n);
}

const TCapaRaster* TVisorOrvandalFormat::CapaParaRatio(float ratio) const {
    if (capas.empty()) return nullptr;
    const float nivel = static_cast<float>(NivelParaRatio(ratio));
    const TCapaRaster* elegida = capas.front().get();
    for (const auto& c : capas)
        if (c->indice <= nivel) elegida = c.get();
    return elegida;
}

bool TVisorOrvandalFormat::LeeCabeceraCapa(TCapaRaster& capa) {
    TCriticalSectionZVKEntra cs(&lock);
    if (capa.ancho > 0) return true;
    if (!fichero.Abierto() || capa.offset >= tamano || !fichero.Posicionate64(capa.offset)) return false;
    int32_t w = 0, h = 0, cols = 0, rows = 0;
    if (!LeeI32(fichero, w) || !LeeI32(fichero, h) || !LeeI32(fichero, cols) || !LeeI32(fichero, rows)) return false;
    const int64_t tabla = fichero.PosActual64();
    if (w <= 0 || h == INT32_MIN || cols < 0 || rows < 0 || int64_t(cols) * int64_t(rows) > (tamano - tabla) / 8)
        return false;
    if (alto < 0 && invierte_filas) h = -h;
    capa.alto = h;
    const int64_t entradas = int64_t(cols) * int64_t(rows);
    capa.celdas.clear();
    if (entradas > 0 && entradas <= kTablaCeldasGuardadaMax) {
        std::vector<uint8_t> bytes(static_cast<size_t>(entradas) * 8);
        if (!fichero.LeeBytes(bytes.data(), static_cast<int32_t>(bytes.size()))) return false;
        capa.celdas.resize(static_cast<size_t>(entradas));
        for (size_t i = 0; i < capa.celdas.size(); ++i) {
            uint64_t u = 0;
            for (int k = 7; k >= 0; --k)
                u = u << 8 | bytes[i * 8 + size_t(k)];
            capa.celdas[i] = static_cast<int64_t>(u);
        }
    }
    capa.columnas = cols;
    capa.filas = rows;
    capa.tabla = tabla;
    capa.ancho = w;
    return true;
}

bool TVisorOrvandalFormat::LeeCelda(const TCapaRaster& capa_, int32_t columna, int32_t fila, TDibIG& target,
                                    DString& error) {
    TCriticalSectionZVKEntra cs(&lock);
    TCapaRaster& capa = const_cast<TCapaRaster&>(capa_);
    if (!LeeCabeceraCapa(capa)) return false;
    if (columna < 0 || fila < 0 || columna >= capa.columnas || fila >= capa.filas) return false;
    const int64_t entrada = int64_t(columna) + int64_t(fila) * capa.columnas;
    int64_t off = 0;
    if (!capa.celdas.empty())
        off = capa.celdas[static_cast<size_t>(entrada)];
    else if (!fichero.Posicionate64(capa.tabla + entrada * 8) || !LeeI64(fichero, off))
        return false;
    if (off <= 0 || off >= tamano) return false;
    return LeeRegistroCelda(off, target, error);
}

std::vector<uint8_t>& TVisorOrvandalFormat::BufferCelda(int64_t largo) {
    // Kept between cells (the file's lock guards it). One read for an unusually large cell is given
    // back at the next ordinary one.
    const size_t n = static_cast<size_t>(largo);
    if (buffer_celda.size() > kBufferCeldaGuardado && n <= kBufferCeldaGuardado) {
        buffer_celda.clear();
        buffer_celda.shrink_to_fit();
    }
    if (buffer_celda.size() < n) buffer_celda.resize(n);
    return buffer_celda;
}

const uint8_t* TVisorOrvandalFormat::BytesFichero(int64_t off, int64_t n, int64_t leer) {
    if (off >= ventana_inicio && n <= ventana_fin - off) return buffer_celda.data() + (off - ventana_inicio);
    const int64_t m = std::min(std::max(n, leer), tamano - off);
    ventana_fin = ventana_inicio; // empty until the read succeeds
    if (n > m || m > INT32_MAX || !fichero.Posicionate64(off)) return nullptr;
    std::vector<uint8_t>& datos = BufferCelda(m);
    if (!fichero.LeeBytes(datos.data(), static_cast<int32_t>(m))) return nullptr;
    ventana_inicio = off;
    ventana_fin = off + m;
    return datos.data();
}

bool TVisorOrvandalFormat::LeeRegistroCelda(int64_t off, TDibIG& target, DString& error) {
    // The record's fields and, most often, its stored bytes come in one read: as many bytes as the
    // largest record read so far; a longer record reads its rest after checking its length. Records
    // read one after another in the file's order make that read longer, up to a run of records, which
    // the next ones then find in memory.
    const int64_t resto_fichero = tamano - off;
    const int64_t cabeza = std::min<int64_t>(resto_fichero, 16);
    if (cabeza < 8) return false;
    const bool dentro = off >= ventana_inicio && cabeza <= ventana_fin - off;
    if (!dentro) racha_celdas = off == fin_celda ? std::min(racha_celdas * 2, kRachaCeldasMax) : 1;
    const int64_t leer = std::min(std::max(lectura_celda, kLecturaCeldaMin) * racha_celdas, kLecturaCeldaMax);
    const uint8_t* campos = BytesFichero(off, cabeza, leer);
    if (!campos) return false;
    // The record's bytes from the first one after its fields (cabecera: their size), reading them when
    // they are not all in memory yet; false when the file ends first. The fields' bytes may move.
    auto bytes_celda = [&](int64_t cabecera, int64_t largo) -> const uint8_t* {
        if (largo < 0 || largo > resto_fichero - cabecera) return nullptr;
        const int64_t total = cabecera + largo;
        const uint8_t* registro = BytesFichero(off, total, leer);
        if (!registro) return nullptr;
        lectura_celda = std::max(lectura_celda, std::min(total, kLecturaCeldaMax));
        fin_celda = off + total;
        return registro + cabecera;
    };
    const int32_t tipo = I32(campos);
    if (tipo == kCeldaJpeg) {
        const int32_t largo = I32(campos + 4);
        if (largo <= 0) return false;
        const uint8_t* jpeg = bytes_celda(8, largo);
        if (!jpeg) return false;
        // Most JPEG cells are whole cells in colour, decoded top row first with blue first: the decoder
        // reuses a kept bitmap of that shape, overwriting every byte; any other shape is made anew.
        TDibIG dib;
        TDevuelveBitmapRasterFormat devuelve{dib};
        ReservaBitmapsCelda().Toma(ancho_celda, -alto_celda, 24, TDibIG::kOrdenBGR, nullptr, dib, false);
        if (!ServiciosMapasRaster().LeeImagenMemoria("jpg", jpeg, size_t(largo), dib, error)) return false;
        target.Swap(dib);
        return true;
    }
    if (tipo != kCeldaZlib && tipo != kCeldaZlibIntercambiada && tipo != kCeldaDem9) return false;
    if (cabeza < 16) return false;
    const int32_t w = I32(campos + 4), largo = I32(campos + 12);
    int32_t h = I32(campos + 8);
    if (h == INT32_MIN || largo < 0) return false;
    // The cell's sides are bounded first: its pixel count times the bytes a pixel may take then fits.
    if (w < 0 || w > ancho_celda || std::abs(h) > alto_celda) return false;
    const int64_t pixeles = int64_t(std::abs(h)) * int64_t(w);
    const int64_t limite = pixeles * kBytesPorPixelMax;
    if (largo > limite && (tipo == kCeldaDem9 || largo > kBytesCeldaPequena)) return false;
    if (alto < 0 && invierte_filas && h > 0) h = -h;
    const uint8_t* comprimidos = bytes_celda(16, largo);
    if (!comprimidos) return false;
    TDibIG dib;
    TDevuelveBitmapRasterFormat devuelve{dib};
    // Cells of 24 and 32 bits hold their pixels as device-independent bitmaps do: blue, green, red.
    const int orden = bits >= 24 ? TDibIG::kOrdenBGR : static_cast<int>(colores.size());
    const uint32_t* paleta = colores.empty() ? nullptr : colores.data();
    // Inflating writes every byte of a kept bitmap; the packed elevation decoder leaves samples past the
    // last whole segment of a row and the rows' padding alone, so its bitmap is cleared as a new one is.
    ReservaBitmapsCelda().Toma(w, h, bits, orden, paleta, dib, tipo == kCeldaDem9);
    if (!dib.Crea(w, h, bits, orden, paleta)) {
        ErrorCreandoBmp();
        return false;
    }
    if (tipo == kCeldaDem9) {
        if (Descomprime_DEM9_Dib(comprimidos, size_t(largo), dib) != 1) return false;
        target.Swap(dib);
        return true;
    }
    const int64_t esperado = int64_t(std::abs(h)) * TDibIG::ScanBytes(w, bits);
    uint8_t* pixels = dib.GetBits();
    if (!pixels || esperado <= 0 || esperado > dib.BitsSize()) return false;
    if (!InflaCeldaRasterFormat(comprimidos, size_t(largo), pixels, static_cast<size_t>(esperado))) return false;
    if (tipo == kCeldaZlibIntercambiada) IntercambiaBytesCeldaRaster(pixels, static_cast<size_t>(esperado));
    target.Swap(dib);
    return true;
}

bool TVisorOrvandalFormat::Lee_Zona_Ex(const TRectIG& source, const TRectIG& destination, TParamsSubTDib& params) {
    const int32_t destino = destination.right - destination.left;
    if (destino < 1) return false;
    const int32_t derecha = source.right == ancho ? ancho - 1 : source.right;
    const float ratio =
        Ajusta_Ratio(static_cast<float>(derecha - source.left + 1) / static_cast<float>(destino), params);
    TCriticalSectionZVKEntra cs(&lock);
    const TCapaRaster* elegida = CapaParaRatio(ratio);
    if (!elegida) return false;
    TCapaRaster& capa = const_cast<TCapaRaster&>(*elegida);
    if (!LeeCabeceraCapa(capa) || !params.dib) return false;
    const double x = source.left / static_cast<double>(capa.reduccion);
    const double y = source.top / static_cast<double>(capa.reduccion);
    const double col = std::trunc(x / ancho_celda);
    const double row = std::trunc(y / alto_celda);
    if (col < 0 || row < 0 || col >= capa.columnas || row >= capa.filas) return false;
    TDibIG celda;
    if (!LeeCelda(capa, static_cast<int32_t>(col), static_cast<int32_t>(row), celda, params.error)) return false;
    params.dib->Swap(celda);
    return true;
}
