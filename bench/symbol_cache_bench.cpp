// The symbol cache on a generated symbols folder of 20 packs of 200 icons (24 x 24, qbmp strips):
// indexing the folder, 10,000 lookups of mixed names (present in the chosen pack, only in another,
// missing), and loading one pack whole from its strip against reading the same 200 icons as separate
// PNG files with libpng (png_image API), the way a pack of loose pictures is read, and as one PNG strip
// (one file on both sides). The PNGs are made
// from the strip's pixels, and before timing the check compares every icon's RGBA pixels on both sides.
#include <benchmark/benchmark.h>
#include <png.h>

#include <string>
#include <vector>

#include "base/buffered_file.h"
#include "base/folder_iterator.h"
#include "base/known_folders.h"
#include "bench_pairs.h"
#include "graphics/dib.h"
#include "graphics/symbol_cache.h"
#include "platform/file_system.h"

namespace {

constexpr int kPacks = 20;
constexpr int kIcons = 200;
constexpr int kSide = 24;
constexpr int kLookups = 10000;

// Icon i of pack p: a pattern of its own, opaque in a disc and clear around it.
void Pixel(int p, int i, int x, int y, uint8_t rgba[4]) {
    const int dx = x - kSide / 2, dy = y - kSide / 2;
    rgba[0] = uint8_t(p * 11 + x * 7);
    rgba[1] = uint8_t(i + y * 5);
    rgba[2] = uint8_t((x ^ y) * 9 + i);
    rgba[3] = dx * dx + dy * dy <= (kSide / 2) * (kSide / 2) ? 255 : 0;
}

std::string Name(int p) {
    return "p" + std::to_string(p);
}

std::string IconName(int i) {
    return "i" + std::to_string(i);
}

// The kSide x kSide pixels of a 16-bit picture from row y0 down, as straight RGBA: the colour as the
// picture gives it and the opacity from its plane (which counts transparency).
std::vector<uint8_t> Rgba(const TDibIG& dib, int y0) {
    std::vector<uint8_t> rgba;
    rgba.reserve(size_t(kSide * kSide * 4));
    const uint8_t* plano = dib.GetAlphaBuffer();
    const int pasoPlano = TDibIG::ScanBytes(dib.Width(), 16) / 2;
    for (int y = y0; y < y0 + kSide; y++)
        for (int x = 0; x < kSide; x++) {
            const TColorIG c = dib.GetPixel(x, y);
            rgba.insert(rgba.end(), {uint8_t(c.Red()), uint8_t(c.Green()), uint8_t(c.Blue())});
            rgba.push_back(uint8_t(255 - (plano ? plano[size_t(y) * size_t(pasoPlano) + size_t(x)] : 0)));
        }
    return rgba;
}

// The program folder with its symbols folder, made once; removed at exit.
struct TCarpeta {
    std::string root, pngs;
    std::vector<uint8_t> enTira; // pack 0's icons as RGBA, one under another
    std::string tiraPng() const { return pngs + "/strip.png"; }
    static void EscribePng(const std::string& fichero, int alto, const std::vector<uint8_t>& rgba) {
        png_image img{};
        img.version = PNG_IMAGE_VERSION;
        img.width = kSide;
        img.height = png_uint_32(alto);
        img.format = PNG_FORMAT_RGBA;
        png_image_write_to_file(&img, fichero.c_str(), 0, rgba.data(), 0, nullptr);
    }
    TCarpeta() {
        root = orvan_bench::TempFile("symbols_bench");
        orvan_platform::MakeFolders((root + "/symbols").c_str());
        pngs = root + "/pngs";
        orvan_platform::MakeFolders(pngs.c_str());
        for (int p = 0; p < kPacks; p++) {
            TDibIG tira;
            tira.Crea(kSide, -kSide * kIcons, 16, kFormato565);
            tira.CreaAlphaBuffer();
            DString texto;
            texto << "1|" << Name(p).c_str() << "|24|24";
            for (int i = 0; i < kIcons; i++) {
                texto << "|" << IconName(i).c_str() << ".png";
                for (int y = 0; y < kSide; y++)
                    for (int x = 0; x < kSide; x++) {
                        uint8_t c[4];
                        Pixel(p, i, x, y, c);
                        tira.SetPixel(x, i * kSide + y, TColorIG(c[0], c[1], c[2]), 255 - c[3]);
                    }
                // The PNGs hold the strip's own pixels, so that both sides must give the same ones.
                if (p == 0) {
                    std::vector<uint8_t> rgba = Rgba(tira, i * kSide);
                    EscribePng(pngs + "/" + IconName(i) + ".png", kSide, rgba);
                    enTira.insert(enTira.end(), rgba.begin(), rgba.end());
                }
            }
            // And all of them as one PNG strip, the icons one under another as in the pack.
            if (p == 0) EscribePng(tiraPng(), kSide * kIcons, enTira);
            TFicheroZVK f;
            DString error;
            f.Abre(TStringNomFitx((root + "/symbols/" + Name(p) + ".qbmp").c_str()),
                   TFicheroZVK::kEscribe | TFicheroZVK::kBinario);
            tira.Guarda_QBMP(f, error, &texto);
            f.Cierra();
        }
        TCarpetasConocidas::Set_this_Path_Exe((root + "/program").c_str());
    }
    ~TCarpeta() {
        TStringNomFitx f(root.c_str());
        DString error;
        TIteradorFitx::Borra_Carpeta(f, error, nullptr);
    }
};

const TCarpeta& Carpeta() {
    static const TCarpeta c;
    return c;
}

// Loads pack 0 from its strip; the number of icons cached.
int CargaTira() {
    Carpeta();
    CacheBMP::DeleteGlobals();
    const TStringNomFitx pack = CacheBMP::PathSymbolPack(Name(0).c_str());
    CacheBMP::LoadSymbolPack(pack);
    int n = 0;
    for (int i = 0; i < kIcons; i++)
        n += CacheBMP::Carga_DIB_nomfitx(TStringNomFitx((std::string(pack.c_str()) + "/" + IconName(i)).c_str()),
                                         true) != nullptr;
    return n;
}

// Reads the 200 PNG files with libpng; the number read.
int LeePngs(std::vector<uint8_t>& buffer) {
    int n = 0;
    for (int i = 0; i < kIcons; i++) {
        png_image img{};
        img.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&img, (Carpeta().pngs + "/" + IconName(i) + ".png").c_str())) continue;
        img.format = PNG_FORMAT_RGBA;
        buffer.resize(PNG_IMAGE_SIZE(img));
        n += png_image_finish_read(&img, nullptr, buffer.data(), 0, nullptr) != 0;
    }
    return n;
}

// Reads the 200 icons from one PNG strip with libpng; the number of icons read (0 on failure).
int LeeTiraPng(std::vector<uint8_t>& buffer) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, Carpeta().tiraPng().c_str())) return 0;
    img.format = PNG_FORMAT_RGBA;
    buffer.resize(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, buffer.data(), 0, nullptr)) return 0;
    return int(img.height) / kSide;
}

void BM_IndexSymbolPacks(benchmark::State& state) {
    Carpeta();
    for (auto _ : state) {
        CacheBMP::DeleteGlobals();
        CacheBMP::IndexSymbolPacks();
    }
    state.counters["symbols"] = CacheBMP::NumSymbolsIndexed();
}
BENCHMARK(BM_IndexSymbolPacks)->Unit(benchmark::kMillisecond);

void BM_GetSymbol(benchmark::State& state) {
    Carpeta();
    CacheBMP::DeleteGlobals();
    CacheBMP::IndexSymbolPacks();
    std::vector<std::string> names;
    for (int k = 0; k < kLookups; k++)
        names.push_back(k % 10 == 9 ? "missing" + std::to_string(k % 50) : IconName((k * 37) % kIcons));
    int found = 0;
    for (auto _ : state) {
        found = 0;
        for (const std::string& n : names)
            found += CacheBMP::GetSymbol(n.c_str(), false) != nullptr;
    }
    state.counters["found"] = found;
}
BENCHMARK(BM_GetSymbol)->Unit(benchmark::kMillisecond);

void BM_LoadPack_Ours(benchmark::State& state) {
    Carpeta();
    for (auto _ : state)
        benchmark::DoNotOptimize(CargaTira());
}
BENCHMARK(BM_LoadPack_Ours)->Unit(benchmark::kMillisecond);

void BM_LoadPack_Libpng(benchmark::State& state) {
    Carpeta();
    std::vector<uint8_t> buffer;
    for (auto _ : state)
        benchmark::DoNotOptimize(LeePngs(buffer));
}
BENCHMARK(BM_LoadPack_Libpng)->Unit(benchmark::kMillisecond);

void BM_LoadPack_LibpngStrip(benchmark::State& state) {
    Carpeta();
    std::vector<uint8_t> buffer;
    for (auto _ : state)
        benchmark::DoNotOptimize(LeeTiraPng(buffer));
}
BENCHMARK(BM_LoadPack_LibpngStrip)->Unit(benchmark::kMillisecond);

// The RGBA pixels of the 200 cached icons of pack 0, one after another.
std::string PixelesNuestros() {
    const TStringNomFitx pack = CacheBMP::PathSymbolPack(Name(0).c_str());
    std::string a;
    for (int i = 0; i < kIcons; i++) {
        const TDibIG* d =
            CacheBMP::Carga_DIB_nomfitx(TStringNomFitx((std::string(pack.c_str()) + "/" + IconName(i)).c_str()), true);
        if (!d || d->Width() != kSide || d->AHeight() != kSide) return {};
        const std::vector<uint8_t> nuestro = Rgba(*d, 0);
        a.append(nuestro.begin(), nuestro.end());
    }
    return a;
}

// Both sides give every icon with the same pixels: the cached icons of the strip against the PNGs
// as libpng decodes them.
orvan_bench::Verdict MismosPixeles() {
    std::vector<uint8_t> buffer;
    const int nuestros = CargaTira(), suyos = LeePngs(buffer);
    if (nuestros != kIcons || suyos != kIcons)
        return orvan_bench::SameCounts({{"icons", nuestros, suyos}, {"icons wanted", kIcons, kIcons}});
    const TStringNomFitx pack = CacheBMP::PathSymbolPack(Name(0).c_str());
    std::string a, b;
    for (int i = 0; i < kIcons; i++) {
        const TDibIG* d =
            CacheBMP::Carga_DIB_nomfitx(TStringNomFitx((std::string(pack.c_str()) + "/" + IconName(i)).c_str()), true);
        if (!d || d->Width() != kSide || d->AHeight() != kSide) return {false, "icon " + IconName(i) + " is cut wrong"};
        const std::vector<uint8_t> nuestro = Rgba(*d, 0);
        a.append(nuestro.begin(), nuestro.end());
        png_image img{};
        img.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&img, (Carpeta().pngs + "/" + IconName(i) + ".png").c_str()))
            return {false, "libpng cannot read " + IconName(i)};
        img.format = PNG_FORMAT_RGBA;
        buffer.assign(PNG_IMAGE_SIZE(img), 0);
        png_image_finish_read(&img, nullptr, buffer.data(), 0, nullptr);
        b.append(buffer.begin(), buffer.end());
    }
    return orvan_bench::SameBytes("RGBA pixels of the 200 icons", a, b);
}

// The same against one PNG strip: like for like, one file of the same 200 icons on both sides.
orvan_bench::Verdict MismosPixelesTira() {
    std::vector<uint8_t> buffer;
    const int nuestros = CargaTira(), suyos = LeeTiraPng(buffer);
    if (nuestros != kIcons || suyos != kIcons)
        return orvan_bench::SameCounts({{"icons", nuestros, suyos}, {"icons wanted", kIcons, kIcons}});
    const std::string a = PixelesNuestros();
    if (a.empty()) return {false, "an icon of the pack is cut wrong"};
    return orvan_bench::SameBytes("RGBA pixels of the 200 icons", a, std::string(buffer.begin(), buffer.end()));
}

const bool kPack = orvan_bench::Pair("load a pack of 200 icons: qbmp strip vs separate PNGs", "BM_LoadPack_Ours",
                                     "BM_LoadPack_Libpng", "libpng", MismosPixeles) &&
                   orvan_bench::Pair("load a pack of 200 icons: qbmp strip vs one PNG strip", "BM_LoadPack_Ours",
                                     "BM_LoadPack_LibpngStrip", "libpng", MismosPixelesTira);

} // namespace
