// tallowin-cli-qt: the setting through QSettings (find is in FindCommand.cpp).
#include "cli/Cli.h"
#include "platform/Settings.h"

#include <QCoreApplication>
#include <cstdio>

namespace tallowin::cli {

void StartPlatform()
{
    // QSettings needs the application's identity only through its explicit scope; no event loop.
    QCoreApplication::setOrganizationName(QStringLiteral("Orvane"));
}

void StartQtHelper()
{
    // The only text on stderr is our own one-line message, not Qt's notes about the session.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtFatalMsg)
            std::fprintf(stderr, "tallowin-cli: %s\n", message.toUtf8().constData());
    });
    // Fonts for the memos need a GUI application; no window is ever shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    StartPlatform();
}

std::optional<std::string> DefaultCalendarSetting(const Options&)
{
    return ReadDefaultCalendarSetting();
}

} // namespace tallowin::cli
