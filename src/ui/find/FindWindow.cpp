/*
 * Finds tasks as words are typed: matches by name are listed at once, while the memos still in
 * question are read on another thread and their matches added in batches. RunQuery starts each
 * search, from typing or from a change of tasks, and numbers it with generation_ so that batches
 * of an earlier query can be told apart. Batches reach the window's thread as posted events. The
 * selection is carried by task id across refills, and the menu commands follow it. While hidden,
 * the window puts off refilling until Open.
 */
#include "ui/find/FindWindow.h"

#include "core/store/Calenderclasses.h"
#include "core/text/Ansi.h"
#include "core/workspace/Workspace.h"
#include "platform/MessageBox.h"
#include "platform/rtf/RtfText.h"
#include "ui/find/FoundTasks.h"
#include "ui/month/OpenCalendar.h"
#include "ui/month/TaskDeletion.h"
#include "ui/tasks/TaskCommands.h"

#include <QAction>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QScrollBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace tallowin {

namespace {
    // A batch of memo matches on its way from the search's thread to the window's; Qt drops
    // those still on their way when the window goes.
    class BatchEvent final : public QEvent {
    public:
        explicit BatchEvent(MemoSearch::Batch found)
            : QEvent(Kind())
            , batch(std::move(found))
        {
        }
        static QEvent::Type Kind()
        {
            // Registered once, on first use. Both threads come here, one building events and the
            // other comparing types, and the initialisation of a local static is safe between
            // threads.
            static const auto kind = static_cast<QEvent::Type>(QEvent::registerEventType());
            return kind;
        }
        MemoSearch::Batch batch;
    };
} // namespace

void FindWindow::customEvent(QEvent* event)
{
    // The type check is what makes the cast valid, as other custom events could arrive here too.
    if (event->type() == BatchEvent::Kind())
        MemoBatchArrived(static_cast<BatchEvent*>(event)->batch);
}

// The order matters: createMenu needs the layout made by createControls, and TasksChanged needs
// the actions, the list and memoSearch_ to exist.
FindWindow::FindWindow(OpenCalendar& calendar, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , calendar_(calendar)
{
    setObjectName(QStringLiteral("FindForm"));
    setWindowTitle(QStringLiteral("Find Tasks"));
    createControls();
    createMenu();
    resize(800, 440);
    // Batches come on the search's thread; the window takes them on its own, in order.
    memoSearch_ = std::make_unique<MemoSearch>([this](MemoSearch::Batch batch) {
        // postEvent may be called from any thread and takes ownership of the event, so nothing
        // here deletes it.
        QCoreApplication::postEvent(this, new BatchEvent(std::move(batch)));
    });
    // The window is still hidden, so this only marks it stale; the first Open fills the list.
    TasksChanged();
}

FindWindow::~FindWindow()
{
    memoSearch_.reset(); // no batch is handed over once the window is going
}

void FindWindow::createControls()
{
    SearchEdit = new QLineEdit(this);
    SearchEdit->setObjectName(QStringLiteral("SearchEdit"));
    SearchEdit->setPlaceholderText(QStringLiteral("Words of a task's name or memo"));
    SearchEdit->setClearButtonEnabled(true);
    SearchEdit->installEventFilter(this);
    connect(SearchEdit, &QLineEdit::textChanged, this, &FindWindow::SearchEditChange);

    found_ = new FoundTasks(this);
    ResultList = new QTreeView(this);
    ResultList->setObjectName(QStringLiteral("ResultList"));
    ResultList->setModel(found_);
    ResultList->setRootIsDecorated(false);
    ResultList->setUniformRowHeights(true); // rows never asked for unless painted
    ResultList->setSelectionMode(QAbstractItemView::SingleSelection);
    ResultList->setSelectionBehavior(QAbstractItemView::SelectRows);
    ResultList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ResultList->setAllColumnsShowFocus(true);
    const int widths[] = { 220, 210, 220 };
    for (int column = 0; column < 3; ++column)
        ResultList->setColumnWidth(column, widths[column]);
    connect(ResultList, &QTreeView::doubleClicked, this, &FindWindow::ShowInMonthClick);
    // setModel gives the view a new selection model, so this connection has to come after it.
    connect(ResultList->selectionModel(), &QItemSelectionModel::currentChanged, this,
        &FindWindow::UpdateCommands);
    // A model reset clears the current row without a currentChanged signal, so the commands would
    // stay enabled for a row that is gone.
    connect(found_, &QAbstractItemModel::modelReset, this, &FindWindow::UpdateCommands);

    ProgressLabel = new QLabel(this);
    ProgressLabel->setObjectName(QStringLiteral("ProgressLabel"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(SearchEdit);
    layout->addWidget(ResultList, 1);
    layout->addWidget(ProgressLabel);
}

void FindWindow::AddEditMenu(const QList<QAction*>& actions)
{
    // Finds the bar by its object name, so createMenu must have run. The menu shows the caller's
    // actions without owning them.
    QMenu* edit
        = findChild<QMenuBar*>(QStringLiteral("FindMenu"))->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("FindEdit1"));
    edit->addActions(actions);
}

void FindWindow::createMenu()
{
    auto* bar = new QMenuBar(this);
    bar->setObjectName(QStringLiteral("FindMenu"));
    layout()->setMenuBar(bar);
    QMenu* task = bar->addMenu(QStringLiteral("&Task"));
    task->setObjectName(QStringLiteral("FindTask1"));
    // Builds one Task menu entry. The result is kept only for the commands that UpdateCommands
    // switches off; Close stays available with nothing selected.
    const auto add = [&](const char* name, const QString& caption, const QList<QKeySequence>& keys,
                         void (FindWindow::*handler)()) {
        QAction* item = task->addAction(caption);
        item->setObjectName(QLatin1String(name));
        item->setShortcuts(keys);
        connect(item, &QAction::triggered, this, handler);
        return item;
    };
    // Qt tells the main Return key from the keypad's Enter, so both are listed.
    ShowInMonth1 = add("ShowInMonth1", QStringLiteral("&Show in Month"),
        { QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter) },
        &FindWindow::ShowInMonthClick);
    ModifyFound1 = add("ModifyFound1", QStringLiteral("&Modify..."),
        { QKeySequence(Qt::Key_F2), QKeySequence(Qt::CTRL | Qt::Key_E) }, &FindWindow::ModifyClick);
    // While the search box has the focus it claims Delete for its own text, so the key reaches
    // this command only with the focus elsewhere.
    DeleteFound1 = add("DeleteFound1", QStringLiteral("&Delete"), { QKeySequence::Delete },
        &FindWindow::DeleteClick);
    task->addSeparator();
    add("CloseFind1", QStringLiteral("&Close"), { QKeySequence(Qt::Key_Escape) },
        &FindWindow::CloseClick);
}

void FindWindow::Open()
{
    if (!isVisible() && !placed_) {
        // First shown over the middle of the main window, where the eye already is.
        placed_ = true;
        // Centres by subtracting half the window's size: at 800 by 440, rect().center() is (399,
        // 219), so a main window centred at (1000, 600) puts the corner at (601, 381). Later
        // openings keep the place the user left it in.
        move(parentWidget()->frameGeometry().center() - rect().center());
    }
    show();
    // Has to follow show(), because TasksChanged only marks the window stale while it is hidden.
    if (stale_)
        TasksChanged();
    raise();
    activateWindow();
    SearchEdit->setFocus();
    SearchEdit->selectAll();
}

bool FindWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Down and Page Down in the box go on into the list, as in a desktop's search fields.
    if (watched == SearchEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // With an empty list the key stays with the box. Otherwise the first press only moves the
        // focus, and the current row stays as it was.
        if ((key == Qt::Key_Down || key == Qt::Key_PageDown) && found_->rowCount() > 0) {
            ResultList->setFocus();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FindWindow::TasksChanged()
{
    if (!isVisible()) {
        // Nothing is searched for a window no one sees; it holds no task until shown again.
        stale_ = true;
        memoSearch_->Stop();
        index_.Rebuild(nullptr);
        found_->Show(index_, {}, Today());
        return;
    }
    stale_ = false;
    // Read before the refill, while the row numbers still belong to the old list.
    const std::optional<std::int32_t> keep = SelectedId();
    index_.Rebuild(TaskList);
    RunQuery(keep);
}

void FindWindow::SearchEditChange()
{
    RunQuery(SelectedId());
}

void FindWindow::RunQuery(std::optional<std::int32_t> keep)
{
    const std::vector<std::string> words = SearchWords(SearchEdit->text());
    TaskNameIndex::Matches matches = index_.Match(words);
    // Raised even when no memo search follows. If query 8 replaces query 7, a batch of 7 already
    // posted still arrives, but its number no longer matches and it is dropped.
    ++generation_;
    // Only byName is moved out here; byMemo is still needed below.
    found_->Show(index_, std::move(matches.byName), Today());
    SelectTask(keep);
    searchingMemos_ = !matches.byMemo.empty();
    if (searchingMemos_)
        memoSearch_->Start(generation_, words, std::move(matches.byMemo), DataPath("").string());
    else
        memoSearch_->Stop();
    ShowCount();
}

void FindWindow::MemoBatchArrived(const MemoSearch::Batch& batch)
{
    if (batch.generation != generation_)
        return; // of a query typed over since
    // A batch may carry progress alone. The list is then left untouched.
    if (!batch.found.empty()) {
        const std::optional<std::int32_t> keep = SelectedId();
        // Making a row current can scroll the list to it, so the position is put back for a user
        // reading further down.
        const int scrolled = ResultList->verticalScrollBar()->value();
        found_->Add(batch.found);
        SelectTask(keep);
        ResultList->verticalScrollBar()->setValue(scrolled);
    }
    searchingMemos_ = !batch.done;
    if (searchingMemos_)
        ProgressLabel->setText(QStringLiteral("Searching memos… %1 of %2")
                                   .arg(QLocale().toString(static_cast<qulonglong>(batch.checked)),
                                       QLocale().toString(static_cast<qulonglong>(batch.total))));
    else
        ShowCount();
}

// Gives a number only once it is final, since memo matches may still raise it.
void FindWindow::ShowCount()
{
    if (searchingMemos_) {
        ProgressLabel->setText(QStringLiteral("Searching memos…"));
        return;
    }
    const int count = found_->rowCount();
    ProgressLabel->setText(count == 0 ? QStringLiteral("No task found")
            : count == 1              ? QStringLiteral("1 task")
                                      : QStringLiteral("%1 tasks").arg(QLocale().toString(count)));
}

std::optional<std::int32_t> FindWindow::SelectedId() const
{
    // With no current row, row() is -1, and TaskAt is relied on to answer that with null.
    if (const cTask* task = found_->TaskAt(ResultList->currentIndex().row()))
        return task->record.id;
    return std::nullopt;
}

// Selects the task with this id, or else the row still current, or else the first. If task 42 is
// gone from a list of 5 and no row is current, row 0 is taken, so Enter works straight after
// typing. An empty list selects nothing.
void FindWindow::SelectTask(std::optional<std::int32_t> id)
{
    int row = id ? found_->RowOf(*id) : -1;
    if (row < 0 && found_->rowCount() > 0)
        row = ResultList->currentIndex().isValid() ? ResultList->currentIndex().row() : 0;
    if (row >= 0)
        ResultList->setCurrentIndex(found_->index(row, 0));
    // Called directly because setting the index that is already current sends no signal.
    UpdateCommands();
}

// A disabled action ignores its shortcuts as well, so Enter, F2 and Delete do nothing without a
// selected task.
void FindWindow::UpdateCommands()
{
    const bool selected = SelectedId().has_value();
    for (QAction* item : { ShowInMonth1, ModifyFound1, DeleteFound1 })
        item->setEnabled(selected);
}

void FindWindow::ShowInMonthClick()
{
    const std::optional<std::int32_t> id = SelectedId();
    if (!id)
        return;
    // Back in this window, the keys act on the row shown (Delete, F2), not on the box's text.
    ResultList->setFocus();
    // Empty for a task that has no occurrence to show; the question below then offers to change
    // its dates instead.
    if (const std::optional<DayNumber> day = found_->ShownDay(ResultList->currentIndex().row())) {
        calendar_.ShowTaskOn(*day, *id);
        return;
    }
    // TaskAt needs no null check, as SelectedId has just found a task in this same row.
    const QString name = QString::fromStdString(
        Cp1252ToUtf8(found_->TaskAt(ResultList->currentIndex().row())->record.Name()));
    if (ShowMessageBox(this,
            QStringLiteral("\"%1\" occurs on no day, so no month shows it: its end comes before "
                           "its first occurrence, or its rule finds no day between its dates."
                           "\n\nModify it?")
                .arg(name),
            QStringLiteral("Find Tasks"), MessageIcon::Information, MessageButtons::YesNo)
        == MessageResult::Yes)
        ModifyTask(calendar_, *id, this);
}

// Passes the id, not the row or the task object, so nothing here relies on either after the call.
void FindWindow::ModifyClick()
{
    if (const std::optional<std::int32_t> id = SelectedId())
        ModifyTask(calendar_, *id, this);
}

void FindWindow::DeleteClick()
{
    if (const std::optional<std::int32_t> id = SelectedId())
        DeleteTask(calendar_, *id, this);
}

void FindWindow::CloseClick()
{
    close();
}

void FindWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Closing hides the window too, so reading memos ends here whichever way it goes.
    memoSearch_->Stop();
    searchingMemos_ = false;
}

} // namespace tallowin
