// The browser's key table: the console's presses for the keys and modifiers
// of browser key events, the same presses the terminal host makes for the
// same keys. The page looks an event up in it as it comes (page/keyboard.js); the
// browser tests press the keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>

#include "console/pc_keyboard.h"
#include "web/web_keys.h"

namespace ashcomb {
namespace {

using namespace browser_mod;

std::string ext(int scan) { return extendedPress(scan); }
std::string ord(int code) { return ordinaryPress(code); }

// The table's press for this key and these modifiers, or empty.
std::string entry(const std::string& key, int mods) {
    for (const BrowserKey& k : browserKeyTable())
        if (k.key == key && k.modifiers == mods) return k.press;
    return "";
}

// A key the browser names ("ArrowUp", "F1" ...), not a typed character.
bool isName(const std::string& key) {
    return key.size() > 1 && std::all_of(key.begin(), key.end(), [](unsigned char c) { return std::isalnum(c); });
}

// The page looks a typed character up without Shift (Shift-a is "A") and
// without Ctrl and Alt when both are held (AltGr), so these are its entries.
TEST(WebKeys, EventsAsPresses) {
    struct Case { const char* key; int mods; std::string press; } cases[] = {
        {"Enter", 0, ord(13)},        {"Escape", 0, ord(27)},      {"Backspace", 0, ord(8)},
        {"Tab", 0, ord(9)},           {"Tab", shift, ext(15)},     {"ArrowUp", 0, ext(72)},
        {"ArrowDown", shift, ext(80)}, {"ArrowLeft", 0, ext(75)},  {"ArrowRight", 0, ext(77)},
        {"Home", 0, ext(71)},         {"End", 0, ext(79)},         {"PageUp", 0, ext(73)},
        {"PageDown", 0, ext(81)},     {"Insert", 0, ext(82)},      {"Delete", 0, ext(83)},
        {"ArrowLeft", ctrl, ext(115)}, {"ArrowRight", ctrl, ext(116)}, {"Home", ctrl, ext(119)},
        {"PageDown", ctrl, ext(118)}, {"Clear", 0, ext(76)},
        {"F1", 0, ext(59)},           {"F10", 0, ext(68)},         {"F11", 0, ext(133)},
        {"F12", 0, ext(134)},         {"F1", shift, ext(84)},      {"F12", shift, ext(136)},
        {"F1", ctrl, ext(94)},        {"F1", alt, ext(104)},       {"F12", alt, ext(140)},
        {"a", 0, ord('a')},           {"A", 0, ord('A')},          {" ", 0, ord(' ')},
        {"7", 0, ord('7')},           {"~", 0, ord('~')},          {"\u00e9", 0, ord(130)},
        {"\u00bd", 0, ord(171)},      {"\u2502", 0, ord(179)},     {"\u263a", 0, ord(1)},
        {"@", 0, ord('@')},           {"{", 0, ord('{')},
        {"a", ctrl, ord(1)},          {"z", ctrl, ord(26)},        {" ", ctrl, ext(3)},
        {"q", alt, ext(16)},          {"Q", alt, ext(16)},         {"m", alt, ext(50)},
        {"1", alt, ext(120)},         {"0", alt, ext(129)}};
    for (const auto& c : cases) EXPECT_EQ(entry(c.key, c.mods), c.press) << c.key << " " << c.mods;
}

TEST(WebKeys, TheBrowserKeepsItsOwnShortcuts) {
    struct Case { const char* key; int mods; } cases[] = {
        {"c", ctrl}, {"v", ctrl}, {"x", ctrl}, {"r", ctrl}, {"l", ctrl}, {"f", ctrl}, {"t", ctrl},
        {"w", ctrl}, {"I", ctrl} /* Ctrl-Shift-I */, {"ArrowLeft", alt},
        {"\u20ac", 0}, {"Shift", shift}, {"Control", ctrl}, {"Meta", 0}, {"Dead", 0},
        {"Unidentified", 0}, {"", 0}};
    for (const auto& c : cases) EXPECT_EQ(entry(c.key, c.mods), "") << c.key << " " << c.mods;
}

TEST(WebKeys, EveryEntryIsAPressOnce) {
    std::set<std::pair<std::string, int>> seen;
    for (const BrowserKey& k : browserKeyTable()) {
        EXPECT_FALSE(k.press.empty()) << k.key;
        EXPECT_TRUE(seen.insert({k.key, k.modifiers}).second) << k.key << " " << k.modifiers;
        // what the page looks a typed character up with: never Shift, never Ctrl and Alt
        bool shiftOrAltGr = (k.modifiers & shift) != 0 || (k.modifiers & (ctrl | alt)) == (ctrl | alt);
        EXPECT_TRUE(isName(k.key) || !shiftOrAltGr) << k.key << " " << k.modifiers;
    }
    EXPECT_GT(seen.size(), 300u);
}

}  // namespace
}  // namespace ashcomb
