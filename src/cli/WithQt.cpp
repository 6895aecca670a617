// tallowin-cli-qt: the setting through QSettings (find is in FindCommand.cpp).
#include "cli/Cli.h"
#include "platform/Settings.h"

#include <QCoreApplication>

namespace tallowin::cli {

void StartPlatform()
{
    // QSettings needs the application's identity only through its explicit scope; no event loop.
    QCoreApplication::setOrganizationName(QStringLiteral("Orvane"));
}

std::optional<std::string> DefaultCalendarSetting(const Options&)
{
    return ReadDefaultCalendarSetting();
}

} // namespace tallowin::cli
