// The program's one persistent setting, kept with QSettings (native format, user scope).
// The key path "SOFTWARE\<organisation>\<application>" names the QSettings scope, so
// "SOFTWARE\Orvane\Tallowin" is organisation "Orvane", application "Tallowin"; on Windows
// that is exactly HKEY_CURRENT_USER\Software\Orvane\Tallowin.
#pragma once

#include <QString>
#include <optional>
#include <string>

namespace tallowin {

enum class RootKey { CurrentUser };

inline const QString SettingsKey = QStringLiteral("SOFTWARE\\Orvane\\Tallowin");
inline const QString DefaultCalendarValue = QStringLiteral("DefaultCalendar");

bool SettingExists(RootKey root, const QString& keyPath, const QString& valueName);
// The value's text; empty when the key or the value is missing.
QString ReadSetting(RootKey root, const QString& keyPath, const QString& valueName);

// Whether a setting was written; where not, the settings file and why.
struct [[nodiscard]] SettingWritten {
    bool ok = true;
    QString file; // the settings file, as QSettings names it
    QString reason; // the system's text where it gives one
    explicit operator bool() const { return ok; }
};
// Sets the value and writes the settings file at once.
SettingWritten WriteSetting(
    RootKey root, const QString& keyPath, const QString& valueName, const QString& value);

// The "DefaultCalendar" setting as Windows-1252 bytes: none when absent; a value the code
// page cannot hold reads as one that is refused (a "/"), so "Default" opens.
std::optional<std::string> ReadDefaultCalendarSetting();

} // namespace tallowin
