// What --list prints: the program's tables as lines, made from the tables themselves.
#pragma once

#include <array>
#include <string>
#include <string_view>

inline constexpr std::array<std::string_view, 3> ListNames{"formats", "players", "reasons"};

// The lines of the table named, each ending in a line feed; empty for a name of none.
std::string ListText(std::string_view what);
