/*
 * Checks how client settings are read from key and value text, from a settings file and from
 * environment variables, and how they go back into a file. Tests that load or save describe their
 * environment as a map, which becomes the lookup function the code under test asks, so the real
 * environment of the machine plays no part. Values go from the defaults through the file to the
 * environment, and what cannot be used ends as a line in a list of problems. A successful save is
 * checked by loading through the same lookup again.
 */
#include "linkclient/core/client_settings.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#endif
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/encoding.h"
#include "common/file_system.h"
#include "tests/support/file_bytes.h"
#include "tests/support/folder_listing.h"
#include "tests/support/temporary_folder.h"

namespace goods::linkclient {
namespace {

using test::filesIn;

// The lookup owns the map, moved into it, so it may outlive the caller's argument. A name missing
// from the map gives no value, as an unset variable does, while a name mapped to "" counts as set
// to nothing.
EnvironmentLookup environmentOf(std::map<std::string, std::string> values) {
    return [values = std::move(values)](const char* name) -> std::optional<std::string> {
        const auto found = values.find(name);
        if (found == values.end()) return std::nullopt;
        return found->second;
    };
}

// These are also the values the other tests start from when they pass {} as the settings to read
// over.
TEST(ClientSettings, DefaultsAreThePortAndTheKuaishouPrefix) {
    const ClientSettings settings;
    EXPECT_EQ(settings.host, "");
    EXPECT_EQ(settings.port, 5488);
    EXPECT_EQ(settings.linkPrefix, "https://app.kwaixiaodian.com");
}

TEST(ClientSettings, ReadsKeyValueLinesAndReportsWhatItCannotUse) {
    std::vector<std::string> problems;
    // The lines mix both kinds of line end, spaces around key and value, a key in another case
    // ("Port") and both comment signs, so each of these has to be taken off or accepted before a
    // value is compared.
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
    // The password, the unknown key and the line without an equals sign give one problem each, in
    // the order of the text. The assertion ends the test on another count, since the indexes below
    // would otherwise reach past the end.
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_NE(problems[0].find("passwords are never read"), std::string::npos);
    // The password itself is never repeated in a message.
    for (const std::string& problem : problems) EXPECT_EQ(problem.find("secret"), std::string::npos) << problem;
    EXPECT_NE(problems[1].find("colour"), std::string::npos);
    EXPECT_NE(problems[2].find("line 8"), std::string::npos);
}

// Each bad line is read over settings whose three values all differ from the defaults. A reader
// that fell back to the default instead of keeping the value before would therefore show up, as
// would one that harmed a neighbouring setting.
TEST(ClientSettings, BadValuesKeepTheSettingBefore) {
    const struct {
        std::string line;
    } cases[] = {{"host = bad/host"}, {"host = a b"}, {"host = "},   {"host = user@evil"}, {"port = 0"},
                 {"port = 65536"},    {"port = 80x"}, {"port = -1"}, {"linkPrefix ="}};
    for (const auto& c : cases) {
        std::vector<std::string> problems;
        // The text is a single line without a line end, so this also covers a last line that is
        // not closed.
        const ClientSettings settings = readSettingsText(c.line, {"kept.example", 1234, "https://kept"}, problems);
        EXPECT_EQ(settings.host, "kept.example") << c.line;
        EXPECT_EQ(settings.port, 1234) << c.line;
        EXPECT_EQ(settings.linkPrefix, "https://kept") << c.line;
        EXPECT_EQ(problems.size(), 1u) << c.line;
    }
}

TEST(ClientSettings, HostsAndPorts) {
    // An IPv6 address is accepted in square brackets, which keep its colons apart from the one
    // before a port.
    for (const char* host : {"localhost", "svc.example.com", "10.0.0.5", "[::1]", "[fe80::1]", "my-host"}) {
        EXPECT_TRUE(isValidHost(host)) << host;
    }
    // A host must be a bare name: whatever would begin a path, a port, a query or a fragment in a
    // URL is refused, and so are empty or unclosed brackets, a leading hyphen, a space and bytes
    // beyond ASCII.
    for (const char* host : {"", "a/b", "a:80", "a?b", "a#b", "[]", "[::1", "-a", "a b", "\xD6\xD0"}) {
        EXPECT_FALSE(isValidHost(host)) << host;
    }
    EXPECT_EQ(parsePort("1"), 1);
    EXPECT_EQ(parsePort("65535"), 65535);
    // The accepted range is 1 to 65535. The text must be digits alone, so a plus sign or a space
    // inside is refused even where the digits around it would make a good port.
    for (const char* port : {"", "0", "65536", "123456", "+80", "8 0"})
        EXPECT_EQ(parsePort(port), std::nullopt) << port;
}

TEST(ClientSettings, FileThenEnvironment) {
    test::TemporaryFolder folder;
    // The file gets the folder and name that the default lookup adds to the configuration folder,
    // so the first load finds it without being told its path, and the second names the same file
    // outright.
    const std::filesystem::path file = folder.path() / "linkclient" / "settings.ini";
    std::filesystem::create_directories(file.parent_path());
    test::writeBytes(file, "host = from.file\nport = 7000\n");

    // One problems object goes through all five loads below, so the counts near the end include
    // what earlier loads left in it.
    SettingsProblems problems;
    // The default place: under XDG_CONFIG_HOME, or the roaming application data on Windows.
#ifdef _WIN32
    const char* const configurationHome = "APPDATA";
#else
    const char* const configurationHome = "XDG_CONFIG_HOME";
#endif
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
    // No LINKCLIENT_PORT is set, so the port from the file stays while the host beside it is
    // replaced: the environment works on each setting by itself.
    EXPECT_EQ(settings.port, 7000);
    EXPECT_EQ(settings.linkPrefix, "https://other.example");
    EXPECT_TRUE(problems.lines.empty());

    // A missing default file is no problem; a missing named one is.
    settings = loadClientSettings(environmentOf({{"HOME", (folder.path() / "nobody").string()}}), problems);
    EXPECT_EQ(settings.host, "");
    EXPECT_TRUE(problems.lines.empty());
    EXPECT_FALSE(problems.fileRefused);
    loadClientSettings(environmentOf({{"LINKCLIENT_SETTINGS", (folder.path() / "missing.ini").string()}}), problems);
    EXPECT_EQ(problems.lines.size(), 1u);
    EXPECT_TRUE(problems.fileRefused);
    loadClientSettings(environmentOf({{"LINKCLIENT_PORT", "x"}}), problems);
    // The line about the missing file is still there, and the port that is no number adds the
    // second one.
    EXPECT_EQ(problems.lines.size(), 2u);
}

// A problem line shows nothing a terminal acts on and stays one short line.
void expectOneShortPlainLine(const std::string& line) {
    // The limit counts bytes, so escapes such as \x1b weigh four each.
    EXPECT_LE(line.size(), 500u) << line;
    for (const char c : line) {
        // Where char is signed, a byte from 0x80 on is negative and would count as below 0x20
        // without this cast. Such bytes are allowed here, since a message may hold text beyond
        // ASCII.
        const auto byte = static_cast<unsigned char>(c);
        EXPECT_FALSE(byte < 0x20 || byte == 0x7F) << "byte " << int(byte) << " in: " << line;
    }
}

TEST(ClientSettingsFile, OnlyARegularFileOfAtMostAMegabyteIsRead) {
    test::TemporaryFolder folder;
    const std::filesystem::path atLimit = folder.path() / "at-limit.ini";
    std::string text = "host = file.example\nport = 7000\n# ";
    // The fill lengthens the comment begun by "# ", so the file still holds just two settings. One
    // byte is left for the line end added below, which brings the file to exactly the limit.
    text.resize(kLargestSettingsFileBytes - 1, 'x');
    test::writeBytes(atLimit, text + "\n");
    // One byte past the limit, and all but its first line a hole in the file: it costs nothing.
    const std::filesystem::path pastLimit = folder.path() / "past-limit.ini";
    test::writeBytes(pastLimit, "host = file.example\n");
    // The limit is 1048576 bytes, so the file gets 1048577, the number its problem line must
    // state.
    std::filesystem::resize_file(pastLimit, kLargestSettingsFileBytes + 1);
    const std::filesystem::path folderNamed = folder.path() / "settings.ini";
    std::filesystem::create_directories(folderNamed);

    const struct {
        const char* what;
        std::filesystem::path path;
        std::string said;  // in the one problem line; "" when the file is read
    } cases[] = {
        {"a file of exactly the limit", atLimit, ""},
        {"a file one byte past the limit", pastLimit, "larger than 1 MB (1048577 bytes)"},
        {"a folder", folderNamed, "is a folder"},
        {"a named file that is not there", folder.path() / "missing.ini", "is not there"},
#ifndef _WIN32  // neither FIFOs nor /dev/zero there
        {"a FIFO, which no one writes", folder.path() / "fifo.ini", "is a FIFO"},
        {"a device without end", "/dev/zero", "is a device"},
#endif
    };
#ifndef _WIN32
    // The table above holds only the path, so the FIFO must be made before the loop reaches it.
    // Opening a FIFO to read normally waits for a writer, and none comes here: a loader that
    // simply opened it would hang the test.
    ASSERT_EQ(mkfifo((folder.path() / "fifo.ini").c_str(), 0600), 0);
#endif
    for (const auto& c : cases) {
        SettingsProblems problems;
        const ClientSettings settings = loadClientSettings(
            environmentOf({{"LINKCLIENT_SETTINGS", c.path.string()}, {"LINKCLIENT_LINK_PREFIX", "https://env"}}),
            problems);
        // A refused file does not end the load: the environment is still applied, which this value
        // shows in every case.
        EXPECT_EQ(settings.linkPrefix, "https://env") << c.what;
        if (c.said.empty()) {
            EXPECT_EQ(settings.host, "file.example") << c.what;
            EXPECT_EQ(settings.port, 7000) << c.what;
            EXPECT_TRUE(problems.lines.empty()) << c.what;
            EXPECT_FALSE(problems.fileRefused) << c.what;
            continue;
        }
        // Nothing of the file: the defaults, with the environment over them.
        EXPECT_EQ(settings.host, "") << c.what;
        // Three of the refused paths have no settings in them, but the file past the limit begins
        // with a good host line. The defaults show that a file too large is dropped whole, not
        // read up to the limit.
        EXPECT_EQ(settings.port, kServicePort) << c.what;
        EXPECT_TRUE(problems.fileRefused) << c.what;
        // A refused file and a refused port are reported apart: no port was read here, so none was
        // refused.
        EXPECT_FALSE(problems.portRefused) << c.what;
        ASSERT_EQ(problems.lines.size(), 1u) << c.what;
        EXPECT_NE(problems.lines[0].find(c.said), std::string::npos) << c.what << ": " << problems.lines[0];
        // The path must appear in the program's local encoding, as the rest of the message does.
        EXPECT_NE(problems.lines[0].find(pathToLocal(c.path)), std::string::npos)
            << c.what << ": " << problems.lines[0];
        expectOneShortPlainLine(problems.lines[0]);
    }
}

TEST(ClientSettingsFile, BinaryBytesAreReportedEscapedAndCutShort) {
    test::TemporaryFolder folder;
    const std::filesystem::path file = folder.path() / "settings.ini";
    test::writeBytes(file, std::string("host = ok.example\n"
                                       "\x1b]0;owned\x07 = 1\n"
                                       "\x9b\x31\x41 = \x07\n"
                                       "no equals \x1b[2J\n") +
                               "port = \x1b[2J\x7f\n" + std::string(100000, 'k') + " = v\n" +
                               "host = " + std::string(5000, '\x01') + "\n");
    SettingsProblems problems;
    const ClientSettings settings =
        loadClientSettings(environmentOf({{"LINKCLIENT_SETTINGS", file.string()}}), problems);
    // The last line sets the host again to 5000 control bytes. It is refused, and the good value
    // from the first line stays.
    EXPECT_EQ(settings.host, "ok.example");
    EXPECT_EQ(settings.port, kServicePort);
    EXPECT_TRUE(problems.portRefused);
    EXPECT_FALSE(problems.fileRefused);
    ASSERT_EQ(problems.lines.size(), 6u);
    for (const std::string& line : problems.lines) expectOneShortPlainLine(line);
    EXPECT_NE(problems.lines[0].find("\"\\x1b]0;owned\\x07\""), std::string::npos) << problems.lines[0];
    EXPECT_NE(problems.lines[3].find("\"\\x1b[2J\\x7f\" is not a port"), std::string::npos) << problems.lines[3];
    // The key is cut for display, but the length given is that of the whole key.
    EXPECT_NE(problems.lines[4].find("(100000 bytes, cut short)"), std::string::npos) << problems.lines[4];
}

TEST(ClientSettingsFile, ABadPortLineIsRefusedUnlessTheEnvironmentReplacesIt) {
    test::TemporaryFolder folder;
    const std::filesystem::path file = folder.path() / "settings.ini";
    test::writeBytes(file, "host = file.example\nport = 80x\n");
    const struct {
        const char* what;
        // No value means the variable is not set at all, which differs from one set to a bad port.
        std::optional<std::string> environmentPort;
        int port;
        bool refused;
    } cases[] = {
        {"the file's port alone", std::nullopt, kServicePort, true},
        {"a good LINKCLIENT_PORT over it", "6000", 6000, false},
        {"a bad LINKCLIENT_PORT over it", "0", kServicePort, true},
    };
    for (const auto& c : cases) {
        std::map<std::string, std::string> environment{{"LINKCLIENT_SETTINGS", file.string()}};
        // The variable enters the map only when the case has one, since an empty entry would count
        // as set.
        if (c.environmentPort) environment["LINKCLIENT_PORT"] = *c.environmentPort;
        SettingsProblems problems;
        const ClientSettings settings = loadClientSettings(environmentOf(environment), problems);
        EXPECT_EQ(settings.host, "file.example") << c.what;
        EXPECT_EQ(settings.port, c.port) << c.what;
        // The flag speaks of the port in the end, not of the line in the file: 6000 from the
        // environment clears it, while "0" is refused as "80x" was and leaves the default port
        // with the flag set.
        EXPECT_EQ(problems.portRefused, c.refused) << c.what;
        EXPECT_FALSE(problems.fileRefused) << c.what;
    }
}

// Compares field by field, so a failure names the setting that differs. A setting added to
// ClientSettings has to be added here as well, or the round trips below will not notice its loss.
void expectSameSettings(const ClientSettings& read, const ClientSettings& expected, const std::string& what) {
    EXPECT_EQ(read.host, expected.host) << what;
    EXPECT_EQ(read.port, expected.port) << what;
    EXPECT_EQ(read.linkPrefix, expected.linkPrefix) << what;
    EXPECT_EQ(read.accountName, expected.accountName) << what;
}

TEST(SettingsText, ReadsBackToTheSameValues) {
    // The values are host, port, link prefix and account name, in that order. The prefix ending in
    // "?b=c=d" shows that only the first equals sign of a line splits it, and the last account
    // name that # and ; inside a value begin no comment.
    const ClientSettings cases[] = {
        {"svc.example", 6001, utf8ToLocal("https://店铺.example/商品"), utf8ToLocal("店铺 张三")},
        {"[::1]", 5488, std::string(kDefaultLinkPrefix), ""},
        {"10.0.0.5", 65535, "https://m.example.com/a?b=c=d", utf8ToLocal("李四")},
        {"", 1, "https://x", "name = with # and ; inside"},
    };
    for (const ClientSettings& settings : cases) {
        std::vector<std::string> problems;
        const std::string text = settingsText(settings);
        // The text is read over the defaults, so a setting left out of it still matches if it
        // holds its default. The case with the empty host depends on that, because a "host =" line
        // with nothing after it would be reported as a problem.
        expectSameSettings(readSettingsText(text, {}, problems), settings, text);
        EXPECT_TRUE(problems.empty()) << text;
        // The file is UTF-8, whatever the program holds inside.
        EXPECT_TRUE(isValidUtf8(text)) << text;
    }
}

TEST(SaveClientSettings, WritesTheNamedFileWholeAndLeavesNoTemporaryFile) {
    test::TemporaryFolder folder;
    // Neither "made" nor "for it" exists yet, so the save has to create both levels of folders
    // itself.
    const std::filesystem::path file = folder.path() / "made" / "for it" / "settings.ini";
    const EnvironmentLookup environment = environmentOf({{"LINKCLIENT_SETTINGS", file.string()}});
    const ClientSettings first{"first.example", 6001, utf8ToLocal("https://店铺.example"), utf8ToLocal("店铺 张三")};
    const ClientSettings second{"second.example", 7002, "https://short", ""};

    for (const ClientSettings& settings : {first, second}) {
        // An empty text means the save succeeded; otherwise it is the problem to show. Loading
        // after a failed save would say nothing, so the test ends here.
        ASSERT_EQ(saveClientSettings(environment, settings), "") << settings.host;
        SettingsProblems problems;
        // The second save leaves nothing of the first behind: its account line is gone too.
        expectSameSettings(loadClientSettings(environment, problems), settings, settings.host);
        EXPECT_TRUE(problems.lines.empty()) << settings.host;
        // The whole listing is compared, so a file of any other name left beside the settings
        // would fail the test.
        EXPECT_EQ(filesIn(file.parent_path()), (std::set<std::string>{"settings.ini"})) << settings.host;
    }
}

#ifndef _WIN32
// Files this process writes may grow to at most the given size while it lives: a write past it fails
// for every user, root as well, as on a full disk.
class FileSizeLimit {
public:
    // The limit in force is read first, so that the destructor can restore it. Only the soft limit
    // is lowered: a process without privileges may raise that again up to the hard limit, but
    // could not undo a lowered hard one.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &before_);
        const rlimit limited{bytes, before_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limited);
        // The write is to fail, not to end the test program.
        signalBefore_ = std::signal(SIGXFSZ, SIG_IGN);
    }
    // The limit goes back before the signal handler does. The other way round, a write between the
    // two steps could still pass the limit and meet the default action of SIGXFSZ, which ends the
    // process.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, signalBefore_);
    }
    // A copy would restore the same state a second time, perhaps while another limit is in force.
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
        // With an empty environment there is neither a named file nor a folder to derive the
        // default place from.
        const std::string problem = saveClientSettings(environmentOf({}), settings);
        EXPECT_NE(problem.find(placeVariable), std::string::npos) << problem;
        EXPECT_NE(problem.find("LINKCLIENT_SETTINGS"), std::string::npos) << problem;
    }

    {
        // The folder cannot be made: a file stands where it should be.
        test::TemporaryFolder folder;
        test::writeBytes(folder.path() / "blocker", oldText);
        // The path goes through "blocker", which is a file, so the folder for the settings can
        // neither be found nor made.
        const std::filesystem::path file = folder.path() / "blocker" / "settings.ini";
        EXPECT_NE(saveClientSettings(environmentOf({{"LINKCLIENT_SETTINGS", file.string()}}), settings), "");
        EXPECT_EQ(test::fileBytes(folder.path() / "blocker"), oldText);
        EXPECT_EQ(filesIn(folder.path()), (std::set<std::string>{"blocker"}));
    }
    {
        // The new text has no place to go: a folder with something in it holds the file's name.
        // It stays as it is, and no temporary file is left beside it.
        test::TemporaryFolder folder;
        const std::filesystem::path file = folder.path() / "settings.ini";
        std::filesystem::create_directories(file);
        // The entry inside keeps the folder from being empty, so it cannot simply be removed to
        // make room for the file.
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
            // Eight bytes are fewer than the host line alone needs. The limit ends with this
            // block, before the checks, while the problem text is declared outside and outlives
            // it.
            const FileSizeLimit limit(8);
            problem = saveClientSettings(environmentOf({{"LINKCLIENT_SETTINGS", file.string()}}), settings);
        }
        EXPECT_NE(problem.find("settings.ini"), std::string::npos) << problem;
        // The old text is complete, which writing over the file in place could not achieve: the
        // first bytes would be gone before the write failed.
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
    // The line break would turn the rest of the name into a password line of its own if it reached
    // the file unchanged.
    smuggling.accountName = "someone\npassword = x";
    ClientSettings smugglingPrefix = read;
    smugglingPrefix.linkPrefix = "https://shop.example\r\npassword = x";
    // The untouched settings go first, to show that ordinary values pass the same checks.
    for (const ClientSettings& settings : {read, smuggling, smugglingPrefix}) {
        const std::string text = settingsText(settings);
        std::vector<std::string> readBack;
        // The settings read are dropped because only the problems matter: a password line that had
        // got into the text would be reported here.
        readSettingsText(text, {}, readBack);
        EXPECT_TRUE(readBack.empty()) << text;
        EXPECT_EQ(text.find("= x"), std::string::npos) << text;
    }
}

}  // namespace
}  // namespace goods::linkclient
