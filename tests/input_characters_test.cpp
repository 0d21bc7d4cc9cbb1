// The terminal's bytes as characters in the locale's encoding: a byte that
// is no character stands for itself alone, and nothing after it is lost.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "terminal/input_characters.h"
#include "test_support.h"

namespace ashcomb {
namespace {

constexpr char32_t kBad = InputCharacters::kNoCharacter;

// The characters of `bytes` fed one at a time, then finished.
std::u32string read(const std::string& bytes) {
    InputCharacters in;
    std::u32string out;
    for (char b : bytes) in.add(static_cast<unsigned char>(b), out);
    in.finish(out);
    return out;
}

// Runs `check` in the locale, restoring the old one after.
template <class Check>
void inLocale(const char* locale, Check check) {
    const std::string old = std::setlocale(LC_CTYPE, nullptr);
    if (std::setlocale(LC_CTYPE, locale) == nullptr) {
        ADD_FAILURE() << "no locale " << locale;
        return;
    }
    check();
    std::setlocale(LC_CTYPE, old.c_str());
}

TEST(InputCharacters, BadBytesStandForThemselvesAlone) {
    struct Case {
        const char* locale;
        std::string bytes;
        std::u32string chars;
    } cases[] = {
        {"C.UTF-8", "caf\xc3\xa9.txt\r", U"caf\u00e9.txt\r"},
        {"C.UTF-8", "\xe6\x97\xa5\xf0\x9f\x98\x80", U"\u65e5\U0001F600"},
        {"C.UTF-8", "a\xff" "b", {U'a', kBad, U'b'}},
        {"C.UTF-8", "\xe6\x97" "c\r", {kBad, kBad, U'c', U'\r'}},  // a character broken off
        {"C.UTF-8", "\xa9\xc3\xa9", {kBad, U'\u00e9'}},          // a stray continuation byte
        {"C.UTF-8", "x\xc3", {U'x', kBad}},                         // the rest never came
        {"C.UTF-8", std::string("\0a", 2), {U'\0', U'a'}},
        {"C", "caf\xc3\xa9.txt\r", {U'c', U'a', U'f', kBad, kBad, U'.', U't', U'x', U't', U'\r'}},
    };
    for (const Case& c : cases)
        inLocale(c.locale, [&] { EXPECT_EQ(read(c.bytes), c.chars) << c.locale << " " << testing::PrintToString(c.bytes); });
}

TEST(InputCharacters, TheRestOfACharacterIsWaitedFor) {
    inLocale("C.UTF-8", [] {
        InputCharacters in;
        std::u32string out;
        in.add(0xe6, out);
        in.add(0x97, out);
        EXPECT_TRUE(in.holding());
        EXPECT_EQ(out, U"");
        in.add(0xa5, out);
        EXPECT_FALSE(in.holding());
        EXPECT_EQ(out, U"\u65e5");
    });
}

// Every byte of ISO-8859-1 is the letter of that code, which the key reader
// then finds in the code page (é is 130).
TEST(InputCharacters, Latin1BytesAreTheirLetters) {
    test::TempDir dir;
    const std::string locales = (dir.path() / "locales").string();
    const std::string make = "localedef -i en_US -f ISO-8859-1 '" + locales + "/en_US.ISO-8859-1' >/dev/null 2>&1";
    if (std::system(("mkdir -p '" + locales + "' && " + make).c_str()) != 0) GTEST_SKIP() << "localedef failed";
    const char* oldPath = std::getenv("LOCPATH");
    const std::string savedPath = oldPath ? oldPath : "";
    setenv("LOCPATH", locales.c_str(), 1);
    inLocale("en_US.ISO-8859-1", [] { EXPECT_EQ(read("caf\xe9\xdf\x9b\xc3"), U"caf\u00e9\u00df\u009b\u00c3"); });
    if (oldPath) setenv("LOCPATH", savedPath.c_str(), 1); else unsetenv("LOCPATH");
}

}  // namespace
}  // namespace ashcomb
