// The data-file checker behind `ashcomb --check`. For each of skills.dat and
// careers.dat it first runs the program's own loader, the one start-up runs,
// and reports what that loader makes of the file: when the program would stop
// on it, a finding in the program's own words at the line where the loader
// stops. Rules then add what the program would read differently from what
// the file's author meant, each finding with its line and column, a one-line
// fix and the rule's name.
#pragma once

#include <string>
#include <vector>

namespace ashcomb {

enum class Severity {
    stops,    // the program refuses the file at start-up
    problem,  // the program starts, but reads something other than was meant
    warning,  // the program reads it as meant, but a screen cannot show it well
};

struct Finding {
    std::string file;  // the file's name as given to the checker
    int line = 0;      // 1-based line of the file; 0 for the file as a whole
    int column = 0;    // 1-based column on that line; 0 for the whole line
    std::string problem;
    std::string fix;
    std::string rule;  // the rule's short name, such as "missing-comma"
    Severity severity = Severity::problem;
};

struct FileCheck {
    std::string file;
    bool unreadable = false;  // could not be opened or read at all
    int records = 0;          // skill records, or careers, the program reads
    std::vector<Finding> findings;
    bool refused = false;  // the program's loader refuses the file

    // Whether the program would stop at start-up on this file.
    bool stops() const { return unreadable || refused; }
    int count(Severity s) const;
};

struct DataCheck {
    FileCheck skills;
    FileCheck careers;
    // 0 the program starts and reads the files as meant (warnings may be
    // listed), 1 problems found, 2 the program would stop on a file.
    int exitStatus() const;
};

// Where the example data is installed, for the advice on a missing file;
// empty when it is not known.
struct CheckPlaces {
    std::string examples;
};

FileCheck checkSkillFile(const std::string& path, const CheckPlaces& places = {});
FileCheck checkCareerFile(const std::string& path, const CheckPlaces& places = {});
DataCheck checkDataFiles(const std::string& skillPath, const std::string& careerPath, const CheckPlaces& places = {});

// The findings as "file:line:column: problem [rule]" with an indented fix
// line under each, then one summary line.
std::string formatDataCheck(const DataCheck& check);

// What `ashcomb --check` prints for the two files, and its exit status: the
// check and its report in one, for the terminal's --check and the page's
// checker alike (each names the files as the program opens them).
struct DataCheckReport {
    std::string text;
    int exitStatus = 0;
};
DataCheckReport dataCheckReport(const std::string& skillPath, const std::string& careerPath,
                                const CheckPlaces& places = {});

// The same for the two files of a folder (named as "folder/skills.dat");
// an empty folder, or ".", is the current directory (named "skills.dat").
DataCheckReport dataCheckFolder(const std::string& folder, const CheckPlaces& places = {});

// Every rule the checker has, with one sentence on what it means.
struct RuleInfo {
    std::string name;
    std::string meaning;
};
std::vector<RuleInfo> checkRules();

}  // namespace ashcomb
