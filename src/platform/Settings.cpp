#include "platform/Settings.h"

#include "core/text/Ansi.h"

#include <QSettings>
#include <QStringList>
#include <memory>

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
} // namespace

bool SettingExists(RootKey root, const QString& keyPath, const QString& valueName)
{
    return Open(root, keyPath)->contains(valueName);
}

QString ReadSetting(RootKey root, const QString& keyPath, const QString& valueName)
{
    return Open(root, keyPath)->value(valueName).toString();
}

void WriteSetting(
    RootKey root, const QString& keyPath, const QString& valueName, const QString& value)
{
    const auto settings = Open(root, keyPath);
    settings->setValue(valueName, value);
    settings->sync();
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
