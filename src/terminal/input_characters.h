// The characters in the bytes a terminal sends, read in the encoding of the
// LC_CTYPE locale (UTF-8, ISO-8859-1 ...). A byte that is no character
// there (a stray byte of a broken UTF-8 sequence; in the C locale, any byte
// of 128 or above) stands for itself alone: it becomes U+FFFD, and the bytes
// after it are read afresh, so that nothing that came with it is lost.
#pragma once

#include <string>

namespace ashcomb {

class InputCharacters {
public:
    // Adds one byte and appends the characters it completes to `out`.
    void add(unsigned char byte, std::u32string& out);
    // Whether the first bytes of a character are held, waiting for the rest.
    bool holding() const { return !held_.empty(); }
    // The rest did not come (the next key came instead, or nothing within
    // the escape delay): the held bytes are read as they are.
    void finish(std::u32string& out);

    static constexpr char32_t kNoCharacter = 0xFFFD;

private:
    void decode(std::u32string& out, bool complete);

    std::string held_;
};

}  // namespace ashcomb
