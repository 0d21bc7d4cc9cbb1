/*
 * Makes text fit to show on a terminal by writing control characters and undecodable bytes as hex
 * escapes. visibleText picks the decoder by the locale's encoding, and both decoders step through
 * the text one character at a time, copying or escaping its original bytes.
 */
#include "console/visible_text.h"

#include <cwchar>

#include "console/file_name.h"
#include "console/utf8.h"

namespace ashcomb {

namespace {
bool isControl(char32_t ch) { return ch < 0x20 || (ch >= 0x7F && ch <= 0x9F); }

void appendEscaped(std::string& out, std::string_view bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    for (char b : bytes) {
        auto u = static_cast<unsigned char>(b);
        out += "\\x";
        out += kHex[u >> 4];
        out += kHex[u & 15];
    }
}

std::string visibleUtf8(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        Utf8Char c = decodeUtf8(text, i);
        std::string_view bytes = text.substr(i, c.length);
        // Testing valid, not the character, lets a genuine U+FFFD through. U+0085 is valid but a
        // control, so its two bytes come out as \xc2\x85.
        if (c.valid && !isControl(c.ch)) out += bytes;
        else appendEscaped(out, bytes);
        i += c.length;
    }
    return out;
}

#if !defined(__EMSCRIPTEN__)
// In another encoding (Latin-1, say, where the bytes 128 to 159 are
// themselves controls) the C library reads the characters; its wide
// characters are Unicode's. (The browser's names are always UTF-8.)
std::string visibleInLocale(std::string_view text) {
    std::string out;
    std::mbstate_t state{};
    for (std::size_t i = 0; i < text.size();) {
        wchar_t wc = 0;
        std::size_t n = std::mbrtowc(&wc, text.data() + i, text.size() - i, &state);
        // The two error values are huge as sizes and 0 means a null character, so none can serve
        // as a step. One byte is escaped and decoding restarts with a fresh state.
        if (n == static_cast<std::size_t>(-1) || n == static_cast<std::size_t>(-2) || n == 0) {
            state = {};
            n = 1;
            appendEscaped(out, text.substr(i, 1));
        } else if (isControl(static_cast<char32_t>(wc))) {
            appendEscaped(out, text.substr(i, n));
        } else {
            out += text.substr(i, n);
        }
        i += n;
    }
    return out;
}
#endif
}  // namespace

std::string visibleText(std::string_view text) {
#if !defined(__EMSCRIPTEN__)
    if (nonUtf8Codeset()) return visibleInLocale(text);
#endif
    return visibleUtf8(text);
}

}  // namespace ashcomb
