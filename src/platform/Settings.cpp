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
        const int fd = ::open(file.constData(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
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
    const auto settings = Open(root, keyPath);
    settings->setValue(valueName, value);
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
    if (!SettingExists(RootKey::CurrentUser, SettingsKey, DefaultCalendarValue))
        return std::nullopt;
    const QByteArray utf8
        = ReadSetting(RootKey::CurrentUser, SettingsKey, DefaultCalendarValue).toUtf8();
    return Utf8ToCp1252(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())))
        .value_or("/");
}

} // namespace tallowin
