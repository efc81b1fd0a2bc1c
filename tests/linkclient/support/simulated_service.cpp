/*
 * Creates and removes a randomly named test folder and reads files as raw bytes.
 */
#include "tests/linkclient/support/simulated_service.h"

#include <fstream>
#include <iterator>
#include <random>

namespace goods::test {

TemporaryFolder::TemporaryFolder() {
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() /
            ("linkclient_test_" + std::to_string(random()) + "_" + std::to_string(random()));
    std::filesystem::create_directories(path_);
}

TemporaryFolder::~TemporaryFolder() {
    // With an error code a failed removal is ignored; an exception leaving a destructor would end
    // the program.
    std::error_code error;
    std::filesystem::remove_all(path_, error);
}

std::string readWholeFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace goods::test
