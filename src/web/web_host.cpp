#include "web/web_host.h"

#include <emscripten.h>

#include <array>
#include <cstdint>

#include "console/cp437.h"
#include "console/web_keys.h"

// The page's side of each call is in page.js (the global Ashcomb object);
// these are the few places where the program meets it.

EM_JS(void, web_define_glyph, (int code, int codepoint), {
    Ashcomb.defineGlyph(code, codepoint);
});

EM_JS(void, web_define_key, (const char* key, int modifiers, int press), {
    Ashcomb.defineKey(UTF8ToString(key), modifiers, press);
});

EM_JS(void, web_present, (const std::uint8_t* cells, int row, int col, int visible), {
    Ashcomb.present(HEAPU8.subarray(cells, cells + 25 * 80 * 4), row, col, visible);
});

// A queued press (see encodePress), -1 when none, -2 when the run must
// start again.
EM_JS(int, web_poll_key, (), { return Ashcomb.pollKey(); });

EM_ASYNC_JS(int, web_wait_key, (), { return await Ashcomb.waitKey(); });

// Schedules a tone; returns the milliseconds until it starts.
EM_JS(double, web_tone, (double hertz, double seconds), { return Ashcomb.tone(hertz, seconds); });

EM_ASYNC_JS(void, web_sleep, (double milliseconds), {
    await new Promise(resolve => setTimeout(resolve, milliseconds));
});

EM_ASYNC_JS(int, web_start_run, (), {
    const files = await Ashcomb.dataFiles();
    // A sheet the program writes is downloaded under its name: the save
    // writes a hidden temporary file and renames it to the typed name, and
    // a file written directly is caught when it is closed.
    if (!Ashcomb.watch) {
        const watch = Ashcomb.watch = { on: false, written: new Set() };
        const base = path => path.substring(path.lastIndexOf("/") + 1);
        const offer = path => Ashcomb.download(base(path), FS.readFile(path));
        const write = FS.write, close = FS.close, rename = FS.rename;
        FS.write = function(stream, ...rest) {
            if (watch.on && stream.path) watch.written.add(stream.path);
            return write.call(FS, stream, ...rest);
        };
        FS.close = function(stream) {
            const path = stream.path;
            const result = close.call(FS, stream);
            if (watch.on && watch.written.delete(path) && !base(path).startsWith(".")) offer(path);
            return result;
        };
        FS.rename = function(from, to) {
            rename.call(FS, from, to);
            if (watch.on) offer(to);
        };
    }
    Ashcomb.watch.on = false;
    for (const name of FS.readdir(".")) {
        if (name !== "." && name !== ".." && FS.isFile(FS.stat(name).mode)) FS.unlink(name);
    }
    for (const name in files) FS.writeFile(name, files[name]);
    Ashcomb.watch.on = true;
    return Ashcomb.secondsSinceMidnight();
});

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
    if (code >= kExtended) return std::string(1, '\0') + static_cast<char>(code - kExtended);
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
    web_present(cells.data(), cursor.row, cursor.col, cursor.visible ? 1 : 0);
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

long WebHost::startRun() { return web_start_run(); }

void WebHost::endRun(int status) { web_end_run(status); }

}  // namespace ashcomb
