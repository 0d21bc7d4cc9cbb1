// The terminal's folder of kept characters: a folder of the user's own, one
// file per character in progress, locked by the run that keeps it (also
// across a SIGKILL, which lets go of it), written whole so a power cut
// leaves the last record or the one before, and every folder or file that
// is a link, another user's or writable by others refused.
#include "terminal/kept_folder.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <regex>
#include <set>

#include "keeping/kept_offer.h"
#include "keeping/kept_record.h"
#include "file_system_fixture.h"
#include "kept_fixture.h"
#include "support/memory_host.h"

namespace ashcomb {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

struct FolderFixture {
    test::TempDir dir;
    fs::path folder = dir.path() / "state" / "ashcomb";
    std::string record = writeKeptRecord(test::skillScreenRecord());

    std::set<std::string> names() const {
        std::set<std::string> found;
        for (const auto& e : fs::directory_iterator(folder)) found.insert(e.path().filename().string());
        return found;
    }
    static mode_t modeOf(const fs::path& p) {
        struct stat st {};
        lstat(p.c_str(), &st);
        return st.st_mode & 07777;
    }
    void write(const std::string& name, const std::string& bytes, mode_t mode = 0600) const {
        std::ofstream(folder / name, std::ios::binary) << bytes;
        chmod((folder / name).c_str(), mode);
    }
    // One record kept by a run that then ends; its entry's name.
    std::string keptByARun(const std::string& bytes) {
        KeptFolder store(folder.string());
        store.keep(bytes);
        store.finish();
        for (const std::string& n : names())
            if (n.size() > 5 && n.substr(n.size() - 5) == ".kept") return n.substr(0, n.size() - 5);
        return "";
    }
};

std::string entryRefusal(const std::vector<KeptEntry>& entries, const std::string& id) {
    for (const KeptEntry& e : entries)
        if (e.id == id) return e.refusal.empty() ? "read: " + e.bytes.substr(0, 24) : e.refusal;
    return "not listed";
}

TEST(KeptFolder, AFolderOfTheUsersOwnWithOneFilePerCharacter) {
    FolderFixture f;
    const std::string id = f.keptByARun(f.record);
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(FolderFixture::modeOf(f.folder), 0700u);
    EXPECT_EQ(FolderFixture::modeOf(f.folder.parent_path()), 0700u) << "the folders above it are made for the user too";
    EXPECT_EQ(FolderFixture::modeOf(f.folder / (id + ".kept")), 0600u);
    EXPECT_EQ(f.names(), (std::set<std::string>{id + ".kept", id + ".lock"}));
    EXPECT_TRUE(std::regex_match(id, std::regex("[0-9]{8}-[0-9]{6}-[A-Za-z0-9]{6}"))) << id;

    KeptFolder again(f.folder.string());
    EXPECT_EQ(again.problem(), "");
    std::vector<KeptEntry> entries = again.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].id, id);
    EXPECT_EQ(entries[0].bytes, f.record);
    EXPECT_FALSE(entries[0].inUse);
    EXPECT_EQ(again.where(id), (f.folder / (id + ".kept")).string());

    // Continued and then saved: the entry and its lock go.
    ASSERT_TRUE(again.take(id));
    again.keep(f.record + "");
    again.drop();
    again.finish();
    EXPECT_TRUE(f.names().empty());
}

TEST(KeptFolder, TwoRunsAtOnceEachKeepTheirOwn) {
    FolderFixture f;
    KeptFolder one(f.folder.string()), two(f.folder.string());
    one.keep("one");
    two.keep("two");
    std::vector<KeptEntry> seen;
    for (int i = 0; i < 1000 && seen.size() < 2; ++i, usleep(1000)) seen = two.entries();
    ASSERT_EQ(seen.size(), 2u);
    int open = 0;
    for (const KeptEntry& e : seen) {
        open += e.inUse;
        EXPECT_FALSE(two.take(e.id)) << "another run's character, or its own";
    }
    EXPECT_EQ(open, 2);
    std::set<std::string> records;
    for (const KeptEntry& e : seen) records.insert(e.bytes);
    EXPECT_EQ(records, (std::set<std::string>{"one", "two"}));
    one.finish();  // the first run ends: its character is free to be taken
    for (const KeptEntry& e : two.entries()) {
        if (e.bytes == "one") {
            EXPECT_TRUE(two.take(e.id));
        }
    }
}

TEST(KeptFolder, ARunKilledLetsGoOfItsCharacter) {
    FolderFixture f;
    fs::create_directories(f.folder);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    if (child == 0) {
        KeptFolder store(f.folder.string());
        store.keep(f.record);
        for (int i = 0; i < 500 && store.entries().empty(); ++i) usleep(2000);
        (void)!write(ready[1], "x", 1);
        pause();
        _exit(0);
    }
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    close(ready[1]);
    KeptFolder store(f.folder.string());
    std::vector<KeptEntry> entries = store.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(entries[0].inUse);
    EXPECT_FALSE(store.take(entries[0].id));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    entries = store.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_FALSE(entries[0].inUse);
    EXPECT_EQ(entries[0].bytes, f.record);
    EXPECT_TRUE(store.take(entries[0].id));
}

TEST(KeptFolder, AFolderThatIsALinkOrNotTheUsersAloneIsRefused) {
    struct Case {
        std::string what;
        std::function<void(const fs::path&)> make;
        std::string problem;
    };
    const Case cases[] = {
        {"a link", [](const fs::path& p) { fs::create_directories(p.parent_path() / "real"); fs::create_directory_symlink("real", p); },
         "the folder %s is a symbolic link"},
        {"another user's", [](const fs::path& p) { fs::create_directories(p); EXPECT_EQ(chown(p.c_str(), kNobody, kNobody), 0); },
         "the folder %s belongs to another user"},
        {"writable by others", [](const fs::path& p) { fs::create_directories(p); chmod(p.c_str(), 0777); },
         "others can write in the folder %s"},
        {"a file", [](const fs::path& p) { fs::create_directories(p.parent_path()); std::ofstream(p) << "x"; },
         "%s is not a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FolderFixture f;
        c.make(f.folder);
        KeptFolder store(f.folder.string());
        std::string expected = c.problem;
        expected.replace(expected.find("%s"), 2, f.folder.string());
        EXPECT_EQ(store.problem(), expected);
        store.keep(f.record);
        store.finish();
        EXPECT_TRUE(store.entries().empty());
    }
    FolderFixture readable;  // readable by others: made the user's alone
    fs::create_directories(readable.folder);
    chmod(readable.folder.c_str(), 0755);
    KeptFolder store(readable.folder.string());
    EXPECT_EQ(store.problem(), "");
    EXPECT_EQ(FolderFixture::modeOf(readable.folder), 0700u);
}

// What `run` returns, run in a child process as the user nobody.
std::string asNobody(const std::function<std::string()>& run) {
    int out[2];
    if (pipe(out) != 0) return "no pipe";
    pid_t child = fork();
    if (child == 0) {
        close(out[0]);
        std::string result = setgid(kNobody) == 0 && setuid(kNobody) == 0 ? run() : "setuid failed";
        (void)!write(out[1], result.data(), result.size());
        _exit(0);
    }
    close(out[1]);
    std::string result;
    char buffer[512];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) result.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    waitpid(child, nullptr, 0);
    return result;
}

// XDG_STATE_HOME in a shared sticky folder (as /tmp), where another user
// has planted a link under the name: the link is not followed, as the
// kernel's rule for such folders would not follow it, and nothing lands
// where it points. The user's own link there is followed.
TEST(KeptFolder, ALinkAnotherUserPlantedOnTheWayIsNotFollowed) {
    test::TempDir dir;
    chmod(dir.path().c_str(), 0755);  // for nobody to reach
    const fs::path shared = dir.path() / "shared";
    fs::create_directory(shared);
    chmod(shared.c_str(), 01777);
    EXPECT_EQ(asNobody([&] {
                  return mkdir((shared / "theirs").c_str(), 0777) == 0 && chmod((shared / "theirs").c_str(), 0777) == 0 &&
                                 symlink("theirs", (shared / "state").c_str()) == 0
                             ? "planted"
                             : "not planted";
              }),
              "planted");
    const fs::path folder = shared / "state" / "ashcomb";
    KeptFolder store(folder.string());
    EXPECT_EQ(store.problem(), "the folder " + folder.string() + " cannot be opened (Permission denied)");
    store.keep("a record");
    store.finish();
    EXPECT_TRUE(fs::is_empty(shared / "theirs")) << "nothing is made or kept through their link";

    fs::create_directory(shared / "real");
    fs::create_directory_symlink("real", shared / "mine");
    KeptFolder mine((shared / "mine" / "ashcomb").string());
    EXPECT_EQ(mine.problem(), "");
    EXPECT_TRUE(fs::is_directory(shared / "real" / "ashcomb"));
}

// The folder's parent is one that others may write, and another user swaps
// the state folder for one of their own after it was checked: the records,
// the locks and the renames follow the folder that was checked.
TEST(KeptFolder, RecordsFollowTheFolderCheckedNotItsName) {
    FolderFixture f;
    KeptFolder store(f.folder.string());
    ASSERT_EQ(store.problem(), "");
    const fs::path checked = f.dir.path() / "moved";
    fs::rename(f.folder.parent_path(), checked);  // the swap, between the check and the first record
    fs::create_directories(f.folder);
    EXPECT_EQ(chown(f.folder.c_str(), kNobody, kNobody), 0);
    chmod(f.folder.c_str(), 0777);
    store.keep(f.record);
    store.keep(f.record + "");
    store.finish();
    EXPECT_TRUE(f.names().empty()) << "nothing in the folder swapped in";
    std::vector<KeptEntry> entries = store.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].bytes, f.record);
    std::set<std::string> inChecked;
    for (const auto& e : fs::directory_iterator(checked / "ashcomb")) inChecked.insert(e.path().extension().string());
    EXPECT_EQ(inChecked, (std::set<std::string>{".kept", ".lock"}));
    EXPECT_EQ(store.setAside(entries[0].id), store.where(entries[0].id).substr(0, store.where(entries[0].id).size() - 5) + ".bad");
    EXPECT_TRUE(fs::exists(checked / "ashcomb" / (entries[0].id + ".bad")));
    EXPECT_TRUE(f.names().empty());
}

// A folder the user cannot write in (here read-only for its owner, nobody),
// is told at once, before any key: nothing could be kept in it.
TEST(KeptFolder, AFolderThatCannotBeWrittenIsToldAtOnce) {
    FolderFixture f;
    chmod(f.dir.path().c_str(), 0755);  // for nobody to reach
    fs::create_directories(f.folder);
    EXPECT_EQ(chown(f.folder.parent_path().c_str(), kNobody, kNobody), 0);
    EXPECT_EQ(chown(f.folder.c_str(), kNobody, kNobody), 0);
    chmod(f.folder.c_str(), 0500);
    EXPECT_EQ(asNobody([&] { return KeptFolder(f.folder.string()).problem(); }),
              "the folder " + f.folder.string() + " cannot be written (Permission denied)");
    chmod(f.folder.c_str(), 0700);
    EXPECT_EQ(asNobody([&] { return KeptFolder(f.folder.string()).problem(); }), "");
    EXPECT_TRUE(f.names().empty()) << "the trial leaves nothing";
}

// A full disk is told at once too: there is no room for the first record.
TEST(KeptFolder, AFolderOnAFullDiskIsToldAtOnce) {
    FolderFixture f;
    fs::create_directories(f.folder.parent_path());
    test::SmallDisk disk(f.folder.parent_path());
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small file system here";
    EXPECT_EQ(KeptFolder(f.folder.string()).problem(), "");
    disk.fill();
    EXPECT_EQ(KeptFolder(f.folder.string()).problem(), "the folder " + f.folder.string() + " cannot be written (Disk full)");
}

// The disk fills up during play, before the character's first record: the
// write is tried again, the failure is told at the exit with the
// character, and the entry's lock keeps a note of it, which the next start
// (once there is room again) lists as a character that was not kept.
TEST(KeptFolder, ACharacterThatCouldNotBeKeptIsNamedAtTheExitAndTheNextStart) {
    FolderFixture f;
    fs::create_directories(f.folder.parent_path());
    test::SmallDisk disk(f.folder.parent_path());
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small file system here";
    {
        KeptFolder store(f.folder.string());
        ASSERT_EQ(store.problem(), "");
        disk.fillLeavingOnePage();  // room for the lock and its note, not for the record
        store.keep(f.record);
        store.finish();
        EXPECT_EQ(store.writeFailure(), "Disk full (" + keptSummary(test::skillScreenRecord()) + ")");
    }
    fs::remove(f.folder.parent_path() / "filler");
    KeptFolder next(f.folder.string());
    std::vector<KeptEntry> entries = next.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].notKept, keptSummary(test::skillScreenRecord()) + " (Disk full)");
    EXPECT_TRUE(entries[0].bytes.empty());
    EXPECT_EQ(keptList(next), "not kept by an earlier run: " + entries[0].notKept + "\n");

    // The start tells it once, and the lock goes.
    const SkillTable skills = test::fixtureTable();
    const CareerTable careers = test::testerCareers();
    const KeptHere here{"/home/jo", {}, {}, skills, careers};
    LineReportHost host;
    Console console(host);
    EXPECT_FALSE(chooseAtStart(console, next, here, false).record);
    ASSERT_EQ(host.reports.size(), 1u);
    EXPECT_EQ(host.reports[0], (std::vector<std::string>{"A character of an earlier run could not be kept:",
                                                         "  " + entries[0].notKept + ".", "Hit any key to continue"}));
    EXPECT_TRUE(f.names().empty());
}

TEST(KeptFolder, FilesThatAreLinksOrNotTheUsersAloneAreRefusedUnread) {
    FolderFixture f;
    fs::create_directories(f.folder);
    const std::string base = "20251226-101500-Ab3x";
    std::ofstream(f.dir.path() / "elsewhere") << f.record;
    fs::create_symlink(f.dir.path() / "elsewhere", f.folder / (base + "Ln.kept"));
    f.write(base + "Ot.kept", f.record);
    EXPECT_EQ(chown((f.folder / (base + "Ot.kept")).c_str(), kNobody, kNobody), 0);
    f.write(base + "Wr.kept", f.record, 0622);
    f.write(base + "Big.kept", std::string(kMaxKeptRecordBytes + 1, 'x'));  // not an entry's name
    f.write(base + "Bg.kept", std::string(kMaxKeptRecordBytes + 1, 'x'));
    ASSERT_EQ(mkfifo((f.folder / (base + "Ff.kept")).c_str(), 0600), 0);  // opening it must not wait
    f.write(base + "Ok.kept", f.record);
    f.write("notes.txt", "mine");

    KeptFolder store(f.folder.string());
    const std::vector<KeptEntry> entries = store.entries();
    EXPECT_EQ(entries.size(), 6u);
    EXPECT_EQ(entryRefusal(entries, base + "Ln"), "it is a symbolic link");
    EXPECT_EQ(entryRefusal(entries, base + "Ot"), "it belongs to another user");
    EXPECT_EQ(entryRefusal(entries, base + "Wr"), "others can write it");
    EXPECT_EQ(entryRefusal(entries, base + "Bg"), "it is larger than 64 KB");
    EXPECT_EQ(entryRefusal(entries, base + "Ff"), "it is not a plain file");
    EXPECT_EQ(entryRefusal(entries, base + "Ok"), "read: ashcomb kept character 1");

    // Set aside, they are not read again; the link itself moves, not what it names.
    for (const char* tail : {"Ln", "Ot", "Ff"})
        EXPECT_EQ(store.setAside(base + tail), (f.folder / (base + tail + ".bad")).string());
    EXPECT_EQ(store.entries().size(), 3u);
    EXPECT_TRUE(fs::is_symlink(f.folder / (base + "Ln.bad")));
    EXPECT_EQ(f.dir.read("elsewhere"), f.record);
    store.discard(base + "Ok");
    EXPECT_FALSE(fs::exists(f.folder / (base + "Ok.kept")));
}

// A power cut while a record is written: the temporary file holds any part
// of the new record and the kept file the whole record before, which is
// what reads back. Had the rename reached the disk before the data (what the
// sync before it prevents), the kept file holds a part of the new record,
// which never reads back.
TEST(KeptFolder, APowerCutLeavesTheRecordBeforeOrNothingThatReadsBack) {
    FolderFixture f;
    const std::string before = f.record;
    KeptRecord next = test::skillScreenRecord();
    next.presses.push_back("x");
    const std::string after = writeKeptRecord(next);
    const std::string id = f.keptByARun(before);
    KeptFolder store(f.folder.string());
    for (size_t cut = 0; cut <= after.size(); ++cut) {
        f.write(".ashcomb-save-Q7x2Kp.tmp", after.substr(0, cut));
        std::vector<KeptEntry> entries = store.entries();
        ASSERT_EQ(entries.size(), 1u);
        ASSERT_EQ(entries[0].bytes, before) << "cut at " << cut;
        if (cut == after.size()) break;
        ASSERT_FALSE(readKeptRecord(after.substr(0, cut)).record) << "cut at " << cut;
    }
    EXPECT_TRUE(readKeptRecord(after).record);
}

TEST(KeptFolder, WhatRunsCutOffLeftBehindIsCleared) {
    FolderFixture f;
    fs::create_directories(f.folder);
    f.write(".ashcomb-save-Old123.tmp", "part");
    f.write(".ashcomb-save-New123.tmp", "part");
    const auto twoHoursAgo = fs::file_time_type::clock::now() - std::chrono::hours(2);
    fs::last_write_time(f.folder / ".ashcomb-save-Old123.tmp", twoHoursAgo);
    f.write("20251226-101500-Ab3xYz.lock", "");  // a lock without its record
    KeptFolder store(f.folder.string());
    EXPECT_TRUE(store.entries().empty());
    EXPECT_EQ(f.names(), std::set<std::string>{".ashcomb-save-New123.tmp"});
}

TEST(KeptFolder, ARecordThatCannotBeWrittenIsTold) {
    FolderFixture f;
    fs::create_directories(f.folder / "20251226-101500-Ab3xYz.kept");  // a folder where the record goes
    KeptFolder store(f.folder.string());
    ASSERT_TRUE(store.take("20251226-101500-Ab3xYz"));
    store.keep(f.record);
    store.finish();
    EXPECT_EQ(store.writeFailure(), "Path/File access error (" + keptSummary(test::skillScreenRecord()) + ")");
}

}  // namespace
}  // namespace ashcomb
