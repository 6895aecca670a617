/*
 * Shows tasks in a list of fixed-height rows with tick boxes. The model keeps task pointers beside
 * a parallel vector of ticks and their count; the view turns rows into pixels by arithmetic from
 * the scroll bar's value, the top row. Assign resets the model and lays out at once, which gives
 * the scroll bar the range that scrolling relies on. Painting draws from caches: panels and tick
 * boxes kept per list, laid-out names shared between lists, scroll bars in the application's
 * pixmap cache. The lists do not own the tasks, so a task must live as long as a list holds it.
 */
#include "ui/month/CheckListBox.h"

#include "core/month/MonthLayout.h"
#include "core/store/Calenderclasses.h"
#include "core/text/Ansi.h"
#include "ui/month/TaskToolTip.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHoverEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QStyledItemDelegate>
#include <algorithm>

namespace tallowin {

namespace {
    // Answers for the view's items what the style's item views ask of a delegate: their size,
    // a click or Space on the tick box, the tooltip; the view paints the items itself.
    class CheckItemDelegate final : public QStyledItemDelegate {
    public:
        using QStyledItemDelegate::QStyledItemDelegate;

        [[nodiscard]] QSize sizeHint(
            const QStyleOptionViewItem& option, const QModelIndex&) const override
        {
            // The same constant is the unit of the view's row arithmetic, so the delegate and the
            // hit tests agree on where a row ends.
            return { option.rect.width(), CheckListBox::ItemHeight };
        }
    };

    // A list's scroll bar, painted from a picture of the style's drawing kept per look: a month
    // shows up to 37 of them, mostly alike, and the style draws each in gradients. While the
    // mouse is over it or presses it, the style draws it as ever, showing what it points at.
    class CheckListScrollBar final : public QScrollBar {
    public:
        using QScrollBar::QScrollBar;

    protected:
        void paintEvent(QPaintEvent* event) override
        {
            // The button test covers the whole application: a button held down anywhere also sends
            // the bar down the style's own path.
            if (underMouse() || isSliderDown() || QApplication::mouseButtons() != Qt::NoButton) {
                QScrollBar::paintEvent(event);
                return;
            }
            QStyleOptionSlider option;
            initStyleOption(&option);
            // Every part is drawn and none is marked active, so the picture suits any bar with the
            // same key, whatever was last pointed at.
            option.subControls = QStyle::SC_All;
            option.activeSubControls = QStyle::SC_None;
            const qreal ratio = devicePixelRatio();
            // The look is the slider's place and length and whether an end is reached, not the
            // range: lists of 40 and of 4,000 items look alike once the slider is at its
            // shortest.
            const QRect slider = style()->subControlRect(
                QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
            // Bit 1 means the slider is at the start, bit 2 at the end. With a range of 0 to 6,
            // position 0 gives 1, position 3 gives 0 and position 6 gives 2; an empty range gives
            // 3.
            const int ends = (option.sliderPosition == option.minimum ? 1 : 0)
                | (option.sliderPosition == option.maximum ? 2 : 0);
            // Whatever changes the drawing has to be part of the key, or one bar would be painted
            // with another's look. The palette's cache key and the style's address make a change
            // of theme miss the old pictures.
            const QString key
                = QString::asprintf("tallowin-scrollbar:%dx%d:%d,%d,%dx%d:%d:%d:%g:%lld:%d:%d:%p",
                    option.rect.width(), option.rect.height(), slider.x(), slider.y(),
                    slider.width(), slider.height(), ends, static_cast<int>(option.state), ratio,
                    palette().cacheKey(), static_cast<int>(option.orientation),
                    option.upsideDown ? 1 : 0, static_cast<const void*>(style()));
            QPixmap picture;
            if (!QPixmapCache::find(key, &picture)) {
                // Made in device pixels but painted in logical ones: a 16 by 100 bar at a ratio of
                // 1.5 gets a 24 by 150 picture and stays sharp.
                picture = QPixmap(option.rect.size() * ratio);
                picture.setDevicePixelRatio(ratio);
                picture.fill(Qt::transparent);
                QPainter painter(&picture);
                style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, this);
                // The painter has to let go of the picture before the cache takes its copy.
                painter.end();
                QPixmapCache::insert(key, picture);
            }
            QPainter(this).drawPixmap(0, 0, picture);
        }
    };

    // True when the keyboard focus went to another widget of the same window. A pop-up, the menu
    // bar or a switch of windows takes the focus without the user having left the list for another
    // control, so these give false. Qt has already set the new focus widget when the focus-out
    // event arrives, which is why it can be asked for here.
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
    // The last match is taken, so a name that happens to contain the same run of spaces and
    // letters keeps it and loses just the tail. Text without the tail is used whole, and either is
    // then shortened with an ellipsis to fit the width.
    const qsizetype suffix = itemText.lastIndexOf(QLatin1String("            id"));
    const QString name = suffix < 0 ? itemText : itemText.left(suffix);
    return metrics.elidedText(name, Qt::ElideRight, width);
}

QString CheckListItem::Text() const
{
    // The record's text is in Windows-1252, while fromStdString reads UTF-8; without the
    // conversion accented letters would come out wrong.
    return QString::fromStdString(Cp1252ToUtf8(ItemText(task->record)));
}

int CheckListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is one of the items, and items have no children: the list is flat.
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
    // Built from the record's name rather than Text(), whose tail is not meant for the reader.
    if (role == Qt::AccessibleTextRole) // what a screen reader says of the item
        return QStringLiteral("%1, %2").arg(
            QString::fromStdString(Cp1252ToUtf8(tasks_[row]->record.Name())),
            checked_[row] ? QStringLiteral("ticked") : QStringLiteral("not ticked"));
    return {};
}

// The way in for a click or Space on the tick box, which the delegate turns into a new check
// state. Code that calls SetChecked directly changes the tick without running the click handler.
bool CheckListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid() || index.row() >= rowCount())
        return false;
    // A partly checked value counts as not ticked, since the model keeps a plain yes or no.
    SetChecked(index.row(), value.toInt() == Qt::Checked);
    // Called after the tick is stored and announced, so the handler reads the new state. It may be
    // unset.
    if (onClickCheck_)
        onClickCheck_(index.row());
    return true;
}

Qt::ItemFlags CheckListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Being user-checkable is what lets the delegate toggle the box; the editable flag is left
    // out, so no text editor opens on an item.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
}

// Replaces the tasks, with no row ticked. Returns false when the list was empty and stays so,
// which spares the caller a layout; any other call is a full reset, even with the same tasks, and
// a reset drops the view's selection and current row.
bool CheckListModel::Assign(std::vector<const cTask*> tasks)
{
    if (tasks.empty() && tasks_.empty())
        return false;
    beginResetModel();
    tasks_ = std::move(tasks);
    checked_.assign(tasks_.size(), false);
    ticked_ = 0;
    endResetModel();
    return true;
}

// As the other Assign, but takes the ticks along. The id in each item is not stored, because At
// reads it from the task's record again.
bool CheckListModel::Assign(const std::vector<CheckListItem>& items)
{
    if (items.empty() && tasks_.empty())
        return false;
    beginResetModel();
    tasks_.clear();
    checked_.clear();
    ticked_ = 0;
    tasks_.reserve(items.size());
    checked_.reserve(items.size());
    for (const CheckListItem& item : items) {
        tasks_.push_back(item.task);
        checked_.push_back(item.checked);
        // The count must equal the number of true entries in checked_: TickedRows stops searching
        // by it.
        ticked_ += item.checked ? 1 : 0;
    }
    endResetModel();
    return true;
}

CheckListItem CheckListModel::At(int row) const
{
    const auto at = static_cast<std::size_t>(row);
    // at() throws for a row out of range, a negative one included since the cast makes it huge.
    // The unchecked read of checked_ below relies on that and on both vectors having the same
    // length.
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

// Gives the ticked rows in ascending order and stops as soon as it has found as many as are
// ticked: with ticks on rows 0 and 2 of a list of 400, it looks at three entries.
std::vector<int> CheckListModel::TickedRows() const
{
    std::vector<int> rows;
    rows.reserve(static_cast<std::size_t>(ticked_));
    for (std::size_t row = 0; row < checked_.size() && static_cast<int>(rows.size()) < ticked_;
         ++row)
        if (checked_[row])
            rows.push_back(static_cast<int>(row));
    return rows;
}

void CheckListModel::SetChecked(int row, bool checked)
{
    const auto at = static_cast<std::size_t>(row);
    // The count moves only when the tick really changes. Ticking a ticked row again would
    // otherwise count it twice, and TickedRows would search on for a row that is not there.
    if (checked_.at(at) != checked) {
        ticked_ += checked ? 1 : -1;
        checked_[at] = checked;
    }
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed, { Qt::CheckStateRole });
}

CheckListBox::CheckListBox(std::function<void()> onExit, QWidget* parent)
    : QAbstractItemView(parent)
    , model_(new CheckListModel(this))
    , onExit_(std::move(onExit))
{
    // The first list makes the shared layouts and the last one to go frees them. The counter has
    // no lock, which suits widgets, as they live on the GUI thread.
    if (lists_++ == 0)
        names_ = std::make_unique<NameLayouts>();
    setVerticalScrollBar(new CheckListScrollBar(Qt::Vertical, this));
    setModel(model_);
    setItemDelegate(new CheckItemDelegate(this));
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Names are shortened to the width of the view, so there is nothing to scroll to sideways.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

CheckListBox::~CheckListBox()
{
    if (--lists_ == 0)
        names_.reset();
}

// Laid out at once rather than in the event loop's next pass, after the next paint: that paint
// shows the new items and scroll bar, and the list is not painted twice.
void CheckListBox::Assign(std::vector<const cTask*> tasks)
{
    // The layout runs updateGeometries, so the scroll range fits the new number of rows before the
    // caller selects or scrolls.
    if (model_->Assign(std::move(tasks)))
        doItemsLayout();
}

void CheckListBox::Assign(const std::vector<CheckListItem>& items)
{
    if (model_->Assign(items))
        doItemsLayout();
}

void CheckListBox::SetOnClickCheck(std::function<void(int row)> onClickCheck)
{
    model_->SetOnClickCheck(std::move(onClickCheck));
}

int CheckListBox::SelectedRow() const
{
    // Single selection leaves at most one index here; -1 stands for none.
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.front().row();
}

void CheckListBox::SelectRow(int row)
{
    // A row outside the list gives an invalid index, which leaves the list without a current row.
    setCurrentIndex(model_->index(row));
}

void CheckListBox::ClearSelection()
{
    // The current row and the selection are kept apart in Qt: the first carries the focus
    // rectangle and is where the arrow keys start, the second is the highlight. Both have to go.
    setCurrentIndex({});
    clearSelection();
}

// The view scrolls by whole items: the scroll bar's value is the top row.
int CheckListBox::TopRow() const
{
    return verticalScrollBar()->value();
}

int CheckListBox::RowsInView() const
{
    // Whole rows only; one cut short at the bottom is not counted. The minimum of 1 keeps Page Up
    // and Page Down moving in a view lower than a row.
    return std::max(1, viewport()->height() / ItemHeight);
}

void CheckListBox::SetShowsMore(bool showsMore)
{
    showsMore_ = showsMore;
    viewport()->update();
}

// Tasks left below a full view: the last row counts them instead of showing one.
int CheckListBox::ShownRows() const
{
    const int left = std::max(0, model_->rowCount() - TopRow());
    const int rows = RowsInView();
    // With 10 tasks and room for 4 rows, the top position shows 3 tasks and gives the fourth row
    // to the count. Scrolled to top row 6, exactly 4 are left and all are shown. A view of one row
    // keeps its task instead of giving its only place to the count.
    return showsMore_ && left > rows && rows > 1 ? rows - 1 : std::min(left, rows);
}

int CheckListBox::MoreBelow() const
{
    // In the same example 10 - 0 - 3 gives "+7" at the top, and 10 - 6 - 4 gives 0 at the end,
    // where no count is drawn.
    return showsMore_ ? std::max(0, model_->rowCount() - TopRow() - ShownRows()) : 0;
}

QRect CheckListBox::MoreRect() const
{
    if (MoreBelow() == 0)
        return {};
    return { 0, ShownRows() * ItemHeight, viewport()->width(), ItemHeight };
}

// The top row that puts `row` last in view. With 10 tasks and 4 rows, row 5 needs top 2 in a plain
// list (2 to 5), but top 3 when a count is shown (3 to 5, then the count). Row 8 would give 6,
// which is also the limit 10 - 4. Early rows can give a negative result, which the scroll bar
// corrects.
int CheckListBox::TopShowingAtBottom(int row) const
{
    const int rows = RowsInView();
    if (!showsMore_ || rows < 2)
        return row - rows + 1;
    // Above the last rows a row shows over "+N"; among them, the view to the end shows all.
    return std::min(row - rows + 2, model_->rowCount() - rows);
}

int CheckListBox::verticalOffset() const
{
    return TopRow() * ItemHeight;
}

QRect CheckListBox::visualRect(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != model_)
        return {};
    // Relative to the viewport and not cut to it: with top row 5, row 2 lies three rows above the
    // upper edge.
    return { 0, (index.row() - TopRow()) * ItemHeight, viewport()->width(), ItemHeight };
}

QModelIndex CheckListBox::indexAt(const QPoint& point) const
{
    // A negative y needs its own test, because integer division rounds towards zero and would take
    // a point just above the view for the top row.
    if (point.x() < 0 || point.x() >= viewport()->width() || point.y() < 0)
        return {};
    if (showsMore_ && point.y() >= ShownRows() * ItemHeight)
        return {}; // a row cut short, or "+N"
    const int row = TopRow() + point.y() / ItemHeight;
    return row < model_->rowCount() ? model_->index(row) : QModelIndex();
}

void CheckListBox::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!index.isValid() || index.model() != model_)
        return;
    const int row = index.row();
    const int top = TopRow();
    const int rows = RowsInView();
    int value = top;
    switch (hint) {
    case EnsureVisible:
        // Tested against ShownRows rather than RowsInView, so a row hidden behind the count is
        // treated as out of view and scrolled to.
        if (row < top)
            value = row;
        else if (row >= top + ShownRows())
            value = TopShowingAtBottom(row);
        break;
    case PositionAtTop:
        value = row;
        break;
    case PositionAtBottom:
        value = TopShowingAtBottom(row);
        break;
    case PositionAtCenter:
        // With 5 rows in view, row 10 gives top 8, so rows 8 to 12 show and row 10 is in the
        // middle.
        value = row - rows / 2;
        break;
    }
    // The scroll bar limits the value to its range, so the sums above may go below 0 or past the
    // end.
    verticalScrollBar()->setValue(value);
}

QModelIndex CheckListBox::moveCursor(CursorAction action, Qt::KeyboardModifiers)
{
    const int count = model_->rowCount();
    // Has to come before the clamp at the end, whose upper bound would be -1 for an empty list.
    if (count == 0)
        return {};
    const QModelIndex current = currentIndex();
    // With no current row, the first key goes to the first row, whichever key it is.
    if (!current.isValid())
        return model_->index(0);
    int row = current.row();
    switch (action) {
    case MoveUp:
    case MovePrevious:
        --row;
        break;
    case MoveDown:
    case MoveNext:
        ++row;
        break;
    case MovePageUp:
        row -= RowsInView();
        break;
    case MovePageDown:
        row += RowsInView();
        break;
    case MoveHome:
        row = 0;
        break;
    case MoveEnd:
        row = count - 1;
        break;
    case MoveLeft:
    case MoveRight:
        break;
    }
    // Steps past an end stop there: Page Down from row 8 of 10, with 4 rows in view, asks for 12
    // and gets 9.
    return model_->index(std::clamp(row, 0, count - 1));
}

void CheckListBox::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command)
{
    // A rectangle dragged upwards or leftwards has negative sizes until it is normalised.
    const QRect area = rect.normalized();
    const auto rowAt = [this](int y) {
        // Rounds down for points above the view as well: y = -1 is the row before the top one,
        // where plain division would give the top row itself.
        return TopRow() + (y >= 0 ? y / ItemHeight : (y - ItemHeight + 1) / ItemHeight);
    };
    const int first = std::max(0, rowAt(area.top()));
    // Rows behind the count cannot be selected by a rectangle, since they are not on the screen.
    const int shownEnd = showsMore_ ? TopRow() + ShownRows() : model_->rowCount();
    const int last = std::min(shownEnd - 1, rowAt(area.bottom()));
    if (first > last || area.right() < 0 || area.left() >= viewport()->width()) {
        // The command is passed on even with nothing to select, so that one which clears first
        // still removes the old selection.
        selectionModel()->select(QItemSelection(), command);
        return;
    }
    selectionModel()->select(QItemSelection(model_->index(first), model_->index(last)), command);
}

// Rows of a range lie directly below each other, so uniting the first and last rectangles covers
// those between; the parts scrolled out of view are cut off.
QRegion CheckListBox::visualRegionForSelection(const QItemSelection& selection) const
{
    QRegion region;
    for (const QItemSelectionRange& range : selection)
        if (range.isValid() && range.model() == model_)
            region += visualRect(model_->index(range.top()))
                          .united(visualRect(model_->index(range.bottom())))
                          .intersected(viewport()->rect());
    return region;
}

// The scroll bar shows when the items do not all fit. Its policy is set here rather than left
// "as needed", which would show it one pass of the event loop later, after a paint without it.
void CheckListBox::updateGeometries()
{
    const int rows = RowsInView();
    // The highest top row: 10 tasks with 4 rows in view give 6, so the end of the scroll shows
    // rows 6 to 9. When everything fits it is 0.
    const int beyond = std::max(0, model_->rowCount() - rows);
    verticalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setPageStep(rows);
    verticalScrollBar()->setRange(0, beyond);
    // Set only when it changes: setting it lays the scroll area out again, even to the same.
    const Qt::ScrollBarPolicy policy = beyond > 0 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    if (verticalScrollBarPolicy() != policy)
        setVerticalScrollBarPolicy(policy);
    QAbstractItemView::updateGeometries();
}

// Scrolled by whole items, a list repaints its few rows (and the focus frame) whole.
void CheckListBox::scrollContentsBy(int, int)
{
    viewport()->update();
}

bool CheckListBox::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
        // An invalid index has row -1, so the mouse over the count or below the last item marks no
        // row, just as leaving the list does.
        hoverRow_ = indexAt(static_cast<QHoverEvent*>(event)->position().toPoint()).row();
        break;
    case QEvent::HoverLeave:
    case QEvent::Leave:
        hoverRow_ = -1;
        break;
    default:
        break;
    }
    return QAbstractItemView::viewportEvent(event);
}

void CheckListBox::changeEvent(QEvent* event)
{
    // The kept pictures and sizes come from the style, the palette and possibly the font. Enabling
    // or disabling the list needs no clearing, because that is part of the state the pictures are
    // kept by.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange
        || event->type() == QEvent::FontChange)
        ForgetPictures();
    QAbstractItemView::changeEvent(event);
}

void CheckListBox::ForgetPictures()
{
    metrics_.reset();
    panels_.clear();
    tickBoxes_.clear();
}

CheckListBox::Metrics CheckListBox::ItemMetrics()
{
    // Asked of the style once and kept until ForgetPictures, so this is cheap to call for each
    // paint and each new tick box.
    if (!metrics_) {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        metrics_ = Metrics { style()->pixelMetric(QStyle::PM_FocusFrameHMargin, &option, this) + 1,
            QSize(style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, this),
                style()->pixelMetric(QStyle::PM_IndicatorHeight, &option, this)) };
    }
    return *metrics_;
}

namespace {
    // A picture of `size` device-independent pixels on this screen, clear.
    QPixmap ClearPicture(QSize size, qreal ratio)
    {
        QPixmap picture(size * ratio);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        return picture;
    }

    bool IsClear(const QPixmap& picture)
    {
        // Converted first so that each scan line can be read as QRgb values. It goes through the
        // whole picture, which is why Panel does it once for a new picture and not on every paint.
        const QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            if (std::any_of(line, line + image.width(), [](QRgb pixel) { return qAlpha(pixel); }))
                return false;
        }
        return true;
    }
} // namespace

QPixmap CheckListBox::StylePicture(
    QStyle::PrimitiveElement element, QSize size, QStyle::State state, bool checked)
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.palette.setCurrentColorGroup(isEnabled() ? QPalette::Normal : QPalette::Disabled);
    // Drawn at the origin, so one picture serves every row with the same look.
    option.rect = QRect(QPoint(), size);
    option.state = state;
    option.checkState = checked ? Qt::Checked : Qt::Unchecked;
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    QPixmap picture = ClearPicture(size, devicePixelRatio());
    QPainter painter(&picture);
    style()->drawPrimitive(element, &option, &painter, this);
    return picture;
}

// An item's panel as the style draws it (for an unselected item in most styles nothing: then
// the picture is null and nothing is drawn).
const QPixmap& CheckListBox::Panel(QStyle::State state, bool checked, QSize size)
{
    // Panels are kept for one size at a time, and so the key has no size in it. A change of width,
    // as when the scroll bar appears, starts them afresh.
    if (size != panelSize_) {
        panels_.clear();
        panelSize_ = size;
    }
    const std::pair<int, int> key(static_cast<int>(state), checked);
    auto found = panels_.find(key);
    if (found == panels_.end()) {
        const QPixmap picture = StylePicture(QStyle::PE_PanelItemViewItem, size, state, checked);
        // An empty drawing is stored as a null picture, so the style is not asked again for
        // something it does not draw.
        found = panels_.insert(key, IsClear(picture) ? QPixmap() : picture);
    }
    // The reference points into the cache, and the next call may clear or extend it: use it before
    // asking for another panel.
    return *found;
}

const QPixmap& CheckListBox::TickBox(QStyle::State state, bool checked)
{
    // The tick is the second half of the key, so the on or off flag need not be in the caller's
    // state; it is added below for the style.
    const std::pair<int, int> key(static_cast<int>(state), checked);
    auto found = tickBoxes_.find(key);
    if (found == tickBoxes_.end())
        found = tickBoxes_.insert(key,
            StylePicture(QStyle::PE_IndicatorItemViewItemCheck, ItemMetrics().box,
                state | (checked ? QStyle::State_On : QStyle::State_Off), checked));
    return *found;
}

// The names laid out, shared by every list while any lives: the grid shows the same tasks on
// many days and in many months.
struct CheckListBox::NameLayouts {
    // Kept by the name's stored bytes and the width. Tasks with the same name share a layout, and
    // a layout already there is found without converting any text.
    QHash<std::pair<QByteArray, int>, QStaticText> texts;
    QFont font;
};

std::unique_ptr<CheckListBox::NameLayouts> CheckListBox::names_;
int CheckListBox::lists_ = 0;

const QStaticText& CheckListBox::LaidOutName(int row, int width)
{
    constexpr qsizetype MaxKept = 4096; // a few screens of distinct tasks
    // One font holds for the whole cache, so lists in different fonts would keep emptying it for
    // each other. A full cache is emptied too rather than trimmed.
    if (names_->texts.size() >= MaxKept || names_->font != font()) {
        names_->texts.clear();
        names_->font = font();
    }
    const std::string_view name = model_->At(row).task->record.Name();
    const auto size = static_cast<qsizetype>(name.size());
    // The lookup borrows the name's bytes without copying them. The key inserted below has to own
    // a copy, as it stays after this call.
    auto found = names_->texts.constFind({ QByteArray::fromRawData(name.data(), size), width });
    if (found == names_->texts.constEnd()) {
        QStaticText laidOut(ShownItemName(model_->At(row).Text(), fontMetrics(), width));
        // Without this, a name that looks like markup would be shown formatted instead of as
        // typed.
        laidOut.setTextFormat(Qt::PlainText);
        laidOut.prepare({}, font());
        found = names_->texts.insert({ QByteArray(name.data(), size), width }, laidOut);
    }
    return *found;
}

void CheckListBox::focusInEvent(QFocusEvent* event)
{
    QAbstractItemView::focusInEvent(event);
    viewport()->update();
}

void CheckListBox::focusOutEvent(QFocusEvent* event)
{
    QAbstractItemView::focusOutEvent(event);
    viewport()->update();
    // Called without a test, so the constructor has to be given a real function: an empty one
    // would throw here.
    if (FocusMovedWithinWindow(this, event->reason()))
        onExit_();
}

// Each item as the style's item views paint it: the panel (the selection), the tick box, the
// name, the focus rectangle; then the list with the keyboard focus is framed, also when it has
// no item to show it on.
void CheckListBox::paintEvent(QPaintEvent* event)
{
    // On a screen with another scale the kept pictures would be drawn blurred or at the wrong
    // resolution.
    if (devicePixelRatio() != ratio_) {
        ForgetPictures();
        ratio_ = devicePixelRatio();
    }
    QPainter painter(viewport());
    QStyleOptionViewItem base;
    initViewItemOption(&base);
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Normal : QPalette::Disabled;
    const Metrics metrics = ItemMetrics();
    const int width = viewport()->width();
    // One margin before the box and two after it: a margin of 3 and a box 13 wide put the name at
    // 22.
    const int textX = metrics.margin + metrics.box.width() + 2 * metrics.margin;
    const QModelIndex current = currentIndex();
    const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
    const QItemSelectionModel* selection = selectionModel();
    const int top = TopRow();
    const QRect area = event->rect();
    const int shownEnd = showsMore_ ? top + ShownRows() : model_->rowCount();
    // Just the rows that touch the area to be repainted are drawn, and none that the count stands
    // for.
    const int last = std::min(shownEnd - 1, top + area.bottom() / ItemHeight);
    painter.setFont(font());
    for (int row = top + std::max(0, area.top()) / ItemHeight; row <= last; ++row) {
        const QRect rect(0, (row - top) * ItemHeight, width, ItemHeight);
        QStyle::State state = base.state;
        const bool selected = selection->isSelected(model_->index(row));
        state.setFlag(QStyle::State_Selected, selected);
        state.setFlag(QStyle::State_HasFocus, focus && row == current.row());
        state.setFlag(QStyle::State_MouseOver, row == hoverRow_);
        const bool checked = model_->IsChecked(row);
        if (const QPixmap& panel = Panel(state, checked, rect.size()); !panel.isNull())
            painter.drawPixmap(rect.topLeft(), panel);
        // The focus flag is taken off so that the row with the focus shares its tick box picture
        // with the others.
        painter.drawPixmap(QPoint(rect.left() + metrics.margin,
                               rect.top() + (rect.height() - metrics.box.height()) / 2),
            TickBox(state & ~QStyle::State_HasFocus, checked));

        // The tooltip shows what does not fit.
        const QStaticText& name = LaidOutName(row, rect.right() + 1 - textX);
        painter.setPen(
            base.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        // Static text does not stop at the edges of the row by itself; the clip keeps tall letters
        // out of the rows next to it.
        painter.setClipRect(rect);
        painter.drawStaticText(
            textX, rect.top() + (rect.height() - qRound(name.size().height())) / 2, name);
        painter.setClipping(false);

        if (state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect frame;
            // Copies the part the two kinds of option have in common; the row's own place, state
            // and colours follow.
            frame.QStyleOption::operator=(base);
            frame.rect = rect;
            frame.state = state;
            frame.palette.setCurrentColorGroup(group);
            frame.backgroundColor
                = base.palette.color(group, selected ? QPalette::Highlight : QPalette::Base);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &painter, this);
        }
    }
    if (const int more = MoreBelow(); more > 0) {
        painter.setPen(base.palette.color(group, QPalette::Text));
        // Starts at the same x as the names, so the count lines up with them.
        painter.drawText(MoreRect().adjusted(textX, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
            QStringLiteral("+%1").arg(more));
    }
    if (!hasFocus())
        return;
    painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
    // A one-pixel pen draws its right and bottom lines at x + width and y + height, so the
    // rectangle is made one smaller to keep them inside the viewport.
    painter.drawRect(viewport()->rect().adjusted(0, 0, -1, -1));
}

} // namespace tallowin
