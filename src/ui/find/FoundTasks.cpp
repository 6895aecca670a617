/*
 * Serves the found tasks to a Qt view as rows of list places, resolved through a name index that
 * is pointed to but not owned. Show replaces index, rows and day together, and Add merges later
 * places in; both reset the model, so an attached view loses its current row and selection. Cell
 * texts are built from the task record on request and not kept.
 */
#include "ui/find/FoundTasks.h"

#include "core/store/Calenderclasses.h"
#include "core/text/Ansi.h"
#include "ui/tasks/DialogParts.h"

#include <QLocale>
#include <algorithm>

namespace tallowin {

namespace {
    QString DateText(DayNumber day)
    {
        return QLocale().toString(DayNumberToQDate(day), QLocale::ShortFormat);
    }
} // namespace

FoundTasks::FoundTasks(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void FoundTasks::Show(const TaskNameIndex& index, std::vector<std::uint32_t> rows, DayNumber today)
{
    beginResetModel();
    index_ = &index;
    rows_ = std::move(rows);
    today_ = today;
    endResetModel();
}

void FoundTasks::Add(const std::vector<std::uint32_t>& places)
{
    // An empty batch must not reach the reset below, which would clear the view's selection for
    // nothing.
    if (places.empty())
        return;
    std::vector<std::uint32_t> merged;
    merged.reserve(rows_.size() + places.size());
    // Both inputs must be ascending: rows 2, 5, 9 and places 3, 7 give 2, 3, 5, 7, 9. A place in
    // both would be listed twice, as the merge drops no duplicates.
    std::merge(
        rows_.begin(), rows_.end(), places.begin(), places.end(), std::back_inserter(merged));
    beginResetModel();
    rows_ = std::move(merged);
    endResetModel();
}

const cTask* FoundTasks::TaskAt(int row) const
{
    // The bounds test also guards index_, which is null until the first Show: rows_ is empty until
    // then.
    return row >= 0 && row < rowCount() ? index_->Task(rows_[static_cast<std::size_t>(row)])
                                        : nullptr;
}

int FoundTasks::RowOf(std::int32_t id) const
{
    // Rows are ordered by list place, not by id, so the search is linear.
    for (int row = 0; row < rowCount(); ++row)
        if (TaskAt(row)->record.id == id)
            return row;
    return -1;
}

std::optional<DayNumber> FoundTasks::ShownDay(int row) const
{
    const cTask* task = TaskAt(row);
    return task ? ShownOccurrence(task->record, today_) : std::nullopt;
}

int FoundTasks::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int FoundTasks::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FoundTasks::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    const cTask* task = TaskAt(index.row());
    return task ? QVariant(Text(*task, index.column())) : QVariant();
}

QString FoundTasks::Text(const cTask& task, int column) const
{
    const TaskRecord& r = task.record;
    switch (column) {
    case NameColumn:
        return QString::fromStdString(Cp1252ToUtf8(r.Name()));
    case KindColumn:
        return QString::fromStdString(RuleInWords(r));
    case DatesColumn:
        if (!IsRecurring(r))
            return DateText(r.startDay);
        // endDay is read only for a recurring task that has an end.
        if (HasNoEnd(r))
            return QStringLiteral("from %1, no end").arg(DateText(r.startDay));
        return QStringLiteral("%1 to %2").arg(DateText(r.startDay), DateText(r.endDay));
    case NextColumn: {
        const std::optional<DayNumber> day = ShownOccurrence(r, today_);
        if (!day)
            return QStringLiteral("on no day");
        // With today_ at 100, an occurrence on day 100 or 103 shows its plain date and one on day
        // 97 shows "last" before it.
        return *day >= today_ ? DateText(*day) : QStringLiteral("last %1").arg(DateText(*day));
    }
    default:
        return {};
    }
}

QVariant FoundTasks::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case NameColumn:
        return QStringLiteral("Name");
    case KindColumn:
        return QStringLiteral("Occurs");
    case DatesColumn:
        return QStringLiteral("Dates");
    case NextColumn:
        return QStringLiteral("Next");
    default:
        return {};
    }
}

} // namespace tallowin
