// tallowin: the calendar and task planner. Its working folder is the program folder that
// holds Data/ and Help/.
#include "platform/Application.h"
#include "ui/app/MainUnit.h"
#include "ui/info/AboutUnit.h"

int main(int argc, char** argv)
{
    tallowin::TallowinApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tallowin"));
    QGuiApplication::setDesktopFileName(QStringLiteral("tallowin"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/pictures/tallowin.png")));
    tallowin::TMainForm mainForm;
    if (mainForm.WorkspaceRefused())
        return 1;
    new tallowin::TAboutForm(&mainForm); // lives with the main window, shown by "About"
    mainForm.show();
    return app.exec();
}
