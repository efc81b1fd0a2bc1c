/*
 * Checks how client settings are read from text, a file and the environment, and how they are
 * saved and read back. The environment is passed in as a lookup function, so each test chooses the
 * variables that the code sees, and files are written only below temporary folders. Reading does
 * not stop at a bad line: it keeps the value it had and adds a message to the caller's list of
 * problems. Saving returns its problem as text, empty on success, and the tests then look at the
 * whole folder for files left behind.
 */
#include "linkclient/core/client_settings.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>

#include <csignal>
#endif
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/encoding.h"
#include "tests/support/file_bytes.h"
#include "tests/support/folder_listing.h"
#include "tests/support/temporary_folder.h"

namespace goods::linkclient {
namespace {

using test::filesIn;

// The map is moved into the returned function, which therefore owns its values and can outlive the
// call. A name not in the map gives nullopt, which is different from a variable set to an empty
// string.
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
    // The mixed line ends, the indentation and the capital in "Port" are deliberate: none of them
    // may become part of a key or a value, and keys match whatever their letter case.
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
        // The second argument holds the settings to start from. Each bad line must leave all three
        // of them untouched and be reported exactly once. Ports 0 and 65536 lie just outside the
        // accepted range.
        const ClientSettings settings = readSettingsText(c.line, {"kept.example", 1234, "https://kept"}, problems);
        EXPECT_EQ(settings.host, "kept.example") << c.line;
        EXPECT_EQ(settings.port, 1234) << c.line;
        EXPECT_EQ(settings.linkPrefix, "https://kept") << c.line;
        EXPECT_EQ(problems.size(), 1u) << c.line;
    }
}

TEST(ClientSettings, HostsAndPorts) {
    // An IPv6 address is accepted in square brackets, which keeps its colons apart from the one
    // before a port.
    for (const char* host : {"localhost", "svc.example.com", "10.0.0.5", "[::1]", "[fe80::1]", "my-host"}) {
        EXPECT_TRUE(isValidHost(host)) << host;
    }
    // A port, path, query or fragment does not belong in a host, so the characters that introduce
    // them are refused, as are empty or unclosed brackets, a leading hyphen and bytes outside
    // ASCII.
    for (const char* host : {"", "a/b", "a:80", "a?b", "a#b", "[]", "[::1", "-a", "a b", "\xD6\xD0"}) {
        EXPECT_FALSE(isValidHost(host)) << host;
    }
    // Both ends of the range are valid. Beyond them, and for a sign, a space or an empty text, the
    // result is nullopt and not a number cut to fit.
    EXPECT_EQ(parsePort("1"), 1);
    EXPECT_EQ(parsePort("65535"), 65535);
    for (const char* port : {"", "0", "65536", "123456", "+80", "8 0"})
        EXPECT_EQ(parsePort(port), std::nullopt) << port;
}

TEST(ClientSettings, FileThenEnvironment) {
    test::TemporaryFolder folder;
    // Below the configuration home, this is the relative path that the default lookup expects, so
    // the names of the folder and the file matter here. The same file is later named directly.
    const std::filesystem::path file = folder.path() / "linkclient" / "settings.ini";
    std::filesystem::create_directories(file.parent_path());
    test::writeBytes(file, "host = from.file\nport = 7000\n");

    std::vector<std::string> problems;
    // The default place: under XDG_CONFIG_HOME, or the roaming application data on Windows.
#ifdef _WIN32
    const char* const configurationHome = "APPDATA";
#else
    const char* const configurationHome = "XDG_CONFIG_HOME";
#endif
    // Only the configuration home is set, so both values can come only from the file found there.
    ClientSettings settings =
        loadClientSettings(environmentOf({{configurationHome, folder.path().string()}}), problems);
    EXPECT_EQ(settings.host, "from.file");
    EXPECT_EQ(settings.port, 7000);

    // A file named on purpose, with the environment over it.
    settings = loadClientSettings(environmentOf({{"LINKCLIENT_SETTINGS", file.string()},
                                                 {"LINKCLIENT_HOST", "from.env"},
                                                 {"LINKCLIENT_LINK_PREFIX", "https://other.example"}}),
                                  problems);
    EXPECT_EQ(settings.host, "from.env");
    // The environment gave no port, so the one from the file remains: variables replace single
    // settings, not the whole file.
    EXPECT_EQ(settings.port, 7000);
    EXPECT_EQ(settings.linkPrefix, "https://other.example");
    EXPECT_TRUE(problems.empty());

    // A missing default file is no problem; a missing named one is.
    settings = loadClientSettings(environmentOf({{"HOME", (folder.path() / "nobody").string()}}), problems);
    EXPECT_EQ(settings.host, "");
    EXPECT_TRUE(problems.empty());
    loadClientSettings(environmentOf({{"LINKCLIENT_SETTINGS", (folder.path() / "missing.ini").string()}}), problems);
    // The list is never cleared between the calls, so the counts add up: the missing named file
    // makes one, the unusable port makes two.
    EXPECT_EQ(problems.size(), 1u);
    loadClientSettings(environmentOf({{"LINKCLIENT_PORT", "x"}}), problems);
    EXPECT_EQ(problems.size(), 2u);
}

// Compares field by field, so a failure shows which setting differs. A field added to
// ClientSettings is not covered until it is added here too.
void expectSameSettings(const ClientSettings& read, const ClientSettings& expected, const std::string& what) {
    EXPECT_EQ(read.host, expected.host) << what;
    EXPECT_EQ(read.port, expected.port) << what;
    EXPECT_EQ(read.linkPrefix, expected.linkPrefix) << what;
    EXPECT_EQ(read.accountName, expected.accountName) << what;
}

TEST(SettingsText, ReadsBackToTheSameValues) {
    // Values holding "=", "#" and ";" must survive, so only the first equals sign divides a line,
    // and comment marks inside a value are plain text. The empty host matters as well: a "host = "
    // line is reported as a problem, so the writer has to express it in another way.
    const ClientSettings cases[] = {
        {"svc.example", 6001, utf8ToLocal("https://店铺.example/商品"), utf8ToLocal("店铺 张三")},
        {"[::1]", 5488, std::string(kDefaultLinkPrefix), ""},
        {"10.0.0.5", 65535, "https://m.example.com/a?b=c=d", utf8ToLocal("李四")},
        {"", 1, "https://x", "name = with # and ; inside"},
    };
    for (const ClientSettings& settings : cases) {
        std::vector<std::string> problems;
        const std::string text = settingsText(settings);
        // Reading starts from default settings, so every value that differs from a default must
        // have come from the text.
        expectSameSettings(readSettingsText(text, {}, problems), settings, text);
        EXPECT_TRUE(problems.empty()) << text;
        // The file is UTF-8, whatever the program holds inside.
        EXPECT_TRUE(isValidUtf8(text)) << text;
    }
}

TEST(SaveClientSettings, WritesTheNamedFileWholeAndLeavesNoTemporaryFile) {
    test::TemporaryFolder folder;
    // Neither "made" nor "for it" exists yet, so the save has to create both folders.
    const std::filesystem::path file = folder.path() / "made" / "for it" / "settings.ini";
    const EnvironmentLookup environment = environmentOf({{"LINKCLIENT_SETTINGS", file.string()}});
    const ClientSettings first{"first.example", 6001, utf8ToLocal("https://店铺.example"), utf8ToLocal("店铺 张三")};
    // Shorter than the first and without an account name, so remains of the earlier text would
    // show if the file were overwritten in place without being cut.
    const ClientSettings second{"second.example", 7002, "https://short", ""};

    for (const ClientSettings& settings : {first, second}) {
        ASSERT_EQ(saveClientSettings(environment, settings), "") << settings.host;
        std::vector<std::string> problems;
        // The second save leaves nothing of the first behind: its account line is gone too.
        expectSameSettings(loadClientSettings(environment, problems), settings, settings.host);
        EXPECT_TRUE(problems.empty()) << settings.host;
        // The whole folder is listed, so a temporary file left behind would appear as a second
        // name.
        EXPECT_EQ(filesIn(file.parent_path()), (std::set<std::string>{"settings.ini"})) << settings.host;
    }
}

#ifndef _WIN32
// Files this process writes may grow to at most the given size while it lives: a write past it fails
// for every user, root as well, as on a full disk.
class FileSizeLimit {
public:
    // Only the soft limit is lowered. The hard limit stays as it was, because a process without
    // privileges could not raise it again, and the destructor has to restore the old value.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &before_);
        const rlimit limited{bytes, before_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limited);
        // The write is to fail, not to end the test program.
        signalBefore_ = std::signal(SIGXFSZ, SIG_IGN);
    }
    // The limit goes back first. With the old signal handling restored while the limit was still
    // low, a write past it could end the program.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, signalBefore_);
    }
    // A copy would have a destructor of its own and lift the limit while the first object still
    // relied on it.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit before_{};
    void (*signalBefore_)(int) = nullptr;
};
#endif

TEST(SaveClientSettings, FailedSaveNamesTheProblemAndKeepsTheOldFile) {
    const ClientSettings settings{"new.example", 6001, "https://new.example", utf8ToLocal("店铺 张三")};
    const std::string oldText = "host = old.example\nport = 7000\n";

    {
        // No place at all: the hint names the variables this system looks at.
#ifdef _WIN32
        const std::string placeVariable = "APPDATA";
#else
        const std::string placeVariable = "HOME";
#endif
        // With no variables set there is neither a named file nor a default place, so the message
        // must tell the user what can be set.
        const std::string problem = saveClientSettings(environmentOf({}), settings);
        EXPECT_NE(problem.find(placeVariable), std::string::npos) << problem;
        EXPECT_NE(problem.find("LINKCLIENT_SETTINGS"), std::string::npos) << problem;
    }

    {
        // The folder cannot be made: a file stands where it should be.
        test::TemporaryFolder folder;
        test::writeBytes(folder.path() / "blocker", oldText);
        const std::filesystem::path file = folder.path() / "blocker" / "settings.ini";
        EXPECT_NE(saveClientSettings(environmentOf({{"LINKCLIENT_SETTINGS", file.string()}}), settings), "");
        // The failed attempt must not have replaced or changed the file that stands in the way.
        EXPECT_EQ(test::fileBytes(folder.path() / "blocker"), oldText);
        EXPECT_EQ(filesIn(folder.path()), (std::set<std::string>{"blocker"}));
    }
    {
        // The new text has no place to go: a folder with something in it holds the file's name.
        // It stays as it is, and no temporary file is left beside it.
        test::TemporaryFolder folder;
        const std::filesystem::path file = folder.path() / "settings.ini";
        std::filesystem::create_directories(file);
        test::writeBytes(file / "inside", oldText);
        const std::string problem =
            saveClientSettings(environmentOf({{"LINKCLIENT_SETTINGS", file.string()}}), settings);
        EXPECT_NE(problem.find("settings.ini"), std::string::npos) << problem;
        EXPECT_EQ(test::fileBytes(file / "inside"), oldText);
        EXPECT_EQ(filesIn(folder.path()), (std::set<std::string>{"settings.ini"}));
        EXPECT_EQ(filesIn(file), (std::set<std::string>{"inside"}));
    }
#ifndef _WIN32
    // Windows has no limit on the size of the files one process writes.
    {
        // The new text cannot be written whole.
        test::TemporaryFolder folder;
        const std::filesystem::path file = folder.path() / "settings.ini";
        test::writeBytes(file, oldText);
        std::string problem;
        {
            // Eight bytes are fewer than the host line alone needs, so the write fails partway.
            // The limit holds for the whole process, so the inner block ends it before the checks
            // run and report.
            const FileSizeLimit limit(8);
            problem = saveClientSettings(environmentOf({{"LINKCLIENT_SETTINGS", file.string()}}), settings);
        }
        EXPECT_NE(problem.find("settings.ini"), std::string::npos) << problem;
        // The old text survives a write that broke off, which rules out writing straight into the
        // existing file.
        EXPECT_EQ(test::fileBytes(file), oldText);
        EXPECT_EQ(filesIn(folder.path()), (std::set<std::string>{"settings.ini"}));
    }
#endif
}

TEST(ClientSettings, PasswordLinesAreRefusedAndNeverWritten) {
    std::vector<std::string> problems;
    const ClientSettings read = readSettingsText("account = someone\npassword = x\n", {}, problems);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("passwords are never read"), std::string::npos);
    EXPECT_EQ(read.accountName, "someone");

    // No value may carry a line of its own into the file, whatever the program was handed.
    ClientSettings smuggling = read;
    // Written out unchanged, this name would put a second line into the file. The prefix below
    // tries the same with a carriage return and a line feed.
    smuggling.accountName = "someone\npassword = x";
    ClientSettings smugglingPrefix = read;
    smugglingPrefix.linkPrefix = "https://shop.example\r\npassword = x";
    for (const ClientSettings& settings : {read, smuggling, smugglingPrefix}) {
        const std::string text = settingsText(settings);
        std::vector<std::string> readBack;
        // Only the problems matter here. As the first part of the test shows, a password line in
        // the text would be reported, so an empty list means that none was written.
        readSettingsText(text, {}, readBack);
        EXPECT_TRUE(readBack.empty()) << text;
        EXPECT_EQ(text.find("= x"), std::string::npos) << text;
    }
}

}  // namespace
}  // namespace goods::linkclient
