// The data checker's wording helpers: a character or a text as a finding
// shows it, the character classes the rules test, and a file's name as a
// shell command takes it.
#pragma once

#include <string>

namespace ashcomb::check {

// A character of a file as a finding names it: 'x', a blank, a tab, the
// character code 9, or a code above 127 as the code page 437 character the
// program shows for it ('Θ' (code 233)).
std::string shown(char c);
// Text of a file as the program shows it: its codes above 127 as the code
// page 437 characters they are, in UTF-8 for the report.
std::string codePageText(const std::string& s);
// Text of a file quoted as the program shows it.
inline std::string quotedText(const std::string& s) { return "'" + codePageText(s) + "'"; }
std::string trimmed(const std::string& s);
std::string lowered(std::string s);
inline bool isDigitChar(char c) { return c >= '0' && c <= '9'; }
inline bool isLower(char c) { return c >= 'a' && c <= 'z'; }
inline bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
inline bool isLetter(char c) { return isLower(c) || isUpper(c); }
std::string ordinal(int n);
std::string counted(int n, const char* unit);  // "1 line", "3 lines"
// A file's name as one word of a shell command, quoted when it needs to be.
std::string shellWord(const std::string& path);
// The commands that convert a file from an encoding to code page 437 in
// place, as a fix gives them.
std::string convertCommand(const std::string& from, const std::string& path);

}  // namespace ashcomb::check
