// Every theme readable: the colours the windows fix (the weekday band, today's tint, weekend
// numbers, the Today button, the memo toolbar's glyphs) read at 4.5:1 or better on a light, a
// dark and a high-contrast palette, measured on the pixels the real widgets paint; on the light
// palette they are the design's own colours.
#include "core/month/MonthLayout.h"
#include "core/store/Dates.h"
#include "platform/ThemeColours.h"
#include "platform/rtf/RtfReader.h"
#include "ui/info/AboutUnit.h"
#include "ui/memo/MemoEdit.h"
#include "ui/memo/MemoLoad.h"
#include "ui/memo/MemoToolbar.h"
#include "ui/month/MonthGrid.h"
#include "ui/support/MainFormFixture.h"

#include <QApplication>
#include <QFile>
#include <QFrame>
#include <QImage>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <functional>

namespace tallowin::testing {
namespace {

    QPalette Light()
    {
        return QApplication::style()->standardPalette();
    }

    QPalette Dark()
    {
        QPalette palette;
        palette.setColor(QPalette::Window, QColor(53, 53, 53));
        palette.setColor(QPalette::WindowText, Qt::white);
        palette.setColor(QPalette::Base, QColor(35, 35, 35));
        palette.setColor(QPalette::AlternateBase, QColor(66, 66, 66));
        palette.setColor(QPalette::Text, QColor(230, 230, 230));
        palette.setColor(QPalette::Button, QColor(53, 53, 53));
        palette.setColor(QPalette::ButtonText, Qt::white);
        palette.setColor(QPalette::Highlight, QColor(42, 130, 218));
        palette.setColor(QPalette::HighlightedText, Qt::black);
        palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(127, 127, 127));
        palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(127, 127, 127));
        palette.setColor(QPalette::Disabled, QPalette::Text, QColor(127, 127, 127));
        return palette;
    }

    // White window text, yellow text in the lists, all on black.
    QPalette HighContrast()
    {
        QPalette palette(Qt::black);
        for (const QPalette::ColorRole role :
            { QPalette::Window, QPalette::Base, QPalette::Button, QPalette::AlternateBase })
            palette.setColor(role, Qt::black);
        palette.setColor(QPalette::WindowText, Qt::white);
        palette.setColor(QPalette::ButtonText, Qt::white);
        palette.setColor(QPalette::Text, Qt::yellow);
        palette.setColor(QPalette::Highlight, Qt::cyan);
        palette.setColor(QPalette::HighlightedText, Qt::black);
        return palette;
    }

    struct ThemeCase {
        const char* name;
        std::function<QPalette()> palette;
        bool switchedWhileOpen; // the window opens in the light palette, then the theme changes
        bool design; // the design's own colours are expected
    };

    void PrintTo(const ThemeCase& c, std::ostream* out)
    {
        *out << c.name;
    }

    // A text's colour and the background it is painted on.
    struct Sample {
        QColor background;
        QColor ink;
        [[nodiscard]] double Ratio() const { return Contrast(background, ink); }
    };

    QImage Picture(QWidget* widget)
    {
        return widget->grab().toImage();
    }

    bool Holds(const QImage& image, const QRect& area, const QColor& colour)
    {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (image.pixelColor(x, y) == colour)
                    return true;
        return false;
    }

    // The colour a control paints its text with, as its palette gives it, on the background
    // painted at `backgroundAt`. Bold text has pixels of that very colour in `area`; thin text,
    // smoothed, may have none.
    Sample Painted(
        const QImage& image, QPoint backgroundAt, const QRect& area, const QColor& ink, bool bold)
    {
        if (bold) {
            EXPECT_TRUE(Holds(image, area, ink)) << "text painted in " << ink.name().toStdString();
        }
        return { image.pixelColor(backgroundAt), ink };
    }

    // A label's bold text on its own background, taken at its top left corner.
    Sample TextOf(QLabel* label)
    {
        const QImage picture = Picture(label);
        return Painted(picture, QPoint(1, 1), picture.rect(),
            label->palette().color(QPalette::WindowText), true);
    }

    // Of the pixels of an area, the one that stands out most from the background at a point:
    // a glyph's colour where it is drawn as lines without smoothing.
    Sample StandingOut(const QImage& image, QPoint backgroundAt, const QRect& area)
    {
        Sample sample { image.pixelColor(backgroundAt), image.pixelColor(backgroundAt) };
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (const QColor pixel = image.pixelColor(x, y);
                    Contrast(pixel, sample.background) > sample.Ratio())
                    sample.ink = pixel;
        return sample;
    }

    class ThemeTest : public MainFormTest, public ::testing::WithParamInterface<ThemeCase> {
    protected:
        void SetUp() override
        {
            MainFormTest::SetUp();
            original_ = QApplication::palette();
            QApplication::setPalette(GetParam().switchedWhileOpen ? Light() : GetParam().palette());
        }

        void TearDown() override
        {
            MainFormTest::TearDown();
            QApplication::setPalette(original_);
        }

        void SwitchIfAsked()
        {
            if (GetParam().switchedWhileOpen) {
                QApplication::setPalette(GetParam().palette());
                QCoreApplication::processEvents();
            }
        }

        // The number of a cell (left) and the first task's name (right), each on the cell's
        // own background: the label strip beside the number, the list's empty part below.
        std::pair<Sample, Sample> CellSamples(int cell)
        {
            QFrame* panel = Panel(cell);
            const QImage picture = Picture(panel);
            const QRect label = DayLabel(cell)->geometry();
            const QRect list = List(cell)->geometry();
            const QPoint strip(label.right() + 30, label.center().y());
            const QPoint belowItems(list.center().x(), list.bottom() - 2);
            EXPECT_EQ(picture.pixelColor(strip), picture.pixelColor(belowItems))
                << "the whole cell has one background";
            // The first row's name, right of its tick box.
            const QRect name(list.left() + 20, list.top(), list.width() - 24, 13);
            return { Painted(picture, strip, label,
                         DayLabel(cell)->palette().color(QPalette::WindowText), true),
                Painted(picture, belowItems, name, List(cell)->palette().color(QPalette::Text),
                    false) };
        }

    private:
        QPalette original_;
    };

    TEST_P(ThemeTest, ShouldPaintTheMonthsFixedColoursReadablyAndAsDesignedInTheLightTheme)
    {
        WriteTaskFile({ EveryDayTask("Errand number one", 7) });
        OpenForm();
        SwitchIfAsked();
        const MonthLayout layout = MonthLayout::Of(DisplayedMonth);
        const int todayCell = layout.CellOfDay(DecodeDate(Today()).day);
        const auto isWeekend = [](int cell) { return cell % 7 == 0 || cell % 7 == 6; };
        // A weekday's and a weekend day's cell that are not today's.
        int weekday = -1;
        int weekend = -1;
        for (const int cell : ShownCells()) {
            if (cell == todayCell)
                continue;
            (isWeekend(cell) ? weekend : weekday) = cell;
        }
        ASSERT_GE(weekday, 0);
        ASSERT_GE(weekend, 0);

        const Sample header = TextOf(Find<QLabel>("WednesdayLabel"));
        const Sample todayButton = TextOf(Find<QLabel>("ToDay"));
        const auto [weekdayNumber, weekdayTask] = CellSamples(weekday);
        const auto [weekendNumber, weekendTask] = CellSamples(weekend);
        const auto [todayNumber, todayTask] = CellSamples(todayCell);
        struct Pair {
            const char* what;
            Sample sample;
        };
        const Pair pairs[] = { { "weekday header", header }, { "Today button", todayButton },
            { "weekday number", weekdayNumber }, { "task", weekdayTask },
            { "weekend number", weekendNumber }, { "weekend task", weekendTask },
            { "today's number", todayNumber }, { "today's task", todayTask } };
        for (const Pair& pair : pairs)
            EXPECT_GE(pair.sample.Ratio(), MinimumContrast) << pair.what;
        EXPECT_EQ(todayButton.background, todayTask.background)
            << "today's cell and Today share a tint";
        if (!GetParam().design)
            return;
        EXPECT_EQ(header.background, QColor(191, 205, 219));
        EXPECT_EQ(header.ink, QColor(Qt::black));
        EXPECT_EQ(todayButton.background, QColor(221, 238, 255));
        EXPECT_EQ(todayButton.ink, QColor(Qt::black));
        EXPECT_EQ(weekdayTask.background, QColor(Qt::white));
        EXPECT_EQ(weekdayNumber.ink, QColor(Qt::black));
        // The design's pure red reads at 4.0:1 on white and 3.4:1 on the tint: the nearest reds
        // reaching 4.5:1.
        EXPECT_EQ(weekendNumber.ink, QColor(238, 0, 0));
        EXPECT_EQ(todayTask.background, QColor(221, 238, 255));
        EXPECT_EQ(todayNumber.ink, isWeekend(todayCell) ? QColor(216, 0, 0) : QColor(Qt::black));
    }

    TEST_P(ThemeTest, ShouldDrawTheMemoToolbarsGlyphsReadablyAndBlackInTheLightTheme)
    {
        QWidget window;
        window.resize(500, 240);
        QTextEdit* memo = CreateMemo(&window);
        memo->setGeometry(0, 0, 500, 200);
        auto* toolbar = new MemoToolbar(memo, QStringLiteral("PopupMenu1"), &window);
        toolbar->move(0, 210);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        SwitchIfAsked();
        for (const char* name : { "BoldSB", "ItalicSB", "UnderlineSB", "LeftAlignSB",
                 "CenterAlignSB", "RightAlignSB", "BulletSB" }) {
            SCOPED_TRACE(name);
            auto* button = FindControl<QToolButton>(&window, QLatin1String(name));
            const QImage picture = Picture(button);
            // The button's face beside its glyph, and the glyph in the middle.
            const Sample glyph = StandingOut(picture, QPoint(2, picture.height() / 2),
                QRect(picture.width() / 2 - 8, picture.height() / 2 - 8, 16, 16));
            EXPECT_GE(glyph.Ratio(), MinimumContrast);
            if (GetParam().design) {
                EXPECT_EQ(glyph.ink, QColor(Qt::black));
            }
        }
    }

    // The About box's links are blue where blue reads on the dialog.
    TEST_P(ThemeTest, ShouldShowTheAboutBoxsLinksReadablyAndBlueInTheLightTheme)
    {
        TAboutForm about(nullptr);
        about.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
        SwitchIfAsked();
        for (const char* name : { "Label5", "Label6" }) {
            SCOPED_TRACE(name);
            auto* link = FindControl<QLabel>(&about, QLatin1String(name));
            const QImage picture = Picture(link);
            // The underline is a solid line of the link's colour.
            const Sample text = Painted(picture, QPoint(picture.width() - 2, 1), picture.rect(),
                link->palette().color(QPalette::WindowText), true);
            EXPECT_GE(text.Ratio(), MinimumContrast);
            if (GetParam().design) {
                EXPECT_EQ(text.ink, QColor(0, 0, 255));
            }
        }
    }

    // A memo coloured for a white page (black text, as word processors write it) shows on a
    // white page where the theme's base is dark; one without colours of its own follows the
    // theme. Read into the memo's document, as the day window reads a small memo, and shown as a
    // document read in the background.
    TEST_P(ThemeTest, ShouldShowAMemoColouredForAWhitePageOnOneWhereTheThemeIsDark)
    {
        const QByteArray blackInk("{\\rtf1\\ansi{\\fonttbl{\\f0 Sans;}}"
                                  "{\\colortbl;\\red0\\green0\\blue0;}"
                                  "\\f0\\fs40\\b\\cf1 Dark ink\\par}");
        QWidget window;
        window.resize(500, 240);
        QTextEdit* memo = CreateMemo(&window);
        memo->setGeometry(0, 0, 500, 200);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        SwitchIfAsked();
        const QColor themeBase = window.palette().color(QPalette::Base);
        const auto background = [memo] { return Picture(memo->viewport()).pixelColor(2, 150); };

        memo->setPlainText(QStringLiteral("Typed in the theme's colours"));
        EXPECT_EQ(background(), themeBase);

        ASSERT_TRUE(ReadRtf(blackInk, *memo->document()));
        const QImage read = Picture(memo->viewport());
        const Sample ink = Painted(read, QPoint(2, 150), read.rect(), QColor(Qt::black), true);
        EXPECT_GE(ink.Ratio(), MinimumContrast);
        if (GetParam().design) {
            EXPECT_EQ(ink.background, QColor(Qt::white));
        }

        // The next memo read into the same document, without colours, follows the theme again.
        ASSERT_TRUE(ReadRtf(QByteArray("{\\rtf1\\ansi Plain\\par}"), *memo->document()));
        EXPECT_EQ(background(), themeBase);

        // A memo read in the background and built into the memo a step at a time likewise.
        memo->setPlainText(QStringLiteral("No colours of its own"));
        EXPECT_EQ(background(), themeBase);
        const QTemporaryDir folder;
        QFile file(folder.filePath(QStringLiteral("memo")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(blackInk);
        file.close();
        bool loaded = false;
        const MemoLoad load(
            file.fileName().toStdString(), *memo->document(),
            [&](const RtfReadResult& read) { loaded = read.ok; }, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return loaded; }));
        EXPECT_GE(Contrast(background(), Qt::black), MinimumContrast);
    }

    INSTANTIATE_TEST_SUITE_P(Palettes, ThemeTest,
        ::testing::Values(ThemeCase { "Light", Light, false, true },
            ThemeCase { "Dark", Dark, false, false },
            ThemeCase { "HighContrast", HighContrast, false, false },
            ThemeCase { "DarkAfterOpening", Dark, true, false }),
        [](const ::testing::TestParamInfo<ThemeCase>& info) { return info.param.name; });

} // namespace
} // namespace tallowin::testing
