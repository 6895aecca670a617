/*
 * Turns a month's tasks into a self-contained PrintedMonth and paints it as a calendar page.
 * MonthToPrint evaluates the month, lets the caller tick the resulting lists and copies names and
 * ticks out, so painting needs no task records. PaintMonthPage then works from top to bottom:
 * title, weekday header, day cells and finally the grid lines. MonthPrintJob wraps page setup and
 * painting in callbacks for the printing code. The data keeps the calendar's cells, which start on
 * Sunday, apart from the page's columns, which start on firstWeekday.
 */
#include "ui/print/MonthPage.h"

#include "core/month/MonthLayout.h"
#include "core/store/Calenderclasses.h"
#include "core/text/Ansi.h"
#include "platform/ThemeColours.h"

#include <QLocale>
#include <QMarginsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <array>
#include <memory>

namespace tallowin {

namespace {
    constexpr int Columns = 7;
    constexpr int Rows = 6; // enough weeks for any month, whichever day the week starts on
    // As the window's weekday header.
    const QColor HeaderColour(191, 205, 219);
    const QColor OutsideMonthColour(242, 242, 242);
    // The window's red of weekend numbers as it reads on white paper.
    const QColor WeekendRed = Readable(QColor(255, 0, 0), { QColor(Qt::white) });
    // Indexed by weekday with Sunday 0, the numbering of firstWeekday. These names are fixed,
    // while the month's name in the title follows the locale.
    const std::array<QString, 7> WeekdayNames { QStringLiteral("Sunday"), QStringLiteral("Monday"),
        QStringLiteral("Tuesday"), QStringLiteral("Wednesday"), QStringLiteral("Thursday"),
        QStringLiteral("Friday"), QStringLiteral("Saturday") };

    // Sizes are given in points and drawn in the device's pixels.
    class PageUnits {
    public:
        explicit PageUnits(const QPaintDevice& device)
            : device_(device)
        {
        }
        [[nodiscard]] double Points(double points) const
        {
            // A point is 1/72 inch: on a device of 600 dpi, 3 points become 25 pixels. The
            // vertical resolution is used for widths too.
            return points * device_.logicalDpiY() / 72.0;
        }
        [[nodiscard]] const QPaintDevice& Device() const { return device_; }

    private:
        const QPaintDevice& device_;
    };

    QFont PageFont(double points, bool bold = false, bool italic = false)
    {
        QFont font;
        font.setPointSizeF(points);
        font.setBold(bold);
        font.setItalic(italic);
        return font;
    }

    // A paragraph laid out in lines of `width`, words kept whole where they fit.
    void LayOut(QTextLayout& layout, double width)
    {
        QTextOption option;
        // A word is broken inside only when it is wider than a whole line, so a long name without
        // spaces still stays within its column.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        double height = 0;
        // createLine returns an invalid line once the text is used up. Each line is placed below
        // the heights of those before it, which gives the layout the bounding height PaintTasks
        // measures.
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, height));
            height += line.height();
        }
        layout.endLayout();
    }

    // The same layout is measured and later drawn, so the line breaks that decided what fits are
    // the ones that appear on paper.
    std::unique_ptr<QTextLayout> Paragraph(
        const QString& text, const QFont& font, const PageUnits& units, double width)
    {
        // The layout measures with the device's own resolution.
        auto layout = std::make_unique<QTextLayout>(text, font, &units.Device());
        LayOut(*layout, width);
        return layout;
    }

    // A day's tasks in `area`, each a tick box and its name wrapped beside it, as many as fit;
    // the rest are counted in a last line "+N more".
    void PaintTasks(
        QPainter& painter, const QRectF& area, const PrintedDay& day, const PageUnits& units)
    {
        const std::vector<PrintedTask>& tasks = day.tasks;
        const QFont font = PageFont(8);
        const QFontMetricsF metrics(font, &units.Device());
        // The trailing space is part of the measure and makes the gap between box and name;
        // wrapped lines of the name stay indented by this width.
        const double boxWidth = metrics.horizontalAdvance(QStringLiteral("\u2611 "));
        // Kept at 1 pixel or more, so a very narrow cell never asks for lines of zero or negative
        // width.
        const double nameWidth = std::max(area.width() - boxWidth, 1.0);
        const double gap = units.Points(1);

        std::vector<std::unique_ptr<QTextLayout>> names;
        std::vector<double> bottoms; // of each task, from the top of the area
        double used = 0;
        for (const PrintedTask& task : tasks) {
            // Stopping here spares laying out names that lie below the cell. It also leaves names
            // shorter than tasks, which the test below takes as a sign that not everything fits.
            if (used > area.height())
                break; // the rest cannot show
            names.push_back(Paragraph(task.name, font, units, nameWidth));
            used += names.back()->boundingRect().height() + gap;
            // The bottom leaves out the gap after the task, so the last one may end exactly at the
            // area's edge.
            bottoms.push_back(used - gap);
        }
        // The whole height is used only if every task of the day fits; otherwise a line is
        // reserved for the count. With height 100, lines of 10 and gap 1, the bottoms run 10, 21,
        // 32 and so on: 9 tasks end at 98 and all show, while 12 tasks have room up to 90, so 8
        // show (bottom 87) and "+4 more" follows.
        std::size_t shown = 0;
        if (day.more == 0 && names.size() == tasks.size()
            && (tasks.empty() || bottoms.back() <= area.height())) {
            shown = tasks.size();
        } else {
            const double room = area.height() - metrics.height();
            while (shown < bottoms.size() && bottoms[shown] <= room)
                ++shown;
        }

        painter.setPen(Qt::black);
        double y = area.top();
        for (std::size_t i = 0; i < shown; ++i) {
            painter.setFont(font);
            // drawText takes the baseline, not the top, hence the ascent; it puts the box level
            // with the first line of the name.
            painter.drawText(QPointF(area.left(), y + metrics.ascent()),
                tasks[i].ticked ? QStringLiteral("\u2611") : QStringLiteral("\u2610"));
            names[i]->draw(&painter, QPointF(area.left() + boxWidth, y));
            y = area.top() + bottoms[i] + gap;
        }
        // Counts both the listed tasks that did not fit and those MonthToPrint only counted: 200
        // listed, 8 shown and 5 more give "+197 more".
        if (const std::size_t hidden = tasks.size() - shown + day.more; hidden > 0) {
            painter.setFont(PageFont(8, false, true));
            painter.drawText(
                QPointF(area.left(), y + metrics.ascent()), QStringLiteral("+%1 more").arg(hidden));
        }
    }

    // Puts the day's number at the top left and gives what remains of the cell, less the padding,
    // to PaintTasks. The number's height decides where the list begins.
    void PaintDay(QPainter& painter, const QRectF& cell, int day, bool weekend,
        const PrintedDay& tasks, const PageUnits& units)
    {
        const double padding = units.Points(3);
        const QFont numberFont = PageFont(10, true);
        const QFontMetricsF numberMetrics(numberFont, &units.Device());
        painter.setFont(numberFont);
        painter.setPen(weekend ? WeekendRed : QColor(Qt::black));
        painter.drawText(
            QPointF(cell.left() + padding, cell.top() + padding + numberMetrics.ascent()),
            QString::number(day));
        const double listTop = cell.top() + padding + numberMetrics.height() + padding / 2;
        PaintTasks(painter,
            QRectF(cell.left() + padding, listTop, cell.width() - 2 * padding,
                cell.bottom() - padding - listTop),
            tasks, units);
    }

    // The month's evaluation as the lists the ticks are applied to: ids straight from the tasks,
    // a tick flag per item, no item text built unless asked for.
    class EvaluatedLists final : public CellListsView {
    public:
        explicit EvaluatedLists(MonthCells cells)
            : cells_(std::move(cells))
        {
            // Gives each item a flag, unticked at first. The flags use the same cell and item
            // numbers as cells_, so the two must keep equal sizes.
            for (std::size_t cell = 0; cell < cells_.size(); ++cell)
                ticked_[cell].assign(cells_[cell].size(), 0);
        }
        [[nodiscard]] int ItemCount(int cell) const override
        {
            return static_cast<int>(cells_[Index(cell)].size());
        }
        [[nodiscard]] std::string Text(int cell, int item) const override
        {
            return ItemText(Task(cell, item).record);
        }
        [[nodiscard]] std::int32_t TaskId(int cell, int item) const override
        {
            return Task(cell, item).record.id;
        }
        [[nodiscard]] bool IsChecked(int cell, int item) const override
        {
            return ticked_[Index(cell)][Index(item)] != 0;
        }
        void SetChecked(int cell, int item, bool checked) override
        {
            ticked_[Index(cell)][Index(item)] = checked ? 1 : 0;
        }
        [[nodiscard]] QString Name(int cell, int item) const
        {
            // The record holds Windows-1252 bytes, so they are converted to UTF-8 before Qt reads
            // them.
            return QString::fromStdString(Cp1252ToUtf8(Task(cell, item).record.Name()));
        }

    private:
        static std::size_t Index(int i) { return static_cast<std::size_t>(i); }
        [[nodiscard]] const cTask& Task(int cell, int item) const
        {
            return *cells_[Index(cell)][Index(item)];
        }
        MonthCells cells_;
        std::array<std::vector<char>, CellCount> ticked_;
    };
} // namespace

PrintedMonth MonthToPrint(const cTask* list, DateTime value, int firstWeekday,
    const std::function<void(CellListsView&)>& tick)
{
    const MonthLayout layout = MonthLayout::Of(value);
    EvaluatedLists lists(EvaluateMonth(list, value));
    // Ticks must be set before the copying below, which reads them once. With an empty function
    // every task prints unticked.
    if (tick)
        tick(lists);

    // firstCell serves as the weekday of day 1 because the cells begin on Sunday. firstWeekday
    // only changes where the page places the days, never which cell is read.
    PrintedMonth month { layout.year, layout.month, firstWeekday, layout.firstCell, {} };
    for (int day = 1; day <= layout.daysInMonth; ++day) {
        const int cell = layout.CellOfDay(day);
        const auto count = static_cast<std::size_t>(lists.ItemCount(cell));
        PrintedDay& printed = month.days.emplace_back();
        // Only the first tasks are copied by name: a day with 203 gets 200 entries and more = 3.
        const std::size_t named = std::min(count, MaxPrintedTasksPerDay);
        for (std::size_t item = 0; item < named; ++item)
            printed.tasks.push_back({ lists.Name(cell, static_cast<int>(item)),
                lists.IsChecked(cell, static_cast<int>(item)) });
        printed.more = count - named;
    }
    return month;
}

QString MonthTitle(int year, int month)
{
    // The standalone form matters in languages that inflect a month's name inside a date. The year
    // is padded to four digits, so 987 shows as "0987".
    return QStringLiteral("%1 - %2")
        .arg(QLocale().standaloneMonthName(month))
        .arg(year, 4, 10, QLatin1Char('0'));
}

void PaintMonthPage(QPainter& painter, const QRectF& area, const PrintedMonth& month)
{
    const PageUnits units(*painter.device());
    // Paired with the restore at the end, so the caller's pen, brush, font and render hints come
    // back unchanged.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    const QFont titleFont = PageFont(18, true);
    const double titleHeight
        = QFontMetricsF(titleFont, painter.device()).height() + units.Points(6);
    painter.setFont(titleFont);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(area.left(), area.top(), area.width(), titleHeight),
        Qt::AlignHCenter | Qt::AlignTop, MonthTitle(month.year, month.month));

    const double columnWidth = area.width() / Columns;
    const QFont headerFont = PageFont(10, true);
    const double headerTop = area.top() + titleHeight;
    const double headerHeight
        = QFontMetricsF(headerFont, painter.device()).height() + units.Points(4);
    const double gridTop = headerTop + headerHeight;
    // The height is always shared among six rows, so cells are equally tall in every month, even
    // if the last rows hold no day.
    const double rowHeight = (area.bottom() - gridTop) / Rows;
    // With Monday first (1), column 0 is weekday 1 and column 6 wraps round to 0, Sunday.
    const auto weekdayOfColumn = [&](int column) { return (month.firstWeekday + column) % 7; };

    painter.setFont(headerFont);
    for (int column = 0; column < Columns; ++column) {
        const QRectF header(
            area.left() + column * columnWidth, headerTop, columnWidth, headerHeight);
        painter.fillRect(header, HeaderColour);
        painter.drawText(header, Qt::AlignCenter,
            WeekdayNames[static_cast<std::size_t>(weekdayOfColumn(column))]);
    }

    // The number of places before day 1. If the 1st is a Sunday (0) and weeks start on Monday (1),
    // this is (0 - 1 + 7) % 7 = 6, the last column; without the + 7 the result would be negative.
    const int lead = (month.weekdayOfFirst - month.firstWeekday + 7) % 7;
    const auto cellRect = [&](int place) {
        const int row = place / Columns;
        const int column = place % Columns;
        return QRectF(
            area.left() + column * columnWidth, gridTop + row * rowHeight, columnWidth, rowHeight);
    };
    const int days = static_cast<int>(month.days.size());
    // Place is a position on the page, not a cell of the calendar. At most 6 leading places and 31
    // days take 37 of the 42, so every day finds one.
    for (int place = 0; place < Columns * Rows; ++place) {
        const QRectF cell = cellRect(place);
        const int day = place - lead + 1;
        if (day < 1 || day > days) {
            painter.fillRect(cell, OutsideMonthColour);
            continue;
        }
        // Taken from the weekday, not the column, so Saturday and Sunday stay red whichever day
        // the week starts on.
        const int weekday = weekdayOfColumn(place % Columns);
        painter.save();
        // Keeps text that is too large for a small cell out of its neighbours. The save and
        // restore around it lift the clip again for the next cell.
        painter.setClipRect(cell);
        PaintDay(painter, cell, day, weekday == 0 || weekday == 6,
            month.days[static_cast<std::size_t>(day - 1)], units);
        painter.restore();
    }

    // The lines come after the fills, which would otherwise cover the half of each line lying
    // inside a coloured cell.
    painter.setPen(QPen(Qt::black, units.Points(0.75)));
    painter.setBrush(Qt::NoBrush);
    // One line more than there are columns, to close the right edge. They start at the header's
    // top, so the weekday names are boxed in but the title is not.
    for (int column = 0; column <= Columns; ++column) {
        const double x = area.left() + column * columnWidth;
        painter.drawLine(QPointF(x, headerTop), QPointF(x, area.bottom()));
    }
    painter.drawLine(QPointF(area.left(), headerTop), QPointF(area.right(), headerTop));
    for (int row = 0; row <= Rows; ++row) {
        const double y = gridTop + row * rowHeight;
        painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
    }
    painter.restore();
}

PrintJob MonthPrintJob(const PrintedMonth& month, const QString& title)
{
    return { title,
        QStringLiteral("Tallowin %1 %2")
            .arg(QLocale().standaloneMonthName(month.month))
            .arg(month.year, 4, 10, QLatin1Char('0')),
        [](QPagedPaintDevice& device) {
            device.setPageOrientation(QPageLayout::Landscape);
            device.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
        },
        [month](QPagedPaintDevice& device) {
            QPainter painter;
            if (!painter.begin(&device))
                return false;
            PaintMonthPage(painter, QRectF(0, 0, device.width(), device.height()), month);
            // Ending the painter here, instead of leaving it to the destructor, lets a failure to
            // finish reach the caller as false, like a failed begin.
            return painter.end();
        } };
}

} // namespace tallowin
