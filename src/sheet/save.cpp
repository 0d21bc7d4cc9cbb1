#include "sheet/save.h"

#include "character/keys.h"
#include "sheet/character_sheet.h"

namespace ashcomb {

namespace {
using PS = PrintSeparator;

// Below the "Saving " row and its empty row: the low warning buzz, the cause
// in the console's words and the advice, both in light red from column 15,
// an empty row, and the cursor at column 15 of the next row in light green,
// where the file name is asked for again. Rows 1 to 24 scroll as usual when
// the report or the next prompt runs past row 24.
void reportSaveFailure(Console& con, FileCause cause) {
    playWarningBuzz(con);
    con.setColor(12, 0);
    con.printText("", PS::nextZone);
    con.printText(causeText(cause), PS::lineEnd);
    con.printText("", PS::nextZone);
    con.printText(kSaveFailedAdvice, PS::lineEnd);
    con.printText("", PS::lineEnd);
    con.setColor(10, 0);
    con.printText("", PS::nextZone);
}
}  // namespace

void saveSheetFile(const Game& g, const std::string& fileName, const std::string& characterName) {
    TextWriter out = TextWriter::openReplacing(fileName);
    writeCharacterSheet(out, g.character, g.skills, g.careers, g.names, characterName);
    out.close();
}

State runSave(Game& g) {
    Console& con = g.console;
    con.setColor(10, 0);
    con.clearScreen();
    con.moveCursor(10, 1);
    con.printText("", PS::nextZone);
    const std::string characterName = con.inputLine("Character's Name: ");
    playEnterRun(con);
    con.printText("", PS::lineEnd);
    con.printText("", PS::nextZone);
    for (;;) {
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
            saveSheetFile(g, fileName, characterName);
            g.outcome.sheetFile = absolutePath(fileName);
            return State::exitScreen;
        } catch (const FileFailure& failure) {
            reportSaveFailure(con, failure.cause);
        }
    }
}

}  // namespace ashcomb
