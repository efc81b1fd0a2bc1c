/*
 * Checks both ends of a folder's life: two that live at once have different paths and start empty,
 * and the destructor clears locked trees and symbolic links without touching what the links point
 * to. The removal tests keep the folder in an inner block, so its destructor has run before the
 * checks after the block.
 */
#include "tests/support/temporary_folder.h"

#include "common/file_system.h"
#include "tests/support/file_bytes.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace goods::test {
namespace {

namespace fs = std::filesystem;

TEST(TemporaryFolder, EachIsANewEmptyFolderOfItsOwn) {
    const TemporaryFolder first;
    const TemporaryFolder second;
    EXPECT_NE(first.path(), second.path());
    for (const TemporaryFolder* folder : {&first, &second}) {
        EXPECT_TRUE(fs::is_directory(folder->path()));
        EXPECT_TRUE(fs::is_empty(folder->path()));
        // On Windows the temporary folder's name ends in a separator.
        EXPECT_EQ(folder->path().parent_path(), (fs::temp_directory_path() / "").parent_path());
        // A round trip: the local text converted back must name the same folder.
        EXPECT_EQ(pathFromLocal(folder->localPath()), folder->path());
    }
}

TEST(TemporaryFolder, IsRemovedWithEverythingInItAlsoFoldersLeftWithoutPermissions) {
    fs::path removed;
    {
        const TemporaryFolder folder;
        removed = folder.path();
        fs::create_directories(folder.path() / "open" / "deeper");
        writeBytes(folder.path() / "open" / "deeper" / "a.txt", "a");
        fs::create_directories(folder.path() / "locked" / "inner");
        writeBytes(folder.path() / "locked" / "inner" / "b.txt", "b");
        // Innermost first: once a folder is locked, nothing below it can be reached.
        fs::permissions(folder.path() / "locked" / "inner", fs::perms::none);
        // Read without execute lists the names but reaches none of them, so the destructor has to
        // restore rights from the top down.
        fs::permissions(folder.path() / "locked", fs::perms::owner_read);
        fs::permissions(folder.path(), fs::perms::owner_read | fs::perms::owner_exec);
    }
    EXPECT_FALSE(fs::exists(removed));
}

TEST(TemporaryFolder, LinksAreRemovedButWhatTheyPointToIsLeftAsItWas) {
#ifdef _WIN32
    GTEST_SKIP() << "the C++ library for Windows (mingw-w64) makes no symbolic links";
#endif
    const TemporaryFolder outside;
    writeBytes(outside.path() / "kept.txt", "kept");
    // Owner write is left out on purpose: if clean-up followed the link, it would add owner_all
    // and turn 0500 into 0700, which the last check would see.
    const fs::perms outsidePermissions = fs::perms::owner_read | fs::perms::owner_exec;
    {
        const TemporaryFolder folder;
        fs::create_directory_symlink(outside.path(), folder.path() / "link");
        fs::permissions(outside.path(), outsidePermissions);
    }
    EXPECT_EQ(fileBytes(outside.path() / "kept.txt"), "kept");
    EXPECT_EQ(fs::status(outside.path()).permissions() & fs::perms::all, outsidePermissions);
}

}  // namespace
}  // namespace goods::test
