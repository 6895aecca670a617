// Printing an image: one page, scaled in proportion to the page.
#include "platform/Printing.h"

#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace tallowin::testing {
namespace {

    int PageCount(const QByteArray& pdf)
    {
        return static_cast<int>(QString::fromLatin1(pdf).count(
            QRegularExpression(QStringLiteral("/Type\\s*/Page\\b"))));
    }

    TEST(PrintingTest, ShouldPutTheImageOnOnePage)
    {
        QImage image(731, 632, QImage::Format_RGB32);
        image.fill(Qt::white);
        const QByteArray pdf = ImageToPdf(image, QStringLiteral("Tallowin - Default"));
        EXPECT_TRUE(pdf.startsWith("%PDF-"));
        EXPECT_EQ(PageCount(pdf), 1);
        EXPECT_TRUE(pdf.contains("/Subtype /Image"));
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

    TEST(PrintingTest, ShouldScaleTheImageInProportionToFitThePage)
    {
        QImage wide(800, 200, QImage::Format_RGB32);
        wide.fill(Qt::black);
        QImage page(500, 700, QImage::Format_RGB32);
        page.fill(Qt::white);
        ASSERT_TRUE(PrintImage(wide, page));
        EXPECT_EQ(BlackArea(page), QRect(0, 0, 500, 125));

        QImage tall(100, 400, QImage::Format_RGB32);
        tall.fill(Qt::black);
        page.fill(Qt::white);
        ASSERT_TRUE(PrintImage(tall, page));
        EXPECT_EQ(BlackArea(page), QRect(0, 0, 175, 700));
    }

    TEST(PrintingTest, ShouldRefuseAnEmptyImage)
    {
        QImage page(50, 50, QImage::Format_RGB32);
        EXPECT_FALSE(PrintImage(QImage(), page));
    }

} // namespace
} // namespace tallowin::testing
