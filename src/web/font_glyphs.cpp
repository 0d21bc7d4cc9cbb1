// A tool of the web build, run on the build machine (not in the page):
// prints, in UTF-8, the glyph of each of the code page's 256 codes, the
// characters the screen can show. The page's font is cut down to them.
#include <cstdint>
#include <cstdio>
#include <string>

#include "console/cp437.h"
#include "console/utf8.h"

int main() {
    std::string text;
    for (int code = 0; code < 256; ++code) ashcomb::appendUtf8(text, ashcomb::cp437Glyph(static_cast<std::uint8_t>(code)));
    std::fwrite(text.data(), 1, text.size(), stdout);
    return std::ferror(stdout) ? 1 : 0;
}
