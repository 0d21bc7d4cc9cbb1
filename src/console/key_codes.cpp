/*
 * Forms key presses by the PC's codes and lists the terminal sequences that stand for them.
 * ordinaryPress and extendedPress make the two kinds of press, and the other functions build on
 * them, with an empty string for no press. keyAliases takes its presses from these functions, so a
 * scan code changed there changes in the table too. capabilityKeys gives NamedKey values instead,
 * which pressForNamedKey can turn into presses. Both tables are built on the first call and stay
 * for the rest of the run.
 */
#include "console/key_codes.h"

#include "console/cp437.h"

namespace ashcomb {

namespace {
constexpr int kEnter = 13, kBackspace = 8;
constexpr int kScanCtrlAt = 3, kScanBackTab = 15, kScanCentre = 76;
}  // namespace

// Codes above 127 turn negative where char is signed, so a reader must go through unsigned char to
// get the code back.
std::string ordinaryPress(int code) { return std::string(1, static_cast<char>(code)); }

std::string extendedPress(int scan) {
    // The length is given because a string made from the literal "\0" would be empty.
    std::string press(1, '\0');
    press += static_cast<char>(scan);
    return press;
}

std::string pressForCharacter(char32_t ch) {
    // A leading 0 marks an extended press, so character 0 cannot be sent as an ordinary one and
    // takes a scan code.
    if (ch == 0) return extendedPress(kScanCtrlAt);
    if (ch == U'\r') return ordinaryPress(kEnter);
    // Many terminals send 127 for the Backspace key, where the PC gives 8.
    if (ch == 127) return ordinaryPress(kBackspace);
    int code = cp437Code(ch);
    // Must come before the cast to char, which would turn a negative result into some other
    // character.
    if (code <= 0) return "";
    return ordinaryPress(code);
}

std::string pressForNamedKey(NamedKey key) {
    switch (key) {
        case NamedKey::up: return extendedPress(72);
        case NamedKey::down: return extendedPress(80);
        case NamedKey::left: return extendedPress(75);
        case NamedKey::right: return extendedPress(77);
        case NamedKey::home: return extendedPress(71);
        case NamedKey::end: return extendedPress(79);
        case NamedKey::pageUp: return extendedPress(73);
        case NamedKey::pageDown: return extendedPress(81);
        case NamedKey::insert: return extendedPress(82);
        case NamedKey::del: return extendedPress(83);
        case NamedKey::backspace: return ordinaryPress(kBackspace);
        case NamedKey::enter: return ordinaryPress(kEnter);
        case NamedKey::backTab: return extendedPress(kScanBackTab);
        case NamedKey::keypadCentre: return extendedPress(kScanCentre);
        // The Ctrl codes keep no fixed distance from the plain ones (Left 75 and 115, Up 72 and
        // 141), so each is written out.
        case NamedKey::ctrlLeft: return extendedPress(115);
        case NamedKey::ctrlRight: return extendedPress(116);
        case NamedKey::ctrlUp: return extendedPress(141);
        case NamedKey::ctrlDown: return extendedPress(145);
        case NamedKey::ctrlHome: return extendedPress(119);
        case NamedKey::ctrlEnd: return extendedPress(117);
        case NamedKey::ctrlPageUp: return extendedPress(132);
        case NamedKey::ctrlPageDown: return extendedPress(118);
        case NamedKey::ctrlInsert: return extendedPress(146);
        case NamedKey::ctrlDel: return extendedPress(147);
    }
    return "";
}

std::string pressForFunctionKey(int n) {
    // Scan codes of F1-F10 come in runs of ten per shift state; F11 and F12
    // came later and sit apart, in pairs.
    struct Bank { int first; int f1ToF10; int f11; };
    // Each bank covers twelve numbers: 1-12 plain, 13-24 with Shift, 25-36 with Ctrl, 49-60 with
    // Alt. Numbers between or outside the banks, such as 40 or 0, give no press.
    static constexpr Bank banks[] = {{1, 59, 133}, {13, 84, 135}, {25, 94, 137}, {49, 104, 139}};
    for (const Bank& b : banks) {
        // k is the key's place in the bank, from 1. For n = 14 the second bank gives k = 2 and
        // scan code 84 + 2 - 1 = 85; for n = 36 the third gives k = 12 and 137 + 12 - 11 = 138.
        int k = n - b.first + 1;
        if (k >= 1 && k <= 10) return extendedPress(b.f1ToF10 + k - 1);
        if (k == 11 || k == 12) return extendedPress(b.f11 + k - 11);
    }
    return "";
}

const std::vector<KeyAlias>& keyAliases() {
    static const std::vector<KeyAlias> aliases = [] {
        std::vector<KeyAlias> a;
        auto add = [&](std::string seq, std::string press) { a.push_back({std::move(seq), std::move(press)}); };
        const std::string csi = "\x1b[", ss3 = "\x1bO";
        const std::pair<char, NamedKey> arrows[] = {
            {'A', NamedKey::up}, {'B', NamedKey::down}, {'C', NamedKey::right}, {'D', NamedKey::left},
            {'H', NamedKey::home}, {'F', NamedKey::end}};
        for (auto [letter, key] : arrows) {
            add(csi + letter, pressForNamedKey(key));
            // Terminals switch the arrows from CSI to SS3 in application cursor mode, so both
            // forms are listed.
            add(ss3 + letter, pressForNamedKey(key));
            add(csi + "1;2" + letter, pressForNamedKey(key));  // with Shift: the same key
        }
        const std::pair<char, NamedKey> ctrlArrows[] = {
            {'A', NamedKey::ctrlUp}, {'B', NamedKey::ctrlDown}, {'C', NamedKey::ctrlRight},
            {'D', NamedKey::ctrlLeft}, {'H', NamedKey::ctrlHome}, {'F', NamedKey::ctrlEnd}};
        for (auto [letter, key] : ctrlArrows) add(csi + "1;5" + letter, pressForNamedKey(key));
        // Home and End appear twice because terminals differ in the number they send.
        const std::pair<int, NamedKey> tilde[] = {
            {1, NamedKey::home}, {2, NamedKey::insert}, {3, NamedKey::del}, {4, NamedKey::end},
            {5, NamedKey::pageUp}, {6, NamedKey::pageDown}, {7, NamedKey::home}, {8, NamedKey::end}};
        for (auto [n, key] : tilde) add(csi + std::to_string(n) + "~", pressForNamedKey(key));
        add(csi + "5;5~", pressForNamedKey(NamedKey::ctrlPageUp));
        add(csi + "6;5~", pressForNamedKey(NamedKey::ctrlPageDown));
        add(csi + "2;5~", pressForNamedKey(NamedKey::ctrlInsert));
        add(csi + "3;5~", pressForNamedKey(NamedKey::ctrlDel));
        add(csi + "Z", pressForNamedKey(NamedKey::backTab));
        add(csi + "E", pressForNamedKey(NamedKey::keypadCentre));
        add(ss3 + "E", pressForNamedKey(NamedKey::keypadCentre));
        // F1-F4 as xterm (SS3 P-S), as rxvt and old xterm (CSI 11~-14~) and
        // F1-F5 as the Linux console (CSI [A-[E) send them.
        for (int k = 1; k <= 4; ++k) {
            add(ss3 + static_cast<char>('P' + k - 1), pressForFunctionKey(k));
            add(csi + std::to_string(10 + k) + "~", pressForFunctionKey(k));
            // The offsets 12 and 24 pick the Shift and Ctrl banks of pressForFunctionKey: for k =
            // 1, "1;2P" becomes key 13, scan code 84.
            add(csi + "1;2" + static_cast<char>('P' + k - 1), pressForFunctionKey(12 + k));
            add(csi + "1;5" + static_cast<char>('P' + k - 1), pressForFunctionKey(24 + k));
        }
        for (int k = 1; k <= 5; ++k) add(csi + "[" + static_cast<char>('A' + k - 1), pressForFunctionKey(k));
        // The numbers skip 16 and 22, so they cannot be computed from k. F11 is at index 6, number
        // 23; with Shift it becomes key 23, scan code 135.
        const int tildeF[] = {15, 17, 18, 19, 20, 21, 23, 24};  // F5-F12
        for (int k = 5; k <= 12; ++k) {
            std::string n = std::to_string(tildeF[k - 5]);
            add(csi + n + "~", pressForFunctionKey(k));
            add(csi + n + ";2~", pressForFunctionKey(12 + k));
            add(csi + n + ";5~", pressForFunctionKey(24 + k));
        }
        // The numeric keypad in application mode.
        add(ss3 + "M", pressForNamedKey(NamedKey::enter));
        // The two strings pair up by position: 'j' gives '*', 'p' gives '0', 'y' gives '9'. A
        // change to one needs the same change in the other and in the loop's count.
        const char keypad[] = "*+,-./0123456789";
        const char finals[] = "jklmnopqrstuvwxy";
        for (int i = 0; i < 16; ++i) add(ss3 + finals[i], ordinaryPress(keypad[i]));
        add(ss3 + "X", ordinaryPress('='));
        // Alt with a letter or digit, as terminals send it: Esc first. The
        // PC gives these keys scan codes of their own (Alt-Q 16 ... Alt-M
        // 50, Alt-1 120 ... Alt-0 129), so they never act as a lone Esc.
        // Alt-Shift-O would read as the start of SS3 and is left out.
        static constexpr int altScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                            49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
        // altScan is in alphabetical order, while the codes run along the keyboard's rows: Q to P
        // 16-25, A to L 30-38, Z to M 44-50.
        for (int i = 0; i < 26; ++i) {
            add(std::string("\x1b") + static_cast<char>('a' + i), extendedPress(altScan[i]));
            if ('A' + i != 'O') add(std::string("\x1b") + static_cast<char>('A' + i), extendedPress(altScan[i]));
        }
        // The digit 0 comes after 9, as on the keyboard: d = 10 gives '0' and scan code 129.
        for (int d = 1; d <= 10; ++d) add(std::string("\x1b") + static_cast<char>('0' + d % 10), extendedPress(119 + d));
        return a;
    }();
    return aliases;
}

const std::vector<CapabilityKey>& capabilityKeys() {
    // These are terminfo's extended capability names, in which a final 5 means Ctrl and a final 2
    // Shift; Shift with Up and Down has no digit, hence kUP and kDN.
    static const std::vector<CapabilityKey> keys = {
        {"kLFT5", NamedKey::ctrlLeft},  {"kRIT5", NamedKey::ctrlRight}, {"kUP5", NamedKey::ctrlUp},
        {"kDN5", NamedKey::ctrlDown},   {"kHOM5", NamedKey::ctrlHome},  {"kEND5", NamedKey::ctrlEnd},
        {"kPRV5", NamedKey::ctrlPageUp}, {"kNXT5", NamedKey::ctrlPageDown}, {"kIC5", NamedKey::ctrlInsert},
        {"kDC5", NamedKey::ctrlDel},
        // With Shift the keys keep their own codes.
        {"kLFT2", NamedKey::left},  {"kRIT2", NamedKey::right}, {"kUP", NamedKey::up},
        {"kDN", NamedKey::down},    {"kHOM2", NamedKey::home},  {"kEND2", NamedKey::end},
    };
    return keys;
}

}  // namespace ashcomb
