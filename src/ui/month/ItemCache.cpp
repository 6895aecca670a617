/*
 * Looks up an item by its task's node address and rebuilds it when the record's id or name no
 * longer matches the kept entry.
 */
#include "ui/month/ItemCache.h"

#include "core/month/MonthLayout.h"
#include "core/store/Calenderclasses.h"
#include "core/text/Ansi.h"

namespace tallowin {

namespace {
    // Enough for the largest calendars; beyond it the tasks of long-gone drawings are dropped.
    constexpr qsizetype MaxEntries = qsizetype { 1 } << 20;
} // namespace

// The reference holds only until the next call, which may clear or grow the hash.
const CheckListItem& ItemCache::Of(const cTask* task)
{
    // A task already kept never causes the clearing, even at the full 1,048,576 entries.
    if (entries_.size() >= MaxEntries && !entries_.contains(task))
        entries_.clear();
    Entry& entry = entries_[task];
    const TaskRecord& record = task->record;
    if (!entry.made || entry.item.taskId != record.id || entry.name != record.Name()) {
        const std::string bytes = ItemText(record);
        entry.name = record.Name();
        entry.item = { QString::fromStdString(Cp1252ToUtf8(bytes)),
            QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())), record.id, false };
        entry.made = true;
    }
    return entry.item;
}

} // namespace tallowin
