#include "platform/Printing.h"

#include "core/io/WholeFile.h"
#include "platform/MessageBox.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextDocument>
#include <span>

namespace tallowin {

namespace {
    std::optional<QString> printerForTesting;
    std::function<QString(QWidget*)> pdfChooserForTesting;

    const QString PrintCaption = QStringLiteral("Print");

    // Paints the pages of a print job on a printer or a PDF writer; false on failure.
    using PagePainter = std::function<bool(QPagedPaintDevice&)>;

    QString DefaultPrinterName()
    {
        if (printerForTesting)
            return *printerForTesting;
        return QPrinterInfo::defaultPrinterName();
    }

    QString ChoosePdfPath(QWidget* owner)
    {
        if (pdfChooserForTesting)
            return pdfChooserForTesting(owner);
        return QFileDialog::getSaveFileName(owner, QStringLiteral("Save as PDF"),
            QDir::home().filePath(QStringLiteral("Tallowin.pdf")),
            QStringLiteral("PDF files (*.pdf)"));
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

    void SaveAsPdf(QWidget* owner, const PagePainter& paint, const QString& title)
    {
        const QString path = ChoosePdfPath(owner);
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

    void PrintWith(QWidget* owner, const PagePainter& paint, const QString& title)
    {
        const QString printerName = DefaultPrinterName();
        if (printerName.isEmpty()) {
            const MessageResult answer = ShowMessageBox(owner,
                QStringLiteral("No printer is installed.\n\nSave the page as a PDF file instead?"),
                PrintCaption, MessageIcon::Information, MessageButtons::YesNo);
            if (answer == MessageResult::Yes)
                SaveAsPdf(owner, paint, title);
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

bool PrintImage(const QImage& image, QPaintDevice& device)
{
    QPainter painter;
    if (image.isNull() || !painter.begin(&device))
        return false;
    const QRect page = painter.viewport();
    const QSize scaled = image.size().scaled(page.size(), Qt::KeepAspectRatio);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(page.topLeft(), scaled), image);
    return painter.end();
}

QByteArray ImageToPdf(const QImage& image, const QString& title)
{
    return PaintedPdf(
        [&image](QPagedPaintDevice& device) { return PrintImage(image, device); }, title);
}

void PrintOnDefaultPrinter(QWidget* owner, const QImage& image, const QString& title)
{
    PrintWith(
        owner, [&image](QPagedPaintDevice& device) { return PrintImage(image, device); }, title);
}

void PrintDocumentOnDefaultPrinter(
    QWidget* owner, const QTextDocument& document, const QString& title)
{
    PrintWith(
        owner,
        [&document](QPagedPaintDevice& device) {
            document.print(&device);
            return true;
        },
        title);
}

void SetDefaultPrinterForTesting(std::optional<QString> printerName)
{
    printerForTesting = std::move(printerName);
}

void SetPdfPathChooserForTesting(std::function<QString(QWidget*)> chooser)
{
    pdfChooserForTesting = std::move(chooser);
}

} // namespace tallowin
