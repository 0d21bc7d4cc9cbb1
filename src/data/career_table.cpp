#include "data/career_table.h"

#include <algorithm>

#include "console/text_file.h"

namespace ashcomb {

// Values are whole points from 0 to 999: a fraction is dropped, a negative
// value counts as 0, and a larger one as 999, so every screen keeps its layout.
int valueItem(const std::string& item) {
    size_t colon = item.find(':');
    size_t i = colon == std::string::npos ? 0 : colon + 1;
    while (i < item.size() && (item[i] == ' ' || item[i] == '\t')) ++i;
    bool negative = false;
    if (i < item.size() && (item[i] == '-' || item[i] == '+')) negative = item[i++] == '-';
    long long value = 0;
    bool anyDigit = false;
    for (; i < item.size() && item[i] >= '0' && item[i] <= '9'; ++i) {
        anyDigit = true;
        value = std::min<long long>(value * 10 + (item[i] - '0'), kMaxCareerValue);
    }
    if (!anyDigit || negative) return 0;
    return static_cast<int>(value);
}

CareerTable loadCareerTable(const std::string& path) {
    CareerTable table;
    TextReader file = TextReader::openForReading(path);
    while (!file.atEnd()) {
        // A further career is read whole before it is refused, so a file that
        // runs out inside it (an empty line after the last career, say) stops
        // with "Input past end of file" whatever the count.
        const long start = file.offset();
        CareerRecord career;
        career.careerName = file.readItem();
        for (int c = 1; c <= 7; ++c) career.careerPoints[static_cast<size_t>(c)] = valueItem(file.readItem());
        if (table.careerCount() == kMaxCareers)
            throw DataFileRefused(path + " holds more than " + std::to_string(kMaxCareers) +
                                      " careers; the program takes at most " + std::to_string(kMaxCareers),
                                  start);
        table.careers.push_back(std::move(career));
    }
    file.close();
    return table;
}

CareerTable loadUsableCareerTable(const std::string& path) {
    CareerTable table = loadCareerTable(path);
    if (table.careerCount() == 0) throw DataFileRefused(path + " holds no career; it needs at least one", -1);
    return table;
}

}  // namespace ashcomb
