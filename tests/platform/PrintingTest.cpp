// Printing pages: painted anew at the page's resolution in the layout the job sets up, with their
// text as text; a memo's rich text over as many pages as it takes, in its formatting.
#include "platform/Printing.h"

#include "support/PdfFacts.h"

#include <QApplication>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPalette>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace tallowin::testing {
namespace {

    PrintJob TextJob(const QString& text, std::function<void(QPagedPaintDevice&)> setUpPage)
    {
        return { QStringLiteral("Tallowin - Default"), QStringLiteral("Tallowin"),
            std::move(setUpPage), [text](QPagedPaintDevice& device) {
                QPainter painter;
                if (!painter.begin(&device))
                    return false;
                painter.drawText(QPointF(100, 100), text);
                return painter.end();
            } };
    }

    TEST(PrintingTest, ShouldPaintThePagesInTheLayoutTheJobSetsUpWithTheirTextAsText)
    {
        const QByteArray portrait = PagesToPdf(TextJob(QStringLiteral("Printed as text"), {}));
        const QByteArray landscape = PagesToPdf(TextJob(QStringLiteral("Printed as text"),
            [](QPagedPaintDevice& device) { device.setPageOrientation(QPageLayout::Landscape); }));
        for (const QByteArray& pdf : { portrait, landscape }) {
            ASSERT_TRUE(pdf.startsWith("%PDF-"));
            EXPECT_FALSE(pdf.contains("/Subtype /Image")) << "no picture of the text";
            const PdfFacts facts = ReadPdf(pdf);
            EXPECT_EQ(facts.pages, 1);
            EXPECT_TRUE(facts.text.contains(QStringLiteral("Printed as text")))
                << facts.text.toStdString();
        }
        const PdfFacts upright = ReadPdf(portrait);
        const PdfFacts wide = ReadPdf(landscape);
        EXPECT_LT(upright.pageSize.width(), upright.pageSize.height());
        EXPECT_EQ(wide.pageSize, upright.pageSize.transposed());
    }

    TEST(PrintingTest, ShouldGiveNoPdfWhenThePagesCannotBePainted)
    {
        PrintJob job = TextJob(QStringLiteral("x"), {});
        job.paint = [](QPagedPaintDevice&) { return false; };
        EXPECT_TRUE(PagesToPdf(job).isEmpty());
    }

    // A memo printed while the desktop's theme is dark (white text on black) prints dark text on
    // the white page.
    TEST(PrintingTest, ShouldPrintAMemoInDarkTextWhateverTheTheme)
    {
        const QPalette before = QApplication::palette();
        QPalette dark(QColor(30, 30, 30));
        dark.setColor(QPalette::Text, Qt::white);
        dark.setColor(QPalette::WindowText, Qt::white);
        dark.setColor(QPalette::Base, Qt::black);
        QApplication::setPalette(dark);
        QTextDocument memo;
        memo.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 24));
        memo.setPlainText(QStringLiteral("Bring the insurance card"));
        const QImage page = RenderedFirstPage(
            PagesToPdf(
                DocumentPrintJob(memo, QStringLiteral("Tallowin Memo"), QStringLiteral("m"))),
            50);
        QApplication::setPalette(before);
        ASSERT_FALSE(page.isNull());
        EXPECT_GT(DarkPixels(page), 100);
    }

    // A memo of many paragraphs, every tenth word bold, fills several pages; a reader finds
    // every paragraph once, in order, and the bold face among the fonts.
    TEST(PrintingTest, ShouldPrintALongMemoOverSeveralPagesInOrderAndInItsFormatting)
    {
        QTextDocument memo;
        QTextCursor cursor(&memo);
        QTextCharFormat plain;
        plain.setFontFamilies({ QStringLiteral("DejaVu Sans") });
        plain.setFontPointSize(12);
        QTextCharFormat bold = plain;
        bold.setFontWeight(QFont::Bold);
        constexpr int Paragraphs = 150;
        for (int i = 1; i <= Paragraphs; ++i) {
            if (i > 1)
                cursor.insertBlock();
            cursor.insertText(
                QStringLiteral("Paragraph %1 of the memo ").arg(i, 3, 10, QLatin1Char('0')), plain);
            cursor.insertText(QStringLiteral("emphasis"), i % 10 == 0 ? bold : plain);
        }
        const QByteArray pdf = PagesToPdf(DocumentPrintJob(
            memo, QStringLiteral("Tallowin Memo"), QStringLiteral("Dentist 2026-12-16")));
        const PdfFacts facts = ReadPdf(pdf);
        EXPECT_GE(facts.pages, 3);
        qsizetype from = 0;
        for (int i = 1; i <= Paragraphs; ++i) {
            const QString paragraph
                = QStringLiteral("Paragraph %1 of the memo").arg(i, 3, 10, QLatin1Char('0'));
            const qsizetype at = facts.text.indexOf(paragraph, from);
            ASSERT_GE(at, 0) << paragraph.toStdString() << " missing or out of order";
            from = at + paragraph.size();
        }
        EXPECT_TRUE(facts.fonts.contains(QStringLiteral("DejaVuSans-Bold")))
            << facts.fonts.toStdString();
        EXPECT_TRUE(facts.fonts.contains(QStringLiteral("DejaVuSans ")))
            << facts.fonts.toStdString();
        // Every page carries text: the memo is not squeezed onto the first.
        for (int page = 1; page <= facts.pages; ++page)
            EXPECT_TRUE(std::any_of(facts.words.begin(), facts.words.end(),
                [page](const PdfWord& word) { return word.page == page; }))
                << "page " << page;
    }

} // namespace
} // namespace tallowin::testing
