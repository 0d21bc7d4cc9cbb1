// A data file as the checker scans it: its bytes, its lines with their line
// ends, and the items the program's reader returns, each with its place.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "console/text_file.h"

namespace ashcomb::check {

enum class LineEnd { crlf, lf, cr, crcrlf, none };

struct Line {
    long start = 0;  // first byte
    long end = 0;    // just past the content, before the line end
    long next = 0;   // first byte of the next line
    LineEnd ending = LineEnd::none;
};

// One item as the program's reader returned it, with where it lies.
struct Item {
    std::string text;
    long textStart = 0;  // first byte of the text (after the opening quote)
    long end = 0;        // just past what the reader consumed for it
    bool quoted = false;
    int line = 0;      // 0-based line of textStart
    int lastLine = 0;  // 0-based line of the last byte consumed
};

struct ScannedFile {
    std::string bytes;
    long textStart = 0;  // after a UTF-8 byte-order mark
    long textEnd = 0;    // at the end of the file, or at a code 26
    std::vector<Line> lines;
    std::vector<Item> items;

    int lineOf(long offset) const;
};

// Reads the file's bytes and splits them into lines. Returns the cause the
// program would meet when the file cannot be opened or read at all, and
// nothing when it was scanned.
std::optional<FileCause> scanFile(const std::string& path, ScannedFile& f);

// Reads the items as the program's reader does, noting where each lies. The
// skill file stops after the item that reaches the end, the career file
// reads while the end has not been reached: the loaders' two loops.
void readItems(const std::string& path, ScannedFile& f, bool skillLoop);

// An item that a doubled carriage return adds after its line's own items.
bool isLineEndTail(const ScannedFile& f, const Item& item);
// Where an item begins on its line, its opening quote included.
inline long itemStart(const Item& item) { return item.textStart - (item.quoted ? 1 : 0); }

}  // namespace ashcomb::check
