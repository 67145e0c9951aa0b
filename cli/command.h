// The commands, and sets of them as masks, for the tables that say which command takes what.
#pragma once

#include <cstdint>

enum class Command : uint8_t { Play, Convert, Check, Fix, Info };

constexpr uint32_t CommandBit(Command command) { return 1u << static_cast<unsigned>(command); }
inline constexpr uint32_t AllCommands = 0x1F;
