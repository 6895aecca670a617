// Printing the month from the File menu, on a system without a printer: the user is told and
// may save the page as a PDF file instead.
#include "platform/Printing.h"
#include "ui/support/BoxRecorder.h"
#include "ui/support/MainFormFixture.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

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

        QString pdfPath;
        QString proposed; // the path the save dialog was opened on
    };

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
