#include "terminal/terminal_look.h"

#include <vector>

namespace ashcomb {

namespace {

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// What TERM names, where it names one of the terminals that matter.
TerminalKind kindFromTerm(std::string_view term) {
    if (startsWith(term, "xterm-kitty") || startsWith(term, "kitty")) return TerminalKind::kitty;
    if (startsWith(term, "alacritty")) return TerminalKind::alacritty;
    if (startsWith(term, "rxvt")) return TerminalKind::rxvt;
    if (startsWith(term, "tmux")) return TerminalKind::tmux;
    if (startsWith(term, "screen")) return TerminalKind::screen;
    if (startsWith(term, "xterm") || startsWith(term, "mlterm")) return TerminalKind::xterm;
    return TerminalKind::unknown;
}

// Terminals that show blinking text without blinking it.
bool showsBlinkSteady(TerminalKind kind) {
    return kind == TerminalKind::kitty || kind == TerminalKind::alacritty || kind == TerminalKind::rxvt;
}

}  // namespace

TerminalKind terminalKind(const TerminalFacts& f) {
    if (f.answered != TerminalKind::unknown) return f.answered;
    // A multiplexer's own variable names it whatever TERM says (tmux is
    // often run with TERM=screen).
    if (f.insideTmux) return TerminalKind::tmux;
    if (f.insideScreen) return TerminalKind::screen;
    return kindFromTerm(f.term);
}

TerminalLook decideLook(const TerminalFacts& f) {
    const TerminalKind kind = terminalKind(f);
    TerminalLook look;

    if (f.blinkChoice == "program")
        look.programBlinks = true;
    else if (f.blinkChoice == "terminal")
        look.programBlinks = false;
    else
        look.programBlinks = !f.blinkCapability || showsBlinkSteady(kind) || showsBlinkSteady(f.outer);

    // GNU screen 4 cannot pass 24-bit colour on: a COLORTERM it inherited
    // speaks of the terminal around it.
    if (f.colourChoice == "pc")
        look.pcColours = true;
    else if (f.colourChoice == "terminal")
        look.pcColours = false;
    else
        look.pcColours = f.colours && kind != TerminalKind::screen &&
                         (f.colourTerm == "truecolor" || f.colourTerm == "24bit" || f.rgbCapability);

    // GNU screen takes the alternate screen only where its user turned it
    // on: the program never uses it there, so that it ends the same way
    // whatever the setting.
    look.alternateScreen = f.alternateScreenCapability && kind != TerminalKind::screen;
    look.metaSendsEscape = kind == TerminalKind::xterm;
    // The terminals known by their answer erase in the current background,
    // but GNU screen (off unless its user turns it on) and tmux (whose
    // description says it does not); any other has its description's word.
    switch (f.answered) {
        case TerminalKind::xterm:
        case TerminalKind::kitty:
        case TerminalKind::alacritty:
        case TerminalKind::rxvt:
            look.eraseFillsBackground = true;
            break;
        case TerminalKind::tmux:
        case TerminalKind::screen:
            look.eraseFillsBackground = false;
            break;
        case TerminalKind::unknown:
            look.eraseFillsBackground = f.eraseCapability;
            break;
    }
    return look;
}

TerminalKind outerTerminal(const char* (*variable)(const char*)) {
    auto set = [&](const char* name) {
        const char* v = variable(name);
        return v != nullptr && *v != '\0';
    };
    if (set("KITTY_WINDOW_ID")) return TerminalKind::kitty;
    if (set("ALACRITTY_WINDOW_ID") || set("ALACRITTY_LOG") || set("ALACRITTY_SOCKET")) return TerminalKind::alacritty;
    const char* colourTerm = variable("COLORTERM");
    if (colourTerm != nullptr && startsWith(colourTerm, "rxvt")) return TerminalKind::rxvt;  // rxvt-xpm, rxvt
    return TerminalKind::unknown;
}

TerminalKind kindFromAnswer(std::string_view parameters) {
    std::vector<long> p(1, 0);
    for (char c : parameters) {
        if (c == ';') {
            p.push_back(0);
        } else if (c >= '0' && c <= '9') {
            if (p.back() < 1000000) p.back() = p.back() * 10 + (c - '0');
        } else {
            return TerminalKind::unknown;
        }
    }
    p.resize(3, 0);
    const long type = p[0], version = p[1], extra = p[2];
    if (type == 'U') return TerminalKind::rxvt;  // rxvt-unicode answers with its letter
    if (type == 'S') return TerminalKind::screen;
    if (type == 'T') return TerminalKind::tmux;
    if (type == 1 && version >= 4000 && version < 5000) return TerminalKind::kitty;  // 4000 + its major version
    // alacritty: the version of its terminal library, 0.17 as 1700 in alacritty 0.11
    if (type == 0 && version >= 1000 && extra == 1) return TerminalKind::alacritty;
    // xterm answers with the VT model it emulates, its patch number and 0
    // (mlterm as xterm 279).
    static constexpr long kXtermModels[] = {0, 1, 2, 18, 19, 24, 32, 41, 61, 64, 65};
    if (extra == 0 && version < 1000)
        for (long model : kXtermModels)
            if (type == model) return TerminalKind::xterm;
    return TerminalKind::unknown;
}

// An answer: Esc [ > or Esc [ ?, digits and semicolons, c.
void AnswerScanner::add(char32_t c) {
    const std::size_t n = held_.size();
    const bool fits = (n == 0 && c == 27) || (n == 1 && c == '[') || (n == 2 && (c == '>' || c == '?')) ||
                      (n >= 3 && ((c >= '0' && c <= '9') || c == ';'));
    if (fits) {
        held_ += c;
        if (held_.size() > kLongestAnswer) release();  // no terminal answers at such length
        return;
    }
    if (n >= 3 && c == 'c') {
        if (held_[2] == '?') {
            found_.complete = true;
        } else {
            std::string params;
            for (std::size_t k = 3; k < n; ++k) params += static_cast<char>(held_[k]);
            found_.secondary = std::move(params);
        }
        held_.clear();
        return;
    }
    // Not an answer: what was held is keys, and this character may begin
    // one (held_ holds no Esc but its first).
    release();
    if (c == 27)
        held_ += c;
    else
        found_.rest += c;
}

void AnswerScanner::release() {
    found_.rest += held_;
    held_.clear();
}

void AnswerScanner::finish() { release(); }

AttributeAnswers findAnswers(std::u32string_view in) {
    AnswerScanner scanner;
    for (char32_t c : in) scanner.add(c);
    scanner.finish();
    return std::move(scanner.answers());
}

}  // namespace ashcomb
