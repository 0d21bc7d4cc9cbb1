// The console: screen, keyboard, speaker and text files, with the print rules
// (print zones, number format, fit test, line ends, tab stops) that fix the
// place of every character the program writes.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "console/grid.h"
#include "console/host.h"
#include "console/text_file.h"

namespace ashcomb {

enum class PrintSeparator { stay, nextZone, lineEnd };

// Texts of the print statements; every character is a CP437 code.
std::string runOf(int code, int count);
std::string blanks(int count);
std::string charText(int code);
// A whole number as printed: sign position, digits, one trailing blank.
std::string numberText(long long value);

// The longest line inputLine accepts, in characters.
constexpr int kMaxInputLine = 255;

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

    // Hands a report that ends the run before anything was shown to the
    // host (Host::showReport); false when it is to be written on the grid.
    bool showReport(const std::vector<std::string>& lines) { return host_.showReport(lines); }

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
};

}  // namespace ashcomb
