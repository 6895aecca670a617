// The rows of the Find window: found tasks in list order, each with its name, its rule in words,
// its dates and the occurrence it is shown on. Texts are made only for the rows painted.
#pragma once

#include "core/search/TaskSearch.h"

#include <QAbstractTableModel>
#include <optional>
#include <vector>

namespace tallowin {

class FoundTasks final : public QAbstractTableModel {
public:
    enum Column { NameColumn, KindColumn, DatesColumn, NextColumn, ColumnCount };

    explicit FoundTasks(QObject* parent = nullptr);

    // The tasks of `index` at the list places `rows` (ascending), the occurrences counted from
    // `today`. The index must outlive its use here.
    void Show(const TaskNameIndex& index, std::vector<std::uint32_t> rows, DayNumber today);
    // Adds list places (ascending) among the rows, keeping list order.
    void Add(const std::vector<std::uint32_t>& places);
    [[nodiscard]] const cTask* TaskAt(int row) const;
    // The row of the task with `id`; -1 when it is not shown.
    [[nodiscard]] int RowOf(std::int32_t id) const;
    // The day the task of `row` is shown on (see ShownOccurrence).
    [[nodiscard]] std::optional<DayNumber> ShownDay(int row) const;

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QVariant headerData(
        int section, Qt::Orientation orientation, int role) const override;

private:
    [[nodiscard]] QString Text(const cTask& task, int column) const;

    const TaskNameIndex* index_ = nullptr;
    std::vector<std::uint32_t> rows_;
    DayNumber today_ = 0;
};

} // namespace tallowin
