// Printing a window or a memo's rich text: on the system's default printer without a dialog,
// or, where no printer is installed, into a PDF file the user chooses. A window is drawn anew
// at the printer's resolution, so its text and lines print sharp.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

class QPaintDevice;
class QTextDocument;
class QWidget;

namespace tallowin {

// Draws `widget` on `device` (a printer's page) scaled in proportion to the device's
// resolution, so that it has the size it has on screen, or smaller to fit the page, and centred
// on the page. False when the device could not be painted on.
bool PrintWidget(QWidget& widget, QPaintDevice& device);

// `widget` printed as a one-page PDF document titled `title`.
QByteArray WidgetToPdf(QWidget& widget, const QString& title);

// Prints `widget` on the default printer. Where there is none, tells the user so and offers to
// save a PDF file instead, proposing `pdfName` (what is printed, without ".pdf") in the user's
// documents folder; every failure is reported in a box owned by `owner`.
void PrintOnDefaultPrinter(
    QWidget* owner, QWidget& widget, const QString& title, const QString& pdfName);

// Prints the rich text of `document`, page after page, as one job titled `title`; without a
// printer, as PrintOnDefaultPrinter.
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
