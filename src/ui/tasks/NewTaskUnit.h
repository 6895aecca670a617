// The New task dialog: a task's name, formatted memo, dates and kind of occurrence. Save
// appends the task to TaskList, writes its memo file and rewrites the task file.
#pragma once

#include "core/store/TaskRecord.h"

#include <QDialog>
#include <cstdint>
#include <functional>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;

namespace tallowin {

class MemoToolbar;
class OccurrenceGroup;

class TNewTaskForm final : public QDialog {
public:
    // The designed 498 x 538, 70 pixels higher for the interval and the last-day boxes.
    static constexpr int ClientWidth = 498;
    static constexpr int ClientHeight = 608;

    explicit TNewTaskForm(QWidget* owner);
    ~TNewTaskForm() override;

    // The id the task gets: the creation second, or the next number no task has yet.
    [[nodiscard]] std::int32_t TaskId() const { return taskId_; }
    // Sets the start and end pickers; the New Task command gives the selected cell's day.
    void SetDates(DayNumber start, DayNumber end);

    void RadioButtonOnceClick();
    void RadioButtonDailyClick();
    void RadioButtonWeeklyClick();
    void RadioButtonMonthlyClick();
    void RadioButtonOnTheClick();
    void RadioButtonYearlyClick();
    void SaveBTClick();
    void CancelBTClick();

    // Test seam: the clock the id is taken from, in seconds since 1970 (UTC); none restores
    // the system clock.
    static void SetClockForTesting(std::function<std::int64_t()> clock);

private:
    void FormCreate();
    void createNameRow();
    void createMemo();
    void createDateRow();
    void createOccurrence();
    void createButtons();

    bool SaveMemo();
    void SaveTaskFile();
    void ConnectKind(OccurrenceKind kind, void (TNewTaskForm::*handler)());

    QLineEdit* TaskName = nullptr;
    QLabel* ID = nullptr;
    QTextEdit* Memo1 = nullptr;
    MemoToolbar* toolbar_ = nullptr;
    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QCheckBox* NoEndCB = nullptr;
    OccurrenceGroup* GroupBox1 = nullptr;
    QPushButton* SaveBT = nullptr;
    QPushButton* CancelBT = nullptr;
    std::int32_t taskId_ = 0;
};

} // namespace tallowin
