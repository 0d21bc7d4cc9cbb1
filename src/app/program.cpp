#include "app/program.h"

#include "app/fatal.h"
#include "character/keys.h"
#include "screens/screens.h"
#include "sheet/save.h"

namespace ashcomb {

long seedFromTimeOfDay(long secondsSinceMidnight) { return secondsSinceMidnight / 2; }

int runScreenFlow(Game& g, State state) {
    while (state != State::end) {
        switch (state) {
            case State::roll: state = runRoll(g); break;
            case State::attributeScreen: state = runAttributeScreen(g); break;
            case State::attributeHelp: state = runAttributeHelp(g); break;
            case State::freeChoicePrompt: state = runFreeChoicePrompt(g); break;
            case State::acceptPrompt: state = runAcceptPrompt(g); break;
            case State::attributeChart: state = runAttributeChart(g); break;
            case State::careerScreen: state = runCareerScreen(g); break;
            case State::skillScreen: state = runSkillScreen(g); break;
            case State::skillViewer: state = runSkillViewer(g); break;
            case State::skillHelp: state = runSkillHelp(g); break;
            case State::optionalRulePrompt: state = runOptionalRulePrompt(g); break;
            case State::acceptanceChecks: state = runAcceptanceChecks(g); break;
            case State::save: state = runSave(g); break;
            case State::exitScreen: state = runExitScreen(g); break;
            case State::end: break;
        }
    }
    return 0;
}

State runExitScreen(Game& g) {
    Console& con = g.console;
    con.setColor(7);
    con.clearScreen();
    const char* lines[] = {
        "",
        "For Assistance and/or Snide Remarks:",
        "",
        "Ashcomb Character Generator v1.1: see README.md beside the program.",
        "Edit skills.dat and careers.dat to change the skills and careers.",
        "",
        "Questions and bug reports go to the project's issue tracker.",
        "",
    };
    for (const char* line : lines) con.printText(line, PrintSeparator::lineEnd);
    playSweep(con);
    return State::end;
}

int runProgram(Console& console, long secondsSinceMidnight) {
    Random random(static_cast<std::uint64_t>(seedFromTimeOfDay(secondsSinceMidnight)));
    const NameLists names = fillNameLists();
    Character character;
    character.cursorRow = 1;
    character.optionalRule = 'N';
    character.freeChoice = 'N';
    SkillTable skills;
    CareerTable careers;
    try {
        skills = loadSkillTable();
        careers = loadUsableCareerTable();
    } catch (const FileFailure& failure) {
        return reportFatal(console, causeText(failure.cause), failure.where);
    } catch (const DataFileRefused& refused) {
        return reportFatal(console, refused.what(), "");
    }
    console.clearScreen();
    playSweep(console);
    Game game{console, character, skills, careers, random, names};
    try {
        return runScreenFlow(game, State::roll);
    } catch (const FileFailure& failure) {
        return reportFatal(console, causeText(failure.cause), failure.where);
    }
}

}  // namespace ashcomb
