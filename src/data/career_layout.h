// Where the career screens put the careers' names: the list of careers and
// the heading of a career's points. The screens draw them from here, and the
// data checker measures a name's room from the same figures.
#pragma once

namespace ashcomb {

constexpr int kCareerScreenColumn = 15;  // the left column of every career screen's text
constexpr int kCareerNumberWidth = 3;    // the list's number field, "1. " (the tenth is "0. ")
constexpr int kCareerListNameColumn = kCareerScreenColumn + kCareerNumberWidth;  // 18
constexpr const char* kCareerPointsHeading = "Skill Points for ";                // and the career's name

}  // namespace ashcomb
