// The Modify dialog: a task's name, dates and kind of occurrence changed in its node. The dialog
// writes no file; the Modify Selected command rewrites the task file after it has closed.
#pragma once

#include "core/store/TaskRecord.h"

#include <QDialog>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tallowin {

struct cTask;
class OccurrenceGroup;

class TModifyForm final : public QDialog {
public:
    static constexpr int OuterWidth = 507;
    static constexpr int OuterHeight = 412;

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
    void SaveBTClick();
    void CancelBTClick();

protected:
    void showEvent(QShowEvent* event) override;
    // Escape does not close the dialog: it has no cancel button.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void createDateRow();
    void createOccurrence();
    void createButtons();
    void ConnectKind(OccurrenceKind kind, void (TModifyForm::*handler)());

    QLineEdit* TaskName = nullptr;
    QLabel* ID = nullptr;
    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QCheckBox* NoEndCB = nullptr;
    OccurrenceGroup* GroupBox1 = nullptr;
    QPushButton* SaveBT = nullptr;
    QPushButton* CancelBT = nullptr;
    cTask* ModifiedTask = nullptr;
    bool sized_ = false;
};

} // namespace tallowin
