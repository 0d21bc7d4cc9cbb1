#include "terminal/terminal_keys.h"

#include "terminal/escape_sequence.h"
#include "console/pc_keyboard.h"

#include <cstdlib>

#include <curses.h>  // last: its macros must not meet other headers

namespace ashcomb {

namespace {
// Key codes of the terminal description's own capabilities lie below this.
constexpr int kCursesCodeLimit = 2048;
}  // namespace

std::string pressForFunctionKey(int n) {
    if (n < 1 || n > 60) return "";
    PcPresses p = pcPresses(functionKey((n - 1) % 12 + 1));
    switch ((n - 1) / 12) {
        case 0: return p.plain;
        case 1: return p.shift;
        case 2: return p.ctrl;
        case 4: return p.alt;
    }
    return "";  // Ctrl with Shift: the PC has no code for it
}

void TerminalKeys::setUp() {
    using K = PcKey;
    auto plain = [](K key) { return pcPresses(key).plain; };
    auto shifted = [](K key) { return pcPresses(key).shift; };
    // What terminfo names a key for, whatever sequence this terminal sends
    // (the Linux console's Esc Tab is Shift-Tab, not Alt-Tab).
    const std::pair<int, std::string> named[] = {
        {KEY_UP, plain(K::up)},          {KEY_DOWN, plain(K::down)},        {KEY_LEFT, plain(K::left)},
        {KEY_RIGHT, plain(K::right)},    {KEY_HOME, plain(K::home)},        {KEY_END, plain(K::end)},
        {KEY_PPAGE, plain(K::pageUp)},   {KEY_NPAGE, plain(K::pageDown)},   {KEY_IC, plain(K::insert)},
        {KEY_DC, plain(K::del)},         {KEY_BACKSPACE, plain(K::backspace)}, {KEY_ENTER, plain(K::enter)},
        {KEY_BTAB, shifted(K::tab)},     {KEY_B2, plain(K::centre)},        {KEY_A1, plain(K::home)},
        {KEY_A3, plain(K::pageUp)},      {KEY_C1, plain(K::end)},           {KEY_C3, plain(K::pageDown)},
        {KEY_FIND, plain(K::home)},      {KEY_SELECT, plain(K::end)},       {KEY_LL, plain(K::end)},
        {KEY_SR, shifted(K::up)},        {KEY_SF, shifted(K::down)},        {KEY_SLEFT, shifted(K::left)},
        {KEY_SRIGHT, shifted(K::right)}, {KEY_SHOME, shifted(K::home)},     {KEY_SEND, shifted(K::end)},
        {KEY_SPREVIOUS, shifted(K::pageUp)}, {KEY_SNEXT, shifted(K::pageDown)}, {KEY_SIC, shifted(K::insert)},
        {KEY_SDC, shifted(K::del)},
    };
    for (const auto& [code, press] : named) codes_[code] = press;
    for (int n = 1; n <= 63; ++n) {
        std::string press = pressForFunctionKey(n);
        if (!press.empty()) codes_[KEY_F(n)] = press;
    }
    const char* mouse = tigetstr("kmous");
    if (mouse != nullptr && mouse != reinterpret_cast<const char*>(-1))
        for (const char* c = mouse; *c != '\0'; ++c) mouseStart_ += static_cast<char32_t>(static_cast<unsigned char>(*c));
    // The other keys of the terminal description (Ctrl and Alt with the
    // arrows as kUP5 and kUP3, the keypad's middle as kbeg ...) are what
    // their sequences name.
    for (int code = KEY_MIN; code < kCursesCodeLimit; ++code) {
        if (code == KEY_MOUSE || codes_.count(code) != 0) continue;
        std::u32string chars = sequenceOf(code);
        if (chars.empty() || chars[0] != U'\x1b') continue;
        EscapeDecoding d = decodeEscape(chars, true);
        if (d.length == chars.size() && !d.press.empty()) codes_[code] = d.press;
    }
}

std::string TerminalKeys::decode(int status, unsigned int ch) const {
    if (status == KEY_CODE_YES) {
        auto it = codes_.find(static_cast<int>(ch));
        return it == codes_.end() ? std::string() : it->second;
    }
    return keptOrMarkedPress(static_cast<char32_t>(ch));
}

std::u32string TerminalKeys::sequenceOf(int code) {
    std::u32string chars;
    if (char* seq = keybound(code, 0)) {
        for (const char* c = seq; *c != '\0'; ++c) chars += static_cast<char32_t>(static_cast<unsigned char>(*c));
        std::free(seq);
    }
    return chars;
}

std::u32string TerminalKeys::sequenceStart(int status, unsigned int ch) const {
    if (status == KEY_CODE_YES) return ch == KEY_MOUSE ? mouseStart_ : std::u32string();
    return beginsEscape(ch) ? std::u32string(1, static_cast<char32_t>(ch)) : std::u32string();
}

}  // namespace ashcomb
