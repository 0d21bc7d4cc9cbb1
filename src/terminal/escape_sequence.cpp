#include "terminal/escape_sequence.h"

#include <algorithm>
#include <map>
#include <vector>

#include "console/pc_keyboard.h"

namespace ashcomb {

namespace {

constexpr char32_t kEsc = 27;
constexpr char32_t kBel = 7;
// CAN and SUB: a terminal abandons a control string where either comes.
constexpr char32_t kCan = 0x18, kSub = 0x1A;
// The C1 characters that stand for "Esc [", "Esc ]", "Esc P", "Esc _",
// "Esc ^", "Esc X" and the string terminator "Esc \\".
constexpr char32_t kC1Csi = 0x9B, kC1Osc = 0x9D, kC1Dcs = 0x90, kC1Apc = 0x9F, kC1Pm = 0x9E, kC1Sos = 0x98,
                   kC1St = 0x9C;
// Longer than any key's sequence: a longer one names no key.
constexpr std::size_t kLongestKey = 32;
// How much of a run of parameters or of a control string's text
// compactEscape keeps: more than a key's sequence, so a shortened sequence
// still names no key.
constexpr std::size_t kKeptRun = 40;
static_assert(kKeptRun > kLongestKey && 3 + 2 * kKeptRun < kLongestHeldEscape);

std::string ord(int code) { return ordinaryPress(code); }

// The press of a key with xterm's modifier parameter: 1 plus the sum of 1
// Shift, 2 Alt, 4 Ctrl and 8 Meta (taken as Alt). Alt wins over Ctrl, Ctrl
// over Shift, as on the PC.
std::string pressOf(PcKey key, int modifier) {
    PcPresses p = pcPresses(key);
    int bits = modifier > 1 ? modifier - 1 : 0;
    if (bits & (2 | 8)) return p.alt;
    if (bits & 4) return p.ctrl;
    if (bits & 1) return p.shift;
    return p.plain;
}
constexpr int kShift = 2, kAlt = 3, kCtrl = 5;  // the modifier parameter with one of them

// Alt with a character a terminal sends: a typing key, or Enter, Tab and
// Backspace as their control characters. Nothing for Alt with Ctrl and a
// letter, or a character the PC keyboard lacks.
std::string altCharacter(char32_t ch) {
    if (ch == '\r') return pressOf(PcKey::enter, kAlt);
    if (ch == '\t') return pressOf(PcKey::tab, kAlt);
    if (ch == 127 || ch == 8) return pressOf(PcKey::backspace, kAlt);
    return altPressOf(ch);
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
        case 'A': return pressOf(PcKey::up, modifier);
        case 'B': return pressOf(PcKey::down, modifier);
        case 'C': return pressOf(PcKey::right, modifier);
        case 'D': return pressOf(PcKey::left, modifier);
        case 'H': return pressOf(PcKey::home, modifier);
        case 'F': return pressOf(PcKey::end, modifier);
        case 'E': return pressOf(PcKey::centre, modifier);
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
        case 'Z': return pressOf(PcKey::tab, kShift);
        // rxvt: Shift with the arrows.
        case 'a': return pressOf(PcKey::up, kShift);
        case 'b': return pressOf(PcKey::down, kShift);
        case 'c': return pressOf(PcKey::right, kShift);
        case 'd': return pressOf(PcKey::left, kShift);
        case 'u': {  // the kitty keyboard protocol: the key's character, then the modifier
            switch (parameter(p, 0, 0)) {
                case 9: return pressOf(PcKey::tab, modifier);
                case 13: return pressOf(PcKey::enter, modifier);
                case 27: return pressOf(PcKey::esc, modifier);
                case 127: return pressOf(PcKey::backspace, modifier);
            }
            return "";
        }
        case '~': case '$': case '^': case '@': {
            // VT220 keys by number; rxvt marks Shift with "$", Ctrl with "^"
            // and both with "@" instead of a modifier.
            if (final == '$') modifier = kShift;
            if (final == '^' || final == '@') modifier = kCtrl;
            static const std::map<int, PcKey> byNumber = {
                {1, PcKey::home},   {2, PcKey::insert},  {3, PcKey::del},   {4, PcKey::end},
                {5, PcKey::pageUp}, {6, PcKey::pageDown}, {7, PcKey::home}, {8, PcKey::end},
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
        case 'M': return pressOf(PcKey::enter, modifier);  // the keypad's Enter
        // rxvt: Ctrl with the arrows.
        case 'a': return pressOf(PcKey::up, kCtrl);
        case 'b': return pressOf(PcKey::down, kCtrl);
        case 'c': return pressOf(PcKey::right, kCtrl);
        case 'd': return pressOf(PcKey::left, kCtrl);
        case 'X': return ord('=');
    }
    // The numeric keypad in application mode: * + , - . / 0-9 as j ... y.
    if (final >= 'j' && final <= 'y') return ord("*+,-./0123456789"[final - 'j']);
    return "";
}

EscapeDecoding done(std::size_t length, std::string press) { return {length, std::move(press)}; }
const EscapeDecoding kWaitForMore{};

bool isSs3Parameter(char32_t c) { return c == ';' || (c >= '0' && c <= '9'); }
bool beginsControlString(char32_t c) {
    return c == kC1Osc || c == kC1Dcs || c == kC1Apc || c == kC1Pm || c == kC1Sos;
}
// The letter after Esc that begins a control string: OSC, DCS, APC, PM, SOS.
bool isControlStringLetter(char32_t c) { return c == ']' || c == 'P' || c == '_' || c == '^' || c == 'X'; }

// A CSI sequence whose parameters begin at in[start] (after "Esc [" or
// U+009B): parameter characters, intermediate characters, then the final,
// however many there are.
EscapeDecoding decodeCsi(std::u32string_view in, std::size_t start, bool ended) {
    const std::size_t n = in.size();
    const bool withEsc = start == 2;
    if (n == start) return ended ? done(n, withEsc ? altCharacter('[') : "") : kWaitForMore;
    if (withEsc && in[2] == '[') {  // the Linux console's F1-F5: Esc [ [ A ... E
        if (n == 3) return ended ? done(3, "") : kWaitForMore;
        char32_t c = in[3];
        return done(4, c >= 'A' && c <= 'E' ? pressOf(functionKey(static_cast<int>(c - 'A') + 1), 1) : "");
    }
    if (in[start] == 'M') {  // a mouse report: CSI M and three characters
        if (n >= start + 4) return done(start + 4, "");
        return ended ? done(n, "") : kWaitForMore;
    }
    std::size_t i = start;
    while (i < n && isParameter(in[i])) ++i;
    const std::u32string_view params = in.substr(start, i - start);
    // A final names a key only in a sequence as short as a key's.
    auto pressAt = [&](std::size_t finalAt, char32_t final) {
        return finalAt + 1 <= kLongestKey ? csiPress(params, final) : std::string();
    };
    // rxvt marks Shift with a final "$", which other sequences (xterm's
    // mode reports, CSI ? 1 ; 2 $ y) have as an intermediate character:
    // it is rxvt's when no final follows.
    const bool isPrivate = !params.empty() && params.front() >= '<' && params.front() <= '?';
    if (i < n && in[i] == '$' && !isPrivate) {
        if (i + 1 == n) return ended ? done(n, pressAt(i, '$')) : kWaitForMore;
        if (!isFinal(in[i + 1]) && !isIntermediate(in[i + 1])) return done(i + 1, pressAt(i, '$'));
    }
    const std::size_t paramsEnd = i;
    while (i < n && isIntermediate(in[i])) ++i;
    if (i < n && isFinal(in[i])) return done(i + 1, paramsEnd == i ? pressAt(i, in[i]) : "");
    // Broken off by a character that belongs to no sequence: that character
    // is the next key press.
    if (i < n) return done(i, "");
    return ended ? done(n, "") : kWaitForMore;
}

// An SS3 sequence from input[0] = Esc, input[1] = 'O'.
EscapeDecoding decodeSs3(std::u32string_view in, bool ended) {
    const std::size_t n = in.size();
    std::size_t i = 2;
    while (i < n && isSs3Parameter(in[i])) ++i;
    if (i < n && isFinal(in[i]))
        return done(i + 1, i + 1 <= kLongestKey ? ss3Press(in.substr(2, i - 2), in[i]) : "");
    if (i == 2 && (i < n || ended)) return done(2, altCharacter('O'));  // Alt-O, then a key of its own
    if (i < n) return done(i, "");
    return ended ? done(n, "") : kWaitForMore;
}

// A control string whose text begins at in[start]: everything up to the
// string terminator (Esc \ or U+009C), BEL, or a CAN or SUB that cuts it
// off. An Esc followed by anything else ends the string and begins the
// next press.
EscapeDecoding decodeControlString(std::u32string_view in, std::size_t start, bool ended) {
    const std::size_t n = in.size();
    for (std::size_t i = start; i < n; ++i) {
        const char32_t c = in[i];
        if (c == kBel || c == kC1St || c == kCan || c == kSub) return done(i + 1, "");
        if (c != kEsc) continue;
        if (i + 1 == n) break;  // perhaps the first half of the terminator
        return in[i + 1] == '\\' ? done(i + 2, "") : done(i, "");
    }
    return ended ? done(n, "") : kWaitForMore;
}

// Alt with the key of the sequence at in[1].
EscapeDecoding withAlt(std::u32string_view in, bool ended) {
    EscapeDecoding inner = decodeEscape(in.substr(1), ended);
    if (inner.length == 0) return inner;
    return done(inner.length + 1, pressWithAlt(inner.press));
}

// Where the parameters or the text of an undecided sequence begin, and
// whether it is a control string; 0 for an input that compactEscape leaves
// alone.
struct Body {
    std::size_t start = 0;
    bool controlString = false;
};

Body bodyOf(std::u32string_view in) {
    std::size_t at = 0;
    if (in.size() > 2 && in[0] == kEsc && beginsEscape(in[1])) at = 1;  // Alt with a sequence
    const char32_t first = in[at];
    if (first == kC1Csi) return {at + 1, false};
    if (beginsControlString(first)) return {at + 1, true};
    if (first != kEsc || at + 1 >= in.size()) return {};
    const char32_t second = in[at + 1];
    if (second == '[' || second == 'O') return {at + 2, false};
    if (isControlStringLetter(second)) return {at + 2, true};
    return {};
}

}  // namespace

bool beginsEscape(char32_t ch) { return ch == kEsc || ch == kC1Csi || beginsControlString(ch); }

EscapeDecoding decodeEscape(std::u32string_view in, bool ended) {
    const std::size_t n = in.size();
    if (n == 0) return done(0, "");
    if (in[0] == kC1Csi) return decodeCsi(in, 1, ended);
    if (beginsControlString(in[0])) return decodeControlString(in, 1, ended);
    if (in[0] != kEsc) return done(1, "");
    if (n == 1) return ended ? done(1, ord(27)) : kWaitForMore;
    const char32_t second = in[1];
    switch (second) {
        case '[': return decodeCsi(in, 2, ended);
        case 'O': return decodeSs3(in, ended);
        case kEsc: {
            // Esc Esc: Alt-Esc, or Alt with the key of the sequence after it
            // (as rxvt sends Alt with the arrows).
            if (n == 2) return ended ? done(2, pressOf(PcKey::esc, kAlt)) : kWaitForMore;
            if (in[2] != '[' && in[2] != 'O' && !isControlStringLetter(in[2])) return done(2, pressOf(PcKey::esc, kAlt));
            return withAlt(in, ended);
        }
    }
    if (isControlStringLetter(second)) {
        // Alone, Esc and the letter are Alt with it (Alt-], Alt-Shift-P).
        if (n == 2) return ended ? done(2, altCharacter(second)) : kWaitForMore;
        return decodeControlString(in, 2, ended);
    }
    if (beginsEscape(second)) return withAlt(in, ended);
    return done(2, altCharacter(second));
}

std::size_t compactEscape(std::u32string& in) {
    if (in.size() <= kLongestHeldEscape || decodeEscape(in, false).length != 0) return 0;
    const Body body = bodyOf(in);
    if (body.start == 0) return 0;
    // Undecided, the body is a run of parameters, then one of intermediate
    // characters (a CSI sequence), or text that may end in an Esc (a
    // control string). Whatever lies past the first kKeptRun characters
    // of a run is consumed with it and cannot change the decision.
    auto kind = [&](char32_t c) {
        if (body.controlString) return c == kEsc ? 1 : 0;
        return isIntermediate(c) ? 1 : 0;
    };
    std::u32string kept = in.substr(0, body.start);
    for (std::size_t i = body.start; i < in.size();) {
        std::size_t end = i;
        while (end < in.size() && kind(in[end]) == kind(in[i])) ++end;
        kept.append(in, i, std::min(end - i, kKeptRun));
        i = end;
    }
    const std::size_t dropped = in.size() - kept.size();
    in = std::move(kept);
    return dropped;
}

}  // namespace ashcomb
