/*
 * Writes the character as it stands to a text file named after the local time. The time is
 * converted once, so the names tried differ only in their copy number. The console learns the
 * temporary path before writing starts, and the final path is returned after the writer is closed.
 */
#include "sheet/rescue.h"

#include <cstdio>
#include <utility>

#include "files/file_path.h"
#include "sheet/character_sheet.h"

namespace ashcomb {

namespace {
constexpr int kMaxCopies = 1000;  // rescue files of one second
}  // namespace

std::string rescueFileName(const std::tm& when, int copy) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", when.tm_year + 1900, when.tm_mon + 1,
                  when.tm_mday, when.tm_hour, when.tm_min, when.tm_sec);
    return std::string("ashcomb-rescue-") + stamp + (copy > 1 ? "-" + std::to_string(copy) : "") + ".txt";
}

std::string writeRescueSheet(const Game& g, std::time_t now) {
    std::tm local{};
    localtime_r(&now, &local);
    DurableFile file = DurableFile::holdUnderNewName(
        [&](int copy) { return copy <= kMaxCopies ? rescueFileName(local, copy) : std::string(); });
    // The host knows where the sheet is until it has its name.
    struct Underway {
        Console& console;
        // Runs on a throw too, and after `out` is destroyed, because `out` is declared later.
        ~Underway() { console.rescueWritten(); }
    } underway{g.console};
    g.console.rescueUnderway(absolutePath(file.temporaryPath()));
    TextWriter out(std::move(file));
    writeCharacterSheet(out, g.character, g.skills, g.careers, g.names, "");
    out.close();
    return absolutePath(out.target());
}

}  // namespace ashcomb
