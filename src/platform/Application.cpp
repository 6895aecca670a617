/*
 * Catches what event handlers throw before it can unwind through Qt's event loop, and shows it in
 * a message box.
 */
#include "platform/Application.h"

#include "platform/MessageBox.h"

#include <exception>

namespace tallowin {

bool TallowinApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ShowExceptionBox(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ShowExceptionBox(QStringLiteral("An unexpected error ended the command."));
    }
    // The event counts as not handled, since its handler did not finish.
    return false;
}

void ShowExceptionBox(const QString& what)
{
    ShowMessageBox(
        QApplication::activeWindow(), what, QApplication::applicationName(), MessageIcon::Stop);
}

} // namespace tallowin
