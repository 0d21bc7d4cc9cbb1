// Curses' function keys as the console's key presses.
#include <gtest/gtest.h>

#include "console/pc_keyboard.h"
#include "terminal/terminal_keys.h"

namespace ashcomb {
namespace {

std::string ext(int scan) { return extendedPress(scan); }

// The scan codes do not run on evenly: keys 1 to 10 give 59 to 68, but 11 and 12 jump to 133 and
// 134, and each modifier's block has its own start, so both ends of the blocks are checked.
TEST(TerminalKeys, FunctionKeysAsTerminfoNumbersThem) {
    for (int n = 1; n <= 10; ++n) EXPECT_EQ(pressForFunctionKey(n), ext(58 + n)) << n;
    EXPECT_EQ(pressForFunctionKey(11), ext(133));
    EXPECT_EQ(pressForFunctionKey(12), ext(134));
    EXPECT_EQ(pressForFunctionKey(13), ext(84));   // Shift-F1
    EXPECT_EQ(pressForFunctionKey(24), ext(136));  // Shift-F12
    EXPECT_EQ(pressForFunctionKey(25), ext(94));   // Ctrl-F1
    EXPECT_EQ(pressForFunctionKey(49), ext(104));  // Alt-F1
    EXPECT_EQ(pressForFunctionKey(60), ext(140));  // Alt-F12
    // Number 40 lies between numbers that do give presses and still has none, while 0 and 61 lie
    // just outside the range.
    EXPECT_EQ(pressForFunctionKey(40), "");        // Ctrl-Shift-F4
    EXPECT_EQ(pressForFunctionKey(0), "");
    EXPECT_EQ(pressForFunctionKey(61), "");
}

}  // namespace
}  // namespace ashcomb
