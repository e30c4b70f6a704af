// The bounded byte cursor: values of every width in both byte orders, and short and lying inputs
// (reads that straddle the end, lengths far past it, failure that stays once it has happened).
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "base/byte_order.h"

namespace {

enum class Op { U8, U16, U32, U64, I8, I16, I32, I64, F64, Text, Bytes, Skip, Seek };

// One call on the cursor and what it must answer. value holds the unsigned form of integers and the
// bit pattern of doubles; for Skip and Seek it is 1 when the call succeeds.
struct Step {
    // The table relies on failed reads answering 0 and an empty text, so a failing step leaves
    // value and text at those and differs in ok.
    Op op;
    uint64_t arg = 0; // length of Text, Bytes and Skip; position of Seek
    uint64_t value = 0;
    std::string text; // Text and Bytes
    bool ok = true;   // Ok() after the call
    size_t pos = 0;   // Position() after the call
};

// All steps of a case run on one cursor, so position, order and failure carry over from each step
// to the next.
struct Case {
    // Also becomes part of the test's name, so it must be unique in the table and made of letters,
    // digits and underscores only, as gtest requires.
    const char* name;
    std::vector<uint8_t> bytes;
    ByteOrder order;
    std::vector<Step> steps;
};

// Test names print the case's name instead of its bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// The largest size_t, for lengths whose sum with the position wraps. In the three rows named Huge
// the sum is exactly 0: 1 + kHuge, 2 + (kHuge - 1) and 3 + (kHuge - 2). A bounds check written as
// position + length <= size would accept them.
constexpr uint64_t kHuge = std::numeric_limits<size_t>::max();
constexpr ByteOrder kLE = ByteOrder::kLittle;
constexpr ByteOrder kBE = ByteOrder::kBig;

// Doubles are compared by their bits, so a wrong byte order or a lost sign of zero shows up, and
// no rounding tolerance is involved.
uint64_t Bits(double d) {
    return std::bit_cast<uint64_t>(d);
}
// Widens with the sign: -2 read as 16 bits becomes 0xFFFFFFFFFFFFFFFE. A reader that lost the sign
// would give 0xFFFE and fail the comparison.
uint64_t Signed(int64_t v) {
    return static_cast<uint64_t>(v);
}

// Each byte is its index plus one, so a value tells which bytes were read and in which order: two
// bytes from position 1 give 0x0302 little endian and 0x0203 big endian. The 21 bytes are 1 + 2 +
// 4 + 8 for the integers and 6 for the text.
const std::vector<uint8_t> kCounting = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B,
                                        0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15};

// A read that does not fit consumes nothing: with 3 bytes and the position at 1, U32 needs 4,
// finds 2 and leaves the position at 1. After that even calls of length zero and a Seek to 0 fail,
// although a zero length is accepted at the very end of a cursor that has not failed.
const Case kCases[] = {
    {"EmptySpanReadsNothingButZeroBytes",
     {},
     kLE,
     {{Op::Text, 0, 0, "", true, 0},
      {Op::Skip, 0, 1, "", true, 0},
      {Op::U8, 0, 0, "", false, 0},
      {Op::Text, 0, 0, "", false, 0}}},
    {"LittleEndianWidths",
     kCounting,
     kLE,
     {{Op::U8, 0, 0x01, "", true, 1},
      {Op::U16, 0, 0x0302, "", true, 3},
      {Op::U32, 0, 0x07060504, "", true, 7},
      {Op::U64, 0, 0x0F0E0D0C0B0A0908, "", true, 15},
      {Op::Text, 6, 0, "\x10\x11\x12\x13\x14\x15", true, 21},
      {Op::U8, 0, 0, "", false, 21}}},
    {"BigEndianWidths",
     kCounting,
     kBE,
     {{Op::U8, 0, 0x01, "", true, 1},
      {Op::U16, 0, 0x0203, "", true, 3},
      {Op::U32, 0, 0x04050607, "", true, 7},
      {Op::U64, 0, 0x08090A0B0C0D0E0F, "", true, 15}}},
    {"SignedValuesKeepTheirSign",
     {0xFF, 0xFE, 0xFF, 0x00, 0x00, 0x00, 0x80, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
     kLE,
     {{Op::I8, 0, Signed(-1), "", true, 1},
      {Op::I16, 0, Signed(-2), "", true, 3},
      {Op::I32, 0, Signed(INT32_MIN), "", true, 7},
      {Op::I64, 0, Signed(-1), "", true, 15}}},
    {"SignedBigEndian",
     {0xFF, 0xFE, 0x80, 0x00, 0x00, 0x00},
     kBE,
     {{Op::I16, 0, Signed(-2), "", true, 2}, {Op::I32, 0, Signed(INT32_MIN), "", true, 6}}},
    {"DoublesInBothOrders",
     {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF8, 0x3F},
     kLE,
     {{Op::F64, 0, Bits(1.5), "", true, 8}}},
    {"DoubleBigEndian",
     {0xC0, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
     kBE,
     {{Op::F64, 0, Bits(-2.25), "", true, 8}}},
    {"WordStraddlingTheEndFailsWhereItStood",
     {0xAA, 0xBB, 0xCC},
     kLE,
     {{Op::U8, 0, 0xAA, "", true, 1}, {Op::U32, 0, 0, "", false, 1}}},
    {"FailureIsStickyForEveryWidth",
     {1, 2, 3, 4, 5, 6, 7, 8},
     kLE,
     {{Op::U8, 0, 1, "", true, 1},
      {Op::U64, 0, 0, "", false, 1},
      {Op::U8, 0, 0, "", false, 1},
      {Op::U16, 0, 0, "", false, 1},
      {Op::U32, 0, 0, "", false, 1},
      {Op::I64, 0, 0, "", false, 1},
      {Op::F64, 0, 0, "", false, 1},
      {Op::Text, 0, 0, "", false, 1},
      {Op::Bytes, 1, 0, "", false, 1},
      {Op::Skip, 0, 0, "", false, 1},
      {Op::Seek, 0, 0, "", false, 1}}},
    {"TextCutByTheEnd", {'a', 'b', 'c'}, kLE, {{Op::Text, 4, 0, "", false, 0}, {Op::Text, 3, 0, "", false, 0}}},
    {"TextKeepsItsZeros",
     {'a', 0, 'b', 'c'},
     kLE,
     {{Op::Text, 3, 0, std::string("a\0b", 3), true, 3}, {Op::Bytes, 1, 0, "c", true, 4}}},
    {"CountedTextWhoseCountLies",
     {0xFF, 0xFF, 'a', 'b', 'c'},
     kLE,
     {{Op::U16, 0, 0xFFFF, "", true, 2}, {Op::Text, 0xFFFF, 0, "", false, 2}}},
    {"SkipPastTheEnd", {1, 2, 3, 4}, kLE, {{Op::Skip, 5, 0, "", false, 0}, {Op::U8, 0, 0, "", false, 0}}},
    {"SkipToTheEndThenRead",
     {1, 2, 3, 4},
     kLE,
     {{Op::Skip, 4, 1, "", true, 4}, {Op::Text, 0, 0, "", true, 4}, {Op::U8, 0, 0, "", false, 4}}},
    {"HugeLengthsDoNotWrapThePosition",
     {1, 2, 3, 4},
     kLE,
     {{Op::U8, 0, 1, "", true, 1}, {Op::Skip, kHuge, 0, "", false, 1}}},
    {"HugeTextLength", {1, 2, 3, 4}, kLE, {{Op::U16, 0, 0x0201, "", true, 2}, {Op::Text, kHuge - 1, 0, "", false, 2}}},
    {"HugeBytesLength", {1, 2, 3, 4}, kLE, {{Op::Skip, 3, 1, "", true, 3}, {Op::Bytes, kHuge - 2, 0, "", false, 3}}},
    {"SeekWithinAndPast",
     {1, 2, 3, 4},
     kLE,
     {{Op::Seek, 2, 1, "", true, 2},
      {Op::U16, 0, 0x0403, "", true, 4},
      {Op::Seek, 0, 1, "", true, 0},
      {Op::U8, 0, 1, "", true, 1},
      {Op::Seek, 4, 1, "", true, 4},
      {Op::Seek, 5, 0, "", false, 4},
      {Op::Seek, 0, 0, "", false, 4}}},
    {"SeekToAHugePosition", {1, 2}, kLE, {{Op::Seek, kHuge, 0, "", false, 0}, {Op::U8, 0, 0, "", false, 0}}},
};

// Runs one step; the value it answers as the table writes it.
uint64_t Perform(ByteCursor& c, const Step& s, std::string& text) {
    switch (s.op) {
    case Op::U8:
        return c.U8();
    case Op::U16:
        return c.U16();
    case Op::U32:
        return c.U32();
    case Op::U64:
        return c.U64();
    case Op::I8:
        return Signed(c.I8());
    case Op::I16:
        return Signed(c.I16());
    case Op::I32:
        return Signed(c.I32());
    case Op::I64:
        return Signed(c.I64());
    case Op::F64:
        return Bits(c.F64());
    case Op::Text:
        // Copied by length and not as a C string, so zeros inside the text survive for the
        // comparison. The text goes out through the parameter and the numeric answer stays 0, as
        // the table has it.
        text = std::string(c.Text(size_t(s.arg)));
        return 0;
    case Op::Bytes: {
        auto b = c.Bytes(size_t(s.arg));
        text.assign(b.begin(), b.end());
        return 0;
    }
    case Op::Skip:
        return c.Skip(size_t(s.arg)) ? 1 : 0;
    case Op::Seek:
        return c.Seek(size_t(s.arg)) ? 1 : 0;
    }
    // Reached only by a value outside the enumeration, since each enumerator returns from its own
    // case.
    return 0;
}

class ByteCursorCases : public ::testing::TestWithParam<Case> {};

TEST_P(ByteCursorCases, AnswersAsTheTableSays) {
    const Case& k = GetParam();
    ByteCursor c(k.bytes.data(), k.bytes.size(), k.order);
    for (size_t i = 0; i < k.steps.size(); ++i) {
        const Step& s = k.steps[i];
        // Fresh for each step, so that a text left by an earlier step cannot pass for the answer
        // of this one.
        std::string text;
        uint64_t v = Perform(c, s, text);
        // Adds the step's index to any failure reported below; the test's name tells only the
        // case.
        SCOPED_TRACE(testing::Message() << "step " << i);
        EXPECT_EQ(v, s.value);
        EXPECT_EQ(text, s.text);
        EXPECT_EQ(c.Ok(), s.ok);
        EXPECT_EQ(c.Position(), s.pos);
        // What is left is what lies past the position, and nothing once the cursor has failed.
        EXPECT_EQ(c.Remaining(), s.ok ? k.bytes.size() - s.pos : 0u);
    }
}

// Makes one test of each row. The lambda names it after the case, so a single row can be picked
// with a gtest filter.
INSTANTIATE_TEST_SUITE_P(Table, ByteCursorCases, ::testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(ByteCursor, NullDataIsAnEmptySpan) {
    ByteCursor c(nullptr, 16);
    EXPECT_EQ(c.Size(), 0u);
    EXPECT_FALSE(c.Has(1));
    // A null pointer overrides the length of 16: the read must answer 0 and fail without touching
    // memory.
    EXPECT_EQ(c.U32(), 0u);
    EXPECT_FALSE(c.Ok());
}

TEST(ByteCursor, OrderCanChangeMidway) {
    // A TIFF header says its own byte order in its first two bytes.
    const uint8_t b[] = {'M', 'M', 0x00, 0x2A, 0x2A, 0x00};
    ByteCursor c(std::span<const uint8_t>(b, sizeof b));
    EXPECT_EQ(c.Order(), ByteOrder::kLittle);
    // Text(2) runs before SetOrder and moves past the mark, so the new order applies from position
    // 2 on. The bytes 00 2A then give 42; read in the old order they would give 0x2A00. The last
    // two, 2A 00, give 42 only after switching back.
    c.SetOrder(c.Text(2) == "MM" ? ByteOrder::kBig : ByteOrder::kLittle);
    EXPECT_EQ(c.U16(), 42u);
    c.SetOrder(ByteOrder::kLittle);
    EXPECT_EQ(c.U16(), 42u);
    EXPECT_TRUE(c.Ok());
}

TEST(ByteOrderWords, LoadsAgreeWithStores) {
    uint8_t b[8] = {};
    StoreLE16(b, 0xBEEF);
    EXPECT_EQ(LoadLE16(b), 0xBEEF);
    EXPECT_EQ(LoadBE16(b), 0xEFBE);
    StoreLE32(b, 0x89ABCDEF);
    // The low half goes first, so memory holds EF CD AB 89 67 45 23 01. Little-endian loads return
    // what was stored, and big-endian loads return the same bytes mirrored.
    StoreLE32(b + 4, 0x01234567);
    EXPECT_EQ(LoadLE32(b), 0x89ABCDEFu);
    EXPECT_EQ(LoadBE32(b), 0xEFCDAB89u);
    EXPECT_EQ(LoadLE64(b), 0x0123456789ABCDEFull);
    EXPECT_EQ(LoadBE64(b), 0xEFCDAB8967452301ull);
}

} // namespace
