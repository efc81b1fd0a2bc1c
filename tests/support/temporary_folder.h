// A fresh folder for one test, removed with everything in it at the end.
#pragma once

#include <filesystem>
#include <string>

namespace goods::test {

class TemporaryFolder {
public:
    // A new folder under the system's temporary folder, under a name no other folder has.
    TemporaryFolder();
    // Removes the folder and everything below it, also folders a test left without permissions.
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The path as the programs hold paths: GBK text.
    std::string localPath() const;

private:
    std::filesystem::path path_;
};

}  // namespace goods::test
