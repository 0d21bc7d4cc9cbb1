#include "console/escape_sequence.h"

#include <map>
#include <vector>

#include "console/key_codes.h"

namespace ashcomb {

namespace {

constexpr char32_t kEsc = 27;
// Longer than any key's sequence: a run of parameters this long is no key.
constexpr std::size_t kLongestSequence = 32;

std::string ord(int code) { return ordinaryPress(code); }
std::string ext(int scan) { return extendedPress(scan); }

// The keys that come as sequences, each with its presses alone (or with
// Shift, which changes nothing), with Ctrl and with Alt, as the PC's
// enhanced keyboard reports them.
enum class Key {
    up, down, right, left, home, end, pageUp, pageDown, insert, del, centre,
    enter, tab, backspace, esc, f1,  // f1 + n - 1 for Fn
};
constexpr int kFunctionKeys = 12;

struct Presses {
    std::string plain, shift, ctrl, alt;
};

Presses pressesOf(Key key) {
    switch (key) {
        case Key::up: return {ext(72), ext(72), ext(141), ext(152)};
        case Key::down: return {ext(80), ext(80), ext(145), ext(160)};
        case Key::right: return {ext(77), ext(77), ext(116), ext(157)};
        case Key::left: return {ext(75), ext(75), ext(115), ext(155)};
        case Key::home: return {ext(71), ext(71), ext(119), ext(151)};
        case Key::end: return {ext(79), ext(79), ext(117), ext(159)};
        case Key::pageUp: return {ext(73), ext(73), ext(132), ext(153)};
        case Key::pageDown: return {ext(81), ext(81), ext(118), ext(161)};
        case Key::insert: return {ext(82), ext(82), ext(146), ext(162)};
        case Key::del: return {ext(83), ext(83), ext(147), ext(163)};
        case Key::centre: return {ext(76), ext(76), ext(143), ""};
        case Key::enter: return {ord(13), ord(13), ord(10), ext(28)};
        case Key::tab: return {ord(9), ext(15), ext(148), ext(165)};
        case Key::backspace: return {ord(8), ord(8), ord(127), ext(14)};
        case Key::esc: return {ord(27), ord(27), ord(27), ext(1)};
        default: break;
    }
    int n = static_cast<int>(key) - static_cast<int>(Key::f1) + 1;
    return {pressForFunctionKey(n), pressForFunctionKey(12 + n), pressForFunctionKey(24 + n),
            pressForFunctionKey(48 + n)};
}

Key functionKey(int n) { return static_cast<Key>(static_cast<int>(Key::f1) + n - 1); }

// xterm's modifier parameter: 1 plus the sum of 1 Shift, 2 Alt, 4 Ctrl and
// 8 Meta (taken as Alt).
std::string pressOf(Key key, int modifier) {
    Presses p = pressesOf(key);
    int bits = modifier > 1 ? modifier - 1 : 0;
    if (bits & (2 | 8)) return p.alt;
    if (bits & 4) return p.ctrl;
    if (bits & 1) return p.shift;
    return p.plain;
}

// Alt with a typed character: the scan code of the key it is on (US
// layout); Alt gives the same code with or without Shift.
std::string altCharacter(char32_t ch) {
    static constexpr int altLetter[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                          49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
    if (ch >= 'a' && ch <= 'z') return ext(altLetter[ch - 'a']);
    if (ch >= 'A' && ch <= 'Z') return ext(altLetter[ch - 'A']);
    if (ch >= '1' && ch <= '9') return ext(120 + static_cast<int>(ch - '1'));
    if (ch == '0') return ext(129);
    struct Punct { char32_t plain, shifted; int scan; };
    static constexpr Punct punct[] = {
        {'-', '_', 130}, {'=', '+', 131}, {'[', '{', 26}, {']', '}', 27}, {';', ':', 39},
        {'\'', '"', 40}, {'`', '~', 41},  {'\\', '|', 43}, {',', '<', 51}, {'.', '>', 52},
        {'/', '?', 53}};
    for (const Punct& p : punct)
        if (ch == p.plain || ch == p.shifted) return ext(p.scan);
    static constexpr char shiftedDigits[] = ")!@#$%^&*(";  // on 0, 1, ... 9
    for (int d = 0; d < 10; ++d)
        if (ch == static_cast<char32_t>(shiftedDigits[d])) return ext(d == 0 ? 129 : 119 + d);
    if (ch == ' ') return ord(' ');  // the PC's Alt-Space is a plain space
    if (ch == '\r') return pressOf(Key::enter, 3);
    if (ch == '\t') return pressOf(Key::tab, 3);
    if (ch == 127 || ch == 8) return pressOf(Key::backspace, 3);
    return "";  // Alt with Ctrl and a letter, or a character the PC keyboard lacks
}

bool isParameter(char32_t c) { return c >= 0x30 && c <= 0x3F; }
bool isIntermediate(char32_t c) { return c >= 0x20 && c <= 0x2F; }
bool isFinal(char32_t c) { return c >= 0x40 && c <= 0x7E; }

// The numbers of a parameter string "1;5" (a ":" part is left out; an
// empty number is 0).
std::vector<int> numbers(std::u32string_view params) {
    std::vector<int> out(1, 0);
    bool skipping = false;
    for (char32_t c : params) {
        if (c == ';') {
            out.push_back(0);
            skipping = false;
        } else if (c == ':') {
            skipping = true;
        } else if (c >= '0' && c <= '9' && !skipping) {
            int& n = out.back();
            if (n < 100000) n = n * 10 + static_cast<int>(c - '0');
        }
    }
    return out;
}

int parameter(const std::vector<int>& p, std::size_t i, int dflt) {
    return i < p.size() && p[i] != 0 ? p[i] : dflt;
}

// The press of the final letters that CSI and SS3 sequences share: the
// arrows, Home, End, the keypad's centre and F1 to F4.
std::string cursorOrFunctionPress(char32_t final, int modifier) {
    switch (final) {
        case 'A': return pressOf(Key::up, modifier);
        case 'B': return pressOf(Key::down, modifier);
        case 'C': return pressOf(Key::right, modifier);
        case 'D': return pressOf(Key::left, modifier);
        case 'H': return pressOf(Key::home, modifier);
        case 'F': return pressOf(Key::end, modifier);
        case 'E': return pressOf(Key::centre, modifier);
        case 'P': case 'Q': case 'R': case 'S':
            return pressOf(functionKey(static_cast<int>(final - 'P') + 1), modifier);
    }
    return "";
}

// The press of a complete CSI sequence: parameters, then the final.
std::string csiPress(std::u32string_view params, char32_t final) {
    if (!params.empty() && params.front() >= '<' && params.front() <= '?') return "";  // private: mouse, replies
    std::vector<int> p = numbers(params);
    int modifier = parameter(p, 1, 1);
    switch (final) {
        case 'A': case 'B': case 'C': case 'D': case 'H': case 'F': case 'E':
        case 'P': case 'Q': case 'R': case 'S':
            return cursorOrFunctionPress(final, modifier);
        case 'Z': return pressOf(Key::tab, 2);
        // rxvt: Shift with the arrows.
        case 'a': return pressOf(Key::up, 2);
        case 'b': return pressOf(Key::down, 2);
        case 'c': return pressOf(Key::right, 2);
        case 'd': return pressOf(Key::left, 2);
        case 'u': {  // the kitty keyboard protocol: the key's character, then the modifier
            switch (parameter(p, 0, 0)) {
                case 9: return pressOf(Key::tab, modifier);
                case 13: return pressOf(Key::enter, modifier);
                case 27: return pressOf(Key::esc, modifier);
                case 127: return pressOf(Key::backspace, modifier);
            }
            return "";
        }
        case '~': case '$': case '^': case '@': {
            // VT220 keys by number; rxvt marks Shift with "$", Ctrl with "^"
            // and both with "@" instead of a modifier.
            if (final == '$') modifier = 2;
            if (final == '^' || final == '@') modifier = 5;
            static const std::map<int, Key> byNumber = {
                {1, Key::home},   {2, Key::insert},  {3, Key::del},   {4, Key::end},
                {5, Key::pageUp}, {6, Key::pageDown}, {7, Key::home}, {8, Key::end},
                {11, functionKey(1)}, {12, functionKey(2)}, {13, functionKey(3)}, {14, functionKey(4)},
                {15, functionKey(5)}, {17, functionKey(6)}, {18, functionKey(7)}, {19, functionKey(8)},
                {20, functionKey(9)}, {21, functionKey(10)}, {23, functionKey(11)}, {24, functionKey(12)}};
            auto it = byNumber.find(parameter(p, 0, 0));
            return it == byNumber.end() ? "" : pressOf(it->second, modifier);
        }
    }
    return "";  // focus reports (I, O), paste marks (200~, 201~) and the rest
}

// The press of a complete SS3 sequence.
std::string ss3Press(std::u32string_view params, char32_t final) {
    std::vector<int> p = numbers(params);
    int modifier = parameter(p, p.size() - 1, 1);
    switch (final) {
        case 'A': case 'B': case 'C': case 'D': case 'H': case 'F': case 'E':
        case 'P': case 'Q': case 'R': case 'S':
            return cursorOrFunctionPress(final, modifier);
        case 'M': return pressOf(Key::enter, modifier);  // the keypad's Enter
        // rxvt: Ctrl with the arrows.
        case 'a': return pressOf(Key::up, 5);
        case 'b': return pressOf(Key::down, 5);
        case 'c': return pressOf(Key::right, 5);
        case 'd': return pressOf(Key::left, 5);
        case 'X': return ord('=');
    }
    // The numeric keypad in application mode: * + , - . / 0-9 as j ... y.
    if (final >= 'j' && final <= 'y') return ord("*+,-./0123456789"[final - 'j']);
    return "";
}

EscapeDecoding done(std::size_t length, std::string press) { return {length, std::move(press)}; }

// A CSI sequence from input[0] = Esc, input[1] = '['.
EscapeDecoding decodeCsi(std::u32string_view in, bool ended) {
    const std::size_t n = in.size();
    if (n == 2) return ended ? done(2, altCharacter('[')) : EscapeDecoding{};
    if (in[2] == '[') {  // the Linux console's F1-F5: Esc [ [ A ... E
        if (n == 3) return ended ? done(3, "") : EscapeDecoding{};
        char32_t c = in[3];
        return done(4, c >= 'A' && c <= 'E' ? pressOf(functionKey(static_cast<int>(c - 'A') + 1), 1) : "");
    }
    if (in[2] == 'M') {  // a mouse report: Esc [ M and three characters
        if (n >= 6) return done(6, "");
        return ended ? done(n, "") : EscapeDecoding{};
    }
    std::size_t i = 2;
    while (i < n && isParameter(in[i])) ++i;
    const std::u32string_view params = in.substr(2, i - 2);
    if (i < n && in[i] == '$') return done(i + 1, csiPress(params, '$'));  // rxvt's Shift
    const std::size_t paramsEnd = i;
    while (i < n && isIntermediate(in[i])) ++i;
    if (i < n && isFinal(in[i])) return done(i + 1, paramsEnd == i ? csiPress(params, in[i]) : "");
    // Broken off by a character that belongs to no sequence: that character
    // is the next key press.
    if (i < n || i >= kLongestSequence) return done(i, "");
    return ended ? done(n, "") : EscapeDecoding{};
}

// An SS3 sequence from input[0] = Esc, input[1] = 'O'.
EscapeDecoding decodeSs3(std::u32string_view in, bool ended) {
    const std::size_t n = in.size();
    std::size_t i = 2;
    while (i < n && (in[i] == ';' || (in[i] >= '0' && in[i] <= '9'))) ++i;
    if (i < n && isFinal(in[i])) return done(i + 1, ss3Press(in.substr(2, i - 2), in[i]));
    if (i == 2 && (i < n || ended)) return done(2, altCharacter('O'));  // Alt-O, then a key of its own
    if (i < n || i >= kLongestSequence) return done(i, "");
    return ended ? done(n, "") : EscapeDecoding{};
}

}  // namespace

EscapeDecoding decodeEscape(std::u32string_view in, bool ended) {
    const std::size_t n = in.size();
    if (n == 0 || in[0] != kEsc) return done(0, "");
    if (n == 1) return ended ? done(1, ord(27)) : EscapeDecoding{};
    switch (in[1]) {
        case '[': return decodeCsi(in, ended);
        case 'O': return decodeSs3(in, ended);
        case kEsc: {
            // Esc Esc: Alt-Esc, or Alt with the key of the sequence after it
            // (as rxvt sends Alt with the arrows).
            if (n == 2) return ended ? done(2, pressOf(Key::esc, 3)) : EscapeDecoding{};
            if (in[2] != '[' && in[2] != 'O') return done(2, pressOf(Key::esc, 3));
            EscapeDecoding inner = decodeEscape(in.substr(1), ended);
            if (inner.length == 0) return inner;
            return done(inner.length + 1, pressWithAlt(inner.press));
        }
        default: return done(2, altCharacter(in[1]));
    }
}

std::string pressWithAlt(const std::string& press) {
    static const std::map<std::string, std::string> alt = [] {
        std::map<std::string, std::string> m;
        const int keys = static_cast<int>(Key::f1) + kFunctionKeys;
        for (int k = 0; k < keys; ++k) {
            Presses p = pressesOf(static_cast<Key>(k));
            if (p.alt.empty()) continue;
            for (const std::string& without : {p.plain, p.shift, p.ctrl}) m.emplace(without, p.alt);
            m.emplace(p.alt, p.alt);
        }
        return m;
    }();
    auto it = alt.find(press);
    if (it != alt.end()) return it->second;
    if (press.size() == 1) return altCharacter(static_cast<unsigned char>(press[0]));
    return "";
}

}  // namespace ashcomb
