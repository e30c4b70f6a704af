// The peer's side of the PNG comparisons: libpng reads a whole file as 8-bit RGB rows (alpha stripped).
#pragma once

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace orvan_bench {

struct PngRgb {
    int w = 0, h = 0;
    std::vector<uint8_t> v; // w x h pixels, 3 bytes each, rows top to bottom
};

// The file's pixels as libpng gives them; w is 0 when the file cannot be opened.
inline PngRgb ReadPngWithLibpng(const std::string& path) {
    PngRgb r;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return r;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_read_info(png, info);
    png_set_strip_alpha(png);
    png_read_update_info(png, info);
    r.w = int(png_get_image_width(png, info));
    r.h = int(png_get_image_height(png, info));
    r.v.resize(size_t(r.w) * size_t(r.h) * 3);
    std::vector<png_bytep> rows(size_t(r.h));
    for (int y = 0; y < r.h; ++y)
        rows[size_t(y)] = r.v.data() + size_t(r.w) * 3 * size_t(y);
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return r;
}

} // namespace orvan_bench
