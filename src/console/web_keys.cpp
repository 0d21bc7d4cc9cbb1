#include "console/web_keys.h"

#include <map>
#include <utility>

#include "console/cp437.h"
#include "console/key_codes.h"

namespace ashcomb {

namespace {

using namespace browser_mod;

std::string utf8(char32_t ch) {
    std::string s;
    appendUtf8(s, ch);
    return s;
}

// The press a terminal gives for this escape sequence (Alt with a letter or
// digit arrives as Esc and the character there).
std::string aliasPress(const std::string& sequence) {
    for (const KeyAlias& alias : keyAliases())
        if (alias.sequence == sequence) return alias.press;
    return "";
}

std::vector<BrowserKey> buildTable() {
    std::vector<BrowserKey> t;
    auto add = [&](std::string key, int mods, std::string press) {
        if (!press.empty()) t.push_back({std::move(key), mods, std::move(press)});
    };
    // Keys the browser names; with Shift they keep their codes, with Ctrl
    // they have their own scan codes. With Alt they are left to the browser
    // (Alt-Left goes back a page).
    struct Named { const char* key; NamedKey plain; NamedKey ctrl; };
    const Named named[] = {
        {"ArrowUp", NamedKey::up, NamedKey::ctrlUp},
        {"ArrowDown", NamedKey::down, NamedKey::ctrlDown},
        {"ArrowLeft", NamedKey::left, NamedKey::ctrlLeft},
        {"ArrowRight", NamedKey::right, NamedKey::ctrlRight},
        {"Home", NamedKey::home, NamedKey::ctrlHome},
        {"End", NamedKey::end, NamedKey::ctrlEnd},
        {"PageUp", NamedKey::pageUp, NamedKey::ctrlPageUp},
        {"PageDown", NamedKey::pageDown, NamedKey::ctrlPageDown},
        {"Insert", NamedKey::insert, NamedKey::ctrlInsert},
        {"Delete", NamedKey::del, NamedKey::ctrlDel},
    };
    for (const Named& n : named) {
        add(n.key, 0, pressForNamedKey(n.plain));
        add(n.key, shift, pressForNamedKey(n.plain));
        add(n.key, ctrl, pressForNamedKey(n.ctrl));
    }
    add("Clear", 0, pressForNamedKey(NamedKey::keypadCentre));  // keypad 5 without Num Lock
    for (int mods : {0, shift}) {
        add("Enter", mods, pressForNamedKey(NamedKey::enter));
        add("Backspace", mods, pressForNamedKey(NamedKey::backspace));
        add("Escape", mods, ordinaryPress(27));
    }
    add("Tab", 0, ordinaryPress(9));
    add("Tab", shift, pressForNamedKey(NamedKey::backTab));
    // F1-F12, with Shift, Ctrl and Alt as the function-key banks number them.
    const std::pair<int, int> banks[] = {{0, 0}, {shift, 12}, {ctrl, 24}, {alt, 48}};
    for (auto [mods, offset] : banks)
        for (int k = 1; k <= 12; ++k) add("F" + std::to_string(k), mods, pressForFunctionKey(offset + k));
    // Typed characters: every character of the code page, through its glyph
    // table as the terminal reads them (printable ASCII is itself).
    for (int code = 1; code < 256; ++code) {
        char32_t ch = (code >= 32 && code < 127) ? static_cast<char32_t>(code) : cp437Glyph(static_cast<std::uint8_t>(code));
        if (ch == U' ' && code != ' ') continue;  // the blank of code 255 is typed as a space
        add(utf8(ch), 0, pressForCharacter(ch));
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
        std::string press = aliasPress(std::string("\x1b") + letter);
        add(std::string(1, letter), alt, press);
        add(std::string(1, static_cast<char>(letter - 'a' + 'A')), alt, press);
    }
    for (char digit = '0'; digit <= '9'; ++digit) add(std::string(1, digit), alt, aliasPress(std::string("\x1b") + digit));
    return t;
}

// True when the key is one typed character: one UTF-8 sequence.
bool isOneCharacter(const std::string& key) {
    if (key.empty()) return false;
    auto lead = static_cast<unsigned char>(key[0]);
    std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    return key.size() == length;
}

}  // namespace

const std::vector<BrowserKey>& browserKeyTable() {
    static const std::vector<BrowserKey> table = buildTable();
    return table;
}

std::string pressForBrowserKey(const std::string& key, int modifiers) {
    static const std::map<std::pair<std::string, int>, std::string> index = [] {
        std::map<std::pair<std::string, int>, std::string> m;
        for (const BrowserKey& k : browserKeyTable()) m.emplace(std::make_pair(k.key, k.modifiers), k.press);
        return m;
    }();
    if (isOneCharacter(key)) {
        modifiers &= ~shift;
        if ((modifiers & (ctrl | alt)) == (ctrl | alt)) modifiers = 0;  // AltGr
    }
    auto it = index.find({key, modifiers});
    return it == index.end() ? std::string() : it->second;
}

}  // namespace ashcomb
