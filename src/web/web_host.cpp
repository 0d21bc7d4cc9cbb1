#include "web/web_host.h"

#include <array>
#include <cstdint>

#include "console/cp437.h"
#include "console/pc_keyboard.h"
#include "web/page_calls.h"
#include "web/web_keys.h"

namespace ashcomb {

namespace {

using page::kExtendedPress, page::kNoKey, page::kRestart;

int encodePress(const std::string& press) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(press[i]); };
    return press.size() == 2 && byte(0) == 0 ? kExtendedPress + byte(1) : byte(0);
}

std::string decodePress(int code) {
    if (code >= kExtendedPress) return extendedPress(code - kExtendedPress);
    return std::string(1, static_cast<char>(code));
}

}  // namespace

WebHost::WebHost() {
    web_define_values(kRows, kCols, page::kCellBytes, page::kCellWidthEm, page::kCellHeightEm, kBlinkPeriodMs,
                      kExtendedPress, kNoKey, kRestart, browser_mod::shift, browser_mod::ctrl, browser_mod::alt);
    for (int code = 0; code < 256; ++code)
        web_define_glyph(code, static_cast<int>(cp437Glyph(static_cast<std::uint8_t>(code))));
    for (const BrowserKey& k : browserKeyTable()) web_define_key(k.key.c_str(), k.modifiers, encodePress(k.press));
}

void WebHost::present(const Grid& grid, const CursorState& cursor) {
    static std::array<std::uint8_t, kRows * kCols * page::kCellBytes> cells;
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
