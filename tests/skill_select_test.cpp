// Adding skills by reference and languages with "L": typing, the checks and
// their warnings, record order, the points charged and the detail prompt.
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
const Tone kWarningTone{100, 2};

// The category pool pays first and the spare pool makes up what is missing. With 2 left, 4 spare
// and a cost of 3, the category gives its 2 and the spare gives 1, leaving 0 and 3. In each case
// here the two pools together cover the cost, so neither goes below zero, and a cost of 0 leaves
// both as they were.
TEST(ChargePoints, CategoryFirstThenSpare) {
    struct Case {
        int left, spare, cost, leftAfter, spareAfter;
    } cases[] = {{5, 4, 3, 2, 4}, {3, 4, 3, 0, 4}, {2, 4, 3, 0, 3}, {0, 4, 4, 0, 0}, {2, 4, 0, 2, 4}};
    for (const Case& c : cases) {
        Character ch;
        ch.pointsLeft[1] = c.left;
        ch.pointsLeft[kSpare] = c.spare;
        chargePoints(ch, 1, c.cost);
        EXPECT_EQ(ch.pointsLeft[1], c.leftAfter) << c.left << " " << c.cost;
        EXPECT_EQ(ch.pointsLeft[kSpare], c.spareAfter) << c.left << " " << c.cost;
    }
}

// The case of the typed letters does not matter: the category letter counts as upper case and the
// subskill letter as lower case, so "e3A" finds E3a. Each reference gets a fresh screen, so that a
// skill added earlier cannot change the slot count or cause a warning.
TEST(TypingReference, KeysAndTheRecordFound) {
    struct Case {
        const char* keys;
        int record;
    } cases[] = {{"M2", rec::M2}, {"m2", rec::M2}, {"M2a", rec::M2a}, {"M2A", rec::M2a},
                 {"e3A", rec::E3a}, {"s15a", rec::S15a}, {"c1", rec::C1}, {"g1", rec::G1}};
    for (const Case& c : cases) {
        SkillScreenRun t;
        t.type(c.keys).enter();
        t.run();
        ASSERT_EQ(t.ch.slotCount, 1) << c.keys;
        EXPECT_EQ(t.slot(1).skillIndex, c.record) << c.keys;
        EXPECT_EQ(t.slot(1).level, 0);
        EXPECT_EQ(t.message(), "") << c.keys;
    }
}

// The keys are normalised as they are echoed, not when Enter looks them up: "m2A" already reads
// "M2a" on the bar. With no Enter the run stops in mid-entry, the cursor on the column after the
// third character.
TEST(TypingReference, EchoOnTheEntryBar) {
    SkillScreenRun t;
    t.type("m2A");
    t.run();
    EXPECT_EQ(textAt(t.grid(), 3, 1, 37), "M2a" + std::string(34, ' '));
    expectColour(t.grid(), 3, 1, 37, 0, kRed);
    EXPECT_EQ(t.m.console.cursorRow(), 3);
    EXPECT_EQ(t.m.console.cursorCol(), 4);
}

// Adding goes through the whole path: lookup, charge, slot text, redraw of the row and of the
// totals, then the entry bar moves on. M2 costs 3, so the category drops from 10 to 7.
TEST(TypingReference, AddedSkillIsDrawnAndCharged) {
    SkillScreenRun t;
    t.type("M2").enter();
    t.run();
    EXPECT_EQ(t.slot(1).slotText, text24("Electronics"));
    EXPECT_EQ(t.slot(1).points, 3);
    EXPECT_EQ(t.points(1), 7);
    // The row is 37 columns wide: 5 for the code, 24 for the padded text and 8 for level and
    // points.
    EXPECT_EQ(textAt(t.grid(), 3, 1, 37), "M2   " + text24("Electronics") + "  0   3 ");
    expectColour(t.grid(), 3, 1, 37, 12, 0);
    expectColour(t.grid(), 4, 1, 37, 0, kRed);  // the entry bar, one slot further
    // The blanks after the number belong to the check. When 10 becomes 7, a redraw that did not
    // write them would leave the old second digit standing, and the line would read 70.
    EXPECT_EQ(textAt(t.grid(), 21, 21, 38), "(M)echanical = 7  ");
    EXPECT_EQ(textAt(t.grid(), 21, 61, 71), "Total = 67 ");
    EXPECT_EQ(t.game.skillScreen.cursorSlot, 2);
}

// A reference holds at most four characters, so "M123" is still accepted as typing and the "4"
// brings the warning without waiting for Enter. The refused text is wiped from the bar and the
// slots stay empty.
TEST(TypingReference, FifthCharacterIsRefusedAtOnce) {
    SkillScreenRun t;
    t.type("M1234");
    EXPECT_EQ(t.run(), std::nullopt);
    EXPECT_EQ(t.message(), "Warning: An invalid skill # was detected.");
    expectColour(t.grid(), 23, 1, static_cast<int>(t.message().size()), 12, 0);
    EXPECT_EQ(t.m.host.tones.back(), kWarningTone);
    EXPECT_EQ(textAt(t.grid(), 3, 1, 37), std::string(37, ' '));
    expectColour(t.grid(), 3, 1, 37, 0, kRed);
    EXPECT_EQ(t.ch.slotCount, 0);
}

// A bare category letter gets no special treatment on Enter. It is looked up like a full
// reference, and as no record has the code "M" it ends in the usual warning.
TEST(TypingReference, LetterAloneIsLookedUpAsIs) {
    SkillScreenRun t;
    t.type("M").enter();
    t.run();
    EXPECT_EQ(t.message(), "Warning: An invalid skill # was detected.");
    EXPECT_EQ(t.ch.slotCount, 0);
}

TEST(TypingReference, BackspaceOnTheLetterAloneAbandons) {
    // A screen that received no keys serves as the reference. Comparing whole grids shows that
    // abandoning the entry leaves no trace anywhere, not just on the bar.
    SkillScreenRun before;
    before.run();
    SkillScreenRun t;
    t.type("M").key(8);
    t.run();
    EXPECT_EQ(t.grid(), before.grid());
    EXPECT_EQ(t.ch.slotCount, 0);
    EXPECT_EQ(t.m.host.tones.size(), 2u);  // two clicks, no warning
}

TEST(TypingReference, BackspaceTakesBackOneCharacter) {
    SkillScreenRun t;
    t.type("M23").key(8);
    t.run();
    EXPECT_EQ(textAt(t.grid(), 3, 1, 4), "M2  ");
    expectColour(t.grid(), 3, 1, 37, 0, kRed);
    EXPECT_EQ(t.m.console.cursorCol(), 3);

    // The second run shows that Backspace shortens the stored reference as well as the echo. Had
    // the 3 been kept, the "a" would have made "M23a" instead of M2a.
    SkillScreenRun u;
    u.type("M23").key(8).type("a").enter();
    u.run();
    EXPECT_EQ(u.slot(1).skillIndex, rec::M2a);
}

// Up during typing drops the reference and moves the cursor in one step. Two slots are filled, so
// the entry bar is slot 3 on row 5. The bar moves to slot 2 on row 4, and row 5 goes back to
// blanks in the normal colours.
TEST(TypingReference, UpAbandonsAndMovesTheCursor) {
    SkillScreenRun t;
    t.setSlot(1, rec::C1, 0, 1);
    t.setSlot(2, rec::E1, 0, 2);
    t.type("M2").ext(scan::up);
    t.run();
    EXPECT_EQ(t.game.skillScreen.cursorSlot, 2);
    expectColour(t.grid(), 4, 1, 37, 0, kRed);
    EXPECT_EQ(textAt(t.grid(), 5, 1, 37), std::string(37, ' '));
    expectColour(t.grid(), 5, 1, 37, 12, 0);
    EXPECT_EQ(t.ch.slotCount, 2);

    // With no skills the entry bar is slot 1 and there is nothing above it. The text is still
    // abandoned, but the cursor stays where it was.
    SkillScreenRun u;
    u.type("M2").ext(scan::up);
    u.run();
    EXPECT_EQ(u.game.skillScreen.cursorSlot, 1);
    EXPECT_EQ(textAt(u.grid(), 3, 1, 37), std::string(37, ' '));
    expectColour(u.grid(), 3, 1, 37, 0, kRed);
}

TEST(TypingReference, OtherKeysAreIgnoredWhileTyping) {
    SkillScreenRun t;
    // Extended keys must not be mistaken for characters. Scan code 50 is also the code of "2", so
    // if it were accepted here the reference would become "M22" and the lookup of M2 would fail.
    // Escape does not leave the screen while a reference is being typed.
    t.type("M").ext(scan::down).key(27).ext(scan::home).ext(scan::left).ext(50).type("!-.,2").key(9).enter();
    t.run();
    ASSERT_EQ(t.ch.slotCount, 1);
    EXPECT_EQ(t.slot(1).skillIndex, rec::M2);
}

// A category letter starts an entry wherever the cursor is. Slot 1 must lose its highlight before
// the bar is drawn on slot 2, or two rows would appear selected.
TEST(TypingReference, CursorOnASlotGoesToTheEntryBar) {
    SkillScreenRun t;
    t.setSlot(1, rec::C1, 0, 1);
    t.ext(scan::up).type("g");
    t.run();
    expectColour(t.grid(), 3, 1, 37, 12, 0);
    EXPECT_EQ(textAt(t.grid(), 4, 1, 2), "G ");
    expectColour(t.grid(), 4, 1, 37, 0, kRed);
    EXPECT_EQ(t.game.skillScreen.cursorSlot, 2);
}

// The slot limit is checked on the category letter, before a reference can be typed. With 30 slots
// filled there is no free one for an entry bar, so the cursor is on slot 30 itself: the fifteenth
// row of the right half, row 17 from column 41.
TEST(AdditionChecks, AllSlotsInUse) {
    SkillScreenRun t;
    for (int j = 1; j <= 30; ++j) t.setSlot(j, rec::G2, 0, 1);
    t.type("M");
    t.run();
    EXPECT_EQ(t.message(), "Warning: There are only 30 skill slots.");
    EXPECT_EQ(t.m.host.tones.back(), kWarningTone);
    EXPECT_EQ(textAt(t.grid(), 17, 41, 45), "G2   ");  // nothing echoed, slot 30 drawn again
    expectColour(t.grid(), 17, 41, 77, 0, kRed);
    EXPECT_EQ(t.ch.slotCount, 30);

    SkillScreenRun u;
    for (int j = 1; j <= 30; ++j) u.setSlot(j, rec::G2, 0, 1);
    // A high rating keeps the language limit out of play, so "L" is stopped by the full table.
    u.ch.currentRating[3] = 99;
    u.type("L");
    u.run();
    EXPECT_EQ(u.message(), "Warning: There are only 30 skill slots.");
}

// The fixture has S15a but no plain S15, and the bare code gets a message of its own. S16 shows
// that an unknown code of the same category still gets the general one.
TEST(AdditionChecks, SubskillWarningForS15) {
    SkillScreenRun t;
    t.type("S15").enter();
    t.run();
    EXPECT_EQ(t.message(), "Warning: This skill has been divided into subskills.");
    EXPECT_EQ(t.m.host.tones.back(), kWarningTone);

    SkillScreenRun u;
    u.type("S16").enter();
    u.run();
    EXPECT_EQ(u.message(), "Warning: An invalid skill # was detected.");
}

// With a record S15 in the table the subskill warning stands in for any
// warning that was due, and a record that passes the checks is added.
TEST(AdditionChecks, SubskillWarningInPlaceOfTheOtherWarnings) {
    // Records are numbered from 1, so the count after appending is also the index of the new
    // record.
    auto withS15 = [](SkillScreenRun& t) {
        t.skills.records.push_back(test::makeRecord("S15", "Forgery", "6/1/1 "));
        return t.skills.skillCount();
    };
    // The category's 2 and the spare 3 make 5, one short of the cost. The affordability check must
    // still refuse the skill and leave both pools alone; just the wording of the warning differs.
    SkillScreenRun poor;  // cannot afford its 6 points
    withS15(poor);
    poor.ch.pointsLeft[3] = 2;
    poor.ch.pointsLeft[kSpare] = 3;
    poor.type("S15").enter();
    poor.run();
    EXPECT_EQ(poor.message(), "Warning: This skill has been divided into subskills.");
    EXPECT_EQ(poor.m.host.tones.back(), kWarningTone);
    EXPECT_EQ(poor.ch.slotCount, 0);
    EXPECT_EQ(poor.points(3), 2);
    EXPECT_EQ(poor.points(kSpare), 3);

    SkillScreenRun twice;  // already held and not repeatable
    const int s15 = withS15(twice);
    twice.setSlot(1, s15, 0, 6);
    twice.type("s15").enter();
    twice.run();
    EXPECT_EQ(twice.message(), "Warning: This skill has been divided into subskills.");
    EXPECT_EQ(twice.ch.slotCount, 1);

    // Here the pools suffice and the skill is not held yet. The first number of the cost field is
    // charged, taking the category from 10 to 4.
    SkillScreenRun added;  // nothing due: no warning
    const int index = withS15(added);
    added.type("S15").enter();
    added.run();
    EXPECT_EQ(added.message(), "");
    ASSERT_EQ(added.ch.slotCount, 1);
    EXPECT_EQ(added.slot(1).skillIndex, index);
    EXPECT_EQ(added.points(3), 4);
}

// The refusal comes before the charge. C1 costs 1, so the category stands at 9 after two attempts
// and not at 8.
TEST(AdditionChecks, NonRepeatableSkillTwice) {
    SkillScreenRun t;
    t.type("C1").enter().type("C1").enter();
    t.run();
    EXPECT_EQ(t.message(), "Warning: This skill is non-repeatable.");
    EXPECT_EQ(t.ch.slotCount, 1);
    EXPECT_EQ(t.points(2), 9);
}

// Two copies share one record index, so the index alone cannot order them: a new copy goes behind
// those already held. M1 was added first but has a higher index, and each copy pushes it down,
// finally to slot 3. "Oil" and "Clay" answer the detail prompt that follows G2.
TEST(AdditionChecks, RepeatableSkillTwiceKeepsTheOrderOfAddition) {
    SkillScreenRun t;
    t.type("M1").enter().type("G2").enter().type("Oil").enter().type("G2").enter().type("Clay").enter();
    t.run();
    ASSERT_EQ(t.ch.slotCount, 3);
    EXPECT_EQ(t.slotText(1), text24("Art: Oil"));
    EXPECT_EQ(t.slotText(2), text24("Art: Clay"));
    EXPECT_EQ(t.slot(3).skillIndex, rec::M1);
    EXPECT_EQ(t.message(), "");
}

TEST(AdditionChecks, SpareCoversAShortfall) {
    SkillScreenRun t;
    t.ch.pointsLeft[1] = 2;
    t.ch.pointsLeft[kSpare] = 5;
    t.type("M2").enter();  // costs 3
    t.run();
    EXPECT_EQ(t.ch.slotCount, 1);
    EXPECT_EQ(t.points(1), 0);
    EXPECT_EQ(t.points(kSpare), 4);
}

// The cost is compared with both pools together. 3 and 5 make 8, less than 9, so nothing is taken.
// 4 and 5 make exactly 9, which is enough and empties both.
TEST(AdditionChecks, CannotAfford) {
    SkillScreenRun t;
    t.ch.pointsLeft[1] = 3;
    t.ch.pointsLeft[kSpare] = 5;
    t.type("M3").enter();  // costs 9
    t.run();
    EXPECT_EQ(t.message(), "Warning: You can't afford this skill.");
    EXPECT_EQ(t.ch.slotCount, 0);
    EXPECT_EQ(t.points(1), 3);
    EXPECT_EQ(t.points(kSpare), 5);

    SkillScreenRun u;
    u.ch.pointsLeft[1] = 4;
    u.ch.pointsLeft[kSpare] = 5;
    u.type("M3").enter();
    u.run();
    EXPECT_EQ(u.ch.slotCount, 1);
    EXPECT_EQ(u.points(1), 0);
    EXPECT_EQ(u.points(kSpare), 0);
}

// Slots follow the index of the record in the table and not the order of typing. The last two
// additions land above earlier ones, so the rows below them must be redrawn as well.
TEST(AdditionChecks, PlacedInRecordOrder) {
    SkillScreenRun t;
    t.type("G1").enter().type("M1").enter().type("C1").enter().type("E1").enter();
    t.run();
    ASSERT_EQ(t.ch.slotCount, 4);
    EXPECT_EQ(t.slot(1).skillIndex, rec::C1);
    EXPECT_EQ(t.slot(2).skillIndex, rec::E1);
    EXPECT_EQ(t.slot(3).skillIndex, rec::G1);
    EXPECT_EQ(t.slot(4).skillIndex, rec::M1);
    EXPECT_EQ(textAt(t.grid(), 3, 1, 11), "C1   Pistol");
    EXPECT_EQ(textAt(t.grid(), 6, 1, 12), "M1   Welding");
}

// The rows are redrawn after a refused reference, and the message has to survive that. It fills
// columns 1 to 41 in its own colour, while the rest of the line keeps the colour of the cleared
// line. The console colours are also back at 15 on 0, so later output does not inherit those of
// the warning.
TEST(WarningLine, StaysAfterTheRedrawWithoutClearing) {
    SkillScreenRun t;
    t.setSlot(1, rec::C1, 0, 1);
    t.type("M9").enter();
    t.run();
    EXPECT_EQ(t.message(), "Warning: An invalid skill # was detected.");
    expectColour(t.grid(), 23, 1, 41, 12, 0);
    expectColour(t.grid(), 23, 42, 70, 13, 0);
    EXPECT_EQ(textAt(t.grid(), 3, 1, 11), "C1   Pistol");
    expectColour(t.grid(), 3, 1, 37, 12, 0);
    EXPECT_EQ(textAt(t.grid(), 4, 1, 37), std::string(37, ' '));
    expectColour(t.grid(), 4, 1, 37, 0, kRed);
    EXPECT_EQ(t.m.console.foreground(), 15);
    EXPECT_EQ(t.m.console.background(), 0);
    // The warning tone comes after the clicks and the Enter run.
    const std::vector<Tone>& tones = t.m.host.tones;
    ASSERT_GE(tones.size(), 2u);
    EXPECT_EQ(tones[tones.size() - 2], (Tone{2000, 0.1}));
    EXPECT_EQ(tones.back(), kWarningTone);
}

// The old message goes as soon as a new reference is begun, without waiting for its result. The
// refused "M9" leaves nothing on the bar, so "C" starts in column 1.
TEST(WarningLine, ClearedByTheNextCategoryLetter) {
    SkillScreenRun t;
    t.type("M9").enter().type("C");
    t.run();
    EXPECT_EQ(t.message(), "");
    expectColour(t.grid(), 23, 1, 70, 13, 0);
    EXPECT_EQ(textAt(t.grid(), 3, 1, 2), "C ");
}

// "L" needs no number, and its checks run on the letter itself. The Enter after it leaves the
// detail empty, so the text ends after the prefix. The 4 points come from the language pool and
// not from a skill category.
TEST(Languages, AddedWithL) {
    for (int code : {'L', 'l'}) {
        SkillScreenRun t;
        t.key(code).enter();
        t.run();
        ASSERT_EQ(t.ch.slotCount, 1);
        EXPECT_EQ(t.slot(1).skillIndex, rec::L);
        EXPECT_EQ(t.slot(1).points, 4);
        EXPECT_EQ(t.slotText(1), text24("Language: "));
        EXPECT_EQ(t.points(kLanguage), 6);
    }
}

// The limit is the rating divided by 10 and rounded up: 50 gives 5, but 51 gives 6 and 35 gives 4.
TEST(Languages, LimitFromIntelligence) {
    struct Case {
        int intelligence, limit;
    } cases[] = {{35, 4}, {50, 5}, {51, 6}, {20, 2}};
    for (const Case& c : cases) {
        SkillScreenRun t;
        t.ch.currentRating[3] = c.intelligence;
        // Even six languages cost just 24 of the 40 points, so the extra "L" is refused for the
        // limit and not for its price. The last check shows that it costs nothing.
        t.ch.pointsLeft[kLanguage] = 40;
        for (int i = 0; i < c.limit; ++i) t.type("L").enter();
        t.type("L");
        t.run();
        EXPECT_EQ(t.ch.slotCount, c.limit) << c.intelligence;
        EXPECT_EQ(t.message(), "Warning: Already at maximum number of languages.") << c.intelligence;
        EXPECT_EQ(t.points(kLanguage), 40 - 4 * c.limit);
    }
}

// A rating of 10 allows one language, which slot 1 already holds. The refusal still takes the
// cursor to the entry bar, and the held language is redrawn with its detail intact.
TEST(Languages, WarningWithTheCursorOnASlot) {
    SkillScreenRun t;
    t.ch.currentRating[3] = 10;
    t.setSlot(1, rec::L, 0, 4, "Language: Elvish");
    t.ext(scan::up).type("L");
    t.run();
    EXPECT_EQ(t.message(), "Warning: Already at maximum number of languages.");
    EXPECT_EQ(textAt(t.grid(), 3, 1, 21), "L    Language: Elvish");
    expectColour(t.grid(), 3, 1, 37, 12, 0);
    expectColour(t.grid(), 4, 1, 37, 0, kRed);
    EXPECT_EQ(t.game.skillScreen.cursorSlot, 2);
}

// The language pool and the spare pool give 3 together, one less than a language costs.
TEST(Languages, NoRoomInTheBudget) {
    SkillScreenRun t;
    t.ch.pointsLeft[kLanguage] = 1;
    t.ch.pointsLeft[kSpare] = 2;
    t.type("L");
    t.run();
    EXPECT_EQ(t.message(), "Warning: You can't afford this skill.");
}

// A skill that needs a detail is already in its slot while the prompt is open, and the cursor
// stays on it instead of moving to a new entry bar. The code takes 5 columns and "Art: " another
// 5, so typing starts in column 11.
TEST(DetailPrompt, ShownOnTheNewSlot) {
    SkillScreenRun t;
    t.type("G2").enter();
    t.run();
    EXPECT_EQ(t.message(), "Specify skill further.");
    expectColour(t.grid(), 23, 1, 22, 12, 0);
    EXPECT_EQ(textAt(t.grid(), 3, 1, 10), "G2   Art: ");
    expectColour(t.grid(), 3, 1, 37, 0, kRed);
    EXPECT_EQ(t.game.skillScreen.cursorSlot, 1);
    EXPECT_EQ(t.game.skillScreen.pendingDetailSlot, 1);
    EXPECT_EQ(t.m.console.cursorCol(), 11);
}

TEST(DetailPrompt, AcceptedAndIgnoredCharacters) {
    SkillScreenRun t;
    t.type("G2").enter();
    // Refused keys must not enter the text, or the two Backspaces would remove them instead of
    // letters. They shorten "pastel" to "past", and "els" completes it to "pastels". The comma is
    // dropped too, while "/" and "!" are kept.
    t.type("Oil, ").key(27).ext(scan::left).type("pastel:;@[_{~").key(8).key(8).type("els 2/3!").enter();
    t.run();
    EXPECT_EQ(t.slotText(1), text24("Art: Oil pastels 2/3!"));
    EXPECT_EQ(t.game.skillScreen.pendingDetailSlot, 0);
    EXPECT_EQ(textAt(t.grid(), 3, 1, 29), "G2   " + text24("Art: Oil pastels 2/3!"));
    expectColour(t.grid(), 4, 1, 37, 0, kRed);
    EXPECT_EQ(t.message(), "");
}

TEST(DetailPrompt, DigitsZeroToNineAndTheBoundsOfTheCodes) {
    // Codes 33 to 57 are taken, "9" (57) the last of them; 58 (":") and 64
    // ("@") are not; the blank, "A" to "Z" and "a" to "z" are.
    SkillScreenRun t;
    t.type("G2").enter();
    t.type("!0189:@AZaz 9").enter();
    t.run();
    EXPECT_EQ(t.slotText(1), text24("Art: !0189AZaz 9"));
    EXPECT_EQ(textAt(t.grid(), 3, 1, 29), "G2   " + text24("Art: !0189AZaz 9"));
}

// Backspace blanks the erased cell and moves the cursor back, but stops at the prefix: pressed on
// an empty detail it leaves "Art: " whole. The prefix takes 5 of the 24 characters, so letters
// after "s", the nineteenth, are ignored.
TEST(DetailPrompt, BackspaceEchoAndTheLimit) {
    SkillScreenRun t;
    t.type("G2").enter().type("Oiq").key(8);
    t.run();
    EXPECT_EQ(textAt(t.grid(), 3, 6, 13), "Art: Oi ");
    EXPECT_EQ(t.m.console.cursorCol(), 13);

    SkillScreenRun u;
    u.type("G2").enter().key(8).type("abcdefghijklmnopqrstuvwxyz").enter();
    u.run();
    EXPECT_EQ(u.slotText(1), "Art: abcdefghijklmnopqrs");  // 19 characters of detail
}

TEST(DetailPrompt, EmptyDetailIsStoredAsBlanks) {
    SkillScreenRun t;
    t.type("G2").enter().enter();
    t.run();
    EXPECT_EQ(t.slotText(1), text24("Art: "));
}

// Each half holds 15 slots, so slot 16 is the first row of the right half. The prompt has to take
// its column from the slot, not assume column 1.
TEST(DetailPrompt, OnTheRightHalf) {
    SkillScreenRun t;
    for (int j = 1; j <= 15; ++j) t.setSlot(j, rec::C1, 0, 1);
    t.type("G2").enter().type("Oil");
    t.run();
    EXPECT_EQ(t.game.skillScreen.cursorSlot, 16);
    EXPECT_EQ(textAt(t.grid(), 3, 41, 53), "G2   Art: Oil");
    expectColour(t.grid(), 3, 41, 77, 0, kRed);
}

// An unmet prerequisite does not stop the addition; it makes the highlighted row blink. The record
// of G2 is replaced by one that requires G1, which the character lacks.
TEST(DetailPrompt, BlinksWhenThePrerequisiteIsUnmet) {
    SkillScreenRun t;
    t.skills.records[rec::G2 - 1] = test::makeRecord("G2", "Art", "1/1/1 ", "G1", "", 'y');
    t.type("G2").enter();
    t.run();
    expectColour(t.grid(), 3, 1, 37, 0, kRed, true);
}

// The ": " before a detail needs two characters, so it fits a name of up to 22 in the 24 of the
// slot text. Longer names are padded or fill the text exactly. In all three cases no room is left,
// and the typed "xyz" is neither shown nor stored.
TEST(DetailPrompt, NamesThatFillTheText) {
    struct Case {
        const char* code;
        std::string name;
        std::string shownAfterPrompt;  // columns 6-31 of the row during the prompt
        std::string stored;
    } cases[] = {
        {"G3", test::kName22, test::kName22 + ":  " + " 0", test::kName22 + ": "},
        {"G4", test::kName23, test::kName23 + "   0", test::kName23 + " "},
        {"G5", test::kName24, test::kName24 + "  0", test::kName24},
    };
    for (const Case& c : cases) {
        SkillScreenRun t;
        t.type(c.code).enter().type("xyz");
        t.run();
        EXPECT_EQ(t.message(), "Specify skill further.") << c.code;
        EXPECT_EQ(textAt(t.grid(), 3, 6, 6 + static_cast<int>(c.shownAfterPrompt.size()) - 1), c.shownAfterPrompt)
            << c.code;

        // The first run stopped with the prompt open. The second goes on from the same state, and
        // this Enter closes the prompt.
        t.enter();
        t.run();
        EXPECT_EQ(t.slotText(1), c.stored) << c.code;
        EXPECT_EQ(t.slotText(1).size(), 24u);
        EXPECT_EQ(textAt(t.grid(), 3, 1, 37), std::string(c.code) + "   " + c.stored + "  0   1 ") << c.code;
    }
}

}  // namespace
}  // namespace ashcomb
