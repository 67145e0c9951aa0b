// check, fix and convert --for PLAYER: the core's players' table (notation/players.h) over the
// command line's ringtones, its findings in the form of check's.
#pragma once

#include <string>

#include "cli/options.h"
#include "cli/ringtones.h"
#include "notation/players.h"

// check --for: what the player would not read as meant, one line a finding on standard output.
int CheckForPlayerCommand(const Options &options);
// The text in the player's form, whole or with lines line by line, each line break kept; what it
// cannot keep is said on standard error at its place in the input.
std::string WrittenForPlayer(const PlayerDialect &player, const Ringtone &input, const std::string &text, bool lines);
