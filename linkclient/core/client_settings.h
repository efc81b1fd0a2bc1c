// The link client's configuration: the service host and port, and the link prefix that marks a
// pasted line as a goods link. Nothing else is configurable; in particular no account password is
// ever read from or written to a settings file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "linkclient/service/service_client.h"

namespace goods::linkclient {

inline constexpr std::string_view kDefaultLinkPrefix = "https://app.kwaixiaodian.com";

struct ClientSettings {
    std::string host{};  // no default: the service is whatever the user names
    int port = kServicePort;
    std::string linkPrefix{kDefaultLinkPrefix};  // GBK
    std::string accountName{};  // GBK; the name the sign-in remembers (never a password)
};

// Reads an environment variable; none when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;

// The largest settings file that is read: a settings file is a few lines, and anything larger
// (a log named by mistake, a device that never ends) is refused before it is read.
inline constexpr std::uintmax_t kLargestSettingsFileBytes = std::uintmax_t{1} << 20;

// Applies the "key = value" lines of a settings file (keys "host", "port", "linkPrefix",
// "account"; "#" or ";" start a comment line) over the given settings. Problems (unknown keys, bad values, a
// password line) are described in the list and leave the setting as it was. Each problem is one
// line of GBK text: control characters are shown as "\xHH" and a long key or value is cut short,
// so a settings file full of binary bytes cannot act on the terminal it is reported to.
ClientSettings readSettingsText(std::string_view text, ClientSettings settings, std::vector<std::string>& problems);

// What loading the settings found wrong: the lines to show (as readSettingsText writes them), and
// the two faults a command does not go on with.
struct SettingsProblems {
    std::vector<std::string> lines{};
    // The settings file is there (or named by LINKCLIENT_SETTINGS) but is no regular file of at most
    // kLargestSettingsFileBytes that can be read: a folder, a device, a FIFO, a huge or unreadable
    // file. Its settings were left out.
    bool fileRefused = false;
    // The port in effect is no port: LINKCLIENT_PORT when it is set, else a "port =" line of the file.
    // The port stays the one before (the default 5488).
    bool portRefused = false;
};

// Where the settings file lives: LINKCLIENT_SETTINGS when set, else "linkclient/settings.ini" in
// the user's configuration folder (XDG_CONFIG_HOME or ~/.config; APPDATA on Windows).
std::optional<std::filesystem::path> settingsFilePath(const EnvironmentLookup& environment);

// The settings file (when there is one), then LINKCLIENT_HOST, LINKCLIENT_PORT and
// LINKCLIENT_LINK_PREFIX over it. Whatever the settings path names, nothing throws: a refused file
// is one problem line, and the settings go on without it.
ClientSettings loadClientSettings(const EnvironmentLookup& environment, SettingsProblems& problems);

// The settings as the lines of a settings file (UTF-8), which readSettingsText reads back to the
// same values; empty values, and values holding a line break, are left out.
std::string settingsText(const ClientSettings& settings);

// Writes the settings file (its folder made when missing) through a temporary file and a rename,
// so a failed write leaves the old file whole. Returns "" or what went wrong.
std::string saveClientSettings(const EnvironmentLookup& environment, const ClientSettings& settings);

// Checks a host name or address for a URL ("name.example", "10.0.0.5", "[::1]").
bool isValidHost(std::string_view host);
// A port number from text: 1 to 65535, digits only.
std::optional<int> parsePort(std::string_view text);

}  // namespace goods::linkclient
