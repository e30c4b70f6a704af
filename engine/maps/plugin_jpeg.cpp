// The JPEG plug-in over libjpeg-turbo: colour images become 24-bit bitmaps (blue first), grey ones
// 8-bit bitmaps with a grey palette, CMYK ones 24-bit after the inverted-CMYK conversion of Adobe
// files. Writes 24-bit and grey images at quality 90.
//
// libjpeg reports errors through a callback that must not return: it jumps back (longjmp) to the
// frame that called setjmp. Those frames (Decodifica, Codifica) hold only plain data, so nothing is
// skipped that needs destroying; the (de)compressor is destroyed there and the caller frees the rest.
// Each thread keeps one decompressor for every image it reads.
// A file cut short (libjpeg's premature-end warning) is refused like an error. Before any pixel memory
// is taken the image's size is checked against what the file's bytes can hold: a Huffman-coded file
// spends at least one bit on every 8 x 8 block of its full-size component.
#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/dstring.h"
#include "graphics/dib.h"
#include "graphics/jpeg_errors.h"
#include "maps/image_plugins.h"

namespace {

constexpr int kCalidad = 90;
// The most memory libjpeg may use for one image (progressive coefficient buffers included).
constexpr long kMemoriaJpegMax = 512L << 20;

// The depth a decoded image gets for the file's colour space.
int BitsDe(const jpeg_decompress_struct& c) {
    return c.jpeg_color_space == JCS_GRAYSCALE ? 8 : 24;
}

// libjpeg-turbo decodes an MCU with its fast Huffman decoder only while at least 512 bytes for each of
// the MCU's blocks (at most 10) are left in its input; the rest of the image goes through the slow one,
// byte by byte: the last 3 KB of a colour picture, a third of a small map cell. Images up to
// kBytesCopiaJpegMax are decoded from a copy that has an end-of-image marker right after the image's own
// bytes and is kRellenoJpeg bytes longer, so the fast decoder runs to the real end: it stops at any
// marker, as every reader of libjpeg does, and only a damaged image reads past that one. Reading past
// the image's own bytes is then what reading past its end was without the copy: a file cut short.
constexpr size_t kRellenoJpeg = 10 * 512;
constexpr size_t kBytesCopiaJpegMax = size_t(512) << 10;

// A thread's decompressor, made once and kept between images (libjpeg's own memory of it too): after
// each image it is aborted, which readies it for the next; after an error it is destroyed and made
// again.
struct TDecodificacion {
    jpeg_decompress_struct cinfo{};
    TErrorJpeg error{};
    // Scratch rows (malloc): CMYK samples, or colour rows decoded away from the cache-bypassing stores.
    uint8_t* fila = nullptr;
    // A copy of the image, its end-of-image marker and room after it (see kRellenoJpeg), kept for the next.
    std::vector<uint8_t> copia;
    bool creado = false;

    TDecodificacion() = default;
    TDecodificacion(const TDecodificacion&) = delete;
    TDecodificacion& operator=(const TDecodificacion&) = delete;
    ~TDecodificacion() {
        if (creado) jpeg_destroy_decompress(&cinfo);
    }
};

TDecodificacion& DecodificacionDelHiloJpeg() {
    thread_local TDecodificacion d;
    return d;
}

// libjpeg-turbo's SIMD colour conversion writes an output row that starts on a boundary of its vector
// width (32 bytes with AVX2, else 16) with stores that bypass the cache: a tenth slower per picture, and
// the pixels then come back from memory when they are drawn. Such rows are decoded into a scratch row
// this far off those boundaries and copied.
constexpr size_t kDesvioFilaJpeg = 8;
// Rows asked of the decoder in one call, and the most scratch memory they may take.
constexpr JDIMENSION kFilasPorLlamadaJpeg = 16;
constexpr size_t kBytesFilasJpeg = size_t(1) << 20;

// The low address bits that are all zero in a row on such a boundary.
uintptr_t MascaraFilaDirectaJpeg() {
#if defined(__x86_64__) || defined(__i386__)
    static const uintptr_t ancho_vector = __builtin_cpu_supports("avx2") ? 32 : 16;
#else
    constexpr uintptr_t ancho_vector = 16;
#endif
    return ancho_vector - 1;
}

// Ends the image in hand (the decompressor stays for the next) and frees the scratch row.
void TerminaImagenJpeg(TDecodificacion& d) {
    if (d.creado) jpeg_abort_decompress(&d.cinfo);
    std::free(d.fila);
    d.fila = nullptr;
}

// Reads the header (and, with target, the pixels). Only plain data lives in this frame. Kept a plain
// call: the thread's decompressor then comes in as an address, not looked up again for every row.
[[gnu::noinline, gnu::noclone]] bool Decodifica(TDecodificacion& d, const uint8_t* data, size_t length, TDibIG* target,
                                                TInfoImagen& info) {
    d.cinfo.err = &d.error.mgr;
    d.fila = nullptr;
    PreparaErrorJpeg(d.error);
    if (setjmp(d.error.salto)) {
        if (d.creado) {
            // An error inside the library may leave any state: start again from a new decompressor.
            jpeg_destroy_decompress(&d.cinfo);
            d.creado = false;
        }
        std::free(d.fila);
        d.fila = nullptr;
        return false;
    }
    if (!d.creado) {
        jpeg_create_decompress(&d.cinfo);
        d.creado = true;
        d.cinfo.mem->max_memory_to_use = kMemoriaJpegMax;
    }
    // Pixels are decoded from the padded copy when the image is small enough; the header alone from
    // the bytes as given.
    const uint8_t* fuente = data;
    size_t disponible = length;
    if (target && length <= kBytesCopiaJpegMax) {
        if (d.copia.size() < length + kRellenoJpeg) d.copia.resize(length + kRellenoJpeg);
        if (length > 0) std::memcpy(d.copia.data(), data, length);
        d.copia[length] = 0xFF;
        d.copia[length + 1] = JPEG_EOI;
        fuente = d.copia.data();
        disponible = length + kRellenoJpeg;
    }
    jpeg_mem_src(&d.cinfo, fuente, static_cast<unsigned long>(disponible));
    jpeg_read_header(&d.cinfo, TRUE);
    if (d.cinfo.src->next_input_byte > fuente + length) {
        // The header ran into the marker after the image: as libjpeg says of a file cut short.
        d.error.mgr.msg_code = JWRN_JPEG_EOF;
        jpeg_errores::SaleConError(reinterpret_cast<j_common_ptr>(&d.cinfo));
    }
    info.ancho = int32_t(d.cinfo.image_width);
    info.alto = -int32_t(d.cinfo.image_height);
    info.bits = BitsDe(d.cinfo);
    const int64_t bytes = int64_t(TDibIG::ScanBytes(info.ancho, info.bits)) * d.cinfo.image_height;
    const int64_t pixels = int64_t(d.cinfo.image_width) * d.cinfo.image_height;
    if (bytes > kBytesImagenMax || (!d.cinfo.arith_code && !jpeg_errores::PixelesCreibles(pixels, length))) {
        std::snprintf(d.error.texto, sizeof d.error.texto, "JPEG image too large: %u x %u", d.cinfo.image_width,
                      d.cinfo.image_height);
        TerminaImagenJpeg(d);
        return false;
    }
    if (!target) {
        TerminaImagenJpeg(d);
        return true;
    }
    const bool cmyk = d.cinfo.jpeg_color_space == JCS_CMYK || d.cinfo.jpeg_color_space == JCS_YCCK;
    d.cinfo.out_color_space = info.bits == 8 ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_EXT_BGR;
    jpeg_start_decompress(&d.cinfo);
    if (!target->Crea(info.ancho, info.alto, info.bits, info.bits == 24 ? TDibIG::kOrdenBGR : 0)) {
        std::snprintf(d.error.texto, sizeof d.error.texto, "Not enough memory for a %u x %u image", d.cinfo.image_width,
                      d.cinfo.image_height);
        TerminaImagenJpeg(d);
        return false;
    }
    uint8_t* bits = target->GetBits();
    const size_t stride = size_t(TDibIG::ScanBytes(info.ancho, info.bits));
    const size_t usados = size_t(d.cinfo.output_width) * size_t(info.bits / 8);
    const uintptr_t mascara = MascaraFilaDirectaJpeg();
    // Rows are asked for several at a time. Scratch rows (colour) lie kDesvioFilaJpeg past a 32-byte
    // boundary, one paso apart; colour rows get them only when one of the image's rows is on a boundary
    // (rows one stride apart from a first row off the boundaries, with a stride a multiple of the vector
    // width, never are).
    const size_t paso = (size_t(d.cinfo.output_width) * 4 + kDesvioFilaJpeg + 31) & ~size_t(31);
    const bool filas_en_limite =
        info.bits == 24 && ((reinterpret_cast<uintptr_t>(bits) & mascara) == 0 || (stride & mascara) != 0);
    JDIMENSION lote = kFilasPorLlamadaJpeg;
    if (cmyk || filas_en_limite) {
        lote = JDIMENSION(std::clamp<size_t>(kBytesFilasJpeg / paso, 1, kFilasPorLlamadaJpeg));
        d.fila = static_cast<uint8_t*>(std::malloc(paso * lote));
        if (!d.fila && cmyk) { // colour rows without one are decoded in place
            std::snprintf(d.error.texto, sizeof d.error.texto, "Not enough memory");
            TerminaImagenJpeg(d);
            return false;
        }
    }
    JSAMPROW rows[kFilasPorLlamadaJpeg];
    while (d.cinfo.output_scanline < d.cinfo.output_height) {
        const JDIMENSION primera = d.cinfo.output_scanline;
        const JDIMENSION n = std::min(lote, d.cinfo.output_height - primera);
        for (JDIMENSION i = 0; i < n; ++i) {
            uint8_t* row = bits + stride * (primera + i);
            const bool desviada = cmyk || (d.fila && (reinterpret_cast<uintptr_t>(row) & mascara) == 0);
            rows[i] = desviada ? d.fila + paso * i + kDesvioFilaJpeg : row;
        }
        // The decoder may hand fewer rows a call (a row group): the pointers set stay for the rest.
        while (d.cinfo.output_scanline < primera + n) {
            const JDIMENSION hechas = d.cinfo.output_scanline - primera;
            jpeg_read_scanlines(&d.cinfo, rows + hechas, n - hechas);
        }
        for (JDIMENSION i = 0; i < n; ++i) {
            uint8_t* row = bits + stride * (primera + i);
            if (cmyk) {
                // Adobe writes CMYK inverted: each channel already holds 255 - ink.
                for (JDIMENSION x = 0; x < d.cinfo.output_width; ++x) {
                    const uint8_t* s = rows[i] + 4 * x;
                    const unsigned k = s[3];
                    row[3 * x + 0] = uint8_t(s[2] * k / 255);
                    row[3 * x + 1] = uint8_t(s[1] * k / 255);
                    row[3 * x + 2] = uint8_t(s[0] * k / 255);
                }
            } else if (rows[i] != row) {
                std::memcpy(row, rows[i], usados);
            }
            // A target reused at the same size keeps its old bytes: the row's padding is cleared too.
            if (usados < stride) std::memset(row + usados, 0, stride - usados);
        }
    }
    jpeg_finish_decompress(&d.cinfo);
    if (d.cinfo.src->next_input_byte > fuente + length) {
        // The image ended past its own bytes: cut short.
        d.error.mgr.msg_code = JWRN_JPEG_EOF;
        jpeg_errores::SaleConError(reinterpret_cast<j_common_ptr>(&d.cinfo));
    }
    TerminaImagenJpeg(d);
    return true;
}

struct TCodificacion {
    jpeg_compress_struct cinfo;
    TErrorJpeg error;
    unsigned char* salida; // jpeg_mem_dest's buffer (malloc)
    unsigned long longitud;
};

// Encodes a top-down or bottom-up 24-bit (blue first or red first) or 8-bit grey image.
bool Codifica(TCodificacion& c, const TDibIG& dib) {
    c.cinfo.err = &c.error.mgr;
    c.salida = nullptr;
    c.longitud = 0;
    PreparaErrorJpeg(c.error);
    if (setjmp(c.error.salto)) {
        jpeg_destroy_compress(&c.cinfo);
        std::free(c.salida);
        c.salida = nullptr;
        return false;
    }
    jpeg_create_compress(&c.cinfo);
    jpeg_mem_dest(&c.cinfo, &c.salida, &c.longitud);
    const int bits = dib.Bits_Per_Pixel();
    const int w = dib.Width(), h = std::abs(dib.Height());
    c.cinfo.image_width = JDIMENSION(w);
    c.cinfo.image_height = JDIMENSION(h);
    c.cinfo.input_components = bits == 8 ? 1 : 3;
    c.cinfo.in_color_space = bits == 8 ? JCS_GRAYSCALE : dib.GetBGR() ? JCS_EXT_BGR : JCS_RGB;
    jpeg_set_defaults(&c.cinfo);
    jpeg_set_quality(&c.cinfo, kCalidad, TRUE);
    jpeg_start_compress(&c.cinfo, TRUE);
    const size_t stride = size_t(TDibIG::ScanBytes(w, bits));
    uint8_t* pixels = dib.GetBits();
    while (c.cinfo.next_scanline < c.cinfo.image_height) {
        const int y = int(c.cinfo.next_scanline);
        const int row = dib.Height() < 0 ? y : h - 1 - y;
        JSAMPROW rows[1] = {pixels + stride * size_t(row)};
        jpeg_write_scanlines(&c.cinfo, rows, 1);
    }
    jpeg_finish_compress(&c.cinfo);
    jpeg_destroy_compress(&c.cinfo);
    return true;
}

class TPlugInJpeg : public TPlugInImagen {
public:
    const char* Nombre() const override { return "JPEG"; }

    bool AceptaExtension(const char* ext) const override {
        for (const char* e : {"jpg", "jpeg", "jpe", "jfif"})
            if (TStringNomFitx(DString("x.") << ext).es_extension(e)) return true;
        return false;
    }

    bool LeeCabecera(const uint8_t* data, size_t length, const char*, TInfoImagen& info, DString& error) override {
        TDecodificacion& d = DecodificacionDelHiloJpeg();
        if (Decodifica(d, data, length, nullptr, info)) return true;
        error = d.error.texto;
        return false;
    }

    bool Lee(const uint8_t* data, size_t length, const char*, TDibIG& target, DString& error, TMonitorProc*) override {
        TDecodificacion& d = DecodificacionDelHiloJpeg();
        TInfoImagen info;
        if (Decodifica(d, data, length, &target, info)) return true;
        target.Deletea();
        error = d.error.texto;
        return false;
    }

    bool Guarda(const TDibIG& dib, const TStringNomFitx& name, DString& error, TMonitorProc*) override {
        const TDibIG* source = &dib;
        TDibIG copy;
        const int bits = dib.Bits_Per_Pixel();
        if (!(bits == 24 || (bits == 8 && dib.EsSoloGrises()))) {
            // Other depths go through a 24-bit copy.
            if (!CopiaA24Bits(dib, copy, "JPEG", error)) return false;
            source = &copy;
        }
        TCodificacion c;
        if (!Codifica(c, *source)) {
            error = c.error.texto;
            return false;
        }
        bool ok = GuardaBytesImagen(name, c.salida, c.longitud, error);
        std::free(c.salida);
        return ok;
    }
};

} // namespace

std::unique_ptr<TPlugInImagen> NuevoPlugInJpeg() {
    return std::make_unique<TPlugInJpeg>();
}
