// The durable file on the real file system: a file replaced whole or not at
// all, through symbolic links, keeping what the user made of it (other
// names, owner, group, mode, extended attributes and ACLs), on the disk with
// its folder; refused where it cannot be written, the old file as it was and
// nothing left behind; and new files that never replace one.
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>
#include <algorithm>

#include "files/durable_file.h"
#include "files/file_path.h"
#include "terminal/kept_folder.h"
#include "file_system_fixture.h"

// The test program's own fsync and renameat2, in place of the C library's.
// fsync can fail the sync of a folder, and notes what a watched file held
// when a folder was synced, which shows that the folder is synced after the
// rename; for a plain file it notes the file synced and its name at that
// moment, which shows that the data are synced before the rename. renameat2 can be made to fail as on a file system that lacks
// it.
namespace {
struct FolderSyncs {
    bool fail = false;
    int count = 0;
    std::string watched;    // a path
    std::string seen;       // what it held at the last folder sync
} folderSyncs;
std::mutex folderSyncsMutex;  // the kept folder's tests sync from threads of their own
bool noRenameat2 = false;
struct FileSync {
    ino_t synced;      // the file synced
    std::string name;  // its path then
};
std::vector<FileSync> fileSyncs;
}  // namespace

extern "C" int fsync(int fd) {
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        std::lock_guard<std::mutex> lock(folderSyncsMutex);
        ++folderSyncs.count;
        if (!folderSyncs.watched.empty()) {
            std::ifstream in(folderSyncs.watched, std::ios::binary);
            folderSyncs.seen.assign(std::istreambuf_iterator<char>(in), {});
        }
        if (folderSyncs.fail) {
            errno = EIO;
            return -1;
        }
    } else if (S_ISREG(st.st_mode)) {
        char name[4096];
        const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), name, sizeof name);
        std::lock_guard<std::mutex> lock(folderSyncsMutex);
        fileSyncs.push_back({st.st_ino, n > 0 ? std::string(name, static_cast<size_t>(n)) : ""});
    }
    return static_cast<int>(syscall(SYS_fsync, fd));
}

extern "C" int renameat2(int oldDir, const char* oldName, int newDir, const char* newName, unsigned flags) noexcept {
    if (noRenameat2) {
        errno = EINVAL;
        return -1;
    }
    return static_cast<int>(syscall(SYS_renameat2, oldDir, oldName, newDir, newName, flags));
}

namespace ashcomb {
namespace {

namespace fs = std::filesystem;
using test::entries;
using test::TempDir;

const std::string kText = "Character: Jo\r\nOccupation Type: Soldier\r\n";

// Writes text to the named file through a durable file; returns where it went.
std::string commitText(const std::string& name, const std::string& text, const DurableOptions& options = {}) {
    DurableFile file = DurableFile::hold(name, options);
    file.write(text);
    file.commit();
    return file.target();
}

// The cause that writing the named file fails with; nothing when it is written.
std::optional<FileCause> failureOf(const std::string& name, const std::string& text = kText,
                                   const DurableOptions& options = {}) {
    try {
        commitText(name, text, options);
        return std::nullopt;
    } catch (const FileFailure& failure) {
        EXPECT_TRUE(failure.keptIn.empty()) << failure.keptIn;
        return failure.cause;
    }
}

std::string contentOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct stat statOf(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(stat(p.c_str(), &st), 0) << p;
    return st;
}

// Writing the named file fails with the cause, leaving the existing file as
// it was and the folder with the same names.
void expectRefused(const std::string& name, FileCause cause, const fs::path& folder, const fs::path& existing = {},
                   const std::string& existingContent = "") {
    SCOPED_TRACE(name);
    const std::set<std::string> before = entries(folder);
    EXPECT_EQ(failureOf(name), cause);
    if (!existing.empty()) {
        EXPECT_EQ(contentOf(existing), existingContent);
    }
    EXPECT_EQ(entries(folder), before) << "a file was added or removed";
}

// ---- the replace -------------------------------------------------------------

TEST(DurableFile, TheBytesWrittenAndNothingElse) {
    TempDir dir;
    const std::string bytes("no line end \0 \xff\x1a", 16);
    DurableFile file = DurableFile::hold("state");
    file.write(bytes.substr(0, 5));
    file.write("");
    file.write(bytes.substr(5));
    EXPECT_EQ(entries(dir.path()).count("state"), 0u) << "the name is taken only by the commit";
    file.commit();
    EXPECT_EQ(file.target(), "state");
    EXPECT_EQ(dir.read("state"), bytes);
    EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"state"}));
}

TEST(DurableFile, AnExistingFileIsReplacedKeepingItsPermissions) {
    TempDir dir;
    dir.write("sheet.txt", std::string(5000, 'x'));
    const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    fs::permissions(dir.path() / "sheet.txt", mode);
    ino_t inode = statOf(dir.path() / "sheet.txt").st_ino;
    commitText("sheet.txt", kText);
    EXPECT_EQ(dir.read("sheet.txt"), kText);
    EXPECT_EQ(fs::status(dir.path() / "sheet.txt").permissions() & fs::perms::all, mode);
    EXPECT_NE(statOf(dir.path() / "sheet.txt").st_ino, inode) << "replaced, not rewritten";
    EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"sheet.txt"}));
}

// Rolled back, or destroyed without a commit: the old file as it was and
// nothing else. Two files held at once for the same name each have a
// temporary file of their own whose name no one can work out beforehand.
TEST(DurableFile, WithoutACommitNothingChanges) {
    TempDir dir;
    dir.write("sheet.txt", "old");
    {
        DurableFile first = DurableFile::hold("sheet.txt");
        DurableFile second = DurableFile::hold("sheet.txt");
        first.write(kText);
        second.write(kText);
        std::set<std::string> names = entries(dir.path());
        names.erase("sheet.txt");
        EXPECT_EQ(names.size(), 2u);
        for (const std::string& name : names) EXPECT_TRUE(test::isSaveTemporaryName(name)) << name;
        first.rollback();
        EXPECT_EQ(entries(dir.path()).size(), 2u) << "the rollback removed its temporary file";
        first.commit();  // nothing left to commit
        EXPECT_EQ(dir.read("sheet.txt"), "old");
    }
    EXPECT_EQ(dir.read("sheet.txt"), "old");
    EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"sheet.txt"}));
}

// Temporary files of the names an earlier program would have used for this
// process, made in a shared folder by someone else, cannot block a save.
TEST(DurableFile, PreCreatedTemporaryNamesDoNotBlock) {
    TempDir dir;
    std::set<std::string> planted;
    for (int n = 0; n < 100; ++n) {
        std::string name = ".ashcomb-save-" + std::to_string(getpid()) + "-" + std::to_string(n) + ".tmp";
        dir.write(name, "");
        planted.insert(name);
    }
    for (const char* what : {"a new file", "replacing it"}) {
        SCOPED_TRACE(what);
        commitText("sheet.txt", kText + what);
        EXPECT_EQ(dir.read("sheet.txt"), kText + what);
        std::set<std::string> after = planted;
        after.insert("sheet.txt");
        EXPECT_EQ(entries(dir.path()), after);
    }
}

TEST(DurableFile, FolderIsSyncedAfterTheRename) {
    TempDir dir;
    folderSyncs = {.fail = false, .count = 0, .watched = (dir.path() / "sheet.txt").string(), .seen = ""};
    commitText("sheet.txt", kText);
    FolderSyncs seen = folderSyncs;
    folderSyncs = {};
    EXPECT_GE(seen.count, 1);
    EXPECT_EQ(seen.seen, kText) << "the folder was synced before the file had its name";
}

// Every way a file takes its name (a new file, a file replaced, a file
// under a new name, a kept record): the finished file is synced while the
// name does not yet lead to it, and then has the name. Renamed first and
// synced after (or never), a power cut could leave an empty file under the
// name: nothing here would then be seen.
TEST(DurableFile, TheDataAreSyncedBeforeTheRename) {
    struct Way {
        const char* what;
        std::function<std::string(const TempDir&)> write;  // where the file went
    };
    const Way ways[] = {
        {"a new file", [](const TempDir&) { return commitText("sheet.txt", kText); }},
        {"a file replaced",
         [](const TempDir& dir) {
             dir.write("sheet.txt", "old");
             return commitText("sheet.txt", kText);
         }},
        {"under a new name",
         [](const TempDir&) {
             DurableFile file = DurableFile::holdUnderNewName([](int n) { return n == 1 ? std::string("rescue.txt") : ""; });
             file.write(kText);
             file.commit();
             return file.target();
         }},
        {"a kept record",
         [](const TempDir& dir) {
             const std::string folder = (dir.path() / "state").string();
             {
                 KeptFolder store(folder);
                 store.keep(kText);
             }
             for (const auto& e : fs::directory_iterator(folder))
                 if (e.path().extension() == ".kept") return e.path().string();
             return std::string("no record");
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        TempDir dir;
        {
            std::lock_guard<std::mutex> lock(folderSyncsMutex);
            fileSyncs.clear();
        }
        const std::string target = absolutePath(way.write(dir));
        std::vector<FileSync> seen;
        {
            std::lock_guard<std::mutex> lock(folderSyncsMutex);
            seen.swap(fileSyncs);
        }
        EXPECT_EQ(contentOf(target), kText);
        const ino_t made = statOf(target).st_ino;
        std::vector<std::string> names;
        for (const FileSync& s : seen)
            if (s.synced == made) names.push_back(fs::path(s.name).filename().string());
        ASSERT_FALSE(names.empty()) << "the file's data were never synced";
        EXPECT_EQ(names.front().rfind(".ashcomb-", 0), 0u) << "synced first as " << names.front() << ", not under its temporary name";
    }
}

TEST(DurableFile, FolderSyncFails) {
    TempDir dir;
    folderSyncs = {.fail = true, .count = 0, .watched = "", .seen = ""};
    std::optional<FileCause> cause = failureOf("sheet.txt");
    folderSyncs = {};
    EXPECT_EQ(cause, FileCause::deviceIoError);
}

// ---- symbolic links --------------------------------------------------------------

TEST(DurableFile, ThroughSymbolicLinksToTheirTargets) {
    struct Case {
        const char* what;
        const char* link;    // the name given
        const char* points;  // what the link holds
        const char* target;  // the file that gets the text
        bool targetExists;
    } cases[] = {
        {"to a file", "link.txt", "real.txt", "real.txt", true},
        {"to a link to a file", "link2.txt", "link.txt", "real.txt", true},
        {"in a folder, to a file above it", "sub/up.txt", "../real.txt", "real.txt", true},
        {"by its absolute path", "abs.txt", "", "real.txt", true},
        {"dangling: the target is created", "dangling.txt", "new.txt", "new.txt", false},
        {"dangling into a folder", "sub/dangling.txt", "fresh.txt", "sub/fresh.txt", false},
        {"dangling to a link that dangles", "twice.txt", "dangling.txt", "new.txt", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        fs::create_directory(dir.path() / "sub");
        dir.write("real.txt", "old");
        fs::create_symlink("real.txt", dir.path() / "link.txt");
        fs::create_symlink("new.txt", dir.path() / "dangling.txt");
        std::string points = *c.points ? c.points : (dir.path() / "real.txt").string();
        if (!fs::is_symlink(dir.path() / c.link)) fs::create_symlink(points, dir.path() / c.link);
        if (!c.targetExists) {
            ASSERT_FALSE(fs::exists(dir.path() / c.target));
        }
        std::string target = commitText(c.link, kText);
        EXPECT_EQ(fs::canonical(target), fs::canonical(dir.path() / c.target));
        EXPECT_TRUE(fs::is_symlink(dir.path() / c.link));
        EXPECT_EQ(fs::read_symlink(dir.path() / c.link), points);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir.path() / c.target)));
        EXPECT_EQ(dir.read(c.target), kText);
        for (const fs::path& folder : {dir.path(), dir.path() / "sub"})
            for (const auto& e : entries(folder)) EXPECT_EQ(e.find(".ashcomb-save-"), std::string::npos) << e;
    }
}

TEST(DurableFile, DanglingLinkIntoAMissingFolder) {
    TempDir dir;
    fs::create_symlink("nosuch/new.txt", dir.path() / "link.txt");
    expectRefused("link.txt", FileCause::pathNotFound, dir.path());
    EXPECT_TRUE(fs::is_symlink(dir.path() / "link.txt"));
}

TEST(DurableFile, LinksInACircleAreRefused) {
    TempDir dir;
    fs::create_symlink("b.txt", dir.path() / "a.txt");
    fs::create_symlink("a.txt", dir.path() / "b.txt");
    expectRefused("a.txt", FileCause::pathFileAccessError, dir.path());
}

// A file that must never be written through a link: the link, dangling or
// not, and the file it names stay as they were.
TEST(DurableFile, ALinkRefusedWhenAskedTo) {
    TempDir dir;
    dir.write("real.txt", "old");
    fs::create_symlink("real.txt", dir.path() / "link.txt");
    fs::create_symlink("new.txt", dir.path() / "dangling.txt");
    const DurableOptions refuse{.atALink = AtALink::refuse};
    for (const char* name : {"link.txt", "dangling.txt"}) {
        SCOPED_TRACE(name);
        std::set<std::string> before = entries(dir.path());
        EXPECT_EQ(failureOf(name, kText, refuse), FileCause::pathFileAccessError);
        EXPECT_EQ(entries(dir.path()), before);
        EXPECT_TRUE(fs::is_symlink(dir.path() / name));
    }
    EXPECT_EQ(dir.read("real.txt"), "old");
    commitText("real.txt", kText, refuse);  // a plain file is written as usual
    EXPECT_EQ(dir.read("real.txt"), kText);
}

// Links in a sticky folder that others may write, as /tmp: anyone may
// plant one there under the name another user is about to type. Such a
// link is followed only when the user or the folder's owner owns it, at
// every step of the way, whatever the kernel's own setting; the refused
// save ("Permission denied") writes nothing anywhere. The links are given
// to other users as root: the rule is about who owns them.
TEST(DurableFile, LinksInSharedFoldersFollowTheKernelsRule) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give links to other users";
    constexpr uid_t kOther = 65533, kFolderOwner = 65532;
    struct Case {
        const char* what;
        const char* name;      // typed, in the test's folder
        mode_t sharedMode;     // of the folder "shared"
        uid_t sharedOwner;
        uid_t linkOwner;       // of the links made in "shared"
        bool followed;
    } cases[] = {
        {"another user's link in a sticky folder anyone may write", "shared/planted", 01777, 0, kOther, false},
        {"the same link, dangling", "shared/dangling", 01777, 0, kOther, false},
        {"the same link as a folder on the way", "shared/folder/sheet.txt", 01777, 0, kOther, false},
        {"a link of the user's own that leads to the planted one", "mine", 01777, 0, kOther, false},
        {"the user's own link there", "shared/planted", 01777, 0, 0, true},
        {"a link of the folder's owner", "shared/planted", 01777, kFolderOwner, kFolderOwner, true},
        {"another user's link in a folder that is not sticky", "shared/planted", 0777, 0, kOther, true},
        {"another user's link in a sticky folder others may not write", "shared/planted", 01775, 0, kOther, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        fs::create_directory(dir.path() / "shared");
        fs::create_directory(dir.path() / "victim");
        dir.write("victim/sheet.txt", "old");
        fs::create_symlink(dir.path() / "victim/sheet.txt", dir.path() / "shared/planted");
        fs::create_symlink(dir.path() / "victim/new.txt", dir.path() / "shared/dangling");
        fs::create_symlink(dir.path() / "victim", dir.path() / "shared/folder");
        fs::create_symlink("shared/planted", dir.path() / "mine");
        for (const char* link : {"shared/planted", "shared/dangling", "shared/folder"})
            ASSERT_EQ(lchown((dir.path() / link).c_str(), c.linkOwner, c.linkOwner), 0);
        ASSERT_EQ(chown((dir.path() / "shared").c_str(), c.sharedOwner, c.sharedOwner), 0);
        ASSERT_EQ(chmod((dir.path() / "shared").c_str(), c.sharedMode), 0);
        const std::set<std::string> shared = entries(dir.path() / "shared");
        const std::set<std::string> victim = entries(dir.path() / "victim");

        std::optional<FileCause> cause = failureOf(c.name);
        if (c.followed) {
            EXPECT_EQ(cause, std::nullopt);
            EXPECT_EQ(dir.read("victim/sheet.txt"), kText);
            continue;
        }
        EXPECT_EQ(cause, FileCause::permissionDenied);
        EXPECT_EQ(dir.read("victim/sheet.txt"), "old");
        EXPECT_EQ(entries(dir.path() / "victim"), victim) << "nothing is made where the link leads";
        EXPECT_EQ(entries(dir.path() / "shared"), shared);
        EXPECT_TRUE(fs::is_symlink(dir.path() / "shared/planted"));
    }
}

// ---- refused names ----------------------------------------------------------------

TEST(DurableFile, NamesThatCannotBeWritten) {
    TempDir dir;
    dir.write("plain", "old");
    fs::create_directory(dir.path() / "folder");
    struct Case { const char* name; FileCause cause; } cases[] = {
        {"", FileCause::badFileName},
        {"nosuch/sheet.txt", FileCause::pathNotFound},
        {"plain/sheet.txt", FileCause::pathNotFound},
        {"folder", FileCause::pathFileAccessError},
    };
    for (const Case& c : cases) expectRefused(c.name, c.cause, dir.path(), dir.path() / "plain", "old");
}

TEST(DurableFile, ReadOnlyFolder) {
    TempDir dir;
    fs::create_directory(dir.path() / "locked");
    dir.write("locked/sheet.txt", "old sheet");
    test::Locked lock(dir.path() / "locked");
    if (!lock.locked()) GTEST_SKIP() << "cannot make a folder read-only here";
    expectRefused("locked/sheet.txt", FileCause::permissionDenied, dir.path() / "locked",
                  dir.path() / "locked/sheet.txt", "old sheet");
    expectRefused("locked/new.txt", FileCause::permissionDenied, dir.path() / "locked");
}

TEST(DurableFile, ReadOnlyFile) {
    TempDir dir;
    dir.write("sheet.txt", "old sheet");
    test::Locked lock(dir.path() / "sheet.txt");
    if (!lock.locked()) GTEST_SKIP() << "cannot make a file read-only here";
    expectRefused("sheet.txt", FileCause::permissionDenied, dir.path(), dir.path() / "sheet.txt", "old sheet");
}

// A read-only file and a read-only folder refuse a user without root's
// powers by their permission bits alone.
void readOnlyFileAndFolder() {
    TempDir dir;
    dir.write("sheet.txt", "old sheet");
    const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    fs::permissions(dir.path() / "sheet.txt", readOnly);
    expectRefused("sheet.txt", FileCause::permissionDenied, dir.path(), dir.path() / "sheet.txt", "old sheet");
    EXPECT_EQ(fs::status(dir.path() / "sheet.txt").permissions() & fs::perms::all, readOnly);

    fs::create_directory(dir.path() / "locked");
    dir.write("locked/old.txt", "old sheet");
    fs::permissions(dir.path() / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    // Opened again before the folder is removed, whatever happens.
    struct Reopen {
        fs::path folder;
        ~Reopen() { fs::permissions(folder, fs::perms::owner_all); }
    } reopen{dir.path() / "locked"};
    expectRefused("locked/new.txt", FileCause::permissionDenied, dir.path() / "locked");
    expectRefused("locked/old.txt", FileCause::permissionDenied, dir.path() / "locked", dir.path() / "locked/old.txt",
                  "old sheet");
}

enum class Child { passed, failed, notPossible };

// Runs `body` in a child process that has given up root for the user
// nobody. The child's failures are reported as they happen, on the same
// output; its exit status says whether there were any.
Child asNobody(const std::function<void()>& body) {
    const passwd* pw = getpwnam("nobody");
    const uid_t uid = pw ? pw->pw_uid : 65534;
    const gid_t gid = pw ? pw->pw_gid : 65534;
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid < 0) return Child::notPossible;
    if (pid == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0 || geteuid() == 0) _exit(77);
        // The test's own folder may be closed to nobody; the folder of
        // temporary folders (/tmp) is open to all.
        const std::string open = test::temporaryRoot().string();
        if (chdir(open.c_str()) != 0 || access(open.c_str(), W_OK) != 0) _exit(77);
        body();
        std::fflush(stdout);
        _exit(testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return Child::failed;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) return Child::notPossible;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? Child::passed : Child::failed;
}

TEST(DurableFile, ReadOnlyFileAndFolderForAnUnprivilegedUser) {
    if (geteuid() != 0) {
        readOnlyFileAndFolder();
        return;
    }
    const Child result = asNobody(readOnlyFileAndFolder);
    if (result == Child::notPossible) GTEST_SKIP() << "cannot become the user nobody here";
    EXPECT_EQ(result, Child::passed) << "the child's failures are shown above";
}

// ---- full disks ---------------------------------------------------------------------

// A device is no place for a sheet: it is refused ("Path/File access
// error"), never opened, and never replaced.
TEST(DurableFile, ADeviceIsRefused) {
    TempDir dir;
    fs::create_symlink("/dev/full", dir.path() / "full");
    for (const char* name : {"/dev/full", "full", "/dev/null", "/dev/zero"}) {
        SCOPED_TRACE(name);
        if (!fs::exists(fs::path(name))) continue;
        EXPECT_EQ(failureOf(name), FileCause::pathFileAccessError);
    }
    EXPECT_TRUE(S_ISCHR(statOf("/dev/full").st_mode)) << "the device itself is never replaced";
    EXPECT_TRUE(S_ISCHR(statOf("/dev/null").st_mode));
    EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"full"}));
}

// A named pipe is written straight when someone reads it. With no reader
// the save fails at once ("Device I/O error") instead of waiting for one
// for ever; so it does when the reader goes away, or takes nothing for two
// seconds.
TEST(DurableFile, ANamedPipeIsWrittenOnlyWhileSomeoneReads) {
    TempDir dir;
    ASSERT_EQ(mkfifo("pipe", 0600), 0);
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(failureOf("pipe"), FileCause::deviceIoError) << "no reader";
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(500));

    int reader = ::open("pipe", O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(commitText("pipe", kText), "pipe");
    char got[256];
    EXPECT_EQ(std::string(got, static_cast<size_t>(std::max<ssize_t>(0, ::read(reader, got, sizeof got)))), kText);

    // A reader that reads nothing: the pipe fills up.
    fcntl(reader, F_SETPIPE_SZ, 4096);
    started = std::chrono::steady_clock::now();
    EXPECT_EQ(failureOf("pipe", std::string(100000, 'x')), FileCause::deviceIoError) << "a reader that takes nothing";
    auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_GE(waited, std::chrono::milliseconds(1900));
    EXPECT_LT(waited, std::chrono::milliseconds(4000));
    ::close(reader);

    // The reader goes away while the sheet waits for room.
    auto oldHandler = std::signal(SIGPIPE, SIG_IGN);  // as the program has it
    reader = ::open("pipe", O_RDONLY | O_NONBLOCK);
    fcntl(reader, F_SETPIPE_SZ, 4096);
    std::thread goes([reader] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ::close(reader);
    });
    EXPECT_EQ(failureOf("pipe", std::string(100000, 'x')), FileCause::deviceIoError) << "the reader went away";
    goes.join();
    std::signal(SIGPIPE, oldHandler);
    EXPECT_TRUE(S_ISFIFO(statOf("pipe").st_mode));
    EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"pipe"}));
}

TEST(DurableFile, FullDisk) {
    TempDir dir;
    test::SmallDisk disk(dir.path() / "small");
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small file system here";
    dir.write("small/sheet.txt", "old sheet");
    disk.fill();
    expectRefused("small/sheet.txt", FileCause::diskFull, dir.path() / "small", dir.path() / "small/sheet.txt",
                  "old sheet");
}

// The file-size limit stops a write half-way, the way a full disk does.
TEST(DurableFile, WriteStoppedHalfWay) {
    TempDir dir;
    dir.write("sheet.txt", "old sheet");
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 300;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::set<std::string> before = entries(dir.path());
    std::optional<FileCause> cause = failureOf("sheet.txt", std::string(1000, 'x'));
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(cause, FileCause::diskFull);
    EXPECT_EQ(dir.read("sheet.txt"), "old sheet");
    EXPECT_EQ(entries(dir.path()), before);
}

// ---- what the user made of the file ----------------------------------------------

// Another name of the same file sees the new text: the file is rewritten in
// place, not replaced.
TEST(DurableFile, HardLinkedFileIsRewrittenInPlace) {
    TempDir dir;
    dir.write("sheet.txt", std::string(5000, 'x'));  // longer than the text: the rest is cut off
    fs::create_hard_link(dir.path() / "sheet.txt", dir.path() / "other.txt");
    ino_t inode = statOf(dir.path() / "sheet.txt").st_ino;
    commitText("sheet.txt", kText);
    EXPECT_EQ(dir.read("sheet.txt"), kText);
    EXPECT_EQ(dir.read("other.txt"), kText);
    struct stat st = statOf(dir.path() / "sheet.txt");
    EXPECT_EQ(st.st_ino, inode);
    EXPECT_EQ(st.st_nlink, 2u);
    EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"sheet.txt", "other.txt"}));
}

// Someone swaps what stands at the name after hold() examined the file
// and before it is rewritten in place (here at that very moment, through
// the test's hook): another file, or a link to a file of the user's. The
// file that was examined is not the one there, so nothing is written, and
// the failure names the temporary file that holds the whole text.
TEST(DurableFile, ASwapBeforeTheRewritingInPlaceWritesNothing) {
    struct Case {
        const char* what;
        void (*swap)(const std::string& target);
    } cases[] = {
        {"another file", [](const std::string& target) {
             std::ofstream("planted", std::ios::binary) << "planted";
             ASSERT_EQ(std::rename("planted", target.c_str()), 0);
         }},
        {"a link to the user's own file", [](const std::string& target) {
             ASSERT_EQ(std::remove(target.c_str()), 0);
             ASSERT_EQ(symlink("precious.txt", target.c_str()), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.write("sheet.txt", "old");
        fs::create_hard_link(dir.path() / "sheet.txt", dir.path() / "other.txt");  // so rewritten in place
        dir.write("precious.txt", "precious");
        DurableFile::beforeRewriteInPlace = c.swap;
        std::optional<FileFailure> failed;
        try {
            commitText("sheet.txt", kText);
        } catch (const FileFailure& failure) {
            failed = failure;
        }
        DurableFile::beforeRewriteInPlace = nullptr;
        ASSERT_TRUE(failed.has_value()) << "the file was written";
        EXPECT_EQ(failed->cause, FileCause::pathFileAccessError);
        EXPECT_TRUE(test::isSaveTemporaryName(failed->keptIn)) << failed->keptIn;
        EXPECT_EQ(dir.read(failed->keptIn), kText);
        EXPECT_EQ(dir.read("other.txt"), "old");
        EXPECT_EQ(dir.read("precious.txt"), "precious");
        EXPECT_NE(dir.read("sheet.txt"), kText);
    }
}

// A file of another user, or of a group the writer is not in, in a folder
// the writer may write, or with an attribute the writer cannot give a new
// file: a new file could not keep it all, so the file itself is rewritten.
// The writer is the unprivileged user 65534 in group 65534, in a child
// process; the test sets the files up as root.
TEST(DurableFile, AnotherOwnersFileKeepsOwnerGroupAndMode) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give files to other users";
    struct Case {
        const char* what;
        uid_t uid;
        gid_t gid;
        mode_t mode;
        const char* attribute = nullptr;  // one only root may set
    } cases[] = {
        {"another user's group-writable file", 65533, 65534, 0664},
        {"the writer's file in a group the writer is not in", 65534, 0, 0640},
        {"another user's file that others may write", 65533, 65533, 0606},
        {"another user's file that no one may read", 65533, 65533, 0222},
        {"the writer's file with an attribute the writer cannot give", 65534, 65534, 0644, "security.ashcomb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        ASSERT_EQ(chown(dir.path().c_str(), 0, 65534), 0);
        ASSERT_EQ(chmod(dir.path().c_str(), 0775), 0);
        dir.write("sheet.txt", "old sheet");
        ASSERT_EQ(chown((dir.path() / "sheet.txt").c_str(), c.uid, c.gid), 0);
        ASSERT_EQ(chmod((dir.path() / "sheet.txt").c_str(), c.mode), 0);
        if (c.attribute && setxattr((dir.path() / "sheet.txt").c_str(), c.attribute, "kept", 4, 0) != 0) {
            std::printf("skipped: %s (%s)\n", c.what, std::strerror(errno));
            continue;
        }
        ino_t inode = statOf(dir.path() / "sheet.txt").st_ino;
        auto writeAsNobody = [] {
            gid_t groups[] = {65534};
            if (setgroups(1, groups) != 0 || setgid(65534) != 0 || setuid(65534) != 0) std::_Exit(3);
            try {
                commitText("sheet.txt", kText);
            } catch (const FileFailure&) {
                std::_Exit(1);
            }
            std::_Exit(0);
        };
        GTEST_FLAG_SET(death_test_style, "fast");
        EXPECT_EXIT(writeAsNobody(), testing::ExitedWithCode(0), "");
        struct stat st = statOf(dir.path() / "sheet.txt");
        EXPECT_EQ(st.st_uid, c.uid);
        EXPECT_EQ(st.st_gid, c.gid);
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        EXPECT_EQ(st.st_nlink, 1u);
        EXPECT_EQ(st.st_ino, inode);
        if (c.attribute) {
            char value[16];
            ssize_t n = getxattr((dir.path() / "sheet.txt").c_str(), c.attribute, value, sizeof value);
            EXPECT_EQ(std::string(value, n > 0 ? static_cast<size_t>(n) : 0), "kept");
        }
        EXPECT_EQ(dir.read("sheet.txt"), kText);
        EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"sheet.txt"}));
    }
}

// An ACL in the kernel's form: a header, then tag, permissions and id of
// each entry (user::rw-, user:65534:r--, group::r--, mask::r--, other::---).
std::string aclOf() {
    auto le16 = [](unsigned v) { return std::string{char(v & 0xFF), char(v >> 8)}; };
    auto le32 = [](unsigned v) {
        return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
    };
    auto entry = [&](unsigned tag, unsigned perm, unsigned id) { return le16(tag) + le16(perm) + le32(id); };
    return le32(2) + entry(0x01, 6, ~0u) + entry(0x02, 4, 65534) + entry(0x04, 4, ~0u) + entry(0x10, 4, ~0u) +
           entry(0x20, 0, ~0u);
}

TEST(DurableFile, ExtendedAttributesAndACLsSurvive) {
    struct Case {
        const char* what;
        const char* name;  // set on the file, or as the folder's default ACL
        std::string value;
        bool onFolder = false;
    } cases[] = {
        {"a user attribute", "user.comment", "my best character"},
        {"an ACL", "system.posix_acl_access", aclOf()},
        {"a folder's default ACL, not on the file", "system.posix_acl_default", aclOf(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.write("sheet.txt", "old sheet");
        fs::path p = dir.path() / "sheet.txt";
        fs::path setOn = c.onFolder ? dir.path() : p;
        if (setxattr(setOn.c_str(), c.name, c.value.data(), c.value.size(), 0) != 0) {
            std::printf("skipped: %s not supported here (%s)\n", c.what, std::strerror(errno));
            continue;
        }
        auto attributes = [&] {
            char list[1024];
            ssize_t n = listxattr(p.c_str(), list, sizeof list);
            std::string all;
            for (ssize_t pos = 0; pos < n; pos += static_cast<ssize_t>(std::strlen(list + pos)) + 1) {
                char value[256];
                ssize_t v = getxattr(p.c_str(), list + pos, value, sizeof value);
                all += std::string(list + pos) + "=" + std::string(value, v > 0 ? static_cast<size_t>(v) : 0) + ";";
            }
            return all;
        };
        std::string before = attributes();
        mode_t mode = statOf(p).st_mode;
        commitText("sheet.txt", kText);
        EXPECT_EQ(dir.read("sheet.txt"), kText);
        EXPECT_EQ(attributes(), before);
        EXPECT_EQ(statOf(p).st_mode, mode);
        EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"sheet.txt"}));
    }
}

// The mode asked for is a new file's, less the umask; an existing file keeps
// its own.
TEST(DurableFile, TheModeOfANewFile) {
    TempDir dir;
    mode_t oldMask = umask(022);
    commitText("private", kText, {.newFileMode = 0600});
    commitText("shared", kText);
    dir.write("kept", "old");
    chmod("kept", 0644);
    commitText("kept", kText, {.newFileMode = 0600});
    umask(oldMask);
    EXPECT_EQ(statOf("private").st_mode & 07777, 0600u);
    EXPECT_EQ(statOf("shared").st_mode & 07777, 0644u);
    EXPECT_EQ(statOf("kept").st_mode & 07777, 0644u);
}

// A hard-linked file on a small disk with room for the temporary file and no
// more: the rewriting in place then fails, and the failure names the
// temporary file, which holds the whole text.
TEST(DurableFile, RewritingInPlaceFailsAndTheTextIsKept) {
    TempDir dir;
    test::SmallDisk disk(dir.path() / "small");
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small file system here";
    dir.write("small/sheet.txt", "");
    fs::create_hard_link(dir.path() / "small/sheet.txt", dir.path() / "small/other.txt");
    disk.fillLeavingOnePage();
    try {
        commitText("small/sheet.txt", kText);
        FAIL() << "the file was written";
    } catch (const FileFailure& failure) {
        EXPECT_EQ(failure.cause, FileCause::diskFull);
        ASSERT_EQ(failure.keptIn.rfind("small/", 0), 0u) << failure.keptIn;
        EXPECT_TRUE(test::isSaveTemporaryName(failure.keptIn.substr(6))) << failure.keptIn;
        EXPECT_EQ(dir.read(failure.keptIn), kText);
    }
}

// ---- new files -----------------------------------------------------------------------

// Holds a new file under out-1 ... out-<last>, writes it and returns the
// name it got; "" when it failed with the cause.
std::string placeNew(const std::string& text, int last, std::optional<FileCause>& cause) {
    try {
        DurableFile file = DurableFile::holdUnderNewName(
            [last](int n) { return n <= last ? "out-" + std::to_string(n) : std::string(); });
        file.write(text);
        file.commit();
        return file.target();
    } catch (const FileFailure& failure) {
        cause = failure.cause;
        return "";
    }
}

// Taken names are passed over and never replaced; with no name left the
// file is not kept. So it is where the rename that never replaces is
// lacking, and a folder that cannot be synced does not take a name away.
TEST(DurableFile, UnderANewNameNothingIsReplaced) {
    struct Case { const char* what; bool noRenameat2; bool folderSyncFails; } cases[] = {
        {"renaming without replacing", false, false},
        {"by a second link", true, false},
        {"a folder that cannot be synced", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.write("out-1", "someone's file");
        fs::create_symlink("nowhere", dir.path() / "out-2");
        noRenameat2 = c.noRenameat2;
        folderSyncs.fail = c.folderSyncFails;
        std::optional<FileCause> cause;
        std::string first = placeNew("first", 4, cause);
        std::string second = placeNew("second", 4, cause);
        std::string third = placeNew("third", 4, cause);
        noRenameat2 = false;
        folderSyncs = {};
        EXPECT_EQ(first, "out-3");
        EXPECT_EQ(second, "out-4");
        EXPECT_EQ(third, "");
        EXPECT_EQ(cause, FileCause::pathFileAccessError);
        EXPECT_EQ(dir.read("out-1"), "someone's file");
        EXPECT_EQ(fs::read_symlink(dir.path() / "out-2"), "nowhere");
        EXPECT_EQ(dir.read("out-3"), "first");
        EXPECT_EQ(dir.read("out-4"), "second");
        EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"out-1", "out-2", "out-3", "out-4"}));
    }
}

}  // namespace
}  // namespace ashcomb
