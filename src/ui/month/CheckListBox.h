// A day cell's check list: single selection, items 13 pixels high with a tick box each, no frame.
// An item shows its task's name only (cut short with an ellipsis where the cell is too narrow)
// and, on hovering, the task's full name, kind and dates; the list with the focus is framed.
//
// An item view of its own over a small model rather than a QListWidget: a month of a large
// calendar holds hundreds of thousands of items. The model holds the tasks' nodes as the month's
// evaluation gives them, with a tick each. The view's rows are all 13 pixels high, so it lays
// out nothing per item and touches only the rows it paints; it paints them from pictures of the
// style's own item panel and tick box, kept per state, and from names laid out once.
#pragma once

#include <QAbstractItemView>
#include <QAbstractListModel>
#include <QByteArray>
#include <QFontMetrics>
#include <QHash>
#include <QPixmap>
#include <QStaticText>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tallowin {

struct cTask;

// An item: a task, shown by its node, and its tick.
struct CheckListItem {
    const cTask* task = nullptr;
    std::int32_t taskId = 0; // the task's id, as TaskIdOfItem reads it from the text
    bool checked = false;

    // The item's text: ItemText of the task ("<name>            id<id>").
    [[nodiscard]] QString Text() const;
};

class CheckListModel final : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Replaces every item with the tasks, none ticked; the nodes must live while they are shown
    // (see KeepRemovedTasks). False when nothing changed (no items before or after).
    bool Assign(std::vector<const cTask*> tasks);
    bool Assign(const std::vector<CheckListItem>& items);
    [[nodiscard]] CheckListItem At(int row) const;
    [[nodiscard]] std::int32_t TaskIdAt(int row) const;
    [[nodiscard]] bool IsChecked(int row) const
    {
        return checked_.at(static_cast<std::size_t>(row));
    }
    void SetChecked(int row, bool checked);
    // The ticked rows in order, found without a look at the rows after the last tick.
    [[nodiscard]] std::vector<int> TickedRows() const;
    [[nodiscard]] std::vector<CheckListItem> Items() const;
    // Runs after the view changed a tick for the user (click, Space), with the item's row; not
    // for SetChecked.
    void SetOnClickCheck(std::function<void(int row)> onClickCheck)
    {
        onClickCheck_ = std::move(onClickCheck);
    }

private:
    std::vector<const cTask*> tasks_;
    std::vector<bool> checked_;
    int ticked_ = 0; // how many of checked_ are set
    std::function<void(int row)> onClickCheck_;
};

// What an item shows of its text in `width` pixels: the task's name alone, without the spaces,
// "id" and number that follow it, ended in "…" where it is too long.
QString ShownItemName(const QString& itemText, const QFontMetrics& metrics, int width);

class CheckListBox final : public QAbstractItemView {
public:
    static constexpr int ItemHeight = 13;

    // `onExit` runs when the keyboard focus moves from the list to another control of its
    // window; a pop-up menu, a dialog or another application taking the focus is no exit.
    CheckListBox(std::function<void()> onExit, QWidget* parent);
    ~CheckListBox() override;
    CheckListBox(const CheckListBox&) = delete;
    CheckListBox& operator=(const CheckListBox&) = delete;
    // `onClickCheck` runs when the user has ticked or unticked the item at `row`.
    void SetOnClickCheck(std::function<void(int row)> onClickCheck);

    // Replaces every item; afterwards none is selected.
    void Assign(std::vector<const cTask*> tasks);
    void Assign(const std::vector<CheckListItem>& items);
    [[nodiscard]] int Count() const { return model_->rowCount(); }
    // Every item with its tick, in order.
    [[nodiscard]] std::vector<CheckListItem> Items() const { return model_->Items(); }
    [[nodiscard]] CheckListItem Item(int row) const { return model_->At(row); }
    [[nodiscard]] std::int32_t TaskId(int row) const { return model_->TaskIdAt(row); }
    [[nodiscard]] bool IsChecked(int row) const { return model_->IsChecked(row); }
    void SetChecked(int row, bool checked) { model_->SetChecked(row, checked); }
    [[nodiscard]] std::vector<int> TickedRows() const { return model_->TickedRows(); }
    // The selected item's row, or -1.
    [[nodiscard]] int SelectedRow() const;
    void ClearSelection();
    // Selects item `row` and makes it the current one.
    void SelectRow(int row);
    [[nodiscard]] QRect ItemRect(int row) const { return visualRect(model_->index(row)); }
    // For the grid's cells: rows are shown whole, and where tasks are left below them the last
    // row gives its place to "+N", N the tasks below. Off by default.
    void SetShowsMore(bool showsMore);
    // The rows of tasks shown from the top row on, each whole.
    [[nodiscard]] int ShownRows() const;
    // The tasks below the rows shown that "+N" counts; 0 when it is not shown.
    [[nodiscard]] int MoreBelow() const;
    // Where "+N" is painted; empty when it is not.
    [[nodiscard]] QRect MoreRect() const;

    [[nodiscard]] QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    [[nodiscard]] QModelIndex indexAt(const QPoint& point) const override;

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    [[nodiscard]] int horizontalOffset() const override { return 0; }
    [[nodiscard]] int verticalOffset() const override;
    [[nodiscard]] bool isIndexHidden(const QModelIndex&) const override { return false; }
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    [[nodiscard]] QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The rows wholly inside the viewport, at least one.
    [[nodiscard]] int RowsInView() const;
    // The first top row at which `row` is among the rows shown.
    [[nodiscard]] int TopShowingAtBottom(int row) const;
    [[nodiscard]] int TopRow() const;
    // The style's drawing of `element` for an item in `state`, on a clear picture of `size`.
    QPixmap StylePicture(
        QStyle::PrimitiveElement element, QSize size, QStyle::State state, bool checked);
    // The style's drawing of an item's panel and of its tick box in `state`, kept: every item
    // of a list looks alike but for its state, tick and name.
    const QPixmap& Panel(QStyle::State state, bool checked, QSize size);
    const QPixmap& TickBox(QStyle::State state, bool checked);
    // The name of the task at `row` as it fits `width`, laid out once per name and width.
    const QStaticText& LaidOutName(int row, int width);
    void ForgetPictures();

    CheckListModel* model_;
    std::function<void()> onExit_;
    int hoverRow_ = -1;
    bool showsMore_ = false;
    // Where the tick box and the name go in an item, from the style's metrics.
    struct Metrics {
        int margin = 0;
        QSize box;
    };
    std::optional<Metrics> metrics_;
    [[nodiscard]] Metrics ItemMetrics();
    QHash<std::pair<int, int>, QPixmap> panels_; // by state and tick, for one row size
    QSize panelSize_;
    QHash<std::pair<int, int>, QPixmap> tickBoxes_;
    struct NameLayouts;
    static std::unique_ptr<NameLayouts> names_;
    static int lists_; // the lists alive, which share names_
    qreal ratio_ = 0; // the screen's device pixel ratio the pictures were made for
};

} // namespace tallowin
