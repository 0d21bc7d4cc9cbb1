// What the program's own loader makes of a data file: whether it refuses the
// file, in its own words, and why. The checker starts from it, and the tests
// and the fuzz target hold the checker's findings to it.
#pragma once

#include <optional>
#include <string>

#include "console/text_file.h"
#include "data/data_file_refused.h"

namespace ashcomb {

struct LoaderVerdict {
    bool refuses = false;
    std::string words;               // the program's words for the stop, such as "Input past end of file"
    std::optional<FileCause> cause;  // why the file failed; none when its content is refused or taken
    long offset = -1;                // where refused content begins; -1 for the file as a whole

    // The reader ran out of input: the file ends too early.
    bool pastEnd() const { return cause == FileCause::inputPastEnd; }
    // A read failed: the file cannot be read.
    bool unreadable() const { return cause && !pastEnd(); }
};

// Runs load, one of the program's loaders, and tells whether it refused the
// file.
template <class Load>
LoaderVerdict loaderVerdict(Load load) {
    try {
        load();
        return {};
    } catch (const FileFailure& failure) {
        return {true, causeText(failure.cause), failure.cause};
    } catch (const DataFileRefused& refused) {
        return {true, refused.what(), std::nullopt, refused.offset};
    }
}

}  // namespace ashcomb
