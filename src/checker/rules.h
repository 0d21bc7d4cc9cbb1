// The rule record of the data checker, and the list each rules file keeps of
// the rules it defines; checkRules() joins the three lists.
#pragma once

#include <vector>

namespace ashcomb::check {

// A rule: its short stable name and one sentence on what it means. Each rule
// is defined beside the function that applies it.
struct Rule {
    const char* name;
    const char* meaning;
};

const std::vector<const Rule*>& fileRules();    // both files (file_rules.cpp)
const std::vector<const Rule*>& skillRules();   // skill_rules.cpp
const std::vector<const Rule*>& careerRules();  // career_rules.cpp

}  // namespace ashcomb::check
