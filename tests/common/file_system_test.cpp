#include "common/file_system.h"

#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace goods {
namespace {

namespace fs = std::filesystem;

const std::string kZhongWenGbk = "\xD6\xD0\xCE\xC4";  // 中文
const fs::path kZhongWenName = fs::path(u8"\u4E2D\u6587");

// A fresh folder for each test, and its path as GBK text for the functions under test. Tests that
// change the working folder get the original one back before the folder goes.
class FileSystemTest : public ::testing::Test {
protected:
    // A fatal failure here skips the test body, so no test runs with a root whose GBK form does
    // not convert back to the same path.
    void SetUp() override { ASSERT_EQ(pathFromLocal(rootGbk_), root_); }
    void TearDown() override {
        // With an error_code the call does not throw. TearDown runs before the fixture's members
        // are destroyed, so folder_ still exists at this point.
        std::error_code error;
        fs::current_path(originalDirectory_, error);
    }

    std::string gbk(const std::string& relative) const { return rootGbk_ + "/" + relative; }

    // Members are initialised in this order: root_ and rootGbk_ read folder_, so it must stay
    // declared above them.
    fs::path originalDirectory_ = fs::current_path();
    test::TemporaryFolder folder_;
    const fs::path& root_ = folder_.path();
    std::string rootGbk_ = folder_.localPath();
};

TEST_F(FileSystemTest, DirectoryExistsOnlyForDirectories) {
    std::ofstream(root_ / "file.txt") << "x";
    fs::create_directory(root_ / kZhongWenName);
    EXPECT_TRUE(directoryExists(rootGbk_));
    EXPECT_TRUE(directoryExists(gbk(kZhongWenGbk)));
    EXPECT_FALSE(directoryExists(gbk("file.txt")));
    EXPECT_FALSE(directoryExists(gbk("missing")));
    EXPECT_FALSE(directoryExists(""));
}

TEST_F(FileSystemTest, CreatesEveryMissingLevel) {
    EXPECT_TRUE(createDirectoryPath(gbk("a/b/c")));
    EXPECT_TRUE(fs::is_directory(root_ / "a"));
    EXPECT_TRUE(fs::is_directory(root_ / "a" / "b"));
    EXPECT_TRUE(fs::is_directory(root_ / "a" / "b" / "c"));

    // Already there, a trailing separator, GBK names.
    EXPECT_TRUE(createDirectoryPath(gbk("a/b/c")));
    EXPECT_TRUE(createDirectoryPath(gbk("a/d/")));
    EXPECT_TRUE(fs::is_directory(root_ / "a" / "d"));
    EXPECT_TRUE(createDirectoryPath(gbk(kZhongWenGbk + "/" + kZhongWenGbk)));
    EXPECT_TRUE(fs::is_directory(root_ / kZhongWenName / kZhongWenName));
}

TEST_F(FileSystemTest, FailsWhenALevelIsAFile) {
    std::ofstream(root_ / "file") << "x";
    // The level in the way must be neither replaced nor removed, which the next check confirms.
    EXPECT_FALSE(createDirectoryPath(gbk("file/sub")));
    EXPECT_TRUE(fs::is_regular_file(root_ / "file"));
}

TEST_F(FileSystemTest, PathsShorterThanThreeCharactersAreLeftAlone) {
    // gbk() would prepend the root and make every path long, so short paths can only be tried
    // relative to the working folder.
    fs::current_path(root_);
    EXPECT_FALSE(createDirectoryPath("ab"));
    EXPECT_FALSE(fs::exists(root_ / "ab"));
    // Two double-byte characters are four bytes but two characters.
    EXPECT_FALSE(createDirectoryPath(kZhongWenGbk));
    EXPECT_FALSE(fs::exists(root_ / kZhongWenName));
    // A short path that already exists is reported as such.
    fs::create_directory(root_ / "xy");
    EXPECT_TRUE(createDirectoryPath("xy"));

    EXPECT_TRUE(createDirectoryPath("abc"));
    EXPECT_TRUE(fs::is_directory(root_ / "abc"));
    // Five bytes but three characters, which is just enough for the folder to be created.
    EXPECT_TRUE(createDirectoryPath(kZhongWenGbk + "x"));
    EXPECT_TRUE(fs::is_directory(root_ / fs::path(u8"\u4E2D\u6587x")));
}

TEST_F(FileSystemTest, CreateFoldersTakesAnyNameEvenShortRelativeOnes) {
    fs::current_path(root_);
    // Names the GBK helper leaves alone, names GBK cannot hold, and nested new levels.
    const std::vector<fs::path> folders = {"o1", "x", fs::path(u8"\U0001F600"), "n1/n2/n3", root_ / "abs" / "p"};
    for (const fs::path& folder : folders) {
        EXPECT_TRUE(createFolders(folder)) << folder;
        // Joining an absolute path with "/" yields that absolute path alone, so this check also
        // fits the last entry.
        EXPECT_TRUE(fs::is_directory(root_ / folder)) << folder;
        EXPECT_TRUE(createFolders(folder)) << "an existing folder is fine: " << folder;
    }
    std::ofstream(root_ / "file") << "x";
    EXPECT_FALSE(createFolders("file"));
    EXPECT_FALSE(createFolders("file/sub"));
    EXPECT_TRUE(fs::is_regular_file(root_ / "file"));
    EXPECT_FALSE(createFolders(fs::path()));
}

#ifndef _WIN32
TEST_F(FileSystemTest, BackslashIsAnOrdinaryCharacterHere) {
    // The whole "x\y" is one folder name, so no parent "x" may appear.
    EXPECT_TRUE(createDirectoryPath(gbk("x\\y")));
    EXPECT_TRUE(fs::is_directory(root_ / "x\\y"));
    EXPECT_FALSE(fs::exists(root_ / "x"));
}
#endif

TEST_F(FileSystemTest, ARegularFileIsReadWithinItsBoundAndNothingElseIsRead) {
    std::ofstream(root_ / "seven.txt", std::ios::binary) << "1234567";
    fs::create_directory(root_ / "folder");
    const struct {
        const char* what;
        fs::path path;
        std::uintmax_t bound;
        FileRead::Result result;
        std::uintmax_t size;
    } cases[] = {
        {"exactly the bound", root_ / "seven.txt", 7, FileRead::Result::Read, 7},
        {"one byte past it", root_ / "seven.txt", 6, FileRead::Result::TooLarge, 7},
        {"nothing there", root_ / "missing.txt", 100, FileRead::Result::Missing, 0},
        {"below a file", root_ / "seven.txt" / "x", 100, FileRead::Result::Missing, 0},
        {"a folder", root_ / "folder", 100, FileRead::Result::NoRegularFile, 0},
#ifndef _WIN32  // devices and FIFOs of POSIX systems
        {"an endless device", "/dev/zero", 100, FileRead::Result::NoRegularFile, 0},
        {"a FIFO without a writer", root_ / "fifo", 100, FileRead::Result::NoRegularFile, 0},
#endif
    };
#ifndef _WIN32
    ASSERT_EQ(mkfifo((root_ / "fifo").c_str(), 0600), 0);
#endif
    for (const auto& c : cases) {
        const FileRead read = readRegularFile(c.path, c.bound);
        EXPECT_EQ(read.result, c.result) << c.what;
        EXPECT_EQ(read.size, c.size) << c.what;
        EXPECT_EQ(read.bytes, c.result == FileRead::Result::Read ? "1234567" : "") << c.what;
    }
}

TEST(PathConversion, GbkTextAndPathsRoundTrip) {
    const std::string gbk = "dir/" + kZhongWenGbk + ".txt";
    const fs::path path = pathFromLocal(gbk);
    EXPECT_EQ(path, fs::path("dir") / fs::path(u8"\u4E2D\u6587.txt"));
    EXPECT_EQ(pathToLocal(path), gbk);
    EXPECT_TRUE(pathFromLocal("").empty());
}

}  // namespace
}  // namespace goods
