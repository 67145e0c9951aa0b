// A long batch's line of progress on a terminal: ringtones done, their rate and, when the inputs'
// size is known, the time left; redrawn at most 10 times a second, never when standard error is
// not a terminal. -q/--quiet shows none; --progress shows it from the start, where by default it
// waits for the batch to have run a second.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli/options.h"

// Starts the line for a batch when the options and the terminal let it; outputElsewhere says that
// standard output is not that terminal too, where check's findings would mix with it.
void StartProgress(const Options &options, bool outputElsewhere);
// The batch's inputs, once folders are their files: their size tells the time left.
void ProgressInputs(const std::vector<Input> &inputs);
// One ringtone of bytes bytes of its input handed on.
void AdvanceProgress(uint64_t bytes);
// The line cleared.
void EndProgress();
