// The name and file prompts, the writing of the sheet, and a failed save:
// the cause on the screen, the file name asked again, the character kept, an
// existing file left as it was and no temporary file left behind. What the
// user made of a replaced file (links, owner, mode, attributes) survives.
#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <set>

#include "sheet/character_sheet.h"
#include "sheet/save.h"
#include "sheet_fixture.h"

// The test program's own fsync, in place of the C library's: it can fail the
// sync of a folder, and it notes what a watched file held when a folder was
// synced, which shows that a save syncs its folder after the rename.
namespace {
struct FolderSyncs {
    bool fail = false;
    int count = 0;
    std::string watched;    // a path
    std::string seen;       // what it held at the last folder sync
} folderSyncs;
}  // namespace

extern "C" int fsync(int fd) {
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ++folderSyncs.count;
        if (!folderSyncs.watched.empty()) {
            std::ifstream in(folderSyncs.watched, std::ios::binary);
            folderSyncs.seen.assign(std::istreambuf_iterator<char>(in), {});
        }
        if (folderSyncs.fail) {
            errno = EIO;
            return -1;
        }
    }
    return static_cast<int>(syscall(SYS_fsync, fd));
}

namespace ashcomb {
namespace {

namespace fs = std::filesystem;
using test::SheetGame;
using test::textAt;
using test::trimmedRow;

// The character of these tests: one skill, so the sheet has a skill chart.
struct SaveFixture : SheetGame {
    SaveFixture() {
        int m2 = addRecord({.code = "M2", .name = "Carpentry", .first = "REF", .second = "hINT"});
        addSlot(m2, 2, 4);
    }
    // The sheet this character gets under the name "Jo".
    std::string expectedSheet() {
        test::TempDir dir;
        TextWriter out = TextWriter::openForWriting("expected.txt");
        writeCharacterSheet(out, ch, skills, careers, names, "Jo");
        out.close();
        return dir.read("expected.txt");
    }
    // Runs the save with the keys typed; true when it reached the exit screen.
    bool save(const std::string& keys) {
        host().type(keys);
        try {
            EXPECT_EQ(runSave(game), State::exitScreen);
            return true;
        } catch (const ScriptEnded&) {
            return false;
        }
    }
};

std::set<std::string> entries(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

std::string rightTrimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

std::vector<Tone> risingRun() {
    std::vector<Tone> tones;
    for (int k = 1; k <= 10; ++k) tones.push_back({200.0 * k, 0.1});
    return tones;
}

TEST(Save, PromptsRisingRunsAndTheSheet) {
    test::TempDir dir;
    SaveFixture f;
    std::string expected = f.expectedSheet();
    f.m.console.setColor(0, 12);  // whatever the checks left: the prompts clear in 10 on 0
    ASSERT_TRUE(f.save("  Jo  \rsheet.txt\r"));
    const Grid& g = f.grid();
    EXPECT_EQ(trimmedRow(g, 10), std::string(14, ' ') + "Character's Name:   Jo");
    EXPECT_EQ(trimmedRow(g, 12), std::string(14, ' ') + "File Name: sheet.txt");
    EXPECT_EQ(trimmedRow(g, 15), std::string(14, ' ') + "Saving sheet.txt");
    test::expectColour(g, 10, 15, 36, 10, 0);
    test::expectColour(g, 12, 15, 34, 10, 0);
    test::expectColour(g, 15, 15, 30, 14, 0);
    for (int r : {1, 9, 11, 13, 14, 16, 24}) EXPECT_EQ(trimmedRow(g, r), "") << r;
    test::expectColour(g, 1, 1, 80, 10, 0);
    EXPECT_EQ(f.m.console.cursorRow(), 17);

    std::vector<Tone> twoRuns = risingRun();
    for (const Tone& t : risingRun()) twoRuns.push_back(t);
    EXPECT_EQ(f.host().tones, twoRuns);

    EXPECT_EQ(dir.read("sheet.txt"), expected);
    EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"sheet.txt"}));
}

TEST(Save, WhileTheFileNameIsTyped) {
    SaveFixture f;
    EXPECT_FALSE(f.save("Jo\r"));
    EXPECT_EQ(trimmedRow(f.grid(), 12), std::string(14, ' ') + "File Name:");
    EXPECT_EQ(f.host().cursor.row, 12);
    EXPECT_EQ(f.host().cursor.col, 26);
    EXPECT_TRUE(f.host().cursor.visible);
}

TEST(Save, ExistingFileIsReplacedWithoutAQuestionKeepingItsPermissions) {
    test::TempDir dir;
    SaveFixture f;
    std::string expected = f.expectedSheet();
    dir.write("sheet.txt", std::string(5000, 'x'));
    fs::permissions(dir.path() / "sheet.txt", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(f.save("Jo\rsheet.txt\r"));
    EXPECT_EQ(dir.read("sheet.txt"), expected);
    EXPECT_EQ(fs::status(dir.path() / "sheet.txt").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"sheet.txt"}));
}

TEST(Save, ASymbolicLinkIsFollowed) {
    test::TempDir dir;
    SaveFixture f;
    std::string expected = f.expectedSheet();
    dir.write("real.txt", "old");
    fs::create_symlink("real.txt", dir.path() / "link.txt");
    ASSERT_TRUE(f.save("Jo\rlink.txt\r"));
    EXPECT_TRUE(fs::is_symlink(dir.path() / "link.txt"));
    EXPECT_EQ(dir.read("real.txt"), expected);
}

// A failed save, from the moment the file name is asked again.
struct FailureCase {
    const char* what;
    std::string fileName;
    const char* cause;
};

// Checks the screen at the second file-name prompt, then that the existing
// file and the folder are untouched; then saves under a good name with the
// character name typed only once.
void checkFailedSave(const FailureCase& c, const fs::path& folder, const std::string& existing,
                     const std::string& existingContent, const fs::path& goodDir) {
    SCOPED_TRACE(c.what);
    std::set<std::string> before = entries(folder);
    {
        SaveFixture f;
        EXPECT_FALSE(f.save("Jo\r" + c.fileName + "\r"));
        const Grid& g = f.grid();
        EXPECT_EQ(trimmedRow(g, 15), rightTrimmed(std::string(14, ' ') + "Saving " + c.fileName));
        EXPECT_EQ(trimmedRow(g, 16), "");
        EXPECT_EQ(trimmedRow(g, 17), std::string(14, ' ') + c.cause);
        EXPECT_EQ(trimmedRow(g, 18), std::string(14, ' ') + kSaveFailedAdvice);
        EXPECT_EQ(trimmedRow(g, 19), "");
        EXPECT_EQ(trimmedRow(g, 20), std::string(14, ' ') + "File Name:");
        test::expectColour(g, 17, 15, 14 + static_cast<int>(std::string(c.cause).size()), 12, 0);
        test::expectColour(g, 18, 15, 70, 12, 0);
        test::expectColour(g, 20, 15, 25, 10, 0);
        EXPECT_EQ(f.host().cursor.row, 20);
        EXPECT_EQ(f.host().cursor.col, 26);
        // two rising runs, then the warning buzz
        ASSERT_EQ(f.host().tones.size(), 21u);
        EXPECT_EQ(f.host().tones.back(), (Tone{100, 2}));
        EXPECT_EQ(f.ch.slotCount, 1);
    }
    if (!existing.empty()) {
        std::ifstream in(existing, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), existingContent);
    }
    EXPECT_EQ(entries(folder), before) << "a temporary file was left behind";

    SaveFixture f;
    std::string expected = f.expectedSheet();
    fs::path good = goodDir / "good.txt";
    ASSERT_TRUE(f.save("Jo\r" + c.fileName + "\r" + good.string() + "\r"));
    std::ifstream in(good, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), expected);
}

TEST(SaveFailure, EmptyNameMissingFolderAndAFolder) {
    test::TempDir dir;
    dir.write("sheet.txt", "old sheet");
    fs::create_directory(dir.path() / "folder");
    FailureCase cases[] = {
        {"empty name", "", "Bad file name"},
        {"blanks only", "   ", "Bad file name"},
        {"missing folder", "nosuch/sheet.txt", "Path not found"},
        {"a file as folder", "sheet.txt/x", "Path not found"},
        {"name of a folder", "folder", "Path/File access error"},
    };
    for (const FailureCase& c : cases)
        checkFailedSave(c, dir.path(), (dir.path() / "sheet.txt").string(), "old sheet", dir.path());
}

// A folder in which no file can be created, or a file that cannot be
// written, even by root: the immutable flag for root, the permission bits
// for anyone else.
class Locked {
public:
    explicit Locked(const fs::path& p) : path_(p) {
        if (geteuid() != 0) {
            fs::permissions(p, fs::perms::owner_read | fs::perms::owner_exec);
            locked_ = true;
            return;
        }
        int fd = open(p.c_str(), O_RDONLY);
        int flags = 0;
        if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_IMMUTABLE_FL;
            locked_ = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
            flags_ = flags;
        }
        if (fd >= 0) close(fd);
    }
    ~Locked() {
        if (!locked_) return;
        if (geteuid() != 0) {
            fs::permissions(path_, fs::perms::owner_all);
            return;
        }
        int fd = open(path_.c_str(), O_RDONLY);
        int flags = flags_ & ~FS_IMMUTABLE_FL;
        if (fd >= 0) {
            ioctl(fd, FS_IOC_SETFLAGS, &flags);
            close(fd);
        }
    }
    bool locked() const { return locked_; }

private:
    fs::path path_;
    bool locked_ = false;
    int flags_ = 0;
};

TEST(SaveFailure, ReadOnlyFolder) {
    test::TempDir dir;
    fs::create_directory(dir.path() / "locked");
    dir.write("locked/sheet.txt", "old sheet");
    Locked lock(dir.path() / "locked");
    if (!lock.locked()) GTEST_SKIP() << "cannot make a folder read-only here";
    checkFailedSave({"read-only folder", "locked/sheet.txt", "Permission denied"}, dir.path() / "locked",
                    (dir.path() / "locked/sheet.txt").string(), "old sheet", dir.path());
}

TEST(SaveFailure, ReadOnlyFile) {
    test::TempDir dir;
    dir.write("sheet.txt", "old sheet");
    Locked lock(dir.path() / "sheet.txt");
    if (!lock.locked()) GTEST_SKIP() << "cannot make a file read-only here";
    checkFailedSave({"read-only file", "sheet.txt", "Permission denied"}, dir.path(),
                    (dir.path() / "sheet.txt").string(), "old sheet", dir.path());
}

TEST(SaveFailure, FullDevice) {
    test::TempDir dir;
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    checkFailedSave({"/dev/full", "/dev/full", "Disk full"}, dir.path(), "", "", dir.path());
    struct stat st {};
    ASSERT_EQ(stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << "the device itself is never replaced";
}

// A small file system of its own, mounted for the test, filled to the brim.
class SmallDisk {
public:
    explicit SmallDisk(const fs::path& p) : path_(p) {
        fs::create_directory(p);
        mounted_ = mount("ashcomb-test", p.c_str(), "tmpfs", 0, "size=16k") == 0;
    }
    ~SmallDisk() {
        if (mounted_) umount2(path_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    void fill() const {
        int fd = open((path_ / "filler").c_str(), O_WRONLY | O_CREAT, 0644);
        std::string block(1024, 'f');
        while (write(fd, block.data(), block.size()) > 0) {
        }
        while (write(fd, block.data(), 1) > 0) {
        }
        close(fd);
    }

private:
    fs::path path_;
    bool mounted_ = false;
};

TEST(SaveFailure, FullDisk) {
    test::TempDir dir;
    SmallDisk disk(dir.path() / "small");
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small file system here";
    dir.write("small/sheet.txt", "old sheet");
    disk.fill();
    checkFailedSave({"full disk", "small/sheet.txt", "Disk full"}, dir.path() / "small",
                    (dir.path() / "small/sheet.txt").string(), "old sheet", dir.path());
}

// The file-size limit stops a write half-way, the way a full disk does.
TEST(SaveFailure, WriteStoppedHalfWay) {
    test::TempDir dir;
    dir.write("sheet.txt", "old sheet");
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 300;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::set<std::string> before = entries(dir.path());
    {
        SaveFixture f;
        EXPECT_FALSE(f.save("Jo\rsheet.txt\r"));
        EXPECT_EQ(trimmedRow(f.grid(), 17), std::string(14, ' ') + "Disk full");
        EXPECT_EQ(trimmedRow(f.grid(), 20), std::string(14, ' ') + "File Name:");
    }
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(dir.read("sheet.txt"), "old sheet");
    EXPECT_EQ(entries(dir.path()), before);
}

TEST(SaveFailure, RepeatedFailuresScrollAndTheCharacterNameIsKept) {
    test::TempDir dir;
    SaveFixture f;
    std::string expected = f.expectedSheet();
    EXPECT_FALSE(f.save("Jo\rno/a.txt\r\r"));
    const Grid& g = f.grid();
    // the second failure has scrolled the text area by four rows
    EXPECT_EQ(trimmedRow(g, 8), std::string(14, ' ') + "File Name: no/a.txt");
    EXPECT_EQ(trimmedRow(g, 11), std::string(14, ' ') + "Saving no/a.txt");
    EXPECT_EQ(trimmedRow(g, 13), std::string(14, ' ') + "Path not found");
    EXPECT_EQ(trimmedRow(g, 16), std::string(14, ' ') + "File Name:");
    EXPECT_EQ(trimmedRow(g, 19), std::string(14, ' ') + "Saving");
    EXPECT_EQ(trimmedRow(g, 21), std::string(14, ' ') + "Bad file name");
    EXPECT_EQ(trimmedRow(g, 22), std::string(14, ' ') + kSaveFailedAdvice);
    EXPECT_EQ(trimmedRow(g, 24), std::string(14, ' ') + "File Name:");
    EXPECT_EQ(f.host().cursor.row, 24);


    SaveFixture again;
    ASSERT_TRUE(again.save("Jo\rno/a.txt\r\rok.txt\r"));
    EXPECT_EQ(dir.read("ok.txt"), expected);
}

// ---- what the user made of the file ------------------------------------------

struct stat statOf(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(stat(p.c_str(), &st), 0) << p;
    return st;
}

TEST(Save, ThroughSymbolicLinksToTheirTargets) {
    struct Case {
        const char* what;
        const char* link;    // typed
        const char* points;  // what the link holds
        const char* target;  // the file that gets the sheet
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
        test::TempDir dir;
        SaveFixture f;
        std::string expected = f.expectedSheet();
        fs::create_directory(dir.path() / "sub");
        dir.write("real.txt", "old");
        fs::create_symlink("real.txt", dir.path() / "link.txt");
        fs::create_symlink("new.txt", dir.path() / "dangling.txt");
        std::string points = *c.points ? c.points : (dir.path() / "real.txt").string();
        if (!fs::is_symlink(dir.path() / c.link)) fs::create_symlink(points, dir.path() / c.link);
        if (!c.targetExists) {
            ASSERT_FALSE(fs::exists(dir.path() / c.target));
        }
        ASSERT_TRUE(f.save("Jo\r" + std::string(c.link) + "\r"));
        EXPECT_TRUE(fs::is_symlink(dir.path() / c.link));
        EXPECT_EQ(fs::read_symlink(dir.path() / c.link), points);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir.path() / c.target)));
        EXPECT_EQ(dir.read(c.target), expected);
        for (const fs::path& folder : {dir.path(), dir.path() / "sub"})
            for (const auto& e : entries(folder)) EXPECT_EQ(e.find(".ashcomb-save-"), std::string::npos) << e;
    }
}

TEST(Save, DanglingLinkIntoAMissingFolder) {
    test::TempDir dir;
    fs::create_symlink("nosuch/new.txt", dir.path() / "link.txt");
    checkFailedSave({"dangling into a missing folder", "link.txt", "Path not found"}, dir.path(), "", "",
                    dir.path());
    EXPECT_TRUE(fs::is_symlink(dir.path() / "link.txt"));
}

// Another name of the same file sees the new sheet: the file is rewritten
// in place, not replaced.
TEST(Save, HardLinkedFileIsRewrittenInPlace) {
    test::TempDir dir;
    SaveFixture f;
    std::string expected = f.expectedSheet();
    dir.write("sheet.txt", std::string(5000, 'x'));  // longer than the sheet: the rest is cut off
    fs::create_hard_link(dir.path() / "sheet.txt", dir.path() / "other.txt");
    ino_t inode = statOf(dir.path() / "sheet.txt").st_ino;
    ASSERT_TRUE(f.save("Jo\rsheet.txt\r"));
    EXPECT_EQ(dir.read("sheet.txt"), expected);
    EXPECT_EQ(dir.read("other.txt"), expected);
    struct stat st = statOf(dir.path() / "sheet.txt");
    EXPECT_EQ(st.st_ino, inode);
    EXPECT_EQ(st.st_nlink, 2u);
    EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"sheet.txt", "other.txt"}));
}

// A file of another user, or of a group the saver is not in, in a folder the
// saver may write, or with an attribute the saver cannot give a new file: a
// new file could not keep it all, so the file itself is rewritten. The saver is the unprivileged user 65534 in group
// 65534, in a child process; the test sets the files up as root.
TEST(Save, AnotherOwnersFileKeepsOwnerGroupAndMode) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give files to other users";
    struct Case {
        const char* what;
        uid_t uid;
        gid_t gid;
        mode_t mode;
        const char* attribute = nullptr;  // one only root may set
    } cases[] = {
        {"another user's group-writable file", 65533, 65534, 0664},
        {"the saver's file in a group the saver is not in", 65534, 0, 0640},
        {"another user's file that others may write", 65533, 65533, 0606},
        {"another user's file that no one may read", 65533, 65533, 0222},
        {"the saver's file with an attribute the saver cannot give", 65534, 65534, 0644, "security.ashcomb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        SaveFixture f;
        std::string expected = f.expectedSheet();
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
        auto saveAsNobody = [&f] {
            gid_t groups[] = {65534};
            if (setgroups(1, groups) != 0 || setgid(65534) != 0 || setuid(65534) != 0) std::_Exit(3);
            std::_Exit(f.save("Jo\rsheet.txt\r") ? 0 : 1);
        };
        GTEST_FLAG_SET(death_test_style, "fast");
        EXPECT_EXIT(saveAsNobody(), testing::ExitedWithCode(0), "");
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
        EXPECT_EQ(dir.read("sheet.txt"), expected);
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

TEST(Save, ExtendedAttributesAndACLsSurvive) {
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
        test::TempDir dir;
        SaveFixture f;
        std::string expected = f.expectedSheet();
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
        ASSERT_TRUE(f.save("Jo\rsheet.txt\r"));
        EXPECT_EQ(dir.read("sheet.txt"), expected);
        EXPECT_EQ(attributes(), before);
        EXPECT_EQ(statOf(p).st_mode, mode);
        EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"sheet.txt"}));
    }
}

// ---- the name and the temporary file ------------------------------------------

// A typed name is kept in code page 437 (é is code 130); on the file system
// it is spelled in the user's encoding, UTF-8 here, also in the C locale.
TEST(Save, NameOnDiskIsInTheUsersEncoding) {
    struct Case {
        const char* locale;
        std::string typed;
        std::string onDisk;
    } cases[] = {
        {"C", "caf\x82.txt", "caf\u00e9.txt"},
        {"C.UTF-8", "caf\x82.txt", "caf\u00e9.txt"},
        {"C.UTF-8", "\xab \x9c\xe0.txt", "\u00bd \u00a3\u03b1.txt"},
    };
    std::string old = std::setlocale(LC_CTYPE, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.onDisk + " in " + c.locale);
        if (!std::setlocale(LC_CTYPE, c.locale)) {
            std::printf("skipped: no locale %s\n", c.locale);
            continue;
        }
        test::TempDir dir;
        SaveFixture f;
        std::string expected = f.expectedSheet();
        ASSERT_TRUE(f.save("Jo\r" + c.typed + "\r"));
        EXPECT_EQ(trimmedRow(f.grid(), 15), std::string(14, ' ') + "Saving " + c.typed);  // as typed
        EXPECT_EQ(entries(dir.path()), (std::set<std::string>{c.onDisk}));
        EXPECT_EQ(dir.read(c.onDisk), expected);
    }
    std::setlocale(LC_CTYPE, old.c_str());
}

// Temporary files of the names an earlier program would have used for this
// process, made in a shared folder by someone else, cannot block a save.
TEST(Save, PreCreatedTemporaryNamesDoNotBlock) {
    test::TempDir dir;
    std::set<std::string> planted;
    for (int n = 0; n < 100; ++n) {
        std::string name = ".ashcomb-save-" + std::to_string(getpid()) + "-" + std::to_string(n) + ".tmp";
        dir.write(name, "");
        planted.insert(name);
    }
    for (const char* what : {"a new file", "replacing it"}) {
        SCOPED_TRACE(what);
        SaveFixture f;
        std::string expected = f.expectedSheet();
        ASSERT_TRUE(f.save("Jo\rsheet.txt\r"));
        EXPECT_EQ(dir.read("sheet.txt"), expected);
        std::set<std::string> after = planted;
        after.insert("sheet.txt");
        EXPECT_EQ(entries(dir.path()), after);
    }
}

TEST(Save, FolderIsSyncedAfterTheRename) {
    test::TempDir dir;
    SaveFixture f;
    std::string expected = f.expectedSheet();
    folderSyncs = {.fail = false, .count = 0, .watched = (dir.path() / "sheet.txt").string(), .seen = ""};
    bool saved = f.save("Jo\rsheet.txt\r");
    FolderSyncs seen = folderSyncs;
    folderSyncs = {};
    ASSERT_TRUE(saved);
    EXPECT_GE(seen.count, 1);
    EXPECT_EQ(seen.seen, expected) << "the folder was synced before the sheet had its name";
}

TEST(SaveFailure, FolderSyncFails) {
    test::TempDir dir;
    folderSyncs = {.fail = true, .count = 0, .watched = "", .seen = ""};
    SaveFixture f;
    bool saved = f.save("Jo\rsheet.txt\r");
    folderSyncs = {};
    EXPECT_FALSE(saved);
    EXPECT_EQ(trimmedRow(f.grid(), 17), std::string(14, ' ') + "Device I/O error");
    EXPECT_EQ(trimmedRow(f.grid(), 18), std::string(14, ' ') + kSaveFailedAdvice);
    EXPECT_EQ(trimmedRow(f.grid(), 20), std::string(14, ' ') + "File Name:");
}

// A hard-linked file on a small disk with room for the temporary file and no
// more: the rewriting in place then fails, and the report names the
// temporary file, which holds the whole sheet.
TEST(SaveFailure, RewritingInPlaceFailsAndTheSheetIsKept) {
    test::TempDir dir;
    SmallDisk disk(dir.path() / "small");
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small file system here";
    dir.write("small/sheet.txt", "");
    fs::create_hard_link(dir.path() / "small/sheet.txt", dir.path() / "small/other.txt");
    dir.write("small/room", std::string(4096, 'r'));  // one page
    disk.fill();
    fs::remove(dir.path() / "small/filler");
    dir.write("small/filler", "");
    disk.fill();
    fs::remove(dir.path() / "small/room");  // room for the temporary file
    SaveFixture f;
    std::string expected = f.expectedSheet();
    EXPECT_FALSE(f.save("Jo\rsmall/sheet.txt\r"));
    const Grid& g = f.grid();
    EXPECT_EQ(trimmedRow(g, 17), std::string(14, ' ') + "Disk full");
    std::string kept = trimmedRow(g, 18);
    const std::string shown = std::string(14, ' ') + kSheetKeptIn + "small/";
    ASSERT_EQ(kept.substr(0, shown.size()), shown);
    std::string tempName = kept.substr(shown.size());
    EXPECT_TRUE(test::isSaveTemporaryName(tempName)) << kept;
    test::expectColour(g, 18, 15, static_cast<int>(kept.size()), 12, 0);
    EXPECT_EQ(trimmedRow(g, 19), std::string(14, ' ') + kSaveFailedAdvice);
    EXPECT_EQ(trimmedRow(g, 20), "");
    EXPECT_EQ(trimmedRow(g, 21), std::string(14, ' ') + "File Name:");
    EXPECT_EQ(f.host().cursor.row, 21);
    EXPECT_EQ(dir.read("small/" + tempName), expected);
}

}  // namespace
}  // namespace ashcomb
