// The two pages of skill help and the optional prerequisite-level rule.
#include "character/keys.h"
#include "screens/screens.h"

namespace ashcomb {

namespace {
using PS = PrintSeparator;

// Twenty lines, printed from the top of a cleared screen, so the page ends on row 20. Added lines
// must leave it short enough not to scroll.
const char* const kHelpPage1[] = {
    "In this section of the program you can choose skills for",
    "your character. In order to select a skill, type its",
    "reference number. For example, the number for 'Carpentry'",
    "is 'M2' (it's the 2nd 'Mechanical' skill). Note that when",
    "you select a skill, it will cost you skill points. The",
    "points you have available in each of the various skill",
    "categories are displayed at the botton of selection screen.",
    "To get a complete list of skills and their corresponding",
    "reference numbers, use 'V' to view the skill list. You can",
    "modify this list by modifying the program's ascii data file.",
    "Initially, however, all the skills in the Player's Guide and",
    "the Fieldcraft resource manual are represented.",
    "",
    "When you select a skill, the program starts you at zero",
    "level. You can modify the level or unselect the skill by",
    "using the arrow keys. A few skills can be selected more than",
    "once, however, for these the program will prompt you for",
    "more infomation in order to clarify your skill choice.",
    "",
    "Hit any key to continue",
};

// The blinking described here is what drawSlotPlainly and drawSlotHighlighted show when
// evaluatePrerequisite returns 1.
const char* const kHelpPage2[] = {
    "Some skills demand prerequisites. If you select such a skill",
    "without have the appropriate prerequisite in your repertoire,",
    "the program won't stop you, but the offending skill will",
    "blink until its direct prerequisite is satisfied.",
    "",
    "Because of the programmer's innate tendancy toward sloth,",
    "your skill repertoire can only consist of a maximum of thirty",
    "skills. This should be enough for any starting character",
    "(since starting characters are restricted to thirty skill",
    "points).",
    "",
    "If you accept the character at this stage, the program will",
    "prompt you for a character name and a file name, and then it",
    "will save your character in ascii format so you can import it",
    "to your word-processor of choice. Be wary that if you select",
    "a file name which already exists, you'll end up over-writing",
    "the original file.",
    "",
    "Hit any key to continue",
};

// The array length is deduced from the argument, so a page can gain or lose lines without a count
// to maintain. The colour is the caller's to set.
template <size_t N>
void writeLines(Console& con, const char* const (&lines)[N]) {
    for (const char* line : lines) con.printText(line, PS::lineEnd);
}

// The optional-rule page: explanation in light green, the example's skill
// names in light cyan; the pieces of a row follow one another directly.
constexpr int kText = 10, kExample = 11;
// A run of text in one colour. A null text marks the end of a row's pieces.
struct Piece {
    int colour;
    const char* text;
};
// Pieces left out of an initializer become zero, which gives them the null text that ends the row.
// A row with four pieces has no such mark and ends with the array itself; a fifth piece would need
// a larger array.
struct PageRow {
    Piece pieces[4];
};
// Blanks between words belong to the pieces themselves, as in "technician " before "requires ",
// because nothing is inserted where the colour changes. A row written as empty braces prints as a
// blank line.
const PageRow kOptionalRulePage[] = {
    {{{kText, "There is an optional rule on page 34 of the Player's Guide."}}},
    {{{kText, "In short, it states that in order to raise a skill which"}}},
    {{{kText, "requires a prerequisite skill, your level in the prerequisite"}}},
    {{{kText, "skill must be at least as high as the level to which you are"}}},
    {{{kText, "raising the more advanced skill (unless the prerequisite"}}},
    {{{kText, "skill is already maxed-out). For example, since "}, {kExample, "computer"}}},
    {{{kExample, "technician "}, {kText, "requires "}, {kExample, "electronics"}, {kText, ", you couldn't have a"}}},
    {{{kText, "character with a higher level in "}, {kExample, "computer technician"}, {kText, " than"}}},
    {{{kExample, "electonics"}, {kText, "."}}},
    {{}},
    {{{kText, "We assume at the start of the program that you don't want to"}}},
    {{{kText, "play by this optional rule, however, different people have"}}},
    {{{kText, "different tastes."}}},
    {{}},
    {{{kText, "Do you want to play by this optional rule? (Y/N)"}}},
};
}  // namespace

// Shows both pages in order, with any key moving on, and changes nothing in the character. The
// first clear comes before the colour is set and the second after it, so the two pages are cleared
// in different colours if the screen was not already 14 on 0.
State runSkillHelp(Game& g) {
    Console& con = g.console;
    con.clearScreen();  // in the skill screen's colours
    con.setColor(14, 0);
    writeLines(con, kHelpPage1);
    readKey(con);
    con.clearScreen();  // now yellow on black
    writeLines(con, kHelpPage2);
    readKey(con);
    return State::skillScreen;
}

// Stores the answer that evaluatePrerequisite reads. Levels already chosen are not touched; a
// different answer only changes which slots count as unmet when they are next drawn.
State runOptionalRulePrompt(Game& g) {
    Console& con = g.console;
    con.clearScreen();  // in the skill screen's colours
    con.setColor(kText, 0);
    for (const PageRow& row : kOptionalRulePage) {
        for (const Piece& piece : row.pieces) {
            // Stops at the first unused piece, so a null pointer never reaches printText. In a
            // blank row this happens at once and only the line end below is printed.
            if (!piece.text) break;
            con.setColor(piece.colour, 0);
            con.printText(piece.text, PS::stay);
        }
        con.printText("", PS::lineEnd);
    }
    // Only Y and N leave this loop; Enter and Esc are ignored like other keys. The answer is
    // stored as a capital because evaluatePrerequisite compares it with 'N'.
    for (;;) {
        KeyEvent k = readKey(con);
        if (isOrdinary(k, 'Y') || isOrdinary(k, 'y')) {
            g.character.optionalRule = 'Y';
            return State::skillScreen;
        }
        if (isOrdinary(k, 'N') || isOrdinary(k, 'n')) {
            g.character.optionalRule = 'N';
            return State::skillScreen;
        }
    }
}

}  // namespace ashcomb
