// The one character built in a run, its name lists and the rounding helpers.
// Arrays are indexed from 1 as the game numbers attributes and categories;
// element 0 is unused.
#pragma once

#include <array>
#include <string>

namespace ashcomb {

constexpr int kAttributes = 7;      // STR REF INT WIL CON, then MOV DEX
constexpr int kPrimaryAttributes = 5;
constexpr int kTargetTotal = 275;  // the points the five primary ratings share
constexpr int kRatingLimit = 70;   // no rating raised above it
constexpr int kCategories = 7;      // Mechanical ... Language, Spare
constexpr int kSpare = 7;
constexpr int kLanguage = 6;
constexpr int kMaxSlots = 30;

struct SkillSlot {
    int skillIndex = 0;   // record number in the skill table, from 1
    std::string slotText; // exactly 24 characters
    int points = 0;
    int level = 0;
};

struct Character {
    std::array<int, kAttributes + 1> currentRating{};
    std::array<int, kPrimaryAttributes + 1> originalRating{};
    int pointsUsed = 0;
    char freeChoice = 'N';
    int cursorRow = 1;
    int careerIndex = 0;
    std::array<int, kCategories + 1> pointsLeft{};
    std::array<int, kCategories + 1> startingBudget{};
    std::array<SkillSlot, kMaxSlots + 1> skillSlots{};
    int slotCount = 0;
    char optionalRule = 'N';
};

// The fixed name lists, indexed 1 to 7.
struct NameLists {
    std::array<std::string, kAttributes + 1> attributeNames;
    std::array<std::string, kCategories + 1> categoryNames;
};
NameLists fillNameLists();

int averageUp(int a, int b);
int halfUp(int x);
int quarterUp(int x);

}  // namespace ashcomb
