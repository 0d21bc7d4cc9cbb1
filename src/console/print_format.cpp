/*
 * Builds printed texts as strings; blanks relies on runOf, where a count below zero gives an empty
 * text.
 */
#include "console/print_format.h"

#include <algorithm>

namespace ashcomb {

std::string runOf(int code, int count) {
    return std::string(static_cast<size_t>(std::max(count, 0)), static_cast<char>(code));
}
std::string blanks(int count) { return runOf(' ', count); }
std::string charText(int code) { return std::string(1, static_cast<char>(code)); }

std::string numberText(long long value) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    // 42 gives " 42 " and -7 gives "-7 ".
    return (value < 0 ? "-" : " ") + digits + " ";
}

}  // namespace ashcomb
