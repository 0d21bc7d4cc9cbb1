// inputLine driven by scripted keys: editing, echo, item parsing and
// "Redo from start".
#include "test_support.h"

namespace ashcomb {
namespace {

using test::MemoryConsole;
using test::rowText;
using test::textAt;
using test::trimmedRow;

// Drives inputLine with keys queued in advance: a script is loaded into the memory host, inputLine
// is called once, and it reads keys until Enter lets it return or the script runs out. After Enter
// the tests check the result, the grid and the console's cursor. Without Enter the call ends in
// ScriptEnded, and the checks read host.shown and host.cursor, which hold what a user would see
// while the line is still being edited. Every case builds its own MemoryConsole, so no text,
// colour or leftover key passes from one to the next.
constexpr int kBackspace = 8, kEnter = 13, kEsc = 27;

// One key of a script: an ordinary character, or an extended scan code.
struct K {
    int code;
    bool extended = false;
};
K ext(int scan) { return {scan, true}; }

// The typed text is queued before the keys, so text that must follow a cursor key needs a further
// host.type call after this one.
void script(MemoryHost& host, const std::string& typed, std::initializer_list<K> keys = {}) {
    host.type(typed);
    for (K k : keys) k.extended ? host.extendedKey(k.code) : host.key(k.code);
}

TEST(InputLine, EditingKeys) {
    struct Case {
        const char* what;
        std::string before;
        std::vector<K> keys;
        // Typed after the keys, this shows where they left the cursor: "bc", Home, then "a" gives
        // "abc", while a Home that did nothing would give "bca".
        std::string after;
        // Results holding code 0 are built with an explicit length, because a plain literal would
        // end at the null and the comparison would miss the characters behind it.
        std::string result;
    } cases[] = {
        {"plain", "Ann", {}, "", "Ann"},
        {"Backspace", "Anx", {{kBackspace}}, "n", "Ann"},
        {"Backspace at the start does nothing", "", {{kBackspace}}, "a", "a"},
        {"Left then insert", "An", {ext(scan::left)}, "n", "Ann"},
        {"Left stops at the start", "b", {ext(scan::left), ext(scan::left)}, "a", "ab"},
        {"Right stops at the end", "ab", {ext(scan::left), ext(scan::right), ext(scan::right)}, "c", "abc"},
        {"Home", "bc", {ext(scan::home)}, "a", "abc"},
        {"End", "b", {ext(scan::home), ext(scan::end)}, "c", "bc"},
        {"Del removes the character under the cursor", "xabc", {ext(scan::home), ext(scan::del)}, "", "abc"},
        {"Del at the end does nothing", "abc", {ext(scan::del)}, "", "abc"},
        {"Ins overwrites, then appends at the end", "abc", {ext(scan::home), ext(scan::insert)}, "XYZW", "XYZW"},
        {"Ins twice inserts again", "bc", {ext(scan::home), ext(scan::insert), ext(scan::insert)}, "a", "abc"},
        {"Esc erases everything typed", "wrong", {{kEsc}}, "right", "right"},
        {"other extended keys are ignored", "ab", {ext(scan::up), ext(scan::f1)}, "c", "abc"},
        {"control characters are ignored", "a", {{9}, {1}}, "b", "ab"},
        {"a character the code page lacks is kept as code 0", "a", {ext(scan::notInCodePage)}, "b",
         std::string("a\0b", 3)},
        {"in overwrite mode too", "abc", {ext(scan::home), ext(scan::insert), ext(scan::notInCodePage)}, "",
         std::string("\0bc", 3)},
    };
    for (const auto& c : cases) {
        MemoryConsole m;
        m.host.type(c.before);
        for (K k : c.keys) k.extended ? m.host.extendedKey(k.code) : m.host.key(k.code);
        m.host.type(c.after);
        m.host.key(kEnter);
        EXPECT_EQ(m.console.inputLine("? "), c.result) << c.what;
        // The edited line on the screen must match the returned one, so a key that changes the
        // text without redrawing it fails here.
        EXPECT_EQ(trimmedRow(m.grid(), 1), "? " + c.result) << c.what;
        EXPECT_EQ(m.console.cursorRow(), 2) << c.what;
        EXPECT_EQ(m.console.cursorCol(), 1) << c.what;
    }
}

TEST(InputLine, ItemParsing) {
    struct Case {
        const char* what;
        std::string typed;
        std::string result;
    } cases[] = {
        {"blanks around are trimmed", "  Smith  ", "Smith"},
        {"blanks inside are kept", "Ann  Lee", "Ann  Lee"},
        {"quoted keeps its blanks", "\"  Ann  \"", "  Ann  "},
        {"quoted keeps a comma", "\"Lee, Ann\"", "Lee, Ann"},
        {"blanks after the closing quote", "  \"x\"   ", "x"},
        {"an unclosed quote runs to the end", "\"open", "open"},
        {"empty line", "", ""},
        {"blanks only", "    ", ""},
    };
    for (const auto& c : cases) {
        MemoryConsole m;
        m.host.type(c.typed);
        m.host.key(kEnter);
        EXPECT_EQ(m.console.inputLine("Name: "), c.result) << c.what;
        // The echo keeps what the result drops. The prompt takes 6 columns and "  Smith  " takes
        // 9, so 15 untrimmed columns are compared, with the outer blanks and any quotes still in
        // them.
        EXPECT_EQ(rowText(m.grid(), 1).substr(0, 6 + c.typed.size()), "Name: " + c.typed) << c.what;
        EXPECT_EQ(m.console.cursorRow(), 2) << c.what;
    }
}

// Three ways to be refused: a comma outside quotes, text behind a closing quote, and a comma with
// nothing after it.
TEST(InputLine, RejectedLinesAskAgain) {
    for (std::string bad : {"Lee, Ann", "\"x\"y", "a,"}) {
        MemoryConsole m;
        // Starting at column 15 tells the two prompts apart: the first stands where the cursor
        // was, the repeated one at the left edge.
        m.console.moveCursor(5, 15);
        m.host.type(bad);
        m.host.key(kEnter);
        // The second answer is queued before the call because a refused line does not return; the
        // same inputLine call goes on to read it.
        m.host.type("Ann");
        m.host.key(kEnter);
        EXPECT_EQ(m.console.inputLine("Name: "), "Ann") << bad;
        const Grid& g = m.grid();
        EXPECT_EQ(trimmedRow(g, 5), std::string(14, ' ') + "Name: " + bad) << bad;
        // The line end of Enter, then the line end, the message and the line end.
        EXPECT_EQ(trimmedRow(g, 6), "") << bad;
        EXPECT_EQ(trimmedRow(g, 7), "Redo from start") << bad;
        EXPECT_EQ(trimmedRow(g, 8), "Name: Ann") << bad;  // the prompt again at column 1
        EXPECT_EQ(m.console.cursorRow(), 9) << bad;
        EXPECT_EQ(m.console.cursorCol(), 1) << bad;
    }
}

TEST(InputLine, EchoUsesTheCurrentColoursAndShowsTheEditingCursor) {
    MemoryConsole m;
    m.console.setColor(10, 0);
    m.console.moveCursor(10, 15);
    script(m.host, "Carl", {ext(scan::left), ext(scan::left)});
    // With no Enter in the script the call can only end by running out of keys, which freezes the
    // screen in the middle of editing.
    EXPECT_THROW(m.console.inputLine("Character's Name: "), ScriptEnded);
    // The user sees the text so far, with the cursor on the "r".
    EXPECT_EQ(textAt(m.host.shown, 10, 15, 36), "Character's Name: Carl");
    test::expectColour(m.host.shown, 10, 15, 36, 10, 0);
    EXPECT_TRUE(m.host.cursor.visible);
    EXPECT_EQ(m.host.cursor.row, 10);
    // The prompt's 18 characters fill columns 15 to 32, so "Carl" stands in 33 to 36. Two Lefts
    // from column 37 lead to 35.
    EXPECT_EQ(m.host.cursor.col, 35);
}

TEST(InputLine, ErasedTextIsBlankedOnTheScreen) {
    MemoryConsole m;
    script(m.host, "abcdef", {{kBackspace}, {kBackspace}, ext(scan::home), ext(scan::del)});
    EXPECT_THROW(m.console.inputLine("? "), ScriptEnded);
    // Two Backspaces leave "abcd", then Home and Del leave "bcd". The old text reached column 8,
    // so comparing 10 columns shows that nothing of it remains behind the new end.
    EXPECT_EQ(rowText(m.host.shown, 1).substr(0, 10), "? bcd     ");
    EXPECT_EQ(m.host.cursor.col, 3);

    MemoryConsole e;
    script(e.host, "abcdef", {{kEsc}});
    EXPECT_THROW(e.console.inputLine("? "), ScriptEnded);
    EXPECT_EQ(trimmedRow(e.host.shown, 1), "?");
    EXPECT_EQ(e.host.cursor.col, 3);
}

TEST(InputLine, LongestLineIs255Characters) {
    MemoryConsole m;
    std::string typed;
    // The repeating alphabet makes neighbouring characters differ, so a lost or shifted one shows
    // up in the comparison.
    for (int i = 0; i < 300; ++i) typed += static_cast<char>('a' + i % 26);
    m.host.type(typed);
    m.host.key(kEnter);
    std::string result = m.console.inputLine("");
    // Characters 256 to 300 are dropped without ending the input, and the Enter behind them is
    // still obeyed.
    EXPECT_EQ(result, typed.substr(0, kMaxInputLine));
    // 255 characters from column 1 fill rows 1 to 3 and 15 columns of row 4.
    EXPECT_EQ(rowText(m.grid(), 1) + rowText(m.grid(), 2) + rowText(m.grid(), 3) + textAt(m.grid(), 4, 1, 15),
              result);
    EXPECT_EQ(trimmedRow(m.grid(), 4).size(), 15u);
    EXPECT_EQ(m.console.cursorRow(), 5);
}

TEST(InputLine, AFullLineCanStillBeEdited) {
    MemoryConsole m;
    m.host.type(std::string(kMaxInputLine, 'a'));
    m.host.extendedKey(scan::home);
    m.host.type("b");                      // refused: the line is full
    m.host.extendedKey(scan::insert);
    m.host.type("c");                      // overwriting is still allowed
    m.host.key(kEnter);
    // The refused "b" must not move the cursor either; otherwise "c" would replace the second
    // character instead of the first.
    EXPECT_EQ(m.console.inputLine(""), "c" + std::string(kMaxInputLine - 1, 'a'));
}

TEST(InputLine, LongLineWrapsAndEditsAcrossRows) {
    MemoryConsole m;
    m.console.moveCursor(3, 71);
    std::string typed(20, 'x');
    script(m.host, typed, {ext(scan::home)});
    m.host.type("ab");
    EXPECT_THROW(m.console.inputLine("? "), ScriptEnded);
    // Prompt in 71-72, the text from 73 to 80, then on row 4.
    EXPECT_EQ(textAt(m.host.shown, 3, 71, 80), "? abxxxxxx");
    // Inserting "ab" makes 22 characters: 8 fit in columns 73 to 80 and the other 14 move on to
    // row 4, though the cursor stays on row 3.
    EXPECT_EQ(trimmedRow(m.host.shown, 4), std::string(14, 'x'));
    EXPECT_EQ(m.host.cursor.row, 3);
    EXPECT_EQ(m.host.cursor.col, 75);
}

TEST(InputLine, TextEndingInColumn80LeavesNoEmptyRow) {
    MemoryConsole m;
    m.host.type(std::string(78, 'z'));
    m.host.key(kEnter);
    EXPECT_EQ(m.console.inputLine("? "), std::string(78, 'z'));
    // Prompt and text fill exactly 80 columns. The wrap due after column 80 and the line end of
    // Enter must count as one step, or the cursor would be on row 3.
    EXPECT_EQ(m.console.cursorRow(), 2);
    EXPECT_EQ(m.console.cursorCol(), 1);
}

TEST(InputLine, LongLineOnTheLastRowScrollsTheTextArea) {
    MemoryConsole m;
    m.console.moveCursor(25, 1);
    m.console.printText("row 25");
    m.console.moveCursor(1, 1);
    m.console.printText("top row");
    m.console.moveCursor(24, 1);
    std::string typed(90, 'q');
    // Marks the start of the text, so that the row it ends up on can be recognised among the equal
    // letters.
    typed.replace(0, 5, "first");
    m.host.type(typed);
    m.host.key(kEnter);
    EXPECT_EQ(m.console.inputLine("> "), typed);
    const Grid& g = m.grid();
    // Typing past row 24 scrolled once, the line end after Enter once more.
    EXPECT_EQ(textAt(g, 22, 1, 7), "> first");
    // The prompt and 90 characters make 92 columns: 80 on the first row and 12 here. Two scrolls
    // carry the first row from 24 to 22, while row 25 lies outside the scrolled area and keeps its
    // text.
    EXPECT_EQ(trimmedRow(g, 23), std::string(12, 'q'));
    EXPECT_EQ(trimmedRow(g, 24), "");
    EXPECT_EQ(trimmedRow(g, 25), "row 25");
    EXPECT_EQ(trimmedRow(g, 1), "");  // "top row" scrolled off
    EXPECT_EQ(m.console.cursorRow(), 24);
    EXPECT_EQ(m.console.cursorCol(), 1);
}

}  // namespace
}  // namespace ashcomb
