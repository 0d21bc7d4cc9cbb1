// The refusal both loaders throw for a data file whose content the program
// cannot take.
#pragma once

#include <stdexcept>
#include <string>

namespace ashcomb {

// A data file whose content the program cannot take (too many records, no
// career at all); the message names the file and the reason, and offset is
// the byte where the first record or career too many begins (-1: the file
// as a whole).
struct DataFileRefused : std::runtime_error {
    explicit DataFileRefused(const std::string& message, long at = -1) : std::runtime_error(message), offset(at) {}
    long offset = -1;
};

}  // namespace ashcomb
