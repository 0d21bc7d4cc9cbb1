#include "terminal/kept_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <mutex>
#include <thread>

#include "console/visible_text.h"
#include "keeping/kept_offer.h"
#include "keeping/kept_record.h"
#include "files/durable_file.h"
#include "files/file_failure.h"
#include "files/file_place.h"

namespace ashcomb {

namespace {

constexpr const char* kKeptSuffix = ".kept";
constexpr const char* kLockSuffix = ".lock";
constexpr const char* kSetAsideSuffix = ".bad";
constexpr const char* kTemporaryPrefix = ".ashcomb-";  // the durable file's temporary files
constexpr auto kLastWriteWait = std::chrono::seconds(2);
constexpr long kStaleTemporarySeconds = 3600;
constexpr unsigned long long kRoomForARecord = 8192;  // a record is 1 to 4 KB on most screens
// A record that could not be written is tried again after these waits
// (unless a newer one comes first, which is then the one tried).
constexpr std::chrono::milliseconds kRetryWaits[] = {std::chrono::milliseconds(100), std::chrono::milliseconds(400)};
// The note a lock file holds for the next start: which character, and why
// it could not be kept (empty while it is kept). It is written in full
// when the lock is made, so a later note only overwrites what is already
// on the disk, which a full disk still allows.
constexpr const char* kNoteMark = "ashcomb character not kept";
constexpr size_t kNoteBytes = 512;  // the mark, the character and the cause, in blanks to this size

std::string errnoText(int err) { return causeText(causeFromErrno(err)); }

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// An entry's name: when it was begun and six letters, "20251226-101500-Ab3xYz".
bool isEntryId(const std::string& id) {
    if (id.size() != 22 || id[8] != '-' || id[15] != '-') return false;
    for (size_t i = 0; i < id.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(id[i]);
        if (i == 8 || i == 15) continue;
        if (i < 15 ? !(c >= '0' && c <= '9') : !std::isalnum(c)) return false;
    }
    return true;
}

std::string newEntryId(int attempt) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return std::string(stamp) + "-" + randomLetters(attempt);
}

// Writes the bytes whole as the file `leaf` of the open folder, through the
// durable file: a new temporary file, synced, renamed over the last record,
// and the folder synced, all in that folder; a link at the name is refused.
// "" or the cause of the failure; nothing of a failed write is left.
std::string writeWhole(int dirfd, const std::string& leaf, const std::string& path, const std::string& bytes) {
    try {
        DurableFile file = DurableFile::holdIn(dirfd, leaf, path, DurableOptions{0600, AtALink::refuse});
        file.write(bytes);
        file.commit();
        return "";
    } catch (const FileFailure& failure) {
        return causeText(failure.cause);
    }
}

// Whether a record can be written in the open folder: a file can be made
// there (and is removed again), and the disk has room for a record and its
// temporary file beside the last one. Nothing is written: a trial write
// could meet the file size limit (ulimit -f), whose signal the host has
// not yet set aside. "" or the cause.
std::string roomForARecord(int dirfd) {
    std::string name;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        name = std::string(kTemporaryPrefix) + "trial-" + randomLetters(attempt) + ".tmp";
        fd = openat(dirfd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return errnoText(errno);
    struct statvfs disk {};
    const bool measured = fstatvfs(fd, &disk) == 0;
    ::close(fd);
    unlinkat(dirfd, name.c_str(), 0);
    const unsigned long long blocks = geteuid() == 0 ? disk.f_bfree : disk.f_bavail;
    if (measured && disk.f_frsize > 0 && blocks * disk.f_frsize < kRoomForARecord) return errnoText(ENOSPC);
    return "";
}

// The character a record is of, for the notes.
std::string summaryOf(const std::string& record) {
    KeptReading reading = readKeptRecord(record);
    return reading.record ? keptSummary(*reading.record) : std::string("a character");
}

// The note for a lock file: the mark, the character the record is of, and
// the cause ("" while it is kept), in blanks to its fixed size.
std::string noteFor(const std::string& record, const std::string& cause) {
    std::string note = std::string(kNoteMark) + "\n" + summaryOf(record) + "\n" + cause + "\n";
    if (note.size() > kNoteBytes) note.resize(kNoteBytes);
    note.resize(kNoteBytes, ' ');
    return note;
}

// Writes the note over the lock file's first bytes; a note that cannot be
// written leaves the one before.
void writeNote(int lockFd, const std::string& note) {
    if (lockFd >= 0) (void)!pwrite(lockFd, note.data(), note.size(), 0);
}

// What a lock file's note says was not kept ("Ada, on ... (Disk full)"), or
// "" when it says nothing was lost.
std::string notKeptIn(int lockFd) {
    char buffer[kNoteBytes];
    const ssize_t n = pread(lockFd, buffer, sizeof buffer, 0);
    if (n <= 0) return "";
    const std::string text(buffer, static_cast<size_t>(n));
    const size_t first = text.find('\n'), second = first == std::string::npos ? first : text.find('\n', first + 1);
    const size_t third = second == std::string::npos ? second : text.find('\n', second + 1);
    if (third == std::string::npos || text.compare(0, first, kNoteMark) != 0 || third == second + 1) return "";
    return visibleText(text.substr(first + 1, second - first - 1)) + " (" + visibleText(text.substr(second + 1, third - second - 1)) + ")";
}

// Why a file of the folder, open as fd, is not read, or "".
std::string refusalOf(int fd, struct stat& st) {
    if (fstat(fd, &st) != 0) return "it cannot be read (" + errnoText(errno) + ")";
    if (!S_ISREG(st.st_mode)) return "it is not a plain file";
    if (st.st_uid != geteuid()) return "it belongs to another user";
    if (st.st_mode & (S_IWGRP | S_IWOTH)) return "others can write it";
    if (static_cast<unsigned long long>(st.st_size) > kMaxKeptRecordBytes) return kKeptRecordTooLarge;
    return "";
}

// Removes an entry's record and then its lock (while this run still holds it).
void removeEntry(int dirfd, const std::string& id) {
    unlinkat(dirfd, (id + kKeptSuffix).c_str(), 0);
    unlinkat(dirfd, (id + kLockSuffix).c_str(), 0);
}

// Whether another program run holds the entry's lock.
bool lockedElsewhere(int dirfd, const std::string& id) {
    int fd = openat(dirfd, (id + kLockSuffix).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);  // lets go of the lock if it was taken here
    return held;
}

}  // namespace

// What the writing thread shares with the program: the folder, the jobs
// and their results. It outlives the store when the thread is left behind
// on a stalled disk.
struct KeptFolder::Shared {
    struct Job {
        std::string id;
        std::string bytes;  // the record to write
        bool drop = false;  // or: the entry goes, and its lock with it
        int lockFd = -1;    // the entry's lock: closed after a drop, its note written after a write
    };
    int dirfd = -1;
    std::string folder;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Job> jobs;
    bool busy = false;
    bool stop = false;
    bool noted = false;  // the lock's note tells of a failure
    std::string failure;
    std::thread thread;

    ~Shared() {
        for (Job& j : jobs)
            if (j.lockFd >= 0) ::close(j.lockFd);
        if (dirfd >= 0) ::close(dirfd);
    }

    static void run(std::shared_ptr<Shared> s) {
        pthread_setname_np(pthread_self(), "ashcomb-keep");  // for the benchmark (tools/bench.py)
        std::unique_lock<std::mutex> lock(s->mutex);
        for (;;) {
            s->changed.wait(lock, [&] { return !s->jobs.empty() || s->stop; });
            if (s->jobs.empty()) return;
            Job job = std::move(s->jobs.front());
            s->jobs.pop_front();
            s->busy = true;
            lock.unlock();
            std::string failure;
            if (job.drop) {
                removeEntry(s->dirfd, job.id);
                ::close(job.lockFd);
            } else {
                failure = s->write(job);
                // Told at the exit, and by the lock's note at the next start
                // should the run end without a record.
                if (!failure.empty()) failure += " (" + summaryOf(job.bytes) + ")";
            }
            lock.lock();
            s->busy = false;
            if (!job.drop) s->failure = failure;
            s->changed.notify_all();
        }
    }

    // Writes the job's record, tried again after a failure; "" or the cause
    // of the last try. The lock's note follows.
    std::string write(const Job& job) {
        const std::string leaf = job.id + kKeptSuffix;
        std::string failure = writeWhole(dirfd, leaf, folder + "/" + leaf, job.bytes);
        for (auto wait : kRetryWaits) {
            if (failure.empty()) break;
            std::unique_lock<std::mutex> lock(mutex);
            const bool newer = changed.wait_for(lock, wait, [&] {
                return std::any_of(jobs.begin(), jobs.end(), [&](const Job& j) { return !j.drop && j.id == job.id; });
            });
            if (newer) return failure;  // the newer record is the next try
            lock.unlock();
            failure = writeWhole(dirfd, leaf, folder + "/" + leaf, job.bytes);
        }
        if (!failure.empty() || noted) writeNote(job.lockFd, noteFor(job.bytes, failure));
        noted = !failure.empty();
        return failure;
    }

    // Queues a job in place of any write of the same entry not yet begun.
    void add(Job job) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            for (auto it = jobs.begin(); it != jobs.end();)
                it = !it->drop && it->id == job.id ? jobs.erase(it) : it + 1;
            jobs.push_back(std::move(job));
        }
        changed.notify_all();
    }
};

std::string defaultKeptFolder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/') return std::string(state) + "/ashcomb";
    const char* home = std::getenv("HOME");
    std::string base = home && home[0] == '/' ? home : "";
    if (base.empty())
        if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_dir) base = pw->pw_dir;
    return base + "/.local/state/ashcomb";
}

KeptFolder::KeptFolder(const std::string& path) : path_(path), shared_(std::make_shared<Shared>()) {
    const std::string shown = visibleText(path);
    if (path.empty() || path[0] != '/') {
        problem_ = "there is no home folder to keep them in";
        return;
    }
    // Found as a save's path is (a link another user planted in a shared
    // folder is not followed, at any step), the folders above it made for
    // the user alone, as XDG asks, and held open from then on: every
    // record, lock and rename goes through this descriptor, never by the
    // folder's name again.
    int fd = -1;
    bool link = false;
    try {
        fd = openFolderPlace(path, LastLink::stop, 0700, "opening " + path, &link).release();
    } catch (const FileFailure& failure) {
        if (link) problem_ = "the folder " + shown + " is a symbolic link";
        else if (failure.cause == FileCause::pathNotFound) problem_ = shown + " is not a folder";
        else problem_ = "the folder " + shown + " cannot be opened (" + causeText(failure.cause) + ")";
        return;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0) problem_ = "the folder " + shown + " cannot be opened (" + errnoText(errno) + ")";
    else if (st.st_uid != geteuid()) problem_ = "the folder " + shown + " belongs to another user";
    else if (st.st_mode & (S_IWGRP | S_IWOTH)) problem_ = "others can write in the folder " + shown;
    if (!problem_.empty()) {
        ::close(fd);
        return;
    }
    if (std::string cause = roomForARecord(fd); !cause.empty())
        unwritable_ = "the folder " + shown + " cannot be written (" + cause + ")";
    if (st.st_mode & 077) (void)fchmod(fd, 0700);  // the characters are the user's alone
    shared_->dirfd = fd;
    shared_->folder = path;
}

KeptFolder::~KeptFolder() { finish(); }

void KeptFolder::finish() {
    if (finished_) return;
    finished_ = true;
    if (!shared_->thread.joinable()) {
        if (lockFd_ >= 0) ::close(lockFd_);
        lockFd_ = -1;
        return;
    }
    bool done;
    {
        std::unique_lock<std::mutex> lock(shared_->mutex);
        shared_->stop = true;
        shared_->changed.notify_all();
        done = shared_->changed.wait_for(lock, kLastWriteWait, [&] { return shared_->jobs.empty() && !shared_->busy; });
    }
    if (done) {
        shared_->thread.join();
        if (lockFd_ >= 0) ::close(lockFd_);
        lockFd_ = -1;
    } else {
        shared_->thread.detach();  // the program ends; the record before stays
    }
}

std::string KeptFolder::problem() const { return problem_.empty() ? unwritable_ : problem_; }

std::string KeptFolder::where(const std::string& id) const { return path_ + "/" + id + kKeptSuffix; }

std::string KeptFolder::writeFailure() const {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    return shared_->failure;
}

std::vector<KeptEntry> KeptFolder::entries() {
    std::vector<KeptEntry> found;
    if (!problem_.empty()) return found;
    const int dirfd = shared_->dirfd;
    int listFd = dup(dirfd);
    DIR* dir = listFd >= 0 ? fdopendir(listFd) : nullptr;
    if (!dir) {
        if (listFd >= 0) ::close(listFd);
        return found;
    }
    rewinddir(dir);
    std::vector<std::string> names;
    while (dirent* e = readdir(dir)) names.emplace_back(e->d_name);
    closedir(dir);

    const std::time_t now = std::time(nullptr);
    for (const std::string& name : names) {
        struct stat st {};
        if (name.rfind(kTemporaryPrefix, 0) == 0 && endsWith(name, ".tmp")) {
            // Left by a run that was cut off while it wrote.
            if (fstatat(dirfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && now - st.st_mtime > kStaleTemporarySeconds)
                unlinkat(dirfd, name.c_str(), 0);
            continue;
        }
        if (endsWith(name, kLockSuffix)) {
            // A lock without its record: the run ended before it kept one.
            const std::string id = name.substr(0, name.size() - 5);
            int fd = -1;
            if (isEntryId(id) && id != own_ && fstatat(dirfd, (id + kKeptSuffix).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 &&
                lockEntry(id, false, fd)) {
                KeptEntry entry;
                entry.id = id;
                entry.notKept = notKeptIn(fd);
                if (entry.notKept.empty()) unlinkat(dirfd, name.c_str(), 0);
                else found.push_back(std::move(entry));  // told at the start, then removed
                ::close(fd);
            }
            continue;
        }
        if (!endsWith(name, kKeptSuffix)) continue;
        KeptEntry entry;
        entry.id = name.substr(0, name.size() - 5);
        if (!isEntryId(entry.id)) continue;
        entry.inUse = entry.id == own_ || lockedElsewhere(dirfd, entry.id);
        int fd = openat(dirfd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            entry.refusal = errno == ELOOP ? "it is a symbolic link" : "it cannot be read (" + errnoText(errno) + ")";
        } else {
            entry.refusal = refusalOf(fd, st);
            char buffer[8192];
            while (entry.refusal.empty()) {
                ssize_t n = ::read(fd, buffer, sizeof buffer);
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) entry.refusal = "it cannot be read (" + errnoText(errno) + ")";
                if (n <= 0) break;
                entry.bytes.append(buffer, static_cast<size_t>(n));
                if (entry.bytes.size() > kMaxKeptRecordBytes) entry.refusal = kKeptRecordTooLarge;
            }
            ::close(fd);
        }
        if (!entry.refusal.empty()) entry.bytes.clear();
        found.push_back(std::move(entry));
    }
    return found;
}

// Takes the entry's lock, created when `create` (as a new entry's, when it
// must not exist yet); false when another run holds it or it is not the
// lock file the name stands for.
bool KeptFolder::lockEntry(const std::string& id, bool create, int& fd) {
    const std::string name = id + kLockSuffix;
    int flags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (create ? O_CREAT : 0);
    fd = openat(shared_->dirfd, name.c_str(), flags, 0600);
    if (fd < 0) return false;
    struct stat held {}, named {};
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || fstat(fd, &held) != 0 || !S_ISREG(held.st_mode) ||
        fstatat(shared_->dirfd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || held.st_ino != named.st_ino ||
        held.st_dev != named.st_dev) {
        ::close(fd);
        fd = -1;
        return false;
    }
    return true;
}

bool KeptFolder::take(const std::string& id) {
    if (!problem_.empty() || !isEntryId(id)) return false;
    int fd = -1;
    if (!lockEntry(id, true, fd)) return false;
    struct stat st {};
    if (fstatat(shared_->dirfd, (id + kKeptSuffix).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        ::close(fd);  // dropped by its run just now
        return false;
    }
    if (lockFd_ >= 0) ::close(lockFd_);
    own_ = id;
    lockFd_ = fd;
    return true;
}

void KeptFolder::keep(const std::string& record) {
    if (!problem_.empty() || finished_) return;
    if (own_.empty()) {
        struct stat st {};
        for (int attempt = 0; attempt < 100 && own_.empty(); ++attempt) {
            std::string id = newEntryId(attempt);
            if (fstatat(shared_->dirfd, (id + kKeptSuffix).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) continue;
            int fd = openat(shared_->dirfd, (id + kLockSuffix).c_str(),
                            O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd < 0) continue;
            if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
                ::close(fd);
                continue;
            }
            writeNote(fd, noteFor(record, ""));
            own_ = id;
            lockFd_ = fd;
        }
        if (own_.empty()) return;
    }
    if (!shared_->thread.joinable()) {
        // The writer takes no signal: the program's handlers run on the
        // thread that waits for keys.
        sigset_t all, before;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, &before);
        shared_->thread = std::thread(Shared::run, shared_);
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
    }
    shared_->add(Shared::Job{own_, record, false, lockFd_});
}

void KeptFolder::drop() {
    if (own_.empty()) return;
    if (shared_->thread.joinable()) {
        shared_->add(Shared::Job{own_, "", true, lockFd_});
    } else {
        removeEntry(shared_->dirfd, own_);
        ::close(lockFd_);
    }
    own_.clear();
    lockFd_ = -1;
}

std::string KeptFolder::setAside(const std::string& id) {
    const std::string aside = id + kSetAsideSuffix;
    if (problem_.empty() && isEntryId(id)) {
        renameat(shared_->dirfd, (id + kKeptSuffix).c_str(), shared_->dirfd, aside.c_str());
        int fd = -1;
        if (lockEntry(id, false, fd)) {
            unlinkat(shared_->dirfd, (id + kLockSuffix).c_str(), 0);
            ::close(fd);
        }
    }
    return path_ + "/" + aside;
}

void KeptFolder::discard(const std::string& id) {
    int fd = -1;
    if (!problem_.empty() || !isEntryId(id) || !lockEntry(id, true, fd)) return;
    removeEntry(shared_->dirfd, id);
    ::close(fd);
}

}  // namespace ashcomb
