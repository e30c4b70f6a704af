// The tests' regular expressions (test_support/regex.h): the tests that look for what must not be in a source
// pass when the iterator finds nothing, so it must find every match, in order, where std::regex finds it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support/regex.h"

namespace {

using test_support::Regex;
using test_support::RegexIterator;
using test_support::RegexMatch;

TEST(TestRegex, TheIteratorFindsEveryMatchInOrderWithItsGroupsAndPlaces) {
    const std::string text = "a=12; b=7; c=; d=345";
    // The digits are optional as a group, so "c=" still matches, with group 2 taking no part in
    // the match.
    const Regex re(R"((\w)=(\d+)?)");
    std::vector<std::string> whole, names, numbers;
    std::vector<size_t> places;
    std::vector<bool> withNumber;
    // A default-constructed iterator is the end mark, as with std::sregex_iterator.
    for (RegexIterator it(text, re), end; it != end; ++it) {
        whole.push_back(it->str());
        names.push_back((*it)[1].str());
        numbers.push_back((*it)[2]);
        // Text alone can't tell a group that took no part from one that matched nothing, since
        // both read as ""; the flag can.
        withNumber.push_back((*it)[2].matched);
        places.push_back(it->position());
        EXPECT_EQ(it->length(), it->str().size());
        // Group 0 is the whole match, so two groups give 3, even for "c=" where group 2 is
        // unmatched.
        EXPECT_EQ(it->size(), 3u);
    }
    EXPECT_EQ(whole, (std::vector<std::string>{"a=12", "b=7", "c=", "d=345"}));
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(numbers, (std::vector<std::string>{"12", "7", "", "345"}));
    EXPECT_EQ(withNumber, (std::vector<bool>{true, true, false, true}));
    // Offsets count from the start of the text, not from the previous match: "a=12" is 4 long and
    // "; " adds 2, so "b=7" starts at 6.
    EXPECT_EQ(places, (std::vector<size_t>{0, 6, 11, 15}));
}

TEST(TestRegex, NoMatchIsAtTheEndAtOnce) {
    const Regex re("x+");
    EXPECT_TRUE(RegexIterator("abc", re) == RegexIterator());
    EXPECT_TRUE(RegexIterator("", re) == RegexIterator());
    RegexIterator one("axb", re);
    EXPECT_TRUE(one != RegexIterator());
    EXPECT_TRUE(++one == RegexIterator());
}

TEST(TestRegex, MatchIsTheWholeTextAndSearchAnyPart) {
    struct Case {
        const char* expression;
        const char* text;
        bool whole;
        bool part;
    } const kCases[] = {
        {R"(\d\d:\d\d)", "12:34", true, true},
        {R"(\d\d:\d\d)", "at 12:34", false, true},
        {R"(\d\d:\d\d)", "12-34", false, false},
        {"(^|\n)key=([^\r\n]*)", "a=1\nkey=value\r\nb=2", false, true},
        {"[A-Z]{2}[0-9]{3}-[0-9]{3}", "AB123-456", true, true},
    };
    for (const Case& c : kCases) {
        const Regex re(c.expression);
        EXPECT_EQ(test_support::RegexMatches(c.text, re), c.whole) << c.expression << " on " << c.text;
        EXPECT_EQ(test_support::RegexFinds(c.text, re), c.part) << c.expression << " on " << c.text;
    }
}

TEST(TestRegex, TheMatchHoldsTheGroupsOfTheFirstPartFoundAndAGroupPastTheLastIsEmpty) {
    RegexMatch m;
    ASSERT_TRUE(test_support::RegexFinds("a=1\nkey=value\r\nkey=other", m, Regex("(^|\n)key=([^\r\n]*)")));
    EXPECT_EQ(m[2].str(), "value");
    // "a=1" and the newline fill offsets 0 to 3 and "key=" 4 to 7, so the value starts at 8.
    EXPECT_EQ(m.position(2), 8u);
    EXPECT_EQ(m[7].str(), "");
    EXPECT_FALSE(m[7].matched);
    ASSERT_TRUE(test_support::RegexMatches(" 42 = x|y", m, Regex(R"(^\s*(\d+)\s*=(.*)$)")));
    EXPECT_EQ(m[1].str(), "42");
    // The same m still holds the groups of the match above; a failed match must clear them.
    EXPECT_FALSE(test_support::RegexMatches("x = 1", m, Regex(R"(^\s*(\d+)\s*=(.*)$)")));
    EXPECT_TRUE(m.empty());
}

TEST(TestRegex, ReplaceTakesEveryMatchAndTheFormatsGroups) {
    // The pieces are joined one by one because a hex escape takes every hex digit after it:
    // "\x01b" would be one character, not two.
    const std::string separated = std::string("a") + '\x01' + "b" + '\x01' + "c";
    EXPECT_EQ(test_support::RegexReplace(R"(a\|b\|c)", Regex(R"(\\\|)"), "\x01"), separated);
    // Text between matches, here ", ", is copied unchanged.
    EXPECT_EQ(test_support::RegexReplace("x=1, y=2", Regex(R"((\w)=(\d))"), "$2:$1"), "1:x, 2:y");
}

} // namespace
