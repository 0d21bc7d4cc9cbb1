// The seven attributes' abbreviations, indexed 1 to 7 as the game numbers
// them: the names skills.dat's attribute fields use and the screens show.
#pragma once

#include <array>
#include <string_view>

namespace ashcomb {

inline constexpr std::array<std::string_view, 8> kAttributeNames{"", "STR", "REF", "INT", "WIL", "CON", "MOV", "DEX"};

}  // namespace ashcomb
