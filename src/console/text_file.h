// The console's sequential text files: items read one at a time, and print
// items written with the file's own print column (console/print_format.h).
// A failure throws FileFailure (files/file_failure.h).
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "files/durable_file.h"
#include "files/file_failure.h"
#include "console/print_format.h"

namespace ashcomb {

// A DOS end-of-text mark: it ends a file's text.
constexpr char kEndOfText = 26;

class TextReader {
public:
    // Opens an existing file for reading from its start; throws FileFailure.
    static TextReader openForReading(const std::string& name);

    std::string readItem();  // the next item; throws inputPastEnd at the end
    bool atEnd();            // every character of the file consumed
    long offset() const;     // bytes consumed so far (the data-file checker's positions)
    void close();
    const std::string& name() const { return name_; }

private:
    int peek();  // the next character, or EOF; code 26 ends the text
    int get();

    std::unique_ptr<std::FILE, FileCloser> file_;
    std::string name_;
    bool textEnded_ = false;
};

// Print items on the lines of a file: the same texts, separators and zones
// as on the screen, but a line has no width, so nothing wraps and the zones
// go on past column 80.
class TextWriter {
public:
    // Writes to the file held (files/durable_file.h), from column 1.
    explicit TextWriter(DurableFile file) : file_(std::move(file)) {}
    // Creates the file, or empties an existing one, and writes it straight;
    // throws FileFailure.
    static TextWriter openForWriting(const std::string& name) { return TextWriter(DurableFile::openStraight(name)); }

    void printText(const std::string& text, PrintSeparator sep);
    void printNumber(long long value, PrintSeparator sep);
    // Writes out what is pending and commits the file: a held file then
    // takes its place. Throws FileFailure; a writer destroyed without a
    // successful close() rolls the file back.
    void close() { file_.commit(); }
    // Where the file went: the named file, or the file a link names.
    const std::string& target() const { return file_.target(); }

private:
    DurableFile file_;
    long column_ = 1;
};

}  // namespace ashcomb
