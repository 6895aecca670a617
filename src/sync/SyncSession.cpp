/*
 * Runs one two-way sync between the local calendar and a CalDAV collection as a chain of callbacks
 * on the Qt event loop. Start loads the saved state and lists the server's changes; the changed
 * resources are fetched in batches, the local calendar is changed in one step, and then our own
 * changes go out as PUT and DELETE requests. Run holds what these steps share, and each ending,
 * good or bad, goes through End, which sets the ended flag that late answers test. The state is
 * saved before the first write, at intervals during the writes and at the end, so an interrupted
 * sync can be taken up by the next. The new sync token is stored only when everything has been
 * worked through.
 */
#include "sync/SyncSession.h"

#include "core/ical/IcalExport.h"
#include "core/store/Calenderclasses.h"
#include "core/sync/LocalSync.h"
#include "core/text/Ansi.h"
#include "platform/rtf/MemoText.h"
#include "sync/Multistatus.h"

#include <QTimer>
#include <ctime>
#include <unordered_map>

namespace tallowin::sync {

namespace {
    constexpr int FetchBatch = 100; // resources per calendar-multiget
    constexpr int ParallelWrites = 4;
    // The most answered writes that a killed process can leave unrecorded in the saved items;
    // their entries in the state's sending list are on disk by then.
    constexpr int WritesPerStateSave = 50;

    // An empty token asks for every member, a former one only for the changes since then. The
    // token is the server's own text and may hold & or <, so it is escaped.
    QByteArray SyncReport(const QString& token)
    {
        return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
               "<d:sync-collection xmlns:d=\"DAV:\"><d:sync-token>"
            + token.toHtmlEscaped().toUtf8()
            + "</d:sync-token><d:sync-level>1</d:sync-level><d:prop><d:getetag/></d:prop>"
              "</d:sync-collection>";
    }

    // The resource type is asked for so that Listed can pass over collections inside the calendar.
    const QByteArray EtagListing = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                   "<d:propfind xmlns:d=\"DAV:\"><d:prop><d:getetag/>"
                                   "<d:resourcetype/></d:prop></d:propfind>";

    // The decoded path of a href, absolute or relative to `base`.
    std::string PathOf(const QString& href, const QUrl& base)
    {
        // Paths are the keys that join listing, state and answers, so they are decoded:
        // "/cal/a%20b.ics" and "/cal/a b.ics" both become "/cal/a b.ics".
        return base.resolved(QUrl::fromEncoded(href.toUtf8()))
            .path(QUrl::FullyDecoded)
            .toStdString();
    }

    // The way back from a PathOf key. DecodedMode makes a literal % in the path an ordinary
    // character, and scheme and host stay the collection's, whatever host a href named.
    QUrl UrlOf(const QUrl& collection, const std::string& path)
    {
        QUrl url = collection;
        url.setPath(QString::fromStdString(path), QUrl::DecodedMode);
        return url;
    }

    // Falls back to the number, because the task may have been deleted while its upload was under
    // way.
    QString TaskName(std::int32_t id)
    {
        const cTask* t = FindTask(id);
        return t ? QString::fromStdString(Cp1252ToUtf8(t->record.Name())).trimmed()
                 : QStringLiteral("task %1").arg(id);
    }

    QString StatusText(const DavReply& reply)
    {
        return reply.error.isEmpty() ? QStringLiteral("the server answered %1").arg(reply.status)
                                     : reply.error;
    }
} // namespace

// The counts are listed after a failure or a cancel too, since the calendar or the server may
// already have been changed by then.
QStringList SyncSummary::Lines() const
{
    QStringList lines;
    if (!ok)
        lines << (cancelled ? QStringLiteral("The sync was cancelled.")
                            : QStringLiteral("The sync failed: %1.").arg(error));
    lines << QStringLiteral("From the server: %1 added, %2 changed, %3 deleted.")
                 .arg(added)
                 .arg(changed)
                 .arg(deleted);
    lines << QStringLiteral("To the server: %1 added, %2 changed, %3 deleted.")
                 .arg(created)
                 .arg(replaced)
                 .arg(removed);
    for (const QString& name : conflicts)
        lines << QStringLiteral("Conflict: \"%1\" was changed on both sides; the server's version "
                                "is kept as the task, yours as \"%1%2\".")
                     .arg(name, QLatin1StringView(ConflictSuffix.data(), ConflictSuffix.size()));
    for (const QString& left : leftOnServer)
        lines << QStringLiteral("Left on the server, not synchronized: %1.").arg(left);
    for (const QString& note : notes)
        lines << note;
    return lines;
}

constexpr int GateRetryMs = 200;

// The data and steps of one sync. Its callbacks hold a plain pointer to it, so End keeps the
// object alive until the event loop is back instead of destroying it under a running step.
struct SyncSession::Run {
    SyncSession* session = nullptr;
    QTimer gateTimer; // asks the gate again while it holds the calendar's step
    QUrl collection;
    std::unique_ptr<DavClient> client;
    SyncState state;
    RemoteListing listing;
    QString newToken;
    std::vector<std::string> toFetch;
    std::size_t fetchedUpTo = 0;
    std::vector<ServerResource> resources;
    LocalOutcome outcome;
    bool applied = false; // the calendar's step is done: outcome.state is the state
    // Both maps hold positions in vectors, so nothing may be erased from items or sending without
    // rebuilding them, as Compact does.
    std::unordered_map<std::string, std::size_t> itemOf; // href -> index in outcome.state.items
    std::unordered_map<std::string, std::size_t> sendingOf; // href -> in outcome.state.sending
    // Runs parallel to outcome.uploads: bodies[i] is the text for uploads[i], and an empty one is
    // not sent.
    std::vector<std::string> bodies;
    std::size_t nextUpload = 0, nextRemoval = 0;
    int inFlight = 0, writesSinceSave = 0, writesDone = 0;
    SyncSummary summary;
    bool ended = false;

    // Ends the run, so a caller must return straight after it. It also works before the client
    // exists, as Start needs.
    void Fatal(const QString& error)
    {
        summary.error = error;
        session->End(summary);
    }

    // True means that the run is over and the callback must return without touching anything. Only
    // errors that would stop the whole sync are handled here; other statuses, such as 412 or 404,
    // are left to the caller.
    bool Failed(const DavReply& reply)
    {
        if (ended)
            return true;
        // The two statuses come before reply.error, so that their clearer wording wins when a
        // reply carries both.
        if (reply.status == 401) {
            Fatal(QStringLiteral("the server refused the login of \"%1\"; check the user name "
                                 "and password")
                      .arg(QString::fromStdString(state.user)));
            return true;
        }
        if (reply.status == 507) {
            Fatal(QStringLiteral("the server has no room left (507 Insufficient Storage)"));
            return true;
        }
        if (!reply.error.isEmpty()) {
            Fatal(reply.error);
            return true;
        }
        return false;
    }

    // Tries the cheapest listing first: changes since the token, then a full sync-collection, then
    // ListEtags. Each fallback is taken once at most, as List(false) cannot call itself again.
    void List(bool withToken)
    {
        emit session->Progress(QStringLiteral("Listing"), 0, 0);
        const QString token = withToken ? QString::fromStdString(state.syncToken) : QString();
        client->Send("REPORT", collection, SyncReport(token),
            { { "Depth", "0" }, { "Content-Type", "application/xml; charset=utf-8" } },
            [this, withToken](const DavReply& reply) {
                if (Failed(reply))
                    return;
                if (reply.status == 207) {
                    // The listing is complete when no token was sent, which on a first sync is so
                    // even with withToken true, the stored token being empty.
                    Listed(reply.body, !withToken || state.syncToken.empty(), true);
                } else if (withToken && !state.syncToken.empty()
                    && (reply.status == 403 || reply.status == 409)) {
                    List(false); // our token is no longer valid: list everything
                } else if (reply.status >= 400 && reply.status != 404) {
                    // A 403 to a report with a token leads to List(false), and a second 403 then
                    // leads here. A 404 does not: the collection itself is missing, so another way
                    // of listing would not help.
                    ListEtags(); // no sync-collection here
                } else {
                    Fatal(
                        QStringLiteral("the calendar cannot be listed: %1").arg(StatusText(reply)));
                }
            });
    }

    // Lists every member with its etag. Since no token comes with it, Done stores an empty one and
    // the next sync begins with a complete listing again.
    void ListEtags()
    {
        client->Send("PROPFIND", collection, EtagListing,
            { { "Depth", "1" }, { "Content-Type", "application/xml; charset=utf-8" } },
            [this](const DavReply& reply) {
                if (Failed(reply))
                    return;
                if (reply.status != 207) {
                    Fatal(
                        QStringLiteral("the calendar cannot be listed: %1").arg(StatusText(reply)));
                    return;
                }
                Listed(reply.body, true, false);
            });
    }

    void Listed(const QByteArray& body, bool complete, bool tokens)
    {
        const Multistatus ms = ParseMultistatus(body);
        if (!ms.ok) {
            Fatal(QStringLiteral("the server's listing cannot be read: %1").arg(ms.error));
            return;
        }
        listing = {};
        listing.complete = complete;
        // Kept aside until Done. In the state any earlier, it would make the next sync skip
        // changes that this one had listed but not applied.
        newToken = tokens ? ms.syncToken : QString();
        const std::string self = collection.path(QUrl::FullyDecoded).toStdString();
        for (const DavResponse& r : ms.responses) {
            std::string path = PathOf(r.href, collection);
            // The collection lists itself, with or without the last slash: "/cal/work" plus "/"
            // equals "/cal/work/". Start made sure that self ends with one.
            if (path == self || path + "/" == self || r.isCollection)
                continue;
            // A member is gone when its own status is 404 or when no propstat came with 2xx. Only
            // a listing of changes records this; a complete one just does not have it among its
            // members.
            if (r.status == 404 || (r.propStatus == 0 && r.etag.isEmpty())) {
                if (!complete)
                    listing.removed.push_back(std::move(path));
            } else if (!r.etag.isEmpty()) {
                listing.members.push_back({ std::move(path), r.etag.toStdString() });
            }
        }
        toFetch = HrefsToFetch(state, listing);
        FetchNext();
    }

    // Asks for one batch at a time, and each answer calls it again. With 250 resources the batches
    // are 100, 100 and 50, and the fourth call goes on to the calendar's step; with none the first
    // call does.
    void FetchNext()
    {
        if (fetchedUpTo >= toFetch.size()) {
            ApplyWhenAllowed();
            return;
        }
        emit session->Progress(QStringLiteral("Fetching"), static_cast<int>(fetchedUpTo),
            static_cast<int>(toFetch.size()));
        QByteArray body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                          "<c:calendar-multiget xmlns:d=\"DAV:\" "
                          "xmlns:c=\"urn:ietf:params:xml:ns:caldav\"><d:prop><d:getetag/>"
                          "<c:calendar-data/></d:prop>";
        const std::size_t end = std::min(toFetch.size(), fetchedUpTo + FetchBatch);
        // Percent-encoding comes first, then XML escaping: an & is allowed in a path as it is but
        // would break the body.
        for (std::size_t i = fetchedUpTo; i < end; ++i)
            body += "<d:href>"
                + QString::fromUtf8(UrlOf(collection, toFetch[i]).path(QUrl::FullyEncoded).toUtf8())
                      .toHtmlEscaped()
                      .toUtf8()
                + "</d:href>";
        body += "</c:calendar-multiget>";
        // Moved on before the request goes out, because the answer calls FetchNext, which starts
        // from here.
        fetchedUpTo = end;
        client->Send("REPORT", collection, body,
            { { "Depth", "1" }, { "Content-Type", "application/xml; charset=utf-8" } },
            [this](const DavReply& reply) {
                if (Failed(reply))
                    return;
                if (reply.status != 207) {
                    Fatal(QStringLiteral("the calendar's events cannot be fetched: %1")
                              .arg(StatusText(reply)));
                    return;
                }
                const Multistatus ms = ParseMultistatus(reply.body);
                if (!ms.ok) {
                    Fatal(QStringLiteral("the server's events cannot be read: %1").arg(ms.error));
                    return;
                }
                for (const DavResponse& r : ms.responses) {
                    if (r.propStatus < 200 || r.propStatus > 299 || r.calendarData.isEmpty())
                        continue; // gone since the listing
                    // Answers are matched by path, not by their order in the batch, and pile up in
                    // resources until ApplyHere.
                    resources.push_back(
                        ReadServerResource(PathOf(r.href, collection), r.etag.toStdString(),
                            std::string_view(r.calendarData.constData(),
                                static_cast<std::size_t>(r.calendarData.size())),
                            &MemoFilesOfTexts));
                }
                FetchNext();
            });
    }

    // The calendar's step once the gate lets it run; asked again every GateRetryMs until then
    // (the end of the run, a cancel too, stops the asking).
    void ApplyWhenAllowed()
    {
        if (ended)
            return;
        // Without a gate function the step runs at once. The question is put again just before
        // applying, so a dialog opened during the fetching is noticed.
        if (session->mayApply_ && !session->mayApply_()) {
            emit session->Progress(QStringLiteral("Waiting for the open dialog"), 0, 0);
            gateTimer.start();
            return;
        }
        ApplyHere();
    }

    // Reads the local tasks, decides and applies in a single call, so the decisions rest on the
    // tasks as they are now and not as they were when the sync started.
    void ApplyHere()
    {
        std::vector<FetchedItem> fetched;
        fetched.reserve(resources.size());
        for (const ServerResource& r : resources)
            fetched.push_back(r.item);
        std::vector<std::string> unreadable;
        const std::vector<LocalTask> local = LocalTasks(nullptr, &unreadable);
        // A memo or a month's ticks that cannot be read would count as empty: a change of ours
        // that takes the server's away, or loses ours in a conflict. Nothing is done until it
        // can be read.
        if (!unreadable.empty()) {
            QStringList names;
            for (const std::string& failure : unreadable)
                names << QString::fromStdString(failure);
            Fatal(QStringLiteral("nothing was changed: cannot read %1").arg(names.join("; ")));
            return;
        }
        const std::vector<Decision> decisions = Reconcile(state, local, listing, fetched);
        outcome = ApplyDecisions(state, decisions, resources,
            static_cast<std::int32_t>(std::time(nullptr)),
            [](const SyncState& s) { return WriteSyncState(SyncStatePath(), s); });
        // Here applied is still false, so End does not write this outcome over the saved state.
        if (!outcome) {
            Fatal(QStringLiteral("the calendar could not be changed: %1")
                      .arg(QString::fromStdString(outcome.error)));
            return;
        }
        // From here on End saves outcome.state even when the sync fails or is cancelled, since the
        // calendar already matches it.
        applied = true;
        summary.added = static_cast<int>(outcome.added);
        summary.changed = static_cast<int>(outcome.changed);
        summary.deleted = static_cast<int>(outcome.deleted);
        for (const std::string& name : outcome.conflicts)
            summary.conflicts << QString::fromStdString(name).trimmed();
        for (const ServerResource& r : resources)
            if (!r.item.mappable)
                summary.leftOnServer
                    << QStringLiteral("\"%1\": %2")
                           .arg(QString::fromStdString(r.summary.empty() ? r.item.href : r.summary),
                               QString::fromStdString(r.reason));
        for (const std::string& failure : outcome.notWritten)
            summary.notes << QStringLiteral("Not written: %1").arg(QString::fromStdString(failure));
        resources.clear();
        // Sent before any upload, so the views show the server's changes even if the sending fails
        // later.
        if (outcome.added + outcome.changed + outcome.deleted + outcome.conflicts.size() > 0)
            emit session->CalendarChanged();
        bodies = UploadBodies(outcome.uploads, outcome.state,
            collection.path(QUrl::FullyDecoded).toStdString(), &MemoPlainTexts,
            ical::UtcStampNow());
        // What is about to be sent is in the state first: a sync killed before the answers are
        // saved leaves the next one able to tell its own writes from another machine's.
        for (std::size_t i = 0; i < outcome.uploads.size(); ++i)
            if (!bodies[i].empty()) {
                const Upload& u = outcome.uploads[i];
                // The size before the push is the index the new entry gets, so these two lines
                // must keep their order. The entry's etag stays empty, as the server has not
                // answered yet.
                sendingOf.emplace(u.href, outcome.state.sending.size());
                outcome.state.sending.push_back({ u.taskId, u.key, {}, u.uid, u.href });
            }
        SyncStep("applied");
        // Must come before SendMore: the sending entries are of use only if they are on disk
        // before the first request.
        if (!SaveState())
            return;
        for (std::size_t i = 0; i < outcome.state.items.size(); ++i)
            itemOf.emplace(outcome.state.items[i].href, i);
        SendMore();
    }

    // False means that the run has ended and the caller must return. SetItem and DropItem leave
    // emptied entries behind, so Compact goes first once writes have been answered.
    bool SaveState()
    {
        if (const FileResult written = WriteSyncState(SyncStatePath(), outcome.state); !written) {
            Fatal(QStringLiteral("the sync state cannot be written: %1")
                      .arg(QString::fromStdString(written.error)));
            return false;
        }
        writesSinceSave = 0;
        return true;
    }

    // Records a resource the server has accepted. Its sending entry is emptied first, then the
    // item is replaced in place or added at the end.
    void SetItem(SyncItem item)
    {
        if (const auto sent = sendingOf.find(item.href); sent != sendingOf.end()) {
            outcome.state.sending[sent->second].href.clear(); // SaveState leaves it out
            sendingOf.erase(sent);
        }
        const auto at = itemOf.find(item.href);
        if (at != itemOf.end()) {
            outcome.state.items[at->second] = std::move(item);
            return;
        }
        itemOf.emplace(item.href, outcome.state.items.size());
        outcome.state.items.push_back(std::move(item));
    }

    // An unknown href is passed over, so a second call for the same one does nothing.
    void DropItem(const std::string& href)
    {
        const auto at = itemOf.find(href);
        if (at == itemOf.end())
            return;
        // Emptied, not erased: the indexes of the others stay. SaveState leaves it out.
        outcome.state.items[at->second].href.clear();
        itemOf.erase(at);
    }

    // Runs after each write that did not end the sync, refused ones included. The slot is given
    // back before SendMore, which fills it with the next write.
    void WriteDone()
    {
        SyncStep("sent");
        --inFlight;
        ++writesDone;
        // With 120 writes the state is saved after 50 and 100, and Done saves the last 20.
        if (++writesSinceSave >= WritesPerStateSave) {
            Compact();
            if (!SaveState())
                return;
        }
        SendMore();
    }

    // Erases the emptied entries and builds both maps anew, because erasing moves the rest: with
    // the middle one of three gone, the third goes from index 2 to 1.
    void Compact()
    {
        const auto emptied = [](const SyncItem& item) { return item.href.empty(); };
        std::erase_if(outcome.state.items, emptied);
        std::erase_if(outcome.state.sending, emptied);
        itemOf.clear();
        for (std::size_t i = 0; i < outcome.state.items.size(); ++i)
            itemOf.emplace(outcome.state.items[i].href, i);
        sendingOf.clear();
        for (std::size_t i = 0; i < outcome.state.sending.size(); ++i)
            sendingOf.emplace(outcome.state.sending[i].href, i);
    }

    // Fills the free slots up to ParallelWrites, first with uploads, then with removals. ApplyHere
    // calls it once to begin and WriteDone after each answer, so it also notices when nothing is
    // left.
    void SendMore()
    {
        if (ended)
            return;
        const int total = static_cast<int>(outcome.uploads.size() + outcome.removals.size());
        emit session->Progress(QStringLiteral("Sending"), writesDone, total);
        while (inFlight < ParallelWrites && nextUpload < outcome.uploads.size()) {
            // Counted on before the body is looked at, so an upload without one is passed over for
            // good and takes no slot.
            const std::size_t i = nextUpload++;
            if (bodies[i].empty())
                continue; // the task is gone
            ++inFlight;
            const Upload& u = outcome.uploads[i];
            DavClient::Headers headers { { "Content-Type", "text/calendar; charset=utf-8" } };
            // No etag means a new resource: If-None-Match with * lets the PUT create but not
            // overwrite. Otherwise If-Match lets it replace only the version we know. In both
            // cases a clash comes back as 412.
            if (u.etag.empty())
                headers.append(qMakePair(QByteArray("If-None-Match"), QByteArray("*")));
            else
                headers.append(
                    qMakePair(QByteArray("If-Match"), QByteArray::fromStdString(u.etag)));
            client->Send("PUT", UrlOf(collection, u.href), QByteArray::fromStdString(bodies[i]),
                headers, [this, i](const DavReply& reply) { Uploaded(i, reply); });
        }
        // Removals start once every upload has been handed out, though some of these may still be
        // unanswered.
        while (inFlight < ParallelWrites && nextUpload >= outcome.uploads.size()
            && nextRemoval < outcome.removals.size()) {
            const Removal& r = outcome.removals[nextRemoval++];
            ++inFlight;
            // The etag keeps a version changed by someone else from being deleted; the server
            // answers 412 then.
            client->Send("DELETE", UrlOf(collection, r.href), {},
                { { "If-Match", QByteArray::fromStdString(r.etag) } },
                [this, href = r.href](const DavReply& reply) { Removed(href, reply); });
        }
        // Nothing under way and nothing left to hand out. This also ends a sync with no writes at
        // all, straight from ApplyHere's call.
        if (inFlight == 0 && nextUpload >= outcome.uploads.size()
            && nextRemoval >= outcome.removals.size())
            Done();
    }

    // A refused upload costs only a note, and the others go on. Its sending entry stays in the
    // state, because only SetItem empties it.
    void Uploaded(std::size_t i, const DavReply& reply)
    {
        if (Failed(reply))
            return;
        const Upload& u = outcome.uploads[i];
        if (reply.status >= 200 && reply.status <= 299) {
            // The etag is the one the server gave the new version, not the one sent in If-Match.
            SetItem({ u.taskId, u.key, reply.etag.toStdString(), u.uid, u.href });
            ++(u.etag.empty() ? summary.created : summary.replaced);
        } else if (reply.status == 412) {
            summary.notes << QStringLiteral("\"%1\" changed on the server during the sync; the "
                                            "next sync takes it up.")
                                 .arg(TaskName(u.taskId));
        } else {
            summary.notes << QStringLiteral("\"%1\" was not sent: %2")
                                 .arg(TaskName(u.taskId), StatusText(reply));
        }
        WriteDone();
    }

    void Removed(const std::string& href, const DavReply& reply)
    {
        if (Failed(reply))
            return;
        // A 404 counts as removed: the resource is gone, which is what was wanted, and keeping the
        // item would only repeat the request.
        if ((reply.status >= 200 && reply.status <= 299) || reply.status == 404) {
            DropItem(href);
            ++summary.removed;
        } else if (reply.status == 412) {
            summary.notes << QStringLiteral("%1 changed on the server during the sync; the next "
                                            "sync takes it up.")
                                 .arg(QString::fromStdString(href));
        } else {
            summary.notes << QStringLiteral("%1 was not deleted on the server: %2")
                                 .arg(QString::fromStdString(href), StatusText(reply));
        }
        WriteDone();
    }

    // Reached when each write has been answered, refused ones included. It can still fail if the
    // state cannot be written; then ok stays false.
    void Done()
    {
        Compact();
        outcome.state.syncToken = newToken.toStdString();
        if (!SaveState())
            return;
        summary.ok = true;
        session->End(summary);
    }
};

SyncSession::SyncSession(QObject* parent)
    : QObject(parent)
{
    // With an interval of 0 the timer fires as soon as the event loop is back, so Finished never
    // comes from inside Start or Cancel.
    endTimer_.setSingleShot(true);
    endTimer_.setInterval(0);
    connect(&endTimer_, &QTimer::timeout, this, [this] {
        // The old run goes first, so that a slot of Finished can start a new sync with nothing of
        // the last one left.
        finishedRun_.reset();
        emit Finished(endSummary_);
    });
}

// With ended set, a callback that fires while the members are destroyed returns at its first test.
SyncSession::~SyncSession()
{
    if (run_)
        run_->ended = true; // no signal from a session going away
}

// A call during a sync is ignored. Failures found here are reported like later ones, through End
// and Finished, and not to the caller.
void SyncSession::Start(const QUrl& url, const QString& user, const QString& password)
{
    if (running_)
        return;
    running_ = true;
    run_ = std::make_unique<Run>();
    Run& run = *run_;
    run.session = this;
    run.gateTimer.setSingleShot(true);
    run.gateTimer.setInterval(GateRetryMs);
    // The timer is a member of the run and also the connection's context, so the captured
    // reference cannot outlive the run.
    QObject::connect(
        &run.gateTimer, &QTimer::timeout, &run.gateTimer, [&run] { run.ApplyWhenAllowed(); });
    // One spelling per calendar, for the state's target and the comparison in Listed:
    // "/cal/../work#top" becomes "/work/".
    run.collection = url.adjusted(QUrl::NormalizePathSegments | QUrl::RemoveFragment);
    if (!run.collection.path().endsWith(u'/'))
        run.collection.setPath(run.collection.path() + u'/');
    if (const std::optional<QString> why = RefusedUrl(run.collection)) {
        run.Fatal(*why);
        return;
    }
    const SyncStateRead read = ReadSyncState(SyncStatePath());
    if (!read) {
        run.Fatal(QStringLiteral("the sync state cannot be read: %1")
                      .arg(QString::fromStdString(read.error)));
        return;
    }
    run.state = read.state;
    // Done before List, which takes the sync token from this state.
    SetTarget(
        run.state, run.collection.toString(QUrl::FullyEncoded).toStdString(), user.toStdString());
    // Written before the first request, so a state file that cannot be written stops the sync
    // while nothing has been changed yet.
    if (const FileResult written = WriteSyncState(SyncStatePath(), run.state); !written) {
        run.Fatal(QStringLiteral("the sync state cannot be written: %1")
                      .arg(QString::fromStdString(written.error)));
        return;
    }
    run.client = std::make_unique<DavClient>(user, password, limits_);
    run.List(true);
}

// Writes already accepted stay on the server; End records them in the state. After the end of a
// run this does nothing.
void SyncSession::Cancel()
{
    if (!running_ || !run_ || run_->ended)
        return;
    run_->summary.cancelled = true;
    run_->summary.error = QStringLiteral("cancelled");
    End(run_->summary);
}

// The one way out of a run, and only the first call counts. The summary is taken by value, as it
// outlives the run in endSummary_.
void SyncSession::End(SyncSummary summary)
{
    if (!run_ || run_->ended)
        return;
    Run& run = *run_;
    // Set before AbortAll, so that a callback run by an aborted request sees it and returns.
    run.ended = true;
    run.gateTimer.stop();
    if (run.client) {
        summary.requests = run.client->RequestsSent();
        run.client->AbortAll();
    }
    // What was sent so far is in the state, so the next sync goes on from there.
    if (run.applied && !summary.ok) {
        // Done has saved the state itself, so only an unfinished run is saved here. The result is
        // ignored, because the summary already carries an error or the cancel.
        run.Compact();
        (void)WriteSyncState(SyncStatePath(), run.outcome.state);
    }
    // The client may be inside one of its callbacks: it goes once the event loop is back.
    if (run.client)
        run.client.release()->deleteLater();
    // The run may be inside one of its own steps too.
    finishedRun_ = std::move(run_);
    // Start is allowed again from here on, even before Finished has been sent.
    running_ = false;
    endSummary_ = std::move(summary);
    endTimer_.start();
}

} // namespace tallowin::sync
