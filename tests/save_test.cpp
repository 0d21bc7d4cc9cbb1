// The name and file prompts, the writing of the sheet, and a failed save:
// the cause on the screen, the file name asked again, the character kept, an
// existing file left as it was and no temporary file left behind. What
// happens on the disk (links, owners, modes, attributes, syncs, full disks)
// is the durable file's (durable_file_test.cpp).
#include <clocale>
#include <filesystem>
#include <set>

#include "file_system_fixture.h"
#include "sheet/character_sheet.h"
#include "sheet/save.h"
#include "sheet_fixture.h"

namespace ashcomb {
namespace {

namespace fs = std::filesystem;
using test::entries;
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
            EXPECT_EQ(test::runSaveToTheEnd(game), State::exitScreen);
            return true;
        } catch (const ScriptEnded&) {
            return false;
        }
    }
};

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
    // the host is told once, with the whole path (the browser downloads it)
    EXPECT_EQ(f.host().saved, std::vector<std::string>{(dir.path() / "sheet.txt").string()});
}

TEST(Save, WhileTheFileNameIsTyped) {
    SaveFixture f;
    EXPECT_FALSE(f.save("Jo\r"));
    EXPECT_EQ(trimmedRow(f.grid(), 12), std::string(14, ' ') + "File Name:");
    EXPECT_EQ(f.host().cursor.row, 12);
    EXPECT_EQ(f.host().cursor.col, 26);
    EXPECT_TRUE(f.host().cursor.visible);
}

TEST(Save, ExistingFileIsReplacedWithoutAQuestion) {
    test::TempDir dir;
    SaveFixture f;
    std::string expected = f.expectedSheet();
    dir.write("sheet.txt", std::string(5000, 'x'));
    ASSERT_TRUE(f.save("Jo\rsheet.txt\r"));
    EXPECT_EQ(dir.read("sheet.txt"), expected);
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

// A device is no place for a sheet; a named pipe that no one reads would
// never take it.
TEST(SaveFailure, ADeviceOrAPipeWithoutAReader) {
    test::TempDir dir;
    ASSERT_EQ(mkfifo("pipe.txt", 0600), 0);
    checkFailedSave({"a pipe without a reader", "pipe.txt", "Device I/O error"}, dir.path(), "", "", dir.path());
    checkFailedSave({"/dev/null", "/dev/null", "Path/File access error"}, dir.path(), "", "", dir.path());
    struct stat st {};
    ASSERT_EQ(stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << "the device itself is never replaced";
}

// The data files are read at every start: a sheet over one of them would be
// read as data. Every way of naming one is refused, and the files stay.
TEST(SaveFailure, TheDataFilesAreNeverWritten) {
    test::TempDir dir;
    dir.write("skills.dat", "skill data");
    dir.write("careers.dat", "career data");
    fs::create_directory(dir.path() / "sub");
    fs::create_symlink("../skills.dat", dir.path() / "sub/link.dat");
    fs::create_hard_link(dir.path() / "careers.dat", dir.path() / "sub/copy.dat");
    FailureCase cases[] = {
        {"skills.dat", "skills.dat", "Bad file name"},
        {"careers.dat", "careers.dat", "Bad file name"},
        {"spelled with ./", "./skills.dat", "Bad file name"},
        {"through a folder and back", "sub/../careers.dat", "Bad file name"},
        {"by its whole path", (dir.path() / "skills.dat").string(), "Bad file name"},
        {"through a link", "sub/link.dat", "Bad file name"},
        {"another name of the same file", "sub/copy.dat", "Bad file name"},
    };
    for (const FailureCase& c : cases) {
        checkFailedSave(c, dir.path(), (dir.path() / "skills.dat").string(), "skill data", dir.path() / "sub");
        EXPECT_EQ(dir.read("careers.dat"), "career data");
    }
    // Gone from the folder, the name stays the data file's.
    fs::remove(dir.path() / "careers.dat");
    checkFailedSave({"a data file gone meanwhile", "careers.dat", "Bad file name"}, dir.path(), "", "",
                    dir.path() / "sub");
    EXPECT_FALSE(fs::exists(dir.path() / "careers.dat"));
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
    EXPECT_EQ(f.host().saved, std::vector<std::string>{});  // a failed save tells the host nothing

    SaveFixture again;
    ASSERT_TRUE(again.save("Jo\rno/a.txt\r\rok.txt\r"));
    EXPECT_EQ(dir.read("ok.txt"), expected);
    EXPECT_EQ(again.host().saved, std::vector<std::string>{(dir.path() / "ok.txt").string()});
}

// A typed character that the code page lacks (the press of scan code 0,
// kept as code 0): the file name is refused rather than saved without it,
// and the character's name keeps it as "?".
TEST(SaveFailure, ACharacterTheCodePageLacksIsNeverLeftOut) {
    test::TempDir dir;
    const std::string marked = extendedPress(scan::notInCodePage);
    SaveFixture f;
    ASSERT_TRUE(f.save("Jo" + marked + "\r" + marked + marked + ".txt\r" + "jo.txt\r"));
    const Grid& g = f.grid();
    // The second try has scrolled the report up by a row.
    EXPECT_EQ(trimmedRow(g, 16), std::string(14, ' ') + "Bad file name");
    EXPECT_EQ(trimmedRow(g, 17), std::string(14, ' ') + kSaveFailedAdvice);
    EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"jo.txt"}));
    EXPECT_EQ(dir.read("jo.txt").rfind("\r\nCharacter: Jo?\r\n", 0), 0u);
}

// ---- the name on the disk and the kept sheet ------------------------------------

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

// A hard-linked file on a small disk with room for the temporary file and no
// more: the rewriting in place then fails, and the report names the
// temporary file, which holds the whole sheet.
TEST(SaveFailure, RewritingInPlaceFailsAndTheSheetIsKept) {
    test::TempDir dir;
    test::SmallDisk disk(dir.path() / "small");
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small file system here";
    dir.write("small/sheet.txt", "");
    fs::create_hard_link(dir.path() / "small/sheet.txt", dir.path() / "small/other.txt");
    disk.fillLeavingOnePage();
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
    EXPECT_EQ(f.host().saved, std::vector<std::string>{});  // the kept file is not offered as the sheet
}

}  // namespace
}  // namespace ashcomb
