#include "linkclient/core/client_settings.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <utility>

#include "common/encoding.h"
#include "common/file_system.h"
#include "common/gbk.h"
#include "common/text.h"

namespace goods::linkclient {
namespace {

bool isHostNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// The dot is allowed for IPv6 addresses that end in an IPv4 part, such as ::ffff:10.0.0.5.
bool isHexOrColon(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.';
}

// The longest key or value a problem line quotes: enough to recognise it, never a screenful.
constexpr std::size_t kQuotedBytes = 80;

// A key, value or path as a problem line shows it (GBK): in quotes, control characters as "\xHH",
// cut short after kQuotedBytes (never inside a double-byte character), so one line stays one line.
std::string shownValue(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string shown = "\"";
    std::size_t i = 0;
    while (i < text.size() && i < kQuotedBytes) {
        const std::size_t length = gbk::characterLength(text, i);
        const auto byte = static_cast<unsigned char>(text[i]);
        if (length == 1 && (byte < 0x20 || byte == 0x7F)) {
            shown += "\\x";
            shown += kHex[byte >> 4];
            shown += kHex[byte & 0xF];
        } else {
            shown.append(text.substr(i, length));
        }
        i += length;
    }
    shown += "\"";
    if (i < text.size()) shown += " (" + std::to_string(text.size()) + " bytes, cut short)";
    return shown;
}

void applyHost(std::string_view value, ClientSettings& settings, std::vector<std::string>& problems,
               std::string_view source) {
    if (isValidHost(value)) {
        settings.host = std::string(value);
    } else {
        problems.push_back(std::string(source) + ": " + shownValue(value) + " is not a host name or address");
    }
}

bool applyPort(std::string_view value, ClientSettings& settings, std::vector<std::string>& problems,
               std::string_view source) {
    if (const std::optional<int> port = parsePort(value)) {
        settings.port = *port;
        return true;
    }
    problems.push_back(std::string(source) + ": " + shownValue(value) + " is not a port (1 to 65535)");
    return false;
}

void applyLinkPrefix(std::string_view value, ClientSettings& settings, std::vector<std::string>& problems,
                     std::string_view source) {
    // An empty prefix would make every line a link.
    if (value.empty()) {
        problems.push_back(std::string(source) + ": the link prefix must not be empty");
    } else {
        settings.linkPrefix = std::string(value);
    }
}

// readSettingsText, also telling whether a "port =" line held no port.
ClientSettings readSettingsLines(std::string_view text, ClientSettings settings, std::vector<std::string>& problems,
                                 bool& portRefused) {
    const std::string program = decodeTextFile(text);
    std::size_t lineNumber = 0;
    for (const std::string& rawLine : splitText(replaceAll(program, "\r\n", "\n", true), "\n")) {
        ++lineNumber;
        const std::string_view line = trimmedText(rawLine);
        if (line.empty() || line.front() == '#' || line.front() == ';') continue;
        const std::string where = "settings line " + std::to_string(lineNumber);
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            problems.push_back(where + ": expected key = value");
            continue;
        }
        const std::string key = lowerAscii(trimmedText(line.substr(0, equals)));
        const std::string_view value = trimmedText(line.substr(equals + 1));
        if (key == "host") {
            applyHost(value, settings, problems, where);
        } else if (key == "port") {
            if (!applyPort(value, settings, problems, where)) portRefused = true;
        } else if (key == "linkprefix") {
            applyLinkPrefix(value, settings, problems, where);
        } else if (key == "account") {
            settings.accountName = std::string(value);
        } else if (key.find("password") != std::string::npos) {
            problems.push_back(where + ": passwords are never read from the settings file; remove this line");
        } else {
            problems.push_back(where + ": unknown setting " + shownValue(key));
        }
    }
    return settings;
}

// What stands at a path that is no regular file, for the problem line.
std::string kindOfFile(const std::filesystem::path& path) {
    std::error_code error;
    switch (std::filesystem::status(path, error).type()) {
        case std::filesystem::file_type::directory:
            return "a folder";
        case std::filesystem::file_type::fifo:
            return "a FIFO";
        case std::filesystem::file_type::character:
        case std::filesystem::file_type::block:
            return "a device";
        case std::filesystem::file_type::socket:
            return "a socket";
        default:
            return "no regular file";
    }
}

// Reads the settings file over the settings when it is one that can be read; anything else is
// one problem line and leaves the settings as they were.
void readSettingsFile(const std::filesystem::path& path, bool named, ClientSettings& settings,
                      SettingsProblems& problems) {
    const std::string shownPath = shownValue(pathToLocal(path));
    const FileRead read = readRegularFile(path, kLargestSettingsFileBytes);
    switch (read.result) {
        case FileRead::Result::Read:
            settings = readSettingsLines(read.bytes, settings, problems.lines, problems.portRefused);
            return;
        case FileRead::Result::Missing:
            // A file named on purpose must be there; the default one may be missing.
            if (!named) return;
            problems.lines.push_back("the settings file named by LINKCLIENT_SETTINGS, " + shownPath + ", is not there");
            break;
        case FileRead::Result::NoRegularFile:
            problems.lines.push_back("the settings file " + shownPath + " is " + kindOfFile(path) +
                                     ", not a file of settings; it was not read");
            break;
        case FileRead::Result::TooLarge:
            problems.lines.push_back("the settings file " + shownPath + " is larger than " +
                                     std::to_string(kLargestSettingsFileBytes / (1024 * 1024)) + " MB (" +
                                     std::to_string(read.size) + " bytes); it was not read");
            break;
        case FileRead::Result::Unreadable:
            problems.lines.push_back("cannot read the settings file " + shownPath);
            break;
    }
    problems.fileRefused = true;
}

}  // namespace

bool isValidHost(std::string_view host) {
    // Square brackets mark an IPv6 address: for "[::1]" the inner "::1" is checked, and "[]" fails
    // because nothing is left inside.
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        const std::string_view address = host.substr(1, host.size() - 2);
        return !address.empty() && std::all_of(address.begin(), address.end(), isHexOrColon);
    }
    // A colon is accepted only inside brackets, so "name:80" is refused and the port has to be
    // given as a setting of its own.
    return !host.empty() && host.size() <= 253 && host.front() != '-' && host.front() != '.' &&
           std::all_of(host.begin(), host.end(), isHostNameCharacter);
}

std::optional<int> parsePort(std::string_view text) {
    // Five digits at most keep the sum below 100000, so it cannot overflow. Leading zeros count
    // towards that length: "00080" gives 80, "000080" is refused.
    if (text.empty() || text.size() > 5) return std::nullopt;
    int port = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        port = port * 10 + (c - '0');
    }
    if (port < 1 || port > 65535) return std::nullopt;
    return port;
}

ClientSettings readSettingsText(std::string_view text, ClientSettings settings, std::vector<std::string>& problems) {
    bool portRefused = false;
    return readSettingsLines(text, std::move(settings), problems, portRefused);
}

std::optional<std::filesystem::path> settingsFilePath(const EnvironmentLookup& environment) {
    if (std::optional<std::string> path = environment("LINKCLIENT_SETTINGS"); path && !path->empty()) {
        return pathFromUtf8(*path);
    }
#ifdef _WIN32
    const std::optional<std::string> base = environment("APPDATA");
    if (!base || base->empty()) return std::nullopt;
    const std::filesystem::path folder = pathFromUtf8(*base);
    if (folder.empty()) return std::nullopt;  // no UTF-8 the system could take
    return folder / "linkclient" / "settings.ini";
#else
    std::optional<std::string> base = environment("XDG_CONFIG_HOME");
    std::filesystem::path folder;
    if (base && !base->empty()) {
        folder = std::filesystem::path(*base);
    } else {
        const std::optional<std::string> home = environment("HOME");
        if (!home || home->empty()) return std::nullopt;
        folder = std::filesystem::path(*home) / ".config";
    }
    return folder / "linkclient" / "settings.ini";
#endif
}

std::string settingsText(const ClientSettings& settings) {
    std::string text = "# linkclient settings: the parsing service and the links it takes. No password is kept here.\n";
    // A value with a line break would end its line early, and its rest would be read as a line of
    // its own (a password line, say): such a value is left out like an empty one.
    const auto addLine = [&text](std::string_view key, std::string_view value) {
        if (value.empty() || value.find_first_of("\r\n") != std::string_view::npos) return;
        text += std::string(key) + " = " + std::string(value) + "\n";
    };
    addLine("host", settings.host);
    addLine("port", std::to_string(settings.port));
    // The link prefix and the account name are held in GBK, so they are converted for the UTF-8
    // file.
    addLine("linkPrefix", localToUtf8(settings.linkPrefix));
    addLine("account", localToUtf8(settings.accountName));
    return text;
}

std::string saveClientSettings(const EnvironmentLookup& environment, const ClientSettings& settings) {
    const std::optional<std::filesystem::path> path = settingsFilePath(environment);
#ifdef _WIN32
    if (!path) return "no place for the settings file (set APPDATA or LINKCLIENT_SETTINGS)";
#else
    if (!path) return "no place for the settings file (set HOME or LINKCLIENT_SETTINGS)";
#endif
    std::error_code error;
    // A bare file name has no folder to make. The error is not looked at here, because a folder
    // that could not be made shows up as a failed write in the next step.
    if (path->has_parent_path()) std::filesystem::create_directories(path->parent_path(), error);
    if (!writeFileReplacing(*path, settingsText(settings))) return "cannot write " + pathToLocal(*path);
    return {};
}

ClientSettings loadClientSettings(const EnvironmentLookup& environment, SettingsProblems& problems) {
    ClientSettings settings;
    try {
        if (const std::optional<std::filesystem::path> path = settingsFilePath(environment)) {
            const std::optional<std::string> named = environment("LINKCLIENT_SETTINGS");
            readSettingsFile(*path, named && !named->empty(), settings, problems);
        }
    } catch (const std::exception&) {  // memory for a file of at most a megabyte ran out
        settings = ClientSettings{};
        problems.lines.push_back("cannot read the settings file");
        problems.fileRefused = true;
    }
    // The environment's values are UTF-8; the problem lines are program text.
    if (const std::optional<std::string> host = environment("LINKCLIENT_HOST")) {
        applyHost(utf8ToLocal(*host), settings, problems.lines, "LINKCLIENT_HOST");
    }
    if (const std::optional<std::string> port = environment("LINKCLIENT_PORT")) {
        // Set, it replaces the file's port, good or bad.
        problems.portRefused = !applyPort(utf8ToLocal(*port), settings, problems.lines, "LINKCLIENT_PORT");
    }
    if (const std::optional<std::string> prefix = environment("LINKCLIENT_LINK_PREFIX")) {
        applyLinkPrefix(utf8ToLocal(*prefix), settings, problems.lines, "LINKCLIENT_LINK_PREFIX");
    }
    return settings;
}

}  // namespace goods::linkclient
