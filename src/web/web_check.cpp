// The data checker for the page, as a module of its own (ashcomb-check.js
// and its wasm, which the page loads only when it needs a check): the two
// files' bytes in, the report `ashcomb --check` prints for them out. The
// files are put in the module's own in-memory folder under the names the
// program opens, and checked there as --check checks them.
#include <emscripten/emscripten.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "checker/data_check.h"
#include "data/career_table.h"
#include "data/skill_table.h"

namespace {

// The file holds the bytes; a size below 0 leaves no file there (the check
// then reports it missing, as on the terminal).
bool placeFile(const char* name, const unsigned char* bytes, int size) {
    std::remove(name);
    if (size < 0) return true;
    std::FILE* f = std::fopen(name, "wb");
    if (!f) return false;
    bool written = std::fwrite(bytes, 1, static_cast<size_t>(size), f) == static_cast<size_t>(size);
    return std::fclose(f) == 0 && written;
}

}  // namespace

// The report, in UTF-8, valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* checkReport(const unsigned char* skills, int skillSize,
                                                        const unsigned char* careers, int careerSize) {
    static std::string report;
    mkdir("/ashcomb", 0777);
    if (chdir("/ashcomb") != 0 || !placeFile(ashcomb::kSkillFile, skills, skillSize) ||
        !placeFile(ashcomb::kCareerFile, careers, careerSize)) {
        report.clear();  // the page says the check could not run
    } else {
        report = ashcomb::dataCheckReport(ashcomb::kSkillFile, ashcomb::kCareerFile).text;
    }
    return report.c_str();
}
