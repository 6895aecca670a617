// A day cell's check list: single selection, items 13 pixels high with a tick box each, no frame.
// An item shows its task's name only (cut short with an ellipsis where the cell is too narrow)
// and, on hovering, the task's full name, kind and dates; the list with the focus is framed.
//
// A list view over its own small model rather than a QListWidget: a month of a large calendar
// holds tens of thousands of items, and filling a list in one step from a vector costs a
// fraction of creating an item object per task and day.
#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QFontMetrics>
#include <QListView>
#include <functional>
#include <vector>

namespace tallowin {

struct CheckListItem {
    QString text; // as shown
    QByteArray bytes; // the same text as the program stores names: Windows-1252
    std::int32_t taskId = 0; // TaskIdOfItem of the text
    bool checked = false;
};

class CheckListModel final : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void Assign(std::vector<CheckListItem> items);
    const CheckListItem& At(int row) const { return items_.at(static_cast<std::size_t>(row)); }
    void SetChecked(int row, bool checked);
    const std::vector<CheckListItem>& Items() const { return items_; }
    // Runs after the view changed a tick for the user (click, Space); not for SetChecked.
    void SetOnClickCheck(std::function<void()> onClickCheck)
    {
        onClickCheck_ = std::move(onClickCheck);
    }

private:
    std::vector<CheckListItem> items_;
    std::function<void()> onClickCheck_;
};

// What an item shows of its text in `width` pixels: the task's name alone, without the spaces,
// "id" and number that follow it, ended in "…" where it is too long.
QString ShownItemName(const QString& itemText, const QFontMetrics& metrics, int width);

class CheckListBox final : public QListView {
public:
    static constexpr int ItemHeight = 13;

    // `onExit` runs when the keyboard focus moves from the list to another control of its
    // window; a pop-up menu, a dialog or another application taking the focus is no exit.
    CheckListBox(std::function<void()> onExit, QWidget* parent);
    // `onClickCheck` runs when the user has ticked or unticked an item.
    void SetOnClickCheck(std::function<void()> onClickCheck);

    // Replaces every item; afterwards none is selected.
    void Assign(std::vector<CheckListItem> items);
    int Count() const { return model_->rowCount(); }
    // Every item with its tick, in order.
    std::vector<CheckListItem> Items() const;
    const CheckListItem& Item(int row) const { return model_->At(row); }
    bool IsChecked(int row) const { return model_->At(row).checked; }
    void SetChecked(int row, bool checked) { model_->SetChecked(row, checked); }
    // The selected item's row, or -1.
    int SelectedRow() const;
    void ClearSelection();
    // Selects item `row` and makes it the current one.
    void SelectRow(int row);
    QRect ItemRect(int row) const { return visualRect(model_->index(row)); }

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    CheckListModel* model_;
    std::function<void()> onExit_;
};

} // namespace tallowin
