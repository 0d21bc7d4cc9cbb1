#include "files/durable_file.h"

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <optional>
#include <poll.h>
#include <sys/stat.h>
#if !defined(__EMSCRIPTEN__)
#include <sys/xattr.h>
#endif
#include <unistd.h>

#include "files/file_path.h"
#include "files/renameat2_compat.h"

namespace ashcomb {

namespace {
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

// The open file fd has the owner, group and mode of the file examined as old.
bool hasOwnerAndMode(int fd, const struct stat& old) {
    struct stat made {};
    return fstat(fd, &made) == 0 && made.st_uid == old.st_uid && made.st_gid == old.st_gid &&
           (made.st_mode & 07777) == (old.st_mode & 07777);
}


// A new file that no one else uses, ".ashcomb-<kind>-XXXXXX.tmp" in the
// folder, open for reading and writing; -1 with errno set when none can be
// made.
int createTemporary(int folder, const char* kind, mode_t mode, std::string& name) {
    for (int attempt = 0;; ++attempt) {
        name = std::string(".ashcomb-") + kind + "-" + randomLetters(attempt) + ".tmp";
        errno = 0;
        int fd = ::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST || attempt >= 99) return fd;
    }
}

// Gives the temporary file the name in the folder unless a file of that
// name exists: true when it has it, false when the name is taken; -1
// errors set errno.
int placeWithoutReplacing(int folder, const std::string& temporary, const std::string& name) {
    if (renameat2(folder, temporary.c_str(), folder, name.c_str(), RENAME_NOREPLACE) == 0) return 1;
    if (errno == EEXIST) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
    // A file system without that kind of rename: a second link, then the
    // temporary name goes.
    if (linkat(folder, temporary.c_str(), folder, name.c_str(), 0) != 0) return errno == EEXIST ? 0 : -1;
    ::unlinkat(folder, temporary.c_str(), 0);
    return 1;
}

// How long a named pipe may take nothing before the save gives up on it.
constexpr int kPipeWaitMs = 2000;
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

// ---- holding -----------------------------------------------------------------

void (*DurableFile::beforeRewriteInPlace)(const std::string&) = nullptr;

DurableFile DurableFile::hold(const std::string& name, const DurableOptions& options) {
    const std::string where = "opening " + name + " for writing";
    return holdPlace(name,
                     findFilePlace(name, options.atALink == AtALink::follow ? LastLink::follow : LastLink::stop, where),
                     options);
}

DurableFile DurableFile::holdIn(int folder, const std::string& leaf, const std::string& path,
                                const DurableOptions& options) {
    const std::string where = "opening " + path + " for writing";
    FilePlace place;
    place.folder = Descriptor(fcntl(folder, F_DUPFD_CLOEXEC, 0));
    if (!place.folder) throw FileFailure(causeFromErrno(errno), where);
    if (leaf.empty() || leaf == "." || leaf == ".." || leaf.find('/') != std::string::npos)
        throw FileFailure(FileCause::badFileName, where);
    place.name = leaf;
    place.path = path;
    if (fstatat(place.folder.get(), leaf.c_str(), &place.st, AT_SYMLINK_NOFOLLOW) == 0) place.exists = true;
    else if (errno != ENOENT) throw FileFailure(causeFromErrno(errno), where);
    DurableOptions noLinks = options;
    noLinks.atALink = AtALink::refuse;
    return holdPlace(path, std::move(place), noLinks);
}

// Holds the file at the place found for `name`.
DurableFile DurableFile::holdPlace(const std::string& name, FilePlace place, const DurableOptions& options) {
    const std::string where = "opening " + name + " for writing";
    for (const std::string& kept : options.neverWritten) {
        std::optional<FilePlace> theirs;
        try {
            theirs = findFilePlace(kept, LastLink::follow, where);
        } catch (const FileFailure&) {
            continue;  // not to be found: nothing leads there
        }
        if (samePlace(place, *theirs)) throw FileFailure(FileCause::badFileName, where);
    }
    // What stands at the name, examined once: the way the file is written
    // is chosen from this (see durable_file.h).
    const struct stat st = place.st;
    const bool exists = place.exists;
    if (exists && S_ISFIFO(st.st_mode)) return intoPipe(name, std::move(place));
    if (exists && !S_ISREG(st.st_mode)) throw FileFailure(FileCause::pathFileAccessError, where);
    if (exists && faccessat(place.folder.get(), place.name.c_str(), W_OK, 0) != 0)
        throw FileFailure(causeFromErrno(errno), where);

    DurableFile file = throughTemporary(name, std::move(place), "save", options.newFileMode);
    if (exists) {
        // The new file takes the old one's owner, group and mode where it
        // can (so a temporary file kept after a failed rewrite is no more
        // open than the old file was). It stands in for the old file only
        // with those and its extended attributes, and when no other names
        // share the old one; else the old file is rewritten in place. (An
        // ACL given to the new file also sets its group bits: they are
        // looked at again after the attributes.)
        int fd = fileno(file.file_.get());
        // Whether they took is looked at below (hasOwnerAndMode).
        if (fchown(fd, st.st_uid, st.st_gid) != 0) {
        }
        if (fchmod(fd, st.st_mode & 07777) != 0) {
        }
        bool standsIn = st.st_nlink == 1 && hasOwnerAndMode(fd, st) && copyAttributes(file.heldName(), fd) &&
                        hasOwnerAndMode(fd, st);
        if (!standsIn) file.way_ = Way::rewriteInPlace;
        file.device_ = st.st_dev;
        file.inode_ = st.st_ino;
    }
    return file;
}

DurableFile DurableFile::holdUnderNewName(std::function<std::string(int)> names, const DurableOptions& options) {
    const std::string first = names(1);
    FilePlace place = findFilePlace(first, LastLink::stop, "opening " + first + " for writing");
    DurableFile file = throughTemporary(first, std::move(place), "new", options.newFileMode);
    file.way_ = Way::underNewName;
    file.newNames_ = std::move(names);
    return file;
}

// A file held through a new temporary file in the place's folder, to
// replace the file at the place unless the caller chooses another way.
DurableFile DurableFile::throughTemporary(const std::string& name, FilePlace place, const char* kind, mode_t mode) {
    const std::string where = "opening " + name + " for writing";
    std::string temporaryName;
    int fd = createTemporary(place.folder.get(), kind, mode, temporaryName);
    if (fd < 0) throw FileFailure(causeFromErrno(errno), where);
    DurableFile file;
    file.folder_ = std::move(place.folder);
    file.temporary_ = Temporary(file.folder_.get(), temporaryName, folderPrefix(place.path) + temporaryName);
    file.way_ = Way::replace;
    file.adopt(fd, where);
    file.name_ = name;
    file.target_ = place.path;
    file.leaf_ = place.name;
    return file;
}

// The old file's name through the held folder (/proc/self/fd/N/leaf), so
// that reading its attributes looks up nothing by the folder's name; its
// path where there is no /proc.
std::string DurableFile::heldName() const {
    static const bool haveProc = ::access("/proc/self/fd", X_OK) == 0;
    if (!haveProc) return target_;
    return "/proc/self/fd/" + std::to_string(folder_.get()) + "/" + leaf_;
}

// A named pipe is opened without waiting for a reader: when no one reads
// it, nothing would ever take the sheet.
DurableFile DurableFile::intoPipe(const std::string& name, FilePlace place) {
    const std::string where = "opening " + name + " for writing";
    Descriptor pipe(::openat(place.folder.get(), place.name.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (!pipe) throw FileFailure(errno == ENXIO ? FileCause::deviceIoError : causeFromErrno(errno), where);
    struct stat now {};
    if (fstat(pipe.get(), &now) != 0 || !S_ISFIFO(now.st_mode) || now.st_dev != place.st.st_dev ||
        now.st_ino != place.st.st_ino)
        throw FileFailure(FileCause::pathFileAccessError, where);  // not what was examined
    DurableFile file;
    file.folder_ = std::move(place.folder);
    file.pipe_ = std::move(pipe);
    file.way_ = Way::pipe;
    file.name_ = name;
    file.target_ = place.path;
    file.leaf_ = place.name;
    return file;
}

DurableFile DurableFile::openStraight(const std::string& name) {
    const std::string where = "opening " + name + " for writing";
    DurableFile file;
    file.name_ = name;
    file.target_ = name;
    errno = 0;
    int fd = name.empty() ? -1 : ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) throw FileFailure(openCause(name, errno), where);
    file.adopt(fd, where);
    return file;
}

// Writes through the open descriptor, buffered.
void DurableFile::adopt(int fd, const std::string& where) {
    std::FILE* f = fdopen(fd, "wb");
    if (!f) {
        int err = errno;
        ::close(fd);
        throw FileFailure(causeFromErrno(err), where);
    }
    file_.reset(f);
}

// ---- writing and committing ----------------------------------------------------

void DurableFile::write(std::string_view bytes) {
    if (bytes.empty()) return;
    if (way_ == Way::pipe) {
        pending_ += bytes;
        return;
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_.get()) != bytes.size())
        throw FileFailure(causeFromErrno(errno), "writing " + name_);
}

void DurableFile::rollback() {
    file_.reset();
    pipe_.reset();
    pending_.clear();
    temporary_.discard();
}

void DurableFile::commit() {
    if (way_ == Way::pipe) return writeIntoPipe();
    if (!file_) return;
    std::FILE* f = file_.release();
    errno = 0;
    bool flushed = std::fflush(f) == 0;
    int err = errno;
    // The data are on the disk before they become the named file.
    if (flushed && temporary_.active() && fsync(fileno(f)) != 0) {
        flushed = false;
        err = errno;
    }
    // The text is read back from the temporary file through a descriptor of
    // its own: the file's mode may be one that forbids opening it again.
    int text = flushed && way_ == Way::rewriteInPlace ? fcntl(fileno(f), F_DUPFD_CLOEXEC, 0) : -1;
    if (flushed && way_ == Way::rewriteInPlace && text < 0) {
        flushed = false;
        err = errno;
    }
    bool closed = std::fclose(f) == 0;
    if (!closed && err == 0) err = errno;
    if (!flushed || !closed) {
        if (text >= 0) ::close(text);
        temporary_.discard();
        throw FileFailure(causeFromErrno(err), "writing " + name_);
    }
    switch (way_) {
        case Way::straight:
        case Way::pipe: return;
        case Way::replace: return renameIntoPlace();
        case Way::rewriteInPlace: return rewriteInPlace(text);
        case Way::underNewName: return placeUnderNewName();
    }
}

// The finished file replaces the named one whole.
void DurableFile::renameIntoPlace() {
    if (renameat(folder_.get(), temporary_.name().c_str(), folder_.get(), leaf_.c_str()) != 0) {
        int err = errno;
        temporary_.discard();
        throw FileFailure(causeFromErrno(err), "writing " + name_);
    }
    temporary_.release();
    if (int failed = syncFolder()) throw FileFailure(causeFromErrno(failed), "writing " + name_);
}

// The finished file takes the first of the names that no file has.
void DurableFile::placeUnderNewName() {
    const std::string prefix = folderPrefix(target_);
    for (int n = 1;; ++n) {
        std::string name = n == 1 ? leaf_ : leafName(newNames_(n));
        if (name.empty()) break;
        int placed = placeWithoutReplacing(folder_.get(), temporary_.name(), name);
        if (placed < 0) {
            int err = errno;
            temporary_.discard();
            throw FileFailure(causeFromErrno(err), "writing " + prefix + name);
        }
        if (placed == 0) continue;
        temporary_.release();
        target_ = prefix + name;
        // The file has its name; a folder that cannot be synced does not
        // take it away.
        (void)syncFolder();
        return;
    }
    temporary_.discard();
    throw FileFailure(FileCause::pathFileAccessError, "naming " + name_);
}

// What was written goes into the named pipe as the reader takes it; a
// reader that takes nothing for a while, or goes away, fails the write
// ("Device I/O error"), and so does a signal meanwhile.
void DurableFile::writeIntoPipe() {
    Descriptor out = std::move(pipe_);
    if (!out) return;
    const std::string where = "writing " + name_;
    for (size_t done = 0; done < pending_.size();) {
        ssize_t n = ::write(out.get(), pending_.data() + done, pending_.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) throw FileFailure(causeFromErrno(errno), where);
        pollfd room{out.get(), POLLOUT, 0};
        if (poll(&room, 1, kPipeWaitMs) <= 0) throw FileFailure(FileCause::deviceIoError, where);
    }
    pending_.clear();
}

// The rename is on the disk only once the folder is: a power cut before
// that could leave the old file, or none.
// Returns 0, or the errno of the failure.
int DurableFile::syncFolder() const {
    int fd = ::openat(folder_.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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
// the temporary file then goes. The named file is opened only as the very
// file examined in hold(): should another file, a link or anything else
// stand at the name now, nothing is written and the temporary file is
// kept. Once the named file has been opened for this, a failure keeps the
// temporary file and names it.
void DurableFile::rewriteInPlace(int in) {
    const std::string where = "writing " + name_;
    auto keep = [&](FileCause cause, int out) {
        ::close(in);
        if (out >= 0) ::close(out);
        FileFailure failure(cause, where);
        failure.keptIn = temporary_.path();
        temporary_.release();
        throw failure;
    };
    if (beforeRewriteInPlace) beforeRewriteInPlace(target_);
    int out = ::openat(folder_.get(), leaf_.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (out < 0 && errno == ELOOP) keep(FileCause::pathFileAccessError, -1);  // a link now
    if (out < 0) {  // the named file is untouched
        FileFailure failure(causeFromErrno(errno), where);
        ::close(in);
        temporary_.discard();
        throw failure;
    }
    struct stat now {};
    if (fstat(out, &now) != 0 || !S_ISREG(now.st_mode) || now.st_dev != device_ || now.st_ino != inode_)
        keep(FileCause::pathFileAccessError, out);
    char buffer[8192];
    off_t total = 0;
    for (;;) {
        ssize_t n = ::pread(in, buffer, sizeof buffer, total);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) keep(causeFromErrno(errno), out);
        if (n == 0) break;
        for (ssize_t done = 0; done < n;) {
            ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) keep(causeFromErrno(errno), out);
            done += w;
        }
        total += n;
    }
    if (ftruncate(out, total) != 0 || fsync(out) != 0) keep(causeFromErrno(errno), out);
    if (::close(out) != 0) keep(causeFromErrno(errno), -1);
    ::close(in);
    temporary_.discard();
}

// ---- the temporary file -------------------------------------------------------

DurableFile::Temporary& DurableFile::Temporary::operator=(Temporary&& o) noexcept {
    if (this != &o) {
        discard();
        folder_ = o.folder_;
        name_ = std::exchange(o.name_, {});
        path_ = std::exchange(o.path_, {});
    }
    return *this;
}

void DurableFile::Temporary::discard() {
    if (name_.empty()) return;
    ::unlinkat(folder_, name_.c_str(), 0);
    release();
}

}  // namespace ashcomb
