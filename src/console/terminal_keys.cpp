#include "console/terminal_keys.h"

#include "console/key_codes.h"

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
        if (seq == nullptr || seq == reinterpret_cast<const char*>(-1) || *seq == '\0') continue;
        int code = key_defined(seq);
        if (code > 0 && codes_.find(code) == codes_.end()) codes_[code] = pressForNamedKey(cap.key);
    }
    int next = kFirstOwnCode;
    for (const KeyAlias& alias : keyAliases()) {
        if (key_defined(alias.sequence.c_str()) != 0) continue;  // known, or clashes
        if (define_key(alias.sequence.c_str(), next) == OK) codes_[next++] = alias.press;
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

}  // namespace ashcomb
