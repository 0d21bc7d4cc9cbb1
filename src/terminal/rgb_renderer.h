// The grid drawn with the PC's own colours, in 24-bit colour (SGR 38;2 and
// 48;2), for terminals that show it: the bytes that bring the terminal from
// what it showed to the grid, only the cells that changed, the colours
// set only where they change. The terminal is taken to speak ECMA-48 as
// every terminal with 24-bit colour does (CUP, CUF, SGR, ECH).
//
// No curses here: the terminal host hands in what the terminal description
// says and writes the bytes.
#pragma once

#include <cstdint>
#include <string>

#include "console/grid.h"
#include "console/host.h"

namespace ashcomb {

struct Rgb {
    std::uint8_t r, g, b;
};

// The PC's sixteen colours (the page's too: web/ashcomb.css).
extern const Rgb kPcPalette[16];

struct RgbTerminal {
    bool unicode = true;        // UTF-8: the code page 437 glyphs; else line drawing and ASCII
    bool lastCellSafe = true;   // the bottom-right cell can be written without a scroll (xenl)
    // Erasing fills the cells with the current background (bce): a run of
    // blanks is erased (ECH) rather than written out.
    bool eraseFillsBackground = false;
    std::string wrapOff, wrapOn;                // rmam, smam
    std::string lineDrawingOn, lineDrawingOff;  // smacs, rmacs
    std::string lineDrawing;                    // acsc: VT100 letter, the terminal's character, ...
};

class RgbRenderer {
public:
    explicit RgbRenderer(RgbTerminal terminal) : terminal_(std::move(terminal)) {}

    // The terminal's screen, its colours and its cursor are not known (after
    // a clear or a resize): the next update draws every cell.
    void forget() { known_ = false; }

    // The bytes that show `grid` in rows 1 to `rows` on a terminal of
    // `terminalRows` x `terminalCols`, and the cursor at `cursor` when it
    // is visible. A cell with blink set is sent with SGR 5.
    std::string update(const Grid& grid, int rows, int terminalRows, int terminalCols, const CursorState& cursor);

private:
    struct Pen {
        std::uint8_t fg = 7, bg = 0;
        bool blink = false;
    };

    void moveTo(std::string& out, int row, int col);
    void setPen(std::string& out, const Cell& cell);
    void putCharacter(std::string& out, std::uint8_t code);
    int blankRun(const Grid& grid, int row, int col, int cols) const;

    RgbTerminal terminal_;
    bool known_ = false;
    Grid shown_;
    Pen pen_;
    bool penKnown_ = false;
    bool lineDrawingOn_ = false;
    int row_ = 0, col_ = 0;  // where the terminal's cursor is; 0: not known
};

}  // namespace ashcomb
