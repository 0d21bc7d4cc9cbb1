/*
 * Converts between code points and UTF-8 bytes. Encoding picks the length from the size of the
 * code point; decoding picks it from the lead byte and checks each following byte against a
 * permitted range. A failed decode still reports a length of one, so a caller stepping by length
 * always moves forward.
 */
#include "console/utf8.h"

namespace ashcomb {

void appendUtf8(std::string& out, char32_t ch) {
    if (ch < 0x80) {
        out += static_cast<char>(ch);
    } else if (ch < 0x800) {
        out += static_cast<char>(0xC0 | (ch >> 6));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        // U+20AC splits into 2, 02 and 2C (hex), giving the bytes E2 82 AC.
        out += static_cast<char>(0xE0 | (ch >> 12));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (ch >> 18));
        out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    }
}

std::string encodeUtf8(char32_t ch) {
    std::string out;
    appendUtf8(out, ch);
    return out;
}

Utf8Char decodeUtf8(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) return {lead, 1, true};
    // The lead byte gives the length and the range of the byte after it
    // (narrower after E0, ED, F0 and F4: that keeps out the overlong forms,
    // the surrogates and what lies above U+10FFFF).
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return {};
    }
    // With at below text.size() the subtraction cannot wrap around.
    if (text.size() - at < length) return {};
    // Keeps the payload bits of the lead byte: the mask is 1F, 0F or 07 for lengths 2, 3 and 4.
    char32_t ch = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[at + k]);
        if (next < low || next > high) return {};
        ch = (ch << 6) | (next & 0x3F);
        // Only the first following byte has a narrowed range; the rest take 80 to BF.
        low = 0x80;
        high = 0xBF;
    }
    return {ch, length, true};
}

}  // namespace ashcomb
