// The main window and the splash as laid out: sizes, positions, captions and menus.
#include "core/io/WholeFile.h"
#include "core/month/CheckMarks.h"
#include "support/TempFolder.h"
#include "ui/app/SplashUnit.h"
#include "ui/month/MonthGrid.h"
#include "ui/support/MainFormFixture.h"
#include "ui/support/ModalDriver.h"

#include <QFrame>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <cerrno>
#include <set>

namespace tallowin::testing {
namespace {

    using LayoutTest = MainFormTest;

    // Reads the colour from the palette, not from painted pixels, so it answers for a hidden
    // widget too, and gives an inherited colour where the widget has none of its own.
    QColor BackgroundOf(const QWidget* widget)
    {
        return widget->palette().color(QPalette::Window);
    }

    // The designed size is where the window opens and the least it takes; it may grow.
    TEST_F(LayoutTest, ShouldOpenWithAClientAreaOf731By632UnderTheMenuBarThatCanOnlyGrow)
    {
        OpenForm();
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Tallowin - Default"));
        const QWidget* client = form->centralWidget();
        EXPECT_EQ(client->size(), QSize(731, 632));
        // The menu bar's height depends on font and style, so it is asked for rather than written
        // down; the client area begins right under it.
        EXPECT_EQ(client->y(), form->menuBar()->height());
        EXPECT_EQ(form->size(), QSize(731, 632 + form->menuBar()->height()));
        // The smallest size the window asks for is the one it opened with, while the maximum width
        // below leaves it free to grow.
        EXPECT_EQ(form->minimumSizeHint(), form->size());
        EXPECT_EQ(client->minimumSize(), QSize(731, 632));
        EXPECT_GT(form->maximumWidth(), 731);
        EXPECT_TRUE(form->windowFlags() & Qt::WindowMaximizeButtonHint);
        // The picture starts where the first row of cells does, at y 48, and is as wide as the
        // seven columns: 6 * 104 + 105 = 729.
        EXPECT_EQ(Find<QLabel>("Image1")->geometry(), QRect(0, 48, 729, 585));
        EXPECT_FALSE(Find<QLabel>("Image1")->pixmap().isNull());
    }

    // A box while the window is being shown for the first time (here: this month's ticks
    // cannot be read) runs its own event loop before the window is on screen; the window must
    // come up at its designed size all the same.
    TEST_F(LayoutTest, ShouldKeepTheDesignedSizeWhenABoxShowsAtStart)
    {
        WriteTaskFile({ EveryDayTask("Water the plants", 7) });
        // The window opens on the current month, so the ticks file that fails has to be the one
        // named for now.
        const auto ticks = DataFile("Default-" + CheckFileName(Now()));
        WriteBytes(ticks, EncodeCheckMarks({ { { 0, 7 } } }));
        // Has to be set before OpenForm, which is where the ticks are read. The file exists and is
        // well formed; only reading it fails.
        SetReadFailureForTesting(ticks, EIO);
        QString shown;
        QSize windowDuringBox;
        {
            // The driver must be in place before OpenForm, because the box blocks inside that
            // call. Text and size are copied out here, as the box is gone by the time they are
            // compared.
            const ModalDriver<QMessageBox> box([&](QMessageBox& b) {
                shown = b.text();
                // What the window system was given for the window, which it keeps on showing it.
                windowDuringBox = form->windowHandle()->size();
                // Ends the box's event loop, so that OpenForm can go on and return.
                b.accept();
            });
            OpenForm();
        }
        // Fails as well when no box came up, since the text is then still empty.
        EXPECT_TRUE(shown.startsWith(QStringLiteral("The ticks of "))) << shown.toStdString();
        const QSize designed(731, 632 + form->menuBar()->height());
        EXPECT_EQ(windowDuringBox, designed);
        EXPECT_EQ(form->size(), designed);
        EXPECT_EQ(form->windowHandle()->size(), designed);
        EXPECT_EQ(form->centralWidget()->size(), QSize(731, 632));
        // A child counts as visible only when the windows around it are shown, so this also tells
        // that the form came up after the box.
        EXPECT_TRUE(Find<QPushButton>("MonthNextBT")->isVisible());
    }

    TEST_F(LayoutTest, ShouldPlaceTheHeaderNavigationAndTodayControls)
    {
        OpenForm();
        // In column order, Sunday first. Each name serves twice: as the label's text and, with
        // "Label" added, as its object name.
        const char* const days[]
            = { "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday" };
        for (int column = 0; column < 7; ++column) {
            const auto* label = Find<QLabel>(QLatin1String(days[column]) + "Label");
            EXPECT_EQ(label->text(), QLatin1String(days[column]));
            // Columns are 104 apart but 105 wide, so neighbours share one pixel of border:
            // Saturday's label runs from 624 to 729.
            EXPECT_EQ(label->geometry(), QRect(104 * column, 24, 105, 20));
            EXPECT_TRUE(label->font().bold());
            // The size is set in pixels; a font set in points would give -1 here.
            EXPECT_EQ(label->font().pixelSize(), 16);
        }
        EXPECT_EQ(Find<QLabel>("MonthYearLabel")->geometry(), QRect(0, 0, 729, 25));
        const auto* prev = Find<QPushButton>("MonthPrevBT");
        const auto* next = Find<QPushButton>("MonthNextBT");
        EXPECT_EQ(prev->geometry(), QRect(0, 0, 57, 20));
        // Ends at 672 + 59 = 731, the right edge of the client area.
        EXPECT_EQ(next->geometry(), QRect(672, 0, 59, 20));
        EXPECT_FALSE(prev->icon().isNull());
        EXPECT_FALSE(next->icon().isNull());
        EXPECT_TRUE(prev->text().isEmpty());
        const auto* today = Find<QLabel>("ToDay");
        EXPECT_EQ(today->text(), QStringLiteral("Today"));
        // Ends at y 583 + 42 = 625, level with the last row of cells (48 + 5 * 96 + 97). That row
        // has cells only in its first two columns, so this corner is free.
        EXPECT_EQ(today->geometry(), QRect(656, 583, 65, 42));
        EXPECT_EQ(BackgroundOf(today), QColor(221, 238, 255));
        EXPECT_EQ(today->cursor().shape(), Qt::PointingHandCursor);
    }

    TEST_F(LayoutTest, ShouldPlaceThe37CellsWithRedWeekendDayNumbers)
    {
        // A task on every day gives the list measured at the end a row.
        WriteTaskFile({ EveryDayTask("Water the plants", 7) });
        OpenForm();
        ShowMonthOf(2007, 12); // 1 December 2007 is a Saturday: cells 6..36 are shown
        // Counted from 1, hence the cell + 1 below: 7 is cell 6, a Saturday, and 36 is cell 35,
        // the Sunday that begins the last row.
        const std::set<int> redLabels { 1, 7, 8, 14, 15, 21, 22, 28, 29, 35, 36 };
        for (int cell = 0; cell < CellCount; ++cell) {
            SCOPED_TRACE(cell);
            // Hidden cells are checked too, as their place does not depend on the month. Cell 36
            // is in column 1 of row 5, so at (104, 528).
            EXPECT_EQ(
                Panel(cell)->geometry(), QRect(104 * (cell % 7), 48 + 96 * (cell / 7), 105, 97));
            EXPECT_EQ(DayLabel(cell)->geometry(), QRect(4, 2, 15, 13));
            // Fills the panel to its right and bottom edges (1 + 104 = 105, 16 + 81 = 97) and
            // leaves the strip above for the day number.
            EXPECT_EQ(List(cell)->geometry(), QRect(1, 16, 104, 81));
            const QColor ink = DayLabel(cell)->palette().color(QPalette::WindowText);
            const bool red = ink.red() > 200 && ink.green() == 0 && ink.blue() == 0;
            // Compares both ways, so a weekday number in red fails just as a weekend number in
            // another colour does.
            EXPECT_EQ(red, redLabels.count(cell + 1) == 1);
        }
        const CheckListBox* list = List(6);
        ASSERT_EQ(list->Count(), 1);
        // At 13 pixels a row, no more than six whole rows fit into the list's 81 pixels.
        EXPECT_EQ(list->ItemRect(0).height(), 13);
    }

    // A caption of "-" stands for a separator; its object name is compared like any other.
    struct MenuItem {
        const char* name;
        const char* caption;
    };

    void ExpectMenu(const QMenu* menu, std::initializer_list<MenuItem> expected)
    {
        const QList<QAction*> actions = menu->actions();
        // Separators count as actions. A wrong count leaves this helper at once, so the loop
        // cannot run past the end of the menu, but the calling test goes on.
        ASSERT_EQ(actions.size(), static_cast<qsizetype>(expected.size()));
        int position = 0;
        for (const MenuItem& item : expected) {
            const QAction* action = actions.at(position++);
            EXPECT_EQ(action->objectName(), QLatin1String(item.name));
            if (QLatin1String(item.caption) == QLatin1String("-"))
                EXPECT_TRUE(action->isSeparator()) << item.name;
            else
                EXPECT_EQ(action->text(), QLatin1String(item.caption));
        }
    }

    TEST_F(LayoutTest, ShouldOfferEveryMenuItemInTheDesignedOrder)
    {
        OpenForm();
        const QList<QAction*> top = Find<QMenuBar>("MainMenu1")->actions();
        ASSERT_EQ(top.size(), 4);
        EXPECT_EQ(top[0]->text(), QStringLiteral("&File"));
        EXPECT_EQ(top[1]->text(), QStringLiteral("&Edit"));
        EXPECT_EQ(top[2]->text(), QStringLiteral("&View"));
        EXPECT_EQ(top[3]->text(), QStringLiteral("&Help"));
        // Captions are compared with their ampersands, so a changed access key fails too.
        ExpectMenu(Find<QMenu>("File1"),
            { { "NewCalender1", "&New Calendar" }, { "OpenCalender1", "&Open Calendar" },
                { "DeleteCalender1", "&Delete Calendar" }, { "N4", "-" },
                { "ExportIcal1", "&Export to iCalendar..." },
                { "ImportIcal1", "&Import from iCalendar..." },
                { "Synchronize1", "&Synchronize..." }, { "N7", "-" }, { "Print1", "&Print" },
                { "PrintPreview1", "Print Preview..." }, { "N3", "-" }, { "Exit1", "E&xit" } });
        ExpectMenu(Find<QMenu>("Edit1"),
            { { "Undo1", "&Undo" }, { "Redo1", "&Redo" }, { "N8", "-" }, { "Find1", "&Find..." } });
        ExpectMenu(Find<QMenu>("View1"), { { "WeekStartsOnMonday1", "Week Starts on Monday" } });
        EXPECT_TRUE(Find<QAction>("WeekStartsOnMonday1")->isCheckable());
        EXPECT_FALSE(Find<QAction>("WeekStartsOnMonday1")->isChecked());
        ExpectMenu(Find<QMenu>("Help1"),
            { { "Help2", "&Tallowin Help" }, { "N5", "-" },
                { "CheckforUpdate1", "&Check for Update" }, { "N6", "-" },
                { "About1", "&About" } });
        // The cells' context menu is not among the menu bar's four; it is found by name and need
        // not be popped up to be read.
        ExpectMenu(Find<QMenu>("PopupMenu1"),
            { { "NewTask1", "New Task" }, { "N1", "-" }, { "ShowDay1", "View Day" },
                { "ViewselectedTask1", "View selected Task" }, { "N2", "-" },
                { "ModifySelected1", "Modify Selected" }, { "DeleteSelected1", "Delete Selected" },
                { "SkipThisDay1", "Skip This Day" } });
    }

    TEST_F(LayoutTest, ShouldCloseTheWindowFromExit)
    {
        OpenForm();
        Find<QAction>("Exit1")->trigger();
        EXPECT_FALSE(form->isVisible());
    }

    // The splash's own timer, run by hand: the test looks at it while the splash is up and
    // then lets its time be up, instead of waiting four seconds.
    TEST(SplashTest, ShouldShowTheBorderlessPictureFourSecondsAndThenCloseItself)
    {
        TSplashForm splash(nullptr);
        EXPECT_EQ(splash.size(), QSize(400, 288));
        EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
        EXPECT_FALSE(FindControl<QLabel>(&splash, QStringLiteral("Image1"))->pixmap().isNull());
        bool upWhileTiming = false;
        {
            // exec blocks until the splash closes, so what is true while it is up has to be noted
            // from inside the driver.
            const ModalDriver<TSplashForm> driver([&upWhileTiming](TSplashForm& shown) {
                auto* timer = FindControl<QTimer>(&shown, QStringLiteral("SplashTimer"));
                upWhileTiming = shown.isVisible() && timer->isActive();
                EXPECT_EQ(timer->interval(), 4000);
                // Emits the timer's signal directly; the connected code runs before the call
                // returns, so the splash can be checked on the next line.
                QMetaObject::invokeMethod(timer, "timeout"); // the time is up
                EXPECT_FALSE(shown.isVisible()) << "the splash closes itself";
            });
            splash.exec();
        }
        // Also fails if the driver never got to see the splash.
        EXPECT_TRUE(upWhileTiming);
        EXPECT_FALSE(splash.isVisible());
    }

} // namespace
} // namespace tallowin::testing
