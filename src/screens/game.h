// What every screen works on: the console, the one character, the tables the
// driver owns, and the states of the screen flow.
#pragma once

#include <string>

#include "character/character.h"
#include "character/random.h"
#include "console/console.h"
#include "data/career_table.h"
#include "data/skill_table.h"

namespace ashcomb {

// In the order a run meets them for the first time (kept records rely on it).
enum class State {
    roll,
    attributeScreen,
    attributeHelp,
    freeChoicePrompt,
    acceptPrompt,
    attributeChart,
    careerScreen,
    skillScreen,       // the skill screen's full redraw, its common re-entry point
    skillViewer,
    skillHelp,
    optionalRulePrompt,
    acceptanceChecks,
    save,              // the character's name
    fileNamePrompt,    // the file name, and the sheet written
    exitScreen,
    end,
};

// Screen state of the skill screen, kept from one visit to the next.
struct SkillScreenState {
    int cursorSlot = 1;
    int legendOnly = 0;
    int pendingDetailSlot = 0;
};

// The files a run has written, named on the terminal once it is given back.
struct RunOutcome {
    std::string sheetFile;      // the saved character sheet, absolute path
    std::string rescueFile;     // the character kept when the run was cut off, absolute path
    std::string rescueFailure;  // why it could not be kept
    std::string note;           // why the run did not start (nothing to continue)
};

struct Game {
    Console& console;
    Character& character;
    const SkillTable& skills;
    CareerTable& careers;
    Random& random;
    const NameLists& names;
    SkillScreenState skillScreen{};
    RunOutcome outcome{};
    std::string characterName{};  // as typed at "Character's Name: "
};

}  // namespace ashcomb
