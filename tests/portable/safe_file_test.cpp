// The safe replacement of a file in folders as deep as the platform lets one make: the file is
// written whole and nothing else is left beside it, since the new file's temporary name is never
// longer than the file's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "files/safe_file.h"
#include "support/scratch_folder.h"

namespace {

TEST(SafeFileTest, DeepFolderKeepsOnlyTheFile)
{
    ScratchFolder scratch;
    // Windows makes folders of up to 247 characters without a prefix; Wine and Linux deeper ones.
    for (size_t length : {240u, 247u, 250u, 253u}) {
        SCOPED_TRACE(length);
        std::filesystem::path folder = scratch.folder / ("deep" + std::to_string(length));
        while (folder.string().size() < length)
            folder /= std::string(std::min<size_t>(60, length - folder.string().size() - 1), 'd');
        ASSERT_EQ(folder.string().size(), length);
        std::error_code refused;
        std::filesystem::create_directories(folder, refused);
        if (refused && length > 247)
            continue;
        ASSERT_FALSE(refused) << refused.message();
        const std::string name = (folder / "a.rtx").string();
        for (const char *text : {"c,d", "e,f"}) { // a new file, then one replaced
            const FilePiece pieces[] = {{text, 3}};
            EXPECT_EQ(WriteFileSafely(name.c_str(), pieces, true), static_cast<DWORD>(ERROR_SUCCESS));
        }
        std::vector<std::string> names;
        for (const auto &entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"a.rtx"});
        EXPECT_EQ(ReadBytes(name), "e,f");
    }
}

} // namespace
