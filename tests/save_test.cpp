// The name and file prompts, the writing of the sheet, and a failed save:
// the cause on the screen, the file name asked again, the character kept, an
// existing file left as it was and no temporary file left behind.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <set>

#include "sheet/character_sheet.h"
#include "sheet/save.h"
#include "sheet_fixture.h"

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

}  // namespace
}  // namespace ashcomb
