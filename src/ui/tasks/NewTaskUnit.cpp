/*
 * Builds the New Task dialog, takes an id for the task from the clock and, on Save, turns the
 * controls into a TaskRecord. The constructor runs the create methods in an order that matters,
 * since the occurrence group is given controls of the date row, and FormCreate fills in values
 * once the controls exist. Checking a radio button runs its click handler, which has the group
 * enable what that kind uses. Save appends the task only after the name and occurrence are
 * accepted, then writes the memo file and last the task file.
 */
#include "ui/tasks/NewTaskUnit.h"

#include "core/store/Calenderclasses.h"
#include "core/workspace/Workspace.h"
#include "platform/Application.h"
#include "platform/MessageBox.h"
#include "platform/rtf/RtfFile.h"
#include "ui/memo/MemoEdit.h"
#include "ui/memo/MemoToolbar.h"
#include "ui/tasks/DialogParts.h"
#include "ui/tasks/OccurrenceGroup.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <ctime>
#include <string>

namespace tallowin {

namespace {
    // While this is empty, SecondsSince1970 reads the system clock. It belongs to no single form,
    // so a clock once set serves each form built until it is replaced.
    std::function<std::int64_t()> clockForTesting;

    // Under the memo's formatting bar (at 220, 22 high) with a gap, the group under the date
    // row's "No end date" box, the buttons under the group.
    constexpr int DateRowTop = 250;
    // With DateRowTop at 250 the group starts at 314 and, being 256 high, puts the buttons at 314
    // + 256 + 6 = 576. A button height of 25 and a margin of 7 then give the 608 of ClientHeight,
    // so a changed height that no longer adds up stops the build.
    constexpr int GroupTop = DateRowTop + 64;
    constexpr int ButtonTop = GroupTop + OccurrenceGroup::Height + 6;
    static_assert(ButtonTop + 25 + 7 == TNewTaskForm::ClientHeight);

    std::int64_t SecondsSince1970()
    {
        return clockForTesting ? clockForTesting() : static_cast<std::int64_t>(std::time(nullptr));
    }
} // namespace

TNewTaskForm::TNewTaskForm(QWidget* owner)
    : QDialog(owner,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("NewTaskForm"));
    setWindowTitle(QStringLiteral("New Task"));
    setFixedSize(ClientWidth, ClientHeight);
    setFont(MemoDefaultFont());
    createNameRow();
    createMemo();
    createDateRow();
    createOccurrence();
    createButtons();
    // Comes last because it writes to the id label, the start picker, the group and the toolbar,
    // which are null until the calls above have made them.
    FormCreate();
}

TNewTaskForm::~TNewTaskForm() = default;

void TNewTaskForm::createNameRow()
{
    const NameRow row = CreateNameRow(this);
    TaskName = row.name;
    ID = row.id;
    QLabel* help = AddWrappedLabel("Label6",
        QStringLiteral("Type in a short name for task in the Task Name box and any detailed "
                       "information associated with it in the space below."),
        QRect(312, 4, 178, 60), this);
    help->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
}

void TNewTaskForm::createMemo()
{
    AddLabel("Label3", QStringLiteral("Memo"), QRect(8, 52, 60, 14), this);
    Memo1 = CreateMemo(this, MemoTab::LeavesMemo); // Tab goes on through the dialog
    Memo1->setGeometry(8, 68, 482, 148);
    toolbar_ = new MemoToolbar(Memo1, QStringLiteral("PopupMenu1"), this);
    toolbar_->move(8, 220);
}

void TNewTaskForm::createDateRow()
{
    const DateRow row = CreateDateRow(DateRowTop, this);
    DateTimePicker1 = row.start;
    DateTimePicker2 = row.end;
    NoEndCB = row.noEnd;
    AddWrappedLabel("Label7",
        QStringLiteral("Select the date this task will start and end on and then select the "
                       "type of occurrence in the Occurrence box bellow"),
        QRect(252, DateRowTop - 2, 238, 44), this);
}

// A change of kind toggles two buttons, the old one off and the new one on. The test of `on` lets
// only the newly checked one run its handler.
void TNewTaskForm::ConnectKind(OccurrenceKind kind, void (TNewTaskForm::*handler)())
{
    // Checking a radio button, also from code, runs its click handler.
    connect(GroupBox1->Button(kind), &QRadioButton::toggled, this, [this, handler](bool on) {
        if (on)
            (this->*handler)();
    });
}

// Needs createDateRow to have run: the group keeps DateTimePicker2 and NoEndCB and connects to the
// box at once.
void TNewTaskForm::createOccurrence()
{
    GroupBox1 = new OccurrenceGroup(DateTimePicker2, NoEndCB, this);
    GroupBox1->setGeometry(8, GroupTop, OccurrenceGroup::Width, OccurrenceGroup::Height);
    ConnectKind(OccurrenceKind::Once, &TNewTaskForm::RadioButtonOnceClick);
    ConnectKind(OccurrenceKind::Daily, &TNewTaskForm::RadioButtonDailyClick);
    ConnectKind(OccurrenceKind::Weekly, &TNewTaskForm::RadioButtonWeeklyClick);
    ConnectKind(OccurrenceKind::Monthly, &TNewTaskForm::RadioButtonMonthlyClick);
    ConnectKind(OccurrenceKind::OnThe, &TNewTaskForm::RadioButtonOnTheClick);
    ConnectKind(OccurrenceKind::Yearly, &TNewTaskForm::RadioButtonYearlyClick);
    // The "On the" lists show the start's place until the user chooses in them.
    connect(DateTimePicker1, &QDateEdit::dateChanged, this, [this](QDate start) {
        if (!GroupBox1->ListsTouched())
            GroupBox1->SelectPlaceOf(QDateToDayNumber(start));
    });
}

void TNewTaskForm::createButtons()
{
    SaveBT = AddDialogButton("SaveBT", QStringLiteral("&Save"), QPoint(334, ButtonTop), this);
    CancelBT = AddDialogButton("CancelBT", QStringLiteral("&Cancel"), QPoint(415, ButtonTop), this);
    connect(SaveBT, &QPushButton::clicked, this, &TNewTaskForm::SaveBTClick);
    connect(CancelBT, &QPushButton::clicked, this, &TNewTaskForm::CancelBTClick);
}

// Gives the dialog its starting state. The place of today is selected explicitly because setDate
// emits dateChanged only when the date differs from the one already shown. Checking Once runs
// RadioButtonOnceClick through ConnectKind, and that sets the first enabled states.
void TNewTaskForm::FormCreate()
{
    // The clock's second, held in 32 bits as the task file keeps it.
    taskId_ = FreeTaskId(static_cast<std::int32_t>(SecondsSince1970()));
    ID->setText(QString::number(taskId_));
    DateTimePicker1->setDate(DayNumberToQDate(Today()));
    GroupBox1->SelectPlaceOf(Today());
    GroupBox1->Button(OccurrenceKind::Once)->setChecked(true);
    toolbar_->FillLists();
}

// A changed start also moves the "On the" lists to its place, through the dateChanged connection,
// unless the user has touched them. The end is set even while its picker is disabled for Once, so
// it is there when a repeating kind is chosen.
void TNewTaskForm::SetDates(DayNumber start, DayNumber end)
{
    DateTimePicker1->setDate(DayNumberToQDate(start));
    DateTimePicker2->setDate(DayNumberToQDate(end));
}

void TNewTaskForm::RadioButtonOnceClick()
{
    GroupBox1->EnableFor(OccurrenceKind::Once);
}

void TNewTaskForm::RadioButtonDailyClick()
{
    GroupBox1->EnableFor(OccurrenceKind::Daily);
}

void TNewTaskForm::RadioButtonWeeklyClick()
{
    GroupBox1->EnableFor(OccurrenceKind::Weekly);
}

void TNewTaskForm::RadioButtonMonthlyClick()
{
    GroupBox1->EnableFor(OccurrenceKind::Monthly);
}

void TNewTaskForm::RadioButtonOnTheClick()
{
    GroupBox1->EnableFor(OccurrenceKind::OnThe);
}

void TNewTaskForm::RadioButtonYearlyClick()
{
    GroupBox1->EnableFor(OccurrenceKind::Yearly);
}

// Each early return leaves the dialog open with its controls as they are, so the user can correct
// the entry and save again. Until AppendTask the work is done on a local record, and a refused
// name or occurrence therefore leaves the task list unchanged.
void TNewTaskForm::SaveBTClick()
{
    const std::optional<std::string> name = AcceptTaskName(this, TaskName->text());
    if (!name)
        return;
    TaskRecord record;
    record.id = taskId_;
    record.SetName(*name);
    record.startDay = QDateToDayNumber(DateTimePicker1->date());
    record.endDay = ChosenEndDay({ DateTimePicker1, DateTimePicker2, NoEndCB });
    GroupBox1->ReadInto(record);
    if (!ConfirmOccurrence(this, record))
        return;
    // The pointer is kept so that exactly this task can be removed if its memo cannot be written.
    cTask* task = AppendTask(record);
    if (!SaveMemo()) {
        // Without its memo file the task is withdrawn; Save may be pressed again.
        RemoveTask(task);
        return;
    }
    // Written after the memo, so a task withdrawn above is not in the list this call saves. Its
    // failure does not stop accept: the task stays in the list and the user is told.
    SaveTaskFile();
    accept();
}

// The file's path comes from taskId_, which stays the same for the dialog's life, so a second try
// goes to the same path. The error is shown here and the caller only has to withdraw the task.
bool TNewTaskForm::SaveMemo()
{
    const RtfSaveResult saved = SaveRtfFile(MemoPath(taskId_), *Memo1->document());
    if (!saved)
        ShowExceptionBox(saved.message + QStringLiteral("\n") + saved.detail);
    return saved.ok;
}

void TNewTaskForm::SaveTaskFile()
{
    const FileResult saved = SaveTasks(DataPath(TaskFileName));
    if (!saved)
        ShowMessageBox(this,
            QStringLiteral("The task was created, but the task file could not be written:\n%1\n\n"
                           "It is written again with the next change and when the program "
                           "closes.")
                .arg(QString::fromStdString(saved.error)),
            QStringLiteral("Tallowin"), MessageIcon::Stop);
}

// There is no task to take back here, because SaveBTClick has already removed one whose memo
// failed.
void TNewTaskForm::CancelBTClick()
{
    reject();
}

// Has to be called before a form is constructed, since FormCreate reads the clock just once, for
// the id.
void TNewTaskForm::SetClockForTesting(std::function<std::int64_t()> clock)
{
    clockForTesting = std::move(clock);
}

} // namespace tallowin
