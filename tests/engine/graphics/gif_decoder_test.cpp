// Tests of the GIF decoder: ImageMagick's files decoded to the same indices as giflib's DGifSlurp, files
// written with giflib's encoder for the structures that matter (depth by table size, interlace passes,
// transparency, animation, local tables), and damaged files (cut, lying sizes, LZW garbage, code chains
// that loop) that must neither crash nor allocate what their bytes cannot fill.
#include "graphics/gif_decoder.h"

#include <gif_lib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/dstring.h"
#include "graphics/dib.h"
#include "test_support/temp_folder.h"

namespace {

using test_support::SlurpBytes;
using test_support::Spit;
using test_support::TempFolderTest;

const std::string kGifs = std::string(ORVAN_TEST_DATA) + "/images/gif/";

// One image of a GIF written with giflib.
struct Imagen {
    int w = 0, h = 0;
    std::vector<uint8_t> indices; // w * h, row by row from the top
    int localEntries = 0;         // 0: no local table
    bool interlaced = false;
    int transparent = -1; // a graphic control extension with this index before the image
};

std::vector<GifColorType> Colores(int n, int seed) {
    std::vector<GifColorType> c(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        c[size_t(i)] = {GifByteType(i * 7 + seed), GifByteType(255 - i), GifByteType(i * 3 + seed * 5)};
    return c;
}

// Writes a GIF89a with a global table of globalEntries (0: none) and the images, in order.
void EscribeGif(const std::string& path, int globalEntries, const std::vector<Imagen>& images) {
    int err = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &err);
    ASSERT_NE(gif, nullptr) << err;
    EGifSetGifVersion(gif, true);
    ColorMapObject* global = nullptr;
    if (globalEntries > 0) global = GifMakeMapObject(globalEntries, Colores(globalEntries, 1).data());
    ASSERT_EQ(EGifPutScreenDesc(gif, images[0].w, images[0].h, 8, 0, global), GIF_OK);
    for (const Imagen& im : images) {
        if (im.transparent >= 0) {
            GifByteType gce[4] = {1, 0, 0, GifByteType(im.transparent)};
            ASSERT_EQ(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, gce), GIF_OK);
        }
        // giflib keeps a copy of the previous image's local table and drops it unfreed when the next
        // image has none: free it here.
        if (gif->Image.ColorMap) {
            GifFreeMapObject(gif->Image.ColorMap);
            gif->Image.ColorMap = nullptr;
        }
        ColorMapObject* local = nullptr;
        if (im.localEntries > 0) local = GifMakeMapObject(im.localEntries, Colores(im.localEntries, 9).data());
        ASSERT_EQ(EGifPutImageDesc(gif, 0, 0, im.w, im.h, im.interlaced, local), GIF_OK);
        std::vector<int> order;
        if (im.interlaced) {
            static constexpr int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int y = kStart[pass]; y < im.h; y += kStep[pass])
                    order.push_back(y);
        } else {
            for (int y = 0; y < im.h; ++y)
                order.push_back(y);
        }
        for (int y : order) {
            std::vector<GifPixelType> row(im.indices.begin() + y * im.w, im.indices.begin() + (y + 1) * im.w);
            ASSERT_EQ(EGifPutLine(gif, row.data(), im.w), GIF_OK);
        }
        if (local) GifFreeMapObject(local);
    }
    if (global) GifFreeMapObject(global);
    ASSERT_EQ(EGifCloseFile(gif, &err), GIF_OK);
}

Imagen Patron(int w, int h, int colours, int seed = 0) {
    Imagen im;
    im.w = w;
    im.h = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            im.indices.push_back(uint8_t((x * 3 + y * 5 + seed + (x * y) / 7) % colours));
    return im;
}

std::vector<uint8_t> Indices(const TDibIG& dib) {
    std::vector<uint8_t> out;
    const int h = dib.Height() < 0 ? -dib.Height() : dib.Height();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < dib.Width(); ++x)
            out.push_back(uint8_t(dib.GetPixelIndex(x, y)));
    return out;
}

// What giflib makes of the first image: its size, indices and colour table.
struct Referencia {
    int w = 0, h = 0;
    std::vector<uint8_t> indices;
    std::vector<uint32_t> palette;
};

Referencia DGifPrimera(const std::string& path) {
    Referencia r;
    int err = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &err);
    if (!gif) return r;
    if (DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0) {
        const SavedImage& s = gif->SavedImages[0];
        r.w = s.ImageDesc.Width;
        r.h = s.ImageDesc.Height;
        r.indices.assign(s.RasterBits, s.RasterBits + r.w * r.h);
        const ColorMapObject* map = s.ImageDesc.ColorMap ? s.ImageDesc.ColorMap : gif->SColorMap;
        for (int i = 0; map && i < map->ColorCount; ++i)
            r.palette.push_back((uint32_t(map->Colors[i].Red) << 16) | (uint32_t(map->Colors[i].Green) << 8) |
                                map->Colors[i].Blue);
    }
    DGifCloseFile(gif, &err);
    return r;
}

void ExpectIgualQueGiflib(const std::string& path) {
    SCOPED_TRACE(path);
    Referencia ref = DGifPrimera(path);
    ASSERT_GT(ref.w, 0);
    TDibIG dib;
    DString error;
    ASSERT_EQ(LeeGIF(path.c_str(), dib, error), 1) << error.c_str();
    EXPECT_EQ(dib.Width(), ref.w);
    EXPECT_EQ(dib.Height(), -ref.h);
    EXPECT_EQ(Indices(dib), ref.indices);
    const int bits = ref.palette.size() <= 2 ? 1 : ref.palette.size() <= 16 ? 4 : 8;
    EXPECT_EQ(dib.Bits_Per_Pixel(), bits);
    ASSERT_GE(dib.GetNumColorsPallete(), int(ref.palette.size()));
    for (size_t i = 0; i < ref.palette.size(); ++i)
        EXPECT_EQ(dib.GetPallete()[i] & 0xFFFFFF, ref.palette[i]) << i;
}

class GifDecoder : public TempFolderTest {};

TEST_F(GifDecoder, ImageMagickFilesDecodeAsGiflibDoes) {
    for (const char* f : {"c2.gif", "c16.gif", "c256.gif", "interlaced.gif", "interlaced5.gif", "transparent16.gif",
                          "animated.gif", "local_tables.gif"})
        ExpectIgualQueGiflib(kGifs + f);
}

TEST_F(GifDecoder, TableSizeGivesTheDepth) {
    struct Case {
        int entries, bits;
    } cases[] = {{2, 1}, {4, 4}, {16, 4}, {32, 8}, {256, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries);
        const std::string path = P("t.gif");
        Imagen im = Patron(13, 7, c.entries); // an odd width: the last byte of packed rows is partly used
        EscribeGif(path, c.entries, {im});
        TDibIG dib;
        DString error;
        ASSERT_EQ(LeeGIF(path.c_str(), dib, error), 1);
        EXPECT_EQ(dib.Bits_Per_Pixel(), c.bits);
        EXPECT_EQ(dib.GetNumColorsPallete(), c.entries);
        EXPECT_EQ(Indices(dib), im.indices);
        ExpectIgualQueGiflib(path);
    }
}

TEST_F(GifDecoder, InterlacedRowsLandByTheFourPasses) {
    for (int h : {1, 2, 3, 5, 8, 9, 17}) {
        SCOPED_TRACE(h);
        Imagen im;
        im.w = 3;
        im.h = h;
        im.interlaced = true;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < 3; ++x)
                im.indices.push_back(uint8_t(y + 1)); // every row its own index
        EscribeGif(P("i.gif"), 32, {im});
        TDibIG dib;
        DString error;
        ASSERT_EQ(LeeGIF(P("i.gif").c_str(), dib, error), 1);
        EXPECT_EQ(Indices(dib), im.indices);
    }
}

TEST_F(GifDecoder, TransparentIndexWidensThePaletteWithWhite) {
    Imagen im = Patron(9, 4, 16);
    im.transparent = 3;
    EscribeGif(P("t.gif"), 16, {im});
    TDibIG dib;
    DString error;
    ASSERT_EQ(LeeGIF(P("t.gif").c_str(), dib, error), 1);
    EXPECT_EQ(dib.Bits_Per_Pixel(), 4);
    ASSERT_EQ(dib.GetNumColorsPallete(), 256);
    const std::vector<GifColorType> table = Colores(16, 1);
    for (int i = 0; i < 256; ++i) {
        const uint32_t want = i < 16 ? (uint32_t(table[size_t(i)].Red) << 16) |
                                           (uint32_t(table[size_t(i)].Green) << 8) | table[size_t(i)].Blue
                                     : 0xFFFFFFu;
        EXPECT_EQ(dib.GetPallete()[i] & 0xFFFFFF, want) << i;
    }
    EXPECT_EQ(Indices(dib), im.indices);
}

TEST_F(GifDecoder, AnimationKeepsTheFirstImageAndLocalTablesReplaceTheGlobal) {
    Imagen first = Patron(6, 5, 4, 1);
    first.localEntries = 4;
    Imagen second = Patron(11, 3, 16, 2);
    EscribeGif(P("a.gif"), 16, {first, second});
    TDibIG dib;
    DString error;
    ASSERT_EQ(LeeGIF(P("a.gif").c_str(), dib, error), 1);
    EXPECT_EQ(dib.Width(), 6);
    EXPECT_EQ(dib.Height(), -5);
    EXPECT_EQ(dib.Bits_Per_Pixel(), 4);
    EXPECT_EQ(dib.GetNumColorsPallete(), 4);
    EXPECT_EQ(Indices(dib), first.indices);
    EXPECT_EQ(dib.GetPallete()[2] & 0xFFFFFF, (uint32_t(2 * 7 + 9) << 16) | (uint32_t(253) << 8) | (2 * 3 + 45));
}

TEST_F(GifDecoder, ErrorTextsNameTheFile) {
    TDibIG dib;
    DString error;
    EXPECT_EQ(LeeGIF(P("missing.gif").c_str(), dib, error), 0);
    EXPECT_EQ(std::string(error.c_str()), "Error opening gif:" + P("missing.gif"));

    Spit(P("png.gif"), std::string("\x89PNG\r\n\x1a\n rest", 14));
    EXPECT_EQ(LeeGIF(P("png.gif").c_str(), dib, error), 0);
    EXPECT_EQ(std::string(error.c_str()), "Error 2 opening gif" + P("png.gif"));

    Spit(P("cut.gif"), "GIF89a\x05");
    EXPECT_EQ(LeeGIF(P("cut.gif").c_str(), dib, error), 0);
    EXPECT_EQ(std::string(error.c_str()), "Error 3 opening gif" + P("cut.gif"));
    EXPECT_FALSE(dib.Es_Ok());
}

// A GIF built by hand: a header with a 4-entry table, then the given bytes.
std::string Cabecera(int w, int h) {
    std::string s("GIF89a", 6);
    s += char(w & 0xFF);
    s += char(w >> 8);
    s += char(h & 0xFF);
    s += char(h >> 8);
    s += '\x81'; // a global table of 4 entries
    s += std::string(2, '\0');
    for (int i = 0; i < 4; ++i)
        s += std::string{char(i * 60), char(i * 60), char(i * 60)};
    return s;
}

std::string Descriptor(int w, int h, uint8_t packed = 0) {
    std::string s(",");
    s += std::string(4, '\0');
    s += char(w & 0xFF);
    s += char(w >> 8);
    s += char(h & 0xFF);
    s += char(h >> 8);
    s += char(packed);
    return s;
}

// LZW codes of the given sizes, packed least significant bit first into sub-blocks after the minimum
// code size, ended by a terminator.
std::string Codigos(int minSize, const std::vector<std::pair<int, int>>& codes) {
    std::string bytes;
    uint32_t acc = 0;
    int bits = 0;
    for (auto [code, size] : codes) {
        acc |= uint32_t(code) << bits;
        bits += size;
        while (bits >= 8) {
            bytes += char(acc & 0xFF);
            acc >>= 8;
            bits -= 8;
        }
    }
    if (bits > 0) bytes += char(acc & 0xFF);
    std::string s(1, char(minSize));
    for (size_t at = 0; at < bytes.size(); at += 255) {
        std::string part = bytes.substr(at, 255);
        s += char(part.size());
        s += part;
    }
    s += '\0';
    return s;
}

struct Danado {
    const char* name;
    std::string bytes;
    int result;                         // of LeeGIF
    std::vector<uint8_t> firstRow = {}; // when it succeeds: the first row, if given
};

TEST_F(GifDecoder, DamagedFilesNeitherCrashNorAllocateBeyondTheirBytes) {
    // Codes of 3 bits (minimum size 2: clear 4, end 5): clear, 1, 2, end.
    const std::string lzw = Codigos(2, {{4, 3}, {1, 3}, {2, 3}, {5, 3}});
    // A code above the next free slot defines a slot through its own number: slot 7 gets 7 as its
    // prefix, so the next 7 would walk 7 -> 7 -> ... for ever without the stack's bound.
    const std::string loop = Codigos(2, {{4, 3}, {0, 3}, {7, 3}, {7, 3}, {7, 4}, {7, 4}, {5, 4}});
    std::string garbage = Cabecera(40, 30) + Descriptor(40, 30) + "\x08\xff";
    for (int i = 0; i < 255; ++i)
        garbage += char((i * 37 + 11) & 0xFF);
    garbage += '\0';
    const std::string full = Cabecera(2, 1) + Descriptor(2, 1) + lzw + ";";

    const Danado cases[] = {
        {"whole", full, 1, {1, 2}},
        {"cut in the colour table", Cabecera(2, 1).substr(0, 16), 0},
        {"cut in the descriptor", Cabecera(2, 1) + Descriptor(2, 1).substr(0, 5), 0},
        {"cut in the codes", full.substr(0, full.size() - 4), 1},
        {"no trailer", full.substr(0, full.size() - 1), 1},
        {"60000 x 60000 in a few bytes", Cabecera(60000, 60000) + Descriptor(60000, 60000) + lzw + ";", 0},
        {"30000 x 30000 in a few bytes", Cabecera(1, 1) + Descriptor(30000, 30000) + lzw + ";", 0},
        {"zero width", Cabecera(2, 1) + Descriptor(0, 1) + lzw + ";", 0},
        {"minimum code size 0", Cabecera(2, 1) + Descriptor(2, 1) + Codigos(0, {{1, 1}}) + ";", 0},
        {"minimum code size 12", Cabecera(2, 1) + Descriptor(2, 1) + Codigos(12, {{1, 13}}) + ";", 0},
        {"a code chain that loops", Cabecera(10, 10) + Descriptor(10, 10) + loop + ";", 1, {0, 0, 0}},
        {"LZW garbage", garbage + ";", 1},
        {"stray byte before the image", Cabecera(2, 1) + "x" + Descriptor(2, 1) + lzw + ";", 0},
        {"stray byte after the image", full.substr(0, full.size() - 1) + "x" + Descriptor(2, 1) + lzw, 1, {1, 2}},
        {"an extension cut short", Cabecera(2, 1) + "!\xf9\x04\x01", 0},
        {"local table cut short", Cabecera(2, 1) + Descriptor(2, 1, 0x87) + "abc", 0},
    };
    for (const Danado& c : cases) {
        SCOPED_TRACE(c.name);
        Spit(P("d.gif"), c.bytes);
        TDibIG dib;
        DString error;
        ASSERT_EQ(LeeGIF(P("d.gif").c_str(), dib, error), c.result) << error.c_str();
        TDibIG fromMemory;
        DString error2;
        EXPECT_EQ(LeeGIF_Memoria(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), fromMemory, error2,
                                 "d.gif"),
                  c.result);
        if (c.result == 0) {
            EXPECT_FALSE(dib.Es_Ok());
            EXPECT_EQ(std::string(error.c_str()).rfind("Error 3 opening gif", 0), 0u) << error.c_str();
            continue;
        }
        EXPECT_EQ(Indices(fromMemory), Indices(dib));
        for (size_t x = 0; x < c.firstRow.size(); ++x)
            EXPECT_EQ(dib.GetPixelIndex(int(x), 0), c.firstRow[x]) << x;
    }
}

TEST_F(GifDecoder, BlocksLongerThanTheReadAheadDecode) {
    // 256 colours of noise-like indices over 500 x 300: the data span several 16 KB read-ahead blocks.
    Imagen im = Patron(500, 300, 256, 5);
    for (size_t i = 0; i < im.indices.size(); ++i)
        im.indices[i] = uint8_t((i * 2654435761u) >> 13);
    EscribeGif(P("big.gif"), 256, {im});
    ASSERT_GT(SlurpBytes(P("big.gif")).size(), 3u * 16384);
    TDibIG dib;
    DString error;
    ASSERT_EQ(LeeGIF(P("big.gif").c_str(), dib, error), 1);
    EXPECT_EQ(Indices(dib), im.indices);
}

} // namespace
