#include "platform/Printing.h"

#include "core/io/WholeFile.h"
#include "platform/MessageBox.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <QTextDocument>
#include <QWidget>
#include <algorithm>
#include <span>

namespace tallowin {

namespace {
    std::optional<QString> printerForTesting;
    std::function<QString(QWidget*, const QString&)> pdfChooserForTesting;

    const QString PrintCaption = QStringLiteral("Print");

    // Paints the pages of a print job on a printer or a PDF writer; false on failure.
    using PagePainter = std::function<bool(QPagedPaintDevice&)>;

    QString DefaultPrinterName()
    {
        if (printerForTesting)
            return *printerForTesting;
        return QPrinterInfo::defaultPrinterName();
    }

    QString ChoosePdfPath(QWidget* owner, const QString& pdfName)
    {
        const QString proposed = ProposedPdfPath(pdfName);
        if (pdfChooserForTesting)
            return pdfChooserForTesting(owner, proposed);
        return QFileDialog::getSaveFileName(
            owner, QStringLiteral("Save as PDF"), proposed, QStringLiteral("PDF files (*.pdf)"));
    }

    void ReportFailure(QWidget* owner, const QString& text)
    {
        ShowMessageBox(owner, text, PrintCaption, MessageIcon::Stop);
    }

    QByteArray PaintedPdf(const PagePainter& paint, const QString& title)
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        {
            QPdfWriter writer(&buffer);
            writer.setTitle(title);
            writer.setCreator(QStringLiteral("Tallowin"));
            writer.setResolution(300);
            if (!paint(writer))
                return {};
        }
        return bytes;
    }

    void SaveAsPdf(
        QWidget* owner, const PagePainter& paint, const QString& title, const QString& pdfName)
    {
        const QString path = ChoosePdfPath(owner, pdfName);
        if (path.isEmpty())
            return;
        const QByteArray pdf = PaintedPdf(paint, title);
        const FileResult saved = WriteFileWhole(QFile::encodeName(path).toStdString(),
            std::span(reinterpret_cast<const unsigned char*>(pdf.constData()),
                static_cast<std::size_t>(pdf.size())));
        if (!saved)
            ReportFailure(owner,
                QStringLiteral("The PDF file could not be saved.\n\n%1")
                    .arg(QString::fromStdString(saved.error)));
    }

    void PrintWith(
        QWidget* owner, const PagePainter& paint, const QString& title, const QString& pdfName)
    {
        const QString printerName = DefaultPrinterName();
        if (printerName.isEmpty()) {
            const MessageResult answer = ShowMessageBox(owner,
                QStringLiteral("No printer is installed.\n\nSave the page as a PDF file instead?"),
                PrintCaption, MessageIcon::Information, MessageButtons::YesNo);
            if (answer == MessageResult::Yes)
                SaveAsPdf(owner, paint, title, pdfName);
            return;
        }
        QPrinter printer(QPrinter::HighResolution);
        printer.setPrinterName(printerName);
        printer.setDocName(title);
        if (!paint(printer))
            ReportFailure(
                owner, QStringLiteral("The page could not be printed on %1.").arg(printerName));
    }
} // namespace

bool PrintWidget(QWidget& widget, QPaintDevice& device)
{
    QPainter painter;
    if (widget.width() <= 0 || widget.height() <= 0 || !painter.begin(&device))
        return false;
    const QRectF page = painter.viewport();
    const double scale = std::min({ double(device.logicalDpiX()) / widget.logicalDpiX(),
        page.width() / widget.width(), page.height() / widget.height() });
    painter.translate(page.x() + (page.width() - widget.width() * scale) / 2,
        page.y() + (page.height() - widget.height() * scale) / 2);
    painter.scale(scale, scale);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    widget.render(
        &painter, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return painter.end();
}

QByteArray WidgetToPdf(QWidget& widget, const QString& title)
{
    return PaintedPdf(
        [&widget](QPagedPaintDevice& device) { return PrintWidget(widget, device); }, title);
}

void PrintOnDefaultPrinter(
    QWidget* owner, QWidget& widget, const QString& title, const QString& pdfName)
{
    PrintWith(
        owner, [&widget](QPagedPaintDevice& device) { return PrintWidget(widget, device); }, title,
        pdfName);
}

void PrintDocumentOnDefaultPrinter(
    QWidget* owner, const QTextDocument& document, const QString& title, const QString& pdfName)
{
    PrintWith(
        owner,
        [&document](QPagedPaintDevice& device) {
            document.print(&device);
            return true;
        },
        title, pdfName);
}

QString ProposedPdfPath(const QString& name)
{
    QString file = name;
    for (QChar& c : file)
        if (c == QLatin1Char('/') || c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    file = file.simplified();
    if (file.isEmpty() || file == QLatin1String(".") || file == QLatin1String(".."))
        file = QStringLiteral("Tallowin");
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QDir folder(
        !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath());
    return folder.filePath(file + QStringLiteral(".pdf"));
}

void SetDefaultPrinterForTesting(std::optional<QString> printerName)
{
    printerForTesting = std::move(printerName);
}

void SetPdfPathChooserForTesting(std::function<QString(QWidget*, const QString&)> chooser)
{
    pdfChooserForTesting = std::move(chooser);
}

} // namespace tallowin
