/*
 * Checks the byte helpers on real files in a temporary folder: a round trip, replacement by
 * shorter content, and both failure paths.
 */
#include "tests/support/file_bytes.h"

#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace goods::test {
namespace {

namespace fs = std::filesystem;

TEST(FileBytes, WritesAndReadsBackEveryByteAndReplacesTheWholeFile) {
    const TemporaryFolder folder;
    std::string everyByte;
    // The counter is an int because an unsigned char would wrap at 255 and never end the loop.
    for (int value = 0; value < 256; ++value) everyByte += static_cast<char>(value);
    const fs::path file = folder.path() / "bytes.bin";

    // The tail holds a CR LF pair and a lone LF, which a text-mode stream on Windows would change.
    writeBytes(file, everyByte + "\r\n\n");
    EXPECT_EQ(fileBytes(file), everyByte + "\r\n\n") << "no byte is translated, a zero byte ends nothing";
    writeBytes(file, "short");
    EXPECT_EQ(fileBytes(file), "short") << "nothing of the longer file is left";
    writeBytes(file, "");
    EXPECT_EQ(fs::file_size(file), 0u);
}

TEST(FileBytes, AMissingFileReadsAsEmptyAndAFileThatCannotBeWrittenThrows) {
    const TemporaryFolder folder;
    EXPECT_EQ(fileBytes(folder.path() / "missing.txt"), "");
    EXPECT_THROW(writeBytes(folder.path() / "missing-folder" / "a.txt", "x"), std::runtime_error);
    EXPECT_FALSE(fs::exists(folder.path() / "missing-folder"));
}

}  // namespace
}  // namespace goods::test
