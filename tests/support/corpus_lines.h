// The real-world ringtones of tests/corpus, one a line, for the tests that go through them all.
#pragma once

#include <fstream>
#include <string>
#include <vector>

// The lines of one corpus file ("rtttl.txt", "composer.txt"), blank ones left out; none when the
// file is missing.
inline std::vector<std::string> CorpusLines(const char *name)
{
    std::vector<std::string> lines;
    std::ifstream in(std::string(ZELVAN_CORPUS_DIR) + "/" + name, std::ios::binary);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(line);
    return lines;
}
