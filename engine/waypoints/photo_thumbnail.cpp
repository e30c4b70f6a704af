// Thumbnails of photos: libjpeg-turbo decodes the picture already reduced (its DCT scaling by 1/2, 1/4 or
// 1/8), so a 12-megapixel photo costs a 1.5-megapixel decode; the reduced picture is then stretched to
// the thumbnail's size. Called while a photo is read (TFoto::Lee), on the data thread.
//
// libjpeg reports errors through a callback that must not return: it jumps back (longjmp) to the frame
// that called setjmp, which holds only plain data; the decompressor is destroyed there. A file cut short
// (libjpeg's premature-end warning) is refused like an error. Before any pixel memory is taken the
// declared size is checked against what the file's bytes can hold: a Huffman-coded file spends at least
// one bit on every 8 x 8 block of its full-size component.
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/dstring.h"
#include "graphics/dib.h"
#include "graphics/jpeg_errors.h"
#include "platform/file_system.h"
#include "waypoints/photos.h"

namespace {

// Largest photo file read whole for its thumbnail.
constexpr int64_t kBytesMaximos = int64_t(256) << 20;
// The most memory libjpeg may use for one picture.
constexpr long kMemoriaJpegMax = 256L << 20;

// What the jump-protected frame reports back.
struct TDecodificacion {
    TErrorJpeg error;
    int ancho = 0, alto = 0;
    const char* rechazo = nullptr; // our own refusal, else libjpeg's text
};

// Decodes into salida (24 bits, blue first like every decoded picture). Plain data only in
// this frame: a longjmp out of libjpeg lands here.
bool Decodifica(TDecodificacion& d, const uint8_t* datos, size_t longitud, int filas_min, TDibIG& salida) {
    jpeg_decompress_struct c;
    PreparaErrorJpeg(d.error);
    c.err = &d.error.mgr;
    if (setjmp(d.error.salto)) {
        jpeg_destroy_decompress(&c);
        return false;
    }
    jpeg_create_decompress(&c);
    c.mem->max_memory_to_use = kMemoriaJpegMax;
    jpeg_mem_src(&c, datos, static_cast<unsigned long>(longitud));
    jpeg_read_header(&c, TRUE);
    d.ancho = int(c.image_width);
    d.alto = int(c.image_height);
    const int64_t pixeles = int64_t(c.image_width) * int64_t(c.image_height);
    if (pixeles <= 0 || !jpeg_errores::PixelesCreibles(pixeles, longitud)) {
        d.rechazo = "The JPEG picture declares more pixels than its file holds";
        jpeg_destroy_decompress(&c);
        return false;
    }
    int denominador = 8;
    while (denominador > 1 && (int64_t(c.image_height) + denominador - 1) / denominador < filas_min)
        denominador /= 2;
    c.scale_num = 1;
    c.scale_denom = unsigned(denominador);
    c.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&c);
    const int w = int(c.output_width), h = int(c.output_height);
    if (w <= 0 || h <= 0 || c.output_components != 3 || !salida.Crea(w, -h, 24, TDibIG::kOrdenBGR) ||
        !salida.GetBits()) {
        d.rechazo = "Not enough memory for the picture";
        jpeg_destroy_decompress(&c);
        return false;
    }
    while (c.output_scanline < c.output_height) {
        JSAMPROW fila = salida.GetBits() + int64_t(salida.LineSizeBytes()) * c.output_scanline;
        jpeg_read_scanlines(&c, &fila, 1);
    }
    jpeg_finish_decompress(&c);
    jpeg_destroy_decompress(&c);
    return true;
}

} // namespace

bool DecodificaJpegReducido(const TStringNomFitx& fichero, int filas_min, TDibIG& salida, int& ancho, int& alto,
                            DString& error) {
    std::string datos;
    if (!orvan_platform::ReadWholeFile(fichero.c_str(), datos, kBytesMaximos)) {
        error = "Cannot read the file";
        return false;
    }
    TDecodificacion d;
    const bool ok = Decodifica(d, reinterpret_cast<const uint8_t*>(datos.data()), datos.size(), filas_min, salida);
    ancho = d.ancho;
    alto = d.alto;
    if (!ok) {
        salida.Deletea();
        error = d.rechazo ? d.rechazo : d.error.texto;
    }
    return ok;
}

bool TFoto::Miniatura_De_Imagen(DString& error) {
    TDibIG imagen;
    int w = 0, h = 0;
    if (!DecodificaJpegReducido(Nombre(), kFilasMiniatura, imagen, w, h, error)) return false;
    error.Vacia();
    const int ancho = std::max(1, int(int64_t(w) * kFilasMiniatura / h));
    if (!miniatura.Crea(ancho, -kFilasMiniatura, 24, TDibIG::kOrdenBGR)) {
        error = "Not enough memory for the thumbnail";
        return false;
    }
    miniatura.StretchDIBits(miniatura.Rect(), imagen.Rect(), imagen);
    miniatura.SetOrientation(exif.GetOrientation());
    return true;
}
