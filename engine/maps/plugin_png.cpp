// The PNG plug-in over libpng. What each kind of PNG becomes (all top-down, 16-bit samples scaled to
// 8 bits with rounding, gamma not applied):
//   palette without transparency        8-bit, the file's palette (1, 2 and 4-bit indices widened)
//   grey without transparency           8-bit with a grey palette
//   RGB without transparency            24-bit, blue first
//   anything with alpha or a tRNS chunk 32-bit, blue first, alpha last (not premultiplied)
// Writes 8-bit palette, 24 and 32-bit images; other depths through a 24-bit copy.
//
// libpng reports errors by jumping back (longjmp) to the frame that called setjmp; those frames hold
// only plain data, and destroy the reader or writer there. Before any pixel memory is taken the image's
// size is checked against what the file's bytes can hold (deflate expands at most 1032 times).
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <png.h>

#include "base/dstring.h"
#include "graphics/dib.h"
#include "maps/image_plugins.h"

namespace {

constexpr int64_t kDeflateRatioMax = 1032; // no deflate stream inflates more than this
// Slack added to the deflate bound, 65536 bytes, so that the estimate does not turn away small
// images.
constexpr int64_t kHolguraDeflate = 1 << 16;
constexpr uint32_t kLadoMax = 1000000; // libpng's own default limit of a side
constexpr size_t kLongFirma = 8;
// 8 MiB, the most libpng may allocate for one chunk.
constexpr png_alloc_size_t kBytesChunkMax = 8 << 20;
constexpr png_uint_32 kChunksAuxiliaresMax = 128;
// Text, colour profile, suggested palettes, EXIF and time: the pixels do not need them.
const png_byte kChunksIgnorados[] = {'t', 'E', 'X', 't', 0,   'z', 'T', 'X', 't', 0,   'i', 'T',
                                     'X', 't', 0,   'i', 'C', 'C', 'P', 0,   's', 'P', 'L', 'T',
                                     0,   'e', 'X', 'I', 'f', 0,   't', 'I', 'M', 'E', 0};

// The state both libpng callbacks share while reading: LeeBytes advances pos through data, and
// Error leaves its message in texto. The bytes belong to the caller and must outlive the decoding.
struct TLecturaPng {
    const uint8_t* data;
    size_t length;
    size_t pos;
    char texto[200];
};

void LeeBytes(png_structp png, png_bytep out, size_t n) {
    auto* in = static_cast<TLecturaPng*>(png_get_io_ptr(png));
    // pos never passes length, so the subtraction cannot wrap, whereas pos + n might for a huge n.
    // png_error does not return, so nothing is copied from a short file.
    if (n > in->length - in->pos) png_error(png, "PNG file cut short");
    std::memcpy(out, in->data + in->pos, n);
    in->pos += n;
}

// libpng requires that an error callback never return. The message is formatted into the caller's
// structure before the jump, cut to the buffer if longer, since the reader is destroyed
// afterwards.
void Error(png_structp png, png_const_charp message) {
    auto* in = static_cast<TLecturaPng*>(png_get_error_ptr(png));
    std::snprintf(in->texto, sizeof in->texto, "PNG error: %s", message);
    png_longjmp(png, 1);
}

// Warnings are dropped and libpng goes on with the image.
void Aviso(png_structp, png_const_charp) {}

// Lives in the caller's frame, outside the one that calls setjmp. Values changed after setjmp
// therefore survive the jump, which is not guaranteed for Decodifica's own non-volatile locals;
// the clean-up there relies on png, info and filas.
struct TDecodificacionPluginPng {
    TLecturaPng in;
    png_structp png;
    png_infop info;
    png_bytep* filas; // malloc
};

// Sets the transforms for the file's kind and gives the resulting depth and palette size.
void Transformaciones(png_structp png, png_infop info, int& bits, int& colores) {
    const int type = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    const bool trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (depth == 16) png_set_scale_16(png);
    colores = 0;
    if (type == PNG_COLOR_TYPE_PALETTE && !trns) {
        // Unpacks the indices to one byte each without scaling them: index 3 of a 2-bit file stays
        // 3, as the palette lookup needs.
        if (depth < 8) png_set_packing(png);
        png_colorp palette = nullptr;
        int n = 0;
        png_get_PLTE(png, info, &palette, &n);
        colores = n;
        bits = 8;
    } else if (type == PNG_COLOR_TYPE_GRAY && !trns) {
        // Unlike the unpacking of indices, this scales the samples to the full range: in a 2-bit
        // file 1 becomes 85 and 3 becomes 255.
        if (depth < 8) png_set_expand_gray_1_2_4_to_8(png);
        bits = 8;
    } else if (type == PNG_COLOR_TYPE_RGB && !trns) {
        png_set_bgr(png);
        bits = 24;
    } else {
        // Everything else is brought to four channels: indices become colours, a tRNS chunk
        // becomes an alpha channel and grey is repeated in the three colours. Here colores stays
        // 0, so no palette is passed on even if the file has one.
        if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
        if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
        if (trns) png_set_tRNS_to_alpha(png);
        if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
        if (!(type & PNG_COLOR_MASK_ALPHA) && !trns) png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
        png_set_bgr(png);
        bits = 32;
    }
}

bool Decodifica(TDecodificacionPluginPng& d, TDibIG* target, TInfoImagen& result) {
    d.png = nullptr;
    d.info = nullptr;
    d.filas = nullptr;
    d.in.texto[0] = 0;
    // The length goes first because the comparison reads all eight signature bytes.
    if (d.in.length < kLongFirma || png_sig_cmp(d.in.data, 0, kLongFirma) != 0) {
        std::snprintf(d.in.texto, sizeof d.in.texto, "Not a PNG file");
        return false;
    }
    d.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &d.in, Error, Aviso);
    if (!d.png) return false;
    d.info = png_create_info_struct(d.png);
    // From here an error in libpng comes back to this branch, which returns false with the text
    // Error wrote. filas is still null if the error comes before its allocation, and freeing null
    // does nothing. The target is not released here; Lee does that.
    if (!d.info || setjmp(png_jmpbuf(d.png))) {
        png_destroy_read_struct(&d.png, &d.info, nullptr);
        std::free(d.filas);
        return false;
    }
    png_set_user_limits(d.png, kLadoMax, kLadoMax);
    // Chunks whose contents are not used are skipped unread, and no chunk may make libpng take more
    // than kBytesChunkMax, whatever length it claims.
    png_set_keep_unknown_chunks(d.png, PNG_HANDLE_CHUNK_NEVER, kChunksIgnorados, int(sizeof kChunksIgnorados / 5));
    png_set_chunk_malloc_max(d.png, kBytesChunkMax);
    png_set_chunk_cache_max(d.png, kChunksAuxiliaresMax);
    // Must be set before png_read_info, the first call that asks for bytes.
    png_set_read_fn(d.png, &d.in, LeeBytes);
    png_read_info(d.png, d.info);
    int bits = 0, colores = 0;
    Transformaciones(d.png, d.info, bits, colores);
    // Interlacing and the transforms have to be set before png_read_update_info, which works out
    // the final row layout from them. The pass count is not needed: png_read_image runs the passes
    // itself.
    const int interlaced = png_set_interlace_handling(d.png);
    png_read_update_info(d.png, d.info);
    const uint32_t w = png_get_image_width(d.png, d.info), h = png_get_image_height(d.png, d.info);
    result.ancho = int32_t(w);
    // A negative height marks a top-down image, the order in which PNG stores its rows.
    result.alto = -int32_t(h);
    result.bits = bits;
    const int64_t stride = TDibIG::ScanBytes(int(w), bits);
    // Bytes per row after the transforms, plus the filter byte that PNG puts before each row. For
    // 1000 x 1000 pixels at 24 bits that is 3001 * 1000 = 3001000. A file of 3000 bytes may hold
    // up to 3000 * 1032 + 65536 = 3161536 and passes; one of 2000 bytes stops at 2129536 and is
    // refused.
    const int64_t filtered = (int64_t(png_get_rowbytes(d.png, d.info)) + 1) * h;
    if (stride * h > kBytesImagenMax || filtered > int64_t(d.in.length) * kDeflateRatioMax + kHolguraDeflate) {
        std::snprintf(d.in.texto, sizeof d.in.texto, "PNG image of %u x %u pixels larger than its file can hold", w, h);
        png_destroy_read_struct(&d.png, &d.info, nullptr);
        return false;
    }
    // A header request ends here, with result filled in and no pixel memory taken.
    if (!target) {
        png_destroy_read_struct(&d.png, &d.info, nullptr);
        return true;
    }
    uint32_t palette[256] = {};
    if (colores > 0) {
        png_colorp plte = nullptr;
        int n = 0;
        png_get_PLTE(d.png, d.info, &plte, &n);
        colores = n < 256 ? n : 256;
        // Packs each entry with red in bits 16 to 23, green in 8 to 15 and blue lowest: 255, 128,
        // 0 becomes 0xFF8000.
        for (int i = 0; i < colores; ++i)
            palette[i] = (uint32_t(plte[i].red) << 16) | (uint32_t(plte[i].green) << 8) | plte[i].blue;
    }
    // The fourth argument depends on the depth: the byte order for 24 and 32 bits, the number of
    // palette colours below that. Grey images pass 0 colours and a null palette.
    if (!target->Crea(int(w), -int(h), bits, bits >= 24 ? TDibIG::kOrdenBGR : colores,
                      colores > 0 ? palette : nullptr)) {
        std::snprintf(d.in.texto, sizeof d.in.texto, "Not enough memory for a %u x %u image", w, h);
        png_destroy_read_struct(&d.png, &d.info, nullptr);
        return false;
    }
    // Taken with malloc and kept in d, because a jump out of libpng would skip a local container's
    // destructor; the setjmp branch frees it.
    d.filas = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * (h ? h : 1)));
    if (!d.filas) png_error(d.png, "not enough memory");
    uint8_t* pixels = target->GetBits();
    // Row y of the file goes straight to row y of the bitmap, so stride must be the bitmap's own
    // padded row size and not libpng's row bytes.
    for (uint32_t y = 0; y < h; ++y)
        d.filas[y] = pixels + size_t(stride) * y;
    (void)interlaced;
    png_read_image(d.png, d.filas);
    // Reads on to the end chunk, so a file cut short after its pixels still fails, through
    // LeeBytes.
    png_read_end(d.png, nullptr);
    png_destroy_read_struct(&d.png, &d.info, nullptr);
    std::free(d.filas);
    d.filas = nullptr;
    return true;
}

// ---- Writing

struct TEscrituraPng {
    // Owned by Guarda, outside the frame that a libpng error jumps back to, so it is destroyed
    // normally on failure too.
    std::vector<uint8_t>* out;
    char texto[200];
};

void EscribeBytes(png_structp png, png_bytep data, size_t n) {
    auto* w = static_cast<TEscrituraPng*>(png_get_io_ptr(png));
    w->out->insert(w->out->end(), data, data + n);
}
// Nothing to flush, as the bytes go to memory. Passing a function keeps libpng from using its
// default one, which expects a C file.
void Vacia(png_structp) {}
// Counterpart of Error for writing: the error pointer is a TEscrituraPng here, so the two
// callbacks cannot be exchanged.
void ErrorEscritura(png_structp png, png_const_charp message) {
    auto* w = static_cast<TEscrituraPng*>(png_get_error_ptr(png));
    std::snprintf(w->texto, sizeof w->texto, "PNG error: %s", message);
    png_longjmp(png, 1);
}

struct TCodificacionPluginPng {
    TEscrituraPng w;
    png_structp png;
    png_infop info;
    png_bytep* filas;
    png_color plte[256];
};

// Appends the whole PNG to the vector in c.w.out, which the caller must set first. As in reading,
// the pointers to release live in c so that they survive an error's jump.
bool CodificaPluginPng(TCodificacionPluginPng& c, const TDibIG& dib) {
    c.png = nullptr;
    c.info = nullptr;
    c.filas = nullptr;
    c.w.texto[0] = 0;
    c.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &c.w, ErrorEscritura, Aviso);
    if (!c.png) return false;
    c.info = png_create_info_struct(c.png);
    if (!c.info || setjmp(png_jmpbuf(c.png))) {
        png_destroy_write_struct(&c.png, &c.info);
        std::free(c.filas);
        return false;
    }
    png_set_write_fn(c.png, &c.w, EscribeBytes, Vacia);
    const int bits = dib.Bits_Per_Pixel();
    const uint32_t w = uint32_t(dib.Width()), h = uint32_t(std::abs(dib.Height()));
    int type = bits == 32 ? PNG_COLOR_TYPE_RGB_ALPHA : bits == 24 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_PALETTE;
    // The depth is per sample: 1, 4 or 8 bits for palette indices, and 8 for each channel of 24
    // and 32-bit images.
    png_set_IHDR(c.png, c.info, w, h, bits <= 8 ? bits : 8, type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (bits <= 8) {
        const uint32_t* pal = dib.GetPallete();
        // A palette may not have more entries than its indices can reach, 16 for 4 bits; libpng
        // treats more as an error.
        int n = std::min(dib.GetNumColorsPallete(), 1 << bits);
        for (int i = 0; i < n; ++i) {
            // The cast keeps the low eight bits, so 0xFF8040 gives 255, 128 and 64. Without a
            // palette the entries are black.
            c.plte[i].red = png_byte(pal ? pal[i] >> 16 : 0);
            c.plte[i].green = png_byte(pal ? pal[i] >> 8 : 0);
            c.plte[i].blue = png_byte(pal ? pal[i] : 0);
        }
        // A palette image must have at least one entry. With n at 0 the first one is written as
        // Guarda zeroed it, black.
        png_set_PLTE(c.png, c.info, c.plte, n > 0 ? n : 1);
    }
    png_write_info(c.png, c.info);
    // Tells libpng that the rows come blue first; it swaps them while writing, and the source
    // bitmap is not changed.
    if (bits >= 24 && dib.GetBGR()) png_set_bgr(c.png);
    c.filas = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * (h ? h : 1)));
    if (!c.filas) png_error(c.png, "not enough memory");
    const size_t stride = size_t(TDibIG::ScanBytes(int(w), bits));
    // PNG wants the top row first. A bottom-up bitmap of 3 rows is therefore listed as rows 2, 1,
    // 0, without moving any pixels.
    for (uint32_t y = 0; y < h; ++y)
        c.filas[y] = dib.GetBits() + stride * (dib.Height() < 0 ? y : h - 1 - y);
    png_write_image(c.png, c.filas);
    png_write_end(c.png, nullptr);
    png_destroy_write_struct(&c.png, &c.info);
    std::free(c.filas);
    c.filas = nullptr;
    return true;
}

// Has no fields: each call builds its own decoding or encoding state, so nothing carries over from
// one image to the next.
class TPlugInPng : public TPlugInImagen {
public:
    const char* Nombre() const override { return "PNG"; }

    bool AceptaExtension(const char* ext) const override {
        // The extension is made into a file name, "x.png" for "png", so that the file name class
        // does the comparison.
        return TStringNomFitx(DString("x.") << ext).es_extension("png");
    }

    bool LeeCabecera(const uint8_t* data, size_t length, const char*, TInfoImagen& info, DString& error) override {
        TDecodificacionPluginPng d{{data, length, 0, {}}, nullptr, nullptr, nullptr};
        if (Decodifica(d, nullptr, info)) return true;
        error = d.in.texto;
        return false;
    }

    bool Lee(const uint8_t* data, size_t length, const char*, TDibIG& target, DString& error, TMonitorProc*) override {
        TDecodificacionPluginPng d{{data, length, 0, {}}, nullptr, nullptr, nullptr};
        TInfoImagen info;
        if (Decodifica(d, &target, info)) return true;
        // An error may come after the bitmap was created and partly filled, so it is dropped and
        // never handed over half read.
        target.Deletea();
        error = d.in.texto;
        return false;
    }

    bool Guarda(const TDibIG& dib, const TStringNomFitx& name, DString& error, TMonitorProc*) override {
        const TDibIG* source = &dib;
        // Declared outside the branch because source may point to it until the encoding is done.
        TDibIG copy;
        const int bits = dib.Bits_Per_Pixel();
        if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) {
            if (!CopiaA24Bits(dib, copy, "PNG", error)) return false;
            source = &copy;
        }
        std::vector<uint8_t> bytes;
        // The braces zero the whole structure, including the palette entries that
        // CodificaPluginPng may write without filling.
        TCodificacionPluginPng c{};
        c.w.out = &bytes;
        if (!CodificaPluginPng(c, *source)) {
            error = c.w.texto;
            return false;
        }
        // The file is written only once the whole image is encoded in memory, so an encoding error
        // never reaches the file.
        return GuardaBytesImagen(name, bytes.data(), bytes.size(), error);
    }
};

} // namespace

std::unique_ptr<TPlugInImagen> NuevoPlugInPng() {
    return std::make_unique<TPlugInPng>();
}
