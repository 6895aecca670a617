// Printing a window: drawn anew on one page, as large as on screen at the page's resolution (or
// smaller, to fit), centred on the page.
#include "platform/Printing.h"

#include <QImage>
#include <QLabel>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace tallowin::testing {
namespace {

    int PageCount(const QByteArray& pdf)
    {
        return static_cast<int>(QString::fromLatin1(pdf).count(
            QRegularExpression(QStringLiteral("/Type\\s*/Page\\b"))));
    }

    // The bounding box of the black pixels of a page.
    QRect BlackArea(const QImage& page)
    {
        QRect area;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                if (qGray(page.pixel(x, y)) < 128)
                    area |= QRect(x, y, 1, 1);
        return area;
    }

    // A page of 1000 x 1000 dots at twice the screen's resolution.
    QImage Page(const QWidget& widget)
    {
        QImage page(1000, 1000, QImage::Format_RGB32);
        const int dotsPerMeter = qRound(2 * widget.logicalDpiX() / 0.0254);
        page.setDotsPerMeterX(dotsPerMeter);
        page.setDotsPerMeterY(dotsPerMeter);
        page.fill(Qt::white);
        return page;
    }

    TEST(PrintingTest, ShouldDrawTheWidgetInProportionToThePagesResolutionCentred)
    {
        QWidget widget;
        widget.setAutoFillBackground(true);
        widget.setPalette(QPalette(Qt::black));
        widget.resize(100, 50);
        QImage page = Page(widget);
        ASSERT_TRUE(PrintWidget(widget, page));
        EXPECT_EQ(BlackArea(page), QRect(400, 450, 200, 100));

        widget.resize(4000, 1000); // too large for the page: as large as fits
        page = Page(widget);
        ASSERT_TRUE(PrintWidget(widget, page));
        EXPECT_EQ(BlackArea(page), QRect(0, 375, 1000, 250));
    }

    TEST(PrintingTest, ShouldPutTheWidgetOnOnePdfPageWithItsTextAsText)
    {
        QLabel label(QStringLiteral("Printed as text"));
        label.resize(731, 632);
        const QByteArray pdf = WidgetToPdf(label, QStringLiteral("Tallowin - Default"));
        EXPECT_TRUE(pdf.startsWith("%PDF-"));
        EXPECT_EQ(PageCount(pdf), 1);
        EXPECT_FALSE(pdf.contains("/Subtype /Image")) << "no picture of the window";
    }

    TEST(PrintingTest, ShouldRefuseAnEmptyWidget)
    {
        QWidget empty;
        empty.resize(0, 0);
        QImage page(50, 50, QImage::Format_RGB32);
        EXPECT_FALSE(PrintWidget(empty, page));
    }

} // namespace
} // namespace tallowin::testing
