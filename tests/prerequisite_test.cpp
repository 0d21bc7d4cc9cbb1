// Whether a slot's prerequisite is unmet, with and without the optional rule,
// and the points total of the legend.
#include "screens/prerequisite.h"
#include "skill_fixture.h"

namespace ashcomb {
namespace {

namespace rec = test::rec;

struct Held {
    int record;
    int level;
};

// Evaluates the slot `j` of a character holding `slots`, in record order.
int unmetIn(const SkillTable& t, std::vector<Held> slots, int j, char optionalRule = 'N') {
    Character ch;
    ch.optionalRule = optionalRule;
    for (const Held& h : slots) {
        ch.slotCount += 1;
        ch.skillSlots[static_cast<size_t>(ch.slotCount)] =
            SkillSlot{h.record, columns(t.record(h.record), 6, 29), 1, h.level};
    }
    return evaluatePrerequisite(ch, t, j);
}

int unmet(std::vector<Held> slots, int j, char optionalRule = 'N') {
    return unmetIn(test::fixtureTable(), slots, j, optionalRule);
}

TEST(Prerequisite, NoCodesNeverUnmet) {
    EXPECT_EQ(unmet({{rec::E1, 5}}, 1), 0);
    EXPECT_EQ(unmet({{rec::E1, 5}}, 1, 'Y'), 0);
}

TEST(Prerequisite, MissingPrerequisiteIsUnmet) {
    EXPECT_EQ(unmet({{rec::C2, 0}}, 1), 1);
    EXPECT_EQ(unmet({{rec::C1, 0}, {rec::C2, 0}}, 2), 0);
}

TEST(Prerequisite, OnlySecondCodeWhenFirstIsBlank) {
    // E5 has a blank column 51 and E3a in columns 56-59.
    EXPECT_EQ(unmet({{rec::E3a, 0}, {rec::E5, 0}}, 2), 0);
    EXPECT_EQ(unmet({{rec::E3, 0}, {rec::E5, 0}}, 2), 1);
}

TEST(Prerequisite, SecondCodeOfOneCharacter) {
    // "L" and three blanks in columns 56-59: the language record, whose
    // columns 1-4 are "L" and three blanks. E7 has nothing in columns 51-54,
    // E8 has C1 there.
    SkillTable t = test::fixtureTable();
    t.records.push_back(test::makeRecord("E7", "Linguistics", "1/1/1 ", "", "L"));
    const int e7 = t.skillCount();
    t.records.push_back(test::makeRecord("E8", "Philology", "1/1/1 ", "C1", "L"));
    const int e8 = t.skillCount();
    ASSERT_EQ(columns(t.record(e7), 51, 59), "     L   ");
    EXPECT_EQ(unmetIn(t, {{e7, 0}}, 1), 1);
    EXPECT_EQ(unmetIn(t, {{rec::L, 0}, {e7, 0}}, 2), 0);
    EXPECT_EQ(unmetIn(t, {{rec::L, 0}, {e7, 2}}, 2, 'Y'), 1);
    EXPECT_EQ(unmetIn(t, {{rec::L, 2}, {e7, 2}}, 2, 'Y'), 0);
    EXPECT_EQ(unmetIn(t, {{e8, 0}}, 1), 1);
    EXPECT_EQ(unmetIn(t, {{rec::L, 0}, {e8, 0}}, 2), 0);
    EXPECT_EQ(unmetIn(t, {{rec::C1, 0}, {e8, 0}}, 2), 0);
}

TEST(Prerequisite, CodeMatchesAllFourColumns) {
    // E4 requires "E3  ": E3a and E31 merely begin with E3.
    EXPECT_EQ(unmet({{rec::E3, 0}, {rec::E4, 0}}, 2), 0);
    EXPECT_EQ(unmet({{rec::E3a, 0}, {rec::E31, 0}, {rec::E4, 0}}, 3), 1);
}

TEST(Prerequisite, EitherOfTwoCodesSuffices) {
    EXPECT_EQ(unmet({{rec::E1, 0}, {rec::E6, 0}}, 2), 0);
    EXPECT_EQ(unmet({{rec::E6, 0}, {rec::G1, 0}}, 1), 0);
    EXPECT_EQ(unmet({{rec::E6, 0}}, 1), 1);
}

TEST(Prerequisite, OptionalRuleOffIgnoresLevels) {
    EXPECT_EQ(unmet({{rec::E1, 0}, {rec::E2, 5}}, 2, 'N'), 0);
}

TEST(Prerequisite, OptionalRuleOnComparesLevels) {
    struct Case {
        int prerequisite, prerequisiteLevel, dependentLevel, expected;
    } cases[] = {
        {rec::E1, 1, 2, 1},  // below the dependent and able to rise
        {rec::E1, 2, 2, 0},  // equal
        {rec::E1, 3, 2, 0},  // above
        {rec::E1, 0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(unmet({{c.prerequisite, c.prerequisiteLevel}, {rec::E2, c.dependentLevel}}, 2, 'Y'), c.expected)
            << c.prerequisiteLevel << " vs " << c.dependentLevel;
}

TEST(Prerequisite, OptionalRulePrerequisiteAtItsHighestLevel) {
    // A fixture table where the prerequisite can never rise (column 43 blank)
    // or stops at level 3 (column 45 blank).
    SkillTable t;
    t.records = {test::makeRecord("G1", "Hiking", "1/ /  "), test::makeRecord("G2", "Riding", "1/1/  "),
                 test::makeRecord("G3", "Trekking", "1/1/1 ", "G1"), test::makeRecord("G4", "Jumping", "1/1/1 ", "G2")};
    Character ch;
    ch.optionalRule = 'Y';
    ch.slotCount = 4;
    ch.skillSlots[1] = SkillSlot{1, test::text24("Hiking"), 1, 0};
    ch.skillSlots[2] = SkillSlot{2, test::text24("Riding"), 1, 2};
    ch.skillSlots[3] = SkillSlot{3, test::text24("Trekking"), 1, 5};
    ch.skillSlots[4] = SkillSlot{4, test::text24("Jumping"), 1, 4};
    EXPECT_EQ(evaluatePrerequisite(ch, t, 3), 0);  // G1 at its highest level, 0
    EXPECT_EQ(evaluatePrerequisite(ch, t, 4), 1);  // G2 at 2 of 3
    ch.skillSlots[2].level = 3;
    EXPECT_EQ(evaluatePrerequisite(ch, t, 4), 0);  // G2 at 3 of 3
}

TEST(Prerequisite, RepeatedPrerequisiteSatisfiedByAnyCopy) {
    SkillTable t;
    t.records = {test::makeRecord("G1", "Art", "1/1/1 ", "", "", 'y'), test::makeRecord("G2", "Sculpture", "1/1/1 ", "G1")};
    Character ch;
    ch.optionalRule = 'Y';
    ch.slotCount = 3;
    ch.skillSlots[1] = SkillSlot{1, test::text24("Art: Oil"), 1, 1};
    ch.skillSlots[2] = SkillSlot{1, test::text24("Art: Clay"), 1, 3};
    ch.skillSlots[3] = SkillSlot{2, test::text24("Sculpture"), 1, 3};
    EXPECT_EQ(evaluatePrerequisite(ch, t, 3), 0);
    ch.skillSlots[2].level = 2;
    EXPECT_EQ(evaluatePrerequisite(ch, t, 3), 1);
}

TEST(Prerequisite, OwnCodeIsAlwaysSatisfied) {
    EXPECT_EQ(unmet({{rec::G8, 0}}, 1), 0);
    EXPECT_EQ(unmet({{rec::G8, 5}}, 1, 'Y'), 0);
}

TEST(Prerequisite, AnyRuleValueButNPutsTheLevelTestInForce) {
    EXPECT_EQ(unmet({{rec::E1, 0}, {rec::E2, 1}}, 2, 'y'), 1);
    EXPECT_EQ(unmet({{rec::E1, 0}, {rec::E2, 1}}, 2, 'N'), 0);
}

TEST(BudgetTotal, SumsAllSevenCategories) {
    Character ch;
    ch.pointsLeft = {99, 1, 2, 3, 4, 5, 6, 7};  // element 0 is not a category
    EXPECT_EQ(budgetTotal(ch), 28);
}

}  // namespace
}  // namespace ashcomb
