// The Unix signals that ask a program to end (SIGTERM at logout or shutdown, SIGHUP when its
// terminal closes, SIGINT from Ctrl+C) routed into the event loop, so that the program ends
// through its own closing path instead of on the spot.
#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace tallowin {

class QuitSignals final : public QObject {
public:
    // `onSignal` runs in the event loop with the signal's number. One object at a time.
    explicit QuitSignals(std::function<void(int signal)> onSignal, QObject* parent = nullptr);
    // The signals' default actions come back.
    ~QuitSignals() override;

private:
    void Receive();

    std::function<void(int)> onSignal_;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace tallowin
