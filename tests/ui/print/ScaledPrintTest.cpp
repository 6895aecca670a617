// On a screen scaled by 2 the month prints as it does on any screen: the page is drawn at the
// printer's resolution in type of its own sizes, as text, not as an enlarged picture.
#include "platform/Printing.h"
#include "ui/support/BoxRecorder.h"
#include "ui/support/MainFormFixture.h"
#include "ui/support/PrintedPage.h"

#include <QAction>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>

namespace {
// Set before main creates the application.
const bool scaledScreen = qputenv("QT_SCALE_FACTOR", "2");
} // namespace

namespace tallowin::testing {
namespace {

    using ScaledPrintTest = MainFormTest;

    TEST_F(ScaledPrintTest, ShouldPrintTheMonthAtThePrintersResolutionOnAScaledScreen)
    {
        ASSERT_TRUE(scaledScreen);
        ASSERT_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), 2.0);
        const DayNumber dentist = EncodeDate(2026, 12, 16);
        WriteTaskFile({ EveryDayTask("Water the tomatoes by the shed", 1800000001),
            MakeTask(1800000002, "Dentist with Dr Morgan on Elm St", dentist, dentist,
                OccurrenceKind::Once) });
        OpenForm();
        ShowMonthOf(2026, 12);

        const QString path = QString::fromStdString((Folder() / "month.pdf").string());
        SetDefaultPrinterForTesting(QString());
        SetPdfPathChooserForTesting([&](QWidget*, const QString&) { return path; });
        {
            BoxRecorder boxes({ MessageResult::Yes });
            Find<QAction>("Print1")->trigger();
        }
        SetDefaultPrinterForTesting(std::nullopt);
        SetPdfPathChooserForTesting({});
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray pdf = file.readAll();
        EXPECT_FALSE(pdf.contains("/Subtype /Image"));

        const PdfFacts facts = ReadPdf(pdf);
        const ReadPage page = ReadMonthPage(facts);
        ExpectCalendarPageGeometry(facts, page);
        for (int day = 1; day <= 31; ++day) {
            ASSERT_TRUE(page.weekdayOf.count(day)) << "day " << day;
            EXPECT_EQ(page.weekdayOf.at(day), Weekdays[(2 + day - 1) % 7]) << "day " << day;
        }
        EXPECT_EQ(page.cells.at(16),
            CellText({ { QStringLiteral("Water the tomatoes by the shed"), false },
                { QStringLiteral("Dentist with Dr Morgan on Elm St"), false } }));
    }

} // namespace
} // namespace tallowin::testing
