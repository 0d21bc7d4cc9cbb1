#include "screens/screens.h"

namespace ashcomb {

State runRoll(Game& g) {
    g.character.pointsUsed = 0;
    for (int i = 1; i <= kPrimaryAttributes; ++i) {
        int roll = static_cast<int>(g.random.next() * 60) + 20;
        g.character.originalRating[static_cast<size_t>(i)] = roll;
        g.character.currentRating[static_cast<size_t>(i)] = roll;
        g.character.pointsUsed += roll;
    }
    return State::attributeScreen;
}
State runAttributeScreen(Game&) { return State::attributeChart; }
State runAcceptPrompt(Game&) { return State::attributeChart; }
State runAttributeChart(Game&) { return State::careerScreen; }

}  // namespace ashcomb
