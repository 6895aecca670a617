// Printing the month from the File menu, on a system without a printer: the user is told and
// may save the page as a PDF file instead. The page is the month as a calendar page, read back
// with poppler's tools word by word and each word placed in the day whose cell holds it.
#include "core/store/Calenderclasses.h"
#include "platform/Printing.h"
#include "platform/ThemeColours.h"
#include "ui/month/MonthGrid.h"
#include "ui/print/MonthPage.h"
#include "ui/support/BoxRecorder.h"
#include "ui/support/MainFormFixture.h"
#include "ui/support/ModalDriver.h"
#include "ui/support/PrintedPage.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPalette>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>

namespace tallowin::testing {
namespace {

    class PrintTest : public MainFormTest {
    protected:
        void SetUp() override
        {
            MainFormTest::SetUp();
            SetDefaultPrinterForTesting(QString());
            SetPdfPathChooserForTesting([this](QWidget*, const QString& path) {
                proposed = path;
                return pdfPath;
            });
            OpenCalendar();
        }
        virtual void OpenCalendar()
        {
            WriteTaskFile({ EveryDayTask("Piano lesson", 1187654321) });
            OpenForm();
            ShowMonthOf(2008, 3);
        }
        void TearDown() override
        {
            SetDefaultPrinterForTesting(std::nullopt);
            SetPdfPathChooserForTesting({});
            MainFormTest::TearDown();
        }

        // Chooses File > Print, answers the offer of a PDF and names `pdf` as its file.
        std::vector<MessageBoxRequest> Print(MessageResult answer, const std::filesystem::path& pdf)
        {
            pdfPath = QString::fromStdString(pdf.string());
            BoxRecorder boxes({ answer });
            Find<QAction>("Print1")->trigger();
            EXPECT_FALSE(boxes.boxes.empty());
            if (!boxes.boxes.empty()) {
                EXPECT_TRUE(
                    boxes.boxes[0].text.startsWith(QStringLiteral("No printer is installed.")));
            }
            return boxes.boxes;
        }

        QByteArray PrintedPdf()
        {
            Print(MessageResult::Yes, Folder() / "month.pdf");
            QFile pdf(pdfPath);
            EXPECT_TRUE(pdf.open(QIODevice::ReadOnly)) << pdfPath.toStdString();
            return pdf.readAll();
        }

        QString pdfPath;
        QString proposed; // the path the save dialog was opened on
    };

    // December 2026, which begins on a Tuesday: a task every day, long names on some days that
    // must wrap, and on the 24th more tasks than a cell can hold, more than any page could.
    class BusyMonthTest : public PrintTest {
    protected:
        static constexpr int Errands = static_cast<int>(MaxPrintedTasksPerDay) + 50;
        void OpenCalendar() override
        {
            std::vector<TaskRecord> tasks { EveryDayTask(
                "Water the tomatoes by the shed", 1800000001) };
            const auto once = [&](int day, const std::string& name) {
                const DayNumber date = EncodeDate(2026, 12, day);
                tasks.push_back(MakeTask(1800000100 + static_cast<std::int32_t>(tasks.size()), name,
                    date, date, OccurrenceKind::Once));
            };
            once(3, "Dentist with Dr Morgan on Elm St");
            once(3, "Pay the electricity and gas bill");
            once(16,
                "Caf\xe9 with Ren\xe9"
                "e downtown");
            once(31, "Call grandmother about the party");
            for (int i = 1; i <= Errands; ++i)
                once(24,
                    QStringLiteral("Errand %1 for the holiday party")
                        .arg(i, 3, 10, QLatin1Char('0'))
                        .toStdString());
            WriteTaskFile(tasks);
            OpenForm();
            ShowMonthOf(2026, 12);
        }
        // The grid's cell of a day of December 2026.
        static int CellOf(int day) { return 1 + day; }
    };

    TEST_F(BusyMonthTest, ShouldPrintEveryDayWithItsTasksFullNamesAndTicksOnALandscapePage)
    {
        ClickTickBox(CellOf(3), 1); // the dentist
        ClickTickBox(CellOf(16), 0); // the tomatoes
        const QByteArray pdf = PrintedPdf();
        EXPECT_FALSE(pdf.contains("/Subtype /Image")) << "no picture: no arrows, no window";
        const PdfFacts facts = ReadPdf(pdf);
        EXPECT_EQ(facts.pages, 1);
        EXPECT_GT(facts.pageSize.width(), facts.pageSize.height()) << "landscape";
        EXPECT_TRUE(facts.text.contains(QStringLiteral("December - 2026")));
        EXPECT_FALSE(facts.text.contains(QStringLiteral("Today")));

        const ReadPage page = ReadMonthPage(facts);
        ExpectCalendarPageGeometry(facts, page);
        const QString water = QStringLiteral("Water the tomatoes by the shed");
        for (int day = 1; day <= 31; ++day) {
            ASSERT_TRUE(page.weekdayOf.count(day)) << "day " << day << " is not on the page";
            EXPECT_EQ(page.weekdayOf.at(day), Weekdays[(2 + day - 1) % 7]) << "day " << day;
            std::vector<std::pair<QString, bool>> expected { { water, day == 16 } };
            if (day == 3) {
                expected.push_back({ QStringLiteral("Dentist with Dr Morgan on Elm St"), true });
                expected.push_back({ QStringLiteral("Pay the electricity and gas bill"), false });
            }
            if (day == 16)
                expected.push_back({ QStringLiteral("Caf\u00e9 with Ren\u00e9e downtown"), false });
            if (day == 31)
                expected.push_back({ QStringLiteral("Call grandmother about the party"), false });
            if (day != 24) {
                EXPECT_EQ(
                    page.cells.count(day) ? page.cells.at(day) : QString(), CellText(expected))
                    << "day " << day;
            }
        }

        // The 24th shows the tasks that fit, in list order, then how many more there are.
        const QString full = page.cells.count(24) ? page.cells.at(24) : QString();
        const QRegularExpressionMatch more
            = QRegularExpression(QStringLiteral(" \\+(\\d+) more$")).match(full);
        ASSERT_TRUE(more.hasMatch()) << full.toStdString();
        const int hidden = more.captured(1).toInt();
        ASSERT_GE(hidden, 1);
        ASSERT_LT(hidden, Errands) << "some errands fit";
        std::vector<std::pair<QString, bool>> shown { { water, false } };
        for (int i = 1; i <= Errands - hidden; ++i)
            shown.push_back(
                { QStringLiteral("Errand %1 for the holiday party").arg(i, 3, 10, QLatin1Char('0')),
                    false });
        EXPECT_EQ(full.left(more.capturedStart()), CellText(shown));
    }

    TEST_F(PrintTest, ShouldSaveTheMonthAsAOnePagePdfWhenNoPrinterIsInstalled)
    {
        EXPECT_EQ(Print(MessageResult::Yes, Folder() / "month.pdf").size(), 1u);
        QFile pdf(pdfPath);
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
        const QString bytes = QString::fromLatin1(pdf.readAll());
        EXPECT_TRUE(bytes.startsWith(QStringLiteral("%PDF-")));
        EXPECT_EQ(bytes.count(QRegularExpression(QStringLiteral("/Type\\s*/Page\\b"))), 1);

        // Drawn at the page's resolution, the text is text: a PDF reader finds it.
        QProcess pdftotext;
        pdftotext.start(QStringLiteral("pdftotext"), { pdfPath, QStringLiteral("-") });
        ASSERT_TRUE(pdftotext.waitForFinished(30000)) << "pdftotext (poppler-utils) did not run";
        const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
        EXPECT_TRUE(text.contains(QStringLiteral("March - 2008"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Piano lesson"))) << text.toStdString();
    }

    // With the week starting on Monday the page's columns start on Monday; the ticks stay
    // those of the month's file, whose cells count from Sunday.
    TEST_F(BusyMonthTest, ShouldStartTheColumnsOnTheGridsFirstWeekdayWithTheFilesTicks)
    {
        const CheckMarkRecord dentist { CellOf(3), 1800000101 };
        const PrintedMonth month = MonthToPrint(TaskList, DisplayedMonth, 1,
            [&](CellListsView& lists) { ApplyCheckMarks(lists, std::span(&dentist, 1)); });
        const ReadPage page
            = ReadMonthPage(ReadPdf(PagesToPdf(MonthPrintJob(month, QStringLiteral("Tallowin")))));
        for (int day = 1; day <= 31; ++day) {
            ASSERT_TRUE(page.weekdayOf.count(day)) << "day " << day;
            EXPECT_EQ(page.weekdayOf.at(day), Weekdays[(2 + day - 1) % 7]) << "day " << day;
        }
        EXPECT_EQ(page.cells.at(3),
            CellText({ { QStringLiteral("Water the tomatoes by the shed"), false },
                { QStringLiteral("Dentist with Dr Morgan on Elm St"), true },
                { QStringLiteral("Pay the electricity and gas bill"), false } }));
    }

    // File > Print follows View > "Week Starts on Monday": the page's first column is Monday.
    TEST_F(BusyMonthTest, ShouldPrintTheWeeksFromTheDayTheGridsStartOn)
    {
        for (const bool monday : { true, false }) {
            if (Find<QAction>("WeekStartsOnMonday1")->isChecked() != monday)
                Find<QAction>("WeekStartsOnMonday1")->trigger();
            std::vector<PdfWord> headers;
            for (const PdfWord& word : ReadPdf(PrintedPdf()).words)
                if (Weekdays.contains(word.text))
                    headers.push_back(word);
            ASSERT_EQ(headers.size(), 7U);
            const auto first = std::min_element(headers.begin(), headers.end(),
                [](const PdfWord& a, const PdfWord& b) { return a.box.x() < b.box.x(); });
            EXPECT_EQ(first->text, monday ? QStringLiteral("Monday") : QStringLiteral("Sunday"));
        }
    }

    // The page is paper's: a dark theme on the screen leaves it as the light one prints it.
    TEST_F(BusyMonthTest, ShouldPrintTheSamePageWhateverTheTheme)
    {
        const auto printed = [] {
            return RenderedFirstPage(
                PagesToPdf(MonthPrintJob(
                    MonthToPrint(TaskList, DisplayedMonth, 0, {}), QStringLiteral("Tallowin"))),
                40);
        };
        const QImage light = printed();
        const QPalette before = QApplication::palette();
        QPalette dark(QColor(30, 30, 30));
        for (const auto role : { QPalette::Text, QPalette::WindowText, QPalette::ButtonText })
            dark.setColor(role, Qt::white);
        dark.setColor(QPalette::Base, Qt::black);
        QApplication::setPalette(dark);
        const QImage inDark = printed();
        QApplication::setPalette(before);
        ASSERT_FALSE(light.isNull());
        EXPECT_GT(DarkPixels(light), 1000);
        EXPECT_TRUE(inDark == light);
    }

    // Weekend numbers print in the window's red as it reads on white paper (4.5:1), the others
    // in black.
    TEST_F(BusyMonthTest, ShouldPrintWeekendNumbersInARedThatReadsOnPaper)
    {
        const QByteArray pdf = PagesToPdf(MonthPrintJob(
            MonthToPrint(TaskList, DisplayedMonth, 0, {}), QStringLiteral("Tallowin")));
        constexpr int Dpi = 150;
        const QImage image = RenderedFirstPage(pdf, Dpi);
        ASSERT_FALSE(image.isNull());
        // The darkest pixel of a day number's word: the colour of its ink.
        const auto ink = [&](const QString& number) {
            QColor darkest(Qt::white);
            for (const PdfWord& word : ReadPdf(pdf).words) {
                if (word.text != number)
                    continue;
                const QRect box(
                    QRectF(word.box.topLeft() * Dpi / 72, word.box.size() * Dpi / 72).toRect());
                for (int y = box.top(); y <= box.bottom(); ++y)
                    for (int x = box.left(); x <= box.right(); ++x)
                        if (qGray(image.pixel(x, y)) < qGray(darkest.rgb()))
                            darkest = image.pixelColor(x, y);
            }
            return darkest;
        };
        for (const QString& weekend : { QStringLiteral("5"), QStringLiteral("6") }) {
            const QColor red = ink(weekend);
            EXPECT_GT(red.red(), red.green() + 100) << weekend.toStdString();
            EXPECT_GE(Contrast(red, Qt::white), 4.5) << weekend.toStdString();
        }
        EXPECT_LT(qGray(ink(QStringLiteral("7")).rgb()), 40);
    }

    // File > Print Preview... shows the page as it will print; its Print button prints as File >
    // Print does, here into the PDF offered without a printer.
    TEST_F(BusyMonthTest, ShouldPreviewTheLandscapePageAndPrintItFromThePreview)
    {
        pdfPath = QString::fromStdString((Folder() / "preview.pdf").string());
        BoxRecorder boxes({ MessageResult::Yes });
        bool previewed = false;
        {
            ModalDriver<QPrintPreviewDialog> preview([&](QPrintPreviewDialog& dialog) {
                auto* pages = dialog.findChild<QPrintPreviewWidget*>();
                ASSERT_NE(pages, nullptr);
                EXPECT_EQ(pages->pageCount(), 1);
                EXPECT_EQ(pages->orientation(), QPageLayout::Landscape);
                EXPECT_TRUE(boxes.boxes.empty()) << "nothing asked before Print";
                QAction* print = nullptr;
                for (QAction* action : dialog.findChildren<QAction*>())
                    if (action->text() == QStringLiteral("Print"))
                        print = action;
                ASSERT_NE(print, nullptr);
                previewed = true;
                print->trigger();
            });
            Find<QAction>("PrintPreview1")->trigger();
        }
        ASSERT_TRUE(previewed);
        ASSERT_EQ(boxes.boxes.size(), 1U);
        EXPECT_TRUE(boxes.boxes[0].text.startsWith(QStringLiteral("No printer is installed.")));
        EXPECT_EQ(QFileInfo(proposed).fileName(), QStringLiteral("Tallowin December 2026.pdf"));
        QFile file(pdfPath);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const PdfFacts facts = ReadPdf(file.readAll());
        EXPECT_GT(facts.pageSize.width(), facts.pageSize.height());
        EXPECT_TRUE(facts.text.contains(QStringLiteral("Dentist with Dr Morgan")))
            << facts.text.toStdString();
    }

    // The file proposed is named by what is printed, in the documents folder.
    TEST_F(PrintTest, ShouldProposeAPdfNamedByTheMonthInTheDocumentsFolder)
    {
        Print(MessageResult::Yes, Folder() / "month.pdf");
        const QString documents
            = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        EXPECT_EQ(proposed,
            QDir(QFileInfo(documents).isDir() ? documents : QDir::homePath())
                .filePath(QStringLiteral("Tallowin March 2008.pdf")));
    }

    TEST(ProposedPdfPath, HoldsNoSlashOrControlCharacterAndIsNeverEmpty)
    {
        struct Case {
            QString name, file;
        };
        for (const Case& c : { Case { "Dentist 2026-12-16", "Dentist 2026-12-16.pdf" },
                 Case { "Pay a/b\tnow 2026-01-31", "Pay a b now 2026-01-31.pdf" },
                 Case { "../..", ".. ...pdf" }, Case { "", "Tallowin.pdf" },
                 Case { "..", "Tallowin.pdf" } })
            EXPECT_EQ(QFileInfo(ProposedPdfPath(c.name)).fileName(), c.file)
                << c.name.toStdString();
    }

    TEST_F(PrintTest, ShouldWriteNothingWhenTheUserDeclinesThePdf)
    {
        EXPECT_EQ(Print(MessageResult::No, Folder() / "month.pdf").size(), 1u);
        EXPECT_FALSE(QFile::exists(pdfPath));
    }

    TEST_F(PrintTest, ShouldReportAPdfThatCannotBeSaved)
    {
        const auto boxes = Print(MessageResult::Yes, Folder() / "missing" / "month.pdf");
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_TRUE(boxes[1].text.contains(pdfPath)) << boxes[1].text.toStdString();
        EXPECT_EQ(boxes[1].icon, MessageIcon::Stop);
    }

} // namespace
} // namespace tallowin::testing
