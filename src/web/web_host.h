// The browser host: the grid drawn as text in the page, key presses from the
// page's keydown events, tones through WebAudio. Built with Emscripten only;
// the blocking waits suspend the program (Asyncify) and hand control back to
// the browser's event loop until a key arrives or a tone's time has come.
#pragma once

#include "console/host.h"

namespace ashcomb {

class WebHost : public Host {
public:
    WebHost();  // hands the page its values (page_calls.h), the glyph table and the key table

    void present(const Grid& grid, const CursorState& cursor) override;
    // Throws RunRestarted (console/host.h) when the user has loaded data
    // files or gone back to the example files.
    std::string nextKey(bool wait) override;
    void playTone(double hertz, double ticks) override;
    // The lines go on the grid; the page offers the answers as buttons
    // beside it, each sending its key.
    std::optional<std::string> showReport(const std::vector<std::string>& lines,
                                          std::span<const ReportAnswer> answers) override;
    // The page downloads the sheet under the last part of its name.
    void fileSaved(const std::string& path) override;

    // Before each run: puts the data files (the example set or the user's)
    // into the working folder and returns the time of day for the rolls.
    long startRun();

    // After a run: the page keeps the last screen and offers a new
    // character; returns when the user asks for one.
    void endRun(int status);
};

}  // namespace ashcomb
