// The career screen: the list and the digit choice, the points of a fixed
// career, and the distribution of the career "Other".
#include "character/keys.h"
#include "game_fixture.h"
#include "screens/screens.h"

namespace ashcomb {
namespace {

using test::career;
using test::expectColour;
using test::GameFixture;
using test::rowText;
using test::runScreen;
using test::textAt;
using test::trimmedRow;

// Eleven columns wide, so it is compared with columns 1 to 11 of a category's row. The category's
// name follows in column 15, after three blanks.
const std::string kPointer = blanks(9) + charText(196) + charText(26);
const Tone kClick{10000, 0.1};

void press(GameFixture& f, int scan, int times = 1) {
    for (int i = 0; i < times; ++i) f.host.extendedKey(scan);
}

// Soldier, Other and "other" (a fixed career despite its name).
void threeCareers(GameFixture& f, std::array<int, 7> otherPoints = {}) {
    f.careers.careers = {career("Soldier", {4, 20, 6, 8, 10, 3, 5}), career("Other", otherPoints),
                         career("other", {1, 2, 3, 4, 5, 6, 7})};
}

// Screen D of the career "Other" after the constraints answer.
void toAllocation(GameFixture& f, char answer, std::array<int, 7> otherPoints = {}) {
    // Only queues input: 2 picks "Other" and the answer settles the constraints. Keys that a test
    // adds afterwards are read on the allocation screen, once runScreen is called.
    threeCareers(f, otherPoints);
    f.host.type("2");
    f.host.type(std::string(1, answer));
}

// The first picture shown in which the list's row `row` reads "Choose a Career: "
// and the echoed digit; null when none was shown.
const Grid* echoShown(const GameFixture& f, int row, char digit) {
    // The echo is on the screen only briefly, so the final grid no longer has it and the recorded
    // pictures are searched instead. The result points into the fixture's history and must not be
    // used after the fixture is gone or more pictures are added.
    for (const Grid& g : f.host.history)
        if (textAt(g, row, 15, 32) == std::string("Choose a Career: ") + digit) return &g;
    return nullptr;
}

// Reads the career list and not the character. Points given to "Other" change its entry in the
// list at once, while the character's budget is filled only when Enter accepts them.
int value(const GameFixture& f, int c) { return f.careers.career(2).careerPoints[static_cast<size_t>(c)]; }

TEST(CareerList, Layout) {
    GameFixture f;
    threeCareers(f);
    ASSERT_FALSE(runScreen(f, runCareerScreen));
    const Grid& g = f.grid();
    EXPECT_EQ(trimmedRow(g, 1), blanks(14) + "Character Career");
    EXPECT_EQ(trimmedRow(g, 2), "");
    EXPECT_EQ(trimmedRow(g, 3), blanks(14) + "1. Soldier");
    EXPECT_EQ(trimmedRow(g, 4), blanks(14) + "2. Other");
    EXPECT_EQ(trimmedRow(g, 5), blanks(14) + "3. other");
    EXPECT_EQ(g.at(3, 18).code, 'S');
    EXPECT_EQ(trimmedRow(g, 6), "");
    // The prompt ends in a blank in column 31, just before the place of the digit. trimmedRow
    // would drop it, so the first 31 characters of the whole row are compared.
    EXPECT_EQ(rowText(g, 7).substr(0, 31), blanks(14) + "Choose a Career: ");
    EXPECT_EQ(trimmedRow(g, 8), "");
    expectColour(g, 1, 15, 30, 11, 0);
    for (int r = 3; r <= 5; ++r) expectColour(g, r, 15, 21, 11, 0);
    expectColour(g, 7, 15, 31, 14, 0);
    EXPECT_TRUE(f.host.tones.empty());
}

TEST(CareerList, OnlyAnOrdinaryDigitOfACareerIsTakenWithOneClick) {
    GameFixture f;
    threeCareers(f);
    // With three careers, 0, 4 and 9 are digits that name no career, and the other characters are
    // no digits. They must all be passed over without ending the choice.
    f.host.type("x04 9");
    f.host.key(key::enter);
    f.host.key(key::esc);
    press(f, '1');  // an extended key whose scan code is the character 1
    press(f, scan::f1);
    f.host.type("1");
    ASSERT_FALSE(runScreen(f, runCareerScreen));
    EXPECT_EQ(f.character.careerIndex, 1);
    // Exactly one tone in the list means that the ignored keys made no sound at all, and that only
    // the digit that was taken clicked.
    EXPECT_EQ(f.host.tones, std::vector<Tone>{kClick});
    // The echo, seen before screen B replaces the list.
    const Grid* echoed = echoShown(f, 7, '1');
    ASSERT_NE(echoed, nullptr);
    expectColour(*echoed, 7, 32, 32, 11, 0);
    EXPECT_EQ(trimmedRow(*echoed, 8), "");
    EXPECT_EQ(trimmedRow(f.grid(), 1), blanks(14) + "Skill Points for Soldier");
}

TEST(CareerList, TheTenthCareerIsShownAsZeroAndChosenWithZero) {
    auto tenCareers = [](GameFixture& f) {
        // The first category of each career gets the career's own number as its points. The budget
        // copied later thus tells which career was really taken.
        for (int i = 1; i <= 10; ++i) f.careers.careers.push_back(career("Career " + std::to_string(i), {i, 0, 0, 0, 0, 0, 0}));
    };
    GameFixture f;
    tenCareers(f);
    ASSERT_FALSE(runScreen(f, runCareerScreen));
    for (int i = 1; i <= 9; ++i) EXPECT_EQ(trimmedRow(f.grid(), 2 + i), blanks(14) + std::to_string(i) + ". Career " + std::to_string(i));
    EXPECT_EQ(trimmedRow(f.grid(), 12), blanks(14) + "0. Career 10");
    // The list starts in row 3 and is followed by one blank row, so the prompt stands in row 4
    // plus the number of careers: 14 for ten, 7 for three.
    EXPECT_EQ(rowText(f.grid(), 14).substr(0, 31), blanks(14) + "Choose a Career: ");

    GameFixture ten;
    tenCareers(ten);
    ten.host.type("0");
    ASSERT_FALSE(runScreen(ten, runCareerScreen));
    EXPECT_EQ(ten.character.careerIndex, 10);
    EXPECT_EQ(ten.host.tones, std::vector<Tone>{kClick});
    EXPECT_NE(echoShown(ten, 14, '0'), nullptr);
    EXPECT_EQ(trimmedRow(ten.grid(), 1), blanks(14) + "Skill Points for Career 10");

    GameFixture accepted;
    tenCareers(accepted);
    // The 0 chooses the tenth career and the x accepts its points. The 10 found in the first
    // category then shows that 0 was turned into index 10 and not used as it is.
    accepted.host.type("0x");
    EXPECT_EQ(runScreen(accepted, runCareerScreen), State::skillScreen);
    EXPECT_EQ(accepted.character.pointsLeft[1], 10);
    EXPECT_EQ(accepted.character.startingBudget[1], 10);

    GameFixture nine;
    tenCareers(nine);
    nine.host.type("9");
    ASSERT_FALSE(runScreen(nine, runCareerScreen));
    EXPECT_EQ(nine.character.careerIndex, 9);

    GameFixture fewer;  // with nine careers or fewer, 0 chooses nothing
    tenCareers(fewer);
    fewer.careers.careers.pop_back();
    fewer.host.type("0");
    ASSERT_FALSE(runScreen(fewer, runCareerScreen));
    // The index keeps its starting value 0, which stands for no career chosen yet. The key must
    // not be stored before it is known to name a career.
    EXPECT_EQ(fewer.character.careerIndex, 0);
    EXPECT_TRUE(fewer.host.tones.empty());
}

TEST(CareerPoints, ScreenBLayout) {
    GameFixture f;
    threeCareers(f);
    f.host.type("1");
    ASSERT_FALSE(runScreen(f, runCareerScreen));
    const Grid& g = f.grid();
    EXPECT_EQ(trimmedRow(g, 1), blanks(14) + "Skill Points for Soldier");
    EXPECT_EQ(trimmedRow(g, 2), "");
    const char* names[] = {"Mechanical", "Combat", "Specialty", "Education", "General", "Language", "Spare"};
    const int values[] = {4, 20, 6, 8, 10, 3, 5};
    for (int c = 1; c <= 7; ++c) {
        std::string name = names[c - 1];
        // The blank before the number is the place of a sign, so the digits start in column 30.
        // The blank behind it is not expected here because trimmedRow cuts it off; the Combat row
        // is compared below with both.
        EXPECT_EQ(trimmedRow(g, 2 + c), blanks(14) + name + blanks(14 - static_cast<int>(name.size())) + " " +
                                            std::to_string(values[c - 1]))
            << c;
        expectColour(g, 2 + c, 15, 32, 11, 0);
    }
    EXPECT_EQ(textAt(g, 4, 29, 32), " 20 ");
    for (int r : {10, 11, 13}) EXPECT_EQ(trimmedRow(g, r), "") << r;
    EXPECT_EQ(trimmedRow(g, 12), blanks(14) + "Hit any key to continue");
    expectColour(g, 12, 15, 37, 14, 0);
}

TEST(CareerPoints, EveryKeyOnScreenBAcceptsTheCareer) {
    // A negative number in this list stands for an extended key with that scan code. Even Esc and
    // N accept the career here, so there is no way back to the list from this screen.
    for (int k : {key::esc, key::enter, int('x'), int('N'), -scan::up, -scan::f1}) {
        GameFixture f;
        threeCareers(f);
        f.host.type("1");
        k < 0 ? f.host.extendedKey(-k) : f.host.key(k);
        EXPECT_EQ(runScreen(f, runCareerScreen), State::skillScreen) << k;
        EXPECT_EQ(f.character.careerIndex, 1);
        // Index 0 is not used by a category, so the seven values start at index 1. The same array
        // must be found in the budget, in the points left and, unchanged, in the career itself.
        const std::array<int, 8> expected{0, 4, 20, 6, 8, 10, 3, 5};
        EXPECT_EQ(f.character.startingBudget, expected) << k;
        EXPECT_EQ(f.character.pointsLeft, expected) << k;
        EXPECT_EQ(f.careers.career(1).careerPoints, expected) << k;
        EXPECT_EQ(f.host.tones.at(1), kClick) << k;  // the click of screen B's key
    }
}

TEST(CareerPoints, ANameThatDiffersFromOtherOnlyInCaseIsAFixedCareer) {
    GameFixture f;
    threeCareers(f);
    f.host.type("3");
    // With only one key queued, the run stops at the screen that follows the choice. The closing
    // line about any key proves that it is the screen of a fixed career and not the constraints
    // question.
    ASSERT_FALSE(runScreen(f, runCareerScreen));
    EXPECT_EQ(trimmedRow(f.grid(), 1), blanks(14) + "Skill Points for other");
    EXPECT_EQ(trimmedRow(f.grid(), 12), blanks(14) + "Hit any key to continue");
    EXPECT_EQ(f.character.careerIndex, 3);
}

TEST(OtherCareer, ConstraintsQuestionIgnoresEverythingButYesAndNo) {
    GameFixture f;
    threeCareers(f);
    f.host.type("2");
    f.host.key(key::esc);
    f.host.key(key::enter);
    f.host.type("xq7");
    press(f, scan::up);
    ASSERT_FALSE(runScreen(f, runCareerScreen));
    const Grid& g = f.grid();
    EXPECT_EQ(trimmedRow(g, 1), "The Player's Guide puts two constraints on the development");
    EXPECT_EQ(trimmedRow(g, 2), "of this very unusual career type.");
    EXPECT_EQ(trimmedRow(g, 3), "");
    EXPECT_EQ(trimmedRow(g, 4), "1. Your character gets 30 skill points maximum.");
    EXPECT_EQ(trimmedRow(g, 5), "2. You can't put more than 8 into any one category.");
    EXPECT_EQ(trimmedRow(g, 6), "");
    EXPECT_EQ(rowText(g, 7).substr(0, 50), "Do you want to play by these constraints?  (Y/N)  ");
    // The question is written with two blanks behind it, up to column 50, but ends visibly at
    // column 48. A longer trimmed row would mean that an answer had been echoed.
    EXPECT_EQ(trimmedRow(g, 7).size(), 48u);  // no answer yet
    for (int r = 8; r <= 24; ++r) EXPECT_EQ(trimmedRow(g, r), "") << r;
    expectColour(g, 1, 1, 58, 11, 0);
    expectColour(g, 5, 1, 51, 11, 0);
    expectColour(g, 7, 1, 50, 14, 0);
    // Ignored keys click on this question, unlike on the career list, where they are silent. The
    // sum is 1 + 6 + 10 = 17.
    EXPECT_EQ(f.host.tones.size(), 1u + 6u + 10u);  // the digit, six keys, the Enter run
}

TEST(OtherCareer, AllocationScreenLayout) {
    for (char answer : {'y', 'N'}) {
        GameFixture f;
        toAllocation(f, answer);
        ASSERT_FALSE(runScreen(f, runCareerScreen));
        const Grid& g = f.grid();
        // The allocation screen is written below the question without clearing it, and goes down
        // to row 24. Row 1 would be lost if writing the last row made the screen scroll.
        EXPECT_EQ(trimmedRow(g, 1), "The Player's Guide puts two constraints on the development");  // nothing scrolled
        // The answer is echoed as a word from column 51 on. "No." is one column shorter than
        // "Yes.", which is why its text is compared with a blank added and its colour only up to
        // column 53.
        EXPECT_EQ(textAt(g, 7, 51, 54), answer == 'y' ? "Yes." : "No. ");
        expectColour(g, 7, 51, answer == 'y' ? 54 : 53, 11, 0);
        EXPECT_EQ(trimmedRow(g, 8), "");
        EXPECT_EQ(trimmedRow(g, 9), "");
        EXPECT_EQ(trimmedRow(g, 10), blanks(14) + "Skill Points for Other");
        EXPECT_EQ(trimmedRow(g, 11), "");
        EXPECT_EQ(trimmedRow(g, 12), kPointer + blanks(3) + "Mechanical" + blanks(4) + " 0");
        expectColour(g, 12, 1, 11, 12, 0);
        EXPECT_EQ(trimmedRow(g, 18), blanks(14) + "Spare" + blanks(9) + " 0");
        EXPECT_EQ(trimmedRow(g, 19), blanks(14) + "Total" + blanks(9) + " 0");
        for (int r = 10; r <= 19; ++r) expectColour(g, r, 15, 31, 11, 0);
        for (int r : {20, 21}) EXPECT_EQ(trimmedRow(g, r), "") << r;
        EXPECT_EQ(trimmedRow(g, 22), blanks(10) + charText(27) + charText(26) + " = -/+ Points" + blanks(6) +
                                         charText(18) + " = Move");
        EXPECT_EQ(g.at(22, 11).code, 27);
        EXPECT_EQ(g.at(22, 12).code, 26);
        EXPECT_EQ(g.at(22, 32).code, 18);
        EXPECT_EQ(textAt(g, 22, 33, 39), " = Move");
        EXPECT_EQ(trimmedRow(g, 23), blanks(10) + "(Enter) = Accept Skill Points");
        EXPECT_EQ(trimmedRow(g, 24), blanks(11) + "(Esc)  = Exit Program");
        expectColour(g, 22, 11, 39, 14, 0);
        expectColour(g, 23, 11, 39, 14, 0);
        expectColour(g, 24, 12, 32, 14, 0);
    }
}

TEST(OtherCareer, WithConstraintsThirtyPointsAndEightPerCategory) {
    GameFixture f;
    toAllocation(f, 'Y');
    // Mechanical stops at 8, Spare and Language take 8 each, and that makes 24. General therefore
    // gets only 6 of its 8 presses before the total is 30, so both limits are met in one run.
    press(f, scan::right, 9);  // the ninth is refused
    press(f, scan::down, 6);
    press(f, scan::right, 9);  // Spare too
    press(f, scan::up);
    press(f, scan::right, 8);
    press(f, scan::up);
    press(f, scan::right, 8);  // 6 of these fit: the 31st point is refused
    ASSERT_FALSE(runScreen(f, runCareerScreen));
    EXPECT_EQ(value(f, 1), 8);
    EXPECT_EQ(value(f, 7), 8);
    EXPECT_EQ(value(f, 6), 8);
    EXPECT_EQ(value(f, 5), 6);
    EXPECT_EQ(textAt(f.grid(), 19, 15, 32), "Total" + blanks(9) + " 30 ");
    // Category 5 is in row 11 + 5 = 16, where the pointer stays: a refused point does not move it.
    EXPECT_EQ(textAt(f.grid(), 16, 1, 11), kPointer);

    // The same again, then two points taken back, one added elsewhere, accepted.
    GameFixture h;
    toAllocation(h, 'Y');
    press(h, scan::right, 9);
    press(h, scan::down, 6);
    press(h, scan::right, 9);
    press(h, scan::up);
    press(h, scan::right, 8);
    press(h, scan::up);
    press(h, scan::right, 8);
    press(h, scan::left, 2);  // removing is always possible, and lowers the total
    // General has gone from 6 to 4 and the total to 28. Three rows up is Combat, whose one point
    // makes 29, so the points taken back can be used in another category.
    press(h, scan::up, 3);
    press(h, scan::right);    // Combat: a total of 28 leaves room
    h.host.key(key::enter);
    EXPECT_EQ(runScreen(h, runCareerScreen), State::skillScreen);
    const std::array<int, 8> expected{0, 8, 1, 0, 0, 4, 8, 8};
    EXPECT_EQ(h.character.startingBudget, expected);
    EXPECT_EQ(h.character.pointsLeft, expected);
    EXPECT_EQ(h.character.careerIndex, 2);
}

TEST(OtherCareer, WithoutConstraintsNoUpperLimit) {
    GameFixture f;
    toAllocation(f, 'n');
    // 12 and 25 are both above 8, and their sum of 37 is above 30, so each of the two constraints
    // would have refused some of these presses.
    press(f, scan::right, 12);
    press(f, scan::down, 6);
    press(f, scan::right, 25);
    ASSERT_FALSE(runScreen(f, runCareerScreen));
    EXPECT_EQ(value(f, 1), 12);
    EXPECT_EQ(value(f, 7), 25);
    EXPECT_EQ(textAt(f.grid(), 12, 29, 32), " 12 ");
    EXPECT_EQ(textAt(f.grid(), 18, 29, 32), " 25 ");
    EXPECT_EQ(textAt(f.grid(), 19, 29, 32), " 37 ");
}

TEST(OtherCareer, PointerStopsAtTheFirstAndLastCategory) {
    GameFixture f;
    toAllocation(f, 'y');
    press(f, scan::up);
    ASSERT_FALSE(runScreen(f, runCareerScreen));
    EXPECT_EQ(textAt(f.grid(), 12, 1, 11), kPointer);

    GameFixture g;
    toAllocation(g, 'y');
    // Six presses reach Spare. The other two must not move the pointer to the Total row below it,
    // which looks like a category but cannot be changed.
    press(g, scan::down, 8);
    ASSERT_FALSE(runScreen(g, runCareerScreen));
    for (int r = 12; r <= 17; ++r) EXPECT_EQ(textAt(g.grid(), r, 1, 11), blanks(11)) << r;
    EXPECT_EQ(textAt(g.grid(), 18, 1, 11), kPointer);
    EXPECT_EQ(textAt(g.grid(), 19, 1, 14), blanks(14));
}

TEST(OtherCareer, LeftOnZeroAndOtherKeysChangeNothing) {
    GameFixture quiet;
    toAllocation(quiet, 'y');
    ASSERT_FALSE(runScreen(quiet, runCareerScreen));

    GameFixture f;
    toAllocation(f, 'y');
    // Left at 0 must leave the total alone as well as the value. If only the value were held at 0,
    // the Total row would show -3 and the grids would differ.
    press(f, scan::left, 3);
    f.host.type("KMxy");
    press(f, scan::f1);
    ASSERT_FALSE(runScreen(f, runCareerScreen));
    EXPECT_EQ(f.grid(), quiet.grid());
    for (int c = 1; c <= 7; ++c) EXPECT_EQ(value(f, c), 0);
}

TEST(OtherCareer, FileValuesCountForTheCategoryLimitButNotForTheTotal) {
    GameFixture f;
    toAllocation(f, 'Y', {0, 8, 0, 0, 0, 0, 3});
    press(f, scan::down);
    press(f, scan::right);   // Combat is at 8 already
    // Combat goes from 8 to 6. The total began at 0 and not at the 11 points from the file, so it
    // is now -2, with the minus sign in the column that is blank for positive numbers.
    press(f, scan::left, 2); // the total goes below 0
    ASSERT_FALSE(runScreen(f, runCareerScreen));
    EXPECT_EQ(value(f, 2), 6);
    EXPECT_EQ(trimmedRow(f.grid(), 13), kPointer + blanks(3) + "Combat" + blanks(8) + " 6");
    EXPECT_EQ(trimmedRow(f.grid(), 18), blanks(14) + "Spare" + blanks(9) + " 3");
    EXPECT_EQ(textAt(f.grid(), 19, 29, 32), "-2  ");

    // From -2, 32 points fit before the running total reaches 30.
    GameFixture g;
    toAllocation(g, 'Y', {0, 8, 0, 0, 0, 0, 3});
    press(g, scan::down);
    press(g, scan::left, 2);
    // Four categories from 0 to 8 are 32 points, and -2 + 32 = 30. Every one of these presses is
    // accepted, the last one just reaching the limit.
    for (int c = 3; c <= 6; ++c) {
        press(g, scan::down);
        press(g, scan::right, 8);
    }
    press(g, scan::up, 4);
    press(g, scan::right);  // Combat at 6, but the total is 30
    g.host.key(key::enter);
    EXPECT_EQ(runScreen(g, runCareerScreen), State::skillScreen);
    // These values add up to 41, although the running total is 30: the 3 points of Spare and the 8
    // that Combat started with were never counted in it.
    const std::array<int, 8> expected{0, 0, 6, 8, 8, 8, 8, 3};
    EXPECT_EQ(g.character.startingBudget, expected);
    EXPECT_EQ(g.character.pointsLeft, expected);
}

TEST(OtherCareer, FileValuesWithoutConstraints) {
    GameFixture f;
    toAllocation(f, 'N', {0, 8, 0, 0, 0, 0, 3});
    press(f, scan::down);
    press(f, scan::right, 3);
    press(f, scan::down, 5);
    // Spare can be lowered to 0 even though its 3 points came from the file. The three points
    // added to Combat and the three removed here cancel out, so the total is 0 again.
    press(f, scan::left, 4);  // three to 0, then nothing
    ASSERT_FALSE(runScreen(f, runCareerScreen));
    EXPECT_EQ(value(f, 2), 11);
    EXPECT_EQ(value(f, 7), 0);
    EXPECT_EQ(textAt(f.grid(), 19, 29, 31), " 0 ");
}

TEST(OtherCareer, EscLeavesEnterOnZeroesAccepts) {
    GameFixture f;
    toAllocation(f, 'y');
    press(f, scan::right, 3);
    f.host.key(key::esc);
    EXPECT_EQ(runScreen(f, runCareerScreen), State::exitScreen);
    // The three points were already in the career's entry when Esc came, but the character's
    // arrays are still all zero. They are filled on acceptance only.
    EXPECT_EQ(f.character.startingBudget, (std::array<int, 8>{}));
    EXPECT_EQ(f.character.pointsLeft, (std::array<int, 8>{}));

    GameFixture g;
    toAllocation(g, 'n');
    // Giving out no points at all is allowed: Enter asks for no minimum, and the career is taken
    // with an empty budget.
    g.host.key(key::enter);
    EXPECT_EQ(runScreen(g, runCareerScreen), State::skillScreen);
    EXPECT_EQ(g.character.careerIndex, 2);
    EXPECT_EQ(g.character.pointsLeft, (std::array<int, 8>{}));
}

}  // namespace
}  // namespace ashcomb

namespace ashcomb {
namespace {

// The usual road: 13 points added to rolls of 262, the chart, the second
// career, and its points as the budget of the skill screen.
TEST(CareerRoad, FromTheRollsToTheSkillScreen) {
    GameFixture f;
    f.setRolls({41, 50, 63, 55, 53});
    f.careers.careers = {career("Scout", {1, 1, 1, 1, 1, 1, 1}), career("Engineer", {30, 5, 10, 15, 10, 4, 6})};
    // 13 points take STR from 41 to 54, below the limit of 70, and the total from 262 to 275. With
    // nothing left to give, Enter leads to the chart without the prompt.
    for (int i = 0; i < 13; ++i) f.host.extendedKey(scan::right);
    f.host.key(key::enter);
    // All the keys are queued before the first screen runs, and each screen takes only its own.
    // The x is for the chart, the 2 picks the career and the blank accepts its points.
    f.host.type("x2 ");
    EXPECT_EQ(runScreen(f, runAttributeScreen), State::attributeChart);
    EXPECT_EQ(f.character.pointsUsed, 275);
    EXPECT_EQ(f.current(1), 54);
    EXPECT_EQ(runScreen(f, runAttributeChart), State::careerScreen);
    // The average must come from the raised STR, (54 + 50) / 2 = 52. The rolled value of 41 would
    // give 46, so the chart has to work from the current ratings.
    EXPECT_EQ(f.current(6), averageUp(54, 50));
    EXPECT_EQ(runScreen(f, runCareerScreen), State::skillScreen);
    EXPECT_EQ(f.character.careerIndex, 2);
    const std::array<int, 8> expected{0, 30, 5, 10, 15, 10, 4, 6};
    EXPECT_EQ(f.character.pointsLeft, expected);
    EXPECT_EQ(f.character.startingBudget, expected);
}

}  // namespace
}  // namespace ashcomb
