// The Modify dialog: a task's name, dates and kind of occurrence changed in its node, and its
// skipped days brought back. The dialog writes no file; the Modify Selected command rewrites the
// task file after it has closed.
#pragma once

#include "core/store/TaskRecord.h"

#include <QDialog>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace tallowin {

struct cTask;
class OccurrenceGroup;

class TModifyForm final : public QDialog {
public:
    // The designed 507 x 412, 108 pixels higher for the interval, the last-day boxes and the
    // skipped days.
    static constexpr int OuterWidth = 507;
    static constexpr int OuterHeight = 520;

    explicit TModifyForm(QWidget* owner);

    // Shows `task` in the controls, makes it ModifiedTask and runs the dialog modally until it
    // closes, whichever way.
    void EditTask(cTask* task);

    void RadioButtonOnceClick();
    void RadioButtonDailyClick();
    void RadioButtonWeeklyClick();
    void RadioButtonMonthlyClick();
    void RadioButtonOnTheClick();
    void RadioButtonYearlyClick();
    // Takes the selected day off the skipped days; saved with the rest by Save.
    void RestoreBTClick();
    void SaveBTClick();
    void CancelBTClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void createDateRow();
    void createOccurrence();
    void createSkippedDays();
    void createButtons();
    void ShowSkippedDays();
    void ConnectKind(OccurrenceKind kind, void (TModifyForm::*handler)());

    QLineEdit* TaskName = nullptr;
    QLabel* ID = nullptr;
    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QCheckBox* NoEndCB = nullptr;
    OccurrenceGroup* GroupBox1 = nullptr;
    QListWidget* SkippedDaysLB = nullptr;
    QPushButton* RestoreBT = nullptr;
    QPushButton* SaveBT = nullptr;
    QPushButton* CancelBT = nullptr;
    cTask* ModifiedTask = nullptr;
    // The task's record as the dialog holds it until Save: its skipped days without those
    // restored.
    TaskRecord edited_;
    bool sized_ = false;
};

} // namespace tallowin
