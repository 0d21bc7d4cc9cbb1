#include "character/character.h"

namespace ashcomb {

NameLists fillNameLists() {
    return NameLists{
        {"", "STR", "REF", "INT", "WIL", "CON", "MOV", "DEX"},
        {"", "Mechanical", "Combat", "Specialty", "Education", "General", "Language", "Spare"},
    };
}

namespace {
// Division rounded up (towards positive infinity) for a positive divisor.
int divideUp(int x, int d) { return x >= 0 ? (x + d - 1) / d : -((-x) / d); }
}  // namespace

int averageUp(int a, int b) { return divideUp(a + b, 2); }
int halfUp(int x) { return divideUp(x, 2); }
int quarterUp(int x) { return divideUp(x, 4); }

}  // namespace ashcomb
