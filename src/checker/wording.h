// The data checker's wording helpers: a character or a text as a finding
// shows it, and the character classes the rules test.
#pragma once

#include <string>

namespace ashcomb::check {

std::string shown(char c);
inline std::string quotedText(const std::string& s) { return "'" + s + "'"; }
std::string trimmed(const std::string& s);
std::string lowered(std::string s);
inline bool isDigitChar(char c) { return c >= '0' && c <= '9'; }
inline bool isLower(char c) { return c >= 'a' && c <= 'z'; }
inline bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
inline bool isLetter(char c) { return isLower(c) || isUpper(c); }
std::string ordinal(int n);

}  // namespace ashcomb::check
