#include "files/file_place.h"

#include <cerrno>
#include <vector>
#include <fcntl.h>
#include <unistd.h>

#include "files/file_failure.h"

namespace ashcomb {

namespace {
#if defined(O_PATH) && !defined(__EMSCRIPTEN__)
// A folder is held for its name alone: searching it is all that is needed,
// as for the kernel's own walk.
constexpr int kFolderOpen = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
#else
constexpr int kFolderOpen = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
#endif
constexpr int kMaxLinks = 40;  // as many as the kernel follows

// The kernel's rule for links in sticky folders that others may write.
bool mayFollow(int folder, const struct stat& link) {
    if (link.st_uid == geteuid()) return true;
    struct stat dir {};
    if (fstat(folder, &dir) != 0) return false;
    if ((dir.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH)) return true;
    return link.st_uid == dir.st_uid;
}

// Adds the steps of a path to those still to take, which are kept last
// first; a path that ends in '/' ends in the folder ".".
void addSteps(std::vector<std::string>& toTake, const std::string& path) {
    if (!path.empty() && path.back() == '/') toTake.emplace_back(".");
    for (size_t end = path.size(); end > 0;) {
        size_t slash = path.rfind('/', end - 1);
        size_t start = slash == std::string::npos ? 0 : slash + 1;
        if (end > start) toTake.emplace_back(path, start, end - start);
        if (slash == std::string::npos) break;
        end = slash;
    }
}

std::string joined(const std::string& folder, const std::string& step) {
    if (folder.empty()) return step;
    return folder.back() == '/' ? folder + step : folder + "/" + step;
}

Descriptor openFolder(int at, const char* name, const std::string& where) {
    int fd = ::openat(at, name, kFolderOpen);
    if (fd < 0) throw FileFailure(errno == ENOENT ? FileCause::pathNotFound : causeFromErrno(errno), where);
    return Descriptor(fd);
}

std::string linkText(int folder, const std::string& name, const std::string& where) {
    char text[4096];
    ssize_t n = ::readlinkat(folder, name.c_str(), text, sizeof text);
    if (n < 0) throw FileFailure(causeFromErrno(errno), where);
    if (static_cast<size_t>(n) == sizeof text) throw FileFailure(FileCause::badFileName, where);
    if (n == 0) throw FileFailure(FileCause::fileNotFound, where);  // as the kernel: an empty link names nothing
    return std::string(text, static_cast<size_t>(n));
}
}  // namespace

Descriptor& Descriptor::operator=(Descriptor&& o) noexcept {
    if (this != &o) {
        reset();
        fd_ = std::exchange(o.fd_, -1);
    }
    return *this;
}

void Descriptor::reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

FilePlace findFilePlace(const std::string& name, LastLink last, const std::string& where) {
    if (name.empty()) throw FileFailure(FileCause::badFileName, where);
    FilePlace place;
    std::string folderPath = name.front() == '/' ? "/" : "";
    place.folder = openFolder(AT_FDCWD, name.front() == '/' ? "/" : ".", where);
    std::vector<std::string> steps;  // the next one last
    addSteps(steps, name);
    for (int links = 0; !steps.empty();) {
        const std::string step = std::move(steps.back());
        steps.pop_back();
        const bool atEnd = steps.empty();
        if (step == "." || step == "..") {
            if (atEnd) throw FileFailure(FileCause::pathFileAccessError, where);  // a folder
            if (step == "..") {
                place.folder = openFolder(place.folder.get(), "..", where);
                folderPath = joined(folderPath, step);
            }
            continue;
        }
        struct stat st {};
        if (fstatat(place.folder.get(), step.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            const int err = errno;
            if (err != ENOENT || !atEnd)
                throw FileFailure(err == ENOENT ? FileCause::pathNotFound : causeFromErrno(err), where);
            place.name = step;  // a new file
            place.path = joined(folderPath, step);
            return place;
        }
        if (S_ISLNK(st.st_mode) && (!atEnd || last == LastLink::follow)) {
            if (!mayFollow(place.folder.get(), st)) throw FileFailure(FileCause::permissionDenied, where);
            if (++links > kMaxLinks) throw FileFailure(FileCause::pathFileAccessError, where);
            const std::string text = linkText(place.folder.get(), step, where);
            addSteps(steps, text);
            if (text.front() == '/') {
                place.folder = openFolder(AT_FDCWD, "/", where);
                folderPath = "/";
            }
            continue;
        }
        if (atEnd) {
            place.name = step;
            place.path = joined(folderPath, step);
            place.exists = true;
            place.st = st;
            return place;
        }
        if (!S_ISDIR(st.st_mode)) throw FileFailure(FileCause::pathNotFound, where);
        place.folder = openFolder(place.folder.get(), step.c_str(), where);
        folderPath = joined(folderPath, step);
    }
    throw FileFailure(FileCause::pathFileAccessError, where);  // a link to "/": a folder
}

Descriptor openFolderPlace(const std::string& name, LastLink last, mode_t mode, const std::string& where,
                           bool* endsInLink) {
    if (endsInLink) *endsInLink = false;
    // Each folder on the way, from the top, walked as a name of its own and
    // made where it is missing (the walk of the next one then finds it).
    std::vector<std::string> prefixes;
    for (size_t slash = name.find('/', 1); slash != std::string::npos; slash = name.find('/', slash + 1))
        if (name[slash - 1] != '/') prefixes.push_back(name.substr(0, slash));
    if (name.empty() || name.back() != '/') prefixes.push_back(name);
    for (size_t i = 0; i < prefixes.size(); ++i) {
        const bool atEnd = i + 1 == prefixes.size();
        FilePlace place = findFilePlace(prefixes[i], atEnd ? last : LastLink::follow, where);
        if (place.exists && S_ISLNK(place.st.st_mode)) {
            if (endsInLink) *endsInLink = true;
            throw FileFailure(FileCause::pathFileAccessError, where);
        }
        if (!place.exists && ::mkdirat(place.folder.get(), place.name.c_str(), mode) != 0 && errno != EEXIST)
            throw FileFailure(causeFromErrno(errno), where);
        if (place.exists && !S_ISDIR(place.st.st_mode)) throw FileFailure(FileCause::pathNotFound, where);
        if (!atEnd) continue;
        // The folder found, opened where the walk left it: should it have
        // been swapped for a link or a file meanwhile, it is not opened.
        int fd = ::openat(place.folder.get(), place.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            throw FileFailure(errno == ENOTDIR || errno == ELOOP ? FileCause::pathNotFound : causeFromErrno(errno), where);
        return Descriptor(fd);
    }
    throw FileFailure(FileCause::badFileName, where);
}

bool samePlace(const FilePlace& a, const FilePlace& b) {
    if (a.exists && b.exists && a.st.st_dev == b.st.st_dev && a.st.st_ino == b.st.st_ino) return true;
    if (a.name != b.name) return false;
    struct stat fa {}, fb {};
    return fstat(a.folder.get(), &fa) == 0 && fstat(b.folder.get(), &fb) == 0 && fa.st_dev == fb.st_dev &&
           fa.st_ino == fb.st_ino;
}

}  // namespace ashcomb
