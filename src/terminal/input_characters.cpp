#include "terminal/input_characters.h"

#include <cwchar>

namespace ashcomb {

void InputCharacters::add(unsigned char byte, std::u32string& out) {
    held_ += static_cast<char>(byte);
    decode(out, false);
}

void InputCharacters::finish(std::u32string& out) { decode(out, true); }

// Reads characters off the front of the held bytes. An unfinished
// character waits for more unless `complete`; a byte that begins no
// character is replaced alone.
void InputCharacters::decode(std::u32string& out, bool complete) {
    while (!held_.empty()) {
        std::mbstate_t state{};
        wchar_t ch = 0;
        const std::size_t used = std::mbrtowc(&ch, held_.data(), held_.size(), &state);
        if (used == static_cast<std::size_t>(-2) && !complete) return;
        if (used == static_cast<std::size_t>(-1) || used == static_cast<std::size_t>(-2)) {
            out += kNoCharacter;
            held_.erase(0, 1);
            continue;
        }
        out += static_cast<char32_t>(ch);  // glibc's wide characters are Unicode in every locale
        held_.erase(0, used == 0 ? 1 : used);  // 0: the NUL byte
    }
}

}  // namespace ashcomb
