#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console/console.h"
#include "console/text_file.h"

namespace ashcomb {

namespace {
constexpr int kEndOfText = 26;  // a DOS end-of-text mark ends the file's text

bool directoryOf(const std::string& name, std::string& dir) {
    size_t slash = name.find_last_of('/');
    if (slash == std::string::npos) return false;
    dir = slash == 0 ? "/" : name.substr(0, slash);
    return true;
}

FileCause openCause(const std::string& name, int err) {
    if (name.empty()) return FileCause::badFileName;
    if (err == ENOENT) {
        std::string dir;
        struct stat st {};
        if (directoryOf(name, dir) && stat(dir.c_str(), &st) != 0) return FileCause::pathNotFound;
        return FileCause::fileNotFound;
    }
    return causeFromErrno(err);
}
}  // namespace

const char* causeText(FileCause cause) {
    switch (cause) {
        case FileCause::fileNotFound: return "File not found";
        case FileCause::badFileName: return "Bad file name";
        case FileCause::pathNotFound: return "Path not found";
        case FileCause::permissionDenied: return "Permission denied";
        case FileCause::pathFileAccessError: return "Path/File access error";
        case FileCause::diskFull: return "Disk full";
        case FileCause::inputPastEnd: return "Input past end of file";
        case FileCause::deviceIoError: return "Device I/O error";
    }
    return "Device I/O error";
}

FileCause causeFromErrno(int err) {
    switch (err) {
        case ENOENT: return FileCause::fileNotFound;
        case ENOTDIR: return FileCause::pathNotFound;
        case EACCES:
        case EPERM: return FileCause::permissionDenied;
        case ENAMETOOLONG:
        case EINVAL:
        case EILSEQ: return FileCause::badFileName;
        case EISDIR:
        case EROFS:
        case ETXTBSY:
        case EBUSY:
        case ELOOP: return FileCause::pathFileAccessError;
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return FileCause::diskFull;
        default: return FileCause::deviceIoError;
    }
}

// ---- reading ---------------------------------------------------------------

TextReader TextReader::openForReading(const std::string& name) {
    TextReader reader;
    reader.name_ = name;
    errno = 0;
    std::FILE* f = name.empty() ? nullptr : std::fopen(name.c_str(), "rb");
    if (!f) throw FileFailure(openCause(name, errno), "opening " + name + " for reading");
    reader.file_.reset(f);
    struct stat st {};
    if (fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode))
        throw FileFailure(FileCause::pathFileAccessError, "opening " + name + " for reading");
    // A UTF-8 byte-order mark at the very start is not part of the text.
    unsigned char bom[3];
    size_t got = std::fread(bom, 1, 3, f);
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

TextWriter TextWriter::openForWriting(const std::string& name) {
    TextWriter writer;
    writer.name_ = name;
    errno = 0;
    std::FILE* f = name.empty() ? nullptr : std::fopen(name.c_str(), "wb");
    if (!f) throw FileFailure(openCause(name, errno), "opening " + name + " for writing");
    writer.file_.reset(f);
    return writer;
}

PendingFile& PendingFile::operator=(PendingFile&& o) noexcept {
    if (this != &o) {
        discard();
        path_ = std::exchange(o.path_, {});
    }
    return *this;
}

void PendingFile::discard() {
    if (path_.empty()) return;
    ::unlink(path_.c_str());
    path_.clear();
}

TextWriter TextWriter::openReplacing(const std::string& name) {
    const std::string where = "opening " + name + " for writing";
    if (name.empty()) throw FileFailure(FileCause::badFileName, where);

    // A symbolic link is followed, so the file it names is the one replaced.
    std::string target = name;
    struct stat st {};
    if (lstat(name.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* real = realpath(name.c_str(), nullptr)) {
            target = real;
            std::free(real);
        }
    }
    bool exists = stat(target.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) throw FileFailure(FileCause::pathFileAccessError, where);
    if (exists && !S_ISREG(st.st_mode)) return openForWriting(target);  // a device: nothing to keep
    // A file that could not be overwritten is not replaced either.
    if (exists && access(target.c_str(), W_OK) != 0) throw FileFailure(openCause(target, errno), where);

    std::string dir;
    std::string prefix = directoryOf(target, dir) ? (dir == "/" ? "/" : dir + "/") : "";
    int fd = -1;
    std::string tempName;
    for (int attempt = 0; fd < 0; ++attempt) {
        tempName = prefix + ".ashcomb-save-" + std::to_string(getpid()) + "-" + std::to_string(attempt) + ".tmp";
        errno = 0;
        fd = ::open(tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && (errno != EEXIST || attempt >= 99)) throw FileFailure(openCause(target, errno), where);
    }
    TextWriter writer;
    writer.pending_ = PendingFile(tempName);
    if (exists) {  // the new file keeps the old one's permissions and, where allowed, its owner
        (void)fchown(fd, st.st_uid, st.st_gid);
        (void)fchmod(fd, st.st_mode & 07777);
    }
    std::FILE* f = fdopen(fd, "wb");
    if (!f) {
        int err = errno;
        ::close(fd);
        throw FileFailure(causeFromErrno(err), where);
    }
    writer.file_.reset(f);
    writer.name_ = name;
    writer.target_ = target;
    return writer;
}

void TextWriter::write(const std::string& text) {
    if (text.empty()) return;
    if (std::fwrite(text.data(), 1, text.size(), file_.get()) != text.size())
        throw FileFailure(causeFromErrno(errno), "writing " + name_);
}

void TextWriter::printText(const std::string& text, PrintSeparator sep) {
    write(text);
    column_ += static_cast<long>(text.size());
    switch (sep) {
        case PrintSeparator::stay:
            break;
        case PrintSeparator::nextZone: {
            long next = ((column_ - 1) / 14 + 1) * 14 + 1;
            write(std::string(static_cast<size_t>(next - column_), ' '));
            column_ = next;
            break;
        }
        case PrintSeparator::lineEnd:
            write("\r\n");
            column_ = 1;
            break;
    }
}

void TextWriter::printNumber(long long value, PrintSeparator sep) {
    printText(numberText(value), sep);
}

void TextWriter::close() {
    if (!file_) return;
    std::FILE* f = file_.release();
    errno = 0;
    bool flushed = std::fflush(f) == 0;
    int err = errno;
    // A replacing writer makes sure the data are on the disk before the
    // rename makes them the named file.
    if (flushed && pending_.active() && fsync(fileno(f)) != 0) {
        flushed = false;
        err = errno;
    }
    bool closed = std::fclose(f) == 0;
    if (!closed && err == 0) err = errno;
    if (!flushed || !closed) {
        pending_.discard();
        throw FileFailure(causeFromErrno(err), "writing " + name_);
    }
    if (!pending_.active()) return;
    if (std::rename(pending_.path().c_str(), target_.c_str()) != 0) {
        err = errno;
        pending_.discard();
        throw FileFailure(causeFromErrno(err), "writing " + name_);
    }
    pending_.release();
}

// ---- names -----------------------------------------------------------------

std::string absolutePath(const std::string& name) {
    if (char* real = realpath(name.c_str(), nullptr)) {
        std::string path = real;
        std::free(real);
        return path;
    }
    if (!name.empty() && name[0] == '/') return name;
    char* here = getcwd(nullptr, 0);
    if (!here) return name;
    std::string path = here;
    std::free(here);
    return (path == "/" ? path : path + "/") + name;
}

}  // namespace ashcomb
