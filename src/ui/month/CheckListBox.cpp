#include "month/CheckListBox.h"

#include <QApplication>
#include <QFocusEvent>
#include <QStyledItemDelegate>

namespace tallowin {

namespace {
    class FixedHeightDelegate final : public QStyledItemDelegate {
    public:
        using QStyledItemDelegate::QStyledItemDelegate;
        QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
        {
            return { QStyledItemDelegate::sizeHint(option, index).width(),
                CheckListBox::ItemHeight };
        }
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

CheckListBox::CheckListBox(std::function<void()> onExit, QWidget* parent)
    : QListWidget(parent)
    , onExit_(std::move(onExit))
{
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(true);
    setTextElideMode(Qt::ElideNone); // long names are cut at the edge, not shortened
    setItemDelegate(new FixedHeightDelegate(this));
}

void CheckListBox::AddCheckItem(const QString& text)
{
    auto* item = new QListWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    addItem(item);
}

void CheckListBox::focusOutEvent(QFocusEvent* event)
{
    QListWidget::focusOutEvent(event);
    if (FocusMovedWithinWindow(this, event->reason()))
        onExit_();
}

} // namespace tallowin
