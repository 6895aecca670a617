/*
 * Turns a PrintJob's two callbacks into printed pages, PDF bytes or a preview. The page layout is
 * set on the device first and paint runs after it, whether the device is a QPrinter or a
 * QPdfWriter. Direct printing and the preview's Print button meet in PrintWith, which prints on
 * the default printer or, when that printer's name is empty, offers a PDF. A PDF is painted into
 * memory and goes to disk only once painting has succeeded. Two file-wide variables can replace
 * the printer's name and the save dialog.
 */
#include "platform/Printing.h"

#include "core/io/WholeFile.h"
#include "platform/MessageBox.h"

#include <QAction>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QStandardPaths>
#include <QTextDocument>
#include <QWidget>
#include <span>

namespace tallowin {

namespace {
    // Unset means the system is asked; set but empty plays a machine without a printer, so a plain
    // QString could not hold both cases.
    std::optional<QString> printerForTesting;
    std::function<QString(QWidget*, const QString&)> pdfChooserForTesting;

    const QString PrintCaption = QStringLiteral("Print");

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

    // The layout chosen in a preview, else the job's own.
    void SetUpPage(
        QPagedPaintDevice& device, const PrintJob& job, const std::optional<QPageLayout>& chosen)
    {
        // A chosen layout replaces the job's own altogether, so setUpPage is not called then. An
        // empty setUpPage is skipped because calling an empty std::function throws.
        if (chosen)
            device.setPageLayout(*chosen);
        else if (job.setUpPage)
            job.setUpPage(device);
    }

    // Gives an empty array when paint returns false, dropping whatever was already in the buffer;
    // SaveAsPdf relies on that to tell failure.
    QByteArray PaintedPdf(const PrintJob& job, const std::optional<QPageLayout>& chosen)
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        {
            // The inner block ends the writer before the bytes are returned, so nothing writes to
            // the buffer after that.
            QPdfWriter writer(&buffer);
            writer.setTitle(job.title);
            writer.setCreator(QStringLiteral("Tallowin"));
            // Set before the layout and the painting, so that the job measures in these units: an
            // inch is 300 of them, two centimetres about 236.
            writer.setResolution(300);
            SetUpPage(writer, job, chosen);
            if (!job.paint(writer))
                return {};
        }
        return bytes;
    }

    void SaveAsPdf(QWidget* owner, const PrintJob& job, const std::optional<QPageLayout>& chosen)
    {
        const QString path = ChoosePdfPath(owner, job.pdfName);
        // An empty path is a cancelled dialog: nothing has been painted yet and nothing is
        // reported.
        if (path.isEmpty())
            return;
        // Painted before the file is touched, so a failed paint leaves a file already at that path
        // as it was.
        const QByteArray pdf = PaintedPdf(job, chosen);
        if (pdf.isEmpty()) {
            ReportFailure(owner, QStringLiteral("The pages could not be drawn."));
            return;
        }
        // The span only borrows the array's memory; pdf lives until the function ends, past this
        // call.
        const FileResult saved = WriteFileWhole(QFile::encodeName(path).toStdString(),
            std::span(reinterpret_cast<const unsigned char*>(pdf.constData()),
                static_cast<std::size_t>(pdf.size())));
        if (!saved)
            ReportFailure(owner,
                QStringLiteral("The PDF file could not be saved.\n\n%1")
                    .arg(QString::fromStdString(saved.error)));
    }

    void PrintWith(QWidget* owner, const PrintJob& job, const std::optional<QPageLayout>& chosen)
    {
        const QString printerName = DefaultPrinterName();
        if (printerName.isEmpty()) {
            // Whatever the answer, nothing goes to a printer from here; Yes carries the same
            // chosen layout on to the PDF.
            const MessageResult answer = ShowMessageBox(owner,
                QStringLiteral("No printer is installed.\n\nSave the page as a PDF file instead?"),
                PrintCaption, MessageIcon::Information, MessageButtons::YesNo);
            if (answer == MessageResult::Yes)
                SaveAsPdf(owner, job, chosen);
            return;
        }
        QPrinter printer(QPrinter::HighResolution);
        printer.setPrinterName(printerName);
        printer.setDocName(job.title);
        SetUpPage(printer, job, chosen);
        if (!job.paint(printer))
            ReportFailure(
                owner, QStringLiteral("The page could not be printed on %1.").arg(printerName));
    }

    // The preview's own Print button, which would open Qt's print dialog.
    QAction* PreviewPrintAction(const QPrintPreviewDialog& preview)
    {
        // The button is found by its text, translated in the dialog's own context so that the
        // match follows the loaded language. Without a match the result is null and PreviewPages
        // leaves the dialog as Qt made it.
        const QString print = QCoreApplication::translate("QPrintPreviewDialog", "Print");
        for (QAction* action : preview.findChildren<QAction*>())
            if (action->text() == print)
                return action;
        return nullptr;
    }
} // namespace

QByteArray PagesToPdf(const PrintJob& job)
{
    return PaintedPdf(job, std::nullopt);
}

void PrintPagesOnDefaultPrinter(QWidget* owner, const PrintJob& job)
{
    PrintWith(owner, job, std::nullopt);
}

void PreviewPages(QWidget* owner, const PrintJob& job)
{
    const QString printerName = DefaultPrinterName();
    QPrinter printer(QPrinter::HighResolution);
    // The PDF format gives the preview a page to lay out when there is no printer to take one
    // from.
    if (printerName.isEmpty())
        printer.setOutputFormat(QPrinter::PdfFormat);
    else
        printer.setPrinterName(printerName);
    printer.setDocName(job.title);
    SetUpPage(printer, job, std::nullopt);

    QPrintPreviewDialog preview(&printer, owner);
    preview.setObjectName(QStringLiteral("PrintPreview"));
    // Large enough to read the page, as the screen allows.
    if (const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen())
        preview.resize(screen->availableSize() * 4 / 5);
    // The job is captured by reference, which holds because exec returns before this function
    // does.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
        [&job](QPrinter* device) { job.paint(*device); });
    // Print from the preview prints as File > Print does: on the default printer, or into a
    // PDF file saved whole, in the layout the preview shows.
    std::optional<QPageLayout> chosen;
    // chosen is filled only by the Print action, so it also tells afterwards whether Print was
    // pressed.
    if (QAction* print = PreviewPrintAction(preview)) {
        // The dialog's own connection goes first; with both in place, Qt's print dialog would open
        // as well.
        QObject::disconnect(print, nullptr, &preview, nullptr);
        QObject::connect(print, &QAction::triggered, &preview, [&] {
            // The preview works on this same printer object, so its layout now holds the
            // orientation and margins picked there.
            chosen = printer.pageLayout();
            preview.accept();
        });
    }
    // Printing waits until the preview has closed, so message boxes open over the owner. PrintWith
    // then paints the job again on a printer of its own.
    preview.exec();
    if (chosen)
        PrintWith(owner, job, chosen);
}

PrintJob DocumentPrintJob(
    const QTextDocument& document, const QString& title, const QString& pdfName)
{
    // The lambda keeps a reference, so the document must outlive the job. The empty braces are
    // setUpPage: the device keeps its layout. QTextDocument::print returns no result, hence the
    // plain true.
    return { title, pdfName, {}, [&document](QPagedPaintDevice& device) {
                document.print(&device);
                return true;
            } };
}

void PrintDocumentOnDefaultPrinter(
    QWidget* owner, const QTextDocument& document, const QString& title, const QString& pdfName)
{
    PrintPagesOnDefaultPrinter(owner, DocumentPrintJob(document, title, pdfName));
}

QString ProposedPdfPath(const QString& name)
{
    QString file = name;
    // "Work/Home" becomes "Work Home"; simplified then trims the ends and folds runs of spaces, so
    // "a / b" gives "a b".
    for (QChar& c : file)
        if (c == QLatin1Char('/') || c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    file = file.simplified();
    // A name of slashes alone is empty by now, and "." would give the hidden file "..pdf".
    if (file.isEmpty() || file == QLatin1String(".") || file == QLatin1String(".."))
        file = QStringLiteral("Tallowin");
    // The location may be empty or name a folder that does not exist; both fall back to the home
    // folder.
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
