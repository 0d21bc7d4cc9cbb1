// The data-file checker behind `ashcomb --check`: reads skills.dat and
// careers.dat with the program's own reader and loaders, and lists what the
// program would read differently from what the file's author meant, each
// with the line and column where it is and a one-line fix.
#pragma once

#include <string>
#include <vector>

namespace ashcomb {

struct Finding {
    std::string file;  // the file's name as given to the checker
    int line = 0;      // 1-based line of the file; 0 for the file as a whole
    int column = 0;    // 1-based column on that line; 0 for the whole line
    std::string problem;
    std::string fix;
};

struct FileCheck {
    std::string file;
    bool unreadable = false;  // could not be opened or read at all
    int records = 0;          // skill records, or careers, the program reads
    std::vector<Finding> findings;
};

struct DataCheck {
    FileCheck skills;
    FileCheck careers;
    // 0 both files clean, 1 problems found, 2 a file cannot be read.
    int exitStatus() const;
};

FileCheck checkSkillFile(const std::string& path);
FileCheck checkCareerFile(const std::string& path);
DataCheck checkDataFiles(const std::string& skillPath, const std::string& careerPath);

// The findings as "file:line:column: problem" with an indented fix line
// under each, then one summary line.
std::string formatDataCheck(const DataCheck& check);

}  // namespace ashcomb
