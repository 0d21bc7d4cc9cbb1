// UTF-8 both ways: every character there and back, and the bytes that are
// no character.
#include <gtest/gtest.h>

#include <cstdint>

#include "console/utf8.h"

namespace ashcomb {
namespace {

TEST(Utf8, EveryCharacterThereAndBack) {
    for (std::uint32_t code = 0; code <= 0x10FFFF; ++code) {
        if (code >= 0xD800 && code <= 0xDFFF) continue;  // surrogates are no characters
        const auto ch = static_cast<char32_t>(code);
        const std::string bytes = encodeUtf8(ch);
        const std::size_t length = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
        ASSERT_EQ(bytes.size(), length) << std::hex << code;
        Utf8Char back = decodeUtf8("x" + bytes + "x", 1);
        ASSERT_TRUE(back.valid) << std::hex << code;
        ASSERT_EQ(static_cast<std::uint32_t>(back.ch), code);
        ASSERT_EQ(back.length, length) << std::hex << code;
    }
    EXPECT_EQ(encodeUtf8(U'\u00e9'), "\xc3\xa9");
    EXPECT_EQ(encodeUtf8(U'\u2554'), "\xe2\x95\x94");
    EXPECT_EQ(encodeUtf8(U'\U0001F600'), "\xf0\x9f\x98\x80");
    std::string appended = "a";
    appendUtf8(appended, U'\u263a');
    EXPECT_EQ(appended, "a\xe2\x98\xba");
}

TEST(Utf8, BytesThatAreNoCharacterStandAlone) {
    const char* cases[] = {
        "\x80",             "\xbf",              // a continuation byte first
        "\xc0\x80",         "\xc1\xbf",          // overlong forms of two bytes
        "\xe0\x80\x80",     "\xe0\x9f\xbf",      // of three
        "\xf0\x80\x80\x80", "\xf0\x8f\xbf\xbf",  // of four
        "\xed\xa0\x80",     "\xed\xbf\xbf",      // surrogates
        "\xf4\x90\x80\x80", "\xf5\x80\x80\x80",  // above U+10FFFF
        "\xf8\x80\x80\x80\x80", "\xfe", "\xff",  // lead bytes of no length
        "\xc3",             "\xe2\x94",          // cut short by the end
        "\xe2\x94x",        "\xc3\xc3\xa9",      // cut short by another character
    };
    for (const char* bytes : cases) {
        Utf8Char c = decodeUtf8(bytes, 0);
        EXPECT_FALSE(c.valid) << testing::PrintToString(std::string(bytes));
        EXPECT_EQ(c.length, 1u) << testing::PrintToString(std::string(bytes));
        EXPECT_EQ(static_cast<std::uint32_t>(c.ch), 0xFFFDu) << testing::PrintToString(std::string(bytes));
    }
    // After such a byte the next character is read as usual.
    Utf8Char next = decodeUtf8("\xc3\xc3\xa9", 1);
    EXPECT_TRUE(next.valid);
    EXPECT_EQ(static_cast<std::uint32_t>(next.ch), 0xE9u);
}

}  // namespace
}  // namespace ashcomb
