/*
 * Runs a whole session from start-up to the exit screen. runProgram seeds the random numbers,
 * loads both data tables, settles whether a kept character is resumed, and then hands the game to
 * runScreenFlow. That loop passes the current state to runState, and the state each screen returns
 * becomes the next one until State::end. The screens share one Game, whose outcome also carries
 * file names and notes back to the caller. Tables must be loaded before a kept record is offered,
 * and a record must be restored before the loop starts.
 */
#include "app/program.h"

#include <csignal>
#include <ctime>
#include <memory>
#include <optional>

#include "app/fatal.h"
#include "keeping/kept_offer.h"
#include "keeping/keeper.h"
#include "character/keys.h"
#include "files/file_failure.h"
#include "files/file_path.h"
#include "screens/screens.h"
#include "sheet/rescue.h"
#include "sheet/save.h"

namespace ashcomb {

// Integer division drops the odd second: 3600 and 3601 both give 1800, and 23:59:59 gives 86399 /
// 2 = 43199. Runs started within the same pair of seconds therefore share a seed.
long seedFromTimeOfDay(long secondsSinceMidnight) { return secondsSinceMidnight / 2; }

namespace {
// The run was cut off without the user's choice: a hang-up, a terminate
// signal or the terminal going away. Ctrl-C and Ctrl-\ are the user's, as Esc is.
bool cutOff(int status) {
    // Signal endings arrive as 128 + n, so Ctrl-C, 128 + 2 = 130, matches none of these and leaves
    // no rescue file.
    return status == kInputEndedStatus || status == 128 + SIGHUP || status == 128 + SIGTERM;
}

// From the Attribute chart on, the attributes are accepted (Enter at 275
// points or in free choice, or "Y" at the accept prompt) and there is a
// character to keep; on the exit screen it has been saved or given up.
bool characterBuilt(State state) {
    switch (state) {
        case State::attributeChart:
        case State::careerScreen:
        case State::skillScreen:
        case State::skillViewer:
        case State::skillHelp:
        case State::optionalRulePrompt:
        case State::acceptanceChecks:
        case State::save:
        case State::fileNamePrompt:
            return true;
        default:
            return false;
    }
}

State runState(Game& g, State state) {
    switch (state) {
        case State::roll: return runRoll(g);
        case State::attributeScreen: return runAttributeScreen(g);
        case State::attributeHelp: return runAttributeHelp(g);
        case State::freeChoicePrompt: return runFreeChoicePrompt(g);
        case State::acceptPrompt: return runAcceptPrompt(g);
        case State::attributeChart: return runAttributeChart(g);
        case State::careerScreen: return runCareerScreen(g);
        case State::skillScreen: return runSkillScreen(g);
        case State::skillViewer: return runSkillViewer(g);
        case State::skillHelp: return runSkillHelp(g);
        case State::optionalRulePrompt: return runOptionalRulePrompt(g);
        case State::acceptanceChecks: return runAcceptanceChecks(g);
        case State::save: return runSave(g);
        case State::fileNamePrompt: return runFileNamePrompt(g);
        case State::exitScreen: return runExitScreen(g);
        case State::end: break;
    }
    // Reached for State::end. Without a default label above, compilers that check enum switches
    // can point out a state added without a case.
    return State::end;
}
}  // namespace

int runScreenFlow(Game& g, State state, Keeper* keeper) {
    while (state != State::end) {
        if (keeper) keeper->enter(g, state);
        try {
            // When a screen throws, the assignment does not happen, so state still names the
            // interrupted screen and the handler below can judge by it whether there is a
            // character to keep.
            state = runState(g, state);
        } catch (const TerminalEnded& ended) {
            // The flag of the signal has been seen; the handler wrote nothing.
            if (cutOff(ended.status) && characterBuilt(state)) {
                // A failed rescue is turned into text here; letting FileFailure out would replace
                // the TerminalEnded in flight and lose its exit status.
                try {
                    g.outcome.rescueFile = writeRescueSheet(g, std::time(nullptr));
                } catch (const FileFailure& failure) {
                    g.outcome.rescueFailure = std::string(causeText(failure.cause)) + " (" + failure.where + ")";
                }
            }
            // Rethrows the TerminalEnded, rescue or not, so the caller still learns the status to
            // end with.
            throw;
        }
    }
    return 0;
}

State runExitScreen(Game& g) {
    Console& con = g.console;
    con.setColor(7, 0);  // on black, whatever the last screen left current
    con.clearScreen();
    const char* lines[] = {
        "",
        "For Assistance and/or Snide Remarks:",
        "",
        "Ashcomb Character Generator v1.1: see man ashcomb and ashcomb --help.",
        "Edit skills.dat and careers.dat to change the skills and careers.",
        "",
        "Questions and bug reports go to the project's issue tracker.",
        "",
    };
    for (const char* line : lines) con.printText(line, PrintSeparator::lineEnd);
    playSweep(con);
    return State::end;
}

int runProgram(Console& console, long secondsSinceMidnight, RunOutcome* outcome, const KeepingOptions& keeping) {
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
        // The character has not been started yet, so a load failure only reports and ends;
        // *outcome keeps what the caller put in it.
        return reportFatal(console, causeText(failure.cause), failure.where, dataCheckHint(absolutePath(".")));
    } catch (const DataFileRefused& refused) {
        return reportFatal(console, refused.what(), "", dataCheckHint(absolutePath(".")));
    }
    Game game{console, character, skills, careers, random, names};
    struct Tell {  // the files written reach the caller on every way out
        const Game& game;
        RunOutcome* outcome;
        ~Tell() {
            // Runs after the return value is set and also during unwinding, while game, declared
            // earlier, still exists. Notes set just before an early return are thus included.
            if (outcome) *outcome = game.outcome;
        }
    } tell{game, outcome};

    // A character kept from an earlier run, offered before the full screen.
    std::optional<KeptRecord> resume;
    std::unique_ptr<Keeper> keeper;
    if (keeping.store) {
        const KeptHere here{absolutePath("."), identifyFile(kSkillFile), identifyFile(kCareerFile), skills, careers,
                            keeping.listCommand};
        StartChoice choice = chooseAtStart(console, *keeping.store, here, keeping.straightOn);
        if (choice.stop) {
            game.outcome.note = "stopped: characters cannot be kept in this run: " + keeping.store->problem();
            return kCannotKeepStatus;
        }
        if (keeping.straightOn && !choice.record) {
            game.outcome.note = choice.nothing;
            return kNothingToContinueStatus;
        }
        resume = std::move(choice.record);
        // With a store that reports a problem the run still goes on, but keeper stays null, which
        // is why each later use tests it.
        if (keeping.store->problem().empty())
            keeper = std::make_unique<Keeper>(*keeping.store, here.folder, here.skillsFile, here.careersFile,
                                              [] { return static_cast<std::int64_t>(std::time(nullptr)); });
    }
    State start = State::roll;
    if (resume) {
        // The game is restored before the keeper takes up the record and before the loop enters
        // the saved state, since that screen works on the restored character. The opening sweep is
        // left out.
        restoreKept(game, *resume);
        if (keeper) keeper->goOnFrom(*resume);
        start = resume->state;
    } else {
        console.clearScreen();
        playSweep(console);
    }
    if (keeper) keeper->watch(console);
    try {
        return runScreenFlow(game, start, keeper.get());
    } catch (const FileFailure& failure) {
        // Only file failures end in a report here; TerminalEnded passes through to the caller.
        return reportFatal(console, causeText(failure.cause), failure.where);
    }
}

}  // namespace ashcomb
