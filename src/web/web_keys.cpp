#include "web/web_keys.h"

#include <utility>

#include "console/cp437.h"
#include "console/pc_keyboard.h"
#include "console/utf8.h"

namespace ashcomb {

namespace {

using namespace browser_mod;

std::vector<BrowserKey> buildTable() {
    std::vector<BrowserKey> t;
    auto add = [&](std::string key, int mods, std::string press) {
        if (!press.empty()) t.push_back({std::move(key), mods, std::move(press)});
    };
    // Keys the browser names; with Shift they keep their codes, with Ctrl
    // they have their own scan codes. With Alt they are left to the browser
    // (Alt-Left goes back a page).
    const std::pair<const char*, PcKey> cursorKeys[] = {
        {"ArrowUp", PcKey::up},     {"ArrowDown", PcKey::down}, {"ArrowLeft", PcKey::left},
        {"ArrowRight", PcKey::right}, {"Home", PcKey::home},     {"End", PcKey::end},
        {"PageUp", PcKey::pageUp},  {"PageDown", PcKey::pageDown}, {"Insert", PcKey::insert},
        {"Delete", PcKey::del},
    };
    for (auto [key, pc] : cursorKeys) {
        PcPresses p = pcPresses(pc);
        add(key, 0, p.plain);
        add(key, shift, p.shift);
        add(key, ctrl, p.ctrl);
    }
    add("Clear", 0, pcPresses(PcKey::centre).plain);  // keypad 5 without Num Lock
    const std::pair<const char*, PcKey> editingKeys[] = {
        {"Enter", PcKey::enter}, {"Backspace", PcKey::backspace}, {"Escape", PcKey::esc}, {"Tab", PcKey::tab}};
    for (auto [key, pc] : editingKeys) {
        PcPresses p = pcPresses(pc);
        add(key, 0, p.plain);
        add(key, shift, p.shift);  // Shift-Tab is the back tab; the others keep their codes
    }
    // F1-F12, alone and with Shift, Ctrl and Alt.
    for (int k = 1; k <= 12; ++k) {
        PcPresses p = pcPresses(functionKey(k));
        const std::string name = "F" + std::to_string(k);
        add(name, 0, p.plain);
        add(name, shift, p.shift);
        add(name, ctrl, p.ctrl);
        add(name, alt, p.alt);
    }
    // Typed characters: every character of the code page, through its glyph
    // table as the terminal reads them (printable ASCII is itself).
    for (int code = 1; code < 256; ++code) {
        char32_t ch = (code >= 32 && code < 127) ? static_cast<char32_t>(code) : cp437Glyph(static_cast<std::uint8_t>(code));
        if (ch == U' ' && code != ' ') continue;  // the blank of code 255 is typed as a space
        add(encodeUtf8(ch), 0, pressForCharacter(ch));
    }
    // Ctrl with a letter: codes 1-26, as a terminal sends them; but the
    // browser keeps its common shortcuts (copy, paste and cut, find, the
    // address bar, print, reload, tabs and windows). Ctrl with Space is NUL
    // (the extended key 3).
    const std::string browserShortcuts = "cfklnpqrtvwx";
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        if (browserShortcuts.find(letter) != std::string::npos) continue;
        add(std::string(1, letter), ctrl, pressForCharacter(static_cast<char32_t>(letter - 'a' + 1)));
    }
    add(" ", ctrl, pressForCharacter(0));
    // Alt with a letter or digit: the PC's own scan codes.
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        std::string press = altPressOf(static_cast<char32_t>(letter));
        add(std::string(1, letter), alt, press);
        add(std::string(1, static_cast<char>(letter - 'a' + 'A')), alt, press);
    }
    for (char digit = '0'; digit <= '9'; ++digit) add(std::string(1, digit), alt, altPressOf(static_cast<char32_t>(digit)));
    return t;
}

}  // namespace

const std::vector<BrowserKey>& browserKeyTable() {
    static const std::vector<BrowserKey> table = buildTable();
    return table;
}

}  // namespace ashcomb
