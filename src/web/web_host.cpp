#include "web/web_host.h"

#include <emscripten.h>

#include <array>
#include <cstdint>

#include "console/cp437.h"
#include "console/pc_keyboard.h"
#include "web/web_keys.h"

// All that the program and the page say to each other, one call each; the
// page's side is in page/ (the global Ashcomb object, put together in
// page/main.js). The calls that read
// or write files are handed the module's file system (FS). The waits that
// suspend the program are the EM_ASYNC_JS ones (tools/check-web-asyncify.py
// names them).

EM_JS(void, web_define_glyph, (int code, int codepoint), { Ashcomb.defineGlyph(code, codepoint); });

EM_JS(void, web_define_key, (const char* key, int modifiers, int press), {
    Ashcomb.defineKey(UTF8ToString(key), modifiers, press);
});

// cells: four bytes a cell (code, colour, background, blink), row by row.
EM_JS(void, web_present, (const std::uint8_t* cells, int size, int row, int col, int visible), {
    Ashcomb.present(HEAPU8.subarray(cells, cells + size), row, col, visible);
});

// A queued press (see encodePress), -1 when none, -2 when the run must
// start again.
EM_JS(int, web_poll_key, (), { return Ashcomb.pollKey(); });

EM_ASYNC_JS(int, web_wait_key, (), { return await Ashcomb.waitKey(); });

// Schedules a tone; returns the milliseconds until it starts.
EM_JS(double, web_tone, (double hertz, double seconds), { return Ashcomb.tone(hertz, seconds); });

EM_ASYNC_JS(void, web_sleep, (double milliseconds), { await Ashcomb.sleep(milliseconds); });

EM_ASYNC_JS(int, web_start_run, (), { return await Ashcomb.startRun(FS); });

// A button beside the screen until the next key press: label, and the
// press it sends (as web_poll_key gives it).
EM_JS(void, web_report_answer, (const char* label, int press), { Ashcomb.reportAnswer(UTF8ToString(label), press); });

// A report with no answers: the program's fatal report, on the screen.
EM_JS(void, web_report_fatal, (), { Ashcomb.reportFatal(); });

EM_JS(void, web_file_saved, (const char* path), { Ashcomb.fileSaved(FS, UTF8ToString(path)); });

EM_ASYNC_JS(void, web_end_run, (int status), { await Ashcomb.runEnded(status); });

namespace ashcomb {

namespace {

constexpr int kExtended = 256;  // a press of code 0 and scan code s is 256 + s
constexpr int kNoKey = -1, kRestart = -2;

int encodePress(const std::string& press) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(press[i]); };
    return press.size() == 2 && byte(0) == 0 ? kExtended + byte(1) : byte(0);
}

std::string decodePress(int code) {
    if (code >= kExtended) return extendedPress(code - kExtended);
    return std::string(1, static_cast<char>(code));
}

}  // namespace

WebHost::WebHost() {
    for (int code = 0; code < 256; ++code)
        web_define_glyph(code, static_cast<int>(cp437Glyph(static_cast<std::uint8_t>(code))));
    for (const BrowserKey& k : browserKeyTable()) web_define_key(k.key.c_str(), k.modifiers, encodePress(k.press));
}

void WebHost::present(const Grid& grid, const CursorState& cursor) {
    static std::array<std::uint8_t, kRows * kCols * 4> cells;
    std::size_t i = 0;
    for (const auto& row : grid.cells) {
        for (const Cell& cell : row) {
            cells[i++] = cell.code;
            cells[i++] = cell.fg;
            cells[i++] = cell.bg;
            cells[i++] = cell.blink ? 1 : 0;
        }
    }
    web_present(cells.data(), static_cast<int>(cells.size()), cursor.row, cursor.col, cursor.visible ? 1 : 0);
}

std::string WebHost::nextKey(bool wait) {
    int code = web_poll_key();
    if (code == kNoKey && wait) code = web_wait_key();
    if (code == kRestart) throw RunRestarted{};
    return code == kNoKey ? std::string() : decodePress(code);
}

void WebHost::playTone(double hertz, double ticks) {
    double wait = web_tone(hertz, ticks > 0 ? ticks / kTicksPerSecond : 0);
    if (wait > 0) web_sleep(wait);
}

std::optional<std::string> WebHost::showReport(const std::vector<std::string>&,
                                               std::span<const ReportAnswer> answers) {
    if (answers.empty()) web_report_fatal();
    for (const ReportAnswer& a : answers) web_report_answer(a.label.c_str(), encodePress(a.press));
    return std::nullopt;
}

void WebHost::fileSaved(const std::string& path) { web_file_saved(path.c_str()); }

long WebHost::startRun() { return web_start_run(); }

void WebHost::endRun(int status) { web_end_run(status); }

}  // namespace ashcomb
