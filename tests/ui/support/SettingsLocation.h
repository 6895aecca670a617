// Keeps the settings of this process in another folder while it lives, for instance below a
// regular file, where no folder can be made and so no settings file written, even by root.
#pragma once

#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <filesystem>

namespace tallowin::testing {

class SettingsLocation {
public:
    explicit SettingsLocation(std::filesystem::path folder)
        : folder_(std::move(folder))
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
            QString::fromStdString(folder_.string()));
    }
    ~SettingsLocation()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    }
    SettingsLocation(const SettingsLocation&) = delete;
    SettingsLocation& operator=(const SettingsLocation&) = delete;

    // The program's settings file there.
    std::filesystem::path File() const { return folder_ / "Orvane" / "Tallowin.conf"; }

private:
    std::filesystem::path folder_;
};

} // namespace tallowin::testing
