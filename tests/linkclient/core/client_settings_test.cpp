#include "linkclient/core/client_settings.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/temporary_folder.h"

namespace goods {
namespace {

EnvironmentLookup environmentOf(std::map<std::string, std::string> values) {
    return [values = std::move(values)](const char* name) -> std::optional<std::string> {
        const auto found = values.find(name);
        if (found == values.end()) return std::nullopt;
        return found->second;
    };
}

TEST(ClientSettings, DefaultsAreThePortAndTheKuaishouPrefix) {
    const ClientSettings settings;
    EXPECT_EQ(settings.host, "");
    EXPECT_EQ(settings.port, 5488);
    EXPECT_EQ(settings.linkPrefix, "https://app.kwaixiaodian.com");
}

TEST(ClientSettings, ReadsKeyValueLinesAndReportsWhatItCannotUse) {
    std::vector<std::string> problems;
    const ClientSettings settings = readSettingsText(
        "# service\r\n"
        "host = svc.example\r\n"
        "  Port=6000  \n"
        "; comment\n"
        "linkPrefix = https://m.example.com\n"
        "password = secret\n"
        "colour = blue\n"
        "no equals sign\n",
        {}, problems);
    EXPECT_EQ(settings.host, "svc.example");
    EXPECT_EQ(settings.port, 6000);
    EXPECT_EQ(settings.linkPrefix, "https://m.example.com");
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_NE(problems[0].find("passwords are never read"), std::string::npos);
    // The password itself is never repeated in a message.
    for (const std::string& problem : problems) EXPECT_EQ(problem.find("secret"), std::string::npos) << problem;
    EXPECT_NE(problems[1].find("colour"), std::string::npos);
    EXPECT_NE(problems[2].find("line 8"), std::string::npos);
}

TEST(ClientSettings, BadValuesKeepTheSettingBefore) {
    const struct {
        std::string line;
    } cases[] = {{"host = bad/host"}, {"host = a b"}, {"host = "},   {"host = user@evil"}, {"port = 0"},
                 {"port = 65536"},    {"port = 80x"}, {"port = -1"}, {"linkPrefix ="}};
    for (const auto& c : cases) {
        std::vector<std::string> problems;
        const ClientSettings settings = readSettingsText(c.line, {"kept.example", 1234, "https://kept"}, problems);
        EXPECT_EQ(settings.host, "kept.example") << c.line;
        EXPECT_EQ(settings.port, 1234) << c.line;
        EXPECT_EQ(settings.linkPrefix, "https://kept") << c.line;
        EXPECT_EQ(problems.size(), 1u) << c.line;
    }
}

TEST(ClientSettings, HostsAndPorts) {
    for (const char* host : {"localhost", "svc.example.com", "10.0.0.5", "[::1]", "[fe80::1]", "my-host"}) {
        EXPECT_TRUE(isValidHost(host)) << host;
    }
    for (const char* host : {"", "a/b", "a:80", "a?b", "a#b", "[]", "[::1", "-a", "a b", "\xD6\xD0"}) {
        EXPECT_FALSE(isValidHost(host)) << host;
    }
    EXPECT_EQ(parsePort("1"), 1);
    EXPECT_EQ(parsePort("65535"), 65535);
    for (const char* port : {"", "0", "65536", "123456", "+80", "8 0"})
        EXPECT_EQ(parsePort(port), std::nullopt) << port;
}

TEST(ClientSettings, FileThenEnvironment) {
    test::TemporaryFolder folder;
    const std::filesystem::path file = folder.path() / "linkclient" / "settings.ini";
    std::filesystem::create_directories(file.parent_path());
    test::writeBytes(file, "host = from.file\nport = 7000\n");

    std::vector<std::string> problems;
    // The default place under XDG_CONFIG_HOME.
    ClientSettings settings =
        loadClientSettings(environmentOf({{"XDG_CONFIG_HOME", folder.path().string()}}), problems);
    EXPECT_EQ(settings.host, "from.file");
    EXPECT_EQ(settings.port, 7000);

    // A file named on purpose, with the environment over it.
    settings = loadClientSettings(environmentOf({{"LINKCLIENT_SETTINGS", file.string()},
                                                 {"LINKCLIENT_HOST", "from.env"},
                                                 {"LINKCLIENT_LINK_PREFIX", "https://other.example"}}),
                                  problems);
    EXPECT_EQ(settings.host, "from.env");
    EXPECT_EQ(settings.port, 7000);
    EXPECT_EQ(settings.linkPrefix, "https://other.example");
    EXPECT_TRUE(problems.empty());

    // A missing default file is no problem; a missing named one is.
    settings = loadClientSettings(environmentOf({{"HOME", (folder.path() / "nobody").string()}}), problems);
    EXPECT_EQ(settings.host, "");
    EXPECT_TRUE(problems.empty());
    loadClientSettings(environmentOf({{"LINKCLIENT_SETTINGS", (folder.path() / "missing.ini").string()}}), problems);
    EXPECT_EQ(problems.size(), 1u);
    loadClientSettings(environmentOf({{"LINKCLIENT_PORT", "x"}}), problems);
    EXPECT_EQ(problems.size(), 2u);
}

}  // namespace
}  // namespace goods
