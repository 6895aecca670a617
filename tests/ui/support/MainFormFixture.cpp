/*
 * Gives each test a temporary program folder of its own, opens the main window on it and drives
 * that window with mouse events at its controls. SetUp makes the folder current before any window
 * exists; TearDown destroys the window before it resets the task list, month grid and workspace,
 * which live outside the fixture. A test writes the tasks it wants loaded, then calls OpenForm and
 * ShowMonthOf; the lookups and clicks need that open form. Cells and rows count from 0, the
 * controls' names from 1.
 */
#include "ui/support/MainFormFixture.h"

#include "core/store/Calenderclasses.h"
#include "core/workspace/Workspace.h"
#include "platform/MessageBox.h"
#include "platform/Settings.h"
#include "platform/WorkspaceLock.h"
#include "ui/app/SplashUnit.h"
#include "ui/month/MonthGrid.h"

#include <QFrame>
#include <QSettings>
#include <QTest>
#include <algorithm>

namespace tallowin::testing {

void MainFormTest::SetUp()
{
    ASSERT_TRUE(folder_.isValid());
    std::filesystem::create_directory(Folder() / "Data");
    oldWorkingFolder_ = std::filesystem::current_path();
    std::filesystem::current_path(Folder());
    // The settings lie outside the temporary folder, so a value left by an earlier test would
    // still be there.
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Orvane"),
        QStringLiteral("Tallowin"));
    for (const QString& value : { DefaultCalendarValue, WindowWidthValue, WindowHeightValue,
             WindowMaximisedValue, WeekStartsOnMondayValue })
        settings.remove(value);
    TSplashForm::SetDisplayTimeForTesting(1);
}

void MainFormTest::TearDown()
{
    form.reset();
    SetWriteFailureAfterForTesting(std::nullopt);
    SetReadFailureForTesting({}, 0);
    ResetTaskListForTesting();
    ResetMonthGridForTesting();
    ResetWorkspaceForTesting();
    TSplashForm::SetDisplayTimeForTesting(std::nullopt);
    // The folder is left before the destructor of folder_ deletes it.
    std::filesystem::current_path(oldWorkingFolder_);
}

std::filesystem::path MainFormTest::Folder() const
{
    return folder_.path().toStdString();
}

std::filesystem::path MainFormTest::DataFile(const std::string& name) const
{
    return Folder() / "Data" / name;
}

std::vector<std::string> MainFormTest::DataFiles() const
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Folder() / "Data"))
        if (entry.path().filename() != WorkspaceLock::FileName)
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void MainFormTest::WriteTaskFile(const std::vector<TaskRecord>& tasks, const std::string& calendar)
{
    // The qualified name reaches the free function, which this member of the same name would
    // otherwise hide.
    testing::WriteTaskFile(DataFile(calendar + "-tasks.tsk"), tasks);
}

void MainFormTest::SetDefaultCalendarSetting(const QString& value)
{
    ASSERT_TRUE(WriteSetting(RootKey::CurrentUser, SettingsKey, DefaultCalendarValue, value));
}

TMainForm& MainFormTest::OpenForm()
{
    form = std::make_unique<TMainForm>();
    form->show();
    form->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
    return *form;
}

void MainFormTest::ShowMonthOf(int year, int month)
{
    // The global month is set too, so a test that redraws with DisplayedMonth gets the same month
    // again.
    DisplayedMonth = MakeDateTime(EncodeDate(year, month, 1), 1.0);
    form->ShowMonth(DisplayedMonth);
}

bool MainFormTest::CloseForm()
{
    return form->close();
}

QFrame* MainFormTest::Panel(int cell) const
{
    return Find<QFrame>(QStringLiteral("Panel%1").arg(cell + 1));
}

QLabel* MainFormTest::DayLabel(int cell) const
{
    return Find<QLabel>(QStringLiteral("Label%1").arg(cell + 1));
}

CheckListBox* MainFormTest::List(int cell) const
{
    return Find<CheckListBox>(QStringLiteral("CheckListBox%1").arg(cell + 1));
}

QStringList MainFormTest::Items(int cell) const
{
    QStringList texts;
    for (int row = 0; row < List(cell)->Count(); ++row)
        texts << List(cell)->Item(row).Text();
    return texts;
}

// isVisible is false for every panel while the window itself is hidden, so the form must be on
// screen first.
std::vector<int> MainFormTest::ShownCells() const
{
    std::vector<int> cells;
    for (int cell = 0; cell < CellCount; ++cell)
        if (Panel(cell)->isVisible())
            cells.push_back(cell);
    return cells;
}

void MainFormTest::Click(QWidget* control, Qt::MouseButton button, QPoint at)
{
    // QPoint(0, 0) is null as well, so it also means the centre and cannot name the top left
    // corner.
    QTest::mouseClick(control, button, {}, at.isNull() ? control->rect().center() : at);
}

void MainFormTest::PressRight(QWidget* control, QPoint at)
{
    // Through the window, as the system delivers it, so that the press also asks for the
    // context menu.
    const QPoint inWindow = control->mapTo(form.get(), at.isNull() ? control->rect().center() : at);
    QTest::mousePress(form->windowHandle(), Qt::RightButton, {}, inWindow);
}

void MainFormTest::ClickItem(int cell, int row, Qt::MouseButton button)
{
    CheckListBox* list = List(cell);
    // Item rectangles are in the viewport's coordinates, so the click goes there and not to the
    // list itself. An x of 40 lies past the tick box, which ClickTickBox hits 8 pixels from the
    // item's left edge.
    Click(list->viewport(), button, QPoint(40, list->ItemRect(row).center().y()));
}

void MainFormTest::ClickTickBox(int cell, int row)
{
    CheckListBox* list = List(cell);
    const QRect rect = list->ItemRect(row);
    Click(list->viewport(), Qt::LeftButton, QPoint(rect.left() + 8, rect.center().y()));
}

} // namespace tallowin::testing
