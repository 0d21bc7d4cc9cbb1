// What every screen works on: the console, the one character, the tables the
// driver owns, and the states of the screen flow.
#pragma once

#include "character/character.h"
#include "character/random.h"
#include "console/console.h"
#include "data/career_table.h"
#include "data/skill_table.h"

namespace ashcomb {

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
    save,
    exitScreen,
    end,
};

// Screen state of the skill screen, kept from one visit to the next.
struct SkillScreenState {
    int cursorSlot = 1;
    int legendOnly = 0;
    int pendingDetailSlot = 0;
};

struct Game {
    Console& console;
    Character& character;
    const SkillTable& skills;
    CareerTable& careers;
    Random& random;
    const NameLists& names;
    SkillScreenState skillScreen{};
};

}  // namespace ashcomb
