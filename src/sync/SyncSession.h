// One two-way sync of the open calendar (ProgramFolder, CurrentCalendar, TaskList) with a
// CalDAV collection, run on the event loop: the network parts are asynchronous requests, the
// calendar's part one short step in between. Progress and the end are told by signals.
//
//   1. the collection's changes since the state's sync-token (sync-collection, RFC 6578), or
//      all its members' ETags where the server has no token or refuses ours (PROPFIND);
//   2. calendar-multiget of the resources the state does not know at their ETag;
//   3. Reconcile, then ApplyDecisions on the calendar, and the state written;
//   4. the uploads (PUT with If-Match, or If-None-Match * for a new resource) and removals
//      (DELETE with If-Match), a few at a time; the state written as they end.
// A fault (no answer, refused login, a timeout, an answer too large or not understood, a full
// server) ends the sync with a message; what was done is in the state, so the next sync
// carries on. A 412 on one resource (changed on the server meanwhile) leaves it for the next.
#pragma once

#include "core/sync/SyncState.h"
#include "sync/DavClient.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>

namespace tallowin::sync {

struct SyncSummary {
    bool ok = false;
    bool cancelled = false;
    QString error; // when not ok: the message for the user
    int added = 0, changed = 0, deleted = 0; // here, from the server
    int created = 0, replaced = 0, removed = 0; // on the server, from here
    QStringList conflicts; // names of tasks kept twice; our version is "<name> (conflict)"
    QStringList leftOnServer; // "\"SUMMARY\": reason" of resources we cannot map
    QStringList notes; // resources left for the next sync, files that could not be written
    int requests = 0; // requests sent
    // The summary in lines, for the user: the counts, then each conflict, resource left and
    // note; the error first when there is one.
    [[nodiscard]] QStringList Lines() const;
};

class SyncSession final : public QObject {
    Q_OBJECT
public:
    explicit SyncSession(QObject* parent = nullptr);
    ~SyncSession() override;

    void SetLimits(const DavLimits& limits) { limits_ = limits; }
    // Asked before the calendar's step: while it answers false (a dialog holds tasks of the
    // calendar), the step waits and asks again, so that no task is changed under it.
    void SetApplyGate(std::function<bool()> mayApply) { mayApply_ = std::move(mayApply); }
    // Starts syncing with the collection `url` as `user`; returns at once. The url and user
    // are stored in the calendar's sync state; a url other than the stored one starts afresh
    // (the state's items and token are dropped, its interval and start setting kept).
    void Start(const QUrl& url, const QString& user, const QString& password);
    // Stops the requests in flight; Finished follows with cancelled set.
    void Cancel();
    [[nodiscard]] bool Running() const { return running_; }

signals:
    // What is being done ("Listing", "Fetching", "Sending"), and how far (total 0: unknown).
    void Progress(const QString& step, int done, int total);
    // The calendar's tasks, memos or ticks were changed on disk and in TaskList: redraw.
    void CalendarChanged();
    void Finished(const tallowin::sync::SyncSummary& summary);

private:
    struct Run;
    void End(SyncSummary summary);

    DavLimits limits_;
    std::function<bool()> mayApply_;
    bool running_ = false;
    std::unique_ptr<Run> run_;
    std::unique_ptr<Run> finishedRun_;
    QTimer endTimer_; // Finished comes from the event loop, never from inside Start
    SyncSummary endSummary_;
    friend struct Run;
};

} // namespace tallowin::sync
