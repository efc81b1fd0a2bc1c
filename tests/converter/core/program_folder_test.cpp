// Where the converter keeps its files: the folder given, the environment's, a portable copy's own
// folder, and the user's data folder for an installed program (the POSIX rules; the environment is
// set with setenv).

#include "converter/core/program_folder.h"

#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace goods::converter {
namespace {

namespace fs = std::filesystem;

// Sets or unsets a variable for one test and puts back what it was.
class ScopedVariable {
public:
    ScopedVariable(const char* name, std::optional<std::string> value) : name_(name) {
        // The old value is copied before set() runs, because setenv and unsetenv may change the
        // text getenv points at. A variable that was not set leaves old_ without a value, so the
        // destructor unsets it again instead of leaving an empty text.
        if (const char* old = std::getenv(name)) old_ = old;
        set(value);
    }
    ~ScopedVariable() { set(old_); }
    // A copy would put the old value back a second time, perhaps after another object has set the
    // variable anew.
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    void set(const std::optional<std::string>& value) {
        // No value and an empty value differ: std::nullopt removes the variable, while "" leaves
        // it set to nothing, which the empty XDG_DATA_HOME case needs.
        if (value) {
            setenv(name_, value->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    // Only the pointer is kept, so the name must outlive the object; the callers here pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

struct DataFolderCase {
    const char* what;
    std::optional<std::string> dataHome;  // XDG_DATA_HOME
    std::optional<std::string> home;      // HOME
    fs::path expected;                    // empty: under the temporary folder
};

TEST(ProgramFolder, AnInstalledConverterKeepsItsFilesInTheUsersDataFolder) {
    const DataFolderCase cases[] = {
        {"XDG_DATA_HOME first", "/data/u", "/home/u", "/data/u/goods-converter"},
        {"HOME without XDG_DATA_HOME", std::nullopt, "/home/u", "/home/u/.local/share/goods-converter"},
        {"an empty XDG_DATA_HOME counts as unset", "", "/home/u", "/home/u/.local/share/goods-converter"},
        {"a relative XDG_DATA_HOME is ignored", "data", "/home/u", "/home/u/.local/share/goods-converter"},
        {"neither", std::nullopt, std::nullopt, {}},
    };
    for (const DataFolderCase& c : cases) {
        // Both variables are set for each case and restored at the end of its pass, so the HOME of
        // whoever runs the tests cannot decide the "neither" case.
        const ScopedVariable dataHome("XDG_DATA_HOME", c.dataHome);
        const ScopedVariable home("HOME", c.home);
        const fs::path expected = c.expected.empty() ? fs::temp_directory_path() / "goods-converter" : c.expected;
        EXPECT_EQ(userDataFolder(), expected) << c.what;
    }
}

TEST(ProgramFolder, OnlyAWritableFolderOtherThanTheInstalledOneIsAPortableCopys) {
    test::TemporaryFolder scratch;
    const fs::path copy = scratch.path() / "copy";
    const fs::path installed = scratch.path() / "bin";
    fs::create_directories(copy);
    fs::create_directories(installed);
    // The link gives the installed folder a second name, which a comparison of path texts alone
    // would take for another folder.
    fs::create_directory_symlink(installed, scratch.path() / "bin-link");

    const struct {
        const char* what;
        fs::path folder;
        fs::path installedFolder;
        bool portable;
    } cases[] = {
        {"a copy elsewhere", copy, installed, true},
        {"the installed folder not there at all", copy, scratch.path() / "missing", true},
        {"the installed folder", installed, installed, false},
        {"the installed folder through a link", scratch.path() / "bin-link", installed, false},
        {"the installed folder spelled otherwise", scratch.path() / "." / "bin", installed, false},
        {"a folder that is not there", scratch.path() / "missing", installed, false},
        {"no folder", fs::path(), installed, false},
    };
    for (const auto& c : cases) EXPECT_EQ(isPortableProgramFolder(c.folder, c.installedFolder), c.portable) << c.what;
    // The write probe leaves nothing behind.
    EXPECT_TRUE(fs::is_empty(copy));
}

TEST(ProgramFolder, TheFolderGivenComesFirstThenTheEnvironmentsThenAPortableCopys) {
    test::TemporaryFolder scratch;
    {
        const ScopedVariable converterHome("CONVERTER_HOME", (scratch.path() / "from-environment").string());
        EXPECT_EQ(programFolder(scratch.path() / "given"), scratch.path() / "given");
        EXPECT_EQ(programFolder(), scratch.path() / "from-environment");
        EXPECT_EQ(programFolder(fs::path()), scratch.path() / "from-environment") << "an empty --home is none";
    }
    // Unset on purpose: a CONVERTER_HOME inherited from the shell would win over the program's own
    // folder.
    const ScopedVariable converterHome("CONVERTER_HOME", std::nullopt);
    // This test program's folder is a writable build folder, not where programs are installed.
    std::error_code error;
    // The next check holds only if the two folders differ, hence an assertion that ends the test.
    // Given an error code, equivalent returns false instead of throwing when a folder cannot be
    // looked up, so a machine without the installed folder gets past this line.
    ASSERT_FALSE(fs::equivalent(executableFolder(), installedProgramFolder(), error));
    EXPECT_EQ(programFolder(), executableFolder());
}

}  // namespace
}  // namespace goods::converter
