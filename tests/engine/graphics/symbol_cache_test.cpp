// Tests of the symbol cache's entries: the key without extension and the png/bmp fallback, failures
// warned once and remembered, registered pictures kept first-come, and lookups from several threads.
#include "graphics/symbol_cache.h"

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/program_log.h"
#include "graphics/dib.h"
#include "test_support/temp_folder.h"

namespace {

// Each test starts with an empty process-wide cache, fills it from small BMP files or from
// pictures in memory, and then checks what lookups return. Identity is checked by pointer, since
// two names for one entry must give the same picture. The fixture replaces the warning clock and
// receiver, so that warnings end up in g_warnings as bare codes. The cache and both hooks outlive
// a test, so they are reset on the way in and out.
std::vector<int> g_warnings;
// Time moves on by 100 with each reading, so the tests do not depend on the real clock.
double g_clock = 0;

class SymbolCache : public test_support::TempFolderTest {
protected:
    void SetUp() override {
        // Entries and remembered failures from an earlier test would otherwise answer this test's
        // lookups.
        CacheBMP::DeleteGlobals();
        g_warnings.clear();
        Warning_Orvandal_SetClock([] { return g_clock += 100; });
        Warning_Orvandal_SetReceiver([](void*, int code, const char*, int) { g_warnings.push_back(code); }, nullptr);
    }
    void TearDown() override {
        Warning_Orvandal_SetReceiver(nullptr, nullptr);
        Warning_Orvandal_SetClock(nullptr);
        CacheBMP::DeleteGlobals();
    }
    // A small BMP of the given width.
    std::string Bmp(const char* name, int w) {
        TDibIG d;
        // The helper returns a value, so it uses EXPECT: a fatal ASSERT compiles only in a
        // function returning void.
        EXPECT_TRUE(d.Crea(w, -4, 24));
        std::string path = P(name);
        EXPECT_TRUE(d.SaveFile_BMP(TStringNomFitx(path.c_str()), nullptr));
        return path;
    }
};

TEST_F(SymbolCache, NameWithoutExtensionFindsTheFileAndSharesItsEntry) {
    Bmp("flag.bmp", 5);
    TDibIG* d = CacheBMP::Carga_DIB_nomfitx(TStringNomFitx(P("flag").c_str()));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Width(), 5);
    // There is no png file of that name. The entry made by the first lookup answers, because case
    // and extension are not part of the key.
    EXPECT_EQ(CacheBMP::Carga_DIB_nomfitx(TStringNomFitx(P("FLAG.png").c_str())), d);
    EXPECT_TRUE(CacheBMP::EstaEnCache(TStringNomFitx(P("flag.gif").c_str())));
    EXPECT_EQ(CacheBMP::FindByName("flag"), d);
    EXPECT_TRUE(g_warnings.empty());
}

TEST_F(SymbolCache, MissingFileWarnsOnceAndIsRemembered) {
    TStringNomFitx missing(P("none.png").c_str());
    // This quiet lookup has to come first: it shows that a failure without a warning leaves no
    // entry, which a remembered failure would hide.
    EXPECT_EQ(CacheBMP::Carga_DIB_nomfitx(missing, false, false), nullptr);
    EXPECT_FALSE(CacheBMP::EstaEnCache(missing)); // without warnings nothing is kept
    EXPECT_EQ(CacheBMP::Carga_DIB_nomfitx(missing), nullptr);
    EXPECT_EQ(CacheBMP::Carga_DIB_nomfitx(missing), nullptr);
    // Two failing lookups give one code, since the second is answered by the remembered failure.
    EXPECT_EQ(g_warnings, std::vector<int>{CacheBMP::kWarnNoCarga});
    EXPECT_FALSE(CacheBMP::UltimoError().IsEmpty());
    // A file made afterwards is not looked for: the failure stays.
    Bmp("none.png", 3);
    EXPECT_EQ(CacheBMP::Carga_DIB_nomfitx(missing), nullptr);
    EXPECT_EQ(CacheBMP::Carga_DIB_nomfitx(TStringNomFitx(P("other").c_str()), true), nullptr);
}

TEST_F(SymbolCache, SetDIBKeepsTheFirstPicture) {
    auto a = std::make_unique<TDibIG>();
    ASSERT_TRUE(a->Crea(2, 2, 24));
    auto b = std::make_unique<TDibIG>();
    ASSERT_TRUE(b->Crea(7, 7, 24));
    TDibIG* first = CacheBMP::SetDIB("buttons", std::move(a));
    // Ownership of b passes to the call even though its picture is not kept, so the caller must go
    // on with the returned pointer. The width of 2, not 7, confirms that the first one stayed.
    EXPECT_EQ(CacheBMP::SetDIB("buttons", std::move(b)), first);
    EXPECT_EQ(CacheBMP::GetCommonBitmap("buttons")->Width(), 2);
    TDibIG copy;
    ASSERT_TRUE(copy.Crea(3, 3, 24));
    TDibIG* kept = CacheBMP::GuardaCopiaDIB(TStringNomFitx("/x/sym_1.png"), copy);
    ASSERT_NE(kept, nullptr);
    // The cache holds a picture of its own, so the caller's may go out of scope while the entry
    // lives on.
    EXPECT_NE(kept, &copy);
    EXPECT_EQ(CacheBMP::GuardaCopiaDIB(TStringNomFitx("/x/sym_1.bmp"), copy), kept);
}

TEST_F(SymbolCache, KeysMatchIgnoringCaseSeparatorsAndExtension) {
    TDibIG pic;
    ASSERT_TRUE(pic.Crea(3, 3, 24));
    TDibIG* kept = CacheBMP::GuardaCopiaDIB(TStringNomFitx("/x/Pack.zip/Sym_1.png"), pic);
    ASSERT_NE(kept, nullptr);
    // The names that match differ in case, in the direction of the separators or in the extension.
    // The others differ by a single character, a folder or the leading separator, so a prefix
    // match would wrongly accept Sym_10.
    const struct {
        const char* name;
        bool same;
    } cases[] = {
        {"/X/PACK.ZIP/SYM_1.bmp", true},   {"\\x\\pack.zip\\sym_1", true},    {"/x\\Pack.zip/sym_1.gif", true},
        {"/x/Pack.zip/Sym_10.png", false}, {"/x/Pack.zip/Sym_.png", false},   {"/y/Pack.zip/Sym_1.png", false},
        {"x/Pack.zip/Sym_1.png", false},   {"/x/Pack.zip/Sym_1x.png", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CacheBMP::EstaEnCache(TStringNomFitx(c.name)), c.same) << c.name;
        EXPECT_EQ(CacheBMP::Carga_DIB_nomfitx(TStringNomFitx(c.name), true), c.same ? kept : nullptr) << c.name;
    }
}

TEST_F(SymbolCache, LoadsFromSeveralThreadsMakeOneEntryEach) {
    std::vector<std::string> names;
    for (int i = 0; i < 8; i++)
        names.push_back(Bmp(("s" + std::to_string(i) + ".bmp").c_str(), 2 + i));
    std::vector<std::thread> threads;
    // One slot per thread and name: thread t writes from t * 8 to t * 8 + 7, so the threads never
    // share an element and the vector needs no lock.
    std::vector<TDibIG*> got(4 * names.size());
    for (int t = 0; t < 4; t++)
        threads.emplace_back([&, t] {
            for (size_t i = 0; i < names.size(); i++)
                got[t * names.size() + i] = CacheBMP::Carga_DIB_nomfitx(TStringNomFitx(names[i].c_str()));
        });
    // The results may be read only after the joins, which also keep names and got alive while the
    // threads use them.
    for (auto& th : threads)
        th.join();
    // The first thread's pointers serve as the reference. A different pointer from another thread
    // would mean that a race made a second entry for the name.
    for (size_t i = 0; i < names.size(); i++)
        for (int t = 1; t < 4; t++)
            EXPECT_EQ(got[t * names.size() + i], got[i]);
}

} // namespace
