/*
 * Lays out the character as a heading, an attribute chart and, if there are skills, a skill chart,
 * all through one TextWriter that the caller opens and closes. The character and tables are only
 * read; the ratings at full, half and quarter value are worked out line by line. Attribute lines
 * rely on the writer's print zones, while skill lines count their own blanks to stay under
 * kSkillChartHeading, so a change to one needs the other changed too.
 */
#include "sheet/character_sheet.h"

#include "console/console.h"

namespace ashcomb {

namespace {
using PS = PrintSeparator;

// Three zones of 14 columns and the three letters of "Qtr" in the fourth.
constexpr int kAttributeRuleWidth = 45;
// As wide as kSkillChartHeading.
constexpr int kSkillRuleWidth = 63;
constexpr int kSlotsPerBlock = 5;  // a rule follows every fifth skill line

// The rating an attribute field stands for: the named attribute's rating, or
// half of it (rounded up) for an "h" field; 0 when the field names none.
int fieldValue(const Character& ch, const AttributeField& field) {
    if (field.attribute == 0) return 0;
    int rating = ch.currentRating[static_cast<size_t>(field.attribute)];
    return field.half ? halfUp(rating) : rating;
}

void writeAttributeLine(TextWriter& out, const Character& ch, const NameLists& names, int i) {
    int rating = ch.currentRating[static_cast<size_t>(i)];
    out.printText(names.attributeNames[static_cast<size_t>(i)], PS::nextZone);
    out.printNumber(rating, PS::nextZone);
    out.printNumber(halfUp(rating), PS::nextZone);
    out.printNumber(quarterUp(rating), PS::lineEnd);
}

void writeSkillLine(TextWriter& out, const Character& ch, const SkillTable& skills, const SkillSlot& slot) {
    const SkillRecord& r = skills.record(slot.skillIndex);
    out.printText(columns(r, 1, 5), PS::stay);
    // Taken to be 24 columns wide: with the 5 of the reference and one blank, the level's sign
    // position falls in column 31, under "Lvl".
    out.printText(slot.slotText, PS::stay);
    out.printText(blanks(1), PS::stay);
    out.printNumber(slot.level, PS::stay);
    out.printText(blanks(2), PS::stay);
    // Keeps the last digit in column 38 for one- and two-digit points alike; the sign position and
    // trailing blank come from printNumber.
    if (slot.points < 10) out.printText(blanks(1), PS::stay);
    out.printNumber(slot.points, PS::stay);
    out.printText(blanks(3), PS::stay);

    int first = fieldValue(ch, attributeField(r, 31));
    int second = fieldValue(ch, attributeField(r, 36));
    int base = first >= second ? first : second;
    // Follows the same comparison as base, so the attribute named is the one used; a tie goes to
    // the field at column 31.
    int chosenColumn = first >= second ? 31 : 36;
    // Neither field gives a rating, so there is nothing to add levels to; the dashes stand under
    // the middle letters of the last four headings.
    if (base == 0) {
        out.printText(" -     -     -     -", PS::lineEnd);
        return;
    }
    // Added after halving and quartering, so levels count in full in all three figures: base 40
    // with a gain of 10 gives 50, 30 and 20.
    int gain = slot.level * levelStep(r);
    int ful = base + gain;
    int hlf = halfUp(base) + gain;
    int qtr = quarterUp(base) + gain;
    out.printText(columns(r, chosenColumn, chosenColumn + 3), PS::stay);
    out.printText(blanks(1), PS::stay);
    // Up to two blanks make room for a third digit, so that 7, 45 and 105 all end in column 51.
    if (ful < 100) out.printText(blanks(1), PS::stay);
    if (ful < 10) out.printText(blanks(1), PS::stay);
    out.printNumber(ful, PS::stay);
    out.printText(blanks(2), PS::stay);
    if (hlf < 10) out.printText(blanks(1), PS::stay);
    out.printNumber(hlf, PS::stay);
    out.printText(blanks(2), PS::stay);
    if (qtr < 10) out.printText(blanks(1), PS::stay);
    out.printNumber(qtr, PS::lineEnd);
}
}  // namespace

void writeCharacterSheet(TextWriter& out, const Character& ch, const SkillTable& skills,
                         const CareerTable& careers, const NameLists& names,
                         const std::string& characterName) {
    out.printText("", PS::lineEnd);
    out.printText("Character: " + characterName, PS::lineEnd);
    // A sheet kept before a career was chosen names none.
    const std::string career = ch.careerIndex >= 1 && ch.careerIndex <= careers.careerCount()
                                   ? careers.career(ch.careerIndex).careerName
                                   : std::string();
    out.printText("Occupation Type: " + career, PS::lineEnd);
    out.printText("", PS::lineEnd);
    out.printText("", PS::lineEnd);
    out.printText("Attribute Chart", PS::lineEnd);
    out.printText("", PS::lineEnd);
    out.printText("Attribute", PS::nextZone);
    out.printText("Rating", PS::nextZone);
    out.printText("Hlf", PS::nextZone);
    out.printText("Qtr", PS::lineEnd);
    out.printText(runOf('-', kAttributeRuleWidth), PS::lineEnd);
    for (int i = 1; i <= kPrimaryAttributes; ++i) writeAttributeLine(out, ch, names, i);
    out.printText(runOf('-', kAttributeRuleWidth), PS::lineEnd);
    for (int i = kPrimaryAttributes + 1; i <= kAttributes; ++i) writeAttributeLine(out, ch, names, i);
    out.printText("", PS::lineEnd);
    // Without skills the sheet ends here, with no empty skill chart.
    if (ch.slotCount == 0) return;

    out.printText("", PS::lineEnd);
    out.printText("Skill Chart", PS::lineEnd);
    out.printText("", PS::lineEnd);
    out.printText(kSkillChartHeading, PS::lineEnd);
    out.printText(runOf('-', kSkillRuleWidth), PS::lineEnd);
    for (int j = 1; j <= ch.slotCount; ++j) {
        writeSkillLine(out, ch, skills, ch.skillSlots[static_cast<size_t>(j)]);
        // No rule follows the last skill: ten skills get one after the fifth only.
        if (j % kSlotsPerBlock == 0 && j < ch.slotCount) out.printText(runOf('-', kSkillRuleWidth), PS::lineEnd);
    }
    out.printText("", PS::lineEnd);
}

}  // namespace ashcomb
