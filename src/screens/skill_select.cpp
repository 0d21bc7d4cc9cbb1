// Adding a skill: typing its reference on the entry bar or pressing "L" for
// a language, the lookup, the addition checks and their warnings, the new
// slot in record order, and the detail prompt of a repeatable skill.
#include <string>

#include "screens/skill_commands.h"
#include "screens/skill_draw.h"

namespace ashcomb {

namespace {

constexpr int kMaxReference = 4;
// The name, ": " and the detail must fit in the slot's 24 characters, so name and detail share 22.
constexpr int kMaxDetail = 22;

enum Warning {
    invalidReference = 1,
    nonRepeatable = 2,
    cannotAfford = 3,
    slotsFull = 4,
    dividedIntoSubskills = 5,
    languagesFull = 6,
};

const char* warningText(int code) {
    switch (code) {
        case invalidReference: return "Warning: An invalid skill # was detected.";
        case nonRepeatable: return "Warning: This skill is non-repeatable.";
        case cannotAfford: return "Warning: You can't afford this skill.";
        case slotsFull: return "Warning: There are only 30 skill slots.";
        case dividedIntoSubskills: return "Warning: This skill has been divided into subskills.";
        default: return "Warning: Already at maximum number of languages.";
    }
}

// The working storage of one addition; nothing carries over to the next.
struct Attempt {
    std::string typedChars;      // the characters typed, in order
    std::string typedReference;  // what was looked up, filled to 5 characters
};

bool isDigitKey(int c) { return c >= '0' && c <= '9'; }
bool isLowerKey(int c) { return c >= 'a' && c <= 'z'; }
bool isUpperKey(int c) { return c >= 'A' && c <= 'Z'; }

// Refuses the addition; the character is unchanged.
SkillStep showWarning(Game& g, const Attempt& attempt, int warningCode) {
    Console& con = g.console;
    SlotPosition at = slotPosition(g.skillScreen.cursorSlot);
    con.moveCursor(at.row, at.col);
    con.printText(blanks(10));  // in the colours in use: erases a typed reference
    con.moveCursor(23, 1);
    con.setColor(12, 0);
    // Replaces whatever code was passed. Only lookUp fills typedReference, so a refusal before the
    // lookup keeps its own warning.
    if (attempt.typedReference == "S15  ") warningCode = dividedIntoSubskills;
    playWarningBuzz(con);
    con.printText(warningText(warningCode));
    return SkillStep::redrawWithoutClearing;
}

// The addition checks and the new slot for record r.
SkillStep addRecord(Game& g, const Attempt& attempt, int r) {
    Character& ch = g.character;
    const SkillRecord& record = g.skills.record(r);
    // The order of the checks decides which warning is shown when several apply, and all of them
    // come before the first change.
    if (ch.slotCount >= kMaxSlots) return showWarning(g, attempt, slotsFull);
    for (int i = 1; i <= ch.slotCount; ++i)
        if (ch.skillSlots[static_cast<size_t>(i)].skillIndex == r && !isRepeatable(record))
            return showWarning(g, attempt, nonRepeatable);
    const LevelCost lc = levelCost(record, 0);
    if (lc.cost > ch.pointsLeft[static_cast<size_t>(lc.category)] + ch.pointsLeft[kSpare])
        return showWarning(g, attempt, cannotAfford);

    ch.slotCount += 1;
    int p = ch.slotCount;
    // Finds the first slot with a higher record number; an equal one is passed, so a repeated
    // skill lands after its earlier copies. Adding 7 to 3, 7, 7, 12 gives p = 4, and 12 moves to
    // slot 5.
    for (int i = 1; i < ch.slotCount; ++i) {
        if (ch.skillSlots[static_cast<size_t>(i)].skillIndex > r) {
            p = i;
            break;
        }
    }
    // Runs from the end down, or slots would be overwritten before they were copied.
    for (int i = ch.slotCount; i > p; --i)
        ch.skillSlots[static_cast<size_t>(i)] = ch.skillSlots[static_cast<size_t>(i - 1)];
    ch.skillSlots[static_cast<size_t>(p)] = addedSlot(record, r);
    chargePoints(ch, lc.category, lc.cost);
    // Kept across the full redraw: placeCursor finds it nonzero and starts detailPrompt, which
    // resets it.
    if (isRepeatable(record)) g.skillScreen.pendingDetailSlot = p;
    return SkillStep::fullRedraw;
}

SkillStep lookUp(Game& g, Attempt& attempt) {
    attempt.typedReference = attempt.typedChars;
    // A record's code fills columns 1 to 5, so "C7" is looked up with three blanks after it; at
    // most 4 characters were typed, so nothing is cut off.
    attempt.typedReference.resize(5, ' ');
    int r = g.skills.findByCode(attempt.typedReference);
    if (r == 0) return showWarning(g, attempt, invalidReference);
    return addRecord(g, attempt, r);
}

}  // namespace

// A tenth of the rating, rounded up: 40 gives 4 and 41 gives 5.
int languageLimit(const Character& ch) { return (ch.currentRating[3] + 9) / 10; }

bool reachedByReference(const SkillTable& skills, int r) {
    const std::string code = columns(skills.record(r), 1, 5);
    if (code == "L    ") return skills.findByCode(code) == r;  // "L" adds a language
    if (std::string("CEGMS").find(code[0]) == std::string::npos) return false;
    // Accepts just what typeReference can produce: a letter, then up to three digits or small
    // letters, then blanks. "C12a " passes, "C123a" does not. The lookup at the end also rejects a
    // record whose code finds another one.
    size_t typed = 1;
    while (typed < kMaxReference && (isDigitKey(code[typed]) || isLowerKey(code[typed]))) ++typed;
    return code.find_first_not_of(' ', typed) == std::string::npos && skills.findByCode(code) == r;
}

SkillSlot addedSlot(const SkillRecord& record, int r) {
    // slotReachable starts from this same slot, so the points here must be what addRecord charges.
    return SkillSlot{r, columns(record, 6, 29), levelCost(record, 0).cost, 0};
}

void chargePoints(Character& ch, int c, int cost) {
    int& left = ch.pointsLeft[static_cast<size_t>(c)];
    if (left >= cost) {
        left -= cost;
    } else {
        // The caller must have checked that category and spare together cover the cost. With 2
        // left and a cost of 3, spare pays 1; `left` is still needed here, so it is zeroed
        // afterwards.
        ch.pointsLeft[kSpare] -= cost - left;
        left = 0;
    }
}

SkillStep typeReference(Game& g, const KeyEvent& first) {
    Console& con = g.console;
    Character& ch = g.character;
    SkillScreenState& s = g.skillScreen;
    Attempt attempt;
    clearMessageLine(con);
    if (ch.slotCount == kMaxSlots) return showWarning(g, attempt, slotsFull);
    // The reference is typed on the entry bar, so a cursor on a chosen skill is moved there first.
    if (s.cursorSlot <= ch.slotCount) {
        drawSlotPlainly(g, s.cursorSlot);
        s.cursorSlot = ch.slotCount + 1;
        drawEntryBar(g);
    }

    const SlotPosition bar = slotPosition(ch.slotCount + 1);
    const char letter = static_cast<char>(isLowerKey(first.keyCode) ? first.keyCode - 'a' + 'A' : first.keyCode);
    con.moveCursor(bar.row, bar.col);
    con.setColor(0, 12);
    con.printText(charText(static_cast<unsigned char>(letter)));
    attempt.typedChars = std::string(1, letter);

    for (;;) {
        const KeyEvent k = readKey(con);
        const int n = static_cast<int>(attempt.typedChars.size());
        if (isExtended(k, key::up)) return SkillStep::cursorUp;  // abandons the reference
        // Comes before the tests of keyCode, so that an extended key is not taken for a character
        // with the same number.
        if (k.extended == 1) continue;
        if (k.keyCode == key::backspace) {
            if (n == 1) {
                con.moveCursor(bar.row, bar.col);
                con.printText(" ");
                return SkillStep::fullRedraw;
            }
            con.moveCursor(bar.row, bar.col + n - 1);
            con.printText(" ");
            con.moveCursor(bar.row, bar.col + n - 1);
            attempt.typedChars.pop_back();
        } else if (k.keyCode == key::enter) {
            return lookUp(g, attempt);
        } else if (isDigitKey(k.keyCode) || isLowerKey(k.keyCode) || isUpperKey(k.keyCode)) {
            if (n + 1 > kMaxReference) return showWarning(g, attempt, invalidReference);
            // The first letter is kept as a capital and later ones as small letters, so the case
            // typed makes no difference to the lookup.
            const char c = static_cast<char>(isUpperKey(k.keyCode) ? k.keyCode - 'A' + 'a' : k.keyCode);
            attempt.typedChars += c;
            con.printText(std::string(1, c));
        }
        // Any other key is ignored.
    }
}

SkillStep addLanguage(Game& g) {
    const Character& ch = g.character;
    Attempt attempt;
    clearMessageLine(g.console);
    if (ch.slotCount >= 1) {
        const int limit = languageLimit(ch);
        int languages = 0;
        for (int i = 1; i <= ch.slotCount; ++i)
            if (isLanguage(g.skills.record(ch.skillSlots[static_cast<size_t>(i)].skillIndex))) ++languages;
        // Refused here because addRecord does not test the language limit; full slots and the cost
        // are left to it.
        if (languages >= limit) return showWarning(g, attempt, languagesFull);
    }
    attempt.typedChars = "L";
    return lookUp(g, attempt);
}

SkillStep detailPrompt(Game& g) {
    Console& con = g.console;
    SkillScreenState& s = g.skillScreen;
    const int d = s.pendingDetailSlot;
    SkillSlot& slot = g.character.skillSlots[static_cast<size_t>(d)];

    con.moveCursor(23, 1);
    con.setColor(12, 0);
    con.printText("Specify skill further.");
    s.cursorSlot = d;
    drawSlotHighlighted(g, d);  // leaves the highlight colours current

    const SlotPosition at = slotPosition(d);
    const size_t lastNonBlank = slot.slotText.find_last_not_of(' ');
    const int J = lastNonBlank == std::string::npos ? 0 : static_cast<int>(lastNonBlank) + 1;
    // A name of 23 or 24 columns leaves no room for ": " and is kept as it is.
    const bool roomForColon = J <= kMaxDetail;
    // J is the name's length without trailing blanks and L the room for the detail: a name of 10
    // leaves 12, and 10 + 2 + 12 fills the 24. With no room L is 0, so typed characters are
    // refused and only Enter goes on.
    const int L = roomForColon ? kMaxDetail - J : 0;
    if (roomForColon) {
        con.moveCursor(at.row, at.col + 5 + J);
        con.printText(": ");
    }

    std::string detail;
    for (;;) {
        const KeyEvent k = readKey(con);
        const int n = static_cast<int>(detail.size());
        if (k.extended == 1) continue;
        const int c = k.keyCode;
        if (c == key::backspace) {
            if (n == 0) continue;
            detail.pop_back();
            // The detail starts at offset J + 7: 5 columns before the name, J for it and 2 for the
            // colon and blank. n is still the count before the removal.
            con.moveCursor(at.row, at.col + J + 7 + n - 1);
            con.printText(" ");
            con.moveCursor(at.row, at.col + J + 7 + n - 1);
        } else if (c == key::enter) {
            break;
        } else if (c == ',') {
            // Must stand before the next test, whose range 33 to 57 contains the comma, 44.
            continue;
        } else if (c == ' ' || (c >= 33 && c <= 57) || isUpperKey(c) || isLowerKey(c)) {
            if (n >= L) continue;
            detail += static_cast<char>(c);
            con.printText(std::string(1, static_cast<char>(c)));
        }
        // Any other key is ignored.
    }

    if (roomForColon) {
        detail.resize(static_cast<size_t>(L), ' ');
        slot.slotText = slot.slotText.substr(0, static_cast<size_t>(J)) + ": " + detail;
    }
    // Left set, it would start the prompt again after the redraw.
    s.pendingDetailSlot = 0;
    return SkillStep::fullRedraw;
}

}  // namespace ashcomb
