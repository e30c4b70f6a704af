// Tests of the JSON tree: parsing rules, lookups by name ignoring case, building and the compact printer,
// and the failures of cut, malformed and too deeply nested texts.
#include "online/json_item.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

std::string Texto(const TJsonItem& j) {
    std::string s;
    j.Print(s);
    return s;
}

TEST(JsonItem, ParsesMembersAndFindsThemIgnoringCase) {
    TJsonItem j;
    ASSERT_TRUE(j.Parse(DString("  {\"A\": 1, \"b\":[1.5e2, -0.5, \"x\\u00e9\\u20ac\"], \"t\":true, \"n\":null}")));
    EXPECT_EQ(j.GetInt("a"), 1);
    TJsonItem* b = j.GetObjectItem("B");
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->GetArraySize(), 3);
    EXPECT_EQ(b->GetArrayItem(0)->ValorInt(), 150);
    EXPECT_EQ(b->GetArrayItem(1)->ValorInt(), 0);
    EXPECT_DOUBLE_EQ(b->GetArrayItem(1)->ValorDouble(), -0.5);
    EXPECT_STREQ(b->GetArrayItem(2)->GetValueString(), "x\xC3\xA9\xE2\x82\xAC");
    EXPECT_EQ(b->GetArrayItem(-1), b->GetArrayItem(0));
    EXPECT_EQ(b->GetArrayItem(3), nullptr);
    EXPECT_TRUE(j.GetBool("t"));
    EXPECT_EQ(j.GetInt("t"), 1);
    EXPECT_EQ(j.GetDouble("t"), 0.0);
    EXPECT_STREQ(j.GetString("a"), ""); // a number member: empty, not null
    EXPECT_EQ(j.GetString("zz"), nullptr);
    EXPECT_EQ(j.GetArraySize(), 0); // an object is no array
    EXPECT_EQ(j.GetObjectItem("n")->Tipo(), TJsonItem::kNull);
}

TEST(JsonItem, BadTextsFail) {
    const char* malos[] = {"",           "   ",   "{", "[1,2",    "{\"a\" 1}",
                           "{\"a\":1,}", "[1 2]", "x", "\"abc\\", "{\"a\":\"\\u12\"}"};
    for (const char* t : malos) {
        TJsonItem j;
        EXPECT_FALSE(j.Parse(DString(t))) << t;
    }
    // Only the prefix of a literal is looked at, and text after the first value is not examined.
    TJsonItem j;
    EXPECT_TRUE(j.Parse(DString("nullx")));
    EXPECT_EQ(j.Tipo(), TJsonItem::kNull);
}

TEST(JsonItem, DeepNestingFailsWithoutExhaustingTheStack) {
    std::string hondo(100000, '[');
    TJsonItem j;
    EXPECT_FALSE(j.Parse(hondo.c_str(), hondo.size()));
    std::string bien = std::string(TJsonItem::kMaxProfundidad, '[') + std::string(TJsonItem::kMaxProfundidad, ']');
    TJsonItem k;
    EXPECT_TRUE(k.Parse(bien.c_str(), bien.size()));
}

TEST(JsonItem, LongChainsAreFreedIteratively) {
    std::string largo = "[";
    for (int i = 0; i < 100000; i++)
        largo += i ? ",0" : "0";
    largo += "]";
    auto j = std::make_unique<TJsonItem>();
    ASSERT_TRUE(j->Parse(largo.c_str(), largo.size()));
    EXPECT_EQ(j->GetArraySize(), 100000);
    j.reset();
}

TEST(JsonItem, BuildsAndPrintsCompactly) {
    std::unique_ptr<TJsonItem> o(TJsonItem::CreateObject());
    o->AddStringToObject("s", "a\"b\\c\td\x01");
    o->AddNumberToObject("i", 42);
    o->AddNumberToObject("big", 2147483648.0);
    o->AddNumberToObject("f", 1.25);
    o->AddNumberToObject("tiny", 0.0000001);
    o->AddNullToObject("n");
    o->AddTrueToObject("t");
    const int v[] = {3, 5};
    o->AddItemToObject("terrain", TJsonItem::CreateIntArray(v, 2));
    o->AddItemToObject("e", TJsonItem::CreateArray());
    EXPECT_EQ(Texto(*o), "{\"s\":\"a\\\"b\\\\c\\td\",\"i\":42,\"big\":2147483648,\"f\":1.25,\"tiny\":1e-07,"
                         "\"n\":null,\"t\":true,\"terrain\":[3,5],\"e\":[]}");
    // Printed text parses back to the same members.
    TJsonItem back;
    ASSERT_TRUE(back.Parse(DString(Texto(*o).c_str())));
    EXPECT_EQ(back.GetInt64("big"), 2147483648LL);
    EXPECT_STREQ(back.GetString("s"), "a\"b\\c\td");
    // Items are attached only to containers.
    std::unique_ptr<TJsonItem> numero(TJsonItem::CreateNumber(1));
    std::unique_ptr<TJsonItem> x(TJsonItem::CreateNull());
    EXPECT_FALSE(numero->AddItemToArray(x.get()));
    EXPECT_FALSE(numero->AddItemToObject("a", x.get()));
    EXPECT_FALSE(numero->AddNumberToObject("a", 1));
}

TEST(JsonItem, HugeNumbersKeepDefinedIntegerParts) {
    TJsonItem j;
    ASSERT_TRUE(j.Parse(DString("[1e400,-1e400,99999999999]")));
    EXPECT_EQ(j.GetArrayItem(0)->ValorInt(), INT32_MAX);
    EXPECT_EQ(j.GetArrayItem(1)->ValorInt(), INT32_MIN);
    EXPECT_EQ(j.GetArrayItem(2)->ValorInt(), INT32_MAX);
}

TEST(JsonItem, SurrogatePairsBecomeOneCharacter) {
    struct Caso {
        const char* json;
        const char* utf8;
    } casos[] = {
        {"\"\\uD83D\\uDE00\"", "\xF0\x9F\x98\x80"},   // a pair: one 4-byte character
        {"\"\\ud83d\\ude00x\"", "\xF0\x9F\x98\x80x"}, // lower-case digits
        {"\"a\\uD83Db\"", "a\xEF\xBF\xBD"
                          "b"},          // a high half alone
        {"\"\\uDE00\"", "\xEF\xBF\xBD"}, // a low half alone
        {"\"\\uD83D\\u0041\"", "\xEF\xBF\xBD"
                               "A"},                                   // a high half before another escape
        {"\"\\uD83D\\uD83D\\uDE00\"", "\xEF\xBF\xBD\xF0\x9F\x98\x80"}, // two highs, then the pair
        {"\"\\uD83D\"", "\xEF\xBF\xBD"},                               // a high half at the end
    };
    for (const Caso& c : casos) {
        TJsonItem j;
        ASSERT_TRUE(j.Parse(DString(c.json))) << c.json;
        EXPECT_EQ(std::string(j.GetValueString()), std::string(c.utf8)) << c.json;
    }
    TJsonItem cortado;
    EXPECT_FALSE(cortado.Parse(DString("\"\\uD83D\\uDE0"))) << "a cut low half";
}

TEST(JsonItem, NumbersPrintParseAndPrintTheSame) {
    // Large whole numbers once came out cut short, long fractions parsed a unit off in the last place.
    const double kNumeros[] = {
        1e70,   -1e63, 1e308, 123456789012345678.0, 0.1,  1.0 / 3.0,         2.2250738585072014e-308,
        5e-324, 1.25,  -0.5,  2147483648.0,         42.0, 9007199254740993.0};
    for (double d : kNumeros) {
        std::unique_ptr<TJsonItem> n(TJsonItem::CreateNumber(d));
        const std::string texto = Texto(*n);
        TJsonItem leido;
        ASSERT_TRUE(leido.Parse(texto.c_str(), texto.size())) << texto;
        EXPECT_EQ(leido.ValorDouble(), d) << texto;
        EXPECT_EQ(Texto(leido), texto);
    }
    // Texts with many digits read to the nearest double.
    const struct {
        const char* texto;
        double valor;
    } kTextos[] = {
        {"0.30000000000000004441", 0.30000000000000004441},
        {"123456789.123456789e-3", 123456.789123456789},
        {"-1.7976931348623157e308", -1.7976931348623157e308},
        {"1e-400", 0.0},
    };
    for (const auto& c : kTextos) {
        TJsonItem j;
        ASSERT_TRUE(j.Parse(c.texto, std::strlen(c.texto))) << c.texto;
        EXPECT_EQ(j.ValorDouble(), c.valor) << c.texto;
    }
}

} // namespace
