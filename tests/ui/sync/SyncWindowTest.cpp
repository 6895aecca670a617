// File > Synchronize... in the main window against a real CalDAV server (Radicale on a loopback
// port) with the password in a real keyring (a private session's GNOME keyring): two
// workspaces, as two machines, meet through the server.
#include "core/month/MonthLayout.h"
#include "core/store/Calenderclasses.h"
#include "core/workspace/Workspace.h"
#include "platform/Keyring.h"
#include "support/KeyringSession.h"
#include "support/TempFolder.h"
#include "sync/RadicaleServer.h"
#include "ui/month/MonthGrid.h"
#include "ui/support/BoxRecorder.h"
#include "ui/support/MainFormFixture.h"
#include "ui/sync/SyncControl.h"
#include "ui/sync/SyncUnit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTest>
#include <cstring>

using namespace tallowin;
using namespace tallowin::testing;

namespace {

// Registered while the globals are initialised, before main runs the tests, so the keyring session
// is set up before the first of them. GoogleTest owns the object and deletes it.
const auto* const keyring = ::testing::AddGlobalTestEnvironment(new KeyringSession);

const QString User = QStringLiteral("ann");
const QString Password = QStringLiteral("Radicale-Pa55-7d3f");
// An upper bound for each wait on the server, in milliseconds; a wait ends as soon as its
// condition holds.
constexpr int SyncWaitMs = 30000;

// The cell index depends on the weekday the month starts on, so it is worked out from the layout
// and not from the day alone.
int CellOf(int year, int month, int day)
{
    return MonthLayout::Of(MakeDateTime(EncodeDate(year, month, 1), 1.0)).CellOfDay(day);
}

// Adds a server and a second program folder to the main window fixture. One process plays both
// machines in turn: OpenWorkspace closes one workspace and opens the other, so only the server
// carries tasks between them.
class SyncWindowTest : public MainFormTest {
protected:
    void SetUp() override
    {
        // The base comes first: it makes the first folder current and clears the window's
        // settings. It creates Data only in its own folder, so the second folder gets one here.
        MainFormTest::SetUp();
        collection = server.MakeCalendar(QStringLiteral("tasks"));
        ASSERT_TRUE(second.isValid());
        std::filesystem::create_directory(SecondFolder() / "Data");
    }

    void TearDown() override
    {
        // The base destroys the window first, so the real timings come back only when no form of
        // this test is left.
        MainFormTest::TearDown();
        SyncControl::SetMinuteForTesting(std::nullopt);
        SyncControl::SetCloseWaitForTesting(std::nullopt);
    }

    std::filesystem::path SecondFolder() const { return second.path().toStdString(); }

    // Closes the window and opens the workspace `folder` as the program started there would.
    void OpenWorkspace(const std::filesystem::path& folder)
    {
        // A real close, and not just a reset, lets the window do what it does on closing, such as
        // a sync set for start and close. If it refuses, ASSERT_TRUE leaves this function with the
        // old workspace still open.
        if (form) {
            ASSERT_TRUE(CloseForm());
        }
        // The form goes before the task list, grid and workspace it shows, in the same order as in
        // TearDown. The working folder changes before the new form is made, as the form takes its
        // program folder from there.
        form.reset();
        ResetTaskListForTesting();
        ResetMonthGridForTesting();
        ResetWorkspaceForTesting();
        std::filesystem::current_path(folder);
        OpenForm();
        ShowMonthOf(2026, 12);
    }

    TSyncForm* OpenDialog()
    {
        // The dialog does not block: trigger returns with it open, and the test then drives it
        // directly. It is looked up among the top-level windows, and hidden ones are passed over,
        // so a dialog closed earlier is not taken for the new one.
        Find<QAction>(QStringLiteral("Synchronize1"))->trigger();
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* dialog = dynamic_cast<TSyncForm*>(window); dialog && dialog->isVisible())
                return dialog;
        ADD_FAILURE() << "the Synchronize dialog did not open";
        return nullptr;
    }

    // Whether the month shows the task on that day of December 2026.
    bool Shows(int day, const QString& name) const
    {
        // An item's text goes on after the task's name, so the name is matched with the space
        // behind it: "Dentist" does not match an item that starts with "Dentists".
        const QStringList items = Items(CellOf(2026, 12, day));
        return std::any_of(items.begin(), items.end(),
            [&](const QString& item) { return item.startsWith(name + ' '); });
    }

    // Throws MissingControl when the dialog has no such control, so callers use the result without
    // a null check.
    template <typename T> static T* Control(TSyncForm* dialog, const char* name)
    {
        return FindControl<T>(dialog, QString::fromLatin1(name));
    }

    // Fills the dialog and presses Sync now; true when the sync ended well.
    bool SyncNow(TSyncForm* dialog, const QUrl& address, bool atStartAndClose = false)
    {
        Control<QLineEdit>(dialog, "ServerEB")->setText(address.toString());
        Control<QLineEdit>(dialog, "UserEB")->setText(User);
        Control<QLineEdit>(dialog, "PasswordEB")->setText(Password);
        Control<QCheckBox>(dialog, "StartCloseCK")->setChecked(atStartAndClose);
        QTest::mouseClick(Control<QPushButton>(dialog, "SyncNowBT"), Qt::LeftButton);
        return Ended(dialog);
    }

    // Fills the dialog and presses Save.
    void Save(TSyncForm* dialog, const QUrl& address, const QString& password, bool atStartAndClose,
        int everyMinutes = 0)
    {
        Control<QLineEdit>(dialog, "ServerEB")->setText(address.toString());
        Control<QLineEdit>(dialog, "UserEB")->setText(User);
        Control<QLineEdit>(dialog, "PasswordEB")->setText(password);
        Control<QCheckBox>(dialog, "StartCloseCK")->setChecked(atStartAndClose);
        Control<QCheckBox>(dialog, "EveryCK")->setChecked(everyMinutes > 0);
        if (everyMinutes > 0)
            Control<QSpinBox>(dialog, "MinutesSE")->setValue(everyMinutes);
        QTest::mouseClick(Control<QPushButton>(dialog, "SaveBT"), Qt::LeftButton);
    }

    // Runs the event loop until the status label tells the outcome. A text left there by an
    // earlier sync would end the wait at once, so the press must have replaced it before this is
    // called.
    bool Ended(TSyncForm* dialog)
    {
        auto* status = Control<QLabel>(dialog, "StatusLB");
        const bool ended = QTest::qWaitFor(
            [&] {
                // "Synchronizing..." does not start with "Synchronized", so a progress text of
                // that kind keeps the wait going.
                return status->text().startsWith(QLatin1String("Synchronized"))
                    || status->text().contains(QLatin1String("failed"));
            },
            SyncWaitMs);
        EXPECT_TRUE(ended) << "still: " << status->text().toStdString();
        EXPECT_EQ(status->text(), QStringLiteral("Synchronized."))
            << Control<QPlainTextEdit>(dialog, "SummaryMM")->toPlainText().toStdString();
        // Only the exact text counts as success. Another text that starts with "Synchronized" ends
        // the wait too, but fails the check above, which prints the dialog's summary.
        return status->text() == QStringLiteral("Synchronized.");
    }

    // The files of the collection's resources, one for each component the server holds.
    QStringList Resources() const
    {
        // Read from the server's storage on disk, not through the program, so it shows what really
        // arrived. A folder that does not exist gives an empty list.
        return QDir(
            QString::fromStdString(
                (server.Storage() / "collection-root" / User.toStdString() / "tasks").string()))
            .entryList({ QStringLiteral("*.ics") }, QDir::Files);
    }
    QString ResourceText(const QString& file) const
    {
        QFile in(QString::fromStdString(
                     (server.Storage() / "collection-root" / User.toStdString() / "tasks").string())
            + '/' + file);
        // A file that cannot be opened reads as empty text, so a check on its contents fails
        // instead of stopping the test.
        return in.open(QIODevice::ReadOnly) ? QString::fromUtf8(in.readAll()) : QString();
    }

    // GoogleTest makes a new fixture object for each test, so no two tests share this server
    // object or the second folder.
    RadicaleServer server { User.toStdString(), Password.toStdString() };
    QUrl collection;
    QTemporaryDir second;
};

TEST_F(SyncWindowTest, ShouldCarryTasksToASecondWorkspaceAndItsChangeBack)
{
    const DayNumber dentist = EncodeDate(2026, 12, 16);
    // The lesson repeats from Wednesday the 2nd: the 2nd, 9th, 16th, 23rd and 30th. It shares the
    // 16th with the dentist.
    WriteTaskFile({ MakeTask(1001, "Dentist", dentist, dentist, OccurrenceKind::Once),
        MakeTask(1002, "Piano lesson", EncodeDate(2026, 12, 2), EncodeDate(2026, 12, 31),
            OccurrenceKind::Weekly) }); // Wednesdays
    OpenWorkspace(Folder());

    // A: the server's address; the one calendar found there is taken.
    TSyncForm* dialog = OpenDialog();
    ASSERT_TRUE(dialog);
    // Start and close syncing is switched on here because the last part of the test reopens this
    // workspace and presses nothing.
    ASSERT_TRUE(SyncNow(dialog, server.Root(), /*atStartAndClose=*/true));
    EXPECT_EQ(Control<QLineEdit>(dialog, "ServerEB")->text(), collection.toString());
    // One resource for each task: the weekly lesson is stored once, not once for each of its five
    // days.
    EXPECT_EQ(Resources().size(), 2);
    // The password is filed under the address of the calendar that was found, not under the
    // server's root that was typed in.
    const KeyringAccount account { QStringLiteral("Default"), collection.toString(), User };
    EXPECT_EQ(ReadPasswordNow(account).password, Password);

    // B: an empty workspace, set up with the collection's own address.
    OpenWorkspace(SecondFolder());
    dialog = OpenDialog();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(SyncNow(dialog, collection));
    EXPECT_TRUE(Shows(16, QStringLiteral("Dentist"))) << "the month shows what the sync brought";
    // The 9th is not the lesson's start day, so it shows there only if the weekly repetition came
    // across too.
    EXPECT_TRUE(Shows(9, QStringLiteral("Piano lesson")));

    // B moves the dentist to the 18th and syncs again.
    cTask* moved = nullptr;
    for (cTask* task = TaskList; task; task = task->next)
        if (std::strcmp(task->record.name, "Dentist") == 0)
            moved = task;
    ASSERT_TRUE(moved);
    // Both days move together, so the task still lasts one day. The record is changed in memory,
    // then written to the file and the month redrawn.
    moved->record.startDay = moved->record.endDay = EncodeDate(2026, 12, 18);
    ASSERT_TRUE(form->WriteTaskFile());
    form->ShowMonth(DisplayedMonth);
    // The dialog still holds the address, user and password of the first sync, so nothing is
    // filled in again.
    QTest::mouseClick(Control<QPushButton>(dialog, "SyncNowBT"), Qt::LeftButton);
    ASSERT_TRUE(Ended(dialog));

    // A syncs as it starts, and shows the change.
    OpenWorkspace(Folder());
    // The sync at the start runs in the event loop after the window opens, so the change is waited
    // for. Once the 18th shows the task, an empty 16th proves that it was moved and not copied.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Shows(18, QStringLiteral("Dentist")); }, SyncWaitMs));
    EXPECT_FALSE(Shows(16, QStringLiteral("Dentist")));

    // The password is in the keyring alone: in no file of either workspace or of the settings.
    for (const std::filesystem::path& folder : { Folder(), SecondFolder() })
        EXPECT_EQ(FilesHolding(QString::fromStdString(folder.string()), Password), QStringList());
    // main points HOME at a temporary folder, so this searches the settings of the test process
    // and not those of the user.
    EXPECT_EQ(FilesHolding(QDir::homePath(), Password), QStringList());
}

// A dialog that holds tasks (Modify, the day window) is modal: a sync brings its changes in
// only once no modal dialog is open, and never changes tasks under one.
TEST_F(SyncWindowTest, ShouldChangeTheCalendarOnlyOnceNoModalDialogIsOpen)
{
    const DayNumber dentist = EncodeDate(2026, 12, 16);
    // The first workspace only puts a task on the server; the second one, which starts empty, is
    // where the sync is held back.
    WriteTaskFile({ MakeTask(1001, "Dentist", dentist, dentist, OccurrenceKind::Once) });
    OpenWorkspace(Folder());
    TSyncForm* dialog = OpenDialog();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(SyncNow(dialog, collection));

    OpenWorkspace(SecondFolder());
    dialog = OpenDialog();
    ASSERT_TRUE(dialog);
    Control<QLineEdit>(dialog, "ServerEB")->setText(collection.toString());
    Control<QLineEdit>(dialog, "UserEB")->setText(User);
    Control<QLineEdit>(dialog, "PasswordEB")->setText(Password);
    QTest::mouseClick(Control<QPushButton>(dialog, "SyncNowBT"), Qt::LeftButton);
    // Opened before the event loop runs again, so before any answer of the server.
    QDialog holding(form.get());
    // Modality takes effect when the dialog is shown, so it is set before. show returns at once,
    // where exec would block the test in the dialog's own loop.
    holding.setWindowModality(Qt::ApplicationModal);
    holding.show();
    auto* status = Control<QLabel>(dialog, "StatusLB");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return status->text().startsWith(QLatin1String("Waiting for the open dialog")); },
        SyncWaitMs))
        << status->text().toStdString();
    QTest::qWait(500); // the gate is asked again meanwhile
    // The second workspace has no task file, so its list stays null until the sync adds something.
    // The list and the drawn month are checked separately.
    EXPECT_EQ(TaskList, nullptr) << "no task came in while the dialog was open";
    EXPECT_FALSE(Shows(16, QStringLiteral("Dentist")));

    // Nothing is pressed again: the sync that was waiting goes on by itself once the dialog is
    // gone.
    holding.close();
    ASSERT_TRUE(Ended(dialog));
    EXPECT_TRUE(Shows(16, QStringLiteral("Dentist")));
}

TEST_F(SyncWindowTest, ShouldKeepNothingWhenCancelledWithEscape)
{
    OpenWorkspace(Folder());
    TSyncForm* dialog = OpenDialog();
    ASSERT_TRUE(dialog);
    Control<QLineEdit>(dialog, "ServerEB")->setText(collection.toString());
    Control<QLineEdit>(dialog, "UserEB")->setText(User);
    Control<QLineEdit>(dialog, "PasswordEB")->setText(Password);
    // A line edit does not use Escape itself, so the key passes on to the dialog and cancels it.
    QTest::keyClick(Control<QLineEdit>(dialog, "PasswordEB"), Qt::Key_Escape);
    EXPECT_FALSE(dialog && dialog->isVisible());

    // Data started empty, as no task file was written, and DataFiles leaves out the workspace's
    // lock.
    EXPECT_EQ(DataFiles(), std::vector<std::string>());
    const KeyringAccount account { QStringLiteral("Default"), collection.toString(), User };
    EXPECT_EQ(ReadPasswordNow(account).status, KeyringStatus::NotFound);
}

TEST_F(SyncWindowTest, ShouldSyncEveryNMinutesWithThePasswordFromTheKeyring)
{
    WriteTaskFile({ MakeTask(1001, "Dentist", EncodeDate(2026, 12, 16), EncodeDate(2026, 12, 16),
        OccurrenceKind::Once) });
    // Two real minutes are 120000 ms, longer than the 30000 ms that the waits below allow, so the
    // test shortens the minute.
    SyncControl::SetMinuteForTesting(100);
    BoxRecorder boxes; // a sync without its password would say so
    OpenWorkspace(Folder());
    TSyncForm* dialog = OpenDialog();
    ASSERT_TRUE(dialog);
    Save(dialog, collection, Password, false, /*everyMinutes=*/2);
    EXPECT_FALSE(dialog->isVisible());

    // Nothing pressed: the timer syncs, with the password the keyring kept, the window's title
    // saying so while it runs.
    QStringList titles;
    QObject::connect(form.get(), &QWidget::windowTitleChanged,
        [&titles](const QString& title) { titles << title; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return Resources().size() == 1; }, SyncWaitMs));
    // The text after the check is evaluated only when it fails, so front is never called on an
    // empty vector.
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().text.toStdString();
    EXPECT_TRUE(ResourceText(Resources().value(0)).contains("SUMMARY:Dentist"));
    // The resource can reach the server's disk before the sync has ended, so the title's return to
    // normal needs a wait of its own.
    EXPECT_TRUE(QTest::qWaitFor([&] { return titles.size() >= 2; }, SyncWaitMs));
    // Only the first two titles are compared, since the timer may have started another sync by now
    // and added more.
    EXPECT_EQ(titles.mid(0, 2),
        (QStringList { QStringLiteral("Tallowin - Default - Synchronizing..."),
            QStringLiteral("Tallowin - Default") }));
}

TEST_F(SyncWindowTest, ShouldTellAFaultAndLeaveTheCalendarAsItWas)
{
    WriteTaskFile({ MakeTask(1001, "Dentist", EncodeDate(2026, 12, 16), EncodeDate(2026, 12, 16),
        OccurrenceKind::Once) });
    // Taken before the window opens, so that any rewrite of the file with other contents shows up
    // at the end.
    const std::vector<unsigned char> tasks = ReadBytes(DataFile("Default-tasks.tsk"));
    // Listening first lets the system pick a free port; its number is read before the socket
    // closes.
    QTcpServer closed; // a port nothing listens on once closed
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QUrl down(QStringLiteral("http://127.0.0.1:%1/ann/tasks/").arg(closed.serverPort()));
    closed.close();
    struct Case {
        QUrl address;
        QString password;
        const char* says;
    };
    // Each case has one thing wrong: the password at the live server, then a port without a
    // server, then the address itself. The texts are fragments of the messages and differ, so a
    // status left by one case cannot pass for the next.
    const Case cases[] = {
        { collection, QStringLiteral("wrong"), "refused the login" },
        { down, Password, "could not be looked up" },
        { QUrl(QStringLiteral("http://dav.example.org/ann/tasks/")), Password, "plain http" },
    };
    OpenWorkspace(Folder());
    TSyncForm* dialog = OpenDialog();
    ASSERT_TRUE(dialog);
    for (const Case& c : cases) {
        // A new recorder for each case starts with no boxes, and it answers any that open so that
        // none blocks the test.
        BoxRecorder boxes;
        Control<QLineEdit>(dialog, "ServerEB")->setText(c.address.toString());
        Control<QLineEdit>(dialog, "UserEB")->setText(User);
        Control<QLineEdit>(dialog, "PasswordEB")->setText(c.password);
        QTest::mouseClick(Control<QPushButton>(dialog, "SyncNowBT"), Qt::LeftButton);
        auto* status = Control<QLabel>(dialog, "StatusLB");
        // The fault may be told in the status label or in a message box; either will do.
        const auto told = [&] {
            return status->text().contains(QLatin1String(c.says))
                || std::any_of(
                    boxes.boxes.begin(), boxes.boxes.end(), [&](const MessageBoxRequest& box) {
                        return box.text.contains(QLatin1String(c.says));
                    });
        };
        EXPECT_TRUE(QTest::qWaitFor(told, SyncWaitMs))
            << c.address.toString().toStdString() << ": " << status->text().toStdString();
        // The next case presses the same button of the same dialog, so a failed sync has to leave
        // it enabled.
        EXPECT_TRUE(Control<QPushButton>(dialog, "SyncNowBT")->isEnabled());
    }
    EXPECT_EQ(Resources().size(), 0);
    EXPECT_EQ(ReadBytes(DataFile("Default-tasks.tsk")), tasks);
}

TEST_F(SyncWindowTest, ShouldCloseInBoundedTimeWhenTheServerNeverAnswers)
{
    QTcpServer silent; // takes the connection and never answers
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    const QUrl address(QStringLiteral("http://127.0.0.1:%1/ann/tasks/").arg(silent.serverPort()));
    // Set before the close, which the bounds below measure against this value.
    SyncControl::SetCloseWaitForTesting(1500);
    BoxRecorder boxes;
    OpenWorkspace(Folder());
    TSyncForm* dialog = OpenDialog();
    ASSERT_TRUE(dialog);
    Save(dialog, address, Password, /*atStartAndClose=*/true);

    QElapsedTimer closing;
    closing.start();
    EXPECT_TRUE(CloseForm());
    // The 5000 ms on top leave room for a slow machine; a close that waited for the server's
    // answer would never get here.
    EXPECT_LT(closing.elapsed(), 1500 + 5000) << "the close waits for the sync, not forever";
    // A close that skipped its sync would return almost at once and fail here. The bound is 100 ms
    // below the 1500 set, to allow for a timer that fires slightly early.
    EXPECT_GE(closing.elapsed(), 1400) << "the close gave the sync its time";
    EXPECT_TRUE(boxes.boxes.empty())
        << "nothing holds the close: " << boxes.boxes.front().text.toStdString();
}

} // namespace
