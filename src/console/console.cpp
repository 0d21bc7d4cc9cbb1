/*
 * Turns printed items, tab stops and line ends into characters on an in-memory grid, and hands out
 * key presses taken from a replay list or from the host. Output comes down to putChar, lineEnd and
 * scrollTextArea, which share the cursor, the colours and atRowEnd_, the mark of a wrap still owed
 * after column 80. Input comes through nextKeyPress, which shows the grid before it asks the host.
 * The line editor rests on both halves: it reads characters, changes its text and echoes it again.
 */
#include "console/console.h"

#include <algorithm>
#include <cassert>
#include <iterator>
#include <utility>

#include "console/pc_keyboard.h"

namespace ashcomb {

namespace {

bool isBlankLike(char c) { return c == ' ' || c == '\t' || c == '\n'; }
}  // namespace

Console::Console(Host& host) : host_(host) {}

// Blanks rows 1 to kTextRows only, in the colours now set, so a new background must be chosen
// before the call.
void Console::clearScreen() {
    for (int r = 1; r <= kTextRows; ++r)
        for (int c = 1; c <= kCols; ++c) grid_.at(r, c) = Cell{' ', static_cast<std::uint8_t>(fg_ & 15), static_cast<std::uint8_t>(bg_), fg_ >= 16};
    row_ = 1;
    col_ = 1;
    atRowEnd_ = false;
}

void Console::setColor(int foreground, int background) {
    setColor(foreground);
    // Folds negative values into 0 to 7 as well: 9 gives 1, and -1 gives (-1 + 8) % 8 = 7.
    bg_ = ((background % 8) + 8) % 8;
}

void Console::setColor(int foreground) {
    assert(foreground >= 0 && foreground <= 31);
    // Cells keep the low four bits as the colour and a flag for 16 and up: 20 is stored as 4 with
    // the flag set. The clamp covers builds where assert is compiled out.
    fg_ = std::clamp(foreground, 0, 31);
}

void Console::moveCursor(int row, int col) {
    assert(row >= 1 && row <= kRows && col >= 1 && col <= kCols);
    row_ = std::clamp(row, 1, kRows);
    col_ = std::clamp(col, 1, kCols);
    // An owed wrap is dropped, or the next character would start a new line instead of landing
    // here.
    atRowEnd_ = false;
}

void Console::scrollTextArea() {
    for (int r = 1; r < kTextRows; ++r) grid_.cells[r - 1] = grid_.cells[r];
    for (int c = 1; c <= kCols; ++c)
        grid_.at(kTextRows, c) = Cell{' ', static_cast<std::uint8_t>(fg_ & 15), static_cast<std::uint8_t>(bg_), fg_ >= 16};
    // editLine uses this count to find its starting row again after the text has moved up.
    ++scrolls_;
}

// Settles an owed wrap too: after a character in column 80, a line end moves down one row, not
// two.
void Console::lineEnd() {
    atRowEnd_ = false;
    col_ = 1;
    if (row_ >= kTextRows) {
        scrollTextArea();
        row_ = kTextRows;
    } else {
        ++row_;
    }
}

// The wrap after column 80 waits for the next character, so text that exactly fills the last row
// does not scroll the area.
void Console::putChar(unsigned char code) {
    if (atRowEnd_) lineEnd();
    grid_.at(row_, col_) = Cell{code, static_cast<std::uint8_t>(fg_ & 15), static_cast<std::uint8_t>(bg_), fg_ >= 16};
    if (col_ == kCols)
        atRowEnd_ = true;
    else
        ++col_;
}

void Console::writeItem(const std::string& text) {
    // From column 75 there are 6 places left: six characters stay on the row, seven start a new
    // one. In column 1 a longer item is written anyway and wraps in putChar.
    int left = atRowEnd_ ? 0 : kCols + 1 - col_;
    bool inColumnOne = col_ == 1 && !atRowEnd_;
    if (!inColumnOne && static_cast<int>(text.size()) > left) lineEnd();
    for (char ch : text) putChar(static_cast<unsigned char>(ch));
}

void Console::applySeparator(PrintSeparator sep) {
    switch (sep) {
        case PrintSeparator::stay:
            break;
        case PrintSeparator::lineEnd:
            lineEnd();
            break;
        case PrintSeparator::nextZone: {
            long start = nextZoneStart(col_);
            // col_ is still 80 on a full row, so the flag needs its own test.
            if (atRowEnd_ || !zoneFitsRow(start, kCols)) {
                lineEnd();
                break;
            }
            while (col_ < start) putChar(' ');
            break;
        }
    }
}

void Console::printText(const std::string& text, PrintSeparator sep) {
    writeItem(text);
    applySeparator(sep);
}

void Console::printNumber(long long value, PrintSeparator sep) {
    printText(numberText(value), sep);
}

void Console::tabTo(int col) {
    // Stops beyond the row wrap round: 85 becomes 84 % 80 + 1 = 5.
    if (col > kCols) col = ((col - 1) % kCols) + 1;
    if (col < 1) col = 1;
    // A full row counts as column 80, so a stop at 80 leaves the wrap owed and a smaller one goes
    // to the next row.
    int current = atRowEnd_ ? kCols : col_;
    if (current == col) return;
    if (current > col) lineEnd();
    while (col_ < col) putChar(' ');
}

// 7 prints as "7. " and 12 as "%12. ", each as one item for the fit test.
void Console::printNumbered(int value) {
    std::string digits = std::to_string(value);
    printText((digits.size() > 1 ? "%" : "") + digits + ". ");
}

void Console::present() {
    if (replaying_) return;
    host_.present(grid_, CursorState{row_, col_, cursorVisible_});
}

ConsoleState Console::state() const {
    return ConsoleState{grid_, row_, col_, atRowEnd_, fg_, bg_, cursorVisible_, scrolls_,
                        std::string(pending_.begin(), pending_.end())};
}

// Leaves the replay list and the watchers as they are, and shows nothing by itself.
void Console::restore(const ConsoleState& s) {
    grid_ = s.grid;
    row_ = s.row;
    col_ = s.col;
    atRowEnd_ = s.atRowEnd;
    fg_ = s.fg;
    bg_ = s.bg;
    cursorVisible_ = s.cursorVisible;
    scrolls_ = s.scrolls;
    pending_.assign(s.pending.begin(), s.pending.end());
}

// Replaces presses left from an earlier call. Even an empty list keeps the console silent until
// nextKeyPress turns to the host.
void Console::replay(std::vector<std::string> presses) {
    replay_.assign(std::make_move_iterator(presses.begin()), std::make_move_iterator(presses.end()));
    replaying_ = true;
}

void Console::watch(std::function<void(const std::string&)> pressed, std::function<void()> waiting) {
    pressed_ = std::move(pressed);
    waiting_ = std::move(waiting);
}

std::string Console::nextKeyPress(bool wait) {
    std::string press;
    if (!replay_.empty()) {
        press = std::move(replay_.front());
        replay_.pop_front();
    } else {
        // Must come before present(), which does nothing while the flag is set. A poll that finds
        // the list empty ends the replay too.
        replaying_ = false;  // from here on the screen is shown and the tones sound
        present();
        if (wait && waiting_) waiting_();
        press = host_.nextKey(wait);
    }
    if (!press.empty() && pressed_) pressed_(press);
    return press;
}

// When readChar has taken only the 0 of a two-character press, the scan code left over is returned
// here, without being reported to pressed_ again.
std::string Console::pollKey() {
    if (!pending_.empty()) {
        std::string rest(pending_.begin(), pending_.end());
        pending_.clear();
        return rest;
    }
    return nextKeyPress(false);
}

std::string Console::waitKey() {
    // Polling first means waiting_ is called only when no press is ready.
    std::string key = pollKey();
    while (key.empty()) key = nextKeyPress(true);
    return key;
}

int Console::readChar() {
    if (pending_.empty()) {
        std::string key = waitKey();
        pending_.insert(pending_.end(), key.begin(), key.end());
    }
    char ch = pending_.front();
    pending_.pop_front();
    // The cast keeps codes above 127 positive: 130, not -126.
    return static_cast<unsigned char>(ch);
}

void Console::playTone(double hertz, double ticks) {
    if (replaying_) return;
    present();
    host_.playTone(hertz, ticks);
}

// Reads one edited line with echo, starting at the cursor; returns the text typed.
std::string Console::editLine() {
    const int startRow = row_, startCol = col_;
    const bool startAtEnd = atRowEnd_;
    const long startScrolls = scrolls_;
    std::string text;
    size_t pos = 0;
    bool overwrite = false;
    size_t shown = 0;  // characters currently echoed

    // Echo the text from the start position, blank what is no longer typed,
    // and put the cursor at the editing position.
    auto redraw = [&] {
        // Each scroll since the start moved the first character up a row: a start in row 20 is in
        // row 18 after two.
        row_ = static_cast<int>(startRow - (scrolls_ - startScrolls));
        col_ = startCol;
        atRowEnd_ = startAtEnd;
        for (char ch : text) putChar(static_cast<unsigned char>(ch));
        for (size_t i = text.size(); i < shown; ++i) putChar(' ');
        shown = text.size();
        // Computed afresh, since the echo above may have scrolled.
        long firstRow = startRow - (scrolls_ - startScrolls);
        long offset = (startAtEnd ? kCols : startCol - 1) + static_cast<long>(pos);
        long r = firstRow + offset / kCols;
        atRowEnd_ = false;
        // Ten characters from column 71 give offset 70 + 10 = 80. At the end of the text the
        // cursor stays in column 80 with the wrap owed, as putChar leaves it; with more text
        // following, it goes to column 1 of the next row.
        bool endOfFullRow = pos == text.size() && offset > 0 && offset % kCols == 0;
        if (r > kTextRows || endOfFullRow) {
            row_ = static_cast<int>(std::min<long>(r - (endOfFullRow ? 1 : 0), kTextRows));
            col_ = kCols;
            atRowEnd_ = true;
        } else {
            row_ = static_cast<int>(r);
            col_ = static_cast<int>(offset % kCols) + 1;
        }
    };

    // Types code at the editing position, over the character there in
    // overwrite mode; false when the line is full.
    auto type = [&](char code) {
        // Replacing a character adds no length, so it works even in a full line.
        if (overwrite && pos < text.size()) {
            text[pos++] = code;
            return true;
        }
        if (static_cast<int>(text.size()) >= kMaxInputLine) return false;
        text.insert(pos++, 1, code);
        return true;
    };

    cursorVisible_ = true;
    for (;;) {
        int ch = readChar();
        if (ch == 0) {
            // Code 0 opens a two-character press. A key with nothing to do, such as left at
            // position 0, falls through to the continue and skips the redraw.
            const int key = readChar();
            if (key == scan::notInCodePage) {
                if (!type('\0')) continue;  // kept as code 0: see keptOrMarkedPress
            } else if (key == scan::left && pos > 0) --pos;
            else if (key == scan::right && pos < text.size()) ++pos;
            else if (key == scan::home) pos = 0;
            else if (key == scan::end) pos = text.size();
            else if (key == scan::insert) overwrite = !overwrite;
            else if (key == scan::del && pos < text.size()) text.erase(pos, 1);
            else continue;
        } else if (ch == ascii::enter) {
            break;
        } else if (ch == ascii::backspace) {
            if (pos == 0) continue;
            text.erase(--pos, 1);
        } else if (ch == ascii::esc) {
            // shown still holds the old length, so redraw blanks every character that was echoed.
            text.clear();
            pos = 0;
        } else if (ch >= 32) {
            if (!type(static_cast<char>(ch))) continue;
        } else {
            continue;
        }
        redraw();
    }
    cursorVisible_ = false;
    // Leave the cursor after the whole text before the line end.
    pos = text.size();
    // Without this, a line end after Enter in mid-text could land on a later row of the text.
    redraw();
    return text;
}

std::string Console::inputLine(const std::string& prompt) {
    for (;;) {
        printText(prompt, PrintSeparator::stay);
        std::string line = editLine();
        lineEnd();

        size_t i = 0;
        while (i < line.size() && isBlankLike(line[i])) ++i;
        std::string item;
        // Quotes keep commas and blanks in the item; a missing closing quote takes the rest of the
        // line.
        if (i < line.size() && line[i] == '"') {
            size_t close = line.find('"', i + 1);
            if (close == std::string::npos) {
                item = line.substr(i + 1);
                i = line.size();
            } else {
                item = line.substr(i + 1, close - i - 1);
                i = close + 1;
            }
        } else {
            size_t comma = line.find(',', i);
            size_t end = comma == std::string::npos ? line.size() : comma;
            item = line.substr(i, end - i);
            while (!item.empty() && item.back() == ' ') item.pop_back();
            i = end;
        }
        // For 12, 3 the item stops at the comma, which is no blank, so the prompt is repeated. An
        // empty line passes and returns "".
        bool onlyBlanksFollow = std::all_of(line.begin() + static_cast<long>(i), line.end(),
                                            [](char c) { return c == ' '; });
        if (onlyBlanksFollow) return item;
        lineEnd();
        printText("Redo from start", PrintSeparator::lineEnd);
    }
}

}  // namespace ashcomb
