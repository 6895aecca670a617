/*
 * Reads and writes settings as text through a QSettings opened anew for each call, so nothing is
 * cached here between calls. The key path is split into the organisation and application that
 * select the file. Typed readers parse the text into numbers or yes and no, and the writers all
 * end in WriteSettings, which syncs and reports the outcome.
 */
#include "platform/Settings.h"

#include "core/text/Ansi.h"

#include <QFile>
#include <QSettings>
#include <QStringList>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace tallowin {

namespace {
    struct Scope {
        QString organisation;
        QString application;
    };

    // "Software\Orvane\Tallowin\View" gives "Orvane" and "Tallowin/View": the prefix is dropped in
    // any letter case and the rest is joined with slashes. Missing parts come out as empty
    // strings.
    Scope ScopeOf(const QString& keyPath)
    {
        QStringList parts = keyPath.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
        if (!parts.isEmpty()
            && parts.front().compare(QLatin1String("SOFTWARE"), Qt::CaseInsensitive) == 0)
            parts.removeFirst();
        return { parts.value(0), parts.mid(1).join(QLatin1Char('/')) };
    }

    std::unique_ptr<QSettings> Open(RootKey, const QString& keyPath)
    {
        const Scope scope = ScopeOf(keyPath);
        return std::make_unique<QSettings>(
            QSettings::NativeFormat, QSettings::UserScope, scope.organisation, scope.application);
    }

    // QSettings tells only that the file could not be written; opening it as QSettings does
    // tells why: its folder is a file, the file is a folder or cannot be changed, and so on.
    QString WhyNotWritten(const QSettings& settings)
    {
        const QByteArray file = QFile::encodeName(settings.fileName());
        // Without O_CREAT the probe makes no file, and O_NONBLOCK keeps it from hanging on a
        // special file in the settings file's place.
        const int fd = ::open(file.constData(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        // If the open works, or the file is merely missing, errno explains nothing useful and the
        // general text is returned.
        if (fd >= 0)
            ::close(fd);
        else if (errno != ENOENT)
            return QString::fromLocal8Bit(std::strerror(errno));
        return QStringLiteral("it cannot be written");
    }
} // namespace

bool SettingExists(RootKey root, const QString& keyPath, const QString& valueName)
{
    return Open(root, keyPath)->contains(valueName);
}

QString ReadSetting(RootKey root, const QString& keyPath, const QString& valueName)
{
    return Open(root, keyPath)->value(valueName).toString();
}

SettingWritten WriteSetting(
    RootKey root, const QString& keyPath, const QString& valueName, const QString& value)
{
    return WriteSettings(root, keyPath, { { valueName, value } });
}

SettingWritten WriteSettings(
    RootKey root, const QString& keyPath, const std::vector<std::pair<QString, QString>>& values)
{
    const auto settings = Open(root, keyPath);
    for (const auto& [name, value] : values)
        settings->setValue(name, value);
    // setValue may only change memory; sync writes the file, so the status is worth reading only
    // after it.
    settings->sync();
    // A file QSettings cannot parse is written over all the same, and its status then keeps
    // the format error rather than telling whether the write worked.
    if (settings->status() == QSettings::NoError
        || (settings->status() == QSettings::FormatError && settings->isWritable()))
        return {};
    return { false, settings->fileName(), WhyNotWritten(*settings) };
}

std::optional<std::string> ReadDefaultCalendarSetting()
{
    // Asked first because ReadSetting returns empty text both for a missing value and for an empty
    // one.
    if (!SettingExists(RootKey::CurrentUser, SettingsKey, DefaultCalendarValue))
        return std::nullopt;
    // The conversion takes UTF-8: an "é" is two bytes here and one in the code page.
    const QByteArray utf8
        = ReadSetting(RootKey::CurrentUser, SettingsKey, DefaultCalendarValue).toUtf8();
    return Utf8ToCp1252(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())))
        .value_or("/");
}

namespace {
    std::optional<int> ReadNumber(const QString& valueName)
    {
        bool ok = false;
        // Missing or empty text fails to parse, so it too comes back as none.
        const int number = ReadSetting(RootKey::CurrentUser, SettingsKey, valueName).toInt(&ok);
        return ok ? std::optional<int>(number) : std::nullopt;
    }

    bool ReadYes(const QString& valueName)
    {
        // The match is exact: "True" and "1" count as no. YesOrNo writes the spelling expected
        // here.
        return ReadSetting(RootKey::CurrentUser, SettingsKey, valueName) == QLatin1String("true");
    }

    QString YesOrNo(bool yes)
    {
        return yes ? QStringLiteral("true") : QStringLiteral("false");
    }
} // namespace

std::optional<WindowSetting> ReadWindowSetting()
{
    const std::optional<int> width = ReadNumber(WindowWidthValue);
    const std::optional<int> height = ReadNumber(WindowHeightValue);
    // One bad half discards both: a width of 800 with a height of 0 gives none.
    if (!width || !height || *width <= 0 || *height <= 0)
        return std::nullopt;
    return WindowSetting { QSize(*width, *height), ReadYes(WindowMaximisedValue) };
}

SettingWritten WriteWindowSetting(const WindowSetting& window)
{
    // All three go in one call, so the file is synced once for the size and the flag together.
    return WriteSettings(RootKey::CurrentUser, SettingsKey,
        { { WindowWidthValue, QString::number(window.size.width()) },
            { WindowHeightValue, QString::number(window.size.height()) },
            { WindowMaximisedValue, YesOrNo(window.maximised) } });
}

bool ReadWeekStartsOnMondaySetting()
{
    return ReadYes(WeekStartsOnMondayValue);
}

SettingWritten WriteWeekStartsOnMondaySetting(bool monday)
{
    return WriteSetting(
        RootKey::CurrentUser, SettingsKey, WeekStartsOnMondayValue, YesOrNo(monday));
}

} // namespace tallowin
