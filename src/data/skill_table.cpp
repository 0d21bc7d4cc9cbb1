/*
 * Loads the skill file into whole text records and answers questions about them by column
 * position. Nothing is parsed at load time: costs, category, level limit and attribute fields are
 * worked out from the record's characters on each call. These readers all go through column(),
 * which supplies blanks past the end, so short records need no length checks of their own.
 */
#include "data/skill_table.h"

#include "console/text_file.h"
#include "data/attribute_names.h"
#include "data/data_file_refused.h"

namespace ashcomb {

namespace {
bool isDigitChar(char c) { return c >= '0' && c <= '9'; }
}  // namespace

char column(const SkillRecord& r, int c) {
    // The test c >= 1 comes first, so a zero or negative column never reaches the unsigned casts.
    return c >= 1 && static_cast<size_t>(c) <= r.size() ? r[static_cast<size_t>(c - 1)] : ' ';
}

std::string columns(const SkillRecord& r, int first, int last) {
    std::string text;
    for (int c = first; c <= last; ++c) text += column(r, c);
    return text;
}

bool isDigitAt(const SkillRecord& r, int c) { return isDigitChar(column(r, c)); }

int numericValue(const SkillRecord& r, int first, int last) {
    int c = first;
    while (c <= last && column(r, c) == ' ') ++c;
    int value = 0;
    // Stops at the first character that is not a digit: " 12" gives 12, "1x" gives 1, and "x1"
    // gives 0.
    for (; c <= last && isDigitAt(r, c); ++c) value = value * 10 + (column(r, c) - '0');
    return value;
}

int categoryNumber(const SkillRecord& r) {
    switch (column(r, 1)) {
        case 'M': return 1;
        case 'C': return 2;
        case 'S': return 3;
        case 'E': return 4;
        case 'G': return 5;
        case 'L': return 6;
        default: return 0;
    }
}

bool isLanguage(const SkillRecord& r) { return column(r, 1) == 'L'; }
bool isRepeatable(const SkillRecord& r) { return column(r, 60) == 'y'; }
int levelStep(const SkillRecord& r) { return column(r, 61) == 'e' ? 10 : 5; }

LevelCost levelCost(const SkillRecord& r, int level) {
    LevelCost lc;
    lc.category = categoryNumber(r);
    if (isLanguage(r)) {
        // Languages ignore the cost columns: levels 0 and 5 cost 4, the others 2.
        lc.cost = (level == 0 || level == 5) ? 4 : 2;
    } else if (level == 0) {
        lc.cost = numericValue(r, 41, 41);
    } else if (level <= 3) {
        lc.cost = numericValue(r, 43, 43);
    } else {
        lc.cost = numericValue(r, 45, 46);
    }
    return lc;
}

int maxLevel(const SkillRecord& r) {
    // Digits in the cost columns decide the limit: none in column 43 leaves only level 0, none in
    // column 45 stops at level 3.
    if (!isDigitAt(r, 43)) return 0;
    if (!isDigitAt(r, 45)) return 3;
    return 5;
}

AttributeField attributeField(const SkillRecord& r, int firstColumn) {
    AttributeField field;
    std::string text = columns(r, firstColumn, firstColumn + 3);
    field.half = text[0] == 'h';
    std::string abbreviation = field.half ? text.substr(1, 3) : text.substr(0, 3);
    // Starts at 1 because 0 is the answer for no match.
    for (size_t i = 1; i < kAttributeNames.size(); ++i)
        if (abbreviation == kAttributeNames[i]) field.attribute = static_cast<int>(i);
    return field;
}

int SkillTable::findByCode(const std::string& code) const {
    std::string key = code.substr(0, 5);
    key.resize(5, ' ');
    int found = 0;
    // The search runs to the end, so the last of several records with the same code wins. The size
    // test keeps an empty record, which reads as five blanks, from matching a blank code.
    for (int n = 1; n <= skillCount(); ++n)
        if (columns(record(n), 1, 5) == key && record(n).size() >= 1) found = n;
    return found;
}

SkillTable loadSkillTable(const std::string& path) {
    SkillTable table;
    TextReader file = TextReader::openForReading(path);
    for (;;) {
        // Taken before the read, so a refusal points to where the surplus record begins.
        const long start = file.offset();
        std::string item = file.readItem();
        if (table.skillCount() == kMaxSkillRecords)
            throw DataFileRefused(path + " holds more than " + std::to_string(kMaxSkillRecords) +
                                      " skill records; the program takes at most " +
                                      std::to_string(kMaxSkillRecords),
                                  start);
        table.records.push_back(std::move(item));
        if (file.atEnd()) break;
    }
    file.close();
    return table;
}

}  // namespace ashcomb
