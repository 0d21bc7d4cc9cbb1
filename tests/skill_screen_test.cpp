// The skill screen's layout, its key dispatch and the cursor.
#include <utility>
#include <vector>

#include "screens/skill_draw.h"
#include "skill_fixture.h"

namespace ashcomb {
namespace {

namespace rec = test::rec;
using test::expectColour;
using test::SkillScreenRun;
using test::text24;
using test::textAt;

constexpr int kRed = 12 % 8;  // background 12 is shown as 4

// An 80-column row with texts placed at their columns.
std::string layout(std::vector<std::pair<int, std::string>> items) {
    // Starting from 80 blanks, texts replace characters in place, so the row keeps its width as
    // long as no text runs past column 80. Later items overwrite earlier ones, which is how the
    // crossing at column 39 is laid over a rule of 77 characters.
    std::string s(80, ' ');
    for (auto& [col, text] : items) s.replace(static_cast<size_t>(col - 1), text.size(), text);
    return s;
}

// Makes a one-character string from a character code, for the line and arrow characters that can't
// be typed directly in a literal.
std::string ch(int code) { return std::string(1, static_cast<char>(code)); }

// __builtin_LINE as a default argument takes the line of the call, so a failure points to the test
// and not to this helper.
void expectCurrentColours(const SkillScreenRun& t, int fg, int bg, int line = __builtin_LINE()) {
    EXPECT_EQ(t.m.console.foreground(), fg) << "from line " << line;
    EXPECT_EQ(t.m.console.background(), bg) << "from line " << line;
}

TEST(SkillScreenLayout, EmptyScreen) {
    SkillScreenRun t;
    // No value means that the screen was still waiting for a key and hadn't chosen a next state.
    EXPECT_EQ(t.run(), std::nullopt);
    const Grid& g = t.grid();

    EXPECT_EQ(t.row(1), layout({{1, "#    Skill"}, {31, "Lvl"}, {35, "Pts"}, {39, ch(179)}, {41, "#    Skill"},
                                {71, "Lvl"}, {75, "Pts"}}));
    expectColour(g, 1, 1, 37, 14, 0);
    expectColour(g, 1, 38, 39, 11, 0);
    expectColour(g, 1, 40, 80, 14, 0);

    const std::string rule(77, static_cast<char>(196));
    EXPECT_EQ(t.row(2), layout({{1, rule}, {39, ch(197)}}));
    expectColour(g, 2, 1, 77, 11, 0);
    // Fifteen slot rows. With no skills they hold nothing but the divider, since the entry bar is
    // blank text and shows by its colour alone.
    for (int r = 3; r <= 17; ++r) {
        std::string expected = layout({{39, ch(179)}});
        EXPECT_EQ(t.row(r), expected) << "row " << r;
        expectColour(g, r, 39, 39, 11, 0);
    }
    EXPECT_EQ(t.row(18), layout({{1, rule}, {39, ch(193)}}));
    expectColour(g, 18, 1, 77, 11, 0);

    EXPECT_EQ(t.row(19), layout({{1, "(" + ch(27) + ch(26) + ") = -/+ Levels"}, {21, "(" + ch(18) + ") = Move"},
                                 {41, "(V)iew Skill List"}, {61, "(H)elp"}}));
    EXPECT_EQ(t.row(20), layout({{1, "(C)ombat = 10 "}, {21, "(E)ducation = 10 "}, {41, "(G)eneral = 10 "},
                                 {61, "Spare = 10 "}}));
    // The total counts Spare along with the six named categories, 7 x 10 = 70.
    EXPECT_EQ(t.row(21), layout({{1, "(L)anguage = 10 "}, {21, "(M)echanical = 10 "}, {41, "(S)pecialty = 10 "},
                                 {61, "Total = 70 "}}));
    EXPECT_EQ(t.row(22), layout({{1, "(O)ptional Rule = N"}, {23, "(Enter) = Accept Character"},
                                 {52, "(Esc) = Exit Program"}}));
    for (int r = 19; r <= 22; ++r) expectColour(g, r, 1, 80, 14, 0);
    EXPECT_EQ(t.row(23), std::string(80, ' '));
    EXPECT_EQ(t.row(24), std::string(80, ' '));

    // The entry bar at slot 1, then white on black while waiting.
    expectColour(g, 3, 1, 37, 0, kRed);
    // The bar ends at column 37. The gap before the divider must keep the colour of the cleared
    // screen.
    expectColour(g, 3, 38, 38, 14, 0);
    EXPECT_EQ(t.game.skillScreen.cursorSlot, 1);
    expectCurrentColours(t, 15, 0);
}

TEST(SkillScreenLayout, LegendFiguresAndTotal) {
    SkillScreenRun t;
    // Categories 1 to 6 hold their own index, so a legend entry that reads the wrong category
    // shows the wrong figure. Index 0 is not a category. The total is 1 + 2 + 3 + 4 + 5 + 6 + 12 =
    // 33.
    t.ch.pointsLeft = {0, 1, 2, 3, 4, 5, 6, 12};
    t.ch.optionalRule = 'Y';
    t.run();
    EXPECT_EQ(t.row(20), layout({{1, "(C)ombat = 2 "}, {21, "(E)ducation = 4 "}, {41, "(G)eneral = 5 "},
                                 {61, "Spare = 12 "}}));
    EXPECT_EQ(t.row(21), layout({{1, "(L)anguage = 6 "}, {21, "(M)echanical = 1 "}, {41, "(S)pecialty = 3 "},
                                 {61, "Total = 33 "}}));
    EXPECT_EQ(textAt(t.grid(), 22, 1, 19), "(O)ptional Rule = Y");
}

TEST(SkillScreenLayout, SlotPositions) {
    struct Case {
        int slot, row, col;
    } cases[] = {{1, 3, 1}, {2, 4, 1}, {15, 17, 1}, {16, 3, 41}, {17, 4, 41}, {30, 17, 41}, {31, 17, 41}};
    for (const Case& c : cases) {
        // Slots 1 to 15 fill the left column from row 3 and 16 to 30 the right column at column
        // 41, so slot 17 is on row 4. Slot 31, the entry position after a full list, is given slot
        // 30's place and not one outside the table.
        SlotPosition at = slotPosition(c.slot);
        EXPECT_EQ(at.row, c.row) << c.slot;
        EXPECT_EQ(at.col, c.col) << c.slot;
    }
}

TEST(SkillScreenLayout, ThirtySlotsAndNoEntryBar) {
    SkillScreenRun t;
    // Names numbered from 101 to 130 have equal length and differ in each slot, so a slot drawn in
    // the wrong place is noticed.
    for (int j = 1; j <= 30; ++j) t.setSlot(j, rec::G2, 0, 1, "Art: " + std::to_string(100 + j));
    t.ext(scan::down);
    t.run();
    const Grid& g = t.grid();
    struct Case {
        int slot, row, col;
    } cases[] = {{1, 3, 1}, {15, 17, 1}, {16, 3, 41}, {30, 17, 41}};
    for (const Case& c : cases) {
        EXPECT_EQ(textAt(g, c.row, c.col, c.col + 12), "G2   Art: " + std::to_string(100 + c.slot)) << c.slot;
    }
    // Slot 30 is highlighted instead of an entry bar, and Down keeps it there.
    EXPECT_EQ(t.game.skillScreen.cursorSlot, 30);
    expectColour(g, 17, 41, 77, 0, kRed);
    // Row 16 on the right is slot 29 and row 17 on the left is slot 15. Both must stay plain
    // beside the highlighted slot 30.
    expectColour(g, 16, 41, 77, 12, 0);
    expectColour(g, 17, 1, 37, 12, 0);
    // The current colours are those of the highlighted slot, not the 15 on 0 that goes with
    // waiting on an entry bar.
    expectCurrentColours(t, 0, kRed);
}

TEST(SkillScreenLayout, RowsAreThirtySevenColumnsForOneAndTwoDigitPoints) {
    SkillScreenRun t;
    t.setSlot(1, rec::C1, 3, 7);
    t.setSlot(2, rec::E1, 3, 12);
    t.setSlot(16, rec::G1, 5, 99);
    for (int j = 3; j <= 15; ++j) t.setSlot(j, rec::C2, 0, 1);  // order does not matter for drawing
    t.setSlot(17, rec::G2, 2, 10);
    t.setSlot(18, rec::G3, 1, 9);
    t.run();
    const Grid& g = t.grid();
    // The row is 5 + 24 + 1 + 3 + 4 = 37 columns, and column 38 stays blank. One-digit points get
    // an extra space in front to fill the same four columns as " 12 ".
    EXPECT_EQ(textAt(g, 3, 1, 38), "C1   " + text24("Pistol") + " " + " 3 " + " " + " 7 " + " ");
    EXPECT_EQ(textAt(g, 4, 1, 38), "E1   " + text24("Mathematics") + " " + " 3 " + " 12 " + " ");
    EXPECT_EQ(textAt(g, 3, 41, 78), "G1   " + text24("Swimming") + " " + " 5 " + " 99 " + " ");
    EXPECT_EQ(textAt(g, 4, 41, 78), "G2   " + text24("Art") + " " + " 2 " + " 10 " + " ");
    EXPECT_EQ(textAt(g, 5, 41, 78), "G3   " + text24(test::kName22) + " " + " 1 " + " " + " 9 " + " ");
    // Level digits stand in column 32, and the last digit of the points in column 36 whether there
    // are one or two.
    EXPECT_EQ(textAt(g, 3, 32, 32), "3");
    EXPECT_EQ(textAt(g, 3, 36, 36), "7");
    EXPECT_EQ(textAt(g, 4, 36, 36), "2");
    for (int r : {3, 4}) {
        expectColour(g, r, 1, 37, 12, 0);
        expectColour(g, r, 38, 38, 14, 0);  // left as the clear made it
    }
    expectColour(g, 3, 41, 77, 12, 0);
    expectColour(g, 3, 78, 80, 14, 0);
}

TEST(SkillScreenLayout, UnmetPrerequisiteBlinksPlainAndHighlighted) {
    SkillScreenRun t;
    t.setSlot(1, rec::C2, 0, 1);  // requires C1
    t.setSlot(2, rec::E1, 0, 2);
    t.run();
    expectColour(t.grid(), 3, 1, 37, 12, 0, true);
    expectColour(t.grid(), 4, 1, 37, 12, 0);

    SkillScreenRun u;
    u.setSlot(1, rec::C2, 0, 1);
    u.setSlot(2, rec::E1, 0, 2);
    // The entry bar is at slot 3, so two Ups reach the slot whose prerequisite is missing.
    u.ext(scan::up, 2);
    u.run();
    expectColour(u.grid(), 3, 1, 37, 0, kRed, true);
    // 16 is foreground 0 with blinking added, so the highlight keeps its colours and still shows
    // the unmet prerequisite.
    expectCurrentColours(u, 16, kRed);
}

TEST(SkillScreenLayout, OptionalRuleMakesALowPrerequisiteBlink) {
    for (char rule : {'N', 'Y'}) {
        SkillScreenRun t;
        t.ch.optionalRule = rule;
        t.setSlot(1, rec::E1, 1, 3);
        // E1 is held, so the plain check is satisfied with the rule off. With it on, level 2 over
        // a prerequisite at level 1 is unmet and the row blinks.
        t.setSlot(2, rec::E2, 2, 3);  // requires E1, at a higher level
        t.run();
        expectColour(t.grid(), 4, 1, 37, 12, 0, rule == 'Y');
    }
}

TEST(SkillScreenLayout, ClearMessageLineBlanksSeventyColumns) {
    test::MemoryConsole m;
    m.console.setColor(7, 0);
    m.console.moveCursor(23, 1);
    // The full row is filled in another colour first, so that both the text and the colour of the
    // last ten columns show whether the clear went too far.
    m.console.printText(std::string(80, 'X'));
    clearMessageLine(m.console);
    EXPECT_EQ(textAt(m.grid(), 23, 1, 70), std::string(70, ' '));
    EXPECT_EQ(textAt(m.grid(), 23, 71, 80), std::string(10, 'X'));
    expectColour(m.grid(), 23, 1, 70, 13, 0);
    expectColour(m.grid(), 23, 71, 80, 7, 0);
}

TEST(SkillScreenKeys, LeavingKeys) {
    // Letters are tried in both cases. Enter leads to the acceptance checks here because no
    // reference has been typed; after a reference it would enter the skill instead.
    struct Case {
        int code;
        State next;
    } cases[] = {{27, State::exitScreen},        {13, State::acceptanceChecks},  {'V', State::skillViewer},
                 {'v', State::skillViewer},      {'H', State::skillHelp},        {'h', State::skillHelp},
                 {'O', State::optionalRulePrompt}, {'o', State::optionalRulePrompt}};
    for (const Case& c : cases) {
        SkillScreenRun t;
        t.key(c.code);
        EXPECT_EQ(t.run(), c.next) << c.code;
    }
}

// On the PC the Up arrow's scan code is 72, which is also the character code of 'H'. The screen
// has to look at whether a key is extended before it looks at the number.
TEST(SkillScreenKeys, LetterHOpensHelpWhileUpMovesTheCursor) {
    SkillScreenRun t;
    t.setSlot(1, rec::C1, 0, 1);
    t.setSlot(2, rec::E1, 0, 2);
    t.ext(scan::up);
    EXPECT_EQ(t.run(), std::nullopt);
    EXPECT_EQ(t.game.skillScreen.cursorSlot, 2);
    expectColour(t.grid(), 4, 1, 37, 0, kRed);
    expectColour(t.grid(), 5, 1, 37, 12, 0);  // the entry bar is erased

    SkillScreenRun u;
    u.key('H');
    EXPECT_EQ(u.run(), State::skillHelp);
}

TEST(SkillScreenKeys, KeysOutsideTheTableChangeNothing) {
    // Both runs get the same slots and the same warning, so a difference between their grids can
    // come only from the keys under test.
    auto prepare = [](SkillScreenRun& t) {
        t.setSlot(1, rec::C1, 1, 2);
        t.setSlot(2, rec::E1, 0, 2);
        t.type("M9").enter();  // a warning on the message line
    };
    SkillScreenRun before;
    prepare(before);
    before.run();

    SkillScreenRun t;
    prepare(t);
    // The last four numbers are the character codes of V, h, Esc and Enter. Sent as extended keys
    // they must not act like those keys.
    for (int scanCode : {scan::home, scan::end, scan::del, scan::pageUp, scan::pageDown, scan::insert, scan::f1, scan::f10,
                         scan::f12, 86, 104, 27, 13})
        t.ext(scanCode);
    // These characters start no command and no reference. Backspace has nothing to delete here.
    t.type("1Kkx!,P").key(8).key(9);
    EXPECT_EQ(t.run(), std::nullopt);
    EXPECT_EQ(t.grid(), before.grid());
    // An ignored key doesn't clear the message line, unlike an arrow key, so the warning is still
    // there.
    EXPECT_EQ(t.message(), "Warning: An invalid skill # was detected.");
    EXPECT_EQ(t.ch.slotCount, 2);
    EXPECT_EQ(t.ch.pointsLeft, before.ch.pointsLeft);
    EXPECT_EQ(t.game.skillScreen.cursorSlot, 3);
    expectCurrentColours(t, 15, 0);
}

TEST(SkillScreenCursor, BoundsWithNoSlots) {
    SkillScreenRun t;
    // With no skills the entry bar at slot 1 is both the top and the bottom, so neither arrow can
    // move it.
    t.ext(scan::up).ext(scan::down);
    t.run();
    EXPECT_EQ(t.game.skillScreen.cursorSlot, 1);
    expectColour(t.grid(), 3, 1, 37, 0, kRed);
    expectCurrentColours(t, 15, 0);
}

TEST(SkillScreenCursor, BoundsWithSlots) {
    SkillScreenRun t;
    for (int j = 1; j <= 3; ++j) t.setSlot(j, rec::G2, 0, 1);
    // Three Ups go from the entry bar at slot 4 to slot 1, and the other two must stop there
    // without wrapping round.
    t.ext(scan::up, 5);
    t.run();
    EXPECT_EQ(t.game.skillScreen.cursorSlot, 1);
    expectColour(t.grid(), 3, 1, 37, 0, kRed);
    expectColour(t.grid(), 4, 1, 37, 12, 0);
    expectColour(t.grid(), 6, 1, 37, 12, 0);  // the erased entry bar
    EXPECT_EQ(textAt(t.grid(), 6, 1, 37), std::string(37, ' '));
    expectCurrentColours(t, 0, kRed);

    SkillScreenRun u;
    for (int j = 1; j <= 3; ++j) u.setSlot(j, rec::G2, 0, 1);
    // Two Ups reach slot 2, two Downs return to the entry bar at slot 4, and the remaining eight
    // are held there.
    u.ext(scan::up, 2).ext(scan::down, 10);
    u.run();
    EXPECT_EQ(u.game.skillScreen.cursorSlot, 4);
    expectColour(u.grid(), 6, 1, 37, 0, kRed);
    for (int r = 3; r <= 5; ++r) expectColour(u.grid(), r, 1, 37, 12, 0);
}

TEST(SkillScreenCursor, CursorMoveClearsTheMessageLine) {
    SkillScreenRun t;
    // Down can't move from the entry bar of an empty list, yet it still clears the warning.
    t.type("M9").enter().ext(scan::down);
    t.run();
    EXPECT_EQ(t.message(), "");
    expectColour(t.grid(), 23, 1, 70, 13, 0);
}

TEST(SkillScreenCursor, EveryVisitStartsOnTheEntryBar) {
    SkillScreenRun t;
    for (int j = 1; j <= 3; ++j) t.setSlot(j, rec::G2, 0, 1);
    // A position left from an earlier visit is replaced on entry by the slot after the last skill,
    // here 3 + 1 = 4.
    t.game.skillScreen.cursorSlot = 2;
    t.run();
    EXPECT_EQ(t.game.skillScreen.cursorSlot, 4);
    expectColour(t.grid(), 4, 1, 37, 12, 0);
    expectColour(t.grid(), 6, 1, 37, 0, kRed);
}

TEST(SkillScreenCursor, PassingOverASlotReevaluatesItsPrerequisite) {
    SkillScreenRun t;
    t.ch.optionalRule = 'Y';
    t.setSlot(1, rec::C1, 1, 2);
    t.setSlot(2, rec::C2, 1, 2);  // requires C1 at its own level
    // The second Up leaves C2 while its prerequisite is still met, so its row is drawn steady.
    // Lowering C1 to level 0 afterwards doesn't touch that row.
    t.ext(scan::up, 2).ext(scan::left);  // C1 down to level 0
    t.run();
    expectColour(t.grid(), 4, 1, 37, 12, 0);  // not drawn again yet

    SkillScreenRun u;
    u.ch.optionalRule = 'Y';
    u.setSlot(1, rec::C1, 1, 2);
    u.setSlot(2, rec::C2, 1, 2);
    // Down enters C2 and evaluates it again. Its level 1 is now above C1's level 0, so the
    // highlighted row blinks.
    u.ext(scan::up, 2).ext(scan::left).ext(scan::down);
    u.run();
    expectColour(u.grid(), 4, 1, 37, 0, kRed, true);

    SkillScreenRun v;
    v.ch.optionalRule = 'Y';
    v.setSlot(1, rec::C1, 1, 2);
    v.setSlot(2, rec::C2, 1, 2);
    // The second Down moves on to the entry bar and draws C2 plain again, with the blink it gained
    // on being entered.
    v.ext(scan::up, 2).ext(scan::left).ext(scan::down, 2);
    v.run();
    expectColour(v.grid(), 4, 1, 37, 12, 0, true);
}

TEST(SkillScreenLoop, TwentyThousandCommandsInOneVisit) {
    SkillScreenRun t;
    t.setSlot(1, rec::E1, 0, 2);
    // Education is category 4. Its 10 points less the 2 that E1 holds leave 8, enough to pay for
    // each raise without Spare.
    t.ch.pointsLeft[4] = 8;
    // Up, raise, lower, a refused reference with its redraw without clearing.
    for (int i = 0; i < 5000; ++i) t.ext(scan::up).ext(scan::right).ext(scan::left).type("M9").enter();
    // One call works through the whole queue, so this also shows that a visit can handle this many
    // commands without ending.
    EXPECT_EQ(t.run(), std::nullopt);
    // Each round raises E1 for 1 point and lowers it for the same point, so after 5000 rounds the
    // slot and the budget must be where they began. A cost and refund that differed by 1 would
    // have drifted far.
    EXPECT_EQ(t.slot(1).level, 0);
    EXPECT_EQ(t.slot(1).points, 2);
    EXPECT_EQ(t.points(4), 8);
    EXPECT_EQ(t.message(), "Warning: An invalid skill # was detected.");
    // The refused reference puts the cursor back on the entry bar, which is why the Up that opens
    // the next round lands on slot 1 again.
    EXPECT_EQ(t.game.skillScreen.cursorSlot, 2);
}

}  // namespace
}  // namespace ashcomb
