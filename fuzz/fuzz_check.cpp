// libFuzzer target: a pair of files through the data checker and the
// program's own loaders, asserting that the two agree. The input is split at
// its first NUL byte into skills.dat and careers.dat; an input without one
// serves as both files.
//
// Asserted: the checker never throws or crashes; when a loader refuses a
// file, the checker reports exactly one stop for that file, naming it and
// quoting the program's words, and the exit status is 2; when the checker
// finds a file clean of stops, its loader accepts it; the stop is the file's
// first finding; every finding carries a known rule name.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "checker/data_check.h"
#include "checker/loader_verdict.h"
#include "data/career_table.h"
#include "data/skill_table.h"
#include "scratch_folder.h"

using namespace ashcomb;

namespace {

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "fuzz_check: %s\n", what);
        std::abort();
    }
}

void writeFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    check(f != nullptr, "cannot write a scratch file");
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

void expectAgreement(const FileCheck& fc, const LoaderVerdict& loader, const std::string& path) {
    static const std::set<std::string> known = [] {
        std::set<std::string> names;
        for (const RuleInfo& r : checkRules()) names.insert(r.name);
        return names;
    }();
    int stops = 0;
    bool inTheProgramsWords = false;
    for (const Finding& f : fc.findings) {
        check(f.file == path, "a finding names another file");
        check(known.count(f.rule) == 1, "a finding without a known rule");
        check(f.line >= 0 && f.column >= 0, "a finding at a negative place");
        check(!f.problem.empty() && !f.fix.empty(), "a finding without a problem or a fix");
        if (f.severity != Severity::stops) continue;
        ++stops;
        inTheProgramsWords = inTheProgramsWords || f.problem.find("\"" + loader.words + "\"") != std::string::npos ||
                             f.problem == "cannot be read: " + loader.words;
    }
    check(fc.stops() == loader.refuses, "the checker and the loader disagree on a stop");
    check(stops == (loader.refuses ? 1 : 0), "not exactly one stop for a refused file");
    check(!loader.refuses || inTheProgramsWords, "the stop is not in the program's words");
    check(!loader.refuses || fc.findings[0].severity == Severity::stops, "the stop is not the first finding");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const ScratchFolder scratch;
    const std::string skillPath = scratch.path + "/skills.dat";
    const std::string careerPath = scratch.path + "/careers.dat";
    const std::uint8_t* nul = static_cast<const std::uint8_t*>(std::memchr(data, 0, size));
    if (nul) {
        writeFile(skillPath, data, static_cast<std::size_t>(nul - data));
        writeFile(careerPath, nul + 1, size - static_cast<std::size_t>(nul - data) - 1);
    } else {
        writeFile(skillPath, data, size);
        writeFile(careerPath, data, size);
    }

    const LoaderVerdict skills = loaderVerdict([&] { loadSkillTable(skillPath); });
    const LoaderVerdict careers = loaderVerdict([&] { loadUsableCareerTable(careerPath); });
    DataCheck result;
    std::string report;
    try {
        result = checkDataFiles(skillPath, careerPath);
        report = formatDataCheck(result);
    } catch (...) {
        check(false, "the checker threw");
    }
    expectAgreement(result.skills, skills, skillPath);
    expectAgreement(result.careers, careers, careerPath);
    const int status = result.exitStatus();
    check((status == 2) == (skills.refuses || careers.refuses), "exit status 2 is not the program's stop");
    check(status != 0 || (!skills.refuses && !careers.refuses), "a clean check of a file the program refuses");
    for (const LoaderVerdict* v : {&skills, &careers})
        check(!v->refuses || report.find(v->words) != std::string::npos, "the report leaves out the program's stop");
    return 0;
}
