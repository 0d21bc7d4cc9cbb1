// The kept record as text: what is written reads back the same, a record cut
// anywhere never reads back, and a record whose values the data files or
// the rules do not allow is refused with the reason.
#include <filesystem>
#include <fstream>
#include <functional>

#include "kept_fixture.h"

namespace ashcomb {
namespace {

using test::fixtureTable;
using test::skillScreenRecord;
using test::testerCareers;
using test::withLine;

// Why the record cannot be continued on the fixture tables, or "".
std::string problemOf(const std::string& bytes) {
    // Reading comes first and the rules second, so a reason may come from either step. The rules
    // are checked only on a record that was read, as there is none to check otherwise.
    KeptReading reading = readKeptRecord(bytes);
    if (!reading.record) return reading.problem;
    return keptRecordProblem(*reading.record, fixtureTable(), testerCareers());
}

TEST(KeptRecord, WhatIsWrittenReadsBackTheSame) {
    KeptRecord fresh;  // at the first roll: nothing rolled yet
    fresh.folder = "/";
    // The identity of an empty file: size 0 and the FNV starting value, which is the hash of no
    // bytes at all.
    fresh.skillsFile = fresh.careersFile = DataIdentity{0, kFnvOffset};
    KeptRecord prompt = skillScreenRecord();
    prompt.state = State::fileNamePrompt;
    // The name holds a percent sign followed by two digits. If the sign were not escaped in its
    // turn, the name would read back with a space in place of "%20".
    prompt.characterName = "Ad\x82 %20 \xe9";  // CP437 codes as typed
    // Empty lists have to survive as well, so both the presses and the console's pending keys are
    // cleared in this record.
    prompt.presses.clear();
    prompt.console.pending.clear();
    KeptRecord many = skillScreenRecord();
    // An extended key is code 0 and a second byte. The zero is built with a count because a string
    // made from a literal would stop at it.
    many.presses.assign(3000, std::string(1, '\0') + "\x4d");  // a held arrow key
    many.presses.push_back("x");

    for (const KeptRecord* r : {&fresh, &prompt, &many}) {
        const std::string bytes = writeKeptRecord(*r);
        SCOPED_TRACE(bytes.substr(0, 200));
        KeptReading reading = readKeptRecord(bytes);
        ASSERT_TRUE(reading.record) << reading.problem;
        const KeptRecord& back = *reading.record;
        // Writing the read record again must give the same bytes. That covers each value the text
        // holds, including those not compared one by one below, which are there to name the value
        // that went wrong.
        EXPECT_EQ(writeKeptRecord(back), bytes);
        EXPECT_EQ(back.folder, r->folder);
        EXPECT_EQ(back.state, r->state);
        EXPECT_EQ(back.characterName, r->characterName);
        EXPECT_EQ(back.random, r->random);
        EXPECT_EQ(back.skillsFile, r->skillsFile);
        EXPECT_EQ(back.console, r->console);
        EXPECT_EQ(back.presses, r->presses);
        EXPECT_EQ(back.character.skillSlots[1].slotText, r->character.skillSlots[1].slotText);
        EXPECT_EQ(back.character.pointsLeft, r->character.pointsLeft);
        EXPECT_EQ(back.careerRow, r->careerRow);
    }
    // A held key is one item, and a whole screen stays small.
    EXPECT_LT(writeKeptRecord(many).size(), writeKeptRecord(skillScreenRecord()).size() + 20);
    // A whole screen of 80-cell rows stays far below the 64 KB limit because repeated cells are
    // written as a count, as in "row 0e*80".
    EXPECT_LT(writeKeptRecord(skillScreenRecord()).size(), 2500u);
    // The unchanged record passes both steps. The bad records below are made from it, so their
    // refusals come from what was changed.
    EXPECT_EQ(problemOf(writeKeptRecord(skillScreenRecord())), "");
}

TEST(KeptRecord, ARecordCutAnywhereNeverReadsBack) {
    const std::string bytes = writeKeptRecord(skillScreenRecord());
    // The cuts run from nothing at all to all but the last byte, so the loss of one final
    // character is caught too.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        KeptReading reading = readKeptRecord(std::string_view(bytes).substr(0, cut));
        ASSERT_FALSE(reading.record) << "cut at " << cut;
        // A refusal must always say why, since the reason is shown to the player in a note.
        ASSERT_FALSE(reading.problem.empty());
    }
    // The same bytes uncut do read back, so the refusals above are due to the cuts.
    EXPECT_TRUE(readKeptRecord(bytes).record);
}

TEST(KeptRecord, EachBadRecordIsRefusedWithItsReason) {
    const std::string good = writeKeptRecord(skillScreenRecord());
    struct Case {
        std::string what;
        std::function<std::string()> bytes;
        std::string reason;
    };
    // Returns a function that replaces the line starting with `start`. The inner lambda copies
    // what it uses, because both parameters are gone by the time it is called.
    auto line = [&](std::string start, std::string text) { return [=] { return withLine(good, start, text); }; };
    // Changes the ratings and their sum together, so that only the rule under test is broken: 71
    // and four times 50 make 271, and 44 and four times 50 make 244. The sixth, derived value is
    // given to match in both cases.
    auto ratings = [&](std::string values, int used) {
        return [=] { return withLine(withLine(good, "ratings ", "ratings " + values), "pointsUsed ", "pointsUsed " + std::to_string(used)); };
    };
    // withLine makes the end line fit again, so those cases get past the check for changes and
    // reach their own. The changed byte is written in directly, without that, to meet the check
    // itself. A slot line holds the skill's number, its points, its level and a name padded to 24
    // characters, which is why the trailing spaces matter.
    const Case cases[] = {
        {"another program's file", [] { return std::string("[Desktop Entry]\nName=x\n"); }, "not a kept character of this program"},
        {"an empty file", [] { return std::string(); }, "not a kept character of this program"},
        {"another version", [&] { return "ashcomb kept character 2" + good.substr(good.find('\n')); }, "another version"},
        {"a changed byte", [&] { std::string b = good; b[b.find("careerIndex 1")] = 'x'; return b; }, "was changed"},
        {"bytes after the end", [&] { return good + "\n"; }, "cut short"},
        {"too large", [&] { return withLine(good, "presses", "presses " + std::string(70000, '4')); }, "larger than 64 KB"},
        {"an unknown screen", line("state ", "state exitScreen"), "unknown screen"},
        {"a rating of the wrong form", line("ratings ", "ratings 50 50 +50 50 50 50 50"), "malformed number"},
        {"a rating above any reachable", line("ratings ", "ratings 50 50 50 50 5000000 50 50"), "out of range"},
        {"a roll out of range", line("rolls ", "rolls 45 50 50 50 80"), "rolls out of range"},
        {"a rating above 70 by the rules", ratings("71 50 50 50 50 61 50", 271), "rules do not allow"},
        {"a rating below its roll", ratings("44 50 50 50 50 47 50", 244), "rules do not allow"},
        {"points used that are not the sum", line("pointsUsed ", "pointsUsed 251"), "sum of the ratings"},
        {"derived ratings", line("ratings ", "ratings 50 50 50 50 50 49 50"), "derived ratings"},
        {"a free choice of neither", line("freeChoice ", "freeChoice y"), "neither N nor Y"},
        {"a career the files lack", line("careerIndex ", "careerIndex 3"), "a career the data files do not have"},
        {"a budget not the career's", line("startingBudget ", "startingBudget 11 10 10 10 10 10 10"), "budget"},
        {"points left above the budget", line("pointsLeft ", "pointsLeft 11 10 10 10 8 10 10"), "above the budget"},
        {"points that do not add up", line("pointsLeft ", "pointsLeft 8 10 10 10 9 10 11"), "do not add up"},
        {"a skill the files lack", line("slot 20 ", "slot 26 2 1 Welding                 "), "skill the data files do not have"},
        {"skills out of order", line("slot 20 ", "slot 1 2 1 Pistol                  "), "out of order"},
        {"a level above the skill's highest", line("slot 20 ", "slot 17 2 4 Riding                  "), "above the skill's highest"},
        {"a level above 5", line("slot 20 ", "slot 20 2 6 Welding                 "), "out of range"},
        {"a level its points do not pay for", line("slot 20 ", "slot 20 2 5 Welding                 "),
         "points that are not the cost of the skill's level"},
        {"a language of five points", [&] { return withLine(withLine(good, "slot 12 ", "slot 19 5 0 Language                "), "pointsLeft ", "pointsLeft 8 10 10 10 10 5 10"); },
         "points that are not the cost of the skill's level"},
        {"a category that paid for no skill of its own", line("pointsLeft ", "pointsLeft 7 10 10 10 10 10 10"),
         "points spent that no skill holds"},
        {"a cursor past the entry bar", line("skillScreen ", "skillScreen 4 0 0"), "cursor out of range"},
        {"a slot text too short", line("slot 20 ", "slot 20 2 1 Welding"), "not 24 characters"},
        {"a slot text not the skill's", line("slot 20 ", "slot 20 2 1 Forging                 "), "not its name"},
        {"more slots than lines", line("slots ", "slots 3"), "no line in its place for slot"},
        {"more than 30 slots", line("slots ", "slots 31"), "out of range"},
        {"a cursor off the screen", line("cursor ", "cursor 26 1 0 0"), "off the screen"},
        {"a row end not at column 80", line("cursor ", "cursor 3 79 1 0"), "off the screen"},
        {"a background out of range", line("colours ", "colours 28 8"), "background colour out of range"},
        {"a row of 79 cells", line("row 0e", "row 0e*79"), "not 80 cells"},
        {"a row with a control byte", line("row 0e", "row 0e*80 \x1b[2J"), "malformed text"},
        {"a row with a torn escape", line("row 0e", "row 0e*80 %4"), "malformed text"},
        {"a press of no form", line("presses ", "presses 4d zzz"), "malformed key press"},
        {"a press of code 0 alone", line("presses ", "presses 00"), "malformed key press"},
        {"a press repeated past any record", line("presses ", "presses 4d*99999999"), "out of range"},
        {"a name with a control code", line("name", "name %1b[2J"), "control codes"},
        {"a name before its prompt", [&] { return withLine(withLine(good, "name", "name Jo"), "state ", "state skillScreen"); },
         "before the name prompt"},
        {"a detail asked of a plain skill", line("skillScreen ", "skillScreen 2 0 2"), "takes none"},
        {"a relative folder", line("folder ", "folder games"), "absolute path"},
    };
    for (const Case& c : cases) {
        // The reason is looked for anywhere in the text, so the words around it may change. A
        // record wrongly accepted gives an empty text, in which no reason is found, and so fails
        // here as well.
        const std::string problem = problemOf(c.bytes());
        EXPECT_NE(problem.find(c.reason), std::string::npos) << c.what << ": " << problem;
    }
}

// The records real runs kept on the example data (the fuzzer's seeds, one
// on each screen, skills raised and lowered among them) pass every check:
// nothing a run can build is refused.
TEST(KeptRecord, RecordsOfRealRunsPassTheChecks) {
    if (test::examplesDir().empty()) GTEST_SKIP() << "ASHCOMB_SOURCE_DIR is not set";
    // The tables are loaded by full path from the examples, so the test does not depend on the
    // current folder. They must be the files the seeds were made on, or the identities and rules
    // would not fit.
    const SkillTable skills = loadSkillTable((test::examplesDir() / "skills.dat").string());
    const CareerTable careers = loadUsableCareerTable((test::examplesDir() / "careers.dat").string());
    int seen = 0;
    for (const auto& e : std::filesystem::directory_iterator(test::sourceDir() / "fuzz" / "seeds-fuzz_kept")) {
        SCOPED_TRACE(e.path().filename().string());
        // Binary mode keeps the line ends as they are. A translated newline would change the bytes
        // that the end line vouches for.
        std::ifstream in(e.path(), std::ios::binary);
        // The inner parentheses keep this from being read as a function declaration, and the empty
        // braces give the iterator that marks the end of the stream.
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        KeptReading reading = readKeptRecord(bytes);
        ASSERT_TRUE(reading.record) << reading.problem;
        EXPECT_EQ(keptRecordProblem(*reading.record, skills, careers), "");
        ++seen;
    }
    // Without a lower bound, an empty or half-filled folder would pass with nothing checked. More
    // seeds may be added freely, but removing some can fail here.
    EXPECT_GE(seen, 14);
}

TEST(KeptRecord, ScreensAreNamedForPeople) {
    // The names begin in lower case and carry their article because they are set inside sentences,
    // as in "Jo, on the file name prompt" in the offer and the list.
    EXPECT_EQ(screenName(State::roll), "the attribute screen");
    EXPECT_EQ(screenName(State::skillScreen), "the skill screen");
    EXPECT_EQ(screenName(State::fileNamePrompt), "the file name prompt");
}

}  // namespace
}  // namespace ashcomb
