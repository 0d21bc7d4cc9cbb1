/*
 * Reads separated items from a text file and writes text laid out in print zones. All reading goes
 * through peek, which looks one character ahead and decides where the text ends; get, atEnd and
 * readItem build on it. Writing goes through printText, which keeps the column that the zone
 * spacing is worked out from.
 */
#include "console/text_file.h"

#include <cerrno>
#include <sys/stat.h>

namespace ashcomb {

// ---- reading ---------------------------------------------------------------

TextReader TextReader::openForReading(const std::string& name) {
    TextReader reader;
    reader.name_ = name;
    // An empty name skips fopen, so without this openCause would get an errno left by some earlier
    // call.
    errno = 0;
    std::FILE* f = name.empty() ? nullptr : std::fopen(name.c_str(), "rb");
    if (!f) throw FileFailure(openCause(name, errno), "opening " + name + " for reading");
    reader.file_.reset(f);
    struct stat st {};
    // fopen can succeed on a directory opened for reading, so it is turned away here and not at
    // the first read.
    if (fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode))
        throw FileFailure(FileCause::pathFileAccessError, "opening " + name + " for reading");
    // A UTF-8 byte-order mark at the very start is not part of the text.
    unsigned char bom[3];
    size_t got = std::fread(bom, 1, 3, f);
    // Unless all three bytes match they belong to the text. rewind also clears the end-of-file
    // state that a file shorter than three bytes leaves behind.
    if (!(got == 3 && bom[0] == 0xEF && bom[1] == 0xBB && bom[2] == 0xBF)) std::rewind(f);
    return reader;
}

int TextReader::peek() {
    if (textEnded_ || !file_) return EOF;
    int c = std::getc(file_.get());
    if (c == EOF) {
        if (std::ferror(file_.get())) throw FileFailure(FileCause::deviceIoError, "reading " + name_);
        textEnded_ = true;
        return EOF;
    }
    // The mark is consumed, not pushed back, and textEnded_ holds later calls at EOF even when
    // bytes follow it.
    if (c == kEndOfText) {
        textEnded_ = true;
        return EOF;
    }
    std::ungetc(c, file_.get());
    return c;
}

int TextReader::get() {
    int c = peek();
    if (c != EOF) std::getc(file_.get());
    return c;
}

bool TextReader::atEnd() { return peek() == EOF; }

// Each call also consumes the separator after its item: "A,B" , 5 gives A,B and then 5. A carriage
// return is not skipped with the leading blanks, so an empty line yields an empty item, as does a
// file with only blanks left.
std::string TextReader::readItem() {
    if (atEnd()) throw FileFailure(FileCause::inputPastEnd, "reading " + name_);
    int c;
    while ((c = peek()) == ' ' || c == '\t' || c == '\n') get();

    std::string item;
    auto endOfLine = [&] {  // a carriage return, with the line feed right after it
        get();
        if (peek() == '\n') get();
    };
    if (c == '"') {
        get();
        // A quoted item ends at its closing quote; a carriage return also
        // ends it, so a missing closing quote spoils one line, not the file.
        while ((c = peek()) != EOF && c != '"' && c != '\r') {
            get();
            if (c != '\n') item += static_cast<char>(c);
        }
        if (c == '\r') {
            endOfLine();
            return item;
        }
        if (c == '"') get();
        while (peek() == ' ') get();
        c = peek();
        if (c == ',') get();
        else if (c == '\r') endOfLine();
        return item;
    }
    while ((c = peek()) != EOF && c != ',' && c != '\r') {
        get();
        if (c != '\n') item += static_cast<char>(c);
    }
    if (c == ',') get();
    else if (c == '\r') endOfLine();
    while (!item.empty() && item.back() == ' ') item.pop_back();
    return item;
}

long TextReader::offset() const { return file_ ? std::ftell(file_.get()) : -1; }

void TextReader::close() { file_.reset(); }

// ---- writing ---------------------------------------------------------------

void TextWriter::printText(const std::string& text, PrintSeparator sep) {
    file_.write(text);
    // The column advances by one for each byte of the text.
    column_ += static_cast<long>(text.size());
    switch (sep) {
        case PrintSeparator::stay:
            break;
        case PrintSeparator::nextZone: {
            long next = nextZoneStart(column_);
            file_.write(blanks(static_cast<int>(next - column_)));
            column_ = next;
            break;
        }
        case PrintSeparator::lineEnd:
            file_.write("\r\n");
            column_ = 1;
            break;
    }
}

void TextWriter::printNumber(long long value, PrintSeparator sep) {
    printText(numberText(value), sep);
}

}  // namespace ashcomb
