// libFuzzer target: any bytes as a kept record. A record reads back whole
// or not at all; one that reads back is written again the same way every
// time; and one that passes the checks against the example data is
// restored and replayed through the screens, then driven by a few more keys
// of its own (drawn from its bytes) while a keeper keeps it: every record
// the keeper hands over reads back and passes the checks, since the screens
// made it. A crash, a sanitizer report or a broken promise above is a
// finding.
//
// Most inputs are real records mutated where it matters (the mutator
// below): a number of a line changed, slot lines swapped, repeated or
// dropped, and the end line made to fit again, so the checks behind the
// hash are reached with records close to what a run writes; the seeds are
// records kept by real runs on the example data.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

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

// The screens' host once the record's presses are used up: the live keys,
// then nothing more.
struct ReplayHost : Host {
    std::vector<std::string> keys;
    size_t next = 0;
    void present(const Grid&, const CursorState&) override {}
    void playTone(double, double) override {}
    std::string nextKey(bool wait) override {
        if (!wait) return "";
        if (next == keys.size()) throw NoLiveKey{};
        return keys[next++];
    }
};

// Keys of the skill screen and the prompts around it, and a few others.
std::vector<std::string> liveKeys(std::string_view bytes) {
    static const std::string kExtended(1, '\0');
    static const std::string kKeys[] = {
        kExtended + "\x4d", kExtended + "\x4d", kExtended + "\x4b", kExtended + "\x48", kExtended + "\x50",
        "M", "C", "E", "G", "S", "L", "1", "2", "3", "5", "\r", "\r", "y", "n", "x", "o", "v", "a", "\x08", "\x1b"};
    std::uint64_t h = fnv1a64(bytes);
    std::vector<std::string> keys;
    for (int i = 0; i < 24; ++i) {
        h = h * 6364136223846793005ULL + 1442695040888963407ULL;
        keys.push_back(kKeys[(h >> 33) % std::size(kKeys)]);
    }
    return keys;
}

// The store the keeper hands its records to: each must read back and pass
// the checks.
struct CheckingStore : KeptStore {
    const SkillTable& skills;
    const CareerTable& careers;
    CheckingStore(const SkillTable& s, const CareerTable& c) : skills(s), careers(c) {}
    std::string problem() const override { return ""; }
    std::vector<KeptEntry> entries() override { return {}; }
    std::string where(const std::string&) const override { return ""; }
    bool take(const std::string&) override { return true; }
    void keep(const std::string& bytes) override {
        KeptReading reading = readKeptRecord(bytes);
        if (!reading.record || !keptRecordProblem(*reading.record, skills, careers).empty()) std::abort();
    }
    void drop() override {}
    std::string setAside(const std::string&) override { return ""; }
    void discard(const std::string&) override {}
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
    host.keys = liveKeys(bytes);
    Console console(host);
    Character character;
    CareerTable careers = tables.careers;  // working state: "Other" writes its row
    Random random;
    const NameLists names = fillNameLists();
    Game game{console, character, tables.skills, careers, random, names};
    CheckingStore store(tables.skills, tables.careers);
    Keeper keeper(store, reading.record->folder, reading.record->skillsFile, reading.record->careersFile,
                  [] { return std::int64_t{1798245699}; });
    restoreKept(game, *reading.record);
    keeper.goOnFrom(*reading.record);
    keeper.watch(console);
    const std::filesystem::path corpusFolder = std::filesystem::current_path();
    std::filesystem::current_path(folder.path);
    try {
        runScreenFlow(game, reading.record->state, &keeper);
    } catch (const NoLiveKey&) {
    }
    std::filesystem::current_path(corpusFolder);
    folder.empty();
}

// A record's lines without its end line.
std::vector<std::string> bodyLines(std::string_view bytes) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < bytes.size();) {
        size_t end = bytes.find('\n', at);
        if (end == std::string_view::npos) end = bytes.size();
        std::string line(bytes.substr(at, end - at));
        at = end + 1;
        if (line.rfind("end ", 0) == 0) break;
        lines.push_back(std::move(line));
    }
    return lines;
}

// One change where the checks look: a number of a line (near its value,
// or one of the values at the edges of the rules), two slot lines swapped,
// or a slot line repeated or dropped.
std::string mutateRecord(std::string_view bytes, std::minstd_rand& rng) {
    std::vector<std::string> lines = bodyLines(bytes);
    if (lines.size() < 2) return std::string(bytes);
    std::vector<size_t> slots;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].rfind("slot ", 0) == 0) slots.push_back(i);
    const unsigned kind = rng() % 10;
    if (kind == 8 && slots.size() >= 2) {
        std::swap(lines[slots[rng() % slots.size()]], lines[slots[rng() % slots.size()]]);
    } else if (kind == 9 && !slots.empty()) {
        const size_t i = slots[rng() % slots.size()];
        if (rng() % 2) lines.insert(lines.begin() + static_cast<long>(i), lines[i]);
        else lines.erase(lines.begin() + static_cast<long>(i));
    } else {
        // A number: a run of digits after a blank, on a line of numbers
        // (the first three of a slot: the rest is its text).
        std::vector<std::pair<size_t, size_t>> numbers;  // line, position
        for (size_t i = 1; i < lines.size(); ++i) {
            const std::string& l = lines[i];
            if (l.rfind("row ", 0) == 0 || l.rfind("random ", 0) == 0 || l.rfind("name", 0) == 0 ||
                l.rfind("folder ", 0) == 0)
                continue;
            const size_t most = l.rfind("slot ", 0) == 0 ? 3 : l.size();
            for (size_t p = 1, found = 0; p < l.size() && found < most; ++p)
                if (l[p - 1] == ' ' && l[p] >= '0' && l[p] <= '9') numbers.emplace_back(i, p), ++found;
        }
        if (numbers.empty()) return std::string(bytes);
        const auto [i, p] = numbers[rng() % numbers.size()];
        std::string& l = lines[i];
        size_t end = p;
        while (end < l.size() && l[end] >= '0' && l[end] <= '9') ++end;
        long long value = std::atoll(l.substr(p, end - p).c_str());
        static constexpr long long kEdges[] = {0, 1, 2, 3, 4, 5, 6, 10, 20, 29, 30, 31, 70, 79, 80, 275};
        if (rng() % 3 == 0) value = kEdges[rng() % std::size(kEdges)];
        else value += static_cast<long long>(rng() % 11) - 5;
        if (value < 0) value = 0;
        l.replace(p, end - p, std::to_string(value));
    }
    std::string body;
    for (const std::string& l : lines) body += l + "\n";
    return resealed(body);
}

}  // namespace

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

// Records that read back are mutated where the checks look, most of the
// time; anything else as libFuzzer would.
extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned int seed) {
    std::minstd_rand rng(seed);
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (rng() % 4 != 0 && readKeptRecord(bytes).record) {
        const std::string mutated = mutateRecord(bytes, rng);
        if (mutated.size() <= maxSize) {
            std::memcpy(data, mutated.data(), mutated.size());
            return mutated.size();
        }
    }
    return LLVMFuzzerMutate(data, size, maxSize);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    tryRecord(bytes);
    tryRecord(resealed(bytes));
    return 0;
}
