// Raising, lowering and removing skills with Right and Left: costs, Spare
// cover, refunds, languages, the two warnings and what is drawn.
#include <numeric>

#include "screens/prerequisite.h"
#include "screens/skill_commands.h"
#include "skill_fixture.h"

namespace ashcomb {
namespace {

namespace rec = test::rec;
using test::expectColour;
using test::SkillScreenRun;
using test::text24;
using test::textAt;

constexpr int kRed = 12 % 8;  // background 12 is shown as 4
// Expected as the last tone after a refused level change. The tests look at the back of the list
// because the key clicks come before it.
const Tone kWarningTone{100, 2};
// Indexes into startingBudget and pointsLeft, which count categories from 1.
constexpr int kEducation = 4, kMechanical = 1;

TEST(RefundPoints, CategoryRefilledFirstThenSpare) {
    // A category with a budget of 5, all spent, after Spare paid 3 for it.
    Character ch;
    ch.startingBudget[kMechanical] = 5;
    ch.pointsLeft[kMechanical] = 0;
    ch.pointsLeft[kSpare] = 7;
    // The category has room for 5 and takes the whole 4, so Spare stays at 7.
    refundPoints(ch, kMechanical, 4);
    EXPECT_EQ(ch.pointsLeft[kMechanical], 4);
    EXPECT_EQ(ch.pointsLeft[kSpare], 7);
    // There is room for 1 more below the starting budget of 5. The category takes that 1 and the
    // other 2 go to Spare, 7 + 2 = 9.
    refundPoints(ch, kMechanical, 3);
    EXPECT_EQ(ch.pointsLeft[kMechanical], 5);
    EXPECT_EQ(ch.pointsLeft[kSpare], 9);
}

TEST(LevelChange, CostSequenceUpAndDownAndRemoval) {
    // E1 costs 2 to take, 1 for levels 1-3 and 3 for levels 4 and 5.
    const int up[] = {2, 3, 4, 5, 8, 11};
    // Each count of Right presses gets a fresh run, so a failure names the step that went wrong.
    // Four presses cost 2 + 1 + 1 + 1 + 3 = 8 and leave 12 of the 20.
    for (int rights = 0; rights <= 5; ++rights) {
        SkillScreenRun t;
        // Level 5 costs 11 points, more than the 10 the category starts with, so 20 keeps Spare
        // out of the sums. The starting budget has to rise with it because refunds fill a category
        // no higher than that.
        t.ch.pointsLeft[kEducation] = t.ch.startingBudget[kEducation] = 20;
        // Taking a skill leaves the cursor on the entry bar below the list, so Up is needed to
        // reach the new slot before Right can act on it.
        t.type("E1").enter().ext(scan::up).ext(scan::right, rights);
        t.run();
        EXPECT_EQ(t.slot(1).level, rights);
        EXPECT_EQ(t.slot(1).points, up[rights]);
        EXPECT_EQ(t.points(kEducation), 20 - up[rights]);
        EXPECT_EQ(t.message(), "");
    }
    // Indexed by Left presses from level 5. A step down returns exactly what that level cost: 3
    // for levels 5 and 4, then 1 for each of the rest.
    const int down[] = {11, 8, 5, 4, 3, 2};
    for (int lefts = 0; lefts <= 5; ++lefts) {
        SkillScreenRun t;
        t.ch.pointsLeft[kEducation] = t.ch.startingBudget[kEducation] = 20;
        t.type("E1").enter().ext(scan::up).ext(scan::right, 5).ext(scan::left, lefts);
        t.run();
        EXPECT_EQ(t.slot(1).level, 5 - lefts);
        EXPECT_EQ(t.slot(1).points, down[lefts]);
        EXPECT_EQ(t.points(kEducation), 20 - down[lefts]);
    }
    SkillScreenRun t;
    t.ch.pointsLeft[kEducation] = t.ch.startingBudget[kEducation] = 20;
    // The sixth Left finds the skill at level 0 and removes it, returning the 2 points paid for
    // taking it. With the list empty the entry bar is back at slot 1, drawn as 37 highlighted
    // blanks.
    t.type("E1").enter().ext(scan::up).ext(scan::right, 5).ext(scan::left, 6);
    t.run();
    EXPECT_EQ(t.ch.slotCount, 0);
    EXPECT_EQ(t.points(kEducation), 20);
    EXPECT_EQ(t.game.skillScreen.cursorSlot, 1);
    expectColour(t.grid(), 3, 1, 37, 0, kRed);
    EXPECT_EQ(textAt(t.grid(), 3, 1, 37), std::string(37, ' '));
}

TEST(LevelChange, DrawsTheSlotAndTheLegendAndKeepsTheCursor) {
    SkillScreenRun t;
    t.setSlot(1, rec::C1, 0, 1);
    t.setSlot(2, rec::E1, 0, 2);
    // setSlot charges nothing, so the 2 points that E1 holds are taken off the category by hand.
    t.ch.pointsLeft[kEducation] = 8;
    t.type("M9").enter();  // a warning, cleared by the level change
    // The entry bar is at slot 3, so one Up lands on E1. Two raises at 1 point each bring it from
    // 2 to 4 points, Education from 8 to 6 and the total from 68 to 66.
    t.ext(scan::up).ext(scan::right, 2);
    t.run();
    EXPECT_EQ(t.game.skillScreen.cursorSlot, 2);
    // Slot 2 is drawn on row 4. The 37 columns are 5 for the reference, 24 for the name and 8 for
    // level and points.
    EXPECT_EQ(textAt(t.grid(), 4, 1, 37), "E1   " + text24("Mathematics") + "  2   4 ");
    expectColour(t.grid(), 4, 1, 37, 0, kRed);
    EXPECT_EQ(textAt(t.grid(), 20, 21, 37), "(E)ducation = 6  ");
    EXPECT_EQ(textAt(t.grid(), 21, 61, 71), "Total = 66 ");
    EXPECT_EQ(t.message(), "");
    expectColour(t.grid(), 23, 1, 70, 13, 0);
    // The legend was the last thing drawn.
    EXPECT_EQ(t.m.console.foreground(), 14);
    EXPECT_EQ(t.m.console.background(), 0);
    // Row 23 is the one below the legend's last row, so this shows where printing that row left
    // the cursor.
    EXPECT_EQ(t.m.console.cursorRow(), 23);
    EXPECT_EQ(t.m.console.cursorCol(), 1);
}

// A language costs 4 points to take, and at level 0 it can hold from 1 to 4 of them. Left takes
// one point at a time and removes the skill with the last; Right puts them back one at a time
// before it buys level 1 for 2 more. Levels 1 to 4 cost 2 each and level 5 costs 4, so a full
// language holds 4 + 8 + 4 = 16.
TEST(LevelChange, LanguagePartialPoints) {
    struct Case {
        // The Left presses come first, then the Right presses.
        int lefts;
        int rights;
        int slots, level, points;
    } cases[] = {
        {1, 0, 1, 0, 3}, {2, 0, 1, 0, 2}, {3, 0, 1, 0, 1}, {4, 0, 0, 0, 0},  // 4, 3, 2, 1, removed
        {2, 1, 1, 0, 3}, {2, 2, 1, 0, 4}, {2, 3, 1, 1, 6},                    // 2, 3, 4, then level 1
        {0, 5, 1, 5, 16}, {0, 1, 1, 1, 6}, {1, 2, 1, 1, 6},
    };
    for (const Case& c : cases) {
        SkillScreenRun t;
        t.ch.pointsLeft[kLanguage] = t.ch.startingBudget[kLanguage] = 20;
        t.type("L").enter().ext(scan::up).ext(scan::left, c.lefts).ext(scan::right, c.rights);
        t.run();
        // An assertion that stops the test, since the slot is read further down and must exist.
        ASSERT_EQ(t.ch.slotCount, c.slots) << c.lefts << " " << c.rights;
        EXPECT_EQ(t.points(kLanguage), 20 - c.points) << c.lefts << " " << c.rights;
        // A removed language has no slot to look at. Its refund has been checked already: points
        // is 0, so the category must be back at 20.
        if (c.slots == 0) continue;
        EXPECT_EQ(t.slot(1).level, c.level) << c.lefts << " " << c.rights;
        EXPECT_EQ(t.slot(1).points, c.points) << c.lefts << " " << c.rights;
    }
}

// Left from level 1 returns that level's 2 points and stops at a full level 0. It doesn't go on
// into the partial points, which take a further Left.
TEST(LevelChange, LanguageLowersFromLevelOneToFourPoints) {
    SkillScreenRun t;
    t.ch.pointsLeft[kLanguage] = t.ch.startingBudget[kLanguage] = 20;
    t.type("L").enter().ext(scan::up).ext(scan::right).ext(scan::left);
    t.run();
    EXPECT_EQ(t.slot(1).level, 0);
    EXPECT_EQ(t.slot(1).points, 4);
}

// Four ways for a skill to have no next level. In each the level, the points and the budgets must
// come out untouched.
TEST(LevelChange, HighestLevelWarning) {
    struct Case {
        int record, level, points;
    } cases[] = {
        {rec::M1, 5, 6},  // level 5
        {rec::G7, 3, 4},  // no digit in column 45
        {rec::G6, 0, 1},  // no digit in column 43
        {rec::L, 5, 16},  // a full language
    };
    for (const Case& c : cases) {
        SkillScreenRun t;
        t.setSlot(1, c.record, c.level, c.points);
        t.ext(scan::up).ext(scan::right);
        t.run();
        EXPECT_EQ(t.message(), "Warning: Skill already at highest level attainable.") << c.record;
        expectColour(t.grid(), 23, 1, static_cast<int>(t.message().size()), 12, 0);
        EXPECT_EQ(t.m.host.tones.back(), kWarningTone);
        EXPECT_EQ(t.slot(1).level, c.level);
        EXPECT_EQ(t.slot(1).points, c.points);
        // As setSlot charges nothing, the two arrays start out equal, and a charge for the refused
        // step would make them differ.
        EXPECT_EQ(t.ch.pointsLeft, t.ch.startingBudget);
        expectColour(t.grid(), 3, 1, 37, 0, kRed);  // still highlighted, nothing redrawn
        EXPECT_EQ(t.game.skillScreen.cursorSlot, 1);
    }
}

// The cost text begins at column 41, so its third character is column 43 and its fifth is column
// 45. Column 43 must hold a digit for levels 1 to 4 and for the partial points below them, column
// 45 for level 5.
TEST(LevelChange, LanguageColumnsForTheHighestLevel) {
    struct Case {
        const char* costs;
        int points, level;  // the language before the Right
        bool refused;
    } cases[] = {
        {"4/2/  ", 12, 4, true},   // column 45 blank: stops at level 4
        {"4/2/  ", 10, 3, false},  // level 4 tests column 43
        {"4/ /  ", 3, 0, true},    // column 43 blank: no partial points either
        {"4/ /  ", 4, 0, true},
    };
    for (const Case& c : cases) {
        SkillScreenRun t;
        // The rec constants count from 1 and the records vector from 0, hence the - 1. The record
        // is replaced in this run's own skill list before the screen starts.
        t.skills.records[rec::L - 1] = test::makeRecord("L", "Language", c.costs, "", "", 'y');
        t.setSlot(1, rec::L, c.level, c.points);
        t.ext(scan::up).ext(scan::right);
        t.run();
        EXPECT_EQ(t.message().empty(), !c.refused) << c.costs << " " << c.points;
        // The accepted case goes from level 3 to 4. The refused ones must keep their level,
        // including the one with 3 points, where Right would otherwise just add a point.
        EXPECT_EQ(t.slot(1).level, c.refused ? c.level : c.level + 1) << c.costs << " " << c.points;
    }
}

TEST(LevelChange, SparePaysWhenTheCategoryCannot) {
    SkillScreenRun t;
    t.setSlot(1, rec::E1, 0, 2);
    t.ch.pointsLeft[kEducation] = 0;
    // Level 1 costs 1 point. The category has none, so Spare goes from 5 to 4 and the category
    // stays at 0 instead of going negative.
    t.ch.pointsLeft[kSpare] = 5;
    t.ext(scan::up).ext(scan::right);
    t.run();
    EXPECT_EQ(t.slot(1).level, 1);
    EXPECT_EQ(t.points(kEducation), 0);
    EXPECT_EQ(t.points(kSpare), 4);
    EXPECT_EQ(textAt(t.grid(), 20, 61, 70), "Spare = 4 ");
}

TEST(LevelChange, CannotAffordWarning) {
    SkillScreenRun t;
    t.setSlot(1, rec::E1, 3, 5);  // level 4 costs 3
    // The two together hold 2 points against a cost of 3. The refusal must leave both at 1, with
    // no part payment taken from either.
    t.ch.pointsLeft[kEducation] = 1;
    t.ch.pointsLeft[kSpare] = 1;
    t.ext(scan::up).ext(scan::right);
    t.run();
    EXPECT_EQ(t.message(), "Warning: You can't afford to move this skill up.");
    EXPECT_EQ(t.m.host.tones.back(), kWarningTone);
    EXPECT_EQ(t.slot(1).level, 3);
    EXPECT_EQ(t.slot(1).points, 5);
    EXPECT_EQ(t.points(kEducation), 1);
    EXPECT_EQ(t.points(kSpare), 1);
    // The warning was the last thing printed, so its colours are still the current ones.
    EXPECT_EQ(t.m.console.foreground(), 12);
    EXPECT_EQ(t.m.console.background(), 0);
}

TEST(LevelChange, RefundsFillTheCategoryBeforeSpare) {
    SkillScreenRun t;
    // This cost text means 1 point to take the skill, 3 for each of levels 1 to 3 and 4 for levels
    // 4 and 5. Level 4 therefore holds 1 + 9 + 4 = 14 points, of which the category's budget
    // covers 5.
    t.skills.records[rec::M1 - 1] = test::makeRecord("M1", "Welding", "1/3/4 ");
    t.ch.startingBudget[kMechanical] = 5;
    t.ch.pointsLeft[kMechanical] = 0;
    t.ch.startingBudget[kSpare] = 10;
    t.ch.pointsLeft[kSpare] = 1;  // Spare paid 9 of the 14 points
    t.setSlot(1, rec::M1, 4, 14);
    // Leaving level 4 returns 4 points. They fit in the empty category, so Spare gets nothing yet.
    t.ext(scan::up).ext(scan::left);
    t.run();
    EXPECT_EQ(t.points(kMechanical), 4);
    EXPECT_EQ(t.points(kSpare), 1);
    // A new run is a new visit that begins on the entry bar, so Up is needed again. Leaving level
    // 3 returns 3 points: 1 fills the category to 5 and 2 go to Spare, 1 + 2 = 3.
    t.ext(scan::up).ext(scan::left);
    t.run();
    EXPECT_EQ(t.slot(1).level, 2);
    EXPECT_EQ(t.slot(1).points, 7);
    EXPECT_EQ(t.points(kMechanical), 5);
    EXPECT_EQ(t.points(kSpare), 3);
}

TEST(LevelChange, RemovalMovesLaterSlotsUp) {
    SkillScreenRun t;
    t.setSlot(1, rec::C1, 0, 1);
    t.setSlot(2, rec::E1, 0, 2);
    t.setSlot(3, rec::G1, 1, 2);
    t.ch.pointsLeft[kEducation] = 8;
    // From the entry bar at slot 4, two Ups reach E1, which is at level 0, so one Left removes it
    // and returns its 2 points.
    t.ext(scan::up, 2).ext(scan::left);
    t.run();
    ASSERT_EQ(t.ch.slotCount, 2);
    EXPECT_EQ(t.slot(1).skillIndex, rec::C1);
    EXPECT_EQ(t.slot(2).skillIndex, rec::G1);
    EXPECT_EQ(t.slot(2).level, 1);
    EXPECT_EQ(t.slot(2).points, 2);
    EXPECT_EQ(t.points(kEducation), 10);
    EXPECT_EQ(textAt(t.grid(), 4, 1, 13), "G1   Swimming");
    // After a removal the cursor goes to the entry bar below the shortened list. It doesn't stay
    // on the slot that moved up into the gap.
    EXPECT_EQ(t.game.skillScreen.cursorSlot, 3);
    expectColour(t.grid(), 5, 1, 37, 0, kRed);
    EXPECT_EQ(t.row(6).substr(0, 37), std::string(37, ' '));
    // Row 6 held the old entry bar. 14 on 0 is the colour of a cleared screen, whereas a bar
    // erased by a cursor move leaves 12 on 0.
    expectColour(t.grid(), 6, 1, 37, 14, 0);
}

TEST(LevelChange, RemovingAPrerequisiteMakesItsDependentBlink) {
    SkillScreenRun t;
    t.setSlot(1, rec::C1, 0, 1);
    t.setSlot(2, rec::C2, 0, 1);
    // Two Ups reach C1 and Left removes it. C2 moves up to row 3 and must be evaluated again on
    // the way, because the skill it requires has gone.
    t.ext(scan::up, 2).ext(scan::left);
    t.run();
    ASSERT_EQ(t.ch.slotCount, 1);
    expectColour(t.grid(), 3, 1, 37, 12, 0, true);
}

TEST(LevelChange, ArrowsOnTheEntryBarOnlyClearTheMessageLine) {
    // The reference picture: the same invalid entry and warning, cleared by a Down that has
    // nowhere to go. Comparing full grids then shows that Left and Right change nothing else on
    // the screen.
    SkillScreenRun before;
    before.setSlot(1, rec::E1, 0, 2);
    before.type("M9").enter().ext(scan::down);  // the cursor move clears the line too
    before.run();
    for (int arrow : {scan::left, scan::right}) {
        SkillScreenRun t;
        t.setSlot(1, rec::E1, 0, 2);
        t.type("M9").enter().ext(arrow);
        t.run();
        EXPECT_EQ(t.message(), "");
        EXPECT_EQ(t.slot(1).points, 2);
        EXPECT_EQ(t.ch.slotCount, 1);
        EXPECT_EQ(t.grid(), before.grid());
        EXPECT_EQ(t.m.console.foreground(), 13);  // clearing the message line was the last thing done
    }
}

TEST(LevelChange, OptionalRuleBlinkingFollowsTheChangedSlotOnly) {
    SkillScreenRun t;
    t.ch.optionalRule = 'Y';
    t.setSlot(1, rec::E1, 1, 3);
    t.setSlot(2, rec::E2, 1, 2);  // requires E1
    // Up lands on E2, and raising it to level 2 puts it above E1 at level 1, which the optional
    // rule counts as unmet.
    t.ext(scan::up).ext(scan::right);
    t.run();
    EXPECT_EQ(t.slot(2).level, 2);
    expectColour(t.grid(), 4, 1, 37, 0, kRed, true);  // blinks at once

    SkillScreenRun u;
    u.ch.optionalRule = 'Y';
    u.setSlot(1, rec::E1, 1, 3);
    u.setSlot(2, rec::E2, 1, 2);
    // The second Up and Right raise E1 to level 2, which satisfies E2. The evaluation below
    // reports 0 for it while its row still shows the old blink.
    u.ext(scan::up).ext(scan::right).ext(scan::up).ext(scan::right);
    u.run();
    EXPECT_EQ(u.slot(1).level, 2);
    expectColour(u.grid(), 4, 1, 37, 12, 0, true);  // still blinking: not drawn since
    EXPECT_EQ(evaluatePrerequisite(u.ch, u.skills, 2), 0);

    SkillScreenRun v;
    v.ch.optionalRule = 'Y';
    v.setSlot(1, rec::E1, 1, 3);
    v.setSlot(2, rec::E2, 1, 2);
    v.ext(scan::up).ext(scan::right).ext(scan::up).ext(scan::right).ext(scan::down);
    v.run();
    expectColour(v.grid(), 4, 1, 37, 0, kRed);  // drawn again on entering it

    SkillScreenRun off;
    off.setSlot(1, rec::E1, 1, 3);
    off.setSlot(2, rec::E2, 1, 2);
    // With the rule off, having E1 is enough at any level, so E2 can go to level 4 above an E1 at
    // level 1 without blinking.
    off.ext(scan::up).ext(scan::right, 3);
    off.run();
    EXPECT_EQ(off.slot(2).level, 4);
    expectColour(off.grid(), 4, 1, 37, 0, kRed);
}

// Random command sequences keep the points conserved and never overdraw.
TEST(SkillScreenProperty, RandomCommandsConservePoints) {
    // The fixed seed repeats the same command sequences on each run, so a failing character and
    // chunk can be reproduced.
    Random random(20261223);
    // Truncation gives a whole number from 0 to n - 1, as long as next() stays below 1.
    auto pick = [&](int n) { return static_cast<int>(random.next() * n); };
    // Sixteen entries, matching pick(16) below; change both together. Valid references are mixed
    // with ones that must be refused, such as M9.
    const char* codes[] = {"C1", "C2", "E1", "E2", "E3a", "G2", "G5", "G6", "G7", "M2", "M2a", "M3", "S1",
                           "S15", "M9", "M1234"};

    for (int character = 0; character < 20; ++character) {
        SkillScreenRun t;
        for (int c = 1; c <= kCategories; ++c) t.ch.pointsLeft[static_cast<size_t>(c)] = pick(12);
        // No skill is held yet, so what is left is the whole budget.
        t.ch.startingBudget = t.ch.pointsLeft;
        t.ch.currentRating[3] = 20 + pick(60);
        t.ch.optionalRule = pick(2) ? 'Y' : 'N';
        // Categories count from 1, so element 0 is left out of the sum. Spare is included.
        const int budget = std::accumulate(t.ch.startingBudget.begin() + 1, t.ch.startingBudget.end(), 0);

        for (int chunk = 0; chunk < 150; ++chunk) {
            // pick is called once, in the initialiser, which gives 1 to 8 commands a chunk.
            for (int k = 1 + pick(8); k > 0; --k) {
                // The bounds below are running totals out of 100: 25 in 100 rolls raise, 20 lower
                // and 15 enter a reference. The rest move the cursor, type unfinished text,
                // delete, or press Enter or Esc.
                int roll = pick(100);
                if (roll < 25) t.ext(scan::right);
                else if (roll < 45) t.ext(scan::left);
                else if (roll < 57) t.ext(scan::up);
                else if (roll < 65) t.ext(scan::down);
                else if (roll < 80) t.type(codes[pick(16)]).enter();
                else if (roll < 86) t.type("L");
                else if (roll < 92) t.type("ab1");
                else if (roll < 95) t.key(8);
                else if (roll < 98) t.enter();
                else t.key(27);
            }
            // Each chunk is a new visit to the same character, so the checks below see the points
            // carried over from earlier visits.
            t.run();

            const Character& ch = t.ch;
            ASSERT_LE(ch.slotCount, kMaxSlots);
            int held = 0;
            for (int j = 1; j <= ch.slotCount; ++j) {
                const SkillSlot& s = ch.skillSlots[static_cast<size_t>(j)];
                held += s.points;
                ASSERT_EQ(s.slotText.size(), 24u);
                ASSERT_GE(s.level, 0);
                ASSERT_LE(s.level, maxLevel(t.skills.record(s.skillIndex)));
                if (j > 1) {
                    // Slots stay in skill list order. Equal neighbours are allowed because some
                    // skills can be taken more than once.
                    ASSERT_LE(ch.skillSlots[static_cast<size_t>(j - 1)].skillIndex, s.skillIndex);
                }
            }
            const int left = budgetTotal(ch);
            // Points only move between slots and budgets, so held plus left must equal the
            // starting sum. A lost refund or a double charge breaks this.
            ASSERT_EQ(held + left, budget) << "character " << character << " chunk " << chunk;
            for (int c = 1; c <= kCategories; ++c) {
                ASSERT_GE(ch.pointsLeft[static_cast<size_t>(c)], 0) << c;
                if (c != kSpare) {
                    // Spare is left out of this ceiling because refundPoints sends it whatever a
                    // category can't take back.
                    ASSERT_LE(ch.pointsLeft[static_cast<size_t>(c)], ch.startingBudget[static_cast<size_t>(c)]) << c;
                }
            }
        }
    }
}

}  // namespace
}  // namespace ashcomb
