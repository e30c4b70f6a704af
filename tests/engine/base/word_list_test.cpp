// Tests of word splitting into lists and in place, the string buffer pool and parameter lists.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/dstring.h"
#include "base/vectors.h"
#include "base/word_list.h"
#include "test_support/temp_folder.h"

namespace {

// Indexes are counted from the list's base, so it is added to each position. A hole would raise a
// container error here.
std::vector<std::string> Words(const VectorS<DString>& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i)
        out.emplace_back(list[i + list.Base()]->c_str());
    return out;
}

using W = std::vector<std::string>;

TEST(SeparaEnPalabras, SplittingTable) {
    struct Case {
        const char* text;
        const char* seps;
        int max;
        bool empty;
        W want;
    };
    // With a limit, the last word takes the rest unsplit: "a b c d" at 2 gives "a" and "b c d".
    // Quoted separators do not split, and the quotes stay. A leading separator sticks to the first
    // word unless empty words are kept, and a trailing one adds no empty word in either mode.
    const Case cases[] = {
        {"a,b,,c", ",", -1, false, {"a", "b", "c"}},
        {"a,b,,c", ",", -1, true, {"a", "b", "", "c"}},
        {"\"x y\" z", " ", -1, false, {"\"x y\"", "z"}},
        {"a b c d", " ", 2, false, {"a", "b c d"}},
        {"a  b c", " ", 2, false, {"a", "b c"}},
        {"|a|b", "|", -1, false, {"|a", "b"}},
        {"|a|b", "|", -1, true, {"", "a", "b"}},
        {"a,", ",", -1, false, {"a"}},
        {"a,", ",", -1, true, {"a"}},
        {"", ",", -1, true, {}},
        {"a;b,c", ",;", -1, false, {"a", "b", "c"}},
        {"a,b", ",", 0, false, {"a,b"}}, // nothing is dropped at a limit of 0
        {"a,b,c", ",", 1, false, {"a,b,c"}},
    };
    for (const auto& c : cases) {
        VectorS<DString> list;
        EXPECT_TRUE(CDString(c.text).Separa_En_Palabras(c.seps, list, c.max, c.empty, 0));
        EXPECT_EQ(Words(list), c.want) << c.text << " max " << c.max << " empty " << c.empty;
    }
}

TEST(SeparaEnPalabras, WordsRecordTheCodepage) {
    // The words are new strings, so the codepage set on the source has to be copied to each of
    // them.
    DString s("a b");
    s.SetCodepage(1252);
    VectorS<DString> list;
    s.Separa_En_Palabras(" ", list);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list[0]->f_codepageC(), 1252);
}

TEST(SeparaEnPalabras, KeepingTheSeparators) {
    VectorS<DString> list;
    // Each separator stays at the end of the word before it. The list is reused for the second
    // call, which must replace the first result and not add to it.
    CDString("a,b;c").Separa_En_Palabras_Y_Mantiene(",;", list, -1, false, 0);
    EXPECT_EQ(Words(list), (W{"a,", "b;", "c"}));
    CDString("a,b,c,d").Separa_En_Palabras_Y_Mantiene(",", list, 2, false, 0);
    EXPECT_EQ(Words(list), (W{"a,", "b,c,d"}));
}

TEST(SeparaEnPalabras, WithoutSpaces) {
    VectorS<DString> list;
    // Spaces around a word are trimmed before it is stored. The last argument decides whether the
    // empty word between the two commas is kept.
    CDString(" a , b ,, c ").Separa_En_Palabras_SinEspacios(",", list, -1, 0);
    EXPECT_EQ(Words(list), (W{"a", "b", "c"}));
    CDString(" a , b ,, c ").Separa_En_Palabras_SinEspacios(",", list, -1, 1);
    EXPECT_EQ(Words(list), (W{"a", "b", "", "c"}));
    // The DString form always keeps empty words.
    DString(" a ,, c ").Separa_En_Palabras_SinEspacios(",", list);
    EXPECT_EQ(Words(list), (W{"a", "", "c"}));
}

// Follows the list version except for leading separators, which are skipped here instead of
// joining the first word: ",,a,b" gives "a" and "b".
TEST(TPalabrasStr, SplitsInPlace) {
    struct Case {
        const char* text;
        int max;
        bool empty;
        W want;
    };
    const Case cases[] = {
        {"a,b,,c", -1, false, {"a", "b", "c"}},
        {"a,b,,c", -1, true, {"a", "b", "", "c"}},
        {",,a,b", -1, false, {"a", "b"}},
        {"a,b,c,d", 2, false, {"a", "b,c,d"}},
        {"a,", -1, false, {"a"}},
        {"", -1, false, {}},
        {",,,", -1, false, {}},
    };
    for (const auto& c : cases) {
        DString s(c.text);
        // The splitting works on the text of s itself, so s is declared first and outlives the
        // words.
        TPalabrasStr words(s, ",", c.max, c.empty);
        W got;
        for (int i = 0; i < words.Numero(); ++i)
            got.emplace_back(words[i].c_str());
        EXPECT_EQ(got, c.want) << c.text;
    }
}

TEST(TPalabrasStr, MovesToTheHeapArrayAtFiftyOneWords) {
    // Checks both sides of the limit: 50 words still fit in the object, while 51 need the heap
    // array. Word i is the number i, so the first and last show that nothing was lost in the
    // change.
    for (int n : {50, 51, 300}) {
        DString s;
        for (int i = 0; i < n; ++i)
            s << (i ? " " : "") << i;
        TPalabrasStr words(s, " ");
        EXPECT_EQ(words.Numero(), n);
        EXPECT_EQ(words.UsaArrayHeap(), n > 50);
        EXPECT_STREQ(words[n - 1].c_str(), std::to_string(n - 1).c_str());
        EXPECT_STREQ(words[0].c_str(), "0");
    }
    // Before any reading the number of words is -1, which tells an unused object from one that was
    // emptied and has 0.
    TPalabrasStr fresh;
    EXPECT_EQ(fresh.Numero(), -1);
    fresh.Vacia();
    EXPECT_EQ(fresh.Numero(), 0);
}

TEST(TPalabrasStr, ReusedObjectDropsTheOldArray) {
    DString big;
    for (int i = 0; i < 60; ++i)
        big << "w ";
    DString small("x y");
    TPalabrasStr words(big, " ");
    EXPECT_TRUE(words.UsaArrayHeap());
    // The second reading must go back to the array inside the object. If the old heap array stayed
    // in use, word 1 would still be the "w" of the first text.
    EXPECT_EQ(words.Lee(small, " "), 2);
    EXPECT_FALSE(words.UsaArrayHeap());
    EXPECT_STREQ(words[1].c_str(), "y");
}

TEST(TPoolDString, RecyclesSmallBuffersOnly) {
    TPoolDString pool;
    pool.Crea();
    DString* a = pool.Obten();
    // An empty pool creates a new string, which is null. A recycled one instead comes back as an
    // empty text with its earlier codepage.
    EXPECT_TRUE(a->is_null());
    *a = "short";
    a->SetCodepage(1252);
    pool.Devuelve(a);
    EXPECT_EQ(pool.Numero(), 1);
    DString* b = pool.Obten();
    EXPECT_EQ(pool.Numero(), 0);
    EXPECT_STREQ(b->c_str(), "");
    EXPECT_EQ(b->f_codepageC(), 1252); // the recycled header is kept
    // Growing the buffer to 300 takes it over the 256-byte limit, so returning it leaves the
    // pool's count at 0.
    b->pcharF(300);
    pool.Devuelve(b); // larger than 256 bytes: freed, not pooled
    EXPECT_EQ(pool.Numero(), 0);
    for (int i = 0; i < 300; ++i) {
        DString* s = pool.Obten();
        *s = "x";
        DString* t = pool.Obten();
        *t = "y";
        pool.Devuelve(t);
        pool.Devuelve(s);
    }
    // These strings were not taken from the pool, yet it accepts them until it holds kMaxBuffers.
    // The 300 must be enough to fill it, so raising that constant well beyond 300 would break this
    // check.
    std::vector<DString*> held;
    for (int i = 0; i < 300; ++i) {
        held.push_back(new DString("z"));
    }
    for (DString* s : held)
        pool.Devuelve(s);
    EXPECT_EQ(pool.Numero(), TPoolDString::kMaxBuffers);
    pool.Vacia();
    EXPECT_EQ(pool.Numero(), 0);
    pool.Devuelve(nullptr);
}

TEST(TListaParametros, KeepsOnlyValidLines) {
    TListaParametros list;
    // Lines without a value, without "=" or without a name are dropped, leaving two. The name
    // loses its surrounding blanks, but the value starts right after the first "=" and keeps its
    // space and later "=" signs. An unknown name gives an empty text.
    list.Lee("a=1\r\nx=\r\nb\r\n=5\r\n  name\t = value with = sign\n");
    ASSERT_EQ(list.Count(), 2);
    EXPECT_STREQ(list.Valor("a").c_str(), "1");
    EXPECT_STREQ(list.Valor("name").c_str(), " value with = sign");
    EXPECT_STREQ(list.Valor("x").c_str(), "");
    EXPECT_STREQ(list.Valor("missing").c_str(), "");
    // A new reading replaces the list, so the count is 2 and not 4. The separator and the
    // assignment character can both be changed.
    list.Lee("k:v;z:w", ";", ':');
    EXPECT_EQ(list.Asignacion(), ':');
    EXPECT_EQ(list.Count(), 2);
    EXPECT_STREQ(list.Valor("z").c_str(), "w");
}

} // namespace

namespace {

TEST(TListaParametros, ReadsAFileAndKeepsTheListOnFailure) {
    test_support::TempFolder dir;
    std::string path = dir.Path("params_test.txt");
    test_support::Spit(path, "host=example\r\nport=8080\r\n");
    TListaParametros list;
    ASSERT_TRUE(list.LeeFichero(path.c_str()));
    EXPECT_STREQ(list.Valor("port").c_str(), "8080");
    std::string empty_path = dir.Path("params_empty.txt");
    test_support::Spit(empty_path, "");
    // An empty file counts as a failure, just like a missing one. Neither may clear the list, so
    // the host from the first reading is still there afterwards.
    EXPECT_FALSE(list.LeeFichero(empty_path.c_str()));
    EXPECT_FALSE(list.LeeFichero(dir.Path("no_such_params.txt").c_str()));
    EXPECT_STREQ(list.Valor("host").c_str(), "example");
}

} // namespace
