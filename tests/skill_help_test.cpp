// The two skill help pages and the optional-rule page, word for word and
// colour by colour, and the optional-rule answers.
#include "sheet_fixture.h"

namespace ashcomb {
namespace {

using test::SheetGame;
using test::trimmedRow;

// A key read by these screens is expected to sound this tone. The tests compare the host's full
// tone list with it, so an extra or a missing key read shows up as a wrong list length.
const Tone kClick{10000, 0.1};

// Index 0 is screen row 1, and an empty string is a blank row that holds its place. The rows are
// compared literally, so their spelling is part of the expectation.
const char* const kPage1[] = {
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

const char* const kPage2[] = {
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

// The array is taken by reference so that N is deduced from it and the number of rows can't
// disagree with the table. The last three arguments give the colour expected right of the text,
// which differs between the two pages.
template <size_t N>
void expectPage(const Grid& g, const char* const (&rows)[N], int fgOutside, int bgOutside, bool blinkOutside) {
    for (size_t i = 0; i < N; ++i) {
        int r = static_cast<int>(i) + 1;
        EXPECT_EQ(trimmedRow(g, r), rows[i]) << "row " << r;
        int len = static_cast<int>(std::string(rows[i]).size());
        // A row's text is 14 on 0 whatever lies around it. For the 23 characters of "Hit any key
        // to continue" this checks columns 1 to 23, and the next line checks 24 to 80. A blank row
        // has no text columns, so it goes wholly to the next check.
        if (len > 0) test::expectColour(g, r, 1, len, 14, 0);
        if (len < 80) test::expectColour(g, r, len + 1, 80, fgOutside, bgOutside, blinkOutside);
    }
    // Rows below the page are checked for text alone, 21 to 24 for the first page. A test that
    // cares about their colour has to check it itself.
    for (int r = static_cast<int>(N) + 1; r <= 24; ++r) EXPECT_EQ(trimmedRow(g, r), "") << r;
}

// Runs a screen on the queued keys. ended tells whether the screen returned or was still waiting
// when the keys ran out, and the returned State means something only when ended is true. Keys
// queued on the host beforehand come ahead of the ones given here.
State run(State (*screen)(Game&), SheetGame& f, const std::string& keys, bool& ended) {
    f.host().type(keys);
    State next{};
    ended = test::runsToEnd(screen, f, next);
    return next;
}

TEST(SkillHelp, TwoPagesThenTheSkillScreen) {
    SheetGame f;
    // The first page leaves the colour it finds in the cells right of its text, hence 15 and 0 in
    // the expectPage call below.
    f.m.console.setColor(15, 0);  // the skill screen waiting on its entry bar
    bool ended;
    run(runSkillHelp, f, "", ended);
    EXPECT_FALSE(ended);
    expectPage(f.grid(), kPage1, 15, 0, false);
    // Drawing a page is silent. The click belongs to the key that leaves it.
    EXPECT_TRUE(f.host().tones.empty());

    SheetGame g;
    run(runSkillHelp, g, "x", ended);
    EXPECT_FALSE(ended);
    expectPage(g.grid(), kPage2, 14, 0, false);
    EXPECT_EQ(g.host().tones, std::vector<Tone>{kClick});

    SheetGame h;
    // Queued before run types Esc, so Up turns the first page and Esc the second. An arrow counts
    // as one key press, and Esc gets no special treatment: it leads back to the skill screen like
    // another key.
    h.host().extendedKey(scan::up);
    EXPECT_EQ(run(runSkillHelp, h, "\x1b", ended), State::skillScreen);
    EXPECT_TRUE(ended);
    EXPECT_EQ(h.host().tones, (std::vector<Tone>{kClick, kClick}));
}

TEST(SkillHelp, FromAHighlightedSlotTheFirstPageIsRedAroundItsText) {
    // Foreground 16 is 0 with blinking added, so the cells around the text must blink for 16 and
    // stay steady for 0. Background 12 is shown as 4.
    for (int fg : {0, 16}) {
        SheetGame f;
        f.m.console.setColor(fg, 12);
        bool ended;
        run(runSkillHelp, f, "", ended);
        expectPage(f.grid(), kPage1, 0, 4, fg == 16);
        // expectPage looks at no colours below the text, so this proves that the highlight colour
        // reaches down to the bottom row.
        test::expectColour(f.grid(), 24, 1, 80, 0, 4, fg == 16);

        SheetGame g;
        g.m.console.setColor(fg, 12);
        run(runSkillHelp, g, "x", ended);
        expectPage(g.grid(), kPage2, 14, 0, false);  // the second page is black
        test::expectColour(g.grid(), 24, 1, 80, 14, 0);
    }
}

// The optional-rule page: each row's pieces, light green text and light
// cyan skill names.
struct Piece {
    int colour;
    std::string text;
};
// Each inner list is one screen row and its pieces join without separators, so the spaces between
// words are inside the pieces and are checked in that piece's colour. An empty list is a blank
// row.
const std::vector<std::vector<Piece>> kOptionalPage = {
    {{10, "There is an optional rule on page 34 of the Player's Guide."}},
    {{10, "In short, it states that in order to raise a skill which"}},
    {{10, "requires a prerequisite skill, your level in the prerequisite"}},
    {{10, "skill must be at least as high as the level to which you are"}},
    {{10, "raising the more advanced skill (unless the prerequisite"}},
    {{10, "skill is already maxed-out). For example, since "}, {11, "computer"}},
    {{11, "technician "}, {10, "requires "}, {11, "electronics"}, {10, ", you couldn't have a"}},
    {{10, "character with a higher level in "}, {11, "computer technician"}, {10, " than"}},
    {{11, "electonics"}, {10, "."}},
    {},
    {{10, "We assume at the start of the program that you don't want to"}},
    {{10, "play by this optional rule, however, different people have"}},
    {{10, "different tastes."}},
    {},
    {{10, "Do you want to play by this optional rule? (Y/N)"}},
};

TEST(OptionalRulePrompt, PageWordForWordInItsTwoColours) {
    // 15 on 0 is the colour on arrival from the entry bar, and 0 on 12 the one from a highlighted
    // slot.
    for (int fg : {15, 0}) {
        SheetGame f;
        f.m.console.setColor(fg, fg == 15 ? 0 : 12);
        bool ended;
        run(runOptionalRulePrompt, f, "", ended);
        EXPECT_FALSE(ended);
        const Grid& g = f.grid();
        int outsideBg = fg == 15 ? 0 : 4;
        for (size_t i = 0; i < kOptionalPage.size(); ++i) {
            int r = static_cast<int>(i) + 1;
            std::string row;
            // col walks along the row by piece length. In row 7 "technician " covers columns 1 to
            // 11, "requires " 12 to 20 and "electronics" 21 to 31.
            int col = 1;
            for (const Piece& p : kOptionalPage[i]) {
                row += p.text;
                test::expectColour(g, r, col, col + static_cast<int>(p.text.size()) - 1, p.colour, 0);
                col += static_cast<int>(p.text.size());
            }
            EXPECT_EQ(trimmedRow(g, r), row) << "row " << r;
            // After the pieces col is the first column past the text, and it is still 1 on a blank
            // row, which is then checked across its full width.
            if (outsideBg == 4) test::expectColour(g, r, col, 80, 0, 4);
        }
        for (int r = 16; r <= 24; ++r) EXPECT_EQ(trimmedRow(g, r), "") << r;
        // The question is on row 15, and the cursor must come to rest at the start of the row
        // below it.
        EXPECT_EQ(f.host().cursor.row, 16);
        EXPECT_EQ(f.host().cursor.col, 1);
    }
}

TEST(OptionalRulePrompt, Answers) {
    // The rule starts at the opposite value in four cases, to show that it is written, and at the
    // same value in two, to show that the screen still ends. The last case puts four ignored keys
    // before the answer. The q after \x1b also ends the hex escape; a letter from a to f there
    // would become part of it.
    struct Case {
        char before;
        const char* key;
        char after;
    } cases[] = {
        {'N', "y", 'Y'}, {'N', "Y", 'Y'}, {'Y', "n", 'N'}, {'Y', "N", 'N'},
        {'N', "n", 'N'}, {'Y', "y", 'Y'}, {'N', "x\r\x1bqy", 'Y'},
    };
    for (const Case& c : cases) {
        SheetGame f;
        f.ch.optionalRule = c.before;
        bool ended;
        EXPECT_EQ(run(runOptionalRulePrompt, f, c.key, ended), State::skillScreen) << c.key;
        EXPECT_TRUE(ended);
        EXPECT_EQ(f.ch.optionalRule, c.after) << c.before << " " << c.key;
    }
}

TEST(OptionalRulePrompt, OtherKeysAreIgnored) {
    SheetGame f;
    bool ended;
    run(runOptionalRulePrompt, f, "", ended);
    // A copy of the page before any key, to be compared cell by cell with the page after the
    // ignored ones.
    Grid page = f.grid();

    SheetGame g;
    g.host().key(27);
    g.host().key(13);
    g.host().extendedKey(scan::up);
    g.host().extendedKey(scan::right);
    g.host().extendedKey('y');  // the scan code 121 is not the letter
    g.host().extendedKey('N');
    run(runOptionalRulePrompt, g, "", ended);
    EXPECT_FALSE(ended);
    // Taking the extended 'N' for an answer would leave this same value, so it is the check on
    // ended that catches that mistake.
    EXPECT_EQ(g.ch.optionalRule, 'N');
    EXPECT_EQ(g.grid(), page);
    EXPECT_EQ(g.host().tones.size(), 6u + 10u);  // six clicks and Enter's run
}

}  // namespace
}  // namespace ashcomb
