// The program's main window in a process of its own, for the tests that end a process from
// outside. In the program folder given, it shows August 2007, ticks the first task of its 3rd,
// adds a task that only the closing path writes, says "ready" on standard output and runs the
// event loop until the process ends. A message box is printed ("box: " and its first line)
// and answered instead of shown. With --remove-folder after the folder, the folder is removed
// once the process stands in it, before the window opens.
#include "core/store/Calenderclasses.h"
#include "platform/Application.h"
#include "platform/MessageBox.h"
#include "support/TaskFiles.h"
#include "ui/app/MainUnit.h"
#include "ui/app/SplashUnit.h"
#include "ui/month/CheckListBox.h"
#include "ui/month/MonthGrid.h"

#include <QStandardPaths>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <string_view>

using namespace tallowin;

int main(int argc, char** argv)
{
    if (argc != 2 && !(argc == 3 && std::string_view(argv[2]) == "--remove-folder"))
        return 2;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform notes the window-system features it lacks; nothing to see there.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type != QtDebugMsg && !message.startsWith(QLatin1String("This plugin does not")))
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });
    QStandardPaths::setTestModeEnabled(true);
    TallowinApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tallowin"));
    std::filesystem::current_path(argv[1]);
    if (argc == 3)
        std::filesystem::remove_all(argv[1]);
    SetMessageBoxResponderForTesting([](const MessageBoxRequest& box) {
        std::printf("box: %s\n", qPrintable(box.text.section(QLatin1Char('\n'), 0, 0)));
        std::fflush(stdout);
        return box.buttons == MessageButtons::Ok ? MessageResult::Ok : MessageResult::No;
    });
    TSplashForm::SetDisplayTimeForTesting(1);

    TMainForm form;
    if (form.WorkspaceRefused())
        return 1;
    form.show();
    DisplayedMonth = MakeDateTime(EncodeDate(2007, 8, 1), 1.0);
    form.ShowMonth(DisplayedMonth);
    // As a click on the tick box does.
    QAbstractItemModel* third
        = form.findChild<CheckListBox*>(QStringLiteral("CheckListBox6"))->model();
    third->setData(third->index(0, 0), Qt::Checked, Qt::CheckStateRole);
    AppendTask(testing::EveryDayTask("Feed the cat", 2));
    QTimer::singleShot(0, [] {
        std::puts("ready");
        std::fflush(stdout);
    });
    return app.exec();
}
