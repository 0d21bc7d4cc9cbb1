// Helpers shared by the tests: reading the in-memory screen as text, and a
// temporary folder to run in.
#pragma once

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "console/console.h"
#include "support/memory_host.h"

namespace ashcomb::test {

// Row r of the grid (1-based) as its 80 CP437 codes.
inline std::string rowText(const Grid& g, int r) {
    std::string s;
    for (int c = 1; c <= kCols; ++c) s += static_cast<char>(g.at(r, c).code);
    return s;
}

// Columns first..last of row r.
inline std::string textAt(const Grid& g, int r, int first, int last) {
    return rowText(g, r).substr(static_cast<size_t>(first - 1), static_cast<size_t>(last - first + 1));
}

// Row r without its trailing blanks.
inline std::string trimmedRow(const Grid& g, int r) {
    std::string s = rowText(g, r);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

inline void expectColour(const Grid& g, int r, int first, int last, int fg, int bg, bool blink = false,
                         const char* file = __builtin_FILE(), int line = __builtin_LINE());

// Where temporary folders go: $TMPDIR, else /tmp.
inline std::filesystem::path temporaryRoot() {
    const char* dir = std::getenv("TMPDIR");
    return dir != nullptr && *dir != '\0' ? std::filesystem::path(dir) : std::filesystem::path("/tmp");
}

// A fresh temporary folder that becomes the current directory for a test.
class TempDir {
public:
    TempDir() {
        std::string pattern = (temporaryRoot() / "ashcomb-test-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }
    ~TempDir() {
        std::filesystem::current_path(old_);
        std::error_code ec;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    void write(const std::string& name, const std::string& content) const {
        std::ofstream(path_ / name, std::ios::binary) << content;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(path_ / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::filesystem::path path_, old_;
};

// The source tree: ASHCOMB_SOURCE_DIR when set, else where the tests were built from.
inline std::filesystem::path sourceDir() {
    const char* source = std::getenv("ASHCOMB_SOURCE_DIR");
#ifdef ASHCOMB_SOURCE_TREE
    if (!source) source = ASHCOMB_SOURCE_TREE;
#endif
    return source ? std::filesystem::path(source) : std::filesystem::path();
}

// The example data of the source tree; empty when the tree is unknown.
inline std::filesystem::path examplesDir() {
    return sourceDir().empty() ? std::filesystem::path() : sourceDir() / "examples";
}

// The bytes of an example data file; empty when the tree is unknown.
inline std::string readExample(const char* name) {
    std::ifstream in(examplesDir() / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Copies the example data into a test's folder; false when there is none.
inline bool copyExamples(const TempDir& dir) {
    if (examplesDir().empty()) return false;
    for (const char* name : {"skills.dat", "careers.dat"})
        std::filesystem::copy_file(examplesDir() / name, dir.path() / name);
    return true;
}

// A name of a save's temporary file: ".ashcomb-save-", six letters or
// digits, ".tmp".
inline bool isSaveTemporaryName(const std::string& name) {
    const std::string head = ".ashcomb-save-", tail = ".tmp";
    if (name.size() != head.size() + 6 + tail.size() || name.compare(0, head.size(), head) != 0 ||
        name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
        return false;
    for (size_t i = head.size(); i < head.size() + 6; ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

// A console over an in-memory host.
struct MemoryConsole {
    MemoryHost host;
    Console console{host};
    const Grid& grid() const { return console.grid(); }
};

}  // namespace ashcomb::test

#include <gtest/gtest.h>

inline void ashcomb::test::expectColour(const Grid& g, int r, int first, int last, int fg, int bg, bool blink,
                                        const char* file, int line) {
    for (int c = first; c <= last; ++c) {
        const Cell& cell = g.at(r, c);
        if (cell.fg != fg || cell.bg != bg || cell.blink != blink) {
            ADD_FAILURE_AT(file, line) << "row " << r << " col " << c << ": colour " << int(cell.fg) << " on "
                                       << int(cell.bg) << (cell.blink ? " blinking" : "") << ", expected " << fg
                                       << " on " << bg << (blink ? " blinking" : "");
            return;
        }
    }
}
