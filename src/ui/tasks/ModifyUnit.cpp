/*
 * Edits one existing task in a modal dialog, working on a copy of its record until the user saves.
 * EditTask copies the record into edited_, fills the controls from it and blocks in exec().
 * Restoring a skipped day changes edited_ alone; saving combines edited_ with the controls' values
 * and overwrites the task's record once the name and the occurrences are accepted. The dialog
 * keeps a plain pointer to the task, which must stay valid until exec() returns.
 */
#include "ui/tasks/ModifyUnit.h"

#include "core/store/Calenderclasses.h"
#include "core/text/Ansi.h"
#include "platform/rtf/RtfFile.h"
#include "ui/tasks/DialogParts.h"
#include "ui/tasks/OccurrenceGroup.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace tallowin {

namespace {
    // The date row stands at 52, so its box ends at 52 + 40 + 18 = 110, leaving 6 pixels above the
    // group.
    constexpr int GroupTop = 116; // under the date row's "No end date" box
    constexpr int SkippedTop = GroupTop + OccurrenceGroup::Height + 8;
    // The list begins 16 below its label and ends at SkippedTop + 76. Buttons 25 high placed at
    // SkippedTop + 51 end on the same line.
    constexpr int SkippedListHeight = 60;
    // The buttons' bottom on the skipped days' list's.
    constexpr int ButtonTop = SkippedTop + 16 + SkippedListHeight - 25;
} // namespace

TModifyForm::TModifyForm(QWidget* owner)
    : QDialog(owner,
        Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
            | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("ModifyForm"));
    setWindowTitle(QStringLiteral("Modify"));
    setFont(MemoDefaultFont());
    // The size is the window's outer size, frame and title bar included. A window manager
    // frames a window only once it is shown, so the frame is taken from the main window's,
    // framed long before by the same window manager.
    QSize frame;
    // The owner may be a child widget, so its top-level window is asked for the frame.
    if (owner != nullptr && owner->window()->isVisible())
        frame = owner->window()->frameGeometry().size() - owner->window()->size();
    resize(QSize(OuterWidth, OuterHeight) - frame);
    const NameRow name = CreateNameRow(this);
    TaskName = name.name;
    ID = name.id;
    // Must run before createOccurrence, which hands the end picker and the "No end date" box to
    // the group.
    createDateRow();
    createOccurrence();
    createSkippedDays();
    createButtons();
}

void TModifyForm::createDateRow()
{
    const DateRow row = CreateDateRow(52, this);
    DateTimePicker1 = row.start;
    DateTimePicker2 = row.end;
    NoEndCB = row.noEnd;
    AddWrappedLabel("Label7",
        QStringLiteral("Make the desired changes and click save. Be sure you understand the "
                       "affect these changes will have before you make any changes."),
        QRect(252, 48, 246, 56), this);
}

void TModifyForm::ConnectKind(OccurrenceKind kind, void (TModifyForm::*handler)())
{
    // Checking a radio button, also from code, runs its click handler.
    connect(GroupBox1->Button(kind), &QRadioButton::toggled, this, [this, handler](bool on) {
        // Changing the choice emits toggled for the button going off as well as for the one coming
        // on; only the second may set the controls. Checking a button that is already on emits
        // nothing.
        if (on)
            (this->*handler)();
    });
}

void TModifyForm::createOccurrence()
{
    GroupBox1 = new OccurrenceGroup(DateTimePicker2, NoEndCB, this);
    GroupBox1->setGeometry(8, GroupTop, OccurrenceGroup::Width, OccurrenceGroup::Height);
    ConnectKind(OccurrenceKind::Once, &TModifyForm::RadioButtonOnceClick);
    ConnectKind(OccurrenceKind::Daily, &TModifyForm::RadioButtonDailyClick);
    ConnectKind(OccurrenceKind::Weekly, &TModifyForm::RadioButtonWeeklyClick);
    ConnectKind(OccurrenceKind::Monthly, &TModifyForm::RadioButtonMonthlyClick);
    ConnectKind(OccurrenceKind::OnThe, &TModifyForm::RadioButtonOnTheClick);
    ConnectKind(OccurrenceKind::Yearly, &TModifyForm::RadioButtonYearlyClick);
}

void TModifyForm::createSkippedDays()
{
    AddLabel("Label11", QStringLiteral("Skipped days"), QRect(8, SkippedTop, 120, 14), this);
    SkippedDaysLB = new QListWidget(this);
    SkippedDaysLB->setObjectName(QStringLiteral("SkippedDaysLB"));
    SkippedDaysLB->setGeometry(8, SkippedTop + 16, 200, SkippedListHeight);
    RestoreBT = AddDialogButton(
        "RestoreBT", QStringLiteral("&Restore"), QPoint(216, SkippedTop + 16), this);
    // The list starts without a current row. From here on the button follows the row, and clearing
    // the list disables it again.
    RestoreBT->setEnabled(false);
    connect(SkippedDaysLB, &QListWidget::currentRowChanged, this,
        [this](int row) { RestoreBT->setEnabled(row != -1); });
    connect(RestoreBT, &QPushButton::clicked, this, &TModifyForm::RestoreBTClick);
}

void TModifyForm::ShowSkippedDays()
{
    SkippedDaysLB->clear();
    for (const DayNumber day : SkippedDays(edited_)) {
        auto* item = new QListWidgetItem(ShortDateText(day), SkippedDaysLB);
        // The day number travels with the item, so restoring never has to parse the locale's date
        // text. The item adds itself to the list, which owns it.
        item->setData(Qt::UserRole, day);
    }
}

void TModifyForm::RestoreBTClick()
{
    const int row = SkippedDaysLB->currentRow();
    if (row == -1)
        return;
    const auto day = static_cast<DayNumber>(SkippedDaysLB->item(row)->data(Qt::UserRole).toInt());
    static_cast<void>(RestoreDay(edited_, day)); // a day of the list: always restored
    // Rebuilding the list loses the current row, which is why it was read beforehand.
    ShowSkippedDays();
    // Selects the day that moved up into the restored one's place, or the new last day. With three
    // days and row 2 restored, two remain and min(2, 1) selects row 1; when none remain the result
    // is -1, no selection.
    SkippedDaysLB->setCurrentRow(std::min(row, SkippedDaysLB->count() - 1));
}

void TModifyForm::createButtons()
{
    SaveBT = AddDialogButton("SaveBT", QStringLiteral("&Save"), QPoint(334, ButtonTop), this);
    CancelBT = AddDialogButton("CancelBT", QStringLiteral("&Cancel"), QPoint(415, ButtonTop), this);
    connect(SaveBT, &QPushButton::clicked, this, &TModifyForm::SaveBTClick);
    connect(CancelBT, &QPushButton::clicked, this, &TModifyForm::CancelBTClick);
}

void TModifyForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Where the window's own frame is already known at the first show, it is the one to go by.
    if (!sized_ && frameGeometry().size() != size()) {
        // Corrects the size once, so a later show keeps the size the user gave the window. While
        // the frame is still unknown the flag stays false and the next show tries again.
        sized_ = true;
        // Takes the real frame off the outer size: a frame adding 30 to the height leaves
        // OuterHeight - 30 for the contents.
        resize(size() + QSize(OuterWidth, OuterHeight) - frameGeometry().size());
    }
}

void TModifyForm::EditTask(cTask* task)
{
    ModifiedTask = task;
    edited_ = task->record;
    const TaskRecord& record = edited_;
    // Stored names are Windows-1252, while fromStdString expects UTF-8; without the conversion
    // accented letters would be garbled.
    TaskName->setText(QString::fromStdString(Cp1252ToUtf8(std::string(record.Name()))));
    ID->setText(QString::number(record.id));
    DateTimePicker1->setDate(DayNumberToQDate(record.startDay));
    ShowEndDay({ DateTimePicker1, DateTimePicker2, NoEndCB }, record.startDay, record.endDay);
    GroupBox1->ShowFrom(record);
    ShowSkippedDays();
    // Returns only when the dialog closes, so every control has to be filled before. The result is
    // dropped: callers are not told whether the task was saved.
    exec();
}

// This handler and the five after it run through ConnectKind, each passing on its own kind,
// whether the user or code checked the button.
void TModifyForm::RadioButtonOnceClick()
{
    GroupBox1->EnableFor(OccurrenceKind::Once);
}

void TModifyForm::RadioButtonDailyClick()
{
    GroupBox1->EnableFor(OccurrenceKind::Daily);
}

void TModifyForm::RadioButtonWeeklyClick()
{
    GroupBox1->EnableFor(OccurrenceKind::Weekly);
}

void TModifyForm::RadioButtonMonthlyClick()
{
    GroupBox1->EnableFor(OccurrenceKind::Monthly);
}

void TModifyForm::RadioButtonOnTheClick()
{
    GroupBox1->EnableFor(OccurrenceKind::OnThe);
}

void TModifyForm::RadioButtonYearlyClick()
{
    GroupBox1->EnableFor(OccurrenceKind::Yearly);
}

void TModifyForm::SaveBTClick()
{
    // A refused name leaves the dialog open with everything typed still in place.
    const std::optional<std::string> name = AcceptTaskName(this, TaskName->text());
    if (!name)
        return;
    // Starting from edited_ keeps the restored days and the id, which no control here gives back.
    TaskRecord record = edited_;
    record.SetName(*name);
    record.startDay = QDateToDayNumber(DateTimePicker1->date());
    record.endDay = ChosenEndDay({ DateTimePicker1, DateTimePicker2, NoEndCB });
    GroupBox1->ReadInto(record);
    // Answering No returns to the open dialog, with the task unchanged.
    if (!ConfirmOccurrence(this, record))
        return;
    // The one place where the task itself changes, after both checks have passed.
    ModifiedTask->record = record;
    accept();
}

void TModifyForm::CancelBTClick()
{
    // Days restored in this dialog are dropped along with edited_.
    reject();
}

} // namespace tallowin
