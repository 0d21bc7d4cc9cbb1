// Sequential text files: items read one at a time, and print items written
// with the file's own print column. A failure throws FileFailure, which the
// driver turns into the fatal report (app/fatal.h).
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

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
    // When a file was being rewritten in place and may now be spoilt: the
    // temporary file beside it that still holds everything written.
    std::string keptIn;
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

// A temporary file that is removed unless it has been renamed into place.
class PendingFile {
public:
    PendingFile() = default;
    explicit PendingFile(std::string path) : path_(std::move(path)) {}
    PendingFile(PendingFile&& o) noexcept : path_(std::exchange(o.path_, {})) {}
    PendingFile& operator=(PendingFile&& o) noexcept;
    ~PendingFile() { discard(); }
    const std::string& path() const { return path_; }
    bool active() const { return !path_.empty(); }
    void discard();                  // removes the file
    void release() { path_.clear(); }  // it has become the real file

private:
    std::string path_;
};

class TextWriter {
public:
    // Creates the file, or empties an existing one; throws FileFailure.
    static TextWriter openForWriting(const std::string& name);
    // Writes to a new temporary file beside the named one, with a name no
    // one can guess (.ashcomb-save-XXXXXX.tmp); close() then makes it the
    // named file, so an existing file of that name is replaced whole or not
    // at all. A symbolic link is followed to the file it names, which is
    // created when it does not exist; the link stays. Usually the finished
    // file is renamed into place and the folder synced. An existing file
    // that a new one cannot stand in for (more than one hard link, an
    // owner, group, mode or extended attribute such as an ACL that the new
    // file cannot be given) is instead rewritten in place once the whole
    // text is safe in the temporary file, which is then removed; should the
    // rewriting fail, the temporary file stays and the failure names it
    // (FileFailure::keptIn). A writer destroyed without a successful close()
    // removes its temporary file. A name that is a device or other special
    // file is written straight, as openForWriting does. Throws FileFailure.
    static TextWriter openReplacing(const std::string& name);
    // Writes to a new temporary file beside names(1); close() then gives it
    // the first of names(1), names(2) ... that no file has, never replacing
    // a file (names gives "" when there are no more to try), and syncs the
    // folder; target() is then the name it got. A writer destroyed without
    // a successful close() removes its temporary file. Throws FileFailure.
    static TextWriter openUnderNewName(std::function<std::string(int)> names);

    void printText(const std::string& text, PrintSeparator sep);
    void printNumber(long long value, PrintSeparator sep);
    // Writes out what is pending and closes the file; for a replacing writer
    // the finished file then takes the place of the named one. Throws on
    // failure (a replacing writer has then removed its temporary file).
    void close();
    // Where the file goes: the named file, or the file a link names.
    const std::string& target() const { return target_; }

private:
    void adopt(int fd, const std::string& where);
    void write(const std::string& text);
    void rewriteInPlace(int text);
    void placeUnderNewName();
    int syncFolder() const;

    PendingFile pending_;  // declared first: removed after the file is closed
    std::unique_ptr<std::FILE, FileCloser> file_;
    std::string name_;     // the name the user gave, for the reports
    std::string target_;   // where the file goes
    long column_ = 1;
    bool inPlace_ = false;  // the named file is rewritten, not replaced
    std::function<std::string(int)> newNames_;  // see openUnderNewName
};

// Six letters and digits no one can guess, for the names of temporary files.
std::string randomLetters(int attempt);

// The absolute path of a file that exists (links followed), or of the name
// in the current directory.
std::string absolutePath(const std::string& name);

}  // namespace ashcomb
