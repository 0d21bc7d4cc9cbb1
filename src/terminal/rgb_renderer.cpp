#include "terminal/rgb_renderer.h"

#include <algorithm>

#include "console/cp437.h"
#include "console/utf8.h"

namespace ashcomb {

const Rgb kPcPalette[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

namespace {

// A run of blanks shorter than this is cheaper written out than erased
// and stepped over.
constexpr int kShortestErasedRun = 8;

// A cell that shows nothing but its background.
bool isBlank(const Cell& cell) { return (cell.code == ' ' || cell.code == 0) && !cell.blink; }

// The selector is 38 for the foreground or 48 for the background: 38 with colour 4 appends
// 38;2;170;0;0. The mask keeps the index inside the palette.
void appendColour(std::string& out, int selector, std::uint8_t pc) {
    const Rgb& c = kPcPalette[pc & 15];
    out += std::to_string(selector) + ";2;" + std::to_string(c.r) + ";" + std::to_string(c.g) + ";" +
           std::to_string(c.b);
}

}  // namespace

void RgbRenderer::moveTo(std::string& out, int row, int col) {
    if (row_ == row && col_ == col) return;
    if (row_ == row && col_ > 0 && col > col_) {
        // Forward on the same row: CUF is shorter than CUP.
        out += col == col_ + 1 ? std::string("\x1b[C") : "\x1b[" + std::to_string(col - col_) + "C";
    } else {
        out += "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
    }
    row_ = row;
    col_ = col;
}

void RgbRenderer::setPen(std::string& out, const Cell& cell) {
    const std::uint8_t fg = cell.fg & 15, bg = cell.bg & 7;
    // Blink is ended here by SGR 0, which also drops both colours, so a reset sends them again
    // even if they are unchanged.
    const bool reset = !penKnown_ || (pen_.blink && !cell.blink);
    if (!reset && pen_.fg == fg && pen_.bg == bg && pen_.blink == cell.blink) return;
    std::string params;
    auto add = [&](auto&& append) {
        if (!params.empty()) params += ';';
        append();
    };
    if (reset) params = "0";
    if (reset || pen_.fg != fg) add([&] { appendColour(params, 38, fg); });
    if (reset || pen_.bg != bg) add([&] { appendColour(params, 48, bg); });
    if (cell.blink && (reset || !pen_.blink)) add([&] { params += '5'; });
    out += "\x1b[" + params + "m";
    pen_ = Pen{fg, bg, cell.blink};
    penKnown_ = true;
}

void RgbRenderer::putCharacter(std::string& out, std::uint8_t code) {
    if (terminal_.unicode) {
        appendUtf8(out, cp437Glyph(code));
        return;
    }
    char shown = 0;
    if (char letter = cp437LineDrawing(code)) {
        // acsc pairs the VT100 letter with the terminal's character for it.
        const std::string& pairs = terminal_.lineDrawing;
        // A later pair for the same letter wins, and an odd character at the end is ignored. With
        // pairs qAxB, the letter x gives B.
        for (std::size_t i = 0; i + 1 < pairs.size(); i += 2)
            if (pairs[i] == letter) shown = pairs[i + 1];
    }
    if (shown != 0 && !terminal_.lineDrawingOn.empty()) {
        // The mode stays on between cells, so a run of line characters switches it once.
        if (!lineDrawingOn_) out += terminal_.lineDrawingOn;
        lineDrawingOn_ = true;
        out += shown;
        return;
    }
    if (lineDrawingOn_) out += terminal_.lineDrawingOff;
    lineDrawingOn_ = false;
    out += cp437AsciiStandIn(code);
}

// How many cells from (row, col) on, up to column `cols`, are blanks the
// same as the first and still to be drawn; 0 where the first is no blank.
int RgbRenderer::blankRun(const Grid& grid, int row, int col, int cols) const {
    const Cell& first = grid.at(row, col);
    if (!isBlank(first)) return 0;
    int end = col;
    while (end <= cols) {
        const Cell& cell = grid.at(row, end);
        if (!isBlank(cell) || cell.fg != first.fg || cell.bg != first.bg || cell.code != first.code) break;
        if (known_ && shown_.at(row, end) == cell) break;
        ++end;
    }
    return end - col;
}

std::string RgbRenderer::update(const Grid& grid, int rows, int terminalRows, int terminalCols,
                                const CursorState& cursor) {
    std::string out;
    if (!known_) {
        penKnown_ = false;
        row_ = col_ = 0;
        if (lineDrawingOn_) out += terminal_.lineDrawingOff;
        lineDrawingOn_ = false;
    }
    const int cols = std::min(kCols, terminalCols);
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= cols; ++c) {
            const Cell& cell = grid.at(r, c);
            if (known_ && shown_.at(r, c) == cell) continue;
            if (terminal_.eraseFillsBackground) {
                const int run = blankRun(grid, r, c, cols);
                if (run >= kShortestErasedRun) {
                    // Erased in the current background; the cursor stays.
                    moveTo(out, r, c);
                    setPen(out, cell);
                    out += "\x1b[" + std::to_string(run) + "X";
                    c += run - 1;
                    continue;
                }
            }
            const bool lastCell = r == terminalRows && c == terminalCols;
            if (lastCell && !terminal_.lastCellSafe && terminal_.wrapOff.empty()) continue;  // it would scroll
            moveTo(out, r, c);
            setPen(out, cell);
            if (lastCell && !terminal_.lastCellSafe) out += terminal_.wrapOff;
            putCharacter(out, cell.code);
            if (lastCell && !terminal_.lastCellSafe) out += terminal_.wrapOn;
            // At the last column the cursor waits to wrap: where it goes
            // next is the terminal's affair.
            if (c == terminalCols)
                row_ = col_ = 0;
            else
                ++col_;
        }
    shown_ = grid;
    known_ = true;
    if (cursor.visible) moveTo(out, std::min(cursor.row, rows), cursor.col);
    return out;
}

}  // namespace ashcomb
