// The open calendar's sync with its CalDAV collection as the main window runs it: now (from the
// Synchronize dialog), every N minutes, at start and at close, each from the settings kept in
// the calendar's sync state and the password from the environment or the keyring. One sync at
// a time; after one that changed the calendar the month is shown afresh.
#pragma once

#include "core/sync/SyncState.h"
#include "sync/SyncSession.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

namespace tallowin {

class OpenCalendar;

namespace sync {
    class PasswordSource;
}

class SyncControl final {
public:
    explicit SyncControl(OpenCalendar& calendar);
    ~SyncControl();
    SyncControl(const SyncControl&) = delete;
    SyncControl& operator=(const SyncControl&) = delete;

    // Reads the open calendar's sync settings and sets the timer by them: at start, after a
    // calendar switch and after the settings changed.
    void CalendarOpened();
    // The calendar's sync state as the file holds it (none set up: present false).
    static sync::SyncStateRead ReadSettings();

    // Syncs the open calendar with the collection `url` as `user`, after writing the shown
    // month's ticks. Refused (false, told) while a sync runs or where the task file could not
    // be read (a sync would take the empty calendar for the truth).
    bool Start(const QUrl& url, const QString& user, const QString& password);
    // A sync from the kept settings, as the timer and the start run it. Quietly nothing where
    // no sync is set up or one runs already.
    void StartFromSettings();
    // The sync at start, where the calendar is set up for it: from the event loop, once the
    // window is shown.
    void StartAtStart();
    void Cancel();
    [[nodiscard]] bool Running() const;
    [[nodiscard]] const sync::SyncSummary* LastSummary() const { return last_.get(); }

    // At close, where the calendar syncs at start and close: a last sync, waiting for its end
    // at most CloseWaitMs (a running one is waited for too), then cancelled. The user can
    // close at once from the progress window.
    static constexpr int CloseWaitMs = 20000;
    void SyncBeforeClosing();
    // Ends a running sync before another calendar opens: it works on the open one.
    void StopForCalendarSwitch();

    // Keeps the password given in the dialog in the keyring; where the keyring cannot keep it,
    // in memory for this run only, and `told` hears why (called only then).
    void KeepPassword(const QString& url, const QString& user, const QString& password,
        std::function<void(const QString& problem)> told);

    // What a window showing the sync hears: each step, and the end. One at a time.
    struct Watcher {
        std::function<void(const QString& step, int done, int total)> progress;
        std::function<void(const sync::SyncSummary& summary)> finished;
    };
    void SetWatcher(Watcher watcher) { watcher_ = std::move(watcher); }
    void ClearWatcher() { watcher_ = {}; }

    // Seams for tests: a minute of the timer, and the close's wait, in milliseconds (none: as
    // designed).
    static void SetMinuteForTesting(std::optional<int> ms);
    static void SetCloseWaitForTesting(std::optional<int> ms);

private:
    void Progress(const QString& step, int done, int total);
    void CalendarChanged();
    void Finished(const sync::SyncSummary& summary);
    void ShowRunning(bool running);
    void TimerFired();
    void StartWithPassword(const QUrl& url, const QString& user,
        const std::optional<QString>& password, const QString& why);

    OpenCalendar& calendar_;
    sync::SyncSession session_;
    QTimer timer_;
    QObject context_; // the keyring's answers, dropped once this is gone
    std::unique_ptr<sync::PasswordSource> fetching_; // alive until it answers
    struct Fetched {
        QUrl url;
        QString user;
        std::optional<QString> password;
        QString why;
    };
    std::optional<Fetched> fetched_; // the source's answer, taken up from the event loop
    QTimer fetchedTimer_;
    QTimer retryTimer_; // a timed sync deferred while a dialog is open
    QTimer soonTimer_; // the sync at start
    std::unique_ptr<sync::SyncSummary> last_;
    Watcher watcher_;
    bool fromSettings_ = false; // the running sync was started by the timer or the start
    bool toldFault_ = false; // a timed sync's fault is told once until one succeeds
    bool closing_ = false; // the last sync before the window closes: nothing is told
    struct SessionPassword {
        QString url, user, password;
    };
    std::optional<SessionPassword> sessionPassword_;
};

} // namespace tallowin
