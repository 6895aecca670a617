// What poppler's tools read in a PDF document: its text as a reader extracts it (pdftotext),
// each word with its place on the page (pdftotext -bbox), its pages (pdfinfo) and its fonts
// (pdffonts), and its first page drawn (pdftoppm). A missing tool fails the test that asks for it.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

namespace tallowin::testing {

struct PdfWord {
    QString text;
    QRectF box; // in points from the page's top left corner
    int page = 0; // from 1
};

struct PdfFacts {
    QString text; // pdftotext's reading order
    std::vector<PdfWord> words;
    int pages = 0;
    QSizeF pageSize; // of the first page, in points
    QString fonts; // pdffonts' table
};

inline QString RunPdfTool(const QString& tool, const QStringList& arguments)
{
    QProcess process;
    process.start(tool, arguments);
    EXPECT_TRUE(process.waitForFinished(30000))
        << tool.toStdString() << " (poppler-utils) did not run";
    EXPECT_EQ(process.exitCode(), 0)
        << tool.toStdString() << ": " << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The first page as poppler draws it, at `dpi` dots per inch.
inline QImage RenderedFirstPage(const QByteArray& pdf, int dpi)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("page.pdf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size())
        return {};
    file.close();
    RunPdfTool(QStringLiteral("pdftoppm"),
        { QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi),
            QStringLiteral("-singlefile"), path, folder.filePath(QStringLiteral("page")) });
    return QImage(folder.filePath(QStringLiteral("page.png")));
}

// How many pixels of an image are dark (grey below 96): ink on the page.
inline int DarkPixels(const QImage& image)
{
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 96 ? 1 : 0;
    return dark;
}

inline PdfFacts ReadPdf(const QByteArray& pdf)
{
    PdfFacts facts;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("read.pdf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size()) {
        ADD_FAILURE() << "cannot write " << path.toStdString();
        return facts;
    }
    file.close();
    facts.text = RunPdfTool(QStringLiteral("pdftotext"), { path, QStringLiteral("-") });
    facts.fonts = RunPdfTool(QStringLiteral("pdffonts"), { path });

    const QString info = RunPdfTool(QStringLiteral("pdfinfo"), { path });
    const QRegularExpressionMatch pages = QRegularExpression(
        QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
                                              .match(info);
    facts.pages = pages.hasMatch() ? pages.captured(1).toInt() : 0;
    const QRegularExpressionMatch size
        = QRegularExpression(QStringLiteral("^Page size:\\s+([\\d.]+) x ([\\d.]+) pts"),
            QRegularExpression::MultilineOption)
              .match(info);
    if (size.hasMatch())
        facts.pageSize = QSizeF(size.captured(1).toDouble(), size.captured(2).toDouble());

    const QString boxes = RunPdfTool(
        QStringLiteral("pdftotext"), { QStringLiteral("-bbox"), path, QStringLiteral("-") });
    int page = 0;
    static const QRegularExpression element(
        QStringLiteral("<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                       "yMax=\"([\\d.]+)\">([^<]*)</word>"));
    for (auto match = element.globalMatch(boxes); match.hasNext();) {
        const QRegularExpressionMatch m = match.next();
        if (m.captured(0).startsWith(QStringLiteral("<page"))) {
            ++page;
            continue;
        }
        const QPointF topLeft(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF bottomRight(m.captured(3).toDouble(), m.captured(4).toDouble());
        QString text = m.captured(5);
        text.replace(QStringLiteral("&amp;"), QStringLiteral("&"))
            .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
            .replace(QStringLiteral("&quot;"), QStringLiteral("\""));
        facts.words.push_back({ text, QRectF(topLeft, bottomRight), page });
    }
    return facts;
}

} // namespace tallowin::testing
