// The checks of a kept record that reads back: what the rules of the
// screens and the data files allow, so that nothing of a record is used
// that no run could have made.
#include <algorithm>
#include <array>
#include <optional>
#include <numeric>

#include "keeping/kept_record.h"
#include "screens/prerequisite.h"
#include "screens/skill_commands.h"

namespace ashcomb {

// Nothing here waits for a key (the page's build leaves it out of Asyncify
// by this name).
namespace kept_rules {

// Whether the flow has entered `later` by the time it is at `s` (the states
// are in the order a run first meets them).
bool atOrAfter(State s, State later) { return static_cast<int>(s) >= static_cast<int>(later); }

const char* brokenRatings(const KeptRecord& r) {
    const Character& ch = r.character;
    auto rating = [&](int a) { return ch.currentRating[static_cast<size_t>(a)]; };
    auto roll = [&](int a) { return ch.originalRating[static_cast<size_t>(a)]; };
    bool rolled = true, none = true;
    int total = 0, rolledTotal = 0;
    for (int a = 1; a <= kPrimaryAttributes; ++a) {
        rolled = rolled && roll(a) >= 20 && roll(a) <= 79;
        none = none && roll(a) == 0 && rating(a) == 0;
        total += rating(a);
        rolledTotal += roll(a);
    }
    if (!rolled && !(r.state == State::roll && none)) return "rolls out of range";
    if (ch.pointsUsed != total) return "points used that are not the sum of the ratings";
    if (ch.freeChoice == 'N' && rolled) {
        for (int a = 1; a <= kPrimaryAttributes; ++a)
            if (rating(a) < roll(a) || (rating(a) > kRatingLimit && rating(a) != roll(a)))
                return "a rating the rules do not allow";
        if (total > std::max(kTargetTotal, rolledTotal)) return "ratings above the total the rules allow";
    }
    const bool derived = rating(6) == averageUp(rating(1), rating(2)) && rating(7) == averageUp(rating(2), rating(3));
    if (atOrAfter(r.state, State::careerScreen) ? !derived : rating(6) != 0 || rating(7) != 0)
        return "derived ratings that do not follow from the others";
    return nullptr;
}

const char* brokenBudget(const KeptRecord& r, const CareerTable& careers) {
    const Character& ch = r.character;
    if (!atOrAfter(r.state, State::skillScreen)) {
        const bool nothing = ch.careerIndex == 0 && ch.slotCount == 0 &&
                             std::all_of(ch.startingBudget.begin(), ch.startingBudget.end(), [](int x) { return x == 0; }) &&
                             std::all_of(ch.pointsLeft.begin(), ch.pointsLeft.end(), [](int x) { return x == 0; }) &&
                             std::all_of(r.careerRow.begin(), r.careerRow.end(), [](int x) { return x == 0; });
        return nothing ? nullptr : "a career or skills before the career screen";
    }
    if (ch.careerIndex < 1 || ch.careerIndex > careers.careerCount()) return "a career the data files do not have";
    const CareerRecord& career = careers.career(ch.careerIndex);
    for (int c = 1; c <= kCategories; ++c) {
        const size_t i = static_cast<size_t>(c);
        if (r.careerRow[i] != ch.startingBudget[i]) return "a budget that is not the career's";
        if (career.careerName != kOtherCareer && r.careerRow[i] != career.careerPoints[i])
            return "a budget that is not the career's";
        if (c != kSpare && ch.pointsLeft[i] > ch.startingBudget[i]) return "points left above the budget";
    }
    return nullptr;
}

// The highest level Right takes a slot of record r to.
int highestLevel(const SkillRecord& r, const SkillSlot& slot) {
    SkillSlot at = addedSlot(r, slot.skillIndex);
    while (std::optional<SlotChange> up = raisedSlot(r, at)) at = up->slot;
    return at.level;
}

const char* brokenSlots(const KeptRecord& r, const SkillTable& skills) {
    const Character& ch = r.character;
    int held = 0, languages = 0;
    std::array<int, kCategories + 1> heldIn{};  // the points of each category's skills
    for (int j = 1; j <= ch.slotCount; ++j) {
        const SkillSlot& slot = ch.skillSlots[static_cast<size_t>(j)];
        if (slot.skillIndex < 1 || slot.skillIndex > skills.skillCount()) return "a skill the data files do not have";
        const SkillRecord& record = skills.record(slot.skillIndex);
        if (!reachedByReference(skills, slot.skillIndex)) return "a skill no reference adds";
        if (slot.level > highestLevel(record, slot)) return "a level above the skill's highest";
        if (!slotReachable(record, slot)) return "points that are not the cost of the skill's level";
        if (isLanguage(record)) ++languages;
        if (const int c = categoryNumber(record); c >= 1 && c < kSpare) heldIn[static_cast<size_t>(c)] += slot.points;
        if (j > 1) {
            const int before = ch.skillSlots[static_cast<size_t>(j - 1)].skillIndex;
            if (before > slot.skillIndex || (before == slot.skillIndex && !isRepeatable(record)))
                return "skills out of order";
        }
        // The skill's name, or for a repeatable skill its name up to the last
        // letter, ": " and a detail (a name of 23 or 24 letters takes none).
        const std::string name = columns(record, 6, 29);
        const size_t last = name.find_last_not_of(' ');
        const size_t named = last == std::string::npos ? 0 : last + 1;
        const bool detailed = isRepeatable(record) && named <= 22 && slot.slotText.compare(0, named, name, 0, named) == 0 &&
                              slot.slotText.compare(named, 2, ": ") == 0;
        if (slot.slotText != name && !detailed) return "a skill's text that is not its name";
        held += slot.points;
    }
    const int budget = std::accumulate(ch.startingBudget.begin() + 1, ch.startingBudget.end(), 0);
    if (held + budgetTotal(ch) != budget) return "points that do not add up to the budget";
    // A category pays for its own skills only (Spare pays what it cannot),
    // and gets back no more than it paid.
    for (int c = 1; c < kSpare; ++c) {
        const size_t i = static_cast<size_t>(c);
        if (ch.startingBudget[i] - ch.pointsLeft[i] > heldIn[i]) return "points spent that no skill holds";
    }
    if (languages > std::max(1, languageLimit(ch))) return "more languages than the rules allow";
    const SkillScreenState& k = r.skillScreen;
    if (k.cursorSlot < 1 || k.cursorSlot > std::min(ch.slotCount + 1, kMaxSlots) || k.legendOnly != 0 ||
        k.pendingDetailSlot > ch.slotCount)
        return "a skill screen cursor out of range";
    if (k.pendingDetailSlot != 0 &&
        !isRepeatable(skills.record(ch.skillSlots[static_cast<size_t>(k.pendingDetailSlot)].skillIndex)))
        return "a detail asked of a skill that takes none";
    return nullptr;
}

const char* brokenRest(const KeptRecord& r) {
    const std::string& name = r.characterName;
    if (name.size() > static_cast<size_t>(kMaxInputLine) ||
        std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 32; }))
        return "a character name with control codes";
    if (!name.empty() && r.state != State::fileNamePrompt) return "a character name before the name prompt";
    for (const std::string& p : r.presses)
        if (!(p.size() == 1 && p[0] != '\0') && !(p.size() == 2 && p[0] == '\0')) return "a key press of no key";
    for (const auto& row : r.console.grid.cells)
        for (const Cell& cell : row)
            if (cell.fg > 15 || cell.bg > 7) return "a colour out of range";
    return nullptr;
}

}  // namespace kept_rules

std::string keptRecordProblem(const KeptRecord& record, const SkillTable& skills, const CareerTable& careers) {
    using namespace kept_rules;
    const char* broken = brokenRatings(record);
    if (!broken) broken = brokenBudget(record, careers);
    if (!broken) broken = brokenSlots(record, skills);
    if (!broken) broken = brokenRest(record);
    return broken ? std::string("it holds ") + broken : std::string();
}

}  // namespace ashcomb
