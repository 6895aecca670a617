// The application object: an exception that reaches the event loop is shown to the user in an
// error box with its message, and the loop goes on.
#pragma once

#include <QApplication>

namespace tallowin {

class TallowinApplication final : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override;
};

// The error box for an exception that ended a command; `what` is its message.
void ShowExceptionBox(const QString& what);

} // namespace tallowin
