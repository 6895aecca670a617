#include "ui/month/CheckListBox.h"

#include "core/month/MonthLayout.h"
#include "core/store/Calenderclasses.h"
#include "core/text/Ansi.h"
#include "ui/month/TaskToolTip.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHash>
#include <QPainter>
#include <QStaticText>
#include <QStyledItemDelegate>

namespace tallowin {

namespace {
    // Paints an item as the style's item views do (background, selection, tick box, focus),
    // with the name laid out once per task and width and kept: the grid shows the same few
    // names on many days, and laying out every item's text at each paint costs most of a frame.
    class CheckItemDelegate final : public QStyledItemDelegate {
    public:
        using QStyledItemDelegate::QStyledItemDelegate;

        QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
        {
            return { option.rect.width(), CheckListBox::ItemHeight };
        }

        void paint(QPainter* painter, const QStyleOptionViewItem& option,
            const QModelIndex& index) const override
        {
            QStyleOptionViewItem item = option;
            initStyleOption(&item, index);
            const QWidget* widget = item.widget;
            const QStyle* style = widget ? widget->style() : QApplication::style();
            const QString text = item.text;
            item.text.clear();
            style->drawPrimitive(QStyle::PE_PanelItemViewItem, &item, painter, widget);

            const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, &item, widget) + 1;
            const QSize box(style->pixelMetric(QStyle::PM_IndicatorWidth, &item, widget),
                style->pixelMetric(QStyle::PM_IndicatorHeight, &item, widget));
            QStyleOptionViewItem tick = item;
            tick.rect = QRect(QPoint(item.rect.left() + margin,
                                  item.rect.top() + (item.rect.height() - box.height()) / 2),
                box);
            tick.state &= ~QStyle::State_HasFocus;
            tick.state |= item.checkState == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
            style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &tick, painter, widget);

            const bool selected = item.state & QStyle::State_Selected;
            painter->setPen(
                item.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
            painter->setFont(item.font);
            const int x = tick.rect.right() + 1 + 2 * margin;
            // The tooltip shows what does not fit.
            const QStaticText& laidOut = LaidOut(text, item.rect.right() + 1 - x, item.font);
            const int y
                = item.rect.top() + (item.rect.height() - qRound(laidOut.size().height())) / 2;
            painter->save();
            painter->setClipRect(item.rect, Qt::IntersectClip);
            painter->drawStaticText(x, y, laidOut);
            painter->restore();

            if (item.state & QStyle::State_HasFocus) {
                QStyleOptionFocusRect focus;
                focus.QStyleOption::operator=(item);
                focus.backgroundColor
                    = item.palette.color(selected ? QPalette::Highlight : QPalette::Base);
                style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
            }
        }

    private:
        // The item's name as it fits `width`, laid out; kept by item text and width, as
        // shortening a name measures it glyph by glyph.
        const QStaticText& LaidOut(const QString& text, int width, const QFont& font) const
        {
            constexpr qsizetype MaxKept = 4096; // a few screens of distinct tasks
            if (font != font_) {
                texts_.clear();
                font_ = font;
            }
            if (texts_.size() >= MaxKept)
                texts_.clear();
            const std::pair<QString, int> key(text, width);
            auto found = texts_.find(key);
            if (found == texts_.end()) {
                QStaticText laidOut(ShownItemName(text, QFontMetrics(font), width));
                laidOut.setTextFormat(Qt::PlainText);
                laidOut.prepare({}, font);
                found = texts_.insert(key, laidOut);
            }
            return *found;
        }

        mutable QHash<std::pair<QString, int>, QStaticText> texts_;
        mutable QFont font_;
    };

    bool FocusMovedWithinWindow(const QWidget* from, Qt::FocusReason reason)
    {
        if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason
            || reason == Qt::MenuBarFocusReason)
            return false;
        const QWidget* to = QApplication::focusWidget();
        return to && to != from && to->window() == from->window();
    }
} // namespace

QString ShownItemName(const QString& itemText, const QFontMetrics& metrics, int width)
{
    const qsizetype suffix = itemText.lastIndexOf(QLatin1String("            id"));
    const QString name = suffix < 0 ? itemText : itemText.left(suffix);
    return metrics.elidedText(name, Qt::ElideRight, width);
}

QString CheckListItem::Text() const
{
    return QString::fromStdString(Cp1252ToUtf8(ItemText(task->record)));
}

int CheckListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(tasks_.size());
}

QVariant CheckListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const auto row = static_cast<std::size_t>(index.row());
    if (role == Qt::DisplayRole)
        return At(index.row()).Text();
    if (role == Qt::CheckStateRole)
        return checked_[row] ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::ToolTipRole)
        return TaskToolTip(tasks_[row]->record.id);
    return {};
}

bool CheckListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid() || index.row() >= rowCount())
        return false;
    SetChecked(index.row(), value.toInt() == Qt::Checked);
    if (onClickCheck_)
        onClickCheck_();
    return true;
}

Qt::ItemFlags CheckListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
}

void CheckListModel::Assign(std::vector<const cTask*> tasks)
{
    if (tasks.empty() && tasks_.empty())
        return;
    beginResetModel();
    tasks_ = std::move(tasks);
    checked_.assign(tasks_.size(), false);
    endResetModel();
}

void CheckListModel::Assign(const std::vector<CheckListItem>& items)
{
    if (items.empty() && tasks_.empty())
        return;
    beginResetModel();
    tasks_.clear();
    checked_.clear();
    tasks_.reserve(items.size());
    checked_.reserve(items.size());
    for (const CheckListItem& item : items) {
        tasks_.push_back(item.task);
        checked_.push_back(item.checked);
    }
    endResetModel();
}

CheckListItem CheckListModel::At(int row) const
{
    const auto at = static_cast<std::size_t>(row);
    const cTask* task = tasks_.at(at);
    return { task, task->record.id, checked_[at] };
}

std::int32_t CheckListModel::TaskIdAt(int row) const
{
    return tasks_.at(static_cast<std::size_t>(row))->record.id;
}

std::vector<CheckListItem> CheckListModel::Items() const
{
    std::vector<CheckListItem> items;
    items.reserve(tasks_.size());
    for (int row = 0; row < rowCount(); ++row)
        items.push_back(At(row));
    return items;
}

void CheckListModel::SetChecked(int row, bool checked)
{
    checked_.at(static_cast<std::size_t>(row)) = checked;
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed, { Qt::CheckStateRole });
}

CheckListBox::CheckListBox(std::function<void()> onExit, QWidget* parent)
    : QListView(parent)
    , model_(new CheckListModel(this))
    , onExit_(std::move(onExit))
{
    setModel(model_);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(true);
    setTextElideMode(Qt::ElideRight); // as the delegate shortens a long name
    setItemDelegate(new CheckItemDelegate(this));
}

void CheckListBox::SetOnClickCheck(std::function<void()> onClickCheck)
{
    model_->SetOnClickCheck(std::move(onClickCheck));
}

int CheckListBox::SelectedRow() const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.front().row();
}

void CheckListBox::SelectRow(int row)
{
    setCurrentIndex(model_->index(row));
}

void CheckListBox::ClearSelection()
{
    setCurrentIndex({});
    clearSelection();
}

void CheckListBox::focusInEvent(QFocusEvent* event)
{
    QListView::focusInEvent(event);
    viewport()->update();
}

void CheckListBox::focusOutEvent(QFocusEvent* event)
{
    QListView::focusOutEvent(event);
    viewport()->update();
    if (FocusMovedWithinWindow(this, event->reason()))
        onExit_();
}

// The list with the keyboard focus is framed, also when it has no item to show it on.
void CheckListBox::paintEvent(QPaintEvent* event)
{
    QListView::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter painter(viewport());
    painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
    painter.drawRect(viewport()->rect().adjusted(0, 0, -1, -1));
}

} // namespace tallowin
