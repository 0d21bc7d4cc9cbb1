// Start-up, the fatal report of a data file, the flow to the exit screen and
// the exit screen itself.

#include "app/fatal.h"
#include "app/program.h"
#include "character/keys.h"
#include "skill_fixture.h"
#include "test_support.h"

namespace ashcomb {
namespace {

using test::MemoryConsole;
using test::TempDir;
using test::copyExamples;
using test::trimmedRow;

const std::string kSkills =
    "M1   Rope Work                STR  REF  1/1/2                --\r\n"
    "M2   Carpentry                REF  hINT 2/1/3                --\r\n"
    "L    Language                 INT       4/2/4                y-\r\n";
const std::string kCareers =
    "Millwright\r\nMechanical: 10\r\nCombat: 1\r\nSpecialty: 2\r\nEducation: 5\r\nGeneral: 6\r\n"
    "Language: 0\r\nSpare: 6\r\n"
    "Other\r\nMechanical: 0\r\nCombat: 0\r\nSpecialty: 0\r\nEducation: 0\r\nGeneral: 0\r\n"
    "Language: 0\r\nSpare: 0\r\n";

std::vector<Tone> sweepTones() {
    std::vector<Tone> tones;
    for (int k = 1; k <= 60; ++k) {
        tones.push_back({50.0 * k, 0.1});
        tones.push_back({3100.0 - 50.0 * k, 0.1});
    }
    return tones;
}

// What the user had on the screen before starting the program.
void shellScreen(Console& console) {
    console.moveCursor(3, 1);
    console.printText("$ ashcomb", PrintSeparator::lineEnd);
}

TEST(StartUp, SeedIsTheTwoSecondPeriodOfTheDay) {
    struct Case { long seconds, seed; } cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {3601, 1800}, {86399, 43199}};
    for (auto c : cases) EXPECT_EQ(seedFromTimeOfDay(c.seconds), c.seed) << c.seconds;
}

TEST(StartUp, GeneratorIsDeterminedByItsSeed) {
    Random a(43199), b(43199), other(43198);
    bool differs = false;
    for (int i = 0; i < 1000; ++i) {
        double x = a.next();
        EXPECT_EQ(x, b.next());
        EXPECT_GE(x, 0.0);
        EXPECT_LT(x, 1.0);
        differs = differs || x != other.next();
    }
    EXPECT_TRUE(differs);
}

// A data file that cannot be used is reported over the screen as the program
// found it: nothing is cleared, no sweep is heard.
TEST(StartUp, UnusableDataFileGivesTheFatalReport) {
    std::string tooManySkills;
    for (int i = 0; i < 301; ++i) tooManySkills += "G1   Skill\r\n";
    std::string tenCareersAndAnEmptyLine;
    for (int i = 0; i < 5; ++i) tenCareersAndAnEmptyLine += kCareers;
    tenCareersAndAnEmptyLine += "\r\n";
    struct Case {
        const char* what;
        const char* skills;  // nullptr: the file is missing
        const char* careers;
        std::vector<std::string> report;
    } cases[] = {
        {"skills.dat missing", nullptr, kCareers.c_str(),
         {"File not found", "(opening skills.dat for reading)"}},
        {"both missing: skills.dat is read first", nullptr, nullptr,
         {"File not found", "(opening skills.dat for reading)"}},
        {"skills.dat empty", "", kCareers.c_str(), {"Input past end of file", "(reading skills.dat)"}},
        {"careers.dat missing", kSkills.c_str(), nullptr, {"File not found", "(opening careers.dat for reading)"}},
        {"careers.dat empty", kSkills.c_str(), "", {"careers.dat holds no career; it needs at least one"}},
        {"careers.dat ends inside a career", kSkills.c_str(), "Millwright\r\nMechanical: 10\r\n",
         {"Input past end of file", "(reading careers.dat)"}},
        {"ten careers and an empty line", kSkills.c_str(), tenCareersAndAnEmptyLine.c_str(),
         {"Input past end of file", "(reading careers.dat)"}},
        {"skills.dat too long", tooManySkills.c_str(), kCareers.c_str(),
         {"skills.dat holds more than 300 skill records; the program takes at most 300"}},
    };
    for (const auto& c : cases) {
        TempDir dir;
        if (c.skills) dir.write("skills.dat", c.skills);
        if (c.careers) dir.write("careers.dat", c.careers);

        // The screen while the report waits for its key.
        {
            MemoryConsole m;
            shellScreen(m.console);
            EXPECT_THROW(runProgram(m.console, 1000), ScriptEnded) << c.what;
            const Grid& g = m.host.shown;
            EXPECT_EQ(trimmedRow(g, 3), "$ ashcomb") << c.what;  // not cleared
            int row = 4;
            for (const auto& line : c.report) EXPECT_EQ(trimmedRow(g, row++), line) << c.what;
            EXPECT_EQ(trimmedRow(g, row++), "For details, run ashcomb --check in " + dir.path().string())
                << c.what;
            EXPECT_EQ(trimmedRow(g, row), "Hit any key to return to system") << c.what;
            EXPECT_EQ(trimmedRow(g, row + 1), "") << c.what;
            EXPECT_TRUE(m.host.tones.empty()) << c.what;
        }
        // One key ends the program with the fatal status; a second key stays.
        {
            MemoryConsole m;
            shellScreen(m.console);
            m.host.type("xy");
            EXPECT_EQ(runProgram(m.console, 1000), kFatalExitStatus) << c.what;
            EXPECT_EQ(kFatalExitStatus, 1);
            ASSERT_EQ(m.host.keys.size(), 1u) << c.what;
            EXPECT_EQ(m.host.keys.front(), "y") << c.what;
            EXPECT_TRUE(m.host.tones.empty()) << c.what;
        }
    }
}

// A host that writes a start-up report in its own way (a terminal: on its
// normal screen, where the cursor stands) gets the lines and reads the key
// itself; nothing is drawn on the grid.
TEST(StartUp, AHostMayWriteTheReportAsLines) {
    TempDir dir;
    dir.write("skills.dat", kSkills);
    LineReportHost host;
    Console console(host);
    host.type("x");
    EXPECT_EQ(runProgram(console, 1000), kFatalExitStatus);
    ASSERT_EQ(host.reports.size(), 1u);
    EXPECT_EQ(host.reports[0],
              (std::vector<std::string>{"File not found", "(opening careers.dat for reading)",
                                        "For details, run ashcomb --check in " + dir.path().string(),
                                        "Hit any key to return to system"}));
    EXPECT_EQ(host.presents, 0);  // the grid was never shown
    EXPECT_EQ(host.keys.size(), 1u);
    EXPECT_TRUE(host.tones.empty());
}

// A folder named by someone else may hold control characters: the report
// shows them, not obeys them, whoever writes it.
TEST(StartUp, TheFolderOfTheReportIsShownWithItsControlCharactersVisible) {
    TempDir dir;
    const std::string folder = "\x1b]0;owned\x07\x1b[2J";
    std::filesystem::create_directory(dir.path() / folder);
    std::filesystem::current_path(dir.path() / folder);
    const std::string hint = "For details, run ashcomb --check in " + dir.path().string() + "/\\x1b]0;owned\\x07\\x1b[2J";
    LineReportHost host;
    Console console(host);
    host.type("x");
    EXPECT_EQ(runProgram(console, 1000), kFatalExitStatus);
    ASSERT_EQ(host.reports.size(), 1u);
    ASSERT_EQ(host.reports[0].size(), 4u);
    EXPECT_EQ(host.reports[0][2], hint);

    MemoryConsole m;
    m.host.type("x");
    EXPECT_EQ(runProgram(m.console, 1000), kFatalExitStatus);
    std::string shown;  // the hint may run on over the next rows
    for (int r = 3; r <= 5; ++r) shown += test::rowText(m.grid(), r);
    EXPECT_EQ(shown.substr(0, hint.size()), hint);
}

TEST(FatalReport, StartsOnANewRowAndTakesAnExtendedKeyAsOneKey) {
    MemoryConsole m;
    m.console.moveCursor(10, 20);
    m.console.printText("half a line");
    m.host.extendedKey(scan::f1);
    m.host.type("z");
    EXPECT_EQ(reportFatal(m.console, "Disk full", "writing hero.txt"), kFatalExitStatus);
    EXPECT_EQ(trimmedRow(m.grid(), 10), std::string(19, ' ') + "half a line");
    EXPECT_EQ(trimmedRow(m.grid(), 11), "Disk full");
    EXPECT_EQ(trimmedRow(m.grid(), 12), "(writing hero.txt)");
    EXPECT_EQ(trimmedRow(m.grid(), 13), "Hit any key to return to system");
    ASSERT_EQ(m.host.keys.size(), 1u);
    EXPECT_EQ(m.host.keys.front(), "z");
}

// Records the screen as it is when the first tone sounds.
struct FirstToneHost : MemoryHost {
    void playTone(double hertz, double ticks) override {
        if (tones.empty()) atFirstTone = shown;
        MemoryHost::playTone(hertz, ticks);
    }
    Grid atFirstTone;
};

TEST(StartUp, SweepPlaysOnTheClearedScreen) {
    TempDir dir;
    dir.write("skills.dat", kSkills);
    dir.write("careers.dat", kCareers);
    FirstToneHost host;
    Console console(host);
    shellScreen(console);
    try {
        runProgram(console, 1000);
    } catch (const ScriptEnded&) {
        // Later screens may wait for keys; only the start matters here.
    }
    ASSERT_GE(host.tones.size(), 120u);
    EXPECT_EQ(std::vector<Tone>(host.tones.begin(), host.tones.begin() + 120), sweepTones());
    Grid empty;
    for (int r = 1; r <= kTextRows; ++r)
        for (int c = 1; c <= kCols; ++c) ASSERT_EQ(host.atFirstTone.at(r, c), empty.at(r, c)) << r << "," << c;
}

void expectExitScreen(const Grid& g) {
    EXPECT_EQ(trimmedRow(g, 1), "");
    EXPECT_EQ(trimmedRow(g, 2), "For Assistance and/or Snide Remarks:");
    EXPECT_EQ(trimmedRow(g, 3), "");
    for (int row : {4, 5, 7}) EXPECT_FALSE(trimmedRow(g, row).empty()) << "contact line on row " << row;
    for (int row : {6, 8}) EXPECT_EQ(trimmedRow(g, row), "") << row;
    for (int row = 1; row <= kTextRows; ++row) test::expectColour(g, row, 1, kCols, 7, 0);
}

// From start-up on the example data to the exit screen.
//
// Relies on: Esc being the one key that leaves the first screen (the
// attribute screen) for the exit screen. Screens still stubbed hand straight
// on and leave the Esc unread, and the flow then runs through to the exit
// screen on its own; with the real attribute screen the Esc is read there,
// with its key click. Either way the run ends on the exit screen, with the
// start-up sweep first and the exit sweep last, and status 0.
TEST(ScreenFlow, StartUpToTheExitScreen) {
    TempDir dir;
    if (!copyExamples(dir)) GTEST_SKIP() << "ASHCOMB_SOURCE_DIR is not set";
    MemoryConsole m;
    m.host.key(key::esc);
    EXPECT_EQ(runProgram(m.console, 40000), 0);
    expectExitScreen(m.grid());
    expectExitScreen(m.host.shown);
    const auto& tones = m.host.tones;
    ASSERT_GE(tones.size(), 240u);
    EXPECT_EQ(std::vector<Tone>(tones.begin(), tones.begin() + 120), sweepTones());
    EXPECT_EQ(std::vector<Tone>(tones.end() - 120, tones.end()), sweepTones());
}

// The flow is one loop over states: each screen returns the next state to
// the driver and no screen calls another, so the stack stays flat however
// long a run is. Entering the loop at the exit screen runs that one screen
// and ends.
TEST(ScreenFlow, ExitScreenStandsOnBlack) {
    MemoryConsole m;
    Character character;
    SkillTable skills;
    CareerTable careers;
    Random random(1);
    NameLists names = fillNameLists();
    Game game{m.console, character, skills, careers, random, names};
    m.console.setColor(14, 0);
    m.console.printText("left over");
    EXPECT_EQ(runScreenFlow(game, State::exitScreen), 0);
    expectExitScreen(m.grid());
    EXPECT_EQ(trimmedRow(m.grid(), 4), "Ashcomb Character Generator v1.1: see man ashcomb and ashcomb --help.");
    for (int row : {4, 5, 7}) EXPECT_LE(trimmedRow(m.grid(), row).size(), 79u);
    EXPECT_EQ(m.console.cursorRow(), 9);
    EXPECT_EQ(m.console.cursorCol(), 1);
    EXPECT_EQ(m.host.tones, sweepTones());
    EXPECT_EQ(runScreenFlow(game, State::end), 0);
}

// Esc on the skill screen with the cursor bar on a slot leaves 0 on 12
// current; the exit screen is black all the same.
TEST(ScreenFlow, ExitScreenIsBlackAfterEscOnAHighlightedSlot) {
    test::SkillScreenRun t;
    t.setSlot(1, test::rec::C1, 0, 1);
    t.ext(scan::up);  // the bar onto slot 1
    t.key(key::esc);
    ASSERT_EQ(t.run(), State::exitScreen);
    ASSERT_EQ(t.m.console.background() % 8, 4);  // the bar's red
    EXPECT_EQ(runScreenFlow(t.game, State::exitScreen), 0);
    expectExitScreen(t.grid());
    expectExitScreen(t.m.host.shown);
}

}  // namespace
}  // namespace ashcomb
