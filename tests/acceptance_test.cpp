// The acceptance checks: unmet prerequisites first, then the question about
// unspent points.
#include "sheet_fixture.h"

namespace ashcomb {
namespace {

using test::SheetGame;
using test::trimmedRow;

// Text put after the indent starts in column 15: a line of 45 characters ends in column 14 + 45 =
// 59, which is where the colour ranges below get their last columns.
const std::string kIndent(14, ' ');
const Tone kClick{10000, 0.1};

// Two skills are set up: one without a prerequisite and one that needs it. The second is
// repeatable, for the test that gives it two slots.
struct Checks : SheetGame {
    int base = 0, advanced = 0;
    Checks() {
        base = addRecord({.code = "E1", .name = "Electronics", .first = "INT"});
        advanced = addRecord({.code = "E2", .name = "Computer Technician", .first = "INT", .prereq1 = "E1",
                              .repeatable = 'y'});
    }
    // Empties every pool, so that the question about unspent points cannot come up and only the
    // prerequisites decide the outcome.
    void spendAll() { ch.pointsLeft.fill(0); }
    // Queues the keys before the checks start. ended comes back false when they still want a key
    // after the last one queued; the message then stays on the grid to be examined, and the
    // returned state means nothing.
    State run(const std::string& keys, bool& ended) {
        host().type(keys);
        State next{};
        ended = test::runsToEnd(runAcceptanceChecks, *this, next);
        return next;
    }
};

TEST(Acceptance, NothingUnmetAndEverythingSpentGoesStraightToTheSheet) {
    Checks c;
    c.addSlot(c.base);
    c.addSlot(c.advanced);
    c.spendAll();
    bool ended;
    EXPECT_EQ(c.run("", ended), State::save);
    EXPECT_TRUE(ended);
    // A key press would have left a click, so silence shows that none was read.
    EXPECT_TRUE(c.host().tones.empty());
}

TEST(Acceptance, NoSlotsAsksAboutTheWholeBudget) {
    Checks c;  // the Soldier's 30 points
    bool ended;
    c.run("", ended);
    EXPECT_FALSE(ended);
    const Grid& g = c.grid();
    EXPECT_EQ(trimmedRow(g, 10), kIndent + "You still have 30 skill-points which have not");
    EXPECT_EQ(trimmedRow(g, 11), kIndent + "been allocated to skills. Do you really want to");
    EXPECT_EQ(trimmedRow(g, 12), kIndent + "accept the character without first distributing");
    EXPECT_EQ(trimmedRow(g, 13), kIndent + "these points?  (Y/N)");
    for (int r : {1, 9, 14, 24}) EXPECT_EQ(trimmedRow(g, r), "") << r;
    test::expectColour(g, 10, 1, 59, 11, 0);
    // The cursor is left at the start of the row below the question, not behind its text.
    EXPECT_EQ(c.host().cursor.row, 14);
    EXPECT_EQ(c.host().cursor.col, 1);
}

TEST(Acceptance, UnspentPointsQuestionKeys) {
    struct Case {
        // The last case puts ignored keys before the y. Its literal is split after \x1b because a
        // hex escape runs on through hex digits and would swallow the a and the 1.
        const char* keys;
        State next;
    } cases[] = {
        {"y", State::save}, {"Y", State::save}, {"n", State::skillScreen}, {"N", State::skillScreen},
        {"\r\x1b" "a1 y", State::save},
    };
    for (const Case& k : cases) {
        Checks c;
        c.addSlot(c.base);
        // The question gives the sum over the pools: 5 + 2 = 7.
        c.ch.pointsLeft = {0, 0, 0, 0, 5, 0, 0, 2};
        bool ended;
        EXPECT_EQ(c.run(k.keys, ended), k.next) << k.keys;
        EXPECT_TRUE(ended) << k.keys;
        EXPECT_EQ(trimmedRow(c.grid(), 10), kIndent + "You still have 7 skill-points which have not");
    }

    Checks c;  // ignored keys draw nothing and make only readKey's sounds
    c.ch.pointsLeft = {0, 0, 0, 0, 5, 0, 0, 2};
    bool ended;
    c.run("", ended);
    Grid question = c.grid();
    Checks d;
    d.ch.pointsLeft = {0, 0, 0, 0, 5, 0, 0, 2};
    d.host().key(13);
    d.host().key(27);
    d.host().extendedKey(scan::up);
    // An extended key whose scan code equals the letter's code must not pass for a typed y.
    d.host().extendedKey('y');
    d.run("x", ended);
    EXPECT_FALSE(ended);
    EXPECT_EQ(d.grid(), question);
    EXPECT_EQ(d.host().tones.size(), 5u + 10u);
    EXPECT_EQ(d.host().tones.front(), kClick);
}

TEST(Acceptance, OneUnmetPrerequisite) {
    Checks c;
    c.addSlot(c.advanced);
    c.spendAll();
    bool ended;
    c.run("", ended);
    EXPECT_FALSE(ended);
    const Grid& g = c.grid();
    EXPECT_EQ(trimmedRow(g, 10), kIndent + "It seems that 1 of your skills demands a");
    EXPECT_EQ(trimmedRow(g, 11), kIndent + "prerequisite which has not been met.");
    EXPECT_EQ(trimmedRow(g, 12), "");
    EXPECT_EQ(trimmedRow(g, 13), kIndent + "You need to go back and amend the character");
    EXPECT_EQ(trimmedRow(g, 14), kIndent + "so that all of the skill choices are legal.");
    EXPECT_EQ(trimmedRow(g, 15), "");
    EXPECT_EQ(trimmedRow(g, 16), "");
    EXPECT_EQ(trimmedRow(g, 17), kIndent + "Hit any key to continue");
    EXPECT_EQ(trimmedRow(g, 18), "");
    test::expectColour(g, 10, 1, 54, 11, 0);
    test::expectColour(g, 14, 15, 57, 11, 0);
    test::expectColour(g, 17, 1, 37, 14, 0);

    Checks any;  // any key goes back, Esc included
    any.addSlot(any.advanced);
    // Points are unspent here, yet one key, with its single click, leads back to the skill screen:
    // the question does not follow the message.
    EXPECT_EQ(any.run("\x1b", ended), State::skillScreen);
    EXPECT_TRUE(ended);
    EXPECT_EQ(any.host().tones, std::vector<Tone>{kClick});
}

TEST(Acceptance, TwoUnmetArePluralAndComeBeforeTheQuestion) {
    Checks c;
    // The count goes by slots, not by different skills, so one record in two slots makes 2.
    c.addSlot(c.advanced);  // the same skill twice, both lacking Electronics
    c.addSlot(c.advanced);
    bool ended;
    c.run("", ended);  // points are left, but the question is not asked
    const Grid& g = c.grid();
    EXPECT_EQ(trimmedRow(g, 10), kIndent + "It seems that 2 of your skills demand");
    EXPECT_EQ(trimmedRow(g, 11), kIndent + "prerequisites which have not been met.");
    EXPECT_EQ(trimmedRow(g, 17), kIndent + "Hit any key to continue");

    Checks y;  // "y" is just any key here
    y.addSlot(y.advanced);
    y.addSlot(y.advanced);
    // Had the question been reached, y would have given State::save.
    EXPECT_EQ(y.run("y", ended), State::skillScreen);
}

TEST(Acceptance, TheOptionalRuleCounts) {
    Checks c;
    // Both halves use the same slots, 1 for the prerequisite and 2 for the skill that needs it;
    // only optionalRule differs. With it set to Y, having the prerequisite at 1 against 2 no
    // longer suffices.
    c.addSlot(c.base, 1);
    c.addSlot(c.advanced, 2);
    c.spendAll();
    bool ended;
    EXPECT_EQ(c.run("", ended), State::save);
    Checks d;
    d.addSlot(d.base, 1);
    d.addSlot(d.advanced, 2);
    d.spendAll();
    d.ch.optionalRule = 'Y';
    d.run("", ended);
    EXPECT_FALSE(ended);
    EXPECT_EQ(trimmedRow(d.grid(), 10), kIndent + "It seems that 1 of your skills demands a");
}

TEST(Acceptance, ColoursOfTheClear) {
    struct Case {
        int fg, bg;        // the skill screen's colours when Enter was pressed
        // A background above 7 loses its high bit, 12 - 8 = 4, without causing blinking. A
        // foreground from 16 up blinks in the colour less 16, so 16 becomes blinking 0.
        int clearFg, clearBg;
        bool blink;
    } cases[] = {{15, 0, 15, 0, false}, {0, 12, 0, 4, false}, {16, 12, 0, 4, true}};
    for (const Case& k : cases) {
        Checks c;
        c.addSlot(c.advanced);
        // Set before the run, since the clear takes over whatever colours are current.
        c.m.console.setColor(k.fg, k.bg);
        bool ended;
        c.run("", ended);
        const Grid& g = c.grid();
        test::expectColour(g, 1, 1, 80, k.clearFg, k.clearBg, k.blink);
        test::expectColour(g, 10, 1, 54, 11, 0);  // black cells under the text
        test::expectColour(g, 10, 55, 80, k.clearFg, k.clearBg, k.blink);
        test::expectColour(g, 12, 1, 80, k.clearFg, k.clearBg, k.blink);
        test::expectColour(g, 24, 1, 80, k.clearFg, k.clearBg, k.blink);

        Checks q;  // the question, likewise
        q.m.console.setColor(k.fg, k.bg);
        q.run("", ended);
        // The last line has 20 characters, so its text cells end at 14 + 20 = 34 and the cleared
        // colours show from column 35.
        test::expectColour(q.grid(), 13, 1, 34, 11, 0);
        test::expectColour(q.grid(), 13, 35, 80, k.clearFg, k.clearBg, k.blink);
    }
}

}  // namespace
}  // namespace ashcomb
