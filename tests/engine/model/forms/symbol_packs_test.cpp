// Tests of the symbol packs of the cache (index, lookups by bare name, zip and qbmp packs, pictures
// decoded from memory), its fixed pictures and line styles, the chooser lists made from them, and the
// symbols folder the build ships.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/buffered_file.h"
#include "base/known_folders.h"
#include "base/program_log.h"
#include "base/vectors.h"
#include "base/zip_utils.h"
#include "graphics/image_format.h"
#include "graphics/line_styles.h"
#include "graphics/symbol_cache.h"
#include "model/forms/symbol_lists.h"
#include "settings/config.h"
#include "test_support/temp_folder.h"

namespace {

using test_support::SlurpBytes;
using test_support::Spit;

// Codes of the warnings received since the last Silence(), in order of arrival. It is global
// because the receiver is a lambda without captures and can reach nothing else.
std::vector<int> g_warnings;
// Never reset between tests, so the fake time only goes forward: the first reading gives 100, the
// next 200, and so on.
double g_clock = 0;

// Puts in a clock and a receiver that stay until TearDown passes null for both. A fixture that
// calls this must undo it in the same way.
void Silence() {
    g_warnings.clear();
    Warning_Orvandal_SetClock([] { return g_clock += 100; });
    Warning_Orvandal_SetReceiver([](void*, int code, const char*, int) { g_warnings.push_back(code); }, nullptr);
}

int Warnings(int code) {
    int n = 0;
    for (int c : g_warnings)
        n += c == code;
    return n;
}

// A 24-bit picture of the size whose pixel (0, 0) tells pictures apart.
void Picture(TDibIGformat& d, int w, int h, TColorIG corner) {
    // A failed ASSERT leaves only this function, not its caller, so Save still goes on to write
    // the picture. The negative height is the DIB convention for rows stored from the top down,
    // which makes (0, 0) the top left pixel.
    ASSERT_TRUE(d.Crea(w, -h, 24));
    d.SetAllPixels(TColorIG(10, 20, 30));
    d.SetPixel(0, 0, corner, -1);
}

// A program folder of the test's own, with its symbols folder.
class SymbolPacks : public test_support::TempFolderTest {
protected:
    // The cache is emptied first so that no index or picture of an earlier test answers for this
    // folder. Only the folder part of prog/program matters here, as no such file is made. The
    // chosen pack is named before any pack exists; each test writes the packs it needs.
    void SetUp() override {
        CacheBMP::DeleteGlobals();
        Silence();
        symbols = folder.MakeFolder("prog/symbols");
        TCarpetasConocidas::Set_this_Path_Exe(P("prog/program").c_str());
        Config().IconosBalizas_Combo_2 = "trails.zip";
    }
    // Config and the known folders are global and outlive the test. The chosen pack goes back to a
    // fixed name, not to the value found in SetUp, and the folders are dropped so that
    // ShippedSymbols does not look in this temporary one.
    void TearDown() override {
        Config().IconosBalizas_Combo_2 = "orvandal.zip";
        CacheBMP::DeleteGlobals();
        TCarpetasConocidas::DeleteGlobals();
        Warning_Orvandal_SetReceiver(nullptr, nullptr);
        Warning_Orvandal_SetClock(nullptr);
    }
    // Returns its path so that calls can be nested. It uses EXPECT because ASSERT returns without
    // a value and does not compile in a function that returns one.
    std::string Save(const std::string& path, int w, int h, TColorIG corner = TColorIG(255, 0, 0)) {
        TDibIGformat d;
        Picture(d, w, h, corner);
        DString error;
        EXPECT_TRUE(d.Guarda(TStringNomFitx(path.c_str()), error)) << error.c_str();
        return path;
    }
    // A zip of pictures named name -> width (height 4); PNG or BMP by the member's extension.
    void Zip(const std::string& zip, const std::vector<std::pair<std::string, int>>& members) {
        // Two lists in step: entry i of names is the member name given to the file in entry i of
        // sources. The pictures are first saved in the work folder because the zip is made from
        // files.
        VectorS<DString> names;
        VectorS<TStringNomFitx> sources;
        std::string work = folder.MakeFolder("work");
        for (const auto& [name, w] : members) {
            DString n(name.c_str());
            TStringNomFitx f(Save(work + "/" + name, w, 4).c_str());
            names.Inserta(&n);
            sources.Inserta(&f);
        }
        ASSERT_TRUE(Enzipa_Ficheros(TStringNomFitx(zip.c_str()), names, sources));
    }
    // A qbmp strip of count icons w x h one below the other, icon i's pixel (x, y) coloured by i, x
    // and y, its transparency plane 0 except at (0, 0); with the given description.
    void Strip(const std::string& path, int w, int h, int count, const std::string& description) {
        // The strip is one picture, w wide and h * count high, so icon i begins at row i * h. The
        // transparency plane is created before the pixels because SetPixel gives each one its
        // transparency too.
        TDibIG d;
        ASSERT_TRUE(d.Crea(w, -h * count, 16, kFormato565));
        d.CreaAlphaBuffer();
        for (int i = 0; i < count; i++)
            for (int y = 0; y < h; y++)
                for (int x = 0; x < w; x++)
                    d.SetPixel(x, i * h + y, Colour(i, x, y), x == 0 && y == 0 ? 200 : 0);
        TFicheroZVK f;
        DString error, text(description.c_str());
        ASSERT_TRUE(f.Abre(TStringNomFitx(path.c_str()), TFicheroZVK::kEscribe | TFicheroZVK::kBinario));
        ASSERT_TRUE(d.Guarda_QBMP(f, error, &text)) << error.c_str();
        // The file is closed, and the closing checked, before the cache opens it by its path.
        ASSERT_TRUE(f.Cierra());
    }
    // The steps of 8, 4 and 8 match the 5, 6 and 5 bits of the 565 format, so neighbouring values
    // stay different after the reduction to 16 bits. Colour(2, 1, 1) is (24, 4, 8), which is
    // stored as 3, 1 and 1.
    static TColorIG Colour(int i, int x, int y) { return TColorIG(8 * (i + 1), 4 * x, 8 * y); }

    std::string symbols;
};

TEST_F(SymbolPacks, GetSymbolPrefersTheCurrentPackFallsBackAndRepeatsTheLastAnswer) {
    // The width tells which pack a picture came from. Both packs hold a flag, 7 wide here and 5
    // wide in the chosen trails.zip.
    Zip(symbols + "/other.zip", {{"flag.bmp", 7}, {"lake.png", 9}});
    Zip(symbols + "/trails.zip", {{"flag.png", 5}, {"pin.bmp", 6}});
    TDibIG* flag = CacheBMP::GetSymbol("flag");
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(flag->Width(), 5) << "the current pack's flag";
    TDibIG* lake = CacheBMP::GetSymbol("Lake.png");
    ASSERT_NE(lake, nullptr);
    EXPECT_EQ(lake->Width(), 9) << "found only in another pack";
    EXPECT_EQ(CacheBMP::GetSymbol("Lake.png"), lake);
    EXPECT_EQ(CacheBMP::GetSymbol("FLAG"), flag) << "name without extension, any letter case";
    EXPECT_EQ(CacheBMP::GetSymbol("nothing"), nullptr);
    // A pack made now is not seen: the repeat answers the remembered none without a search.
    Zip(symbols + "/late.zip", {{"nothing.bmp", 3}});
    EXPECT_EQ(CacheBMP::GetSymbol("nothing"), nullptr);
    // Two symbols from each of the two packs: the flag counts once per pack, and late.zip, written
    // after the index was made, adds nothing.
    EXPECT_EQ(CacheBMP::NumSymbolsIndexed(), 4);
    EXPECT_TRUE(g_warnings.empty());
    // An absolute path is a file.
    std::string own = Save(P("own.bmp"), 11, 2);
    TDibIG* d = CacheBMP::GetSymbol(own.c_str());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Width(), 11);
}

// Answers are remembered per chosen pack: names asked in turn keep their answers, and choosing another
// pack gives that pack's symbol for a name asked before.
TEST_F(SymbolPacks, RememberedAnswersFollowTheChosenPack) {
    Zip(symbols + "/other.zip", {{"flag.bmp", 7}, {"lake.png", 9}});
    Zip(symbols + "/trails.zip", {{"flag.png", 5}, {"pin.bmp", 6}});
    // Three names and a missing one are asked in turn, so remembering just the last answer would
    // not serve the later rounds. The first round searches and the next two repeat it.
    for (int vuelta = 0; vuelta < 3; ++vuelta) {
        TDibIG* flag = CacheBMP::GetSymbol("flag");
        TDibIG* pin = CacheBMP::GetSymbol("pin");
        TDibIG* lake = CacheBMP::GetSymbol("lake");
        ASSERT_TRUE(flag && pin && lake) << vuelta;
        EXPECT_EQ(flag->Width(), 5);
        EXPECT_EQ(pin->Width(), 6);
        EXPECT_EQ(lake->Width(), 9);
        EXPECT_EQ(CacheBMP::GetSymbol("nothing"), nullptr);
    }
    // Only the setting changes; the cache is not emptied. An answer remembered by name alone would
    // still give the flag of width 5.
    Config().IconosBalizas_Combo_2 = "other.zip";
    ASSERT_NE(CacheBMP::GetSymbol("flag"), nullptr);
    EXPECT_EQ(CacheBMP::GetSymbol("flag")->Width(), 7);
    EXPECT_EQ(CacheBMP::GetSymbol("pin")->Width(), 6) << "found only in the other pack";
    Config().IconosBalizas_Combo_2 = "trails.zip";
    EXPECT_EQ(CacheBMP::GetSymbol("flag")->Width(), 5);
}

TEST_F(SymbolPacks, StripBesideAZipStandsForItAndCutsOddWidthsRowByRow) {
    Zip(symbols + "/trails.zip", {{"a.bmp", 4}, {"b.bmp", 4}});
    Zip(symbols + "/another.zip", {{"c.bmp", 7}});
    Strip(symbols + "/trails.qbmp", 3, 2, 3, "1|trails|3|2|a.png|b.png|c.png");
    // Three names from the strip's description plus c.bmp of another.zip make 4. Indexing
    // trails.zip as well would give 6.
    EXPECT_EQ(CacheBMP::NumSymbolsIndexed(), 4) << "the zip beside the strip indexed once, from the description";
    TDibIG* c = CacheBMP::GetSymbol("c"); // the chosen pack trails.zip is the strip
    ASSERT_NE(c, nullptr);
    // Width 3 shows that c came from the strip; the one in another.zip is 7 wide.
    ASSERT_EQ(c->Width(), 3);
    ASSERT_EQ(c->AHeight(), 2);
    // A row of three 16-bit pixels takes 6 bytes and a DIB pads it to 8, so copying an icon as one
    // run of pixels without the padding would shift its second row. Both rows are compared for
    // that reason.
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 3; x++)
            EXPECT_EQ(c->GetPixel(x, y).Col16bits_565(), Colour(2, x, y).Col16bits_565()) << x << "," << y;
    ASSERT_NE(c->GetAlphaBuffer(), nullptr);
    EXPECT_EQ(c->GetAlphaBuffer()[0], 200);
    EXPECT_EQ(c->GetAlphaBuffer()[1], 0);
    // Every icon of the strip came in with the first.
    TStringNomFitx pack = CacheBMP::PathSymbolPack("trails");
    // Icon a was never asked for, yet it is cached, under the pack's path and its name without
    // extension.
    EXPECT_TRUE(CacheBMP::EstaEnCache(TStringNomFitx((std::string(pack.c_str()) + "/a").c_str())));
    // Pixel (2, 1) is the last of icon b, which is number 1 in the strip, so the colour expected
    // is (16, 8, 8).
    EXPECT_EQ(CacheBMP::GetPackSymbol("trails.qbmp", "b.png")->GetPixel(2, 1).Col16bits_565(),
              Colour(1, 2, 1).Col16bits_565());
}

TEST_F(SymbolPacks, BadStripDescriptionsAndSizesGiveNothing) {
    struct Case {
        const char* description;
        int w, h, count;
        // Whether the names reach the index. A description refused outright gives none; one with a
        // bad size or too many icons is still indexed, and fails only when the strip is cut.
        bool indexed;
    } cases[] = {
        {"1|x|3", 3, 2, 1, false},              // three words
        {"", 3, 2, 1, false},                   // none
        {"2|x|3|2|a", 3, 2, 1, false},          // not version 1
        {"1x|x|3|2|a", 3, 2, 1, false},         // not the number 1
        {"1|x|0|2|a", 3, 2, 1, true},           // no width
        {"1|x|3|-2|a", 3, 2, 1, true},          // negative height
        {"1|x|4|2|a", 3, 2, 1, true},           // wider than the strip
        {"1|x|3|2|a|b|c|d", 3, 2, 3, true},     // more icons than the strip holds
        {"1|x|3|99999999999|a", 3, 2, 1, true}, // size beyond any icon
    };
    for (const Case& k : cases) {
        // Each case writes the same path again, so the index and the remembered answers of the
        // case before must go first.
        CacheBMP::DeleteGlobals();
        std::string strip = symbols + "/trails.qbmp";
        Strip(strip, k.w, k.h, k.count, k.description);
        EXPECT_EQ(CacheBMP::NumSymbolsIndexed() > 0, k.indexed) << k.description;
        CacheBMP::LoadSymbolPack(CacheBMP::PathSymbolPack("trails"));
        // Icon a must be missing even in the case with four names, where the strip's 6 rows do
        // hold the first three icons of height 2: one icon too many refuses the whole strip.
        EXPECT_FALSE(CacheBMP::EstaEnCache(
            TStringNomFitx((std::string(CacheBMP::PathSymbolPack("trails").c_str()) + "/a").c_str())))
            << k.description;
        EXPECT_EQ(CacheBMP::GetSymbol("a"), nullptr) << k.description;
    }
}

TEST_F(SymbolPacks, FolderNamedZipIsASymbolFolderAndInternalIsSkipped) {
    folder.MakeFolder("prog/symbols/extra.zip");
    folder.MakeFolder("prog/symbols/internal.zip");
    Save(symbols + "/extra.zip/star.png", 6, 3);
    Spit(symbols + "/extra.zip/notes.txt", "not a picture");
    Save(symbols + "/internal.zip/hidden.bmp", 6, 3);
    // Only star.png counts: notes.txt is no picture, and internal.zip is left out although it is a
    // folder with a picture in it.
    EXPECT_EQ(CacheBMP::NumSymbolsIndexed(), 1);
    TDibIG* star = CacheBMP::GetSymbol("star");
    ASSERT_NE(star, nullptr);
    EXPECT_EQ(star->Width(), 6);
    EXPECT_EQ(CacheBMP::GetSymbol("hidden"), nullptr);
}

TEST_F(SymbolPacks, ZipPackLoadsEveryPictureFromMemoryOnce) {
    Zip(symbols + "/trails.zip", {{"a.png", 3}, {"b.bmp", 5}});
    // Only trails.zip exists, yet the pack is asked for as trails.qbmp. The path returned serves
    // as the prefix of the names of its pictures.
    TStringNomFitx pack = CacheBMP::PathSymbolPack("trails.qbmp");
    CacheBMP::LoadSymbolPack(pack);
    const std::string base = pack.c_str();
    TDibIG* a = CacheBMP::Carga_DIB_nomfitx(TStringNomFitx((base + "/a.png").c_str()), true);
    TDibIG* b = CacheBMP::Carga_DIB_nomfitx(TStringNomFitx((base + "/b").c_str()), true);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->Width(), 3);
    EXPECT_EQ(b->Width(), 5);
    EXPECT_EQ(CacheBMP::FindByName("b"), b);
    // A second load that decoded the pictures again and kept them would raise this figure.
    const int64_t size = CacheBMP::MemorySize();
    CacheBMP::LoadSymbolPack(pack);
    EXPECT_EQ(CacheBMP::MemorySize(), size) << "loaded once";
    CacheBMP::LoadSymbolPack(TStringNomFitx(""));
    EXPECT_TRUE(g_warnings.empty());
}

TEST_F(SymbolPacks, PicturesFromMemoryDecodeOnTheirOwnAcrossThreads) {
    // Each thread decodes PNG pictures of its own size at the same time: nothing may be shared on disk.
    std::vector<std::vector<uint8_t>> pngs;
    // The files are written and read back here, before any thread starts, so the threads work only
    // on bytes in memory.
    for (int i = 0; i < 8; i++)
        pngs.push_back(SlurpBytes(Save(P("m" + std::to_string(i) + ".png"), 2 + i, 3)));
    std::vector<std::thread> threads;
    // The vector gets its full size of 32 before the threads start. Each thread writes one element
    // of its own and nothing moves them, so no lock is needed.
    std::vector<TDibIG*> got(pngs.size() * 4, nullptr);
    for (size_t i = 0; i < pngs.size(); i++)
        for (int r = 0; r < 4; r++)
            threads.emplace_back([&, i, r] {
                // i and r are captured by value because the loops go on changing them. Together
                // they give each thread its own name, so no two threads ask for the same cache
                // entry.
                std::string name = "m" + std::to_string(i) + "_" + std::to_string(r) + ".png";
                got[i * 4 + r] = CacheBMP::AnyadeDIBdeMemoria(TStringNomFitx("/mem"), name.c_str(),
                                                              int32_t(pngs[i].size()), pngs[i].data());
            });
    // All threads must end before got is read, and before an ASSERT can leave the test, since they
    // hold references to its local variables.
    for (auto& t : threads)
        t.join();
    for (size_t i = 0; i < got.size(); i++) {
        ASSERT_NE(got[i], nullptr) << i;
        // Four slots in a row share a picture: slot 13 belongs to picture 3, which is 5 wide.
        EXPECT_EQ(got[i]->Width(), int(2 + i / 4)) << i;
    }
    // Bytes that are no picture keep nothing.
    const uint8_t junk[] = {0x89, 'P', 'N', 'G', 1, 2, 3};
    // The bytes begin like a PNG signature but break it at the fifth byte, so a check of the first
    // four alone would let them through.
    EXPECT_EQ(CacheBMP::AnyadeDIBdeMemoria(TStringNomFitx("/mem"), "junk.png", sizeof junk, junk), nullptr);
    EXPECT_EQ(CacheBMP::AnyadeDIBdeMemoria(TStringNomFitx("/mem"), "junk.bmp", sizeof junk, junk), nullptr);
    EXPECT_FALSE(CacheBMP::EstaEnCache(TStringNomFitx("/mem/junk")));
}

TEST_F(SymbolPacks, WaypointIconListOfAThreeIconPack) {
    Zip(symbols + "/trails.zip", {{"b.bmp", 3}, {"C.bmp", 4}, {"a.bmp", 5}});
    VectorP<TValCampo> list;
    // The three icons and a first entry without a picture make 4. The order ignores letter case;
    // by character code C would come before a and b.
    EXPECT_EQ(TListasSimbolos::FillWaypointIconList(list, false), 4);
    ASSERT_EQ(list.Count(), 4);
    const char* texts[] = {"", "a", "b", "C"};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(list[i]->valor, i);
        if (i > 0) {
            EXPECT_STREQ(list[i]->texto.c_str(), texts[i]);
            ASSERT_NE(list[i]->bitmap, nullptr);
        }
    }
    EXPECT_EQ(list[0]->bitmap, nullptr);
    // The pictures must move with their names when sorted: a was the last member put in the zip
    // and is the one 5 wide.
    EXPECT_EQ(list[1]->bitmap->Width(), 5);
    VectorP<TValCampo> full;
    Config().CouseTrackIcons_3 = "trails";
    // This list returns 3 while it holds 4 entries, unlike the waypoint list above, where both are
    // 4. Code that walks it must not take the result for the number of entries.
    EXPECT_EQ(TListasSimbolos::FillTrackIconList(full, true), 3);
    // Put back here because TearDown does not do it, and before the ASSERT below, which could
    // leave the test early.
    Config().CouseTrackIcons_3 = "orvandal.zip";
    ASSERT_EQ(full.Count(), 4);
    // With true as the second argument the text is the picture's whole path with its extension,
    // where the waypoint list made with false gave only "a".
    EXPECT_EQ(std::string(full[1]->texto.c_str()), std::string(CacheBMP::PathSymbolPack("trails").c_str()) + "/a.bmp");
}

// The symbols folder and line styles the build ships (the program folder of the test run).
class ShippedSymbols : public testing::Test {
protected:
    // Sets no program path, so the known folders must not still point at another test's folder;
    // the TearDown of SymbolPacks takes care of that.
    void SetUp() override {
        CacheBMP::DeleteGlobals();
        Silence();
    }
    void TearDown() override {
        CacheBMP::DeleteGlobals();
        Warning_Orvandal_SetReceiver(nullptr, nullptr);
        Warning_Orvandal_SetClock(nullptr);
    }
};

TEST_F(ShippedSymbols, EveryFixedPictureAndPackSymbolLoads) {
    for (const char* n :
         {"tunnel.png", "PuntTrack.png", "street_arrow.png", "p_over.png", "p_selected.png", "w_over.png",
          "w_selected.png", "w_repose.png", "wf_over.png", "wf_selected.png", "wf_repose.png"})
        EXPECT_NE(CacheBMP::GetInternalDib(n), nullptr) << n;
    EXPECT_EQ(Warnings(CacheBMP::kWarnNoCarga), 0);
    EXPECT_EQ(CacheBMP::GetTunnelDib(), CacheBMP::GetInternalDib("tunnel.png"));
    // The second argument chooses between the wf_ and w_ pictures. In the first, 1 gives selected
    // and 2 gives over, with selected winning when both are set, as in 3. For 0 the third argument
    // decides between the repose picture and none.
    EXPECT_EQ(CacheBMP::GetStateDib(1, true, false), CacheBMP::GetInternalDib("wf_selected.png"));
    EXPECT_EQ(CacheBMP::GetStateDib(3, false, false), CacheBMP::GetInternalDib("w_selected.png"));
    EXPECT_EQ(CacheBMP::GetStateDib(2, true, false), CacheBMP::GetInternalDib("wf_over.png"));
    EXPECT_EQ(CacheBMP::GetStateDib(0, false, true), CacheBMP::GetInternalDib("w_repose.png"));
    EXPECT_EQ(CacheBMP::GetStateDib(0, false, false), nullptr);
    EXPECT_EQ(CacheBMP::GetOverDib(false), CacheBMP::GetInternalDib("p_over.png"));
    TDibIG* arrow = CacheBMP::GetStreetArrowDib(false);
    TDibIG* mirrored = CacheBMP::GetStreetArrowDib(true);
    ASSERT_NE(arrow, nullptr);
    ASSERT_NE(mirrored, nullptr);
    ASSERT_NE(arrow, mirrored);
    // The mirrored arrow is made once and kept apart from the plain one, which must stay
    // unchanged.
    EXPECT_EQ(CacheBMP::GetStreetArrowDib(true), mirrored);
    const int w = arrow->Width();
    for (int y = 0; y < arrow->AHeight(); y++)
        for (int x = 0; x < w; x++)
            ASSERT_EQ(mirrored->GetPixel(w - 1 - x, y).col, arrow->GetPixel(x, y).col) << x << "," << y;
    const char* symbols[] = {"flag", "pin", "star", "circle", "square", "triangle", "camping", "parking"};
    EXPECT_GE(CacheBMP::NumSymbolsIndexed(), 8) << "the strip's symbols (the zip beside it is not indexed)";
    for (const char* s : symbols) {
        TDibIG* d = CacheBMP::GetSymbol(s);
        ASSERT_NE(d, nullptr) << s;
        EXPECT_EQ(d->Width(), 24) << s;
        ASSERT_NE(d->GetAlphaBuffer(), nullptr) << s;
    }
    // The strip and the zip hold the same pictures: the flag's pole is opaque, its corner clear.
    TDibIG* flag = CacheBMP::GetSymbol("flag");
    EXPECT_EQ(flag->GetAlphaBuffer()[0], 255);
    // The plane holds one value per pixel, 0 for opaque and 255 for clear. Half the bytes of a
    // 16-bit row is its length in pixels, padding included: 24 pixels take 48 bytes, so row 5,
    // column 4 is at 5 * 24 + 4 = 124.
    EXPECT_EQ(flag->GetAlphaBuffer()[5 * (flag->LineSizeBytes() / 2) + 4], 0);
    EXPECT_EQ(Warnings(CacheBMP::kWarnNoCarga), 0);
}

TEST_F(ShippedSymbols, LineStylesFillTheSlotsAndTheChooser) {
    // The styles are one shared object that CacheBMP::DeleteGlobals in SetUp is not relied on to
    // empty. Slots filled earlier would spoil the count below, and the Clear at the end leaves
    // none behind.
    TStandardIDCStyles::GetInstance().Clear();
    CacheBMP::LoadLineStyles();
    TStandardIDCStyles& s = TStandardIDCStyles::GetInstance();
    EXPECT_EQ(s.GetNumStyles(), 14 + 19);
    EXPECT_STREQ(s.GetStyleName(15), "Border");
    ASSERT_NE(s.GetStyleBitmap(15, 4), nullptr);
    EXPECT_EQ(s.GetStyleBitmap(15, 4)->Bits_Per_Pixel(), 8);
    VectorP<TValCampo> list;
    int n = TListasSimbolos::FillLineStyleList(list, true);
    EXPECT_EQ(n, list.Count());
    ASSERT_GT(n, 2);
    // With true the list opens with an entry of value -1, which is no style number, so the search
    // below starts at 1.
    EXPECT_EQ(list[0]->valor, -1);
    bool border = false;
    for (int i = 1; i < n; i++)
        if (list[i]->valor == 15) {
            border = true;
            EXPECT_STREQ(list[i]->texto.c_str(), "Border");
            EXPECT_NE(list[i]->bitmap, nullptr);
        }
    EXPECT_TRUE(border);
    // The same list is filled again, now without the -1 entry. If the old entries stayed, the
    // result could not be trusted as the size of the list.
    EXPECT_EQ(TListasSimbolos::FillLineStyleList(list, false), n - 1) << "emptied first";
    TStandardIDCStyles::GetInstance().Clear();
}

TEST_F(ShippedSymbols, FieldButtonsStripIsMaskedOnceAndItsAbsenceRemembered) {
    // No strip is registered yet, so this call fails and gives the one warning counted below.
    EXPECT_EQ(CacheBMP::GetButtonsCamposDib(), nullptr);
    const int warned = Warnings(CacheBMP::kWarnNoCarga);
    EXPECT_EQ(warned, 1);
    auto strip = std::make_unique<TDibIG>();
    ASSERT_TRUE(strip->Crea(4, 4, 32));
    CacheBMP::SetDIB(CacheBMP::kButtonsCampos, std::move(strip));
    EXPECT_EQ(CacheBMP::GetButtonsCamposDib(), nullptr) << "the failure is remembered";
    EXPECT_EQ(Warnings(CacheBMP::kWarnNoCarga), warned);

    // Emptying the cache also forgets the failure, so the strip registered next is looked at.
    CacheBMP::DeleteGlobals();
    auto again = std::make_unique<TDibIG>();
    ASSERT_TRUE(again->Crea(4, 4, 32));
    // The cache takes over the picture and again is left empty, so the returned pointer is the one
    // to compare with.
    TDibIG* registered = CacheBMP::SetDIB(CacheBMP::kButtonsCampos, std::move(again));
    TDibIG* d = CacheBMP::GetButtonsCamposDib();
    EXPECT_EQ(d, registered);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->mask);
    // The strip was registered with 32 bits and is turned into an 8-bit mask in place: the pointer
    // stays the same, and asking by name below gives the finished mask.
    EXPECT_EQ(d->Bits_Per_Pixel(), 8);
    EXPECT_EQ(CacheBMP::GetPureAlphaBitmap(CacheBMP::kButtonsCampos), d);
}

} // namespace

namespace {

TEST_F(SymbolPacks, StoredNamesHaveTheirFolderMacrosExpanded) {
    folder.MakeFolder("prog/symbols/internal");
    Save(symbols + "/internal/mark.bmp", 4, 2);
    // The macro stands for the symbols folder beside the program path set in SetUp, which is where
    // mark.bmp was just saved.
    TDibIG* d = CacheBMP::Carga_DIB_nomfitx(TStringNomFitx("$(OrvandalSymbols)/internal/mark.bmp"));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Width(), 4);
    EXPECT_TRUE(CacheBMP::EstaEnCache(TStringNomFitx("$(OrvandalSymbols)/internal/mark")));
    // A macro path that climbs out of its folder is not expanded, so nothing is read.
    EXPECT_EQ(CacheBMP::Carga_DIB_nomfitx(TStringNomFitx("$(OrvandalSymbols)/../symbols/internal/mark.bmp")), nullptr);
    EXPECT_EQ(Warnings(CacheBMP::kWarnNoCarga), 1);
}

} // namespace
