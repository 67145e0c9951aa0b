// The shells' completions of zelvan-cli, made from its option table when the program is built, so
// that a new option or a new value of a list is completed without anyone writing it twice.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/options.h"

// What a shell offers for an option's value.
enum class ValueKind {
    Free,     // anything: nothing offered
    File,     // a file name
    Word,     // one of Completion::words
    WordList, // words of Completion::words separated by commas
};

struct Completion {
    ValueKind kind = ValueKind::Free;
    std::vector<std::string> words; // each one that the option takes
};

// The value of row's option: files for PATH and FILE, the list its values come from for the others
// that take one of a list, kept to the words that its row takes.
Completion CompletionOf(const OptionRow &row);

// The completion script for shell ("bash", "zsh" or "fish"); empty for another name.
std::string CompletionScript(std::string_view shell);
