// The program's settings, kept with QSettings (native format, user scope): the calendar that
// opens at start, and how the main window was left (its size, the week's first day).
// The key path "SOFTWARE\<organisation>\<application>" names the QSettings scope, so
// "SOFTWARE\Orvane\Tallowin" is organisation "Orvane", application "Tallowin"; on Windows
// that is exactly HKEY_CURRENT_USER\Software\Orvane\Tallowin.
#pragma once

#include <QSize>
#include <QString>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tallowin {

enum class RootKey { CurrentUser };

inline const QString SettingsKey = QStringLiteral("SOFTWARE\\Orvane\\Tallowin");
inline const QString DefaultCalendarValue = QStringLiteral("DefaultCalendar");
inline const QString WindowWidthValue = QStringLiteral("WindowWidth");
inline const QString WindowHeightValue = QStringLiteral("WindowHeight");
inline const QString WindowMaximisedValue = QStringLiteral("WindowMaximised");
inline const QString WeekStartsOnMondayValue = QStringLiteral("WeekStartsOnMonday");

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
// Sets the values (name, value) and writes the settings file once.
SettingWritten WriteSettings(
    RootKey root, const QString& keyPath, const std::vector<std::pair<QString, QString>>& values);

// The "DefaultCalendar" setting as Windows-1252 bytes: none when absent; a value the code
// page cannot hold reads as one that is refused (a "/"), so "Default" opens.
std::optional<std::string> ReadDefaultCalendarSetting();

// The main window's size as it was left (its size before it was maximised, if it was).
struct WindowSetting {
    QSize size;
    bool maximised = false;
};
// None when no size was kept or what is kept is not a size.
std::optional<WindowSetting> ReadWindowSetting();
SettingWritten WriteWindowSetting(const WindowSetting& window);
// Off when absent or not "true".
bool ReadWeekStartsOnMondaySetting();
SettingWritten WriteWeekStartsOnMondaySetting(bool monday);

} // namespace tallowin
