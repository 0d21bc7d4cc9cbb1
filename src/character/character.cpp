/*
 * Fills the 1-based name lists and supplies integer roundings that go up for negative sums too.
 */
#include "character/character.h"

#include "data/attribute_names.h"

namespace ashcomb {

// The copy loop below indexes both arrays alike, so they must be equally long.
static_assert(kAttributeNames.size() == kAttributes + 1);

NameLists fillNameLists() {
    NameLists names{{}, {"", "Mechanical", "Combat", "Specialty", "Education", "General", "Language", "Spare"}};
    for (size_t a = 1; a < names.attributeNames.size(); ++a) names.attributeNames[a] = kAttributeNames[a];
    return names;
}

namespace {
// Division rounded up (towards positive infinity) for a positive divisor.
int divideUp(int x, int d) { return x >= 0 ? (x + d - 1) / d : -((-x) / d); }
}  // namespace

int averageUp(int a, int b) { return divideUp(a + b, 2); }
int halfUp(int x) { return divideUp(x, 2); }
// quarterUp(9) is 12 / 4 = 3.
int quarterUp(int x) { return divideUp(x, 4); }

}  // namespace ashcomb
