// The friend identifier check over every rule it applies, one case a line.
#include "online/friend_id.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr const char* kLargo =
    "Type a phone number or an email. Phone numbers should start with + and the international code.";

struct IdCase {
    std::string id;
    int kind;
    std::string error; // when kind is 0
};

TEST(CheckFriendId, EveryRuleGivesItsKindOrItsMessage) {
    const std::string a59 = "a" + std::string(59, 'x');
    const std::string a60 = "a" + std::string(60, 'x');
    const IdCase cases[] = {
        {"", 0, "Error, null tel/email"},
        {"fb/1", 4, ""}, // social-network ids may be short
        {"+1234", 1, ""},
        {"+123", 0, "Error, tel/email too short"},
        {"+12 34", 0, std::string(kLargo) + " (+12 34)"},
        {"+12:34", 0, std::string(kLargo) + " (+12:34)"},
        {"+1234567890123", 1, ""},
        {"a@b.cd", 2, ""},
        {"a@b.c", 0, std::string(kLargo) + " (a@b.c)"},
        {"@b.cd", 0, std::string(kLargo) + " (@b.cd)"},
        {"a:@b.cd", 0, std::string(kLargo) + " (a:@b.cd)"},
        {"+a@b.cd", 2, ""},                                 // a "+" with an "@" is read as mail
        {"x.y@bcd", 0, std::string(kLargo) + " (x.y@bcd)"}, // the dot must follow the "@"
        {"i1234", 3, ""},
        {"<svc>", 3, ""},
        {"i:123", 3, ""},
        {a59, 0, std::string(kLargo) + " (" + a59 + ")"},
        {a60, 3, ""},
        {"12345", 0, std::string(kLargo) + " (12345)"},
    };
    for (const IdCase& c : cases) {
        DString error("untouched");
        EXPECT_EQ(CheckFriendId(DString(c.id.c_str()), error), c.kind) << c.id;
        EXPECT_EQ(std::string(error.c_str()), c.kind == 0 ? c.error : "untouched") << c.id;
    }
}

} // namespace
