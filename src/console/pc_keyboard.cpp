/*
 * Turns keys and typed characters into the byte strings the program reads, and adds Alt to a press
 * already made. The presses are built by ordinaryPress and extendedPress, so length tells the
 * kinds apart: one byte, two bytes, or empty for no press. pcPresses holds the special keys and
 * kTypingRows the typing keys; pressWithAlt searches the first, turned round into a map, then
 * falls back on the second through altPressOf. That map, built on the first call, is the only
 * state kept.
 */
#include "console/pc_keyboard.h"

#include <map>
#include <string_view>

#include "console/cp437.h"

namespace ashcomb {

namespace {

std::string ord(int c) { return ordinaryPress(c); }
std::string ext(int s) { return extendedPress(s); }

// The typing keys of the US layout, row by row: the characters they type
// alone and with Shift, and the Alt scan code of the row's first key.
struct TypingRow {
    std::u32string_view plain, shifted;
    int firstAltScan;
};
// A character's position is added to the row's first scan code, so both strings must follow the
// keyboard's order: e stands at 2 in the Q row, giving 16 + 2 = 18.
constexpr TypingRow kTypingRows[] = {
    {U"1234567890-=", U"!@#$%^&*()_+", scan::alt1},
    {U"qwertyuiop[]", U"QWERTYUIOP{}", scan::altQ},
    {U"asdfghjkl;'`", U"ASDFGHJKL:\"~", scan::altA},
    {U"\\", U"|", scan::altBackslash},
    {U"zxcvbnm,./", U"ZXCVBNM<>?", scan::altZ},
};

}  // namespace

std::string ordinaryPress(int code) { return std::string(1, static_cast<char>(code)); }

std::string extendedPress(int scanCode) {
    // Built by count, since the literal "\0" would be read as an empty string.
    std::string press(1, '\0');
    press += static_cast<char>(scanCode);
    return press;
}

PcPresses pcPresses(PcKey key) {
    using namespace scan;
    switch (key) {
        // With Shift the cursor keys keep their codes.
        case PcKey::up: return {ext(up), ext(up), ext(ctrlUp), ext(altUp)};
        case PcKey::down: return {ext(down), ext(down), ext(ctrlDown), ext(altDown)};
        case PcKey::right: return {ext(right), ext(right), ext(ctrlRight), ext(altRight)};
        case PcKey::left: return {ext(left), ext(left), ext(ctrlLeft), ext(altLeft)};
        case PcKey::home: return {ext(home), ext(home), ext(ctrlHome), ext(altHome)};
        case PcKey::end: return {ext(end), ext(end), ext(ctrlEnd), ext(altEnd)};
        case PcKey::pageUp: return {ext(pageUp), ext(pageUp), ext(ctrlPageUp), ext(altPageUp)};
        case PcKey::pageDown: return {ext(pageDown), ext(pageDown), ext(ctrlPageDown), ext(altPageDown)};
        case PcKey::insert: return {ext(insert), ext(insert), ext(ctrlInsert), ext(altInsert)};
        case PcKey::del: return {ext(del), ext(del), ext(ctrlDel), ext(altDel)};
        case PcKey::centre: return {ext(centre), ext(centre), ext(ctrlCentre), ""};
        case PcKey::enter: return {ord(ascii::enter), ord(ascii::enter), ord(ascii::ctrlEnter), ext(altEnter)};
        case PcKey::tab: return {ord(ascii::tab), ext(backTab), ext(ctrlTab), ext(altTab)};
        case PcKey::backspace:
            return {ord(ascii::backspace), ord(ascii::backspace), ord(ascii::ctrlBackspace), ext(altBackspace)};
        case PcKey::esc: return {ord(ascii::esc), ord(ascii::esc), ord(ascii::esc), ext(altEsc)};
        default: break;
    }
    // Keys before f1 have returned above, so n runs from 0 to 11; Ctrl-F12 has n 11 and gives 137
    // + 11 - 10 = 138.
    const int n = static_cast<int>(key) - static_cast<int>(PcKey::f1);  // 0 for F1
    if (n < 10) return {ext(f1 + n), ext(shiftF1 + n), ext(ctrlF1 + n), ext(altF1 + n)};
    return {ext(f11 + n - 10), ext(shiftF11 + n - 10), ext(ctrlF11 + n - 10), ext(altF11 + n - 10)};
}

std::string pressForCharacter(char32_t ch) {
    if (ch == 0) return ext(scan::ctrlAt);
    if (ch == U'\r') return ord(ascii::enter);
    if (ch == 127) return ord(ascii::backspace);
    int c = cp437Code(ch);
    // Zero is refused too: an ordinary press from here never holds code 0, which begins an
    // extended key.
    if (c <= 0) return "";
    return ord(c);
}

std::string keptOrMarkedPress(char32_t ch) {
    std::string press = pressForCharacter(ch);
    if (!press.empty() || (ch >= 0x80 && ch < 0xA0)) return press;
    return ext(scan::notInCodePage);
}

std::string altPressOf(char32_t typed) {
    if (typed == U' ') return ord(' ');
    for (const TypingRow& row : kTypingRows)
        for (std::u32string_view chars : {row.plain, row.shifted})
            if (std::size_t at = chars.find(typed); at != std::u32string_view::npos)
                return ext(row.firstAltScan + static_cast<int>(at));
    return "";
}

std::string pressWithAlt(const std::string& press) {
    static const std::map<std::string, std::string> alt = [] {
        std::map<std::string, std::string> m;
        for (int k = 0; k < kPcKeys; ++k) {
            PcPresses p = pcPresses(static_cast<PcKey>(k));
            if (p.alt.empty()) continue;
            // emplace ignores a repeated press, as when Shift changes nothing. Alt wins over Ctrl:
            // Ctrl-Up, 141, leads to 152.
            for (const std::string& without : {p.plain, p.shift, p.ctrl}) m.emplace(without, p.alt);
            // A press that already has Alt stays as it is.
            m.emplace(p.alt, p.alt);
        }
        return m;
    }();
    auto it = alt.find(press);
    if (it != alt.end()) return it->second;
    // The cast keeps codes from 128 up positive where char is signed; they match no row and give
    // an empty press.
    if (press.size() == 1) return altPressOf(static_cast<unsigned char>(press[0]));
    return "";
}

}  // namespace ashcomb
