#include "sheet/rescue.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "sheet/character_sheet.h"

namespace ashcomb {

namespace {
constexpr int kMaxCopies = 1000;  // rescue files of one second

// A new, empty file in the current directory that no one else uses.
std::string createTemporary() {
    for (int attempt = 0;; ++attempt) {
        std::string name = ".ashcomb-rescue-" + randomLetters(attempt) + ".tmp";
        errno = 0;
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        if (errno != EEXIST || attempt >= 99) throw FileFailure(causeFromErrno(errno), "creating " + name);
    }
}

// The data of the finished file on the disk before it gets its name.
void syncFile(const std::string& name) {
    int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw FileFailure(causeFromErrno(errno), "writing " + name);
    int failed = fsync(fd) != 0 ? errno : 0;
    ::close(fd);
    if (failed != 0) throw FileFailure(causeFromErrno(failed), "writing " + name);
}

// Gives the temporary file the name unless a file of that name exists:
// true when it has it, false when the name is taken.
bool placeWithoutReplacing(const std::string& temporary, const std::string& name) {
    if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno == EEXIST) return false;
    if (errno != EINVAL && errno != ENOSYS)
        throw FileFailure(causeFromErrno(errno), "writing " + name);
    // A file system without that kind of rename: a second link, then the
    // temporary name goes.
    if (link(temporary.c_str(), name.c_str()) != 0) {
        if (errno == EEXIST) return false;
        throw FileFailure(causeFromErrno(errno), "writing " + name);
    }
    ::unlink(temporary.c_str());
    return true;
}

void syncFolder() {
    int fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)fsync(fd);
    ::close(fd);
}
}  // namespace

std::string rescueFileName(const std::tm& when, int copy) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", when.tm_year + 1900, when.tm_mon + 1,
                  when.tm_mday, when.tm_hour, when.tm_min, when.tm_sec);
    return std::string("ashcomb-rescue-") + stamp + (copy > 1 ? "-" + std::to_string(copy) : "") + ".txt";
}

std::string writeRescueSheet(const Game& g, std::time_t now) {
    std::tm local{};
    localtime_r(&now, &local);
    PendingFile pending(createTemporary());  // removed unless it gets its name
    TextWriter out = TextWriter::openForWriting(pending.path());
    writeCharacterSheet(out, g.character, g.skills, g.careers, g.names, "");
    out.close();
    syncFile(pending.path());
    for (int copy = 1; copy <= kMaxCopies; ++copy) {
        std::string name = rescueFileName(local, copy);
        if (placeWithoutReplacing(pending.path(), name)) {
            pending.release();
            syncFolder();
            return absolutePath(name);
        }
    }
    throw FileFailure(FileCause::pathFileAccessError, "naming " + rescueFileName(local, 1));
}

}  // namespace ashcomb
