// Tests of the engine strings: growth, the null/"" rules, comparison, search, editing, trimming,
// Boyer-Moore search and the stream record.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "base/dstring.h"

namespace {

// A string that was never written owns no buffer, so both size queries answer 0 and the number of
// decimals and the codepage come from defaults instead of stored values.
TEST(DString, DefaultStringHasNoBufferAndReportsDefaults) {
    DString s;
    EXPECT_EQ(s.strlen(), 0);
    EXPECT_EQ(s.clentot(), 0);
    EXPECT_EQ(s.memsize(), 0);
    EXPECT_EQ(s.prec_floatC(), 1);
    EXPECT_EQ(s.f_codepageC(), 0);
    EXPECT_EQ(s.GetCodepage(), GetProgramDefaultCodepage());
    // This compares addresses, not characters: every read of a bufferless string is expected to
    // land on the one shared empty text, and the next check covers its content.
    EXPECT_EQ(s.c_str(), CDString::Get_str_null());
    EXPECT_STREQ(s.c_str(), "");
    // The two names differ only in case but answer differently for a bufferless string, so they
    // cannot be swapped for each other.
    EXPECT_TRUE(s.is_null());
    EXPECT_FALSE(s.is_NULL());
}

// Appends over-allocate so that later appends rarely reallocate, while whole assignments take just
// what they need. The exact capacities are pinned, so changing the growth formula means changing
// these numbers.
TEST(DString, GrowthRules) {
    DString s;
    s << "a";
    EXPECT_EQ(s.clentot(), 16); // 1 + 2 + 13
    // The reported memory is 8 bytes more than the capacity of 16; with no buffer at all it is 0.
    EXPECT_EQ(s.memsize(), 24);
    // A generous request for 30 on a capacity of 16: 32 * 3 / 2 + 11.
    s << std::string(29, 'b').c_str();
    EXPECT_EQ(s.strlen(), 30);
    EXPECT_EQ(s.clentot(), 59);
    // Whole assignments grow exactly to length + 1.
    DString t;
    t = "hello";
    EXPECT_EQ(t.clentot(), 6);
    t = "a longer text than before";
    EXPECT_EQ(t.clentot(), 26);
    // A shorter assignment keeps the buffer.
    t = "x";
    EXPECT_EQ(t.clentot(), 26);
    EXPECT_STREQ(t.c_str(), "x");
}

// Two thousand rounds of a number and a comma force many reallocations. The std::string built
// alongside shows whether any of them lost or repeated text.
TEST(DString, AppendingManyPiecesKeepsTheText) {
    DString s;
    std::string ref;
    for (int i = 0; i < 2000; ++i) {
        s << i << ',';
        ref += std::to_string(i) + ",";
    }
    EXPECT_EQ(std::string(s.c_str()), ref);
    EXPECT_TRUE(s.CheckValidate());
}

// Assigning empty text changes only the characters. Capacity, codepage and decimals survive, so a
// configured string can be cleared and reused without being set up again.
TEST(DString, EmptyAssignmentKeepsBufferCodepageAndDecimals) {
    DString s("abc");
    s.SetCodepage(1252);
    s.Set_prec_float(3);
    int cap = s.clentot();
    s = "";
    EXPECT_EQ(s.clentot(), cap);
    EXPECT_EQ(s.f_codepageC(), 1252);
    EXPECT_EQ(s.prec_floatC(), 3);
    // The cast selects the const char* assignment; a null pointer is then treated exactly like "".
    s = static_cast<const char*>(nullptr);
    EXPECT_EQ(s.clentot(), cap);
    EXPECT_STREQ(s.c_str(), "");
}

// A copy takes the codepage because the bytes cannot be read correctly without it, but the
// decimals fall back to the default of 1 even though the source had 4.
TEST(DString, CopyCarriesCodepageButNotDecimals) {
    DString a("x");
    a.SetCodepage(1253);
    a.Set_prec_float(4);
    DString b(a);
    EXPECT_EQ(b.f_codepageC(), 1253);
    EXPECT_EQ(b.prec_floatC(), 1);
    DString empty;
    // Copying a bufferless string must not allocate, so the copy also reports capacity 0.
    DString c(empty);
    EXPECT_EQ(c.clentot(), 0);
}

// The assigned bytes are in the source's codepage, so the destination's own 1252 has to give way
// to 1250.
TEST(DString, AssignmentFromDStringRecordsSourceCodepage) {
    DString src("abc");
    src.SetCodepage(1250);
    DString dst("zz");
    dst.SetCodepage(1252);
    dst = src;
    EXPECT_STREQ(dst.c_str(), "abc");
    EXPECT_EQ(dst.f_codepageC(), 1250);
    DString none;
    DString target;
    target = none;
    EXPECT_EQ(target.clentot(), 0); // stays without a buffer
    // A destination that already has text ends up empty when a bufferless string is assigned to
    // it.
    dst = none;
    EXPECT_STREQ(dst.c_str(), "");
}

// An empty destination adopts the codepage of the first string appended to it. One that already
// holds text keeps its own, here 1252, because its existing bytes are in that codepage.
TEST(DString, AppendDStringToEmptyTakesItsCodepage) {
    DString src("x");
    src.SetCodepage(1251);
    DString dst;
    dst << src;
    EXPECT_EQ(dst.f_codepageC(), 1251);
    DString other("y");
    other.SetCodepage(1252);
    other << src;
    EXPECT_EQ(other.f_codepageC(), 1252);
    EXPECT_STREQ(other.c_str(), "yx");
}

// In these calls the source text lies inside the string's own buffer, so growing or shifting that
// buffer must not destroy the source before it has been copied.
TEST(DString, SelfAppendAndSelfAssignmentAreSafe) {
    DString s("abcdefghijklmnop");
    s << s.c_str();
    EXPECT_STREQ(s.c_str(), "abcdefghijklmnopabcdefghijklmnop");
    // The source starts 16 characters into the same buffer, so the second half of the 32
    // characters is moved down over the first.
    s = s.c_str() + 16;
    EXPECT_STREQ(s.c_str(), "abcdefghijklmnop");
    s << s;
    EXPECT_EQ(s.strlen(), 32);
    // Inserting at 2 splits the very text being inserted: the tail from index 2 has to move, yet
    // all 32 original characters must still arrive, giving 64.
    s.Inserta(s.c_str(), 2);
    EXPECT_EQ(s.strlen(), 64);
}

TEST(DString, IntegerAppends) {
    struct Case {
        long long value;
        const char* text;
    };
    DString s;
    // Unsigned values are written as signed ones of the same width: 4294967295 has all 32 bits set
    // and therefore reads as -1. The unsigned 64-bit maximum further down behaves the same way.
    s << 4294967295u;
    EXPECT_STREQ(s.c_str(), "-1");
    s.Empty();
    // The smallest int is spelled as a subtraction because 2147483648 does not fit in an int
    // literal. It is also the value whose negation overflows, a classic trap for digit conversion.
    s << static_cast<short>(-5) << ' ' << true << ' ' << 0 << ' ' << 2147483647 << ' ' << (-2147483647 - 1);
    EXPECT_STREQ(s.c_str(), "-5 1 0 2147483647 -2147483648");
    s.Empty();
    s << static_cast<long long>(-9223372036854775807LL - 1) << ' ' << 18446744073709551615ull;
    EXPECT_STREQ(s.c_str(), "-9223372036854775808 -1");
    s = 123;
    EXPECT_STREQ(s.c_str(), "123");
    // The number is added with its sign and no separator, so 123 followed by -4 reads "123-4".
    s.strcatnum(-4);
    EXPECT_STREQ(s.c_str(), "123-4");
}

// An append object pairs a numeric code with a text, and the code decides what happens to the
// string.
TEST(DString, AppendObjectsAndCommaSical) {
    DString s;
    s.AddCommaSical();
    EXPECT_STREQ(s.c_str(), "");
    // Code 2 puts a comma before its text only when the string already has content, so the first
    // gives "a" and the second "a,b". Code 7 leaves the string as it was.
    s << TDStringAppendObj{2, "a"} << TDStringAppendObj{2, "b"} << TDStringAppendObj{7, "c"};
    EXPECT_STREQ(s.c_str(), "a,b");
    // Code 1 empties the string and works with a null text.
    s << TDStringAppendObj{1, nullptr};
    EXPECT_STREQ(s.c_str(), "");
    s += "x";
    s += 'y';
    EXPECT_STREQ(s.c_str(), "xy");
    DString t = s + "z" + 'w';
    EXPECT_STREQ(t.c_str(), "xyzw");
}

// No buffer, "" and a null pointer all count as the same empty text here, and that text sorts
// before any non-empty one.
TEST(DString, NullAndEmptyAreEqualInEveryComparison) {
    DString empty, blank("");
    DString a("a");
    // A typed variable makes the calls below pick the const char* overload, which a bare nullptr
    // would not guarantee.
    const char* null_text = nullptr;
    EXPECT_EQ(empty.Strcmp(""), 0);
    EXPECT_EQ(empty.Strcmp(null_text), 0);
    EXPECT_EQ(a.Strcmp(""), 1);
    EXPECT_EQ(empty.Strcmp("a"), -1);
    // For the same operands Strcmp gives -1 and Strcmpi gives 1, so take only zero or non-zero
    // from Strcmpi here, not an order.
    EXPECT_EQ(empty.Strcmpi("a"), 1);
    EXPECT_EQ(empty.Strcmpi(""), 0);
    EXPECT_TRUE(empty == "");
    EXPECT_TRUE(empty == null_text);
    EXPECT_TRUE(empty == blank);
    EXPECT_FALSE(empty != blank);
    EXPECT_TRUE(CDString() == CDString(""));
    EXPECT_FALSE(empty < blank);
    EXPECT_FALSE(empty > blank);
    EXPECT_FALSE(empty <= blank); // answers exactly as <
    EXPECT_FALSE(empty >= blank);
    EXPECT_TRUE(empty < a);
    EXPECT_TRUE(a > empty);
    EXPECT_TRUE(a != "");
    DString a2("a");
    // Equal non-empty texts also fail both <= and >=, so a test for "less or equal" has to combine
    // < with ==.
    EXPECT_FALSE(a <= a2);
    EXPECT_FALSE(a >= a2);
    EXPECT_TRUE(a == a2);
}

TEST(DString, CaseInsensitiveComparisonFoldsAsciiOnly) {
    DString s("Hello");
    EXPECT_EQ(s.Strcmpi("hELLO"), 0);
    // A common prefix is not enough: the extra "!" makes the texts differ even with case ignored.
    EXPECT_NE(s.Strcmpi("hello!"), 0);
    // The argument is UTF-16, so this overload has to bring both texts to a common form before
    // comparing them.
    EXPECT_EQ(s.CompareNoCase(u"HELLO"), 0);
}

TEST(DString, StartsWithAndEndsWith) {
    DString empty, s("abc");
    // A bufferless string does not start even with "", whereas "abc" in the next check does.
    // Callers that treat an empty prefix as a match must allow for this.
    EXPECT_FALSE(empty.StartsWith(""));
    EXPECT_TRUE(s.StartsWith(""));
    EXPECT_TRUE(s.StartsWith("ab"));
    EXPECT_FALSE(s.StartsWith("abcd"));
    EXPECT_TRUE(s.EndsWith("bc"));
    // The suffix is one character longer than the text, so the comparison must not begin before
    // the first character.
    EXPECT_FALSE(s.EndsWith("xabc"));
    // Only the first two characters are compared, so the difference between c and X at index 2
    // does not count.
    EXPECT_EQ(s.strncmp("abX", 2), 0);
}

// Reading through a const string and indexing a writable one follow different rules: the const
// operator answers 0 outside the text, while the other throws on a negative index and grows the
// buffer on a large one.
TEST(DString, AccessAndFullness) {
    DString s("a");
    // The answer is false for one character and true from the second on.
    EXPECT_FALSE(s.IsFull());
    s << 'b';
    EXPECT_TRUE(s.IsFull());
    EXPECT_EQ(static_cast<const DString&>(s)[5], 0);
    EXPECT_EQ(static_cast<const DString&>(s)[-1], 0);
    EXPECT_EQ(s.Ultimo_Caracter(), 'b');
    EXPECT_THROW(s[-1], const char*);
    // The thrown object is a plain C string, so it is caught as const char* and its wording can be
    // checked.
    try {
        s[-3] = 'x';
    } catch (const char* e) {
        EXPECT_STREQ(e, "Error DString n<0");
    }
    s[1] = 'z';
    EXPECT_STREQ(s.c_str(), "az");
    // Writing past the end grows the buffer and keeps the text.
    s[40] = 'q';
    EXPECT_STREQ(s.c_str(), "az");
    EXPECT_GE(s.clentot(), 41);
}

// In "abcabc" each letter occurs twice, three places apart, so forward and backward searches give
// different answers. A miss is -1 throughout.
TEST(DString, SearchTable) {
    DString s("abcabc");
    EXPECT_EQ(s.strchr('c'), 2);
    EXPECT_EQ(s.strchr(3, 'c'), 5);
    EXPECT_EQ(s.strchr('z'), -1);
    EXPECT_EQ(s.strchr_inv('a'), 3);
    // The backward search starts at index 2 and walks down, so it finds the a at 0 and not the one
    // at 3. A start past the end, as in the next check, is pulled back to the last character.
    EXPECT_EQ(s.strchr_inv(2, 'a'), 0);
    EXPECT_EQ(s.strchr_inv(100, 'c'), 5);
    // Any one character of the set will do: from index 1, b is in neither position of "xc", so the
    // c at 2 is the first hit.
    EXPECT_EQ(s.strchrs(1, "xc"), 2);
    EXPECT_EQ(s.strchrs(0, ""), -1);
    EXPECT_EQ(s.strstr("ca"), 2);
    EXPECT_EQ(s.strstr(""), 0);
    EXPECT_EQ(s.strstr_inv("bc"), 4);
    EXPECT_EQ(s.Cuenta_Caracter('b'), 2);
    DString none;
    // Searching an empty text for the zero character finds its terminator at index 0, in both
    // directions.
    EXPECT_EQ(none.strchr('\0'), 0);
    EXPECT_EQ(none.strchr('a'), -1);
    EXPECT_EQ(none.strchr_inv('\0'), 0);
    EXPECT_EQ(DString("abc").strstr_inv("c"), 2);
    EXPECT_EQ(DString("c").strstr_inv("c"), 0);
    EXPECT_EQ(DString("abc").strstr_inv("x"), -1);
}

// The flags after the start position ask for whole words, then for ignoring case. The three
// candidates sit at 4 ("cat"), 12 (inside "concat") and 16 ("CAT").
TEST(DString, StrstrposOptions) {
    DString s("the cat, concat CAT");
    EXPECT_EQ(s.strstrpos("cat", 0, true, false, false), 4);
    // From 5 on, the "cat" in "concat" is not a whole word and "CAT" differs in case, so nothing
    // qualifies. Dropping the word rule and ignoring case gives 12 in the next check.
    EXPECT_EQ(s.strstrpos("cat", 5, true, false, false), -1);
    EXPECT_EQ(s.strstrpos("CAT", 5, false, true, false), 12);
    EXPECT_EQ(s.strstrpos("CAT", 13, true, true, false), 16);
    EXPECT_EQ(s.strstri("CONCAT"), 9);
    EXPECT_EQ(s.strstrpos("cat", 100), -1);
}

// These searches take an explicit byte count instead of stopping at a terminator, so the zeros at
// 1 and 4 are ordinary data.
TEST(DString, MemorySearch) {
    DString s;
    const char raw[] = {'a', 0, 'b', 'c', 0, 'd'};
    s.pcharF(8);
    s.memcpy(raw, 6);
    EXPECT_EQ(s.memchr('d', 6), 5);
    // A count of 5 covers indexes 0 to 4, which leaves out the d at 5.
    EXPECT_EQ(s.memchr('d', 5), -1);
    EXPECT_EQ(s.memstr("c\0d", 3, 6), 3);
}

// The result is the index where the next word begins, after the current word and its separators,
// or -1 when no further word follows.
TEST(DString, WordAndParenthesisHelpers) {
    DString s("one \"two three\"  four");
    EXPECT_EQ(s.Obten_Siguiente_Palabra(" "), 4);
    DString q("\"a b\" c");
    // The blank inside the quotes does not end the word: the quoted part fills 0 to 4, the
    // separator is at 5 and c is at 6.
    EXPECT_EQ(q.Obten_Siguiente_Palabra(" "), 6);
    EXPECT_EQ(DString("abc ").Obten_Siguiente_Palabra(" "), -1);
    int open = 0, close = 0;
    // The innermost pair is wanted, so the outer parentheses at 1 and 7 are passed over in favour
    // of 3 and 5.
    EXPECT_TRUE(DString("a(b(c)d)").Busca_Parentesis_Internos(open, close));
    EXPECT_EQ(open, 3);
    EXPECT_EQ(close, 5);
    // Even on failure the opening position is written, so the output variables are not left at
    // their earlier values.
    EXPECT_FALSE(DString("a(b").Busca_Parentesis_Internos(open, close));
    EXPECT_EQ(open, 1);
}

TEST(DString, CharacterClassTests) {
    EXPECT_TRUE(DString("0aF9").ishex());
    EXPECT_FALSE(DString("0g").ishex());
    // An empty text passes the hexadecimal test because no character breaks the rule; callers that
    // need digits must check the length themselves.
    EXPECT_TRUE(DString().ishex());
    EXPECT_TRUE(DString("0123").is_numeric());
    EXPECT_FALSE(DString("-1").is_numeric());
    EXPECT_TRUE(DString("a_1").is_alphanumeric());
    EXPECT_FALSE(DString("a-1").is_alphanumeric());
    EXPECT_TRUE(DString("[x]").Es_String_Corchetes());
    // The brackets must enclose something, so "[]" is refused.
    EXPECT_FALSE(DString("[]").Es_String_Corchetes());
}

TEST(DString, EditingOperations) {
    DString s("hello world");
    s.Inserta("big ", 6);
    EXPECT_STREQ(s.c_str(), "hello big world");
    // An insertion point beyond the end makes the call do nothing; it does not append.
    s.Inserta("x", 100);
    EXPECT_STREQ(s.c_str(), "hello big world");
    // The arguments are a start and a count: four characters from index 5 are " big". A count that
    // runs past the end is clipped, as the next removal shows.
    s.Elimina(5, 4);
    EXPECT_STREQ(s.c_str(), "hello world");
    s.Elimina(8, 100);
    EXPECT_STREQ(s.c_str(), "hello wo");
    // Only the first l goes, turning "hello wo" into "helo wo"; the variants below remove every
    // occurrence and return how many they took.
    EXPECT_TRUE(s.Elimina_Caracter('l'));
    EXPECT_STREQ(s.c_str(), "helo wo");
    EXPECT_EQ(s.Elimina_Caracter_Todos('o'), 2);
    EXPECT_EQ(s.Elimina_Caracteres_Todos("hw "), 3);
    EXPECT_STREQ(s.c_str(), "el");
    DString m("&File");
    EXPECT_STREQ(m.Elimina_Umpersand(), "File");
    DString f("abXYcdXYe");
    EXPECT_TRUE(f.Elimina_Frase("XY"));
    EXPECT_STREQ(f.c_str(), "abcde");
    f.SkipFirsts(2);
    f.SkipLasts(1);
    EXPECT_STREQ(f.c_str(), "cd");
    f.SkipFirsts(10);
    EXPECT_STREQ(f.c_str(), "");
    DString p("http://x");
    EXPECT_TRUE(p.SkipStartsWith("http://"));
    EXPECT_FALSE(p.SkipStartsWith("y"));
    EXPECT_STREQ(p.c_str(), "x");
    DString mv("a,b,*c*");
    // Both marks leave their places and a single one is put in front. The second call returns
    // false because the text already starts with the mark.
    EXPECT_TRUE(mv.MoveThisToStart("*"));
    EXPECT_STREQ(mv.c_str(), "*a,b,c");
    EXPECT_FALSE(mv.MoveThisToStart("*"));
}

TEST(DString, Replacement) {
    DString s("a.b.c");
    EXPECT_EQ(s.Sustituye('.', '/'), 2);
    EXPECT_STREQ(s.c_str(), "a/b/c");
    // The third argument is the start index, so the slash at 1 is left alone and only the one at 3
    // changes.
    EXPECT_EQ(s.Sustituye('/', '-', 2), 1);
    EXPECT_STREQ(s.c_str(), "a/b-c");
    EXPECT_EQ(s.Sustituye('x', 'x'), 0);
    DString t("aaa");
    EXPECT_EQ(t.Sustituye("a", "aa"), 3); // resumes after each inserted text
    EXPECT_STREQ(t.c_str(), "aaaaaa");
    DString w("cat concat cat_x cat");
    // With whole words required, "concat" and "cat_x" stay, since an underscore counts as part of
    // a word.
    EXPECT_EQ(w.Sustituye("cat", "dog", true), 2);
    EXPECT_STREQ(w.c_str(), "dog concat cat_x dog");
    // An empty search text would match everywhere, so it replaces nothing; replacing a text by
    // itself also counts as 0.
    EXPECT_EQ(w.Sustituye("", "x"), 0);
    EXPECT_EQ(w.Sustituye("dog", "dog"), 0);
    DString gone("xx");
    EXPECT_EQ(gone.Sustituye("x", ""), 2);
    EXPECT_STREQ(gone.c_str(), "");
}

// Each call cuts the text just before a mark and returns the mark's index: the forms ending in
// _inv use the last occurrence, the others the first, and a missing mark gives -1.
TEST(DString, CutAtMarks) {
    DString s("a/b/c");
    EXPECT_EQ(s.Caracter_Final_inv('/'), 3);
    EXPECT_STREQ(s.c_str(), "a/b");
    EXPECT_EQ(s.Caracter_Final('/'), 1);
    EXPECT_STREQ(s.c_str(), "a");
    DString t("x--y--z");
    EXPECT_EQ(t.Caracteres_Final_inv("--"), 4);
    EXPECT_EQ(t.Caracteres_Final("--"), 1);
    EXPECT_STREQ(t.c_str(), "x");
    EXPECT_EQ(t.Caracter_Final('q'), -1);
}

TEST(DString, ReverseRanges) {
    DString s("abcdef");
    s.Reverse();
    EXPECT_STREQ(s.c_str(), "fedcba");
    // Both ends are included, so indexes 1 to 3 of "fedcba" turn from edc into cde. In the next
    // call the end 99 is clipped to 5.
    s.Reverse(1, 3);
    EXPECT_STREQ(s.c_str(), "fcdeba");
    s.Reverse(4, 99);
    EXPECT_STREQ(s.c_str(), "fcdeab");
}

TEST(DString, ExtractionClampsToTheText) {
    struct Case {
        const char* what;
        DString got;
        const char* want;
    };
    DString s("abcdef");
    // Mid takes a start and a count, Mid2 a start and an included end, SubString a start and an
    // excluded end, so (1, 3) gives "bcd", "bcd" and "bc". A negative start also differs: Mid(-2,
    // 4) spends two of its four positions before the text and returns "ab", while SubString
    // returns nothing.
    Case cases[] = {
        {"Mid inside", s.Mid(1, 3), "bcd"},
        {"Mid past the end", s.Mid(4, 100), "ef"},
        {"Mid start past the end", s.Mid(10, 2), ""},
        {"Mid negative start", s.Mid(-2, 4), "ab"},
        {"Mid negative count", s.Mid(2, -1), ""},
        {"Mid2 inclusive", s.Mid2(1, 3), "bcd"},
        {"Mid2 to the end", s.Mid2(2), "cdef"},
        {"Mid2 end before start", s.Mid2(3, 1), ""},
        {"Mid2 end past the end", s.Mid2(3, 50), "def"},
        {"SubString", s.SubString(1, 3), "bc"},
        {"SubString end clipped", s.SubString(4, 99), "ef"},
        {"SubString start past end", s.SubString(7, 9), ""},
        {"SubString negative start", s.SubString(-1, 3), ""},
        {"SubString start after end", s.SubString(4, 2), ""},
        {"SubString to the end", s.SubString(3), "def"},
        {"Between", DString("x[ab]y").SubStringBetween("[", "]"), "ab"},
        {"Between missing", DString("x[ab").SubStringBetween("[", "]"), ""},
        {"GetParam", DString("a=1;b=2;").GetParam("b=", ";"), "2"},
        {"GetParam to end", DString("a=1;b=2").GetParam("b=", ";"), "2"},
        {"GetParam missing", DString("a=1").GetParam("c=", ";"), ""},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(c.got.c_str(), c.want) << c.what;
}

TEST(DString, ExtractionKeepsCodepage) {
    DString s("abc");
    s.SetCodepage(1252);
    EXPECT_EQ(s.Mid(1, 1).f_codepageC(), 1252);
}

// The split happens at the first separator, so later ones stay in the second part.
TEST(DString, SplitInTwo) {
    DString a, b;
    EXPECT_TRUE(DString("key=value=x").Separa_Por_Asignacion(a, b));
    EXPECT_STREQ(a.c_str(), "key");
    EXPECT_STREQ(b.c_str(), "value=x");
    // Both sides must have text: a missing name, a missing value or no equals sign at all makes
    // the call fail.
    EXPECT_FALSE(DString("=ab").Separa_Por_Asignacion(a, b));
    EXPECT_FALSE(DString("a=").Separa_Por_Asignacion(a, b));
    EXPECT_FALSE(DString("abc").Separa_Por_Asignacion(a, b));
    DString self("x:y:z");
    // The source is also the first output, so the second part has to be taken before "x"
    // overwrites "x:y:z".
    EXPECT_TRUE(self.Separa_en_Dos_Por(self, b, ':'));
    EXPECT_STREQ(self.c_str(), "x");
    EXPECT_STREQ(b.c_str(), "y:z");
}

// Each call takes the first word and removes it together with the blank after it, so repeated
// calls walk through the text.
TEST(DString, ReadWordUpToBlank) {
    DString s("12 34 56"), w;
    s.Lee_Palabra_Space(w);
    EXPECT_STREQ(w.c_str(), "12");
    EXPECT_STREQ(s.c_str(), "34 56");
    DString last("end");
    last.Lee_Palabra_Space(w);
    EXPECT_STREQ(w.c_str(), "end");
    EXPECT_STREQ(last.c_str(), "");
    DString empty;
    // With nothing to read, the output keeps the previous word, so callers must test the source
    // for emptiness to know when to stop.
    empty.Lee_Palabra_Space(w);
    EXPECT_STREQ(w.c_str(), "end");
}

TEST(DString, ShiftOperatorsMoveTheText) {
    DString s("abc"), d;
    s.SetCodepage(1250);
    s >> d;
    EXPECT_STREQ(d.c_str(), "abc");
    EXPECT_EQ(d.f_codepageC(), 1250);
    EXPECT_STREQ(s.c_str(), "");
    char c = 0;
    // Only the first character is delivered, yet the whole source is emptied: the b and c are
    // gone.
    d >> c;
    EXPECT_EQ(c, 'a');
    EXPECT_STREQ(d.c_str(), "");
}

TEST(DString, CaseHelpers) {
    DString s("&file");
    // A leading & is skipped, so the capital goes to the first real letter.
    s.Primera_Letra_Mayusculas();
    EXPECT_STREQ(s.c_str(), "&File");
    DString p("hello wORLD-wide");
    // Letters after the first of a word are lowered too, and a hyphen begins a new word just as a
    // blank does.
    p.ProperCase();
    EXPECT_STREQ(p.c_str(), "Hello World-Wide");
    DString u("abc");
    u.A_Mayusculas();
    EXPECT_STREQ(u.c_str(), "ABC");
    // With false the first letter stays a capital while the rest is lowered.
    u.A_Minusculas(false);
    EXPECT_STREQ(u.c_str(), "Abc");
    u.A_Minusculas();
    EXPECT_STREQ(u.c_str(), "abc");
}

TEST(DString, TrimmingTable) {
    struct Case {
        const char* in;
        // A pointer to member lets one loop run every operation, provided it takes no arguments
        // and returns nothing.
        void (DString::*op)();
        const char* want;
    };
    // The blank-only trim leaves "\t a \t" untouched because tabs stand at both ends. A carriage
    // return and line feed pair becomes one blank, not two.
    const Case cases[] = {
        {"  a b  ", &DString::Saca_Espacios_AntesDespues, "a b"},
        {"\t a \t", &DString::Saca_Espacios_AntesDespues, "\t a \t"},
        {"\t a \t", &DString::Saca_EspaciosTabs_AntesDespues, "a"},
        {"\t a \t", &DString::Trim, "a"},
        {"\t a \t", &DString::TrimLeft, "a \t"},
        {"   ", &DString::Trim, ""},
        {"\r\nx\r\n", &DString::Saca_Returns_AntesDespues, "x"},
        {"a\r\nb\rc\nd", &DString::Saca_Returns, "a b c d"},
        {"a   b  c", &DString::Saca_Espacios_Duplicados, "a b c"},
    };
    for (const auto& c : cases) {
        DString s(c.in);
        (s.*c.op)();
        EXPECT_STREQ(s.c_str(), c.want) << c.in;
    }
}

TEST(DString, FramingMarks) {
    DString q(" \"abc\" ");
    EXPECT_TRUE(q.Saca_Comillas());
    EXPECT_STREQ(q.c_str(), "abc");
    DString tail("abc\"");
    // False means the text was not properly framed, but the stray closing quote is still removed.
    // Do not read the result as "unchanged".
    EXPECT_FALSE(tail.Saca_Comillas());
    EXPECT_STREQ(tail.c_str(), "abc");
    DString one("\"");
    // A lone quote cannot be both the opening and the closing mark, so it stays.
    EXPECT_FALSE(one.Saca_Comillas());
    EXPECT_STREQ(one.c_str(), "\"");
    DString w("ab");
    w.Pon_Comillas();
    EXPECT_STREQ(w.c_str(), "\"ab\"");
    // Text that is already quoted is not quoted again, so the call can be repeated.
    w.Pon_Comillas();
    EXPECT_STREQ(w.c_str(), "\"ab\"");
    DString single("a");
    single.Pon_Comillas('\'');
    EXPECT_STREQ(single.c_str(), "a");
    DString b("[sec]tail");
    // Whatever follows the closing bracket is dropped along with it.
    EXPECT_TRUE(b.Saca_Corchetes());
    EXPECT_STREQ(b.c_str(), "sec");
    DString nb("sec]");
    EXPECT_FALSE(nb.Saca_Corchetes());
    EXPECT_STREQ(nb.c_str(), "sec");
    DString p("(a(b))x");
    // The closing parenthesis is matched by nesting, not by taking the first one, so the inner
    // pair survives and the trailing x goes.
    EXPECT_TRUE(p.Saca_Parententesis());
    EXPECT_STREQ(p.c_str(), "a(b)");
    DString mm(" <a@b> ");
    EXPECT_TRUE(mm.Saca_Comillas_MayorMenor());
    EXPECT_STREQ(mm.c_str(), "a@b");
    DString none("   ");
    EXPECT_FALSE(none.Saca_Comillas_MayorMenor()); // nothing to unwrap, no exception
}

// The recorded codepage decides how many bytes make one character: in UTF-8 the accented letter
// takes two and the euro sign three, and removing the last character must take all of them.
TEST(DString, Utf8LastCharacterAndNextChar) {
    DString s("ab\xC3\xA9");
    s.SetCodepage(CP_UTF8_ORVAN);
    EXPECT_STREQ(s.GetNextChar(2).c_str(), "\xC3\xA9");
    EXPECT_STREQ(s.GetNextChar(0).c_str(), "a");
    EXPECT_STREQ(s.GetNextChar(9).c_str(), "");
    s.Elimina_Ultimo();
    EXPECT_STREQ(s.c_str(), "ab");
    s.Elimina_Ultimo();
    EXPECT_STREQ(s.c_str(), "a");
    DString euro("x\xE2\x82\xAC");
    euro.SetCodepage(CP_UTF8_ORVAN);
    euro.Elimina_Ultimo();
    EXPECT_STREQ(euro.c_str(), "x");
    // In 1252 the byte E9 is a complete character, although in UTF-8 it would announce a
    // three-byte sequence.
    DString latin("x\xE9");
    latin.SetCodepage(1252);
    EXPECT_STREQ(latin.GetNextChar(1).c_str(), "\xE9");
    latin.Elimina_Ultimo();
    EXPECT_STREQ(latin.c_str(), "x");
}

// Detection needs at least one valid multi-byte sequence: pure ASCII answers false, and so does a
// C3 followed by z, which is no continuation byte.
TEST(DString, DetectsUtf8) {
    DString ascii("plain");
    ascii.SetCodepage(1252);
    EXPECT_FALSE(ascii.IsUTF8());
    DString bad("a\xC3z");
    bad.SetCodepage(1252);
    EXPECT_FALSE(bad.IsUTF8());
    DString good("caf\xC3\xA9");
    good.SetCodepage(1252);
    EXPECT_TRUE(good.IsUTF8());
    // The query also changes the string: on success it replaces the recorded 1252 with UTF-8.
    EXPECT_EQ(good.f_codepageC(), CP_UTF8_ORVAN);
}

TEST(DString, CodepageRecording) {
    DString s("x");
    // The value -1 stands for no codepage of its own, so the program default is reported.
    s.SetCodepage(-1);
    EXPECT_EQ(s.GetCodepage(), GetProgramDefaultCodepage());
    s.SetCodepage(1252);
    EXPECT_EQ(s.GetCodepage(), 1252);
    DString e;
    // Recording a codepage works on a string that has no text yet, and the text stays empty.
    e.Set_codepage(1250);
    EXPECT_EQ(e.f_codepageC(), 1250);
    EXPECT_STREQ(e.c_str(), "");
}

TEST(DString, Utf16RoundTripInUtf8) {
    // The last character lies beyond 16 bits and occupies two char16_t units. They must be joined
    // before conversion to give the four bytes F0 9F 98 80, not two separate sequences.
    const char16_t text[] = u"Caf\u00e9 \U0001F600";
    DString s(text);
    EXPECT_STREQ(s.c_str(), "Caf\xC3\xA9 \xF0\x9F\x98\x80");
    DString t;
    t << u'A' << u"\u00f1";
    EXPECT_STREQ(t.c_str(), "A\xC3\xB1");
    DString n;
    n = static_cast<const char16_t*>(nullptr);
    EXPECT_STREQ(n.c_str(), "");
}

TEST(DString, ChangeCodepageConvertsThroughUtf16) {
    DString s("\xE9t\xE9");
    // The two-argument form converts the bytes from the first codepage to the second: each E9
    // becomes C3 A9, so three bytes grow to five. ChangeCodepage then converts back, starting from
    // the recorded codepage.
    s.SetCodepage(28591, CP_UTF8_ORVAN);
    EXPECT_STREQ(s.c_str(), "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(s.GetCodepage(), CP_UTF8_ORVAN);
    s.ChangeCodepage(28591);
    EXPECT_STREQ(s.c_str(), "\xE9t\xE9");
}

TEST(DString, BufferAccessors) {
    DString s;
    // The buffer comes back with its terminator already in place for five characters, which is why
    // copying exactly five bytes still yields a proper text.
    char* p = s.pchar(5);
    std::memcpy(p, "abcde", 5);
    EXPECT_STREQ(s.c_str(), "abcde");
    EXPECT_GE(s.clentot(), 7);
    DString r;
    r.rellena('-', 3);
    EXPECT_STREQ(r.c_str(), "---");
    // Unlike the C function of the same name, this one ends the text after the two copied
    // characters.
    r.strncpy("hello", 2);
    EXPECT_STREQ(r.c_str(), "he");
    r.strncpy("hi", 10);
    EXPECT_STREQ(r.c_str(), "hi");
    EXPECT_FALSE(r.memcpy(nullptr, 3));
    // The first argument is the offset to write at, and the count of 3 includes the terminator of
    // "!!".
    r.memcat(2, "!!", 3);
    EXPECT_STREQ(r.c_str(), "hi!!");
    DString v;
    // Emptying a string that has no buffer does not create one, whereas reset does.
    v.Vacia();
    EXPECT_EQ(v.clentot(), 0);
    v.reset();
    EXPECT_GT(v.clentot(), 0);
}

// Records are read back in the order they were written, and an empty string still writes one, so
// the reader stays in step.
TEST(DString, StreamRecordRoundTrip) {
    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    DString a("first line"), b;
    ASSERT_TRUE(a.Grava(f));
    ASSERT_TRUE(b.Grava(f));
    // C requires a repositioning call between writing and reading on the same stream.
    std::rewind(f);
    DString x, y;
    EXPECT_TRUE(x.Lee(f, 100));
    EXPECT_STREQ(x.c_str(), "first line");
    EXPECT_TRUE(y.Lee(f, 100));
    EXPECT_STREQ(y.c_str(), "");
    std::rewind(f);
    // The limit of 5 is below the stored length of 10, so the read is refused.
    EXPECT_FALSE(x.Lee(f, 5)); // longer than allowed
    std::fclose(f);
}

TEST(BMString, AgreesWithAPlainSearchOnRandomTexts) {
    // A fixed seed produces the same texts on every run, so a failure can be reproduced.
    std::mt19937 rng(7);
    for (int round = 0; round < 400; ++round) {
        int n = static_cast<int>(rng() % 200);
        // Patterns have at least one character because the two searches disagree on an empty one:
        // std::string finds it at 0, while search returns -1.
        int m = 1 + static_cast<int>(rng() % 8);
        std::string text, pat;
        // Two to four different letters make full and partial matches frequent, which exercises
        // the skipping far more than varied text would.
        int alphabet = 2 + static_cast<int>(rng() % 3);
        for (int i = 0; i < n; ++i)
            text += static_cast<char>('a' + rng() % alphabet);
        for (int i = 0; i < m; ++i)
            pat += static_cast<char>('a' + rng() % alphabet);
        const size_t at = text.find(pat);
        int want = at == std::string::npos ? -1 : static_cast<int>(at);
        BMString bm(pat.c_str());
        DString s(text.c_str());
        ASSERT_EQ(s.search(bm), want) << text << " / " << pat;
        ASSERT_EQ(s.search(pat.c_str()), want);
    }
}

TEST(BMString, FindsTheFirstMatchInLongTextsAndPastZeroBytes) {
    std::mt19937 rng(11);
    std::string text(1 << 20, 'a');
    for (char& c : text)
        c = static_cast<char>('a' + rng() % 4);
    // Taking the pattern from the text guarantees a match for a length of 300.
    const std::string long_pattern = text.substr(700000, 300); // longer than any skip table's reach
    // The last pattern contains an x, which the text of a to d cannot hold, so a miss over the
    // full megabyte is covered as well.
    struct Case {
        std::string pattern;
    } cases[] = {
        {text.substr(0, 5)}, {text.substr(text.size() - 7)}, {long_pattern}, {"dddddddddddddddd"}, {"abcdabcdx"}};
    for (const Case& c : cases) {
        const size_t at = text.find(c.pattern);
        BMString bm(c.pattern.c_str());
        EXPECT_EQ(bm.Search(text.data(), static_cast<int>(text.size())),
                  at == std::string::npos ? -1 : static_cast<int>(at))
            << c.pattern.substr(0, 20);
    }
    // The n bytes are searched whole, zero bytes included.
    const std::string zeros("ab\0cd\0needle", 12);
    // The zeros at 2 and 5 must not end the search, so the match is at 6. With only 11 bytes the
    // final e is out of reach and the answer is -1.
    EXPECT_EQ(BMString("needle").Search(zeros.data(), static_cast<int>(zeros.size())), 6);
    EXPECT_EQ(BMString("needle").Search(zeros.data(), 11), -1);
}

TEST(BMString, EmptyPatternAndShortText) {
    // An empty pattern is never found here, unlike with strstr, which reports it at 0. A
    // default-constructed pattern object behaves the same.
    EXPECT_EQ(DString("abc").search(""), -1);
    EXPECT_EQ(DString("ab").search("abc"), -1);
    EXPECT_EQ(DString("xxabc").search("abc"), 2);
    BMString none;
    EXPECT_EQ(DString("abc").search(none), -1);
}

// The inner scope destroys the source before the last search, so a copy must hold its own pattern
// and tables and not point into the original.
TEST(BMString, CopiesSearchAloneAfterTheSourceIsGone) {
    BMString copy;
    {
        BMString original("needle");
        copy = original;
        BMString second(original);
        EXPECT_EQ(DString("haystack needle").search(second), 9);
    }
    EXPECT_EQ(DString("a needle").search(copy), 2);
}

TEST(CDString, ViewDoesNotOwnAndAdvances) {
    const char* text = "abc";
    CDString v(text);
    CDString w = v;
    // Advancing moves only this view's pointer, so the other view and the characters stay as they
    // were.
    ++w;
    EXPECT_STREQ(w.c_str(), "bc");
    EXPECT_STREQ(v.c_str(), "abc");
    v.Swap(w);
    EXPECT_STREQ(v.c_str(), "bc");
    CDString n;
    EXPECT_EQ(n.strlen(), 0);
    // A view without text answers 0 for any index read here instead of following a null pointer.
    EXPECT_EQ(n[3], 0);
}

} // namespace

namespace {

TEST(DStringCodepages, FoldingAndCaseGoThroughTheStringsCodepage) {
    // The literal is split because a hexadecimal escape takes every hex digit that follows, and
    // the a of "and" would be swallowed.
    DString s("\xD1"
              "and\xFA"); // "Ñandú" in 1252
    s.SetCodepage(1252);
    EXPECT_TRUE(s.SimplificaAcentosEnyesEtc());
    EXPECT_STREQ(s.c_str(), "Nandu");
    DString u("stra\xC3\x9F"
              "e");
    u.SetCodepage(CP_UTF8_ORVAN);
    // The sharp s has no single-character capital, so its two bytes pass through unchanged while
    // the letters around it are raised.
    u.A_Mayusculas();
    EXPECT_STREQ(u.c_str(), "STRA\xC3\x9F"
                            "E");
    // Byte 80 is the euro sign in 1252; it has no plain ASCII counterpart, so it becomes a
    // question mark.
    DString euro("\x80");
    euro.SetCodepage(1252);
    EXPECT_TRUE(euro.Elimina_Caracteres_128());
    EXPECT_STREQ(euro.c_str(), "?");
    DString plain("Caf\xE9 au lait");
    plain.SetCodepage(1252);
    EXPECT_EQ(plain.strstrpos("cafe", 0, false, false, true), -1); // plain folds, it does not lower
    // With accent folding and case both ignored, "CAFE" matches the accented word at 0, and the
    // blank after it satisfies the whole-word rule.
    EXPECT_EQ(plain.strstrpos("CAFE", 0, true, true, true), 0);
    EXPECT_EQ(DString::KeyFromUTFToCodepage(u'\u00e9', 1252), 0xE9);
}

// C3 promises a continuation byte but A is not one. The broken byte alone becomes the replacement
// character, which 1252 cannot express and so turns into a question mark, while A is kept.
TEST(DStringCodepages, InvalidUtf8ReadsAsReplacementCharacter) {
    DString s("\xC3"
              "A");
    s.SetCodepage(CP_UTF8_ORVAN);
    s.ChangeCodepage(1252);
    EXPECT_STREQ(s.c_str(), "?A");
}

} // namespace

namespace {

TEST(DString, RawCopiesNeverLeaveTheTextUnterminated) {
    DString s;
    s.memcpy("abcdef", 6);
    EXPECT_STREQ(s.c_str(), "abcdef");
    s.memcpy("XY", 2); // no terminator written: the old tail stays
    EXPECT_STREQ(s.c_str(), "XYcdef");
    // Writing six bytes at offset 4 replaces "ef" and runs past the old end, so a new terminator
    // is needed after index 9.
    s.memcat(4, "123456", 6);
    EXPECT_STREQ(s.c_str(), "XYcd123456");
    // This write stays inside the text, so the characters behind index 1 must survive and no
    // terminator may be placed there.
    s.memcat(1, "z", 1);
    EXPECT_STREQ(s.c_str(), "Xzcd123456");
}

TEST(DString, StreamRecordRefusesTextsBeyondItsLengthField) {
    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    DString big;
    big.rellena('x', 70000);
    EXPECT_FALSE(big.Grava(f));
    // The refusal comes before anything is written: the position is still 0, so no partial record
    // is left for a later read to trip over.
    EXPECT_EQ(std::ftell(f), 0);
    std::fclose(f);
}

} // namespace
