// The skill table: the lines of skills.dat kept whole and read by fixed,
// 1-based columns. A column beyond a record's stored end reads as a blank.
#pragma once

#include <string>
#include <vector>

#include "data/data_file_refused.h"

namespace ashcomb {

constexpr int kMaxSkillRecords = 300;
constexpr const char* kSkillFile = "skills.dat";

using SkillRecord = std::string;

struct LevelCost {
    int cost = 0;
    int category = 0;  // categoryNumber of the record
};

struct SkillTable {
    std::vector<SkillRecord> records;  // record n is records[n - 1]

    int skillCount() const { return static_cast<int>(records.size()); }
    const SkillRecord& record(int n) const { return records[static_cast<size_t>(n - 1)]; }
    int findByCode(const std::string& code) const;
};

// Column c (1-based) of a record; a blank beyond its stored end.
char column(const SkillRecord& r, int c);
// Columns first..last as text, blanks filling what lies beyond the end.
std::string columns(const SkillRecord& r, int first, int last);
bool isDigitAt(const SkillRecord& r, int c);
// The number the columns first..last begin with (blanks skipped), 0 if none.
int numericValue(const SkillRecord& r, int first, int last);

int categoryNumber(const SkillRecord& r);  // 1-6 by letter, 0 for none
bool isLanguage(const SkillRecord& r);
bool isRepeatable(const SkillRecord& r);
int levelStep(const SkillRecord& r);       // 10 for an "e" in column 61, else 5
LevelCost levelCost(const SkillRecord& r, int level);
int maxLevel(const SkillRecord& r);

// An attribute field (columns 31-34 or 36-39): the attribute it names (1-7,
// 0 for none) and whether it means half of that rating.
struct AttributeField {
    int attribute = 0;
    bool half = false;
};
AttributeField attributeField(const SkillRecord& r, int firstColumn);

// Reads skills.dat from the current directory; throws FileFailure or
// DataFileRefused.
SkillTable loadSkillTable(const std::string& path = kSkillFile);

}  // namespace ashcomb
