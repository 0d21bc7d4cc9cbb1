// Sequential text files: items read one at a time, and print items written
// with the file's own print column. A failure throws FileFailure, which the
// driver turns into the fatal report (app/fatal.h).
#pragma once

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace ashcomb {

enum class PrintSeparator;

enum class FileCause {
    fileNotFound,
    badFileName,
    pathNotFound,
    permissionDenied,
    pathFileAccessError,
    diskFull,
    inputPastEnd,
    deviceIoError,
};

// The cause in the words the report shows, such as "File not found".
const char* causeText(FileCause cause);
// The cause for an errno value from opening, reading or writing a file.
FileCause causeFromErrno(int err);

struct FileFailure : std::runtime_error {
    FileFailure(FileCause c, std::string where)
        : std::runtime_error(where), cause(c), where(std::move(where)) {}
    FileCause cause;
    std::string where;  // which file, doing what
};

struct FileCloser {
    void operator()(std::FILE* f) const { if (f) std::fclose(f); }
};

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

class TextWriter {
public:
    // Creates the file, or empties an existing one; throws FileFailure.
    static TextWriter openForWriting(const std::string& name);

    void printText(const std::string& text, PrintSeparator sep);
    void printNumber(long long value, PrintSeparator sep);
    void close();  // writes out what is pending; throws on failure

private:
    void write(const std::string& text);

    std::unique_ptr<std::FILE, FileCloser> file_;
    std::string name_;
    long column_ = 1;
};

}  // namespace ashcomb
