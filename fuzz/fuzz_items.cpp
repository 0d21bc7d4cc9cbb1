// libFuzzer target: any file content through the item reader and both
// loaders, and every record operation on whatever the skill loader kept.
// A defined failure (FileFailure, DataFileRefused) is a normal outcome;
// a crash, a sanitizer report or a broken table limit is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "console/text_file.h"
#include "data/career_table.h"
#include "data/skill_table.h"
#include "scratch_folder.h"

using namespace ashcomb;

namespace {

// The loaders read files, so each input is written to one scratch file.
struct ScratchFile {
    ScratchFolder folder;
    std::string path = folder.path + "/input.dat";
};

void check(bool ok) {
    if (!ok) std::abort();
}

void readAllItems(const std::string& path, size_t size) {
    try {
        TextReader in = TextReader::openForReading(path);
        size_t chars = 0, items = 0;
        while (!in.atEnd()) {
            chars += in.readItem().size();
            check(++items <= size);  // every item consumes at least one character
        }
        check(chars <= size);
        try {
            in.readItem();
            check(false);
        } catch (const FileFailure& f) {
            check(f.cause == FileCause::inputPastEnd);
        }
    } catch (const FileFailure&) {
    }
}

void useSkills(const std::string& path) {
    try {
        SkillTable t = loadSkillTable(path);
        check(t.skillCount() >= 1 && t.skillCount() <= kMaxSkillRecords);
        for (const SkillRecord& r : t.records) {
            int cat = categoryNumber(r);
            check(cat >= 0 && cat <= 6);
            int top = maxLevel(r);
            check(top == 0 || top == 3 || top == 5);
            for (int level = 0; level <= 5; ++level) {
                LevelCost lc = levelCost(r, level);
                check(lc.cost >= 0 && lc.cost <= 99 && lc.category == cat);
            }
            for (int first : {31, 36}) {
                AttributeField f = attributeField(r, first);
                check(f.attribute >= 0 && f.attribute <= 7);
            }
            check(columns(r, 1, 61).size() == 61);
            (void)isRepeatable(r);
            (void)levelStep(r);
        }
        // Looking up a few of the codes (each lookup scans the whole table).
        for (int n = 1; n <= t.skillCount() && n <= 8; ++n) {
            std::string code = columns(t.record(n), 1, 4);
            int found = t.findByCode(code.substr(0, code.find_last_not_of(' ') + 1));
            check(found >= 0 && found <= t.skillCount());
        }
    } catch (const FileFailure&) {
    } catch (const DataFileRefused&) {
    }
}

void useCareers(const std::string& path) {
    try {
        CareerTable t = loadCareerTable(path);
        check(t.careerCount() >= 0 && t.careerCount() <= kMaxCareers);
        for (const CareerRecord& c : t.careers)
            for (int k = 1; k <= 7; ++k)
                check(c.careerPoints[static_cast<size_t>(k)] >= 0 &&
                      c.careerPoints[static_cast<size_t>(k)] <= kMaxCareerValue);
    } catch (const FileFailure&) {
    } catch (const DataFileRefused&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const ScratchFile scratch;
    const std::string& path = scratch.path;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    readAllItems(path, size);
    useSkills(path);
    useCareers(path);
    // valueItem on the raw bytes as one item.
    int v = valueItem(std::string(reinterpret_cast<const char*>(data), size));
    check(v >= 0 && v <= kMaxCareerValue);
    return 0;
}
