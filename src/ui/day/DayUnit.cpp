#include "ui/day/DayUnit.h"

#include "core/store/Calenderclasses.h"
#include "core/text/Ansi.h"
#include "core/workspace/Workspace.h"
#include "platform/MessageBox.h"
#include "platform/Printing.h"
#include "platform/rtf/RtfFile.h"
#include "ui/memo/MemoEdit.h"
#include "ui/memo/MemoLoad.h"
#include "ui/memo/MemoToolbar.h"
#include "ui/month/CheckListBox.h"
#include "ui/month/MemoSteps.h"
#include "ui/month/MonthGrid.h"
#include "ui/month/OpenCalendar.h"
#include "ui/month/TickChange.h"
#include "ui/tasks/DialogParts.h"
#include "ui/tasks/TaskCommands.h"

#include <QComboBox>
#include <QCursor>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWindow>
#include <functional>
#include <string>
#include <utility>

namespace tallowin {

namespace {
    constexpr int ListTop = 56;
    constexpr int ListHeight = 409;
    constexpr int MemoLeft = 272;
    constexpr int MemoWidth = 481;
    constexpr int BelowLists = ListTop + ListHeight + 6;

    QFont WindowFont(int pixelSize, bool bold)
    {
        QFont font(QStringLiteral("MS Sans Serif"));
        font.setPixelSize(pixelSize);
        font.setBold(bold);
        return font;
    }

    QAction* AddItem(QMenu* menu, const char* name, const QString& caption)
    {
        QAction* item
            = caption == QLatin1String("-") ? menu->addSeparator() : menu->addAction(caption);
        item->setObjectName(QLatin1String(name));
        return item;
    }

    // Runs `onChange` whenever the watched control is turned on or off.
    class EnabledWatch final : public QObject {
    public:
        EnabledWatch(std::function<void()> onChange, QObject* watched)
            : QObject(watched)
            , onChange_(std::move(onChange))
        {
            watched->installEventFilter(this);
        }

    protected:
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::EnabledChange)
                onChange_();
            return false;
        }

    private:
        std::function<void()> onChange_;
    };

    // A right-button press on the day list opens its pop-up menu without selecting the item
    // under the mouse, which would drop the memo's edits.
    class RightPressFilter final : public QObject {
    public:
        using QObject::QObject;

    protected:
        bool eventFilter(QObject*, QEvent* event) override
        {
            return (event->type() == QEvent::MouseButtonPress
                       || event->type() == QEvent::MouseButtonDblClick)
                && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton;
        }
    };
} // namespace

TDayForm::TDayForm(OpenCalendar& calendar)
    : QDialog(calendar.Window(),
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowCloseButtonHint)
    , calendar_(calendar)
{
    setObjectName(QStringLiteral("DayForm"));
    setWindowTitle(QStringLiteral("Day Form"));
    setFont(WindowFont(11, false));
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("Client"));
    client->setFixedSize(ClientWidth, ClientHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(client);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    createMenus();
    createLists();
    createMemo();
    createButtons();
    createLoadingBar();
    // Undo and Redo reach what is done here, and wait while the memo has edits not saved.
    new EnabledWatch([this] { ShowUndoSteps(); }, SaveBT);
    steps_ = std::make_unique<UndoHistory::Scope>(calendar_.History(), [this] { ShowUndoSteps(); });
    // FormCreate: the formatting bar's lists.
    toolbar_->FillLists();
    // The window takes its size now, so that its native window is made at that size: the
    // size a dialog has before its layout runs is what a display without a window manager
    // would otherwise report back and map.
    layout->activate();
}

TDayForm::~TDayForm()
{
    StopMemoLoad();
}

void TDayForm::createMenus()
{
    auto* MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    layout()->setMenuBar(MainMenu1);
    QMenu* file = MainMenu1->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("File"));
    connect(AddItem(file, "NewTask2", QStringLiteral("&New Task")), &QAction::triggered, this,
        &TDayForm::NewTask2Click);
    connect(AddItem(file, "Print2", QStringLiteral("&Print")), &QAction::triggered, this,
        &TDayForm::Print2Click);
    AddItem(file, "N1", QStringLiteral("-"));
    connect(AddItem(file, "CloseDay1", QStringLiteral("&Close Day")), &QAction::triggered, this,
        &TDayForm::CloseDay1Click);
    // Alt+E stays the Edit button's.
    QMenu* edit = MainMenu1->addMenu(QStringLiteral("E&dit"));
    edit->setObjectName(QStringLiteral("Edit"));
    Undo1 = AddItem(edit, "Undo1", QStringLiteral("&Undo"));
    Undo1->setShortcut(QKeySequence::Undo);
    connect(Undo1, &QAction::triggered, this, &TDayForm::Undo1Click);
    Redo1 = AddItem(edit, "Redo1", QStringLiteral("&Redo"));
    Redo1->setShortcuts(
        { QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y) });
    connect(Redo1, &QAction::triggered, this, &TDayForm::Redo1Click);
}

void TDayForm::createLists()
{
    auto* client = findChild<QWidget*>(QStringLiteral("Client"));
    Label1 = AddLabel("Label1", QString(), QRect(0, 8, ClientWidth, 20), client);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFont(WindowFont(16, true));
    AddLabel("Label2", QStringLiteral("Task"), QRect(8, ListTop - 16, 100, 14), client);

    DayListBox = new CheckListBox([] {}, client);
    DayListBox->setObjectName(QStringLiteral("DayListBox"));
    DayListBox->setGeometry(8, ListTop, 257, ListHeight);
    DayListBox->setFrameShape(QFrame::StyledPanel);
    DayListBox->viewport()->installEventFilter(new RightPressFilter(DayListBox));
    DayListBox->SetOnClickCheck(
        [this](int row) { RecordTick(calendar_.History(), *DayListBox, day_, row); });
    connect(DayListBox->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (DayListBox->SelectedRow() != -1)
            DayListBoxClick();
    });
    PopupMenu1 = new QMenu(DayListBox);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    connect(AddItem(PopupMenu1, "NewTask1", QStringLiteral("New Task")), &QAction::triggered, this,
        &TDayForm::NewTask1Click);
    connect(AddItem(PopupMenu1, "SkipThisDay1", QStringLiteral("Skip This Day")),
        &QAction::triggered, this, &TDayForm::SkipThisDay1Click);
    connect(PopupMenu1, &QMenu::aboutToShow, this, &TDayForm::PopupMenu1Popup);
    DayListBox->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DayListBox, &QWidget::customContextMenuRequested, this,
        [this](QPoint at) { PopupMenu1->popup(DayListBox->viewport()->mapToGlobal(at)); });

    AddLabel(
        "Label4", QStringLiteral("Change Task Priority"), QRect(8, BelowLists, 160, 14), client);
    PriorityCB = new QComboBox(client);
    PriorityCB->setObjectName(QStringLiteral("PriorityCB"));
    PriorityCB->setGeometry(8, BelowLists + 16, 145, 21);
    // activated: the user's choice only, as the design's OnChange.
    connect(PriorityCB, &QComboBox::activated, this, &TDayForm::PriorityCBChange);
}

void TDayForm::createMemo()
{
    auto* client = findChild<QWidget*>(QStringLiteral("Client"));
    AddLabel("Label3", QStringLiteral("Memo"), QRect(MemoLeft, ListTop - 16, 100, 14), client);
    Memo1 = CreateMemo(client);
    Memo1->setGeometry(MemoLeft, ListTop, MemoWidth, ListHeight);
    Memo1->setReadOnly(true);
    connect(Memo1, &QTextEdit::textChanged, this, &TDayForm::Memo1Change);
    toolbar_ = new MemoToolbar(Memo1, QStringLiteral("PopupMenu2"), client);
    toolbar_->move(MemoLeft, BelowLists);
    // Alignment and bullets change the memo only while it is edited.
    toolbar_->SetParagraphChangesAllowed(
        [this] { return DayListBox->SelectedRow() != -1 && !EditBT->isEnabled(); });
    PopupMenu2 = toolbar_->PopupMenu();
    AddItem(PopupMenu2, "N2", QStringLiteral("-"));
    connect(AddItem(PopupMenu2, "Print1", QStringLiteral("Print")), &QAction::triggered, this,
        &TDayForm::Print1Click);
    connect(PopupMenu2, &QMenu::aboutToShow, this, &TDayForm::PopupMenu2Popup);
}

void TDayForm::createButtons()
{
    auto* client = findChild<QWidget*>(QStringLiteral("Client"));
    const int top = ClientHeight - 27; // under the formatting bar
    EditBT = AddDialogButton("EditBT", QStringLiteral("&Edit"), QPoint(512, top), client);
    SaveBT = AddDialogButton("SaveBT", QStringLiteral("Save"), QPoint(595, top), client);
    CloseBT = AddDialogButton("CloseBT", QStringLiteral("&Close Day"), QPoint(678, top), client);
    SaveBT->setEnabled(false);
    connect(EditBT, &QPushButton::clicked, this, &TDayForm::EditBTClick);
    connect(SaveBT, &QPushButton::clicked, this, &TDayForm::SaveBTClick);
    connect(CloseBT, &QPushButton::clicked, this, &TDayForm::CloseBTClick);
}

void TDayForm::createLoadingBar()
{
    auto* client = findChild<QWidget*>(QStringLiteral("Client"));
    MemoLoading = new QFrame(client);
    MemoLoading->setObjectName(QStringLiteral("MemoLoading"));
    MemoLoading->setFrameShape(QFrame::StyledPanel);
    MemoLoading->setAutoFillBackground(true);
    // At the foot of the memo, where it hides least of a large memo that shows as it is built.
    constexpr int width = 220;
    constexpr int height = 37;
    MemoLoading->setGeometry(
        MemoLeft + (MemoWidth - width) / 2, ListTop + ListHeight - height - 12, width, height);
    AddLabel("MemoLoadingLabel", QStringLiteral("Loading memo\u2026"), QRect(10, 11, 120, 14),
        MemoLoading);
    QPushButton* cancel = AddDialogButton(
        "CancelLoadBT", QStringLiteral("Cancel"), QPoint(width - 75 - 6, 6), MemoLoading);
    connect(cancel, &QPushButton::clicked, this, &TDayForm::CancelLoadBTClick);
    MemoLoading->hide();
}

void TDayForm::SetDay(DayNumber day)
{
    day_ = day;
    Label1->setText(
        QLocale().toString(DayNumberToQDate(day), QStringLiteral("dddd, MMMM dd, yyyy")));
}

void TDayForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TDayForm::FormShow()
{
    CopyFromCell();
    EditBT->setEnabled(false);
    SaveBT->setEnabled(false);
    Memo1->setReadOnly(true);
    // Reading the memo enables Edit, or reports why it cannot be read and leaves Edit and
    // Save off, so that nothing is written over a memo the window does not hold.
    const int row = SelectedItemIndex(SelectedCell);
    if (row != -1 && row < DayListBox->Count())
        DayListBox->SelectRow(row); // runs DayListBoxClick
}

void TDayForm::CopyFromCell()
{
    const CheckListBox* cell = DayCell[static_cast<std::size_t>(SelectedCell)].list;
    DayListBox->Assign(cell->Items());
}

void TDayForm::CopyIntoCell() const
{
    DayCell[static_cast<std::size_t>(SelectedCell)].list->Assign(DayListBox->Items());
}

void TDayForm::DayListBoxClick()
{
    const int row = DayListBox->SelectedRow();
    if (row == -1)
        return;
    const std::int32_t id = DayListBox->Item(row).taskId;
    StopMemoLoad(); // still reading the memo of the task selected before
    if (FindTask(id)) {
        Memo1->clear();
        LoadMemo(id);
    }
    SaveBT->setEnabled(false);
    Memo1->setReadOnly(true);
    FillPriorityBox();
}

void TDayForm::LoadMemo(std::int32_t id)
{
    loadedTaskId_.reset();
    EditBT->setEnabled(false);
    if (ReadsInBackground(MemoPath(id))) {
        memoLoad_ = new MemoLoad(
            MemoPath(id), *Memo1->document(),
            [this, id](const RtfReadResult& loaded) { MemoLoaded(id, loaded); }, this);
        ShowLoading(true);
        return;
    }
    // The busy pointer while the memo is read and laid out, gone before any message about it.
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    QGuiApplication::sync(); // shown now, not when the event loop next runs
    const RtfReadResult loaded = LoadRtfFile(MemoPath(id), *Memo1->document());
    QGuiApplication::restoreOverrideCursor();
    if (!loaded) {
        MemoUnreadable(loaded.message);
        return;
    }
    loadedTaskId_ = id;
    EditBT->setEnabled(true);
}

void TDayForm::MemoLoaded(std::int32_t id, const RtfReadResult& loaded)
{
    std::exchange(memoLoad_, nullptr)->deleteLater(); // it is running this call
    ShowLoading(false);
    if (!loaded) {
        MemoUnreadable(loaded.message);
        return;
    }
    loadedTaskId_ = id;
    EditBT->setEnabled(true);
}

void TDayForm::MemoUnreadable(const QString& message)
{
    loadedTaskId_.reset();
    EditBT->setEnabled(false);
    SaveBT->setEnabled(false);
    Memo1->setReadOnly(true);
    FillPriorityBox();
    // On opening the window is not on screen yet: the box comes over the main window then,
    // where the user is looking, rather than at a corner of the screen.
    QWidget* owner = windowHandle() && windowHandle()->isVisible() ? static_cast<QWidget*>(this)
                                                                   : calendar_.Window();
    ShowMessageBox(owner, message, QStringLiteral("Tallowin"), MessageIcon::Stop);
}

void TDayForm::StopMemoLoad()
{
    if (memoLoad_ == nullptr)
        return;
    delete std::exchange(memoLoad_, nullptr);
    ShowLoading(false);
    Memo1->clear(); // what was built of the memo, which is not all of it
}

// "Loading memo..." with its Cancel while a memo is read or built; the memo is not printed
// before all of it is in.
void TDayForm::ShowLoading(bool loading)
{
    MemoLoading->setVisible(loading);
    for (const char* print : { "Print1", "Print2" })
        findChild<QAction*>(QLatin1String(print))->setEnabled(!loading);
}

void TDayForm::CancelLoadBTClick()
{
    StopMemoLoad();
}

void TDayForm::EditBTClick()
{
    if (DayListBox->SelectedRow() == -1)
        return;
    SaveBT->setEnabled(false);
    Memo1->setReadOnly(false);
    EditBT->setEnabled(false);
    ShowMessageBox(this,
        QStringLiteral("If this task is a reoccurring task, all occurrences will be modified with "
                       "the changes you make.\n\nYou must click the Save button to save any "
                       "changes before\nselecting another task or closing this window."),
        QStringLiteral("Warning"), MessageIcon::Information);
}

void TDayForm::Memo1Change()
{
    // Any change while editing, also after a priority move or New Task has left no task
    // selected: the memo still belongs to the task it was loaded from.
    if (!Memo1->isReadOnly() && !EditBT->isEnabled())
        SaveBT->setEnabled(true);
}

std::optional<std::int32_t> TDayForm::MemoTaskId() const
{
    const int row = DayListBox->SelectedRow();
    if (row != -1)
        return DayListBox->Item(row).taskId;
    return loadedTaskId_;
}

TDayForm::MemoSave TDayForm::SaveMemo()
{
    const std::optional<std::int32_t> id = MemoTaskId();
    const cTask* task = id ? FindTask(*id) : nullptr;
    if (!task)
        return MemoSave::NoTask;
    if (IsRecurring(task->record)
        && ShowMessageBox(this,
               QStringLiteral("This task is recurring, if you continue and save, all occurrances "
                              "of this task will be modified.\n\nDo you want to continue?"),
               QStringLiteral("Warning"), MessageIcon::Information, MessageButtons::OkCancel)
            != MessageResult::Ok)
        return MemoSave::Cancelled;
    std::optional<MemoBytes> before = ReadMemoBytes(*id); // for Undo; none when too large
    if (const RtfSaveResult saved = SaveRtfFile(MemoPath(*id), *Memo1->document()); !saved) {
        ShowMessageBox(this, saved.message + QStringLiteral("\n") + saved.detail,
            QStringLiteral("Tallowin"), MessageIcon::Stop);
        return MemoSave::Failed;
    }
    if (before)
        RecordMemoSave(calendar_.History(), *id, std::move(*before));
    EditBT->setEnabled(true);
    return MemoSave::Written;
}

void TDayForm::SaveBTClick()
{
    const MemoSave saved = SaveMemo();
    if (saved == MemoSave::Cancelled || saved == MemoSave::Failed)
        return; // still editing, with Save enabled
    SaveBT->setEnabled(false);
    Memo1->setReadOnly(true);
}

void TDayForm::CloseBTClick()
{
    close();
}

void TDayForm::CloseDay1Click()
{
    close();
}

void TDayForm::done(int result)
{
    if (!FormClose())
        return;
    StopMemoLoad();
    QDialog::done(result);
}

bool TDayForm::FormClose()
{
    if (SaveBT->isEnabled()) {
        // Only an explicit No drops the edits: Escape or the question's close box, like a
        // save that was cancelled or failed, keeps the window open with them.
        const MessageResult answer = ShowMessageBox(this,
            QStringLiteral("Do you wish to save the changes you made to the current task memo?"),
            QStringLiteral("Save"), MessageIcon::Question, MessageButtons::YesNo);
        if (answer == MessageResult::Cancel)
            return false;
        if (answer == MessageResult::Yes) {
            const MemoSave saved = SaveMemo();
            if (saved == MemoSave::Cancelled || saved == MemoSave::Failed)
                return false;
        }
    }
    CopyIntoCell();
    return true;
}

void TDayForm::keyPressEvent(QKeyEvent* event)
{
    // Escape reaches the window from any control that does not use it itself, the memo and
    // the list included.
    if (event->matches(QKeySequence::Cancel)) {
        // While a memo is read, Escape cancels the read, as the Cancel button beside it does.
        if (memoLoad_ != nullptr)
            CancelLoadBTClick();
        else
            CloseBTClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TDayForm::NewTask1Click()
{
    CopyIntoCell();
    // Saves the month's ticks, runs the New task dialog on this day and redraws the month.
    AddTaskOnSelectedDay(calendar_);
    CopyFromCell();
    PriorityCB->clear();
}

void TDayForm::SkipThisDay1Click()
{
    const int row = DayListBox->SelectedRow();
    if (row == -1)
        return;
    const std::int32_t id = DayListBox->Item(row).taskId;
    CopyIntoCell(); // the window's ticks, kept by the redraw
    SkipTaskOnSelectedDay(calendar_, id);
    CopyFromCell();
    PriorityCB->clear();
}

void TDayForm::PopupMenu1Popup()
{
    const int row = DayListBox->SelectedRow();
    const cTask* task = row != -1 ? FindTask(DayListBox->Item(row).taskId) : nullptr;
    PopupMenu1->findChild<QAction*>(QStringLiteral("SkipThisDay1"))
        ->setEnabled(task && IsRecurring(task->record));
}

void TDayForm::NewTask2Click()
{
    NewTask1Click();
}

void TDayForm::Print1Click()
{
    // The PDF proposed is named by the task and the day: "Dentist 2026-12-16".
    const std::optional<std::int32_t> id = MemoTaskId();
    const cTask* task = id ? FindTask(*id) : nullptr;
    const QString name = task ? QString::fromStdString(Cp1252ToUtf8(task->record.Name()))
                              : QStringLiteral("Tallowin Memo");
    PrintDocumentOnDefaultPrinter(this, *Memo1->document(), QStringLiteral("Tallowin Memo"),
        name + QLatin1Char(' ') + DayNumberToQDate(day_).toString(Qt::ISODate));
}

void TDayForm::Print2Click()
{
    Print1Click();
}

void TDayForm::Undo1Click()
{
    UndoOrRedo(&UndoHistory::Undo);
}

void TDayForm::Redo1Click()
{
    UndoOrRedo(&UndoHistory::Redo);
}

void TDayForm::UndoOrRedo(void (UndoHistory::*step)(OpenCalendar&))
{
    if (SaveBT->isEnabled())
        return; // the memo's edits first: saved, or dropped with another task
    const std::optional<std::int32_t> shown = MemoTaskId();
    StopMemoLoad();
    CopyIntoCell(); // the window's ticks, kept by the redraw a step makes
    (calendar_.History().*step)(calendar_);
    CopyFromCell();
    PriorityCB->clear();
    for (int row = 0; shown && row < DayListBox->Count(); ++row)
        if (DayListBox->TaskId(row) == *shown) {
            DayListBox->SelectRow(row); // reads the memo again: the step may have been its own
            return;
        }
    // The task of the memo is not on this day any more.
    loadedTaskId_.reset();
    Memo1->setReadOnly(true);
    Memo1->clear();
    EditBT->setEnabled(false);
}

void TDayForm::ShowUndoSteps()
{
    ShowSteps(calendar_.History(), Undo1, Redo1, !SaveBT->isEnabled());
}

void TDayForm::PopupMenu2Popup()
{
    PopupMenu2->findChild<QAction*>(QStringLiteral("Paste1"))->setEnabled(!Memo1->isReadOnly());
}

} // namespace tallowin
