// libFuzzer target: any bytes as a kept record. A record reads back whole
// or not at all; one that reads back is written again the same way every
// time; and one that passes the checks against the example data is
// restored and replayed through the screens up to the first key it does not
// hold, without a fault. A crash, a sanitizer report or a broken promise
// above is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "keeping/keeper.h"
#include "keeping/kept_record.h"
#include "app/program.h"

using namespace ashcomb;

namespace {

struct Tables {
    SkillTable skills = loadSkillTable(ASHCOMB_EXAMPLES "/skills.dat");
    CareerTable careers = loadUsableCareerTable(ASHCOMB_EXAMPLES "/careers.dat");
};

// A replayed save writes its sheet: each replay runs in a folder of the
// fuzzer's own (and goes back to where libFuzzer reads its corpus from),
// emptied after each input and removed when the fuzzer exits.
struct ScratchFolder {
    ScratchFolder() {
        std::string pattern = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/ashcomb-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data())) std::abort();
        path = pattern;
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    void empty() const {
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(path, ec)) std::filesystem::remove_all(e.path(), ec);
    }
    std::string path;
};

struct NoLiveKey {};

// The bytes with an end line that fits them, so that the fuzzer reaches the
// lines behind the hash: the bytes up to their own end line (all of them
// when there is none), a line end, "end" and their hash.
std::string resealed(std::string_view bytes) {
    size_t end = bytes.rfind("\nend ");
    std::string body(bytes.substr(0, end == std::string_view::npos ? bytes.size() : end + 1));
    if (body.empty() || body.back() != '\n') body += '\n';
    static constexpr char hex[] = "0123456789abcdef";
    std::uint64_t h = fnv1a64(body);
    std::string digits(16, '0');
    for (int i = 15; i >= 0; --i, h >>= 4) digits[static_cast<size_t>(i)] = hex[h & 15];
    return body + "end " + digits + "\n";
}

// The screens' host once the record's presses are used up: nothing more.
struct ReplayHost : Host {
    void present(const Grid&, const CursorState&) override {}
    void playTone(double, double) override {}
    std::string nextKey(bool wait) override {
        if (wait) throw NoLiveKey{};
        return "";
    }
};

// One input: read, written again, checked and replayed.
void tryRecord(std::string_view bytes) {
    static const Tables tables;
    static const ScratchFolder folder;
    KeptReading reading = readKeptRecord(bytes);
    if (!reading.record) {
        if (reading.problem.empty()) std::abort();
        return;
    }
    const std::string written = writeKeptRecord(*reading.record);
    KeptReading again = readKeptRecord(written);
    if (!again.record || writeKeptRecord(*again.record) != written) std::abort();
    if (!keptRecordProblem(*reading.record, tables.skills, tables.careers).empty()) return;

    ReplayHost host;
    Console console(host);
    Character character;
    CareerTable careers = tables.careers;  // working state: "Other" writes its row
    Random random;
    const NameLists names = fillNameLists();
    Game game{console, character, tables.skills, careers, random, names};
    restoreKept(game, *reading.record);
    const std::filesystem::path corpusFolder = std::filesystem::current_path();
    std::filesystem::current_path(folder.path);
    try {
        runScreenFlow(game, reading.record->state);
    } catch (const NoLiveKey&) {
    }
    std::filesystem::current_path(corpusFolder);
    folder.empty();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    tryRecord(bytes);
    tryRecord(resealed(bytes));
    return 0;
}
