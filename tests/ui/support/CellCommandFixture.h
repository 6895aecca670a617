// A main window test that runs the cells' pop-up commands on a displayed month: finding a day's
// cell, selecting an item and choosing a command from the cell's pop-up menu.
#pragma once

#include "ui/support/MainFormFixture.h"

#include <QAction>
#include <QMenu>
#include <QTest>
#include <fstream>
#include <iterator>

namespace tallowin::testing {

class CellCommandTest : public MainFormTest {
protected:
    // The cell that shows `day` of the displayed month.
    int CellOf(int day) const
    {
        for (const int cell : ShownCells())
            if (DayLabel(cell)->text().toInt() == day)
                return cell;
        ADD_FAILURE() << "no cell shows day " << day;
        return 0;
    }

    // Right-clicks the cell of `day`, which opens the cells' pop-up menu.
    void OpenCellMenu(int day)
    {
        PressRight(Panel(CellOf(day)));
        ASSERT_TRUE(Find<QMenu>(QStringLiteral("PopupMenu1"))->isVisible());
    }
    // Chooses `item` of the open pop-up menu with the mouse, as a user does.
    void ChooseFromMenu(const char* item)
    {
        auto* menu = Find<QMenu>(QStringLiteral("PopupMenu1"));
        auto* action = Find<QAction>(QLatin1String(item));
        ASSERT_TRUE(action->isEnabled()) << item;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    }

    // The days of the displayed month whose cells list an item starting with `name`.
    std::vector<int> DaysListing(const QString& name) const
    {
        std::vector<int> days;
        for (const int cell : ShownCells())
            for (const QString& item : Items(cell))
                if (item.startsWith(name))
                    days.push_back(DayLabel(cell)->text().toInt());
        return days;
    }

    std::vector<unsigned char> Bytes(const std::string& dataFile) const
    {
        std::ifstream in(DataFile(dataFile), std::ios::binary);
        return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    }
};

} // namespace tallowin::testing
