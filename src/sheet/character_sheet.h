// The character sheet: the finished character as plain text in fixed columns,
// laid out with the file's print rules (zones every 14 columns, numbers with
// a sign position and a trailing blank, lines ending in CR LF).
#pragma once

#include <string>

#include "character/character.h"
#include "console/text_file.h"
#include "data/career_table.h"
#include "data/skill_table.h"

namespace ashcomb {

// Writes the whole sheet to an open writer; does not close it.
void writeCharacterSheet(TextWriter& out, const Character& ch, const SkillTable& skills,
                         const CareerTable& careers, const NameLists& names,
                         const std::string& characterName);

// The heading of the skill chart, 63 characters.
constexpr const char* kSkillChartHeading =
    "#    Skill                    Lvl   Pts   Att   Ful   Hlf   Qtr";

}  // namespace ashcomb
