// Every call from the program into the page, and the values the page takes
// from the program. The page's side of each is a method of the global
// Ashcomb object (page/*.js, put together in page/main.js); nothing else of
// the program reaches the page, and the page keeps no copy of the values
// below: web_define_values hands them over before anything is shown.
//
// The calls that read or write files are handed the module's file system
// (FS). The EM_ASYNC_JS calls are the waits that suspend the program
// (Asyncify); tools/check-web-asyncify.py reads them from this file.
//
// The JavaScript of each call is compiled in once, by page_calls.cpp (which
// defines ASHCOMB_PAGE_CALLS_BODIES); every other file that includes this one
// sees the same lines as declarations of the page's functions.
#pragma once

#include <emscripten.h>

#include <cstdint>

#include "console/grid.h"

namespace ashcomb::page {

// A cell in web_present's cells: its code, colour, background and blink
// (1 or 0), one byte each, in that order; row by row, column by column.
constexpr int kCellBytes = 4;
// A key press as a number: an ordinary key's code, or kExtendedPress plus
// the scan code for an extended key (code 0 and the scan code).
constexpr int kExtendedPress = 256;
// web_poll_key and web_wait_key: no key is queued; the run must start again.
constexpr int kNoKey = -1, kRestart = -2;
// The size of a cell in em of the screen's font: DejaVu Sans Mono's advance
// (1233 of 2048 units) and the rows' height in ashcomb.css.
constexpr double kCellWidthEm = 1233.0 / 2048, kCellHeightEm = 1.15;

}  // namespace ashcomb::page

#ifndef ASHCOMB_PAGE_CALLS_BODIES
#pragma push_macro("EM_JS")
#pragma push_macro("EM_ASYNC_JS")
#undef EM_JS
#undef EM_ASYNC_JS
#define EM_JS(ret, name, params, ...) extern "C" ret name params EM_IMPORT(name);
#define EM_ASYNC_JS(ret, name, params, ...) extern "C" ret name params EM_IMPORT(__asyncjs__##name);
#endif

// The bodies are JavaScript, laid out by hand.
// clang-format off

// ---- set-up, once, before the first run (WebHost's constructor) ------------

// The grid's size, the cell format, the cell size, the blink period, the
// press numbers and the key table's modifier bits (web_keys.h), as
// Ashcomb.ROWS, COLS, CELL_BYTES, CELL_WIDTH, CELL_HEIGHT, BLINK_MS,
// EXTENDED_PRESS, NO_KEY, RESTART, SHIFT, CTRL and ALT; the page then builds
// its screen.
EM_JS(void, web_define_values, (int rows, int cols, int cellBytes, double cellWidth, double cellHeight, int blinkMs,
                                int extendedPress, int noKey, int restart, int shift, int ctrl, int alt), {
    Ashcomb.defineValues({ROWS: rows, COLS: cols, CELL_BYTES: cellBytes, CELL_WIDTH: cellWidth,
                          CELL_HEIGHT: cellHeight, BLINK_MS: blinkMs, EXTENDED_PRESS: extendedPress,
                          NO_KEY: noKey, RESTART: restart, SHIFT: shift, CTRL: ctrl, ALT: alt});
});

// The character the page shows for a code of the code page.
EM_JS(void, web_define_glyph, (int code, int codepoint), { Ashcomb.defineGlyph(code, codepoint); });

// One entry of the key table: KeyboardEvent.key, the modifier bits, the press.
EM_JS(void, web_define_key, (const char* key, int modifiers, int press), {
    Ashcomb.defineKey(UTF8ToString(key), modifiers, press);
});

// ---- the screen, the keys and the tones (WebHost) ---------------------------

// Shows the grid: `size` bytes of cells (kCellBytes each) and the cursor.
EM_JS(void, web_present, (const std::uint8_t* cells, int size, int row, int col, int visible), {
    Ashcomb.present(HEAPU8.subarray(cells, cells + size), row, col, visible);
});

// The next queued press, kNoKey when none, kRestart when the run must start again.
EM_JS(int, web_poll_key, (), { return Ashcomb.pollKey(); });

// Waits for the next press (or kRestart).
EM_ASYNC_JS(int, web_wait_key, (), { return await Ashcomb.waitKey(); });

// Schedules a tone; returns the milliseconds until it starts.
EM_JS(double, web_tone, (double hertz, double seconds), { return Ashcomb.tone(hertz, seconds); });

// Waits the given milliseconds (until a tone has started).
EM_ASYNC_JS(void, web_sleep, (double milliseconds), { await Ashcomb.sleep(milliseconds); });

// Before a run: puts the data files into FS's working folder; returns the seconds since midnight.
EM_ASYNC_JS(int, web_start_run, (), { return await Ashcomb.startRun(FS); });

// A button beside the screen until the next key press: its label and the press it sends.
EM_JS(void, web_report_answer, (const char* label, int press), { Ashcomb.reportAnswer(UTF8ToString(label), press); });

// A report with no answers (the program's fatal report) is on the screen.
EM_JS(void, web_report_fatal, (), { Ashcomb.reportFatal(); });

// The sheet at path (in FS) was saved: the page downloads it.
EM_JS(void, web_file_saved, (const char* path), { Ashcomb.fileSaved(FS, UTF8ToString(path)); });

// After a run: waits until the player asks for a new character (or loads data files).
EM_ASYNC_JS(void, web_end_run, (int status), { await Ashcomb.runEnded(status); });

// ---- the kept characters (WebKeptStore) -------------------------------------
// Text comes back through a buffer of the caller's: each call returns the
// length in bytes of what it has to give (-1: nothing), and writes it only
// when it fits.

// The ids of the kept records, one a line.
EM_JS(int, web_kept_ids, (char* out, int size), {
    const text = Ashcomb.keptIds().join("\n");
    const length = lengthBytesUTF8(text);
    if (length < size) stringToUTF8(text, out, size);
    return length;
});

// A kept record's text (-1: it is gone).
EM_JS(int, web_kept_read, (const char* id, char* out, int size), {
    const text = Ashcomb.keptRecord(UTF8ToString(id));
    if (text === null) return -1;
    const length = lengthBytesUTF8(text);
    if (length < size) stringToUTF8(text, out, size);
    return length;
});

// 1 when another tab has the record open.
EM_JS(int, web_kept_in_use, (const char* id), { return Ashcomb.keptInUse(UTF8ToString(id)) ? 1 : 0; });

// This run goes on with the record: 1, or 0 when another tab has it.
EM_JS(int, web_kept_take, (const char* id), { return Ashcomb.keptTake(UTF8ToString(id)) ? 1 : 0; });

// This run's newest record, in place of the one before.
EM_JS(void, web_kept_keep, (const char* record, int size), { Ashcomb.keptKeep(UTF8ToString(record, size)); });

// This run's character is done: its record goes.
EM_JS(void, web_kept_drop, (), { Ashcomb.keptDrop(); });

// Moves a record out of the way; gives the storage key it has now.
EM_JS(int, web_kept_set_aside, (const char* id, char* out, int size), {
    const text = Ashcomb.keptSetAside(UTF8ToString(id));
    const length = lengthBytesUTF8(text);
    if (length < size) stringToUTF8(text, out, size);
    return length;
});

// Removes a record for good.
EM_JS(void, web_kept_discard, (const char* id), { Ashcomb.keptDiscard(UTF8ToString(id)); });

// clang-format on

#ifndef ASHCOMB_PAGE_CALLS_BODIES
#undef EM_JS
#undef EM_ASYNC_JS
#pragma pop_macro("EM_JS")
#pragma pop_macro("EM_ASYNC_JS")
#endif
