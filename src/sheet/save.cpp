#include "sheet/save.h"

#include <algorithm>

#include "character/keys.h"
#include "console/file_name.h"
#include "files/file_path.h"
#include "data/career_table.h"
#include "data/skill_table.h"
#include "sheet/character_sheet.h"

namespace ashcomb {

namespace {
using PS = PrintSeparator;

// Below the "Saving " row and its empty row: the low warning buzz, the cause
// in the console's words and the advice, both in light red from column 15,
// an empty row, and the cursor at column 15 of the next row in light green,
// where the file name is asked for again. When the named file was being
// rewritten in place and may be spoilt, a row between the cause and the
// advice names the temporary file that holds the whole sheet (a name too
// long for the row goes to the next one, as printed items do). Rows 1 to 24
// scroll as usual when the report or the next prompt runs past row 24.
void reportSaveFailure(Console& con, const FileFailure& failure) {
    playWarningBuzz(con);
    con.setColor(12, 0);
    con.printText("", PS::nextZone);
    con.printText(causeText(failure.cause), PS::lineEnd);
    if (!failure.keptIn.empty()) {
        con.printText("", PS::nextZone);
        con.printText(kSheetKeptIn, PS::stay);
        con.printText(consoleName(failure.keptIn), PS::lineEnd);
    }
    con.printText("", PS::nextZone);
    con.printText(kSaveFailedAdvice, PS::lineEnd);
    con.printText("", PS::lineEnd);
    con.setColor(10, 0);
    con.printText("", PS::nextZone);
}

// The character's name as the sheet keeps it: a typed character that the
// code page lacks (kept by the line editor as code 0) is a "?".
std::string sheetName(std::string typed) {
    std::replace(typed.begin(), typed.end(), '\0', '?');
    return typed;
}
}  // namespace

std::string saveSheetFile(const Game& g, const std::string& fileName, const std::string& characterName) {
    std::optional<std::string> name = fileSystemName(fileName);
    if (!name) throw FileFailure(FileCause::badFileName, "opening " + fileName + " for writing");
    // The data files are read at every start: a sheet saved over one would
    // be read as data the next time.
    TextWriter out(DurableFile::hold(*name, {.neverWritten = {kSkillFile, kCareerFile}}));
    writeCharacterSheet(out, g.character, g.skills, g.careers, g.names, characterName);
    out.close();
    return absolutePath(out.target());
}

State runSave(Game& g) {
    Console& con = g.console;
    con.setColor(10, 0);
    con.clearScreen();
    con.moveCursor(10, 1);
    con.printText("", PS::nextZone);
    g.characterName = sheetName(con.inputLine("Character's Name: "));
    playEnterRun(con);
    con.printText("", PS::lineEnd);
    con.printText("", PS::nextZone);
    return State::fileNamePrompt;
}

State runFileNamePrompt(Game& g) {
    Console& con = g.console;
    std::string fileName = con.inputLine("File Name: ");
    playEnterRun(con);
    con.printText("", PS::lineEnd);
    con.printText("", PS::lineEnd);
    con.setColor(14, 0);
    con.printText("", PS::nextZone);
    con.printText("Saving ", PS::stay);
    con.printText(fileName, PS::lineEnd);
    con.printText("", PS::lineEnd);
    try {
        g.outcome.sheetFile = saveSheetFile(g, fileName, g.characterName);
        con.fileSaved(g.outcome.sheetFile);
        return State::exitScreen;
    } catch (const FileFailure& failure) {
        reportSaveFailure(con, failure);
        return State::fileNamePrompt;
    }
}

}  // namespace ashcomb
