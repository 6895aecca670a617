/*
 * Looks up the DefaultCalendar setting directly in the configuration files, without QSettings, and
 * answers only where the text leaves no room for a different reading. ReadDefaultCalendarPlainly
 * works out the user folder, backs off if any system-wide file exists, then tries the two user
 * files in turn through ReadFile. A default-made PlainSetting means that QSettings has to decide,
 * whereas `known` without a value means that the setting is absent. Any doubt must therefore end
 * in the former.
 */
#include "platform/PlainSettings.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace tallowin {

namespace {
    constexpr std::string_view Key = "DefaultCalendar";
    constexpr std::size_t MaxPlainFile = 1 << 16;

    // Takes null as well, which getenv returns for an unset variable.
    bool Absolute(const char* path)
    {
        return path && path[0] == '/';
    }

    // Whether something is at `path` (or may be: it cannot be looked at).
    bool Present(const std::string& path)
    {
        struct stat st { };
        // lstat does not follow links, so a dangling link still counts as present.
        return ::lstat(path.c_str(), &st) == 0 || errno != ENOENT;
    }

    bool PlainKey(std::string_view key)
    {
        if (key.empty())
            return false;
        for (const char c : key)
            if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                    || c == '_'))
                return false;
        return true;
    }

    // Refuses whatever could be quoting, escaping, a list or a comment, and anything outside
    // printable ASCII. A carriage return fails too, so a file with CRLF line ends is left to
    // QSettings. Inner spaces and an empty value pass.
    bool PlainValue(std::string_view value)
    {
        if (!value.empty() && (value.front() == ' ' || value.back() == ' '))
            return false;
        for (const char c : value)
            if (c < 0x20 || c > 0x7E
                || std::string_view(R"(\",;#%@=[])").find(c) != std::string_view::npos)
                return false;
        return true;
    }

    // The key's value in one file: known and none when the file is missing or lacks it.
    PlainSetting ReadFile(const std::string& path)
    {
        struct stat st { };
        if (::lstat(path.c_str(), &st) != 0)
            return { errno == ENOENT, std::nullopt };
        if (!S_ISREG(st.st_mode) || static_cast<std::size_t>(st.st_size) > MaxPlainFile)
            return {};
        std::FILE* f = std::fopen(path.c_str(), "rb");
        if (!f)
            return {};
        // The one extra byte reveals a file that grew past the limit after lstat measured it.
        std::vector<char> bytes(MaxPlainFile + 1);
        const std::size_t size = std::fread(bytes.data(), 1, bytes.size(), f);
        const bool failed = std::ferror(f) != 0;
        std::fclose(f);
        if (failed || size > MaxPlainFile)
            return {};

        PlainSetting found { true, std::nullopt };
        std::string_view rest(bytes.data(), size);
        while (!rest.empty()) {
            const std::size_t end = rest.find('\n');
            const std::string_view line = rest.substr(0, end);
            rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
            if (line.empty() || line == "[General]")
                continue;
            const std::size_t equals = line.find('=');
            // Another section's header ends up here as well, so a key below it is never taken for
            // one of [General].
            if (equals == std::string_view::npos)
                return {};
            const std::string_view key = line.substr(0, equals);
            const std::string_view value = line.substr(equals + 1);
            if (!PlainKey(key) || !PlainValue(value))
                return {};
            bool sameLetters = key.size() == Key.size();
            // Setting bit 0x20 folds letter case: 'D' (0x44) and 'd' (0x64) both give 0x64.
            for (std::size_t i = 0; sameLetters && i < key.size(); ++i)
                sameLetters = (key[i] | 0x20) == (Key[i] | 0x20);
            if (!sameLetters)
                continue;
            if (key != Key || found.value)
                return {}; // another letter case, or the key twice
            found.value = std::string(value);
        }
        return found;
    }
} // namespace

PlainSetting ReadDefaultCalendarPlainly()
{
    // QSettings' user folder and its system folders (a superset of them: any file there at all
    // leaves the answer to QSettings).
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    std::string user;
    // An empty variable counts as unset; a relative one is left to QSettings.
    if (configHome && *configHome) {
        if (!Absolute(configHome))
            return {};
        user = configHome;
    } else {
        const char* home = std::getenv("HOME");
        if (!Absolute(home))
            return {};
        user = std::string(home) + "/.config";
    }
    std::vector<std::string> system { "/etc/xdg" };
    if (const char* dirs = std::getenv("XDG_CONFIG_DIRS")) {
        for (std::string_view rest = dirs; !rest.empty();) {
            const std::size_t colon = rest.find(':');
            // Empty entries are skipped: "/a::/b" adds /a and /b.
            if (const std::string_view dir = rest.substr(0, colon); !dir.empty())
                system.emplace_back(dir);
            rest.remove_prefix(colon == std::string_view::npos ? rest.size() : colon + 1);
        }
    }
    for (const std::string& dir : system)
        if (Present(dir + "/Orvane/Tallowin.conf") || Present(dir + "/Orvane.conf"))
            return {};
    // The application's file before the organisation's.
    for (const char* file : { "/Orvane/Tallowin.conf", "/Orvane.conf" }) {
        PlainSetting setting = ReadFile(user + file);
        // Stops at a file that could not be read plainly, since it may hold a value that outranks
        // the next file's. An empty value also stops the search, because the optional is set.
        if (!setting.known || setting.value)
            return setting;
    }
    return { true, std::nullopt };
}

} // namespace tallowin
