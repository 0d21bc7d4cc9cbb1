// The career table of careers.dat: names and seven point values each.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "data/data_file_refused.h"

namespace ashcomb {

constexpr int kMaxCareers = 10;
constexpr int kMaxCareerValue = 999;
constexpr const char* kCareerFile = "careers.dat";
constexpr const char* kOtherCareer = "Other";

struct CareerRecord {
    std::string careerName;
    std::array<int, 8> careerPoints{};  // index 1..7 in category order
};

struct CareerTable {
    std::vector<CareerRecord> careers;  // career n is careers[n - 1]
    int careerCount() const { return static_cast<int>(careers.size()); }
    CareerRecord& career(int n) { return careers[static_cast<size_t>(n - 1)]; }
    const CareerRecord& career(int n) const { return careers[static_cast<size_t>(n - 1)]; }
};

// The value of one value item: label, colon, number.
int valueItem(const std::string& item);

// Reads careers.dat; throws FileFailure or DataFileRefused (more than
// kMaxCareers careers). A file without careers gives an empty table.
CareerTable loadCareerTable(const std::string& path = kCareerFile);

// The career table as start-up takes it: loadCareerTable, and a table
// without any career refused as well (DataFileRefused). The data checker
// calls it too, so the two always agree.
CareerTable loadUsableCareerTable(const std::string& path = kCareerFile);

}  // namespace ashcomb
