#include "console/file_name.h"

#include <cerrno>
#include <cstring>
#if !defined(__EMSCRIPTEN__)
#include <iconv.h>
#include <langinfo.h>
#endif

#include "console/cp437.h"
#include "console/utf8.h"

namespace ashcomb {

namespace {

#if defined(__EMSCRIPTEN__)
// In the browser names are always UTF-8: its file system has no other
// codeset, and leaving iconv out keeps its conversion tables off the page.
std::optional<std::string> otherCodeset() { return std::nullopt; }

std::optional<std::string> convert(const std::string&, const char*, const char*) { return std::nullopt; }
#else
// The codeset of the LC_CTYPE locale, or nothing when it is UTF-8 or plain
// ASCII (the C locale): then names are spelled in UTF-8.
std::optional<std::string> otherCodeset() {
    const char* set = nl_langinfo(CODESET);
    if (set == nullptr || *set == '\0') return std::nullopt;
    for (const char* utf8ish : {"UTF-8", "utf8", "UTF8", "ANSI_X3.4-1968", "ASCII", "US-ASCII"})
        if (std::strcmp(set, utf8ish) == 0) return std::nullopt;
    return std::string(set);
}

// Converts between UTF-8 and another codeset; nothing when a character has
// no spelling in the other one or the conversion is unknown.
std::optional<std::string> convert(const std::string& text, const char* to, const char* from) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string out;
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char buffer[256];
    bool ok = true;
    while (ok) {
        char* o = buffer;
        size_t oLeft = sizeof buffer;
        size_t r = iconv(cd, inLeft > 0 ? &in : nullptr, &inLeft, &o, &oLeft);
        out.append(buffer, static_cast<size_t>(o - buffer));
        if (r == static_cast<size_t>(-1)) {
            ok = errno == E2BIG;
            continue;
        }
        if (inLeft == 0) break;
    }
    iconv_close(cd);
    if (!ok) return std::nullopt;
    return out;
}
#endif

}  // namespace

std::optional<std::string> fileSystemName(const std::string& typed) {
    std::string utf8;
    for (char ch : typed) {
        auto code = static_cast<std::uint8_t>(ch);
        if (code == 0) return std::nullopt;
        appendUtf8(utf8, cp437Glyph(code));
    }
    std::optional<std::string> codeset = otherCodeset();
    if (!codeset) return utf8;
    return convert(utf8, codeset->c_str(), "UTF-8");
}

std::string consoleName(const std::string& path) {
    std::string utf8 = path;
    if (std::optional<std::string> codeset = otherCodeset()) {
        std::optional<std::string> converted = convert(path, "UTF-8", codeset->c_str());
        utf8 = converted ? *converted : std::string();
        if (!converted)  // not text in that codeset: the ASCII of it stays
            for (char ch : path) utf8 += static_cast<unsigned char>(ch) < 0x80 ? ch : '?';
    }
    std::string shown;
    for (size_t i = 0; i < utf8.size();) {
        Utf8Char c = decodeUtf8(utf8, i);
        i += c.length;
        int code = c.valid ? cp437Code(c.ch) : -1;
        shown += code > 0 ? static_cast<char>(code) : '?';
    }
    return shown;
}

std::optional<std::string> nonUtf8Codeset() { return otherCodeset(); }

}  // namespace ashcomb
