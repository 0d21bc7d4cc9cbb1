// The PC keyboard's presses: typed characters, the keys with Shift, Ctrl
// and Alt, and Alt with a key from its press without Alt.
#include <gtest/gtest.h>

#include <set>

#include "console/pc_keyboard.h"

namespace ashcomb {
namespace {

// The tables below are written in these two helpers. An extended press is two bytes with the scan
// code in the second, which the duplicate check further down reads as press[1].
std::string ext(int scan) { return extendedPress(scan); }
std::string ord(int code) { return ordinaryPress(code); }

TEST(PcKeyboard, TypedCharacters) {
    // Several inputs may share a press: 127 and 8 both give Backspace, 8. Character 0 becomes the
    // extended press 3, not an ordinary zero. Accented letters go through the code page, so U+00E9
    // gives 130, and a character with no place there, such as the euro sign, gives an empty press.
    struct Case { char32_t ch; std::string press; } cases[] = {
        {U'\r', ord(13)},      {27, ord(27)},          {127, ord(8)},          {8, ord(8)},
        {U'\t', ord(9)},       {U'a', ord('a')},       {U'H', ord('H')},       {U'7', ord('7')},
        {1, ord(1)},           {0, ext(3)},            {U'\u00E9', ord(130)},  {U'\u00BD', ord(171)},
        {U'\u00DC', ord(154)}, {U'\u20AC', ""},        {U'\u4E2D', ""}};
    for (const auto& c : cases) EXPECT_EQ(pressForCharacter(c.ch), c.press) << static_cast<unsigned>(c.ch);
}

// What the code page lacks is marked, not lost; C1 controls are no typing.
TEST(PcKeyboard, TypedCharactersKeptOrMarked) {
    // A press of its own, so that a caller can tell "typed, but not in the code page" from
    // "nothing typed", which stays empty.
    const std::string marked = ext(scan::notInCodePage);
    // U+20AC gives the mark where pressForCharacter gives an empty string; 0x85 and 0x9B are C1
    // controls and stay empty.
    struct Case { char32_t ch; std::string press; } cases[] = {
        {U'a', ord('a')},      {U'\u00E9', ord(130)}, {U'\r', ord(13)}, {U'\u20AC', marked}, {U'\u65E5', marked},
        {U'\uFFFD', marked},   {U'\U0001F600', marked}, {0x85, ""},      {0x9B, ""}};
    for (const auto& c : cases) EXPECT_EQ(keptOrMarkedPress(c.ch), c.press) << static_cast<unsigned>(c.ch);
}

TEST(PcKeyboard, KeysWithShiftCtrlAndAlt) {
    // The four presses stand in the order plain, Shift, Ctrl, Alt. An empty one means that the
    // combination gives no press, as with Alt and keypad 5.
    struct Case { const char* what; PcKey key; PcPresses presses; } cases[] = {
        {"Up", PcKey::up, {ext(72), ext(72), ext(141), ext(152)}},
        {"Down", PcKey::down, {ext(80), ext(80), ext(145), ext(160)}},
        {"Right", PcKey::right, {ext(77), ext(77), ext(116), ext(157)}},
        {"Left", PcKey::left, {ext(75), ext(75), ext(115), ext(155)}},
        {"Home", PcKey::home, {ext(71), ext(71), ext(119), ext(151)}},
        {"End", PcKey::end, {ext(79), ext(79), ext(117), ext(159)}},
        {"PgUp", PcKey::pageUp, {ext(73), ext(73), ext(132), ext(153)}},
        {"PgDn", PcKey::pageDown, {ext(81), ext(81), ext(118), ext(161)}},
        {"Ins", PcKey::insert, {ext(82), ext(82), ext(146), ext(162)}},
        {"Del", PcKey::del, {ext(83), ext(83), ext(147), ext(163)}},
        {"keypad 5", PcKey::centre, {ext(76), ext(76), ext(143), ""}},
        {"Enter", PcKey::enter, {ord(13), ord(13), ord(10), ext(28)}},
        {"Tab", PcKey::tab, {ord(9), ext(15), ext(148), ext(165)}},
        {"Backspace", PcKey::backspace, {ord(8), ord(8), ord(127), ext(14)}},
        {"Esc", PcKey::esc, {ord(27), ord(27), ord(27), ext(1)}},
        {"F1", functionKey(1), {ext(59), ext(84), ext(94), ext(104)}},
        {"F10", functionKey(10), {ext(68), ext(93), ext(103), ext(113)}},
        {"F11", functionKey(11), {ext(133), ext(135), ext(137), ext(139)}},
        {"F12", PcKey::f12, {ext(134), ext(136), ext(138), ext(140)}},
    };
    for (const auto& c : cases) {
        PcPresses p = pcPresses(c.key);
        EXPECT_EQ(p.plain, c.presses.plain) << c.what;
        EXPECT_EQ(p.shift, c.presses.shift) << "Shift-" << c.what;
        EXPECT_EQ(p.ctrl, c.presses.ctrl) << "Ctrl-" << c.what;
        EXPECT_EQ(p.alt, c.presses.alt) << "Alt-" << c.what;
    }
    // F1 to F10 run without a gap from 59 to 68; F11 starts anew at 133, so the loop stops at 10.
    for (int n = 1; n <= 10; ++n) EXPECT_EQ(pcPresses(functionKey(n)).plain, ext(58 + n)) << n;
    // Every key's extended presses are its own.
    std::set<std::string> seen;
    // Counting through the keys needs the PcKey values to run from 0 to kPcKeys - 1.
    for (int k = 0; k < kPcKeys; ++k) {
        PcPresses p = pcPresses(static_cast<PcKey>(k));
        // Shift is left out because it often repeats the plain press: Up gives 72 for both, which
        // would count as a duplicate.
        for (const std::string& press : {p.ctrl, p.alt}) {
            // Passes over ordinary presses and empty ones; Ctrl-Esc, for one, is the ordinary 27.
            if (press.size() != 2) continue;
            // The set outlives the loop over keys, so a clash between two keys shows too. The mask
            // keeps codes above 127 from printing as negative where char is signed.
            EXPECT_TRUE(seen.insert(press).second) << "scan code " << (press[1] & 0xFF) << " twice";
        }
    }
}

TEST(PcKeyboard, AltWithATypingKey) {
    // Both characters of one key give the same scan code: '1' and '!' give 120. Space stays an
    // ordinary press, while Enter, control codes and accented letters give nothing here.
    struct Case { char32_t typed; std::string press; } cases[] = {
        {'a', ext(30)},  {'A', ext(30)},  {'q', ext(16)},  {'Q', ext(16)},  {'m', ext(50)},
        {'z', ext(44)},  {'p', ext(25)},  {'l', ext(38)},  {'1', ext(120)}, {'!', ext(120)},
        {'9', ext(128)}, {'(', ext(128)}, {'0', ext(129)}, {')', ext(129)}, {'-', ext(130)},
        {'_', ext(130)}, {'=', ext(131)}, {'+', ext(131)}, {'[', ext(26)},  {'}', ext(27)},
        {';', ext(39)},  {':', ext(39)},  {'\'', ext(40)}, {'"', ext(40)},  {'`', ext(41)},
        {'~', ext(41)},  {'\\', ext(43)}, {'|', ext(43)},  {',', ext(51)},  {'<', ext(51)},
        {'.', ext(52)},  {'/', ext(53)},  {'?', ext(53)},  {' ', ord(' ')}, {'\r', ""},
        {1, ""},         {0, ""},         {U'\u00E9', ""}};
    for (const auto& c : cases) EXPECT_EQ(altPressOf(c.typed), c.press) << static_cast<unsigned>(c.typed);
}

TEST(PcKeyboard, AltWithAKeyFromItsPress) {
    // The press may already carry Shift or Ctrl: 141 is Ctrl-Up and gives Alt-Up, 152, and 84 is
    // Shift-F1 and gives Alt-F1, 104. A press that is itself an Alt press, such as 30 for Alt-A,
    // gives an empty string.
    struct { std::string press, withAlt; } cases[] = {
        {ext(72), ext(152)},  {ext(80), ext(160)}, {ext(141), ext(152)}, {ext(83), ext(163)},
        {ext(59), ext(104)},  {ext(134), ext(140)}, {ext(84), ext(104)}, {ord(13), ext(28)},
        {ord(8), ext(14)},    {ord(27), ext(1)},    {ord(9), ext(165)},  {ext(15), ext(165)},
        {ord('q'), ext(16)},  {ord('.'), ext(52)},  {ext(76), ""},       {ord(130), ""},
        {ext(30), ""},        {"", ""}};
    for (const auto& c : cases) EXPECT_EQ(pressWithAlt(c.press), c.withAlt);
}

}  // namespace
}  // namespace ashcomb
