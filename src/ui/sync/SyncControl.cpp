#include "ui/sync/SyncControl.h"

#include "core/text/Ansi.h"
#include "core/workspace/Workspace.h"
#include "platform/Keyring.h"
#include "platform/KeyringPassword.h"
#include "platform/MessageBox.h"
#include "sync/PasswordSource.h"
#include "ui/month/MonthGrid.h"
#include "ui/month/OpenCalendar.h"

#include <QApplication>
#include <QEventLoop>
#include <QProgressDialog>
#include <QWidget>
#include <utility>

namespace tallowin {

namespace {
    const QString Caption = QStringLiteral("Synchronize");

    std::optional<int> minuteForTesting;
    std::optional<int> closeWaitForTesting;

    bool Configured(const sync::SyncStateRead& read)
    {
        return read.ok && read.present && !read.state.url.empty();
    }
} // namespace

SyncControl::SyncControl(OpenCalendar& calendar)
    : calendar_(calendar)
{
    InstallKeyringPassword(); // the timed and the start syncs ask the keyring after the environment
    // A modal dialog (Modify, the day window, a message) may hold tasks of the calendar: the
    // sync changes the calendar once it is closed. Closing waits for no dialog.
    session_.SetApplyGate(
        [this] { return closing_ || QApplication::activeModalWidget() == nullptr; });
    timer_.setTimerType(Qt::VeryCoarseTimer);
    QObject::connect(&timer_, &QTimer::timeout, &context_, [this] { TimerFired(); });
    QObject::connect(&session_, &sync::SyncSession::Progress, &context_,
        [this](const QString& step, int done, int total) { Progress(step, done, total); });
    QObject::connect(
        &session_, &sync::SyncSession::CalendarChanged, &context_, [this] { CalendarChanged(); });
    QObject::connect(&session_, &sync::SyncSession::Finished, &context_,
        [this](const sync::SyncSummary& summary) { Finished(summary); });
    fetchedTimer_.setSingleShot(true);
    fetchedTimer_.setInterval(0);
    QObject::connect(&fetchedTimer_, &QTimer::timeout, &context_, [this] {
        fetching_.reset();
        if (std::optional<Fetched> fetched = std::exchange(fetched_, std::nullopt))
            StartWithPassword(fetched->url, fetched->user, fetched->password, fetched->why);
    });
    retryTimer_.setSingleShot(true);
    retryTimer_.setInterval(5000);
    QObject::connect(&retryTimer_, &QTimer::timeout, &context_, [this] {
        if (timer_.isActive())
            TimerFired();
    });
    soonTimer_.setSingleShot(true);
    soonTimer_.setInterval(0);
    QObject::connect(&soonTimer_, &QTimer::timeout, &context_, [this] { StartFromSettings(); });
}

void SyncControl::StartAtStart()
{
    const sync::SyncStateRead read = ReadSettings();
    if (Configured(read) && read.state.atStartAndClose)
        soonTimer_.start();
}

SyncControl::~SyncControl()
{
    watcher_ = {};
    if (session_.Running())
        session_.Cancel();
}

sync::SyncStateRead SyncControl::ReadSettings()
{
    return sync::ReadSyncState(sync::SyncStatePath());
}

void SyncControl::CalendarOpened()
{
    timer_.stop();
    const sync::SyncStateRead read = ReadSettings();
    if (Configured(read) && read.state.intervalMinutes > 0) {
        timer_.setInterval(read.state.intervalMinutes * minuteForTesting.value_or(60 * 1000));
        timer_.start();
    }
}

bool SyncControl::Running() const
{
    return session_.Running() || fetching_ != nullptr;
}

bool SyncControl::Start(const QUrl& url, const QString& user, const QString& password)
{
    if (Running()) {
        ShowMessageBox(calendar_.Window(),
            QStringLiteral("A sync of this calendar is running; wait for its end."), Caption,
            MessageIcon::Information);
        return false;
    }
    if (calendar_.RefusedForUnreadableTaskFile(QStringLiteral("synchronized")))
        return false;
    calendar_.SaveTicks(); // the sync reads the ticks from their files
    fromSettings_ = false;
    session_.Start(url, user, password);
    ShowRunning(true);
    return true;
}

void SyncControl::StartFromSettings()
{
    if (Running())
        return;
    const sync::SyncStateRead read = ReadSettings();
    if (!Configured(read))
        return;
    const QUrl url(QString::fromStdString(read.state.url));
    const QString user = QString::fromStdString(read.state.user);
    if (sessionPassword_ && sessionPassword_->url == url.toString()
        && sessionPassword_->user == user) {
        StartWithPassword(url, user, sessionPassword_->password, {});
        return;
    }
    fetching_ = sync::DefaultPasswordSource();
    fetching_->Fetch(url.toString(), user,
        [this, url, user](const std::optional<QString>& password, const QString& why) {
            // The source may answer at once, from inside Fetch: let it return first.
            fetched_ = Fetched { url, user, password, why };
            fetchedTimer_.start();
        });
}

void SyncControl::StartWithPassword(const QUrl& url, const QString& user,
    const std::optional<QString>& password, const QString& why)
{
    if (!password) {
        if (!toldFault_ && !closing_)
            ShowMessageBox(calendar_.Window(),
                QStringLiteral("This calendar could not be synchronized: no password for %1 at "
                               "%2 (%3).\n\nGive it in File > Synchronize....")
                    .arg(user, url.toString(), why),
                Caption, MessageIcon::Warning);
        toldFault_ = true;
        return;
    }
    if (calendar_.RefusedForUnreadableTaskFile(QStringLiteral("synchronized"))) {
        timer_.stop(); // told once: nothing of this calendar is synchronized this run
        return;
    }
    calendar_.SaveTicks();
    fromSettings_ = true;
    session_.Start(url, user, *password);
    ShowRunning(true);
}

void SyncControl::TimerFired()
{
    // A dialog open on the calendar holds its tasks: the sync waits until it is closed.
    if (QApplication::activeModalWidget()) {
        retryTimer_.start();
        return;
    }
    StartFromSettings();
}

void SyncControl::Cancel()
{
    if (session_.Running())
        session_.Cancel();
}

void SyncControl::Progress(const QString& step, int done, int total)
{
    if (watcher_.progress)
        watcher_.progress(step, done, total);
}

void SyncControl::CalendarChanged()
{
    // The sync wrote the tasks, memos and ticks: what the window kept of them is gone.
    calendar_.ForgetCalendar(CurrentCalendar);
    calendar_.ShowMonth(DisplayedMonth);
}

// The main window's title says that a sync runs, whether or not a dialog shows its steps.
void SyncControl::ShowRunning(bool running)
{
    static const QString Suffix = QStringLiteral(" - Synchronizing...");
    QWidget* window = calendar_.Window();
    if (window == nullptr)
        return;
    QString title = window->windowTitle();
    if (running == title.endsWith(Suffix))
        return; // as it should be; a calendar opened since has a title of its own
    if (running)
        title += Suffix;
    else
        title.chop(Suffix.size());
    window->setWindowTitle(title);
}

void SyncControl::Finished(const sync::SyncSummary& summary)
{
    ShowRunning(false);
    last_ = std::make_unique<sync::SyncSummary>(summary);
    const bool quiet = fromSettings_;
    fromSettings_ = false;
    if (closing_)
        return;
    if (watcher_.finished) {
        watcher_.finished(summary);
        return;
    }
    if (!quiet || summary.cancelled)
        return;
    // A sync nobody watches: its fault is told once, until one succeeds; its conflicts always.
    if (!summary.ok) {
        if (!toldFault_)
            ShowMessageBox(calendar_.Window(),
                QStringLiteral("This calendar could not be synchronized:\n%1").arg(summary.error),
                Caption, MessageIcon::Warning);
        toldFault_ = true;
        return;
    }
    toldFault_ = false;
    if (!summary.conflicts.isEmpty())
        ShowMessageBox(
            calendar_.Window(), summary.Lines().join('\n'), Caption, MessageIcon::Warning);
}

void SyncControl::SetMinuteForTesting(std::optional<int> ms)
{
    minuteForTesting = ms;
}
void SyncControl::SetCloseWaitForTesting(std::optional<int> ms)
{
    closeWaitForTesting = ms;
}

void SyncControl::SyncBeforeClosing()
{
    if (!Running()) {
        const sync::SyncStateRead read = ReadSettings();
        if (!Configured(read) || !read.state.atStartAndClose)
            return;
        StartFromSettings();
    }
    if (!Running())
        return;
    QProgressDialog progress(QStringLiteral("Synchronizing before closing..."),
        QStringLiteral("Close Now"), 0, 0, calendar_.Window());
    progress.setObjectName(QStringLiteral("SyncClosingProgress"));
    progress.setWindowTitle(Caption);
    progress.setMinimumDuration(500);
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    deadline.start(closeWaitForTesting.value_or(CloseWaitMs));
    QObject::connect(&progress, &QProgressDialog::canceled, &loop, &QEventLoop::quit);
    QObject::connect(&session_, &sync::SyncSession::Finished, &loop, &QEventLoop::quit);
    // Waiting for the password: looked at again until it came.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [this, &loop] {
        if (!Running())
            loop.quit();
    });
    poll.start(50);
    // Nothing is told now: a box would hold the close that the wait keeps bounded.
    const Watcher watcher = std::exchange(watcher_, {});
    closing_ = true;
    loop.exec();
    StopForCalendarSwitch();
    closing_ = false;
    watcher_ = watcher;
}

void SyncControl::StopForCalendarSwitch()
{
    timer_.stop();
    retryTimer_.stop();
    soonTimer_.stop();
    fetchedTimer_.stop();
    fetched_.reset();
    fetching_.reset();
    if (!session_.Running())
        return;
    session_.Cancel();
    // Cancel ends the requests; their ends come through the event loop, bounded here too.
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    deadline.start(5000);
    QObject::connect(&session_, &sync::SyncSession::Finished, &loop, &QEventLoop::quit);
    if (session_.Running())
        loop.exec();
}

void SyncControl::KeepPassword(const QString& url, const QString& user, const QString& password,
    std::function<void(const QString& problem)> told)
{
    sessionPassword_.reset();
    const KeyringAccount account { QString::fromStdString(Cp1252ToUtf8(CurrentCalendar)), url,
        user };
    WritePassword(account, password, &context_,
        [this, url, user, password, told = std::move(told)](const KeyringAnswer& answer) {
            if (answer.status == KeyringStatus::Ok)
                return;
            sessionPassword_ = SessionPassword { url, user, password };
            if (told)
                told(KeyringProblem(answer));
        });
}

} // namespace tallowin
