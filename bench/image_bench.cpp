// Image reading against the peer libraries on the same files in the same run: the GIF decoder against
// giflib's DGifSlurp (the image fixtures and a 2000 x 2000 256-colour picture), and TDibIGformat::Lee of
// a 4000 x 3000 JPEG and a 2048 x 2048 RGBA PNG against decoding them straight into a buffer with
// libjpeg-turbo and libpng. The large pictures are made here, in a temporary folder. Before timing, the
// pixels each side decodes from the large pictures are compared one by one (they must be equal).
#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "base/dstring.h"
#include "bench_pairs.h"
#include "graphics/dib.h"
#include "graphics/gif_decoder.h"
#include "graphics/image_format.h"
#include "platform/file_system.h"
#include "png_peer.h"

namespace {

// Reads the same GIF, JPEG and PNG files with the program's own readers and with giflib,
// libjpeg-turbo and libpng. The large pictures are written on first use, kept in function-local
// statics and listed in g_borrar for removal. Timed functions decode from the file in every
// iteration and drop the result. The checks take a separate path: the peer's picture becomes an
// Rgb, and MismosPixeles holds it against ours. kPares ties each check to its two timings.
const std::string kGifs = std::string(ORVAN_SOURCE_DIR) + "/tests/data/images/gif/";
// These files are timed only; no check in kPares compares their pixels.
const char* const kFixtures[] = {"c2.gif",         "c16.gif",           "c256.gif",
                                 "interlaced.gif", "transparent16.gif", "animated.gif"};

// A smooth picture with some noise: compresses like a photo or a scanned map.
uint8_t Muestra(int x, int y, int c) {
    // Two slopes plus a remainder of 0 to 22 as noise, wrapped to a byte. For x 9, y 7, c 0 this
    // is 1 + 3 + 18 = 22. It depends on nothing but its arguments, so the pictures are the same in
    // every run. For c 3, the alpha channel, the y slope is zero.
    return uint8_t((x * (c + 1) / 9 + y * (3 - c) / 7 + ((x * 7919 + y * 104729 + c * 31) % 23)) & 0xFF);
}

// The pictures made here, removed at exit.
struct TBorraAlSalir {
    // Filled by Temporal and emptied during static destruction, so the files stay available to
    // every benchmark and check of the run.
    std::vector<std::string> paths;
    ~TBorraAlSalir() {
        for (const std::string& p : paths)
            orvan_platform::RemoveFile(p.c_str());
    }
} g_borrar;

std::string Temporal(const char* suffix) {
    std::string path;
    orvan_platform::MakeTempFile(path, suffix);
    // Listed before anything is written, so a picture that is left half made is removed too.
    g_borrar.paths.push_back(path);
    return path;
}

const std::string& GifGrande() {
    // The picture is made on the first call only. The timed functions ask for the path before
    // their loop, so making it is never part of the timing.
    static const std::string path = [] {
        std::string p = Temporal(".gif");
        int err = 0;
        GifFileType* gif = EGifOpenFileName(p.c_str(), false, &err);
        // Each index has its own red value, so no two entries are equal and a wrong index shows up
        // as a wrong colour. Entry 100 is (100, 155, 44), as 300 wraps to 44.
        std::vector<GifColorType> colours(256);
        for (int i = 0; i < 256; ++i)
            colours[size_t(i)] = {GifByteType(i), GifByteType(255 - i), GifByteType(i * 3)};
        ColorMapObject* map = GifMakeMapObject(256, colours.data());
        // The palette belongs to the whole file, and the image below is given none of its own.
        // GifDelPar therefore falls back to the global one for this picture.
        EGifPutScreenDesc(gif, 2000, 2000, 8, 0, map);
        EGifPutImageDesc(gif, 0, 0, 2000, 2000, false, nullptr);
        std::vector<GifPixelType> row(2000);
        for (int y = 0; y < 2000; ++y) {
            for (int x = 0; x < 2000; ++x)
                row[size_t(x)] = Muestra(x, y, 0);
            EGifPutLine(gif, row.data(), 2000);
        }
        EGifCloseFile(gif, &err);
        GifFreeMapObject(map);
        return p;
    }();
    return path;
}

const std::string& JpegGrande() {
    static const std::string path = [] {
        std::string p = Temporal(".jpg");
        FILE* f = std::fopen(p.c_str(), "wb");
        jpeg_compress_struct c;
        jpeg_error_mgr e;
        c.err = jpeg_std_error(&e);
        jpeg_create_compress(&c);
        jpeg_stdio_dest(&c, f);
        c.image_width = 4000;
        c.image_height = 3000;
        c.input_components = 3;
        c.in_color_space = JCS_RGB;
        jpeg_set_defaults(&c);
        jpeg_set_quality(&c, 85, TRUE);
        jpeg_start_compress(&c, TRUE);
        std::vector<uint8_t> row(4000 * 3);
        // jpeg_write_scanlines advances next_scanline, which both ends the loop and serves as the
        // y of the sample.
        while (c.next_scanline < c.image_height) {
            for (int x = 0; x < 4000; ++x)
                for (int k = 0; k < 3; ++k)
                    row[size_t(x * 3 + k)] = Muestra(x, int(c.next_scanline), k);
            JSAMPROW r = row.data();
            jpeg_write_scanlines(&c, &r, 1);
        }
        // Finishing still writes the end of the image through f, so the file is closed only
        // afterwards.
        jpeg_finish_compress(&c);
        jpeg_destroy_compress(&c);
        std::fclose(f);
        return p;
    }();
    return path;
}

const std::string& PngGrande() {
    static const std::string path = [] {
        std::string p = Temporal(".png");
        FILE* f = std::fopen(p.c_str(), "wb");
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_init_io(png, f);
        png_set_IHDR(png, info, 2048, 2048, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        // One row of 8192 bytes, reused for every line. Alpha varies like the colours do, but the
        // pixel check later leaves it out, since Rgb has three channels.
        std::vector<uint8_t> row(2048 * 4);
        for (int y = 0; y < 2048; ++y) {
            for (int x = 0; x < 2048; ++x)
                for (int k = 0; k < 4; ++k)
                    row[size_t(x * 4 + k)] = Muestra(x, y, k);
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return p;
    }();
    return path;
}

void GifOurs(benchmark::State& state, const std::vector<std::string>& files) {
    for (auto _ : state)
        for (const std::string& f : files) {
            // A new picture and error text for each file, so nothing carries over from one read to
            // the next. Their destruction is inside the timing.
            TDibIG dib;
            DString error;
            benchmark::DoNotOptimize(LeeGIF(f.c_str(), dib, error));
        }
}

void GifGiflib(benchmark::State& state, const std::vector<std::string>& files) {
    for (auto _ : state)
        for (const std::string& f : files) {
            int err = 0;
            GifFileType* gif = DGifOpenFileName(f.c_str(), &err);
            // DGifSlurp expands all images of the file to palette indices and does not turn them
            // into colours. Closing the file then frees them, also within the timing.
            benchmark::DoNotOptimize(DGifSlurp(gif));
            DGifCloseFile(gif, &err);
        }
}

std::vector<std::string> Fixtures() {
    std::vector<std::string> out;
    for (const char* f : kFixtures)
        out.push_back(kGifs + f);
    return out;
}

void BM_GifFixtures_Ours(benchmark::State& s) {
    GifOurs(s, Fixtures());
}
void BM_GifFixtures_Giflib(benchmark::State& s) {
    GifGiflib(s, Fixtures());
}
void BM_Gif2000_Ours(benchmark::State& s) {
    GifOurs(s, {GifGrande()});
}
void BM_Gif2000_Giflib(benchmark::State& s) {
    GifGiflib(s, {GifGrande()});
}

void BM_Jpeg4000_Lee(benchmark::State& state) {
    // The name is built once, outside the loop, so only the reading is timed.
    const TStringNomFitx name(JpegGrande().c_str());
    for (auto _ : state) {
        TDibIGformat image;
        DString error;
        // MismoFormato passes the same arguments, so the pixels are checked on the path that is
        // timed here.
        benchmark::DoNotOptimize(image.Lee(name, error, nullptr, "/notiles"));
    }
}

void BM_Jpeg4000_Libjpeg(benchmark::State& state) {
    const std::string& path = JpegGrande();
    for (auto _ : state) {
        // As a program reading a file into a buffer of its own would: whole file, then decode.
        FILE* f = std::fopen(path.c_str(), "rb");
        std::fseek(f, 0, SEEK_END);
        // The position at the end of the file is its size, so the buffer is allocated once at full
        // length before going back to the start.
        std::vector<uint8_t> data(size_t(std::ftell(f)));
        std::fseek(f, 0, SEEK_SET);
        benchmark::DoNotOptimize(std::fread(data.data(), 1, data.size(), f));
        std::fclose(f);
        jpeg_decompress_struct c;
        jpeg_error_mgr e;
        c.err = jpeg_std_error(&e);
        jpeg_create_decompress(&c);
        // libjpeg reads straight from this memory, so data has to live until the decoder is
        // destroyed.
        jpeg_mem_src(&c, data.data(), data.size());
        jpeg_read_header(&c, TRUE);
        // Set after the header, which fills in the defaults, and before decoding starts, which
        // fixes the format. Rows come out blue first; this colour space is an extension of
        // libjpeg-turbo.
        c.out_color_space = JCS_EXT_BGR;
        jpeg_start_decompress(&c);
        // Rows are rounded up to a multiple of four bytes. The 4000 pixel picture needs 12000 and
        // gets no padding; a width of 3 would go from 9 to 12.
        const size_t stride = (size_t(c.output_width) * 3 + 3) & ~size_t(3);
        std::vector<uint8_t> pixels(stride * c.output_height);
        while (c.output_scanline < c.output_height) {
            // The decoder advances output_scanline, so each pass points at the next row of the
            // buffer.
            JSAMPROW r = pixels.data() + stride * c.output_scanline;
            jpeg_read_scanlines(&c, &r, 1);
        }
        jpeg_finish_decompress(&c);
        jpeg_destroy_decompress(&c);
        benchmark::DoNotOptimize(pixels.data());
    }
}

void BM_Png2048_Lee(benchmark::State& state) {
    const TStringNomFitx name(PngGrande().c_str());
    for (auto _ : state) {
        TDibIGformat image;
        DString error;
        benchmark::DoNotOptimize(image.Lee(name, error, nullptr, "/notiles"));
    }
}

void BM_Png2048_Libpng(benchmark::State& state) {
    const std::string& path = PngGrande();
    for (auto _ : state) {
        FILE* f = std::fopen(path.c_str(), "rb");
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_init_io(png, f);
        png_read_info(png, info);
        // Has to come before png_read_update_info, which puts the requested changes into effect.
        // Pixels then arrive as blue, green, red, alpha.
        png_set_bgr(png);
        png_read_update_info(png, info);
        const uint32_t w = png_get_image_width(png, info), h = png_get_image_height(png, info);
        // Four bytes per pixel holds because PngGrande writes 8-bit RGBA; that makes 16777216
        // bytes. A file of another kind would need the row size asked from libpng.
        std::vector<uint8_t> pixels(size_t(w) * 4 * h);
        // png_read_image takes one pointer per row, so each is set into the single block
        // beforehand.
        std::vector<png_bytep> rows(h);
        for (uint32_t y = 0; y < h; ++y)
            rows[y] = pixels.data() + size_t(w) * 4 * y;
        png_read_image(png, rows.data());
        png_read_end(png, nullptr);
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        benchmark::DoNotOptimize(pixels.data());
    }
}

// ---- The same pixels --------------------------------------------------------------------------------------

// A picture as red, green and blue bytes per pixel, row after row.
struct Rgb {
    // A width of 0 stands for a picture that could not be read. The readers return it on failure
    // and MismosPixeles tests for it.
    int w = 0, h = 0;
    std::vector<uint8_t> v;
};

Rgb GifDelPar(const std::string& path) {
    Rgb r;
    int err = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &err);
    if (!gif) return r;
    if (DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0) {
        // Only the first image is taken, and only if it starts at the top left corner; otherwise
        // the result stays empty. Every path after a successful open still reaches the close.
        const SavedImage& im = gif->SavedImages[0];
        // A palette of the image's own goes before the global one. With neither, no pixels are
        // produced.
        const ColorMapObject* map = im.ImageDesc.ColorMap ? im.ImageDesc.ColorMap : gif->SColorMap;
        if (map && im.ImageDesc.Left == 0 && im.ImageDesc.Top == 0) {
            r.w = im.ImageDesc.Width;
            r.h = im.ImageDesc.Height;
            r.v.resize(size_t(r.w) * size_t(r.h) * 3);
            for (size_t i = 0; i < size_t(r.w) * size_t(r.h); ++i) {
                // The remainder keeps the index inside a palette with fewer entries than the pixel
                // values could name.
                const GifColorType c = map->Colors[im.RasterBits[i] % map->ColorCount];
                r.v[3 * i] = c.Red, r.v[3 * i + 1] = c.Green, r.v[3 * i + 2] = c.Blue;
            }
        }
    }
    DGifCloseFile(gif, &err);
    return r;
}

Rgb JpegDelPar(const std::string& path) {
    Rgb r;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return r;
    jpeg_decompress_struct c;
    jpeg_error_mgr e;
    c.err = jpeg_std_error(&e);
    jpeg_create_decompress(&c);
    jpeg_stdio_src(&c, f);
    jpeg_read_header(&c, TRUE);
    // Red first and without row padding, to suit Rgb, unlike the blue-first padded rows of the
    // timed version. Both settings must stay in step with how MismosPixeles indexes v.
    c.out_color_space = JCS_RGB;
    jpeg_start_decompress(&c);
    r.w = int(c.output_width);
    r.h = int(c.output_height);
    r.v.resize(size_t(r.w) * size_t(r.h) * 3);
    while (c.output_scanline < c.output_height) {
        JSAMPROW fila = r.v.data() + size_t(r.w) * 3 * c.output_scanline;
        jpeg_read_scanlines(&c, &fila, 1);
    }
    jpeg_finish_decompress(&c);
    jpeg_destroy_decompress(&c);
    std::fclose(f);
    return r;
}

Rgb PngDelPar(const std::string& path) {
    orvan_bench::PngRgb png = orvan_bench::ReadPngWithLibpng(path);
    Rgb r;
    r.w = png.w;
    r.h = png.h;
    // The pixels are moved, not copied, so png must not be used for them afterwards.
    r.v = std::move(png.v);
    return r;
}

// Every pixel of ours against the peer's: sizes equal and no channel further apart than tolerance.
orvan_bench::Verdict MismosPixeles(const TDibIG& nuestro, bool leido, const Rgb& suyo, int tolerancia) {
    // Failed reads are reported first, each side with its own message, so an unread picture is not
    // mistaken for a difference in pixels.
    if (!leido) return {false, "ours did not read the picture"};
    if (suyo.w <= 0) return {false, "the peer did not read the picture"};
    // The sizes must match before the loop, because the peer's width and height drive the reading
    // of both pictures.
    if (int(nuestro.Width()) != suyo.w || int(nuestro.AHeight()) != suyo.h)
        return {false, "sizes differ: ours " + std::to_string(nuestro.Width()) + " x " +
                           std::to_string(nuestro.AHeight()) + ", the peer's " + std::to_string(suyo.w) + " x " +
                           std::to_string(suyo.h)};
    int64_t distintos = 0;
    for (int y = 0; y < suyo.h; ++y)
        for (int x = 0; x < suyo.w; ++x) {
            const TColorIG c = nuestro.GetPixel(x, y);
            // Three bytes per pixel, rows one after another: in a picture 2000 wide, x 5 and y 1
            // is pixel 2005, at byte 6015.
            const uint8_t* p = suyo.v.data() + (size_t(y) * size_t(suyo.w) + size_t(x)) * 3;
            // The tests are joined by or, so a pixel adds one however many of its channels differ.
            // A difference equal to the tolerance still passes.
            distintos += std::abs(int(c.Red()) - p[0]) > tolerancia || std::abs(int(c.Green()) - p[1]) > tolerancia ||
                         std::abs(int(c.Blue()) - p[2]) > tolerancia;
        }
    return {distintos == 0, std::to_string(distintos) + " of " + std::to_string(int64_t(suyo.w) * suyo.h) +
                                " pixels differ by more than " + std::to_string(tolerancia)};
}

orvan_bench::Verdict MismoGif() {
    TDibIG dib;
    DString error;
    const bool leido = LeeGIF(GifGrande().c_str(), dib, error) != 0;
    return MismosPixeles(dib, leido, GifDelPar(GifGrande()), 0);
}

orvan_bench::Verdict MismoFormato(const std::string& path, const Rgb& suyo) {
    TDibIGformat image;
    DString error;
    const bool leido = image.Lee(TStringNomFitx(path.c_str()), error, nullptr, "/notiles");
    // Tolerance 0 is used even for JPEG, so both decoders must give identical bytes after the
    // inverse transform and the colour conversion.
    return MismosPixeles(image, leido, suyo, 0);
}

// Pair is called in order, the next one only if the one before returned true. The lambdas put off
// making and decoding the JPEG and PNG until a check is run, so static initialisation does not
// create the files through them.
const bool kPares = orvan_bench::Pair("GIF 2000 x 2000, 256 colours", "BM_Gif2000_Ours", "BM_Gif2000_Giflib",
                                      "giflib DGifSlurp", MismoGif) &&
                    orvan_bench::Pair("JPEG 4000 x 3000", "BM_Jpeg4000_Lee", "BM_Jpeg4000_Libjpeg", "libjpeg-turbo",
                                      [] { return MismoFormato(JpegGrande(), JpegDelPar(JpegGrande())); }) &&
                    orvan_bench::Pair("PNG 2048 x 2048 RGBA", "BM_Png2048_Lee", "BM_Png2048_Libpng", "libpng",
                                      [] { return MismoFormato(PngGrande(), PngDelPar(PngGrande())); });

BENCHMARK(BM_GifFixtures_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GifFixtures_Giflib)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Gif2000_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gif2000_Giflib)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Jpeg4000_Lee)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Jpeg4000_Libjpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Png2048_Lee)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Png2048_Libpng)->Unit(benchmark::kMillisecond);

} // namespace
