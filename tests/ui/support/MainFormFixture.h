// A main window on a temporary program folder: the process's working folder is that folder
// while a test runs, the settings ("DefaultCalendar", the window's size, the week's start) are
// absent unless a test sets them, and the splash closes at once.
#pragma once

#include "core/store/TaskRecord.h"
#include "support/TaskFiles.h"
#include "ui/app/MainUnit.h"
#include "ui/month/CheckListBox.h"
#include "ui/support/Controls.h"

#include <QLabel>
#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

class QFrame;

// Test failures show texts as text.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace tallowin::testing {

class MainFormTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::filesystem::path Folder() const;
    std::filesystem::path DataFile(const std::string& name) const;
    // The names of the files in Data, sorted, without the workspace's lock.
    std::vector<std::string> DataFiles() const;
    // Writes the calendar's task file, as an earlier run of the program would have.
    void WriteTaskFile(
        const std::vector<TaskRecord>& tasks, const std::string& calendar = "Default");
    void SetDefaultCalendarSetting(const QString& value);

    // Creates and shows the main window; ShowMonthOf then draws the given month.
    TMainForm& OpenForm();
    void ShowMonthOf(int year, int month);
    // Closes the window as the user would; true when it closed.
    bool CloseForm();

    // The window's control of that name; a missing one fails the test (see FindControl).
    template <typename T> T* Find(const QString& name) const
    {
        return FindControl<T>(form.get(), name);
    }
    QFrame* Panel(int cell) const;
    QLabel* DayLabel(int cell) const;
    CheckListBox* List(int cell) const;
    QStringList Items(int cell) const;
    // Cells whose panel is shown, and their day numbers.
    std::vector<int> ShownCells() const;

    // Presses and releases a mouse button on a control (at its centre unless given).
    void Click(QWidget* control, Qt::MouseButton button = Qt::LeftButton, QPoint at = {});
    // A right-button press on a control, which opens the cells' pop-up menu.
    void PressRight(QWidget* control, QPoint at = {});
    // A left click on item `row` of a cell's list (on its text, not on its tick box).
    void ClickItem(int cell, int row, Qt::MouseButton button = Qt::LeftButton);
    // A click on the tick box of item `row`.
    void ClickTickBox(int cell, int row);

    std::unique_ptr<TMainForm> form;

private:
    QTemporaryDir folder_;
    std::filesystem::path oldWorkingFolder_;
};

} // namespace tallowin::testing
