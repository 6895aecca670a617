// Printing a window's image or a memo's rich text: on the system's default printer without a
// dialog, or, where no printer is installed, into a PDF file the user chooses.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

class QImage;
class QPaintDevice;
class QTextDocument;
class QWidget;

namespace tallowin {

// Paints `image` on `device` (a printer's page), scaled in proportion to fit its printable
// area, from its top left corner. False when the device could not be painted on.
bool PrintImage(const QImage& image, QPaintDevice& device);

// `image` as a one-page PDF document titled `title`.
QByteArray ImageToPdf(const QImage& image, const QString& title);

// Prints `image` on the default printer. Where there is none, tells the user so and offers to
// save a PDF file instead; every failure is reported in a box owned by `owner`.
void PrintOnDefaultPrinter(QWidget* owner, const QImage& image, const QString& title);

// Prints the rich text of `document`, page after page, as one job titled `title`; without a
// printer, as PrintOnDefaultPrinter.
void PrintDocumentOnDefaultPrinter(
    QWidget* owner, const QTextDocument& document, const QString& title);

// Test seams. The printer's name stands for the default printer ("" for none installed);
// the chooser stands for the save dialog and returns the PDF's path, or "" for cancel.
void SetDefaultPrinterForTesting(std::optional<QString> printerName);
void SetPdfPathChooserForTesting(std::function<QString(QWidget*)> chooser);

} // namespace tallowin
