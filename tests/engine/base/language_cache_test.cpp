// Tests of the language cache "idioma.fst": written after a load, reused while the language file and the
// language stay the same, rebuilt when they change (one byte is enough), used alone when the language
// file is missing, and ignored when damaged.
#include <gtest/gtest.h>

#include <string>

#include "base/language.h"
#include "language_test_util.h"

using namespace language_test;

namespace {

class TIdiomaCache : public TIdiomaDef {
public:
    explicit TIdiomaCache(const fs::path& file) : TIdiomaDef(file.c_str()) {
        secciones_Anyade(idiomas);
        secciones_Anyade(textos);
    }
    ~TIdiomaCache() override { Fin(); }
    bool Carga(int language, DString& error) {
        Init2(language, error, 4, 1);
        return Lee(error, true);
    }
    void Error_Idioma(const char*) override {}
    TIdiomaSeccion textos{"Textos", 'B'};
};

const char* const kFile = "[Idiomas]\n"
                          "\"English|en|65001|1|1|@ABC\"\n"
                          "\"Español|es|65001|1|0\"\n"
                          "FINIDIOMA\n"
                          "[Textos]\n"
                          "numero=3\n"
                          "0=\n\"Hello\"\n\"Hola\"\nFINIDIOMA\n"
                          "1=\n\"<1/one><//other>\"\n\"<1/uno><//otro>\"\nFINIDIOMA\n"
                          "2=\n\"\"\nFINIDIOMA\n";

constexpr const char* kFastLine = "FAST LEIDO OK!! ";

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1))
        ++n;
    return n;
}

class LanguageCache : public LanguageFolder {
protected:
    fs::path Def() const { return dir / "idioma.def"; }
    // Loads language n with a new definition; the texts, joined by '|'.
    std::string Load(int language, bool expect_ok = true) {
        TIdiomaCache def(Def());
        DString error;
        EXPECT_EQ(def.Carga(language, error), expect_ok) << error.c_str();
        std::string texts;
        for (int i = 0; i < def.textos.Numero(); ++i)
            texts += std::string(def.textos[i].c_str()) + "|";
        rtl = def.IsRightToLeft();
        keyboard = def.GetKeyboard();
        names = def.Numero_Idiomas();
        corto = def.idiomas.nombre_corto.c_str();
        return texts;
    }
    bool rtl = false;
    std::string corto;
    std::u16string keyboard;
    int names = 0;
};

TEST_F(LanguageCache, WrittenThenReusedWithTheSameTexts) {
    WriteLanguageFile(Def(), kFile);
    EXPECT_EQ(Load(0), "Hello|one||");
    ASSERT_TRUE(fs::exists(Cache()));
    EXPECT_EQ(Count(Log(), kFastLine), 0);

    EXPECT_EQ(Load(0), "Hello|one||");
    EXPECT_EQ(Count(Log(), kFastLine), 1);
    // What the languages section said comes back from the cache as well, the short name (which the
    // cache does not hold: the map index and the maps' names compare it) from the language file.
    EXPECT_EQ(corto, "en");
    EXPECT_TRUE(rtl);
    EXPECT_EQ(keyboard, u"@ABC");
    EXPECT_EQ(names, 2);
}

TEST_F(LanguageCache, CacheLayoutStartsWithItsMarkAndEndsWithPi) {
    WriteLanguageFile(Def(), kFile);
    Load(1);
    const std::string c = Slurp(Cache());
    ASSERT_GT(c.size(), 40u);
    auto word = [&](size_t at) {
        return static_cast<uint32_t>(static_cast<uint8_t>(c[at]) | static_cast<uint8_t>(c[at + 1]) << 8 |
                                     static_cast<uint8_t>(c[at + 2]) << 16 | static_cast<uint8_t>(c[at + 3]) << 24);
    };
    EXPECT_EQ(word(0), 254u);
    EXPECT_EQ(word(12), 1u);                   // language
    EXPECT_EQ(word(16), fs::file_size(Def())); // size of the language file
    EXPECT_EQ(word(20), 4u);                   // variant a
    EXPECT_EQ(word(24), 65001u);               // code page
    EXPECT_EQ(word(28), 2u);                   // sections
    EXPECT_EQ(c.substr(c.size() - 11), std::string("\x08\x00"
                                                   "3.141592\x00",
                                                   11));
}

TEST_F(LanguageCache, AnyChangeOfTheLanguageFileRebuildsIt) {
    struct Case {
        const char* from;
        const char* to;
        const char* texts;
    };
    const Case cases[] = {
        {"\"Hello\"", "\"Hellp\"", "Hellp|one||"},   // same size, one byte different
        {"\"Hello\"", "\"Hello!\"", "Hello!|one||"}, // one unit longer
    };
    for (const Case& c : cases) {
        std::string text = kFile;
        WriteLanguageFile(Def(), text);
        Load(0);
        const int fast_before = Count(Log(), kFastLine);
        text.replace(text.find(c.from), std::string(c.from).size(), c.to);
        WriteLanguageFile(Def(), text);
        EXPECT_EQ(Load(0), c.texts);
        EXPECT_EQ(Count(Log(), kFastLine), fast_before);
        // The rebuilt cache is used by the next load.
        EXPECT_EQ(Load(0), c.texts);
        EXPECT_EQ(Count(Log(), kFastLine), fast_before + 1);
    }
}

TEST_F(LanguageCache, AnotherLanguageReadsTheFile) {
    WriteLanguageFile(Def(), kFile);
    EXPECT_EQ(Load(0), "Hello|one||");
    EXPECT_EQ(Load(1), "Hola|uno||");
    EXPECT_FALSE(rtl);
    EXPECT_EQ(Count(Log(), kFastLine), 0);
    EXPECT_EQ(Load(1), "Hola|uno||");
    EXPECT_EQ(Count(Log(), kFastLine), 1);
    EXPECT_EQ(corto, "es");
}

TEST_F(LanguageCache, MissingLanguageFileUsesTheCacheAlone) {
    WriteLanguageFile(Def(), kFile);
    Load(1);
    fs::remove(Def());
    // Even for another language number: without the file nothing else can be read.
    EXPECT_EQ(Load(0), "Hola|uno||");
    EXPECT_EQ(Count(Log(), kFastLine), 1);
}

TEST_F(LanguageCache, DamagedCacheIsIgnored) {
    WriteLanguageFile(Def(), kFile);
    Load(0);
    const std::string good = Slurp(Cache());
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string wrong_end = good;
    wrong_end[wrong_end.size() - 2] = '3';
    std::string huge_count = good;
    // The first section's count (after 32 bytes, the layouts "@ABC" as 2 + 4 + 1 bytes and the flags).
    huge_count[32 + 7 + 4] = '\xFF';
    huge_count[32 + 7 + 5] = '\xFF';
    const Case cases[] = {
        {"truncated", good.substr(0, good.size() / 2)},
        {"empty", ""},
        {"wrong end mark", wrong_end},
        {"count beyond the data", huge_count},
    };
    for (const Case& c : cases) {
        test_support::Spit(Cache(), c.bytes);
        const int fast_before = Count(Log(), kFastLine);
        EXPECT_EQ(Load(0), "Hello|one||") << c.what;
        EXPECT_EQ(Count(Log(), kFastLine), fast_before) << c.what;
        EXPECT_EQ(Slurp(Cache()), good) << c.what;
    }
}

TEST_F(LanguageCache, DamagedCacheWithoutLanguageFileFailsWithoutChangingTexts) {
    WriteLanguageFile(Def(), kFile);
    TIdiomaCache def(Def());
    DString error;
    ASSERT_TRUE(def.Carga(0, error));
    const std::string good = Slurp(Cache());
    test_support::Spit(Cache(), good.substr(0, good.size() - 5));
    fs::remove(Def());
    EXPECT_FALSE(def.Lee(error, true));
    EXPECT_STREQ(def.textos[0].c_str(), "Hello");
}

} // namespace
