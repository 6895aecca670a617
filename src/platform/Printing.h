// Printing pages: on the system's default printer without a dialog, or, where no printer is
// installed, into a PDF file the user chooses; and Qt's print preview of the same pages. Pages
// are painted anew at the device's resolution, so their text and lines print sharp and their
// text stays text in a PDF.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

class QPagedPaintDevice;
class QTextDocument;
class QWidget;

namespace tallowin {

// A print job: what it is called, how its pages are laid out and how they are painted.
struct PrintJob {
    QString title; // the job's title, and the PDF's
    QString pdfName; // what is printed: the PDF file proposed, without ".pdf"
    // Sets the page's layout (orientation, margins) on the device before it is painted; none
    // keeps the device's own.
    std::function<void(QPagedPaintDevice&)> setUpPage;
    // Paints every page on the device (a printer or a PDF writer); false on failure.
    std::function<bool(QPagedPaintDevice&)> paint;
};

// The job's pages as a PDF document, at 300 dots per inch; empty when painting failed.
QByteArray PagesToPdf(const PrintJob& job);

// Prints the job on the default printer. Where there is none, tells the user so and offers to
// save a PDF file instead, proposing the job's pdfName in the user's documents folder; every
// failure is reported in a box owned by `owner`.
void PrintPagesOnDefaultPrinter(QWidget* owner, const PrintJob& job);

// Shows the job's pages in Qt's print preview dialog, laid out as the job sets them up on the
// default printer (or, without one, on a PDF page). Its Print button prints them as
// PrintPagesOnDefaultPrinter does, in the page layout chosen in the preview.
void PreviewPages(QWidget* owner, const PrintJob& job);

// The job that prints the rich text of `document`, page after page, in its formatting.
PrintJob DocumentPrintJob(
    const QTextDocument& document, const QString& title, const QString& pdfName);

// Prints the rich text of `document` as one job titled `title`; without a printer, as
// PrintPagesOnDefaultPrinter.
void PrintDocumentOnDefaultPrinter(
    QWidget* owner, const QTextDocument& document, const QString& title, const QString& pdfName);

// The PDF file proposed for `name`: "<name>.pdf" in the user's documents folder (the home
// folder where there is none), with "/" and control characters, which a file name cannot hold
// or should not, as spaces.
QString ProposedPdfPath(const QString& name);

// Test seams. The printer's name stands for the default printer ("" for none installed);
// the chooser stands for the save dialog: it is given the proposed path and returns the PDF's
// path, or "" for cancel.
void SetDefaultPrinterForTesting(std::optional<QString> printerName);
void SetPdfPathChooserForTesting(std::function<QString(QWidget*, const QString&)> chooser);

} // namespace tallowin
