#include "platform/Shell.h"

#include <QDesktopServices>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>

namespace tallowin {

namespace {
    ShellOpener testOpener;

    // Whether the desktop names a program for a local document's type. Without xdg-mime to ask,
    // the opener's own result decides.
    bool DesktopHasProgramFor(const QString& file)
    {
        const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
        if (xdgMime.isEmpty())
            return true;
        const QString type = QMimeDatabase().mimeTypeForFile(file).name();
        QProcess query;
        query.start(xdgMime, { QStringLiteral("query"), QStringLiteral("default"), type });
        if (!query.waitForFinished(3000)) {
            query.kill();
            query.waitForFinished();
            return true;
        }
        return !query.readAllStandardOutput().trimmed().isEmpty();
    }
} // namespace

bool ShellOpen(const QUrl& url)
{
    if (testOpener)
        return testOpener(url);
    if (url.isLocalFile() && !DesktopHasProgramFor(url.toLocalFile()))
        return false;
    return QDesktopServices::openUrl(url);
}

void SetShellOpenerForTesting(ShellOpener opener)
{
    testOpener = std::move(opener);
}

} // namespace tallowin
