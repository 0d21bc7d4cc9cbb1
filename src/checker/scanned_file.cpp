// Scanning a data file: its bytes split into lines, and the program's own
// reader run over it to place every item it returns.
#include "checker/scanned_file.h"

#include <algorithm>
#include <cstdio>

namespace ashcomb::check {

namespace {

bool readBytes(const std::string& path, std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, got);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

void splitLines(ScannedFile& f) {
    const std::string& b = f.bytes;
    long n = f.textEnd;
    long i = f.textStart;
    while (i < n) {
        Line line;
        line.start = i;
        while (i < n && b[static_cast<size_t>(i)] != '\r' && b[static_cast<size_t>(i)] != '\n') ++i;
        line.end = i;
        auto at = [&](long k) { return k < n ? b[static_cast<size_t>(k)] : '\0'; };
        if (i >= n) {
            line.ending = LineEnd::none;
        } else if (at(i) == '\n') {
            line.ending = LineEnd::lf;
            i += 1;
        } else if (at(i + 1) == '\n') {
            line.ending = LineEnd::crlf;
            i += 2;
        } else if (at(i + 1) == '\r' && at(i + 2) == '\n') {
            line.ending = LineEnd::crcrlf;
            i += 3;
        } else {
            line.ending = LineEnd::cr;
            i += 1;
        }
        line.next = i;
        f.lines.push_back(line);
    }
    // The line that holds a code 26 after the last line end, or the only
    // line of a file without text.
    if (f.lines.empty() || (f.textEnd < static_cast<long>(b.size()) && f.lines.back().next == f.textEnd))
        f.lines.push_back(Line{f.textEnd, f.textEnd, f.textEnd, LineEnd::none});
}

// The line of an offset at or after the line `from`: items come in the
// file's order, so each is found from the one before it.
int lineFrom(const ScannedFile& f, int from, long offset) {
    const int last = static_cast<int>(f.lines.size()) - 1;
    while (from < last && f.lines[static_cast<size_t>(from + 1)].start <= offset) ++from;
    return from;
}

// Where the reader's item text begins: blanks, tabs and line feeds before it
// are skipped, and an opening double quote is not part of it.
void placeItem(const ScannedFile& f, long begin, Item& item, int& line) {
    long k = begin;
    while (k < f.textEnd) {
        char c = f.bytes[static_cast<size_t>(k)];
        if (c != ' ' && c != '\t' && c != '\n') break;
        ++k;
    }
    item.quoted = k < f.textEnd && f.bytes[static_cast<size_t>(k)] == '"';
    item.textStart = item.quoted ? k + 1 : k;
    item.line = line = lineFrom(f, line, std::min(item.textStart, std::max(f.textEnd - 1, f.textStart)));
    long last = std::max(item.textStart, item.end - 1);
    item.lastLine = lineFrom(f, line, std::min(last, std::max(f.textEnd - 1, f.textStart)));
}

}  // namespace

int ScannedFile::lineOf(long offset) const {
    auto it =
        std::upper_bound(lines.begin(), lines.end(), offset, [](long off, const Line& l) { return off < l.start; });
    return it == lines.begin() ? 0 : static_cast<int>(it - lines.begin()) - 1;
}

std::optional<FileCause> scanFile(const std::string& path, ScannedFile& f) {
    // Opened as the program opens it, for the cause the program would meet.
    try {
        TextReader probe = TextReader::openForReading(path);
        probe.close();
    } catch (const FileFailure& failure) {
        return failure.cause;
    }
    if (!readBytes(path, f.bytes)) return FileCause::deviceIoError;
    const std::string& b = f.bytes;
    if (b.size() >= 3 && b.compare(0, 3, "\xEF\xBB\xBF") == 0) f.textStart = 3;
    size_t eot = b.find(kEndOfText, static_cast<size_t>(f.textStart));
    f.textEnd = eot == std::string::npos ? static_cast<long>(b.size()) : static_cast<long>(eot);
    splitLines(f);
    return std::nullopt;
}

void readItems(const std::string& path, ScannedFile& f, bool skillLoop) {
    TextReader reader = TextReader::openForReading(path);
    int line = 0;
    auto readOne = [&] {
        Item item;
        long begin = reader.offset();
        item.text = reader.readItem();
        item.end = reader.offset();
        placeItem(f, begin, item, line);
        f.items.push_back(std::move(item));
    };
    if (skillLoop) {
        do readOne();
        while (!reader.atEnd());
    } else {
        while (!reader.atEnd()) readOne();
    }
    reader.close();
}

bool isLineEndTail(const ScannedFile& f, const Item& item) {
    const Line& l = f.lines[static_cast<size_t>(item.line)];
    return l.ending == LineEnd::crcrlf && item.textStart >= l.end;
}

}  // namespace ashcomb::check
