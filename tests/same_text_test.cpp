/*
 * Gives same_text() pairs of texts built in memory and searches the message of the failed
 * comparison for exact fragments. The pairs differ by a character amid many lines, by one text
 * ending early, or within one very long line. The expected fragments depend on the line counts and
 * the width set in same_text.hpp and change with them.
 */
#include "same_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace hexarray::testing {
namespace {

// Every test of a large text rests on this helper: one that passed unequal
// texts would hide any fault, and one that printed them whole would bury it.
TEST(SameText, SaysWhereTheTextsPartAndShowsOnlyTheLinesAround) {
    EXPECT_TRUE(same_text("", ""));
    EXPECT_TRUE(same_text("\n0x61, ", "\n0x61, "));

    std::string want;
    for (int i = 0; i < 20000; ++i) want += "\nline " + std::to_string(i);
    std::string got = want;
    const std::size_t at = want.find("line 9000") + 6;
    got[at] = '\x01';
    const ::testing::AssertionResult r = same_text(got, want);
    ASSERT_FALSE(r);
    const std::string message = r.message();
    const std::string size = std::to_string(want.size());
    EXPECT_NE(message.find("got " + size + " characters, want " + size + "; first at offset " + std::to_string(at) +
                           " (line 9002, column 7)"),
              std::string::npos)
        << message;
    // The changed character is the first 0, at index 6 and so column 7; its escape is followed by
    // the two zeros left.
    EXPECT_NE(message.find("  > line 9002: line 9\\x0100\n"), std::string::npos) << message;
    EXPECT_NE(message.find("  > line 9002: line 9000\n"), std::string::npos) << message;
    EXPECT_NE(message.find("    line 9000: line 8998\n"), std::string::npos) << message;
    EXPECT_NE(message.find("    line 9004: line 9002\n"), std::string::npos) << message;
    EXPECT_EQ(message.find("line 8997"), std::string::npos) << message;
    EXPECT_LT(message.size(), 1000u);
}

TEST(SameText, ATextThatStopsShortIsNoMatch) {
    const ::testing::AssertionResult r = same_text("\n0x61, ", "\n0x61, 0x62, ");
    ASSERT_FALSE(r);
    // All 7 characters match, so the difference is put at the shorter length; its line starts at
    // offset 1, hence column 7 - 1 + 1 = 7.
    EXPECT_NE(std::string(r.message()).find("got 7 characters, want 13; first at offset 7 (line 2, column 7)"),
              std::string::npos)
        << r.message();
    EXPECT_NE(std::string(r.message()).find("  > line 2: 0x61,  <end of text>"), std::string::npos) << r.message();
}

TEST(SameText, ALineWithoutEndIsShownAroundTheDifference) {
    // As from a kernel that writes no newlines.
    const std::string want(200000, 'a');
    std::string got = want;
    got[150000] = 'b';
    const ::testing::AssertionResult r = same_text(got, want);
    ASSERT_FALSE(r);
    const std::string message = r.message();
    EXPECT_NE(message.find("(line 1, column 150001)"), std::string::npos) << message;
    // The window starts at 150000 - 50 and is 100 wide, which leaves 50 characters before the b
    // and 49 after it.
    EXPECT_NE(message.find("..." + std::string(50, 'a') + "b" + std::string(49, 'a') + "..."), std::string::npos)
        << message;
    EXPECT_LT(message.size(), 1000u);
}

}  // namespace
}  // namespace hexarray::testing
