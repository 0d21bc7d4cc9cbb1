/*
 * Turns what curses returns for a key into the console's key presses. setUp fills one table in
 * order of precedence: fixed key codes, function keys, extended capabilities, taught sequences,
 * and last the codes still left, decoded from the sequences they stand for. decode looks key codes
 * up there and passes characters on without it, so setUp has to come first. sequenceStart covers
 * the results that open a longer sequence.
 */
#include "console/terminal_keys.h"

#include "console/escape_sequence.h"
#include "console/key_codes.h"

#include <cstdlib>

#include <curses.h>  // last: its macros must not meet other headers

namespace ashcomb {

namespace {
// Codes for the taught sequences, well above those curses hands out for
// the extended capabilities of the terminal description.
constexpr int kFirstOwnCode = 2048;
}  // namespace

void TerminalKeys::setUp(bool unicode) {
    unicode_ = unicode;
    using K = NamedKey;
    const std::pair<int, K> named[] = {
        {KEY_UP, K::up},           {KEY_DOWN, K::down},        {KEY_LEFT, K::left},
        {KEY_RIGHT, K::right},     {KEY_HOME, K::home},        {KEY_END, K::end},
        {KEY_PPAGE, K::pageUp},    {KEY_NPAGE, K::pageDown},   {KEY_IC, K::insert},
        {KEY_DC, K::del},          {KEY_BACKSPACE, K::backspace}, {KEY_ENTER, K::enter},
        {KEY_BTAB, K::backTab},    {KEY_B2, K::keypadCentre},  {KEY_A1, K::home},
        {KEY_A3, K::pageUp},       {KEY_C1, K::end},           {KEY_C3, K::pageDown},
        {KEY_FIND, K::home},       {KEY_SELECT, K::end},       {KEY_LL, K::end},
        // Shifted, the keys keep their codes.
        {KEY_SR, K::up},           {KEY_SF, K::down},          {KEY_SLEFT, K::left},
        {KEY_SRIGHT, K::right},    {KEY_SHOME, K::home},       {KEY_SEND, K::end},
        {KEY_SPREVIOUS, K::pageUp}, {KEY_SNEXT, K::pageDown},  {KEY_SIC, K::insert},
        {KEY_SDC, K::del},
    };
    for (auto [code, key] : named) codes_[code] = pressForNamedKey(key);
    for (int n = 1; n <= 63; ++n) {
        std::string press = pressForFunctionKey(n);
        if (!press.empty()) codes_[KEY_F(n)] = press;
    }
    for (const CapabilityKey& cap : capabilityKeys()) {
        const char* seq = tigetstr(cap.name);
        // tigetstr gives null for an absent string and -1 for a name that is no string capability;
        // neither may be dereferenced.
        if (seq == nullptr || seq == reinterpret_cast<const char*>(-1) || *seq == '\0') continue;
        int code = key_defined(seq);
        // A code already in the table keeps its press, so the fixed names win over the
        // capabilities.
        if (code > 0 && codes_.find(code) == codes_.end()) codes_[code] = pressForNamedKey(cap.key);
    }
    const char* mouse = tigetstr("kmous");
    if (mouse != nullptr && mouse != reinterpret_cast<const char*>(-1))
        for (const char* c = mouse; *c != '\0'; ++c) mouseStart_ += static_cast<char32_t>(static_cast<unsigned char>(*c));
    int next = kFirstOwnCode;
    for (const KeyAlias& alias : keyAliases()) {
        // key_defined gives 0 only for a sequence that is free; a bound one gives its code and a
        // clash gives -1.
        if (key_defined(alias.sequence.c_str()) != 0) continue;  // known, or clashes
        // The number moves on only once curses accepts a sequence, so the taught codes run from
        // 2048 without gaps.
        if (define_key(alias.sequence.c_str(), next) == OK) codes_[next++] = alias.press;
    }
    // The other keys of the terminal description (Alt with the arrows as
    // kUP3 and the like) are what their sequences name.
    for (int code = KEY_MIN; code < kFirstOwnCode; ++code) {
        // The mouse key stays out of the table because sequenceStart answers for it.
        if (code == KEY_MOUSE || codes_.count(code) != 0) continue;
        std::u32string chars = sequenceOf(code);
        if (chars.empty() || chars[0] != U'\x1b') continue;
        EscapeDecoding d = decodeEscape(chars, true);
        // The decoding must use up the whole sequence, or a press found in its first part would
        // stand for the wrong key.
        if (d.length == chars.size() && !d.press.empty()) codes_[code] = d.press;
    }
}

std::string TerminalKeys::decode(int status, unsigned int ch) const {
    if (status == KEY_CODE_YES) {
        auto it = codes_.find(static_cast<int>(ch));
        return it == codes_.end() ? std::string() : it->second;
    }
    if (!unicode_ && ch >= 128) return "";  // a byte of some other code page
    return pressForCharacter(static_cast<char32_t>(ch));
}

std::u32string TerminalKeys::sequenceOf(int code) {
    std::u32string chars;
    // keybound allocates the string it returns, so it is freed here once copied.
    if (char* seq = keybound(code, 0)) {
        for (const char* c = seq; *c != '\0'; ++c) chars += static_cast<char32_t>(static_cast<unsigned char>(*c));
        std::free(seq);
    }
    return chars;
}

std::u32string TerminalKeys::sequenceStart(int status, unsigned int ch) const {
    if (status == KEY_CODE_YES) return ch == KEY_MOUSE ? mouseStart_ : std::u32string();
    return ch == 27 ? std::u32string(1, U'\x1b') : std::u32string();
}

}  // namespace ashcomb
