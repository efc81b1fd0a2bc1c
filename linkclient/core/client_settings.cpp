/*
 * Loads, checks and saves the client's settings. loadClientSettings starts from the defaults, lays
 * the settings file over them and then the environment variables, so a later source wins over an
 * earlier one. File and environment share the apply helpers, which either store a value or add a
 * line to problems and keep the earlier value. Loading and saving both take their path from
 * settingsFilePath, so they meet at the same file as long as the environment is unchanged.
 */
#include "linkclient/core/client_settings.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "common/encoding.h"
#include "common/file_system.h"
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

void applyHost(std::string_view value, ClientSettings& settings, std::vector<std::string>& problems,
               std::string_view source) {
    if (isValidHost(value)) {
        settings.host = std::string(value);
    } else {
        problems.push_back(std::string(source) + ": \"" + std::string(value) + "\" is not a host name or address");
    }
}

void applyPort(std::string_view value, ClientSettings& settings, std::vector<std::string>& problems,
               std::string_view source) {
    if (const std::optional<int> port = parsePort(value)) {
        settings.port = *port;
    } else {
        problems.push_back(std::string(source) + ": \"" + std::string(value) + "\" is not a port (1 to 65535)");
    }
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
    const std::string program = decodeTextFile(text);
    std::size_t lineNumber = 0;
    for (const std::string& rawLine : splitText(replaceAll(program, "\r\n", "\n", true), "\n")) {
        // Counted before blank and comment lines are skipped, so the number in a problem matches
        // the line in the file.
        ++lineNumber;
        const std::string_view line = trimmedText(rawLine);
        // Comments are recognised only at the start of a line; a "#" after a value is part of that
        // value.
        if (line.empty() || line.front() == '#' || line.front() == ';') continue;
        const std::string where = "settings line " + std::to_string(lineNumber);
        // The first "=" splits the line, so a value may hold more of them: "a = b = c" has the key
        // "a" and the value "b = c".
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            problems.push_back(where + ": expected key = value");
            continue;
        }
        // Keys match in any letter case, which is why the names compared below are all lower case,
        // "linkprefix" included.
        const std::string key = lowerAscii(trimmedText(line.substr(0, equals)));
        const std::string_view value = trimmedText(line.substr(equals + 1));
        if (key == "host") {
            applyHost(value, settings, problems, where);
        } else if (key == "port") {
            applyPort(value, settings, problems, where);
        } else if (key == "linkprefix") {
            applyLinkPrefix(value, settings, problems, where);
        } else if (key == "account") {
            // Taken without a check; an empty value clears the name.
            settings.accountName = std::string(value);
        } else if (key.find("password") != std::string::npos) {
            // Catches any other key that contains the word, such as "account_password". The
            // message names the line but leaves out the value, so the password is not repeated in
            // it.
            problems.push_back(where + ": passwords are never read from the settings file; remove this line");
        } else {
            problems.push_back(where + ": unknown setting \"" + key + "\"");
        }
    }
    return settings;
}

// The result is none when no variable gives a folder: loading then skips the file, while saving
// returns a message. A variable that is set but empty counts as not set here.
std::optional<std::filesystem::path> settingsFilePath(const EnvironmentLookup& environment) {
    if (std::optional<std::string> path = environment("LINKCLIENT_SETTINGS"); path && !path->empty()) {
        // Going through u8string makes the path be read as UTF-8, whatever narrow encoding the
        // platform uses.
        return std::filesystem::path(std::u8string(path->begin(), path->end()));
    }
#ifdef _WIN32
    const std::optional<std::string> base = environment("APPDATA");
    if (!base || base->empty()) return std::nullopt;
    return std::filesystem::path(std::u8string(base->begin(), base->end())) / "linkclient" / "settings.ini";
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

ClientSettings loadClientSettings(const EnvironmentLookup& environment, std::vector<std::string>& problems) {
    ClientSettings settings;
    if (const std::optional<std::filesystem::path> path = settingsFilePath(environment)) {
        // Binary mode hands over the bytes unchanged; readSettingsText turns CR LF line ends into
        // LF itself.
        std::ifstream file(*path, std::ios::binary);
        if (file) {
            const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            settings = readSettingsText(text, settings, problems);
        } else if (environment("LINKCLIENT_SETTINGS")) {
            // A file named on purpose must be there; the default one may be missing.
            problems.push_back("cannot read the settings file named by LINKCLIENT_SETTINGS");
        }
    }
    // A variable that is set but empty is still applied, so an empty host is reported as a problem
    // and the file's host stays.
    if (const std::optional<std::string> host = environment("LINKCLIENT_HOST")) {
        applyHost(*host, settings, problems, "LINKCLIENT_HOST");
    }
    if (const std::optional<std::string> port = environment("LINKCLIENT_PORT")) {
        applyPort(*port, settings, problems, "LINKCLIENT_PORT");
    }
    if (const std::optional<std::string> prefix = environment("LINKCLIENT_LINK_PREFIX")) {
        // The variable is UTF-8 while the prefix is held in GBK, the encoding pasted lines are
        // compared in.
        applyLinkPrefix(utf8ToLocal(*prefix), settings, problems, "LINKCLIENT_LINK_PREFIX");
    }
    return settings;
}

}  // namespace goods::linkclient
