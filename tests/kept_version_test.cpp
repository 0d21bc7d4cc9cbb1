// The version a kept record's first line names, which a store shared with
// other versions of the program (the page's) reads to leave a later
// version's records alone.
#include <gtest/gtest.h>

#include "keeping/kept_record.h"

namespace ashcomb {
namespace {

TEST(KeptRecordVersion, FromTheFirstLineOnly) {
    const struct {
        const char* bytes;
        int version;
    } cases[] = {
        {"ashcomb kept character 1\nfolder /x\n", 1},
        {"ashcomb kept character 2\n", 2},
        {"ashcomb kept character 12", 12},  // cut short after the line: still its version
        {"ashcomb kept character 0\n", 0},
        {"ashcomb kept character -3\n", 0},
        {"ashcomb kept character 2x\n", 0},
        {"ashcomb kept character \n", 0},
        {"ashcomb kept character 99999999999\n", 0},  // no int
        {"ashcomb kept characters 2\n", 0},
        {"other program 2\n", 0},
        {"", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(keptRecordVersion(c.bytes), c.version) << c.bytes;
    EXPECT_EQ(keptRecordVersion(writeKeptRecord(KeptRecord{})), kKeptRecordVersion);
}

}  // namespace
}  // namespace ashcomb
