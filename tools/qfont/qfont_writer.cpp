// Writes a bitmap font (".qfont") from TrueType faces rendered with FreeType: for each height, one block
// of the codes 0-255 per weight (regular from the first face, bold from the second when given), each glyph
// a cell of the height's rows in a 256-pixel-wide coverage image (0 full ink, 255 none) packed with zlib.
// The tests' fixtures are made with it at build time; the layout it writes is the one
// app/uiengine/text/font_renderer_qfont.cpp documents and reads.
//
//   orvan_qfont_writer OUT.qfont HEIGHTS REGULAR.ttf [BOLD.ttf]      HEIGHTS: "12,16,20"
#include <ft2build.h>
#include FT_FREETYPE_H
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kImageWidth = 256;
constexpr int kCodes = 256;

void Put32(std::vector<uint8_t>& out, int32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(uint32_t(v) >> (8 * i)));
}
void Put16(std::vector<uint8_t>& out, int16_t v) {
    out.push_back(uint8_t(uint16_t(v)));
    out.push_back(uint8_t(uint16_t(v) >> 8));
}

struct GlyphRecord {
    int16_t x = 0, y = 0;
    int8_t w = 0, h = 0, s1 = 0, s2 = 0;
};

// One block: the glyph records and the packed image of the codes 0-255 at the height.
bool WriteBlock(FT_Face face, int height, bool bold, std::vector<uint8_t>& out) {
    // The largest pixel size whose line fits the height.
    int pixel = height;
    while (pixel > 4) {
        if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixel)) == 0 && (face->size->metrics.height >> 6) <= height) break;
        --pixel;
    }
    const int ascender = int(face->size->metrics.ascender >> 6);
    GlyphRecord glyphs[kCodes];
    std::vector<uint8_t> image;
    int x = 0, y = 0;
    auto rows = [&](int needed) {
        if (int(image.size()) < needed * kImageWidth) image.resize(size_t(needed) * kImageWidth, 255);
    };
    for (int code = 32; code < kCodes; ++code) {
        if (code >= 0x7F && code < 0xA0) continue;
        if (FT_Load_Char(face, FT_ULong(code), FT_LOAD_RENDER) != 0) continue;
        const FT_GlyphSlot slot = face->glyph;
        const int left = slot->bitmap_left > 0 ? slot->bitmap_left : 0;
        const int bw = int(slot->bitmap.width);
        const int w = left + bw;
        const int advance = int(slot->advance.x >> 6);
        if (w > 120 || advance > 120) continue;
        if (x + w + 2 > kImageWidth) {
            x = 0;
            y += height;
        }
        rows(y + height);
        GlyphRecord& g = glyphs[code];
        g.x = int16_t(x);
        g.y = int16_t(y);
        g.w = int8_t(w);
        g.h = int8_t(height - 1);
        g.s1 = int8_t(advance - w);
        g.s2 = 0;
        const int top = ascender - slot->bitmap_top;
        for (int r = 0; r < int(slot->bitmap.rows); ++r) {
            const int row = top + r;
            if (row < 0 || row >= height) continue;
            for (int c = 0; c < bw; ++c) {
                const uint8_t cover = slot->bitmap.buffer[r * slot->bitmap.pitch + c];
                image[size_t(y + row) * kImageWidth + size_t(x + 1 + left + c)] = uint8_t(255 - cover);
            }
        }
        x += w + 2;
    }
    rows(y + height);
    uLongf packedSize = compressBound(uLong(image.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, image.data(), uLong(image.size()), 9) != Z_OK) return false;
    Put32(out, 0);
    out.push_back(bold ? 1 : 0);
    for (const GlyphRecord& g : glyphs) {
        Put16(out, g.x);
        Put16(out, g.y);
        out.push_back(uint8_t(g.w));
        out.push_back(uint8_t(g.h));
        out.push_back(uint8_t(g.s1));
        out.push_back(uint8_t(g.s2));
    }
    Put32(out, int32_t(packedSize));
    Put32(out, int32_t(image.size()));
    out.insert(out.end(), packed.begin(), packed.begin() + long(packedSize));
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s OUT.qfont HEIGHTS REGULAR.ttf [BOLD.ttf]\n", argv[0]);
        return 2;
    }
    std::vector<int> heights;
    for (const char* p = argv[2]; *p;) {
        heights.push_back(std::atoi(p));
        while (*p && *p != ',')
            ++p;
        if (*p) ++p;
    }
    FT_Library library;
    if (FT_Init_FreeType(&library) != 0) return 1;
    FT_Face faces[2] = {nullptr, nullptr};
    for (int i = 0; i < 2 && 3 + i < argc; ++i) {
        if (FT_New_Face(library, argv[3 + i], 0, &faces[i]) != 0) {
            std::fprintf(stderr, "cannot open %s\n", argv[3 + i]);
            return 1;
        }
    }
    std::vector<uint8_t> out = {'Q', 'F', 'O', 'N', 'T', 0};
    Put32(out, int32_t(heights.size()));
    for (int h : heights) {
        Put32(out, h);
        Put32(out, faces[1] ? 2 : 1);
        for (int i = 0; i < 2; ++i)
            if (faces[i] && !WriteBlock(faces[i], h, i == 1, out)) return 1;
    }
    const char end[] = "QFONTEND";
    out.insert(out.end(), end, end + 8);
    FILE* f = std::fopen(argv[1], "wb");
    if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    for (FT_Face face : faces)
        if (face) FT_Done_Face(face);
    FT_Done_FreeType(library);
    return 0;
}
