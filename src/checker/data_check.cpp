// The data checker's entry: both files, their report and exit status, and
// the list of rules. The rules are in file_rules.cpp (both files),
// skill_rules.cpp and career_rules.cpp; the report's format is in
// report_format.cpp.
#include "checker/data_check.h"

#include <algorithm>

#include "checker/rules.h"
#include "data/career_table.h"
#include "data/skill_table.h"

namespace ashcomb {

// Each file is checked on its own, so a stop on the skill file does not keep the career file from
// being checked. A folder is turned into two paths, the paths into one DataCheck, and that one
// result gives both the text and the exit status, so the two describe the same run. The list of
// rules is gathered separately and needs no data file.
DataCheck checkDataFiles(const std::string& skillPath, const std::string& careerPath, const CheckPlaces& places) {
    return DataCheck{checkSkillFile(skillPath, places), checkCareerFile(careerPath, places)};
}

DataCheckReport dataCheckReport(const std::string& skillPath, const std::string& careerPath,
                                const CheckPlaces& places) {
    const DataCheck check = checkDataFiles(skillPath, careerPath, places);
    return DataCheckReport{formatDataCheck(check), check.exitStatus()};
}

DataCheckReport dataCheckFolder(const std::string& folder, const CheckPlaces& places) {
    // Without this case an empty folder would give "/skills.dat", a file in the root. Otherwise
    // "data" and "data/" both give "data/skills.dat".
    if (folder.empty() || folder == ".") return dataCheckReport(kSkillFile, kCareerFile, places);
    const std::string prefix = folder.back() == '/' ? folder : folder + "/";
    return dataCheckReport(prefix + kSkillFile, prefix + kCareerFile, places);
}

int FileCheck::count(Severity s) const {
    return static_cast<int>(
        std::count_if(findings.begin(), findings.end(), [s](const Finding& f) { return f.severity == s; }));
}

int DataCheck::exitStatus() const {
    if (skills.stops() || careers.stops()) return 2;
    // Reached only when neither file stops the program; warnings are left out of the sum, so a
    // file with warnings alone still gives 0.
    for (const FileCheck* fc : {&skills, &careers})
        if (fc->count(Severity::problem) + fc->count(Severity::stops) > 0) return 1;
    return 0;
}

std::vector<RuleInfo> checkRules() {
    std::vector<RuleInfo> all;
    for (const auto* list : {&check::fileRules(), &check::skillRules(), &check::careerRules()})
        for (const check::Rule* rule : *list) all.push_back({rule->name, rule->meaning});
    return all;
}

}  // namespace ashcomb
