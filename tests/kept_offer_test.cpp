// Start-up and the characters kept from earlier runs: the newest one begun
// in this folder on the same data files is offered before the full screen
// and continued, left or discarded by one key; others are left alone, one
// built on other data files is named with the file that changed and stays,
// and records that do not read back or break the rules are set aside with a
// note. A run keeps its character from its first key until Esc or a save.
#include "keeping/kept_offer.h"

#include <csignal>

#include "app/program.h"
#include "kept_fixture.h"
#include "support/memory_store.h"

namespace ashcomb {
namespace {

using test::skillScreenRecord;
using test::withLine;

// The folder has a space and a percent sign in it, characters a text form may treat specially. A
// record counts as begun here only if its folder reads back equal to this string, so a fault in
// carrying either character would leave the tests below without an offer.
constexpr const char* kHere = "/home/jo/games 100%";

// A store, a scripted host and the surroundings of one start, with nothing kept until a test adds
// it. The order of the members matters: `here` is built from `base`, `skills` and `careers`, and
// `console` from `host`, so each must be declared after what it uses.
struct OfferFixture {
    SkillTable skills = test::fixtureTable();
    CareerTable careers = test::testerCareers();
    KeptRecord base = skillScreenRecord();  // begun here, on these data files
    KeptHere here{kHere, base.skillsFile, base.careersFile, skills, careers};
    MemoryStore store;
    LineReportHost host;
    Console console{host};

    // A record of this folder, changed at `changed`, named `name`.
    void add(const std::string& id, std::int64_t changed, const std::string& name = "",
             std::function<void(KeptRecord&)> edit = nullptr) {
        // The copy starts from a record that fits `here` in folder and data files, so a test
        // states only what it wants different.
        KeptRecord r = base;
        r.changed = changed;
        if (!name.empty()) {
            // A name is allowed only from its own prompt on, so naming the record also moves its
            // state. Without this the rules would refuse it and it would be set aside instead of
            // offered.
            r.state = State::fileNamePrompt;
            r.characterName = name;
        }
        // The edit runs last, so it can override any of the values set above.
        if (edit) edit(r);
        // The record goes in as text, so the choice has to read it back and check it just as it
        // would a file.
        store.records[id] = writeKeptRecord(r);
    }
    // Queues the answer, if there is one, and makes the choice at the start. An empty answer
    // queues nothing, which suits a start that asks no question. The store outlives the call, so a
    // second call sees what the first one left.
    StartChoice choose(const std::string& answer, bool straightOn = false) {
        if (!answer.empty()) host.answers.push_back(answer);
        return chooseAtStart(console, store, here, straightOn);
    }
    // Gives an empty list when nothing was reported, so a comparison then fails plainly instead of
    // calling back() on an empty vector.
    std::vector<std::string> lastReport() const {
        return host.reports.empty() ? std::vector<std::string>{} : host.reports.back();
    }
};

TEST(KeptOffer, TheNewestCharacterBegunHereIsOfferedAndOneKeyAnswers) {
    struct Case {
        std::string answer;
        bool continued;
        bool discarded;
    };
    // The answers cover both letter cases, Enter, Esc and an extended key. The extended key is two
    // bytes, code 0 and then a second one, and is built from parts because a plain literal would
    // end at the zero. Its second byte is a letter, yet it must count as any other key.
    for (const Case& c : {Case{"c", true, false}, Case{"C", true, false}, Case{"\r", true, false},
                          Case{"n", false, false}, Case{"\x1b", false, false}, Case{std::string(1, '\0') + "H", false, false},
                          Case{"d", false, true}, Case{"D", false, true}}) {
        SCOPED_TRACE(c.answer);
        // Each answer gets a fixture of its own, since continuing or discarding changes the store
        // for whatever comes after.
        OfferFixture f;
        f.add("older", 1766745000, "Bo");
        // The name ends in the CP437 code for an accented e. The report must show it as a Unicode
        // character, while the record handed back still holds the raw byte.
        f.add("newest", 1766745600, "Ad\x82");
        // This record is the latest of all, so it would win if the folder were not compared before
        // the time.
        f.add("elsewhere", 1766749999, "", [](KeptRecord& r) { r.folder = "/srv/other"; });
        // An exact copy of the newest record, told apart only by being in use. It must be neither
        // offered nor counted: the report says 1 more, which is "older" alone.
        f.store.records["busy"] = f.store.records["newest"];
        f.store.inUse.insert("busy");  // another run has it open
        StartChoice choice = f.choose(c.answer);
        ASSERT_EQ(f.host.reports.size(), 1u);
        EXPECT_EQ(f.lastReport(),
                  (std::vector<std::string>{
                      "A character from an earlier run in this folder is kept:",
                      "  Ad\u00e9, on the file name prompt, last changed " + shownTime(1766745600),
                      "  (1 more is kept here: ashcomb --list-kept)",
                      "C or Enter: continue it   D: discard it   any other key: a new one (it stays)"}));
        // The record is handed over only for a continue. After the other answers it is empty,
        // which stands for a new character, whether the kept one stayed or was discarded.
        EXPECT_EQ(choice.record.has_value(), c.continued);
        if (c.continued) {
            EXPECT_EQ(choice.record->characterName, "Ad\x82");
            EXPECT_EQ(f.store.taken, std::vector<std::string>{"newest"});
        }
        EXPECT_EQ(f.store.discarded, c.discarded ? std::vector<std::string>{"newest"} : std::vector<std::string>{});
        // Each count is 0 or 1, so a sum of 3 means that all three other records are still there,
        // whatever the answer was.
        EXPECT_EQ(f.store.records.count("elsewhere") + f.store.records.count("busy") + f.store.records.count("older"), 3u);
        EXPECT_TRUE(f.store.setAsideIds.empty());
        EXPECT_EQ(f.host.presents, 0) << "nothing is drawn before the answer";
    }
}

TEST(KeptOffer, NothingIsAskedWhenNothingIsKeptHere) {
    OfferFixture f;
    // The store is not empty here, but its one record belongs to another folder. The second half
    // repeats the check with a store that holds nothing, and the queued answers stay unused in
    // both.
    f.add("elsewhere", 1766749999, "", [](KeptRecord& r) { r.folder = "/srv/other"; });
    EXPECT_FALSE(f.choose("c").record);
    EXPECT_TRUE(f.host.reports.empty());
    f.store.records.clear();
    EXPECT_FALSE(f.choose("c").record);
    EXPECT_TRUE(f.host.reports.empty());
}

TEST(KeptOffer, ACharacterBuiltOnOtherDataFilesIsNamedAndStays) {
    struct Case {
        std::function<void(KeptRecord&)> edit;
        std::string files;
    };
    // The edits change a hash alone, a size alone, and then one value of each file. A file
    // therefore counts as another one when either its size or its hash differs, and both are named
    // when both differ.
    const Case cases[] = {
        {[](KeptRecord& r) { r.skillsFile.hash ^= 1; }, "skills.dat"},
        {[](KeptRecord& r) { r.careersFile.size += 1; }, "careers.dat"},
        {[](KeptRecord& r) { r.skillsFile.size = 0, r.careersFile.hash = 0; }, "skills.dat and careers.dat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files);
        OfferFixture f;
        f.add("changed", 1766745600, "Jo", c.edit);
        // The key that would continue an offered character is just any other key here: it starts a
        // new one and leaves the record where it was.
        EXPECT_FALSE(f.choose("c").record);
        EXPECT_EQ(f.lastReport(),
                  (std::vector<std::string>{"A character from an earlier run in this folder is kept but cannot go on:",
                                            "  Jo, on the file name prompt, last changed " + shownTime(1766745600) + ",",
                                            "  was built on another " + c.files + "; it stays kept until that is back.",
                                            "D: discard it   any other key: a new character (it stays kept)"}));
        EXPECT_EQ(f.store.records.count("changed"), 1u);
        // No answer is queued, because going straight on must pass the record over by itself.
        EXPECT_FALSE(f.choose("", true).record) << "going straight on does not take it either";
        EXPECT_EQ(f.store.records.count("changed"), 1u);
        // The record has survived two starts by now, and D still discards it although it cannot be
        // continued.
        f.choose("d");
        EXPECT_EQ(f.store.discarded, std::vector<std::string>{"changed"});
    }
}

TEST(KeptOffer, RecordsThatDoNotReadBackOrBreakTheRulesAreSetAsideWithANote) {
    OfferFixture f;
    f.add("good", 1766745000);
    const std::string good = f.store.records["good"];
    // Half of the text has lost its end, so this record fails while it is being read.
    f.store.records["cut"] = good.substr(0, good.size() / 2);
    // This one reads back, since withLine makes the end line fit again. It is refused only
    // afterwards, because the tester's careers have no index 3.
    f.store.records["rules"] = withLine(good, "careerIndex ", "careerIndex 3");
    f.store.records["link"] = good;
    // The text of this record is good, but the store itself refuses it, and the store's reason is
    // what the note must show.
    f.store.refused["link"] = "it is a symbolic link";
    StartChoice choice = f.choose("n");
    EXPECT_FALSE(choice.record);
    std::vector<std::string> report = f.lastReport();
    // Three records set aside give two lines each, and the question adds three: heading, character
    // and keys. That makes 9, with no line counting others because only "good" is left. The size
    // is asserted first because the lines below index into the report.
    ASSERT_EQ(report.size(), 9u);
    EXPECT_EQ(std::vector<std::string>(report.begin(), report.begin() + 6),
              (std::vector<std::string>{"A kept character was set aside as /kept/cut.bad:", "  it is cut short.",
                                        "A kept character was set aside as /kept/link.bad:", "  it is a symbolic link.",
                                        "A kept character was set aside as /kept/rules.bad:",
                                        "  it holds a career the data files do not have."}));
    EXPECT_EQ(report[6], "A character from an earlier run in this folder is kept:");
    // The ids come in alphabetical order, the order of the notes above, and not in the order in
    // which they were added.
    EXPECT_EQ(f.store.setAsideIds, (std::vector<std::string>{"cut", "link", "rules"}));
    EXPECT_EQ(f.store.records.size(), 1u);

    // With nothing else to say, a key goes on.
    OfferFixture g;
    // The header is right and a folder line follows, but there is no end line, so the record
    // counts as cut short and not as a foreign file.
    g.store.records["cut"] = "ashcomb kept character 1\nfolder /x\n";
    EXPECT_FALSE(g.choose("x").record);
    EXPECT_EQ(g.lastReport(), (std::vector<std::string>{"A kept character was set aside as /kept/cut.bad:",
                                                         "  it is cut short.", "Hit any key to continue"}));
}

TEST(KeptOffer, AStoreWithNoPlaceToSetAsideDropsWithANote) {
    OfferFixture f;
    f.store.setAsideNowhere = true;
    // The number in the header differs from the one this program writes, which gives a reason of
    // its own instead of a cut or malformed record.
    f.store.records["old"] = "ashcomb kept character 0\n";
    f.store.records["cut"] = "ashcomb kept character 1\nfolder /x\n";
    EXPECT_FALSE(f.choose("x").record);
    EXPECT_EQ(f.lastReport(), (std::vector<std::string>{"A kept character was dropped:", "  it is cut short.",
                                                         "A kept character was dropped:",
                                                         "  it was kept by another version of the program.",
                                                         "Hit any key to continue"}));
    // Dropping removes the records for good, so the next start does not bring the same notes
    // again.
    EXPECT_TRUE(f.store.records.empty());
}

// Each question comes with its answers, for a host that offers buttons as
// well (the page): each answer's key does what its label says.
TEST(KeptOffer, EachQuestionComesWithItsAnswersAsButtonsWouldNameThem) {
    struct Case {
        const char* what;
        std::function<void(OfferFixture&)> setUp;
        std::vector<std::pair<std::string, std::string>> answers;  // label, press
    };
    const Case cases[] = {
        {"offered, named", [](OfferFixture& f) { f.add("a", 1766745600, "Ada Qu\x82"); },
         {{"Continue Ada Qu\u00e9 on the file name prompt", "c"}, {"New character", "n"}, {"Discard Ada Qu\u00e9", "d"}}},
        {"offered, no name yet", [](OfferFixture& f) { f.add("a", 1766745600); },
         {{"Continue the character on the skill screen", "c"}, {"New character", "n"},
          {"Discard the character", "d"}}},
        {"built on other files",
         [](OfferFixture& f) { f.add("a", 1766745600, "Jo", [](KeptRecord& r) { r.skillsFile.hash ^= 1; }); },
         {{"New character", "n"}, {"Discard Jo", "d"}}},
        {"a note alone", [](OfferFixture& f) { f.store.records["cut"] = "junk"; }, {{"OK", "\r"}}},
    };
    // Each case runs in two passes: a probe collects the answers offered, then each expected
    // answer is pressed in a start of its own to see that its key does what the label says.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OfferFixture probe;
        c.setUp(probe);
        // Any key will do here, as only the offered answers are read. The probe's store may have
        // changed afterwards and is not used again.
        probe.choose("x");
        ASSERT_EQ(probe.host.answersOffered.size(), 1u);
        std::vector<std::pair<std::string, std::string>> offered;
        for (const ReportAnswer& a : probe.host.answersOffered[0]) offered.push_back({a.label, a.press});
        EXPECT_EQ(offered, c.answers);
        for (const auto& [label, press] : c.answers) {
            SCOPED_TRACE(label);
            OfferFixture f;
            c.setUp(f);
            // A copy taken before the choice, so the comparison below also notices a record that
            // was rewritten in place.
            const auto before = f.store.records;
            StartChoice choice = f.choose(press);
            // rfind with position 0 tests whether the label starts with the word. "New character"
            // and "OK" start with neither word, so they must neither continue nor discard.
            EXPECT_EQ(choice.record.has_value(), label.rfind("Continue ", 0) == 0);
            EXPECT_EQ(f.store.discarded.size(), label.rfind("Discard ", 0) == 0 ? 1u : 0u);
            // Only this label promises that the record stays. Under "OK" the unreadable record has
            // been set aside, so the store is not the same as before.
            if (label == "New character") {
                EXPECT_EQ(f.store.records, before) << "it stays kept";
            }
        }
    }
}

TEST(KeptOffer, WithoutAListCommandTheOthersAreCountedAlone) {
    OfferFixture f;
    // With no command to name, the line keeps its count and drops the part after the colon.
    f.here.listCommand = "";
    f.add("older", 1766745000, "Bo");
    f.add("newest", 1766745600, "Ada");
    f.choose("n");
    EXPECT_EQ(f.lastReport().at(2), "  (1 more is kept here)");
}

TEST(KeptOffer, GoingStraightOnTakesTheNewestWithoutAQuestion) {
    OfferFixture f;
    f.add("older", 1766745000, "Bo");
    f.add("newest", 1766745600, "Ada");
    // Puts the newest record out of reach, so the choice has to fall back to the next one in time
    // and still ask nothing.
    f.store.inUse.insert("newest");
    StartChoice choice = f.choose("", true);
    ASSERT_TRUE(choice.record);
    EXPECT_EQ(choice.record->characterName, "Bo") << "the newest one not open in another run";
    EXPECT_TRUE(f.host.reports.empty());

    OfferFixture none;
    // With nothing to continue, no record comes back, and the reason, which names the folder, is
    // returned for the caller instead of being reported.
    StartChoice nothing = none.choose("", true);
    EXPECT_FALSE(nothing.record);
    EXPECT_EQ(nothing.nothing, std::string("no character begun in ") + kHere + " is kept");
}

TEST(KeptOffer, AHostWithoutItsOwnPlaceGetsTheQuestionOnTheGrid) {
    OfferFixture f;
    f.add("newest", 1766745600, "Ada");
    // This host has no place of its own for a report, so the question is drawn on the grid and
    // answered from the ordinary typed keys, not from queued answers.
    MemoryHost plain;
    Console console(plain);
    plain.type("c");
    StartChoice choice = chooseAtStart(console, f.store, f.here, false);
    EXPECT_TRUE(choice.record);
    EXPECT_EQ(test::trimmedRow(plain.shown, 1), "A character from an earlier run in this folder is kept:");
    // Twelve characters reach just past the name and into the screen's name, so the check does not
    // depend on the shown time or on how the rest of the row fits.
    EXPECT_EQ(test::trimmedRow(plain.shown, 2).substr(0, 12), "  Ada, on th");
}

// A store that cannot keep is told before the full screen with its cause,
// and the player chooses: any key plays on keeping nothing, Esc stops the
// run there with the cause for the terminal given back.
TEST(KeptOffer, AFolderThatCannotKeepIsToldAndThePlayerPlaysOnOrStops) {
    test::TempDir dir;
    // One skill and one career are enough to start the program, so this test needs no example
    // files and is not skipped without them.
    dir.write("skills.dat", test::fixtureTable().records[0] + "\r\n");
    dir.write("careers.dat", "Tester\r\nMechanical: 5\r\nCombat: 4\r\nSpecialty: 3\r\nEducation: 2\r\nGeneral: 1\r\n"
                             "Language: 0\r\nSpare: 6\r\n");
    const std::vector<std::string> told = {"Characters cannot be kept in this run:",
                                           "  the folder /x cannot be written (Disk full).",
                                           "Esc: stop   any other key: play on without keeping the character"};
    {
        MemoryStore store;
        store.folderProblem = "the folder /x cannot be written (Disk full)";
        LineReportHost host;
        // The host has two queues: `answers` serves the report before the full screen, and typed
        // keys serve the screens after it. The "x" therefore answers the question, and the keys
        // below go to the program.
        host.answers.push_back("x");
        Console console(host);
        host.type("r");
        host.extendedKey(scan::down);
        // ScriptEnded is thrown when the program wants a key and the script has run out. Here it
        // shows that the run went past the question and was still going.
        EXPECT_THROW(runProgram(console, 1000, nullptr, KeepingOptions{&store}), ScriptEnded);
        EXPECT_EQ(host.reports.at(0), told);
        ASSERT_EQ(host.answersOffered.at(0).size(), 2u);
        EXPECT_EQ(host.answersOffered[0][0].label, "Play on without keeping");
        EXPECT_EQ(host.answersOffered[0][1].label, "Stop");
        bool attributeScreen = false;
        // The row on which the text stands does not matter, so all rows are searched.
        for (int row = 1; row <= kRows; ++row)
            attributeScreen = attributeScreen || test::trimmedRow(host.shown, row).find("(Enter) = Accept") != std::string::npos;
        EXPECT_TRUE(attributeScreen) << "the run plays on";
        // Keys were pressed on the attribute screen, which would normally keep the character from
        // the first one on. After the choice to play on, the store must be handed nothing.
        EXPECT_TRUE(store.handed.empty());
    }
    {
        MemoryStore store;
        store.folderProblem = "the folder /x cannot be written (Disk full)";
        LineReportHost host;
        host.answers.push_back("\x1b");
        Console console(host);
        RunOutcome outcome;
        // No keys are typed for this host, so a run that went on would end in ScriptEnded.
        // Returning the status shows that it stopped at the question.
        EXPECT_EQ(runProgram(console, 1000, &outcome, KeepingOptions{&store}), kCannotKeepStatus);
        EXPECT_EQ(host.reports.at(0), told);
        EXPECT_EQ(outcome.note, "stopped: characters cannot be kept in this run: the folder /x cannot be written (Disk full)");
        EXPECT_TRUE(store.handed.empty());
    }
    {
        // Going straight on asks the same.
        MemoryStore store;
        store.folderProblem = "the folder /x cannot be written (Disk full)";
        LineReportHost host;
        host.answers.push_back("\x1b");
        Console console(host);
        RunOutcome outcome;
        // The store's problem comes before the search for a kept character: the outcome carries
        // the stop and not the message that none was begun here.
        EXPECT_EQ(runProgram(console, 1000, &outcome, KeepingOptions{&store, true}), kCannotKeepStatus);
        EXPECT_EQ(host.reports.at(0), told);
        EXPECT_EQ(outcome.note.substr(0, 8), "stopped:");
    }
}

// The example data in a folder of the test's own, and a run over it.
struct KeepingRun {
    // `dir` comes before `ready`, whose initialiser copies the example files into it. A test must
    // look at `ready` first and skip when it is false.
    test::TempDir dir;
    MemoryStore store;
    MemoryHost host;
    bool ready = test::copyExamples(dir);
    // Each call makes a new console over the same host and store, so calling it twice acts as two
    // runs of the program, the second one finding what the first kept.
    int run(bool straightOn = false) {
        Console console(host);
        return runProgram(console, 1000, nullptr, KeepingOptions{&store, straightOn});
    }
};

TEST(Keeping, FromTheFirstKeyToEscOrTheSave) {
    KeepingRun nothingYet;
    if (!nothingYet.ready) GTEST_SKIP() << "ASHCOMB_SOURCE_DIR is not set";
    EXPECT_THROW(nothingYet.run(), ScriptEnded);
    EXPECT_TRUE(nothingYet.store.handed.empty()) << "nothing is kept before the first key";

    KeepingRun esc;
    esc.host.extendedKey(scan::down);
    // The script ends without Esc or a save, so the run stops halfway and its record must remain.
    EXPECT_THROW(esc.run(), ScriptEnded);
    ASSERT_EQ(esc.store.handed.size(), 1u);
    EXPECT_EQ(esc.store.records.size(), 1u);
    esc.host.key(27);
    // Going straight on skips the question, so the Esc reaches the continued character's screen.
    // At the question it would only have meant a new character, and the record would have stayed.
    EXPECT_EQ(esc.run(true), 0);
    EXPECT_TRUE(esc.store.records.empty()) << "Esc leaves nothing kept";

    KeepingRun saved;
    saved.host.key(13);
    saved.host.type("y x1x");           // accept, the chart, the first career and its points
    saved.host.key(13);                  // accept the character: no skills, so
    saved.host.type("yJo\rjo.txt\r");   // "Y" to the points left, a name and a file
    EXPECT_EQ(saved.run(), 0);
    EXPECT_TRUE(saved.store.records.empty()) << "a save leaves nothing kept";
    // The record is dropped once, by the save, and the end of the run does not drop it again.
    EXPECT_EQ(saved.store.drops, 1);
    EXPECT_FALSE(saved.dir.read("jo.txt").empty());
}

TEST(Keeping, ACutOffRunKeepsItsCharacterBesideTheRescueSheet) {
    KeepingRun cut;
    if (!cut.ready) GTEST_SKIP() << "ASHCOMB_SOURCE_DIR is not set";
    struct CutOffHost : MemoryHost {
        std::string nextKey(bool wait) override {
            // Only a waiting call with no keys left ends the terminal, so the scripted keys are
            // used up first and a mere look for a key does not throw. 128 plus the signal number
            // is the shell's usual status for a program ended by a signal.
            if (keys.empty() && wait) throw TerminalEnded{128 + SIGHUP};
            return MemoryHost::nextKey(wait);
        }
    } host;
    host.key(13);
    host.type("yx1x");
    Console console(host);
    RunOutcome outcome;
    EXPECT_THROW(runProgram(console, 1000, &outcome, KeepingOptions{&cut.store}), TerminalEnded);
    // The outcome is filled through its pointer before the exception leaves runProgram, so it can
    // still be read here.
    EXPECT_FALSE(outcome.rescueFile.empty());
    ASSERT_EQ(cut.store.records.size(), 1u);
    KeptReading reading = readKeptRecord(cut.store.records.begin()->second);
    ASSERT_TRUE(reading.record);
    // The kept state is the screen the keys had reached, so a later run can continue from there.
    EXPECT_EQ(reading.record->state, State::skillScreen);
}

// A record kept by a real run on the example data, forged: Carpentry at
// level 5 for the 2 points of its level 0, every other line as it was and
// the end line made to fit. No run can build it, so it is set aside.
TEST(Keeping, ARecordForgedWithALevelItsPointsDoNotPayForIsSetAside) {
    KeepingRun run;
    if (!run.ready) GTEST_SKIP() << "ASHCOMB_SOURCE_DIR is not set";
    run.host.key(13);
    run.host.type("y x1xM2\r");  // accept, the chart, the first career, Carpentry added
    EXPECT_THROW(run.run(), ScriptEnded);
    ASSERT_EQ(run.store.records.size(), 1u);
    const std::string id = run.store.records.begin()->first;
    const std::string real = run.store.records.begin()->second;
    // The newline in front ties the match to the start of a line, and the space after "slot" keeps
    // the "slots" line from matching.
    const size_t at = real.find("\nslot ");
    ASSERT_NE(at, std::string::npos);
    // Takes the line without either newline. With `at` at 100 and the next newline at 140, it is
    // the 39 characters from 101 to 139.
    const std::string slot = real.substr(at + 1, real.find('\n', at + 1) - at - 1);
    // The two numbers before the name are the points, 2, and the level, 0. In the matched text the
    // level is the character at offset 3, which is the one changed below.
    const size_t level = slot.find(" 2 0 Carpentry ");
    ASSERT_NE(level, std::string::npos) << slot;
    std::string forged = slot;
    forged[level + 3] = '5';
    run.store.records[id] = withLine(real, "slot ", forged);
    ASSERT_TRUE(readKeptRecord(run.store.records[id]).record) << "it reads back: only the rules refuse it";

    run.store.own.clear();
    // The script has no keys left, so the run ends while the note waits for one, and the note can
    // still be read on the grid.
    EXPECT_THROW(run.run(), ScriptEnded);  // at the note's key
    EXPECT_EQ(run.store.setAsideIds, std::vector<std::string>{id});
    EXPECT_EQ(test::trimmedRow(run.host.shown, 1), "A kept character was set aside as /kept/" + id + ".bad:");
    EXPECT_EQ(test::trimmedRow(run.host.shown, 2), "  it holds points that are not the cost of the skill's level.");

    // The record as the run kept it passes the same checks.
    const KeptReading asKept = readKeptRecord(real);
    ASSERT_TRUE(asKept.record);
    EXPECT_EQ(keptRecordProblem(*asKept.record, loadSkillTable(), loadUsableCareerTable()), "");
}

TEST(KeptList, EveryKeptCharacterWithItsFolder) {
    OfferFixture f;
    f.add("a", 1766745000, "Bo");
    // This record is from another folder and has a terminal control sequence in its path. The list
    // covers every folder, unlike the offer, and must print the escape byte as visible text so
    // that it cannot act on the terminal.
    f.add("b", 1766745600, "", [](KeptRecord& r) { r.folder = "/srv/x\x1b[2J"; });
    f.store.inUse.insert("b");
    f.store.records["c"] = "junk";
    // Readable records come newest first, so "b" stands before "a", and the one that does not read
    // back follows with its path and the reason.
    EXPECT_EQ(keptList(f.store),
              shownTime(1766745600) + "  no name yet, on the skill screen, begun in /srv/x\\x1b[2J (open in another program)\n" +
                  shownTime(1766745000) + "  Bo, on the file name prompt, begun in " + kHere + "\n" +
                  "/kept/c: does not read back: it is not a kept character of this program\n");
    MemoryStore empty;
    EXPECT_EQ(keptList(empty), "No character is kept.\n");
    // A folder that cannot be written says so, and still lists what it holds.
    f.store.folderProblem = "the folder /x cannot be written (Disk full)";
    // Only "a" is left, to show that the problem line is put in front of the list and does not
    // replace it.
    f.store.records.erase("b");
    f.store.records.erase("c");
    EXPECT_EQ(keptList(f.store), "No character can be kept: the folder /x cannot be written (Disk full).\n" +
                                     shownTime(1766745000) + "  Bo, on the file name prompt, begun in " + kHere + "\n");
    empty.folderProblem = f.store.folderProblem;
    // With a problem and no records, the problem line stands alone, without the sentence that no
    // character is kept.
    EXPECT_EQ(keptList(empty), "No character can be kept: the folder /x cannot be written (Disk full).\n");
}

}  // namespace
}  // namespace ashcomb
