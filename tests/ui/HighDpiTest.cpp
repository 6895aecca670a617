// On a screen scaled by 2 the pictures are drawn from their large versions, pixel for pixel,
// and the memo toolbar's glyphs are drawn at the screen's resolution, not enlarged.
#include "ui/app/SplashUnit.h"
#include "ui/info/AboutUnit.h"
#include "ui/memo/MemoEdit.h"
#include "ui/memo/MemoToolbar.h"
#include "ui/support/MainFormFixture.h"

#include <QGuiApplication>
#include <QImage>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>

namespace {
// Every test here runs on a screen scaled by 2: set before main creates the application.
const bool scaledScreen = qputenv("QT_SCALE_FACTOR", "2");
} // namespace

namespace tallowin::testing {
namespace {

    QImage Shown(QWidget* widget)
    {
        return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    QImage Source(const char* path)
    {
        return QImage(QLatin1String(path)).convertToFormat(QImage::Format_RGB32);
    }

    using HighDpiTest = MainFormTest;

    TEST_F(HighDpiTest, ShouldShowTheSplashAndTheBackgroundFromTheirLargePictures)
    {
        ASSERT_TRUE(scaledScreen);
        ASSERT_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), 2.0);
        TSplashForm splash(nullptr);
        splash.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&splash));
        const QImage shownSplash = Shown(FindControl<QLabel>(&splash, QStringLiteral("Image1")));
        EXPECT_EQ(shownSplash.size(), QSize(800, 576));
        EXPECT_TRUE(shownSplash == Source(":/pictures/splash@2x.png"));
        splash.close();

        OpenForm();
        const QImage background = Shown(Find<QLabel>("Image1"));
        EXPECT_EQ(background.size(), QSize(1458, 1170));
        EXPECT_TRUE(background == Source(":/pictures/background@2x.png"));
        // The arrows' icons and the logo come in twice their size too.
        for (const char* arrow : { "MonthPrevBT", "MonthNextBT" })
            EXPECT_EQ(
                Find<QPushButton>(arrow)->icon().pixmap(QSize(40, 16), 2.0).size(), QSize(80, 32))
                << arrow;
        TAboutForm about(nullptr);
        const QLabel* logo = FindControl<QLabel>(&about, QStringLiteral("Image1"));
        EXPECT_EQ(logo->pixmap().size(), QSize(146, 146));
    }

    TEST_F(HighDpiTest, ShouldDrawTheToolbarsGlyphsAtTheScreensResolution)
    {
        QWidget window;
        QTextEdit* memo = CreateMemo(&window);
        auto* toolbar = new MemoToolbar(memo, QStringLiteral("PopupMenu1"), &window);
        toolbar->move(0, 210);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const QIcon bullets = FindControl<QToolButton>(&window, QStringLiteral("BulletSB"))->icon();
        const QImage glyph = bullets.pixmap(QSize(16, 16), 2.0).toImage();
        ASSERT_EQ(glyph.size(), QSize(32, 32));
        // The first bullet, 2 x 2 at (2, 3), covers 4 x 4 screen pixels in the glyph's colour,
        // edges sharp: the pixels around it are clear.
        const QRgb ink = glyph.pixel(4, 6);
        EXPECT_GT(qAlpha(ink), 250);
        for (int y = 6; y < 10; ++y)
            for (int x = 4; x < 8; ++x)
                EXPECT_EQ(glyph.pixel(x, y), ink) << x << "," << y;
        EXPECT_EQ(qAlpha(glyph.pixel(3, 6)), 0);
        EXPECT_EQ(qAlpha(glyph.pixel(8, 6)), 0);
        EXPECT_EQ(qAlpha(glyph.pixel(4, 5)), 0);
        EXPECT_EQ(qAlpha(glyph.pixel(4, 10)), 0);
    }

} // namespace
} // namespace tallowin::testing
