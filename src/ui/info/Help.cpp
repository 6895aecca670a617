/*
 * Builds the guide's two paths from ProgramFolder anew on each call and hands them to the shell as
 * local file URLs, the HTML page only after ShellOpen has returned false for the CHM.
 */
#include "ui/info/Help.h"

#include "core/workspace/Workspace.h"
#include "platform/Shell.h"

#include <QString>
#include <QUrl>

namespace tallowin {

namespace {
    QUrl UrlOf(const std::filesystem::path& file)
    {
        return QUrl::fromLocalFile(QString::fromStdString(file.string()));
    }
} // namespace

std::filesystem::path HelpFilePath()
{
    return ProgramFolder / "Help" / "TallowinHelp.chm";
}

std::filesystem::path HelpPagesPath()
{
    return ProgramFolder / "Help" / "TallowinHelp" / "index.html";
}

void OpenHelp()
{
    if (!ShellOpen(UrlOf(HelpFilePath())))
        ShellOpen(UrlOf(HelpPagesPath()));
}

} // namespace tallowin
