// The console: screen, keyboard and speaker, with the screen's print rules
// (the print zones of console/print_format.h on a row of 80 columns, the fit
// test, line ends, tab stops) that fix the place of every character the
// program shows. Its files are console/text_file.h.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console/grid.h"
#include "console/host.h"
#include "console/print_format.h"

namespace ashcomb {

// The longest line inputLine accepts, in characters.
constexpr int kMaxInputLine = 255;

// The console's own state beside the grid: where the next character goes, in
// which colours, and the characters of a key press not yet read. With the
// grid it is everything a screen leaves behind for the next one.
struct ConsoleState {
    Grid grid;
    int row = 1, col = 1;
    bool atRowEnd = false;
    int fg = 7, bg = 0;
    bool cursorVisible = false;
    long scrolls = 0;
    std::string pending;
    bool operator==(const ConsoleState&) const = default;
};

class Console {
public:
    explicit Console(Host& host);

    // Screen
    void clearScreen();
    void setColor(int foreground, int background);
    void setColor(int foreground);
    void moveCursor(int row, int col);
    void printText(const std::string& text, PrintSeparator sep = PrintSeparator::stay);
    void printNumber(long long value, PrintSeparator sep = PrintSeparator::stay);
    void tabTo(int col);
    void printNumbered(int value);

    // Keyboard
    std::string pollKey();   // at once: "", one character, or code 0 + scan code
    std::string waitKey();   // blocks until a key press arrives (same result form)
    int readChar();          // one character, blocking, no echo
    std::string inputLine(const std::string& prompt);

    // Speaker
    void playTone(double hertz, double ticks);

    // Shows the grid now (done before every wait and every tone).
    void present();

    // The console's state, and the same state given back (going on with a
    // character kept from an earlier run).
    ConsoleState state() const;
    void restore(const ConsoleState& state);

    // Key presses handed out before any of the host's, in their order, and
    // silently: nothing is shown and no tone sounds until they are used up
    // and the console turns to the host for the next press.
    void replay(std::vector<std::string> presses);
    bool replaying() const { return replaying_; }

    // Tells `pressed` of every key press handed out (replayed ones too) and
    // `waiting` of every wait for the host's next press, once the screen is
    // shown (keeping/keeper.h keeps the character in progress through them).
    void watch(std::function<void(const std::string&)> pressed, std::function<void()> waiting);

    // Hands a report or a question before anything was shown to the host
    // (Host::showReport): the key press that answers it, or nothing when it
    // is to be written on the grid.
    std::optional<std::string> showReport(const std::vector<std::string>& lines,
                                          std::span<const ReportAnswer> answers = {}) {
        return host_.showReport(lines, answers);
    }

    // Tells the host that the save wrote a sheet (Host::fileSaved).
    void fileSaved(const std::string& path) { host_.fileSaved(path); }
    // Tells the host of a rescue being written (Host::rescueUnderway).
    void rescueUnderway(const std::string& temporaryPath) { host_.rescueUnderway(temporaryPath); }
    void rescueWritten() { host_.rescueWritten(); }

    // Inspection
    const Grid& grid() const { return grid_; }
    int cursorRow() const { return row_; }
    int cursorCol() const { return col_; }
    int foreground() const { return fg_; }
    int background() const { return bg_; }

private:
    void putChar(unsigned char code);  // one character at the cursor, with wrap
    void lineEnd();
    void scrollTextArea();
    void writeItem(const std::string& text);
    void applySeparator(PrintSeparator sep);
    std::string nextKeyPress(bool wait);
    std::string editLine();

    Host& host_;
    Grid grid_;
    int row_ = 1, col_ = 1;
    bool atRowEnd_ = false;  // a character was just written in column 80
    int fg_ = 7, bg_ = 0;
    bool cursorVisible_ = false;
    long scrolls_ = 0;             // how often the text area has scrolled
    std::deque<char> pending_;     // characters of a key press not yet read
    std::deque<std::string> replay_;  // presses to hand out before the host's
    bool replaying_ = false;
    std::function<void(const std::string&)> pressed_;
    std::function<void()> waiting_;
};

}  // namespace ashcomb
