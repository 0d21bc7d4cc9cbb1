// The data checker's wording helpers: how a finding names a character, and
// texts trimmed, lowered or counted.
#include "checker/wording.h"

namespace ashcomb::check {

std::string shown(char c) {
    if (c == ' ') return "a blank";
    if (c == '\t') return "a tab";
    auto u = static_cast<unsigned char>(c);
    if (u < 32 || u >= 127) return "the character code " + std::to_string(u);
    return std::string("'") + c + "'";
}

std::string trimmed(const std::string& s) {
    size_t a = s.find_first_not_of(" \t");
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

}  // namespace ashcomb::check
