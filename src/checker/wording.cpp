// The data checker's wording helpers: how a finding names a character, and
// texts trimmed, lowered or counted.
#include "checker/wording.h"

#include "console/cp437.h"
#include "console/utf8.h"

namespace ashcomb::check {

std::string shown(char c) {
    if (c == ' ') return "a blank";
    if (c == '\t') return "a tab";
    // Where char is signed, code 233 arrives as -23; the cast restores 233, so it is not mistaken
    // for a control code below 32.
    auto u = static_cast<unsigned char>(c);
    if (u < 32 || u == 127) return "the character code " + std::to_string(u);
    if (u > 127) return "'" + encodeUtf8(cp437Glyph(u)) + "' (code " + std::to_string(u) + ")";
    return std::string("'") + c + "'";
}

std::string codePageText(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        auto u = static_cast<unsigned char>(c);
        if (u < 128)
            out += c;
        else
            appendUtf8(out, cp437Glyph(u));
    }
    return out;
}

std::string trimmed(const std::string& s) {
    size_t a = s.find_first_not_of(" \t");
    // Empty or all-blank text has no first position to cut from, and substr would throw on npos.
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

std::string lowered(std::string s) {
    for (char& c : s)
        if (isUpper(c)) c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string ordinal(int n) {
    static const char* const names[] = {"", "first", "second", "third", "fourth", "fifth", "sixth", "seventh"};
    return n >= 1 && n <= 7 ? names[n] : std::to_string(n) + "th";
}

std::string counted(int n, const char* unit) { return std::to_string(n) + " " + unit + (n == 1 ? "" : "s"); }

std::string shellWord(const std::string& path) {
    // An empty path counts as not plain, so it comes out as '' and still fills its place as a word
    // of the command.
    bool plain = !path.empty();
    for (char c : path)
        if (!isLetter(c) && !isDigitChar(c) && c != '.' && c != '/' && c != '_' && c != '-' && c != '+') plain = false;
    if (plain) return path;
    std::string word = "'";
    // Nothing can be escaped inside single quotes, so a quote closes the word, adds an escaped
    // quote and opens it again: it's becomes 'it'\''s'.
    for (char c : path) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return word + "'";
}

std::string convertCommand(const std::string& from, const std::string& path) {
    const std::string file = shellWord(path);
    const std::string converted = shellWord(path + ".cp437");
    // The output goes to a second file because the shell would empty the source before iconv read
    // it; && leaves the source alone when iconv fails.
    return "iconv -f " + from + " -t CP437 " + file + " > " + converted + " && mv " + converted + " " + file;
}

}  // namespace ashcomb::check
