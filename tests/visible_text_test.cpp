// Outside text made safe for the terminal: control characters and bytes
// that are no character in the locale shown as \xNN, everything else kept.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "console/visible_text.h"
#include "test_support.h"

namespace ashcomb {
namespace {

// Switches LC_CTYPE for one test and back.
class CtypeLocale {
public:
    explicit CtypeLocale(const char* name) : old_(std::setlocale(LC_CTYPE, nullptr)) {
        ok_ = std::setlocale(LC_CTYPE, name) != nullptr;
    }
    ~CtypeLocale() { std::setlocale(LC_CTYPE, old_.c_str()); }
    bool ok() const { return ok_; }

private:
    std::string old_;
    bool ok_ = false;
};

struct Case {
    const char* what;
    std::string text;
    std::string shown;
};

// In UTF-8, and in the C locale, where names are spelled in UTF-8.
const Case kUtf8Cases[] = {
    {"plain text", "/home/jo/sheets/Jo's sheet.txt", "/home/jo/sheets/Jo's sheet.txt"},
    {"a window title", "\x1b]0;owned\x07", "\\x1b]0;owned\\x07"},
    {"a cleared screen", "a\x1b[2J\x1b[Hb", "a\\x1b[2J\\x1b[Hb"},
    {"line ends, tab, backspace, delete", "\r\n\t\b\x7f", "\\x0d\\x0a\\x09\\x08\\x7f"},
    {"code 0 and code 31", std::string("a\0b\x1f", 4), "a\\x00b\\x1f"},
    {"letters beyond ASCII", "caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80"},
    {"CSI as the character U+009B", "\xc2\x9b" "2J", "\\xc2\\x9b2J"},
    {"U+0080 and U+009F, but not U+00A0", "\xc2\x80\xc2\x9f\xc2\xa0", "\\xc2\\x80\\xc2\\x9f\xc2\xa0"},
    {"a lone C1 byte", "\x9b" "2J", "\\x9b2J"},
    {"bytes that are no UTF-8", "\xff\xfe caf\xe9 \xc0\xaf \xed\xa0\x80", "\\xff\\xfe caf\\xe9 \\xc0\\xaf \\xed\\xa0\\x80"},
    {"a character cut short", "ab\xe6\x97", "ab\\xe6\\x97"},
    {"already visible text stays", "\\x1b", "\\x1b"},
};

TEST(VisibleText, ControlsAndStrayBytesInUtf8) {
    for (const char* locale : {"C", "C.UTF-8"}) {
        CtypeLocale in(locale);
        if (!in.ok()) {
            std::printf("skipped: no locale %s\n", locale);
            continue;
        }
        for (const Case& c : kUtf8Cases) EXPECT_EQ(visibleText(c.text), c.shown) << c.what << " in " << locale;
    }
}

// In Latin-1 the bytes 128 to 159 are controls themselves; the letters
// above them are text. The locale is made for the test (only C and C.UTF-8
// come with the system).
TEST(VisibleText, ControlsInLatin1) {
    test::TempDir dir;
    const std::string made = "localedef -i en_US -f ISO-8859-1 " + (dir.path() / "en_US.ISO-8859-1").string() +
                             " >/dev/null 2>&1";
    if (std::system(made.c_str()) != 0) GTEST_SKIP() << "cannot make a Latin-1 locale here";
    const char* oldPath = std::getenv("LOCPATH");
    const std::string kept = oldPath ? oldPath : "";
    setenv("LOCPATH", dir.path().c_str(), 1);
    {
        CtypeLocale in("en_US.ISO-8859-1");
        if (in.ok()) {
            EXPECT_EQ(visibleText("caf\xe9 \x9b" "2J \xc2\x9b"), "caf\xe9 \\x9b2J \xc2\\x9b");
            EXPECT_EQ(visibleText("\x1b]0;owned\x07 \x85\xa0\xff"), "\\x1b]0;owned\\x07 \\x85\xa0\xff");
        }
        EXPECT_TRUE(in.ok()) << "the locale made is not found";
    }
    if (oldPath) setenv("LOCPATH", kept.c_str(), 1);
    else unsetenv("LOCPATH");
}

}  // namespace
}  // namespace ashcomb
