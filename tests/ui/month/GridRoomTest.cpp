// Room for names: the grid grows with the window, so cells show more of each name and more
// tasks; a cell whose tasks do not all show says how many are left ("+N") in place of its last
// row, and no row is shown cut; the window opens at the size it was left at.
#include "core/month/MonthLayout.h"
#include "platform/Settings.h"
#include "ui/month/MonthGrid.h"
#include "ui/support/MainFormFixture.h"

#include <QApplication>
#include <QFrame>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <map>

namespace tallowin::testing {
namespace {

    constexpr int DesignedRows = 6; // 81 pixels of list, 13 per row

    // The 1st of August 2007 (cell 3) holds twelve tasks with names longer than a cell.
    class GridRoomTest : public MainFormTest {
    protected:
        static constexpr int Cell = 3;
        static constexpr int Tasks = 12;

        void SetUp() override
        {
            MainFormTest::SetUp();
            WriteTaskFile(TasksOnTheFirst(Tasks));
            OpenForm();
            ShowMonthOf(2007, 8);
            // No list is framed for the focus.
            Find<QPushButton>("MonthPrevBT")->setFocus();
            QApplication::processEvents();
        }

        static std::vector<TaskRecord> TasksOnTheFirst(int count)
        {
            std::vector<TaskRecord> tasks;
            for (int i = 0; i < count; ++i)
                tasks.push_back(MakeTask(100 + i, "Take out the recycling " + std::to_string(i),
                    EncodeDate(2007, 8, 1), 0, OccurrenceKind::Once));
            return tasks;
        }

        void ResizeClient(QSize client)
        {
            form->resize(client + QSize(0, form->menuBar()->height()));
            QApplication::processEvents();
            ASSERT_EQ(form->centralWidget()->size(), client);
        }

        // What the list paints.
        QImage Painted() const { return List(Cell)->viewport()->grab().toImage(); }
    };

    // The rightmost pixel of `area` that is not the background: how far a row's name reaches.
    int InkRight(const QImage& image, const QRect& area)
    {
        const QRgb background = image.pixel(area.right(), area.bottom());
        for (int x = area.right(); x >= area.left(); --x)
            for (int y = area.top(); y <= area.bottom(); ++y)
                if (image.pixel(x, y) != background)
                    return x;
        return -1;
    }

    bool Blank(const QImage& image, const QRect& area)
    {
        return InkRight(image, area) == -1;
    }

    TEST_F(GridRoomTest, ShouldGrowTheCellsWithTheWindowSoMoreOfEachNameAndMoreTasksShow)
    {
        CheckListBox* list = List(Cell);
        ASSERT_EQ(Panel(Cell)->geometry(), QRect(312, 48, 105, 97));
        ASSERT_EQ(list->ShownRows(), DesignedRows - 1);
        const int nameReachBefore = InkRight(Painted(), list->ItemRect(0));

        const QSize client(1231, 1100); // rows of 175 pixels: room for twelve tasks
        ResizeClient(client);
        const MonthLayout layout = MonthLayout::Of(DisplayedMonth);
        for (int cell = layout.firstCell; cell < layout.firstCell + layout.daysInMonth; ++cell) {
            SCOPED_TRACE(cell);
            const QRect panel = Panel(cell)->geometry();
            // The columns share the width and the rows the height evenly, overlapping by one.
            EXPECT_NEAR(panel.width(), 1228 / 7 + 1, 1);
            EXPECT_NEAR(panel.height(), (1100 - 56) / 6 + 1, 1);
            if (cell % 7 != 6 && cell + 1 < layout.firstCell + layout.daysInMonth) {
                EXPECT_EQ(Panel(cell + 1)->x(), panel.right());
            }
            if (cell % 7 == 6) {
                EXPECT_EQ(panel.right(), client.width() - 3);
            }
            if (cell + 7 < CellCount && layout.DayOfCell(cell + 7) != 0) {
                EXPECT_EQ(Panel(cell + 7)->y(), panel.bottom());
            }
            EXPECT_EQ(List(cell)->geometry(), QRect(1, 16, panel.width() - 1, panel.height() - 16));
        }
        EXPECT_EQ(Find<QLabel>("SaturdayLabel")->geometry().right(), client.width() - 3);
        EXPECT_EQ(Find<QLabel>("MonthYearLabel")->width(), client.width() - 2);
        EXPECT_EQ(Find<QPushButton>("MonthNextBT")->geometry().right(), client.width() - 1);
        // Today keeps its size in the right part of the sixth row, at the grid's bottom.
        const QRect today = Find<QLabel>("ToDay")->geometry();
        EXPECT_EQ(today.size(), QSize(65, 42));
        EXPECT_EQ(today.bottomRight(), QPoint(client.width() - 11, client.height() - 8));
        EXPECT_EQ(Find<QLabel>("Image1")->geometry(), QRect(0, 48, 1229, 1053));

        // Twelve tasks: all of them in rows of 13 pixels, and the names reach further.
        EXPECT_EQ(list->ShownRows(), Tasks);
        EXPECT_EQ(list->MoreBelow(), 0);
        EXPECT_FALSE(list->verticalScrollBar()->isVisible());
        EXPECT_GT(InkRight(Painted(), list->ItemRect(0)), nameReachBefore + 40);

        // Back at the designed size, everything is where it was designed.
        ResizeClient(QSize(731, 632));
        EXPECT_EQ(Panel(Cell)->geometry(), QRect(312, 48, 105, 97));
        EXPECT_EQ(list->geometry(), QRect(1, 16, 104, 81));
        EXPECT_EQ(Find<QLabel>("ToDay")->geometry(), QRect(656, 583, 65, 42));
        EXPECT_EQ(Find<QLabel>("SaturdayLabel")->geometry(), QRect(624, 24, 105, 20));
        EXPECT_EQ(list->ShownRows(), DesignedRows - 1);
    }

    TEST_F(GridRoomTest, ShouldCountTheTasksLeftBelowInPlaceOfTheLastRowAndCutNoRow)
    {
        CheckListBox* list = List(Cell);
        const std::vector<CheckListItem> all = list->Items();
        struct Case {
            int count, top, shown, more;
        };
        std::map<int, QImage> markers; // by the count shown
        // The list's height leaves room for 6 whole rows and 3 pixels; 5 more pixels still
        // hold no seventh row.
        for (const int extra : { 0, 5 }) {
            ResizeClient(QSize(731, 632 + 6 * extra));
            ASSERT_EQ(list->viewport()->height(), 81 + extra);
            for (const Case c : { Case { 6, 0, 6, 0 }, Case { 7, 0, 5, 2 }, Case { 12, 0, 5, 7 },
                     Case { 9, 0, 5, 4 }, Case { 12, 3, 5, 4 }, Case { 12, 6, 6, 0 } }) {
                SCOPED_TRACE(::testing::Message() << c.count << " tasks from " << c.top);
                list->Assign(std::vector<CheckListItem>(all.begin(), all.begin() + c.count));
                QApplication::processEvents();
                list->verticalScrollBar()->setValue(c.top);
                ASSERT_EQ(list->verticalScrollBar()->value(), c.top);
                EXPECT_EQ(list->ShownRows(), c.shown);
                EXPECT_EQ(list->MoreBelow(), c.more);
                const QImage painted = Painted();
                const int rowsEnd = c.shown * CheckListBox::ItemHeight;
                EXPECT_TRUE(list->viewport()->rect().contains(list->ItemRect(c.top + c.shown - 1)));
                // Below the rows and "+N" nothing is painted: no row shows cut. (A row's tick
                // box may reach one pixel below it.)
                const int used = rowsEnd + (c.more > 0 ? CheckListBox::ItemHeight : 0) + 1;
                EXPECT_TRUE(Blank(
                    painted, QRect(0, used, painted.width(), list->viewport()->height() - used)));
                if (c.more == 0) {
                    EXPECT_TRUE(list->MoreRect().isEmpty());
                    continue;
                }
                EXPECT_EQ(list->MoreRect(),
                    QRect(0, rowsEnd, list->viewport()->width(), CheckListBox::ItemHeight));
                const QImage marker = painted.copy(list->MoreRect());
                EXPECT_FALSE(Blank(marker, marker.rect()));
                // The same N paints the same marker, whatever rows are above it.
                if (const auto seen = markers.find(c.more); seen != markers.end()) {
                    EXPECT_EQ(seen->second, marker);
                }
                markers.emplace(c.more, marker);
            }
        }
        EXPECT_NE(markers.at(2), markers.at(7));
        EXPECT_NE(markers.at(4), markers.at(7));
        // "+N" is no task: a click there selects none.
        list->Assign(all);
        list->verticalScrollBar()->setValue(0);
        QApplication::processEvents();
        ASSERT_GT(list->MoreBelow(), 0);
        Click(list->viewport(), Qt::LeftButton, list->MoreRect().center());
        EXPECT_EQ(list->SelectedRow(), -1);
    }

    TEST_F(GridRoomTest, ShouldKeepTheRowsMovedToFromTheKeyboardAboveTheCount)
    {
        CheckListBox* list = List(Cell);
        list->setFocus();
        for (int row = 0; row < Tasks; ++row) {
            QTest::keyClick(list, Qt::Key_Down);
            ASSERT_EQ(list->SelectedRow(), row);
            const int top = list->verticalScrollBar()->value();
            EXPECT_LT(row, top + list->ShownRows()) << row;
            EXPECT_FALSE(list->MoreRect().intersects(list->ItemRect(row))) << row;
        }
        EXPECT_EQ(list->MoreBelow(), 0) << "at the last task nothing is left below";
    }

    TEST_F(GridRoomTest, ShouldOpenAtTheSizeAndStateTheWindowWasLeftIn)
    {
        const auto reopen = [this] {
            ASSERT_TRUE(CloseForm());
            form.reset();
            OpenForm();
        };
        const QSize designed = form->size();
        // Larger than designed, within the test platform's screen.
        const QSize screen = QGuiApplication::primaryScreen()->availableSize();
        const QSize left(designed.width() + 50, designed.height() + 60);
        ASSERT_LE(left.width() + 10, screen.width());
        ASSERT_LE(left.height() + 10, screen.height());
        form->resize(left);
        reopen();
        EXPECT_EQ(form->size(), left);
        EXPECT_FALSE(form->isMaximized());

        form->setWindowState(Qt::WindowMaximized);
        QApplication::processEvents();
        reopen();
        EXPECT_TRUE(form->isMaximized());
        EXPECT_EQ(form->normalGeometry().size(), left);
        form->setWindowState(Qt::WindowNoState);
        QApplication::processEvents();
        EXPECT_EQ(form->size(), left);

        // A size that is none opens the designed one; one beyond the screen, the screen's.
        struct Case {
            const char* width;
            const char* height;
        };
        for (const Case c : { Case { "wide", "800" }, Case { "-5", "800" }, Case { "0", "0" } }) {
            form.reset();
            ASSERT_TRUE(WriteSettings(RootKey::CurrentUser, SettingsKey,
                { { WindowWidthValue, QLatin1String(c.width) },
                    { WindowHeightValue, QLatin1String(c.height) } }));
            OpenForm();
            EXPECT_EQ(form->size(), designed) << c.width;
        }
        form.reset();
        ASSERT_TRUE(WriteSettings(RootKey::CurrentUser, SettingsKey,
            { { WindowWidthValue, QStringLiteral("100000") },
                { WindowHeightValue, QStringLiteral("100000") } }));
        OpenForm();
        // The screen's room, less what the window system takes for the frame.
        EXPECT_LE(form->width(), screen.width());
        EXPECT_LE(form->height(), screen.height());
        EXPECT_GT(form->width(), screen.width() - 20);
        EXPECT_GT(form->height(), screen.height() - 20);
    }

} // namespace
} // namespace tallowin::testing
