// A printed calendar page read back as a reader finds it: each word of the PDF placed in the day
// whose cell holds it, under the weekday named above its column.
#pragma once

#include "support/PdfFacts.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace tallowin::testing {

inline const QStringList Weekdays { "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday",
    "Friday", "Saturday" };

// A calendar page as a reader finds it: the text in each day's cell after its number, line
// by line, and the weekday named above the day's column.
struct ReadPage {
    std::map<int, QString> cells;
    std::map<int, QString> weekdayOf;
    double columnWidth = 0; // between the middles of neighbouring weekday names, in points
    std::vector<double> numberHeights; // of the day numbers' words, in points
};

inline ReadPage ReadMonthPage(const PdfFacts& pdf)
{
    std::vector<PdfWord> headers;
    for (const PdfWord& word : pdf.words)
        if (Weekdays.contains(word.text))
            headers.push_back(word);
    ReadPage page;
    if (headers.size() != 7) {
        ADD_FAILURE() << headers.size() << " weekday names on the page";
        return page;
    }
    std::sort(headers.begin(), headers.end(),
        [](const PdfWord& a, const PdfWord& b) { return a.box.center().x() < b.box.center().x(); });
    const double columnWidth
        = (headers.back().box.center().x() - headers.front().box.center().x()) / 6;
    const auto column = [&](const QRectF& box) {
        return std::clamp(static_cast<int>(std::lround(
                              (box.center().x() - headers.front().box.center().x()) / columnWidth)),
            0, 6);
    };
    page.columnWidth = columnWidth;
    const double gridTop = headers.front().box.bottom();
    // Day numbers sit in the top left corner of their cells.
    struct Number {
        int day;
        int column;
        double top;
    };
    std::vector<Number> numbers;
    static const QRegularExpression dayNumber(QStringLiteral("^[1-9][0-9]?$"));
    std::vector<const PdfWord*> rest;
    for (const PdfWord& word : pdf.words) {
        if (word.box.top() < gridTop || Weekdays.contains(word.text))
            continue;
        const int c = column(word.box);
        const double cellLeft
            = headers[static_cast<std::size_t>(c)].box.center().x() - columnWidth / 2;
        if (dayNumber.match(word.text).hasMatch() && word.box.left() - cellLeft < 8) {
            numbers.push_back({ word.text.toInt(), c, word.box.top() });
            page.numberHeights.push_back(word.box.height());
            page.weekdayOf[word.text.toInt()] = headers[static_cast<std::size_t>(c)].text;
        } else {
            rest.push_back(&word);
        }
    }
    std::map<int, std::vector<const PdfWord*>> inCell;
    for (const PdfWord* word : rest) {
        const Number* owner = nullptr;
        for (const Number& n : numbers)
            if (n.column == column(word->box) && n.top <= word->box.top() + 1
                && (!owner || n.top > owner->top))
                owner = &n;
        if (owner)
            inCell[owner->day].push_back(word);
    }
    for (auto& [day, words] : inCell) {
        // Reading order: lines from the top (words whose middles lie within 3 points of the
        // line's first share it), each from the left.
        std::sort(words.begin(), words.end(), [](const PdfWord* a, const PdfWord* b) {
            return a->box.center().y() < b->box.center().y();
        });
        QStringList texts;
        for (auto line = words.begin(); line != words.end();) {
            auto end = std::find_if(line, words.end(), [&](const PdfWord* w) {
                return w->box.center().y() - (*line)->box.center().y() > 3;
            });
            std::sort(line, end,
                [](const PdfWord* a, const PdfWord* b) { return a->box.left() < b->box.left(); });
            for (auto w = line; w != end; ++w)
                texts << (*w)->text;
            line = end;
        }
        page.cells[day] = texts.join(QLatin1Char(' '));
    }
    return page;
}

// "☐ name ☑ name ...", as a day's cell should read.
inline QString CellText(const std::vector<std::pair<QString, bool>>& tasks)
{
    QStringList texts;
    for (const auto& [name, ticked] : tasks)
        texts << (ticked ? QStringLiteral("\u2611 ") : QStringLiteral("\u2610 ")) + name;
    return texts.join(QLatin1Char(' '));
}

// A landscape page whose grid fills the page within margins of 10 mm, in type of the sizes drawn
// whatever the screen's scale: day numbers in 10 point type.
inline void ExpectCalendarPageGeometry(const PdfFacts& pdf, const ReadPage& page)
{
    EXPECT_GT(pdf.pageSize.width(), pdf.pageSize.height()) << "landscape";
    const double margin = 10 / 25.4 * 72;
    EXPECT_NEAR(page.columnWidth, (pdf.pageSize.width() - 2 * margin) / 7, 1.0);
    EXPECT_FALSE(page.numberHeights.empty());
    for (const double height : page.numberHeights) {
        EXPECT_GT(height, 8.0);
        EXPECT_LT(height, 14.0);
    }
}

} // namespace tallowin::testing
