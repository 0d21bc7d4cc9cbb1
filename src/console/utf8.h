// UTF-8, the one way the program spells characters as bytes and reads them
// back: file names, the terminal's glyphs, the browser's key names, the
// checker's look at skills.dat.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ashcomb {

// Appends the UTF-8 bytes of a character.
void appendUtf8(std::string& out, char32_t ch);

// The UTF-8 bytes of a character.
std::string encodeUtf8(char32_t ch);

// One character read from UTF-8 text.
struct Utf8Char {
    char32_t ch = U'\uFFFD';  // U+FFFD when the bytes are no well-formed character
    std::size_t length = 1;   // the bytes it takes; 1 for a byte that begins none
    bool valid = false;
};

// The character whose bytes begin at text[at] (at < text.size()). Only
// well-formed UTF-8 is a character: no overlong forms, no surrogates,
// nothing above U+10FFFF, no sequence cut short; any other byte stands
// alone.
Utf8Char decodeUtf8(std::string_view text, std::size_t at);

}  // namespace ashcomb
