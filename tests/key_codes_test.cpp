// Terminal keys as the console's key presses.
#include <gtest/gtest.h>

#include <map>

#include "console/key_codes.h"

namespace ashcomb {
namespace {

std::string ext(int scan) { return extendedPress(scan); }
std::string ord(int code) { return ordinaryPress(code); }

TEST(KeyCodes, TypedCharacters) {
    // 127 and 8 both give Backspace, and 0 becomes an extended press. Accented letters and the
    // fraction take their CP437 codes, so U+00E9 gives 130. The last two characters have no place
    // in CP437 and give an empty press.
    struct Case { char32_t ch; std::string press; } cases[] = {
        {U'\r', ord(13)},      {27, ord(27)},          {127, ord(8)},          {8, ord(8)},
        {U'\t', ord(9)},       {U'a', ord('a')},       {U'H', ord('H')},       {U'7', ord('7')},
        {1, ord(1)},           {0, ext(3)},            {U'\u00E9', ord(130)},  {U'\u00BD', ord(171)},
        {U'\u00DC', ord(154)}, {U'\u20AC', ""},        {U'\u4E2D', ""}};
    // The character is printed as a number because several rows hold control codes.
    for (const auto& c : cases) EXPECT_EQ(pressForCharacter(c.ch), c.press) << static_cast<unsigned>(c.ch);
}

TEST(KeyCodes, FunctionKeys) {
    // F1 gives 59 and F10 gives 68. F11 and F12 do not continue this run, so they are checked
    // apart.
    for (int n = 1; n <= 10; ++n) EXPECT_EQ(pressForFunctionKey(n), ext(58 + n)) << n;
    EXPECT_EQ(pressForFunctionKey(11), ext(133));
    EXPECT_EQ(pressForFunctionKey(12), ext(134));
    EXPECT_EQ(pressForFunctionKey(13), ext(84));   // Shift-F1
    EXPECT_EQ(pressForFunctionKey(24), ext(136));  // Shift-F12
    EXPECT_EQ(pressForFunctionKey(25), ext(94));   // Ctrl-F1
    EXPECT_EQ(pressForFunctionKey(49), ext(104));  // Alt-F1
    EXPECT_EQ(pressForFunctionKey(60), ext(140));  // Alt-F12
    // 40 lies between the Ctrl group, 25 to 36, and the Alt group, which starts at 49.
    EXPECT_EQ(pressForFunctionKey(40), "");
    EXPECT_EQ(pressForFunctionKey(0), "");
}

TEST(KeyCodes, SequencesOfOtherTerminals) {
    std::map<std::string, std::string> table;
    for (const KeyAlias& a : keyAliases()) {
        // emplace refuses a key already present, so its flag exposes a sequence listed twice.
        EXPECT_TRUE(table.emplace(a.sequence, a.press).second) << "sequence listed twice";
        EXPECT_FALSE(a.press.empty());
        EXPECT_EQ(a.sequence.front(), '\x1b');
    }
    // Escape before a letter otherwise stands for Alt, as with Q below, but Alt-O has to go
    // without an entry.
    EXPECT_EQ(table.count("\x1bO"), 0u) << "the start of SS3 sequences is no key of its own";
    EXPECT_EQ(table.count("\x1b["), 0u) << "nor that of CSI sequences";
    // Some literals are split after \x1b because a following hex digit, such as a or 1, would be
    // read as part of the escape.
    struct Case { const char* seq; std::string press; } cases[] = {
        {"\x1b[A", ext(72)},   {"\x1bOA", ext(72)},   {"\x1b[D", ext(75)},   {"\x1b[1~", ext(71)},
        {"\x1bOH", ext(71)},   {"\x1b[H", ext(71)},   {"\x1b[4~", ext(79)},  {"\x1bOF", ext(79)},
        {"\x1b[7~", ext(71)},  {"\x1b[2~", ext(82)},  {"\x1b[3~", ext(83)},  {"\x1b[5~", ext(73)},
        {"\x1b[6~", ext(81)},  {"\x1bOP", ext(59)},   {"\x1b[11~", ext(59)}, {"\x1b[[A", ext(59)},
        {"\x1b[[E", ext(63)},  {"\x1b[15~", ext(63)}, {"\x1b[21~", ext(68)}, {"\x1b[23~", ext(133)},
        {"\x1b[24~", ext(134)}, {"\x1b[1;5D", ext(115)}, {"\x1bOM", ord(13)}, {"\x1bOp", ord('0')},
        {"\x1b" "a", ext(30)},   {"\x1bQ", ext(16)},   {"\x1b" "m", ext(50)},   {"\x1b" "1", ext(120)},
        {"\x1b" "0", ext(129)}};
    for (const auto& c : cases) {
        auto it = table.find(c.seq);
        // ASSERT guards the dereference below. The message skips the first byte so that no raw
        // Escape reaches the terminal.
        ASSERT_NE(it, table.end()) << c.seq + 1;
        EXPECT_EQ(it->second, c.press) << c.seq + 1;
    }
}

}  // namespace
}  // namespace ashcomb
