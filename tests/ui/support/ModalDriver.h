// Driving a modal dialog from a test. The code under test opens the dialog and runs its event
// loop; the driver's timer fires inside that loop.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <exception>
#include <functional>
#include <gtest/gtest.h>

namespace tallowin::testing {

// Runs `work` on the modal dialog of type T that opens while the driver lives, then closes the
// dialog if `work` left it open: a check that fails inside `work` (or a control `work` cannot
// find) fails the test and never leaves it hanging in the dialog's loop. The driver looks for the
// dialog whenever an event loop runs; its timer lives no longer than the driver, so a dialog
// that never opens leaves nothing pending for later tests, and the driver's end reports it.
template <typename T> class ModalDriver {
public:
    explicit ModalDriver(std::function<void(T&)> work)
        : work_(std::move(work))
    {
        QTimer::singleShot(0, &context_, [this] { OnTimer(); });
    }
    // For a command that must open no dialog: one that opens anyway fails the test and is
    // closed at once.
    static ModalDriver None() { return ModalDriver(nullptr); }
    ~ModalDriver()
    {
        if (work_ && !opened_)
            ADD_FAILURE() << "no modal dialog of the expected kind opened";
    }
    ModalDriver(ModalDriver&&) = delete;
    ModalDriver& operator=(ModalDriver&&) = delete;

    bool Opened() const { return opened_; }

private:
    void OnTimer()
    {
        auto* dialog = dynamic_cast<T*>(QApplication::activeModalWidget());
        if (!dialog) {
            // Not open yet: look again while the driver lives.
            QTimer::singleShot(10, &context_, [this] { OnTimer(); });
            return;
        }
        opened_ = true;
        if (!work_)
            ADD_FAILURE() << "a modal dialog opened where none should";
        else
            try {
                work_(*dialog);
            } catch (const std::exception& e) {
                ADD_FAILURE() << "in the dialog: " << e.what();
            }
        if (dialog->isVisible())
            dialog->reject();
    }

    std::function<void(T&)> work_;
    QObject context_;
    bool opened_ = false;
};

} // namespace tallowin::testing
