#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <optional>
#include <sys/stat.h>
#if !defined(__EMSCRIPTEN__)
#include <sys/xattr.h>
#endif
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
    writer.target_ = name;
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

namespace {
// The file a name stands for: a symbolic link is followed to the file it
// names, link after link, also when that file does not exist yet. False,
// with errno set, after too many links.
bool followLinks(const std::string& name, std::string& target) {
    target = name;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
        char link[4096];
        ssize_t n = readlink(target.c_str(), link, sizeof link);
        if (n <= 0) return true;  // opening the name reports what is wrong
        if (static_cast<size_t>(n) == sizeof link) {
            errno = ENAMETOOLONG;
            return false;
        }
        std::string next(link, static_cast<size_t>(n));
        std::string dir;
        if (next.front() != '/' && directoryOf(target, dir)) next = (dir == "/" ? "/" : dir + "/") + next;
        target = next;
    }
    errno = ELOOP;
    return false;
}

#if defined(__EMSCRIPTEN__)
// The browser's file system keeps no extended attributes.
bool copyAttributes(const std::string&, int) { return true; }
#else
// The extended attributes of a file, ACLs among them: name and value.
using Attributes = std::map<std::string, std::string>;

// Reads them through list and get (by path or by descriptor); nothing when
// they cannot be read in full. A file system without them has none.
template <class List, class Get>
std::optional<Attributes> readAttributes(List list, Get get) {
    for (int tries = 0; tries < 5; ++tries) {
        ssize_t size = list(nullptr, 0);
        if (size < 0) return errno == ENOTSUP ? std::optional<Attributes>(Attributes{}) : std::nullopt;
        std::string names(static_cast<size_t>(size), '\0');
        ssize_t got = size == 0 ? 0 : list(names.data(), names.size());
        if (got < 0 && errno == ERANGE) continue;  // one was added meanwhile
        if (got < 0) return std::nullopt;
        names.resize(static_cast<size_t>(got));
        Attributes attributes;
        for (size_t pos = 0; pos < names.size();) {
            std::string name(names.c_str() + pos);
            pos += name.size() + 1;
            ssize_t length = get(name.c_str(), nullptr, 0);
            if (length < 0) return std::nullopt;
            std::string value(static_cast<size_t>(length), '\0');
            ssize_t read = length == 0 ? 0 : get(name.c_str(), value.data(), value.size());
            if (read < 0) return std::nullopt;
            value.resize(static_cast<size_t>(read));
            attributes[name] = value;
        }
        return attributes;
    }
    return std::nullopt;
}

std::optional<Attributes> attributesOf(const std::string& path) {
    return readAttributes([&](char* list, size_t size) { return llistxattr(path.c_str(), list, size); },
                          [&](const char* name, void* value, size_t size) {
                              return lgetxattr(path.c_str(), name, value, size);
                          });
}

std::optional<Attributes> attributesOf(int fd) {
    return readAttributes([&](char* list, size_t size) { return flistxattr(fd, list, size); },
                          [&](const char* name, void* value, size_t size) {
                              return fgetxattr(fd, name, value, size);
                          });
}

// Gives the new file fd the extended attributes of the file at path, and
// only those (a folder's default ACL may have given it others); true when
// it then has exactly the same.
bool copyAttributes(const std::string& path, int fd) {
    std::optional<Attributes> wanted = attributesOf(path);
    std::optional<Attributes> has = attributesOf(fd);
    if (!wanted || !has) return false;
    if (*wanted == *has) return true;
    for (const auto& [name, value] : *has)
        if (!wanted->count(name)) (void)fremovexattr(fd, name.c_str());
    for (const auto& [name, value] : *wanted) {
        auto it = has->find(name);
        if (it == has->end() || it->second != value)
            (void)fsetxattr(fd, name.c_str(), value.data(), value.size(), 0);
    }
    has = attributesOf(fd);
    return has && *has == *wanted;
}
#endif
}  // namespace

// Letters and digits that no one can guess: from the kernel's random source,
// or, should that fail, from the clock, the process and the attempt.
std::string randomLetters(int attempt) {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[6];
    if (getentropy(bytes, sizeof bytes) != 0) {
        timespec now {};
        clock_gettime(CLOCK_REALTIME, &now);
        std::uint64_t x = static_cast<std::uint64_t>(now.tv_nsec) ^ (static_cast<std::uint64_t>(now.tv_sec) << 30) ^
                          (static_cast<std::uint64_t>(getpid()) << 20) ^ static_cast<std::uint64_t>(attempt);
        for (unsigned char& b : bytes) {
            x += 0x9E3779B97F4A7C15ull;  // splitmix64
            std::uint64_t z = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            b = static_cast<unsigned char>(z ^ (z >> 31));
        }
    }
    std::string letters;
    for (unsigned char b : bytes) letters += kLetters[b % (sizeof kLetters - 1)];
    return letters;
}

namespace {
// A new file that no one else uses, prefix + ".ashcomb-<kind>-XXXXXX.tmp",
// open for reading and writing; -1 with errno set when none can be made.
int createTemporary(const std::string& prefix, const char* kind, std::string& name) {
    for (int attempt = 0;; ++attempt) {
        name = prefix + ".ashcomb-" + kind + "-" + randomLetters(attempt) + ".tmp";
        errno = 0;
        int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST || attempt >= 99) return fd;
    }
}

// Gives the temporary file the name unless a file of that name exists:
// true when it has it, false when the name is taken; -1 errors set errno.
int placeWithoutReplacing(const std::string& temporary, const std::string& name) {
    if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0) return 1;
    if (errno == EEXIST) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
    // A file system without that kind of rename: a second link, then the
    // temporary name goes.
    if (link(temporary.c_str(), name.c_str()) != 0) return errno == EEXIST ? 0 : -1;
    ::unlink(temporary.c_str());
    return 1;
}

// The folder a file is in, with the separator, for names beside it.
std::string folderPrefix(const std::string& path) {
    std::string dir;
    return directoryOf(path, dir) ? (dir == "/" ? "/" : dir + "/") : "";
}
}  // namespace

TextWriter TextWriter::openReplacing(const std::string& name) {
    const std::string where = "opening " + name + " for writing";
    if (name.empty()) throw FileFailure(FileCause::badFileName, where);

    // A symbolic link is followed, so the file it names is the one written
    // and the link stays; a link to nothing yet creates that file.
    std::string target;
    if (!followLinks(name, target)) throw FileFailure(causeFromErrno(errno), where);
    struct stat st {};
    bool exists = stat(target.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) throw FileFailure(FileCause::pathFileAccessError, where);
    if (exists && !S_ISREG(st.st_mode)) return openForWriting(target);  // a device: nothing to keep
    // A file that could not be overwritten is not replaced either.
    if (exists && access(target.c_str(), W_OK) != 0) throw FileFailure(openCause(target, errno), where);

    std::string tempName;
    int fd = createTemporary(folderPrefix(target), "save", tempName);  // read back when rewritten in place
    if (fd < 0) throw FileFailure(openCause(target, errno), where);
    TextWriter writer;
    writer.pending_ = PendingFile(tempName);
    if (exists) {
        // The new file takes the old one's owner, group, mode and extended
        // attributes where it can; where it cannot, or where other names
        // share the old file, the old file is rewritten in place instead.
        (void)fchown(fd, st.st_uid, st.st_gid);
        (void)fchmod(fd, st.st_mode & 07777);
        auto sameOwnerAndMode = [&] {
            struct stat made {};
            return fstat(fd, &made) == 0 && made.st_uid == st.st_uid && made.st_gid == st.st_gid &&
                   (made.st_mode & 07777) == (st.st_mode & 07777);
        };
        // (An ACL given to the new file also sets its group bits: they are
        // looked at again after the attributes.)
        bool kept = st.st_nlink == 1 && sameOwnerAndMode() && copyAttributes(target, fd) && sameOwnerAndMode();
        writer.inPlace_ = !kept;
    }
    writer.adopt(fd, where);
    writer.name_ = name;
    writer.target_ = target;
    return writer;
}

// Writes through the open descriptor of the temporary file.
void TextWriter::adopt(int fd, const std::string& where) {
    std::FILE* f = fdopen(fd, "wb");
    if (!f) {
        int err = errno;
        ::close(fd);
        throw FileFailure(causeFromErrno(err), where);
    }
    file_.reset(f);
}

TextWriter TextWriter::openUnderNewName(std::function<std::string(int)> names) {
    const std::string first = names(1);
    const std::string where = "opening " + first + " for writing";
    std::string tempName;
    int fd = createTemporary(folderPrefix(first), "new", tempName);
    if (fd < 0) throw FileFailure(openCause(first, errno), where);
    TextWriter writer;
    writer.pending_ = PendingFile(tempName);
    writer.adopt(fd, where);
    writer.name_ = first;
    writer.target_ = first;
    writer.newNames_ = std::move(names);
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
    // A replacing writer makes sure the data are on the disk before they
    // become the named file.
    if (flushed && pending_.active() && fsync(fileno(f)) != 0) {
        flushed = false;
        err = errno;
    }
    // The text is read back from the temporary file through a descriptor of
    // its own: the file's mode may be one that forbids opening it again.
    int text = flushed && pending_.active() && inPlace_ ? fcntl(fileno(f), F_DUPFD_CLOEXEC, 0) : -1;
    if (flushed && pending_.active() && inPlace_ && text < 0) {
        flushed = false;
        err = errno;
    }
    bool closed = std::fclose(f) == 0;
    if (!closed && err == 0) err = errno;
    if (!flushed || !closed) {
        if (text >= 0) ::close(text);
        pending_.discard();
        throw FileFailure(causeFromErrno(err), "writing " + name_);
    }
    if (!pending_.active()) return;
    if (inPlace_) {
        rewriteInPlace(text);
        return;
    }
    if (newNames_) {
        placeUnderNewName();
        return;
    }
    if (std::rename(pending_.path().c_str(), target_.c_str()) != 0) {
        err = errno;
        pending_.discard();
        throw FileFailure(causeFromErrno(err), "writing " + name_);
    }
    pending_.release();
    if (int failed = syncFolder()) throw FileFailure(causeFromErrno(failed), "writing " + name_);
}

// The finished file takes the first of the names that no file has.
void TextWriter::placeUnderNewName() {
    for (int n = 1;; ++n) {
        std::string name = n == 1 ? name_ : newNames_(n);
        if (name.empty()) break;
        int placed = placeWithoutReplacing(pending_.path(), name);
        if (placed < 0) {
            int err = errno;
            pending_.discard();
            throw FileFailure(causeFromErrno(err), "writing " + name);
        }
        if (placed == 0) continue;
        pending_.release();
        target_ = name;
        // The file has its name; a folder that cannot be synced does not
        // take it away.
        (void)syncFolder();
        return;
    }
    pending_.discard();
    throw FileFailure(FileCause::pathFileAccessError, "naming " + name_);
}

// The rename is on the disk only once the folder is: a power cut before
// that could leave the old file, or none.
// Returns 0, or the errno of the failure.
int TextWriter::syncFolder() const {
    std::string dir;
    if (!directoryOf(target_, dir)) dir = ".";
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        // A folder that may be written but not read (a drop box) cannot be
        // opened to be synced; nothing more can be done for it.
        return errno == EACCES ? 0 : errno;
    }
    int err = fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    // EINVAL: a file system that cannot sync a folder at all.
    return err == EINVAL ? 0 : err;
}

// The whole text is safe in the temporary file (read through in): it is
// copied over the named file from its start, the rest cut off, and synced;
// the temporary file then goes. Once the named file has been opened for
// this, a failure keeps the temporary file and names it.
void TextWriter::rewriteInPlace(int in) {
    const std::string where = "writing " + name_;
    int out = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
    if (out < 0) {  // the named file is untouched
        FileFailure failure(openCause(target_, errno), where);
        ::close(in);
        pending_.discard();
        throw failure;
    }
    auto keep = [&](int err) {
        ::close(in);
        if (out >= 0) ::close(out);
        FileFailure failure(causeFromErrno(err), where);
        failure.keptIn = pending_.path();
        pending_.release();
        throw failure;
    };
    char buffer[8192];
    off_t total = 0;
    for (;;) {
        ssize_t n = ::pread(in, buffer, sizeof buffer, total);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) keep(errno);
        if (n == 0) break;
        for (ssize_t done = 0; done < n;) {
            ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) keep(errno);
            done += w;
        }
        total += n;
    }
    if (ftruncate(out, total) != 0 || fsync(out) != 0) keep(errno);
    int closed = ::close(out);
    out = -1;
    if (closed != 0) keep(errno);
    ::close(in);
    pending_.discard();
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
