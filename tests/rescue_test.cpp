// A run cut off by a hang-up, a terminate signal or the terminal going away
// keeps the character in a new rescue file; the files a run writes reach the
// caller by name.
#include <csignal>
#include <filesystem>
#include <set>

#include "app/program.h"
#include "character/keys.h"
#include "sheet/rescue.h"
#include "test_support.h"

namespace ashcomb {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Ends the run the way the terminal host does once the script is used up:
// the next key read (or, when asked, the exit sweep's first tone) throws
// TerminalEnded.
struct CutOffHost : MemoryHost {
    int status = kInputEndedStatus;
    bool cutAtTone = false;
    std::string nextKey(bool wait) override {
        if (keys.empty() && wait) throw TerminalEnded{status};
        return MemoryHost::nextKey(wait);
    }
    void playTone(double hertz, double ticks) override {
        if (cutAtTone && keys.empty() && hertz == 50.0) throw TerminalEnded{status};
        MemoryHost::playTone(hertz, ticks);
    }
};

// The keys of a run on the example data up to a point of it: the ratings
// accepted as rolled ("y" at the accept prompt), the chart, Millwright, its
// points, Carpentry at level 2 (bar on its slot), Enter and "Y", a name.
enum class Point { attributeScreen, attributeChart, careerScreen, skillScreen, namePrompt, exitSweep };

void typeUpTo(MemoryHost& host, Point point) {
    host.key(13);  // Enter: the accept prompt when the rolls are below 275
    host.type("y");
    if (point == Point::attributeScreen) {
        host.keys.clear();
        return;
    }
    if (point == Point::attributeChart) return;
    host.type("x");
    if (point == Point::careerScreen) return;
    host.type("2x");
    host.type("M2\r");
    host.extendedKey(scan::up);
    host.extendedKey(scan::right);
    host.extendedKey(scan::right);
    if (point == Point::skillScreen) return;
    if (point == Point::exitSweep) {
        host.key(key::esc);
        return;
    }
    host.key(13);
    host.type("YAda");
}

// Files in the folder other than the data files.
std::set<std::string> newFiles(const TempDir& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path())) {
        std::string n = e.path().filename().string();
        if (n != "skills.dat" && n != "careers.dat") names.insert(n);
    }
    return names;
}

// A time of day whose rolls total below 275, so Enter asks and "y" accepts.
long secondsWithShortRolls() {
    for (long s = 0;; s += 2) {
        Random r(static_cast<std::uint64_t>(seedFromTimeOfDay(s)));
        int total = 0;
        for (int i = 0; i < 5; ++i) total += static_cast<int>(r.next() * 60) + 20;
        if (total < 275) return s;
    }
}

TEST(Rescue, ACutOffRunKeepsTheCharacterInOneNewFile) {
    struct Case {
        const char* what;
        Point point;
        int status;
        bool kept;
        const char* occupation;
        bool skillLine;
    } cases[] = {
        {"hang-up on the skill screen", Point::skillScreen, 128 + SIGHUP, true, "Millwright", true},
        {"terminate on the skill screen", Point::skillScreen, 128 + SIGTERM, true, "Millwright", true},
        {"terminal gone on the skill screen", Point::skillScreen, kInputEndedStatus, true, "Millwright", true},
        {"hang-up at the name prompt", Point::namePrompt, 128 + SIGHUP, true, "Millwright", true},
        {"hang-up at the Attribute Chart", Point::attributeChart, 128 + SIGHUP, true, "", false},
        {"hang-up on the career screen: no career yet", Point::careerScreen, 128 + SIGHUP, true, "", false},
        {"Ctrl-C is the user's", Point::skillScreen, 128 + SIGINT, false, "", false},
        {"Ctrl-\\ is the user's", Point::skillScreen, 128 + SIGQUIT, false, "", false},
        {"hang-up before the attributes are accepted", Point::attributeScreen, 128 + SIGHUP, false, "", false},
        {"hang-up during the exit sweep after Esc", Point::exitSweep, 128 + SIGHUP, false, "", false},
    };
    const long seconds = secondsWithShortRolls();
    for (const Case& c : cases) {
        TempDir dir;
        if (!test::copyExamples(dir)) GTEST_SKIP() << "ASHCOMB_SOURCE_DIR is not set";
        CutOffHost host;
        Console console(host);
        host.status = c.status;
        host.cutAtTone = c.point == Point::exitSweep;
        typeUpTo(host, c.point);
        RunOutcome outcome;
        try {
            runProgram(console, seconds, &outcome);
            ADD_FAILURE() << c.what << ": the run was not cut off";
        } catch (const TerminalEnded& ended) {
            EXPECT_EQ(ended.status, c.status) << c.what;
        }
        std::set<std::string> files = newFiles(dir);
        EXPECT_TRUE(outcome.sheetFile.empty()) << c.what;
        EXPECT_TRUE(outcome.rescueFailure.empty()) << c.what;
        if (!c.kept) {
            EXPECT_TRUE(files.empty()) << c.what;
            EXPECT_TRUE(outcome.rescueFile.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(files.size(), 1u) << c.what;
        const std::string name = *files.begin();
        EXPECT_EQ(name.rfind("ashcomb-rescue-", 0), 0u) << name;
        EXPECT_EQ(outcome.rescueFile, fs::canonical(dir.path() / name).string()) << c.what;
        const std::string sheet = dir.read(name);
        EXPECT_EQ(sheet.rfind("\r\nCharacter: \r\nOccupation Type: " + std::string(c.occupation) + "\r\n", 0), 0u)
            << c.what << "\n" << sheet;
        EXPECT_NE(sheet.find("Attribute Chart\r\n"), std::string::npos) << c.what;
        EXPECT_EQ(sheet.find("M2   Carpentry                 2 ") != std::string::npos, c.skillLine)
            << c.what << "\n" << sheet;
    }
}

TEST(Rescue, NamesCarryTheMomentAndACounter) {
    std::tm when{};
    when.tm_year = 2026 - 1900;
    when.tm_mon = 0;
    when.tm_mday = 2;
    when.tm_hour = 3;
    when.tm_min = 4;
    when.tm_sec = 5;
    EXPECT_EQ(rescueFileName(when, 1), "ashcomb-rescue-20260102-030405.txt");
    EXPECT_EQ(rescueFileName(when, 2), "ashcomb-rescue-20260102-030405-2.txt");
    EXPECT_EQ(rescueFileName(when, 12), "ashcomb-rescue-20260102-030405-12.txt");
}

// A rescue never replaces a file: a taken name gets the next counter, and
// nothing temporary is left behind.
TEST(Rescue, ATakenNameIsNeverReplaced) {
    TempDir dir;
    test::MemoryConsole m;
    Character character;
    character.currentRating = {0, 40, 41, 42, 43, 44, 45, 46};
    SkillTable skills;
    CareerTable careers;
    Random random(1);
    NameLists names = fillNameLists();
    Game game{m.console, character, skills, careers, random, names};
    const std::time_t now = 1767322800;
    std::tm local{};
    localtime_r(&now, &local);
    dir.write(rescueFileName(local, 1), "someone's file");

    std::string first = writeRescueSheet(game, now);
    std::string second = writeRescueSheet(game, now);
    EXPECT_EQ(first, fs::canonical(dir.path() / rescueFileName(local, 2)).string());
    EXPECT_EQ(second, fs::canonical(dir.path() / rescueFileName(local, 3)).string());
    EXPECT_EQ(dir.read(rescueFileName(local, 1)), "someone's file");
    EXPECT_EQ(dir.read(rescueFileName(local, 2)), dir.read(rescueFileName(local, 3)));
    EXPECT_NE(dir.read(rescueFileName(local, 2)).find("STR            40 "), std::string::npos);
    EXPECT_EQ(newFiles(dir).size(), 3u);
}

// After a save the caller learns the sheet's absolute path.
TEST(RunOutcome, NamesTheSavedSheet) {
    TempDir dir;
    if (!test::copyExamples(dir)) GTEST_SKIP() << "ASHCOMB_SOURCE_DIR is not set";
    test::MemoryConsole m;
    typeUpTo(m.host, Point::namePrompt);
    m.host.type(" Quill\rada.txt\r");
    RunOutcome outcome;
    EXPECT_EQ(runProgram(m.console, secondsWithShortRolls(), &outcome), 0);
    EXPECT_EQ(outcome.sheetFile, fs::canonical(dir.path() / "ada.txt").string());
    EXPECT_TRUE(outcome.rescueFile.empty());
    EXPECT_EQ(newFiles(dir), (std::set<std::string>{"ada.txt"}));
}

}  // namespace
}  // namespace ashcomb
