#include "platform/Trash.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace tallowin {

std::optional<std::string> MoveToTrash(const std::filesystem::path& path)
{
    // Qt makes the home trash only inside an existing data folder, and where it cannot, it
    // puts "files" and "info" in the working folder instead: make the trash first, so that a
    // file on the home's file system goes nowhere else.
    const QString home = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString trash = home + QStringLiteral("/Trash");
    if (home.isEmpty() || !QDir().mkpath(trash + QStringLiteral("/files"))
        || !QDir().mkpath(trash + QStringLiteral("/info")))
        return "there is no trash folder (" + trash.toStdString() + " cannot be made)";
    QFile file(QString::fromStdString(path.string()));
    if (!file.moveToTrash())
        return "the trash cannot take it (" + file.errorString().toStdString() + ")";
    return std::nullopt;
}

} // namespace tallowin
