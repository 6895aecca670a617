/*
 * Finds a user's calendars on a CalDAV server through a chain of PROPFIND requests. Start asks the
 * given address, and Answered either ends the search or asks the next address the server names:
 * the principal, then the calendar home. The outcome is stored and emitted as Finished from a
 * zero-interval timer.
 */
#include "sync/Discovery.h"

#include "sync/Multistatus.h"

#include <QTimer>

namespace tallowin::sync {

namespace {
    const QByteArray Properties
        = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
          "<d:propfind xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:caldav\"><d:prop>"
          "<d:resourcetype/><d:displayname/><d:current-user-principal/><c:calendar-home-set/>"
          "<c:supported-calendar-component-set/></d:prop></d:propfind>";

    // An href may be a full address or just a path, and comes percent-encoded. The closing slash
    // makes it a collection, so that relative addresses resolve below it and not beside it.
    QUrl Resolved(const QUrl& base, const QString& href)
    {
        QUrl url = base.resolved(QUrl::fromEncoded(href.toUtf8()));
        if (!url.path().endsWith(u'/'))
            url.setPath(url.path() + u'/');
        return url;
    }

    // Servers may name a collection with or without its closing slash: /cal and /cal/ are the same
    // here. Hosts are not compared.
    bool SamePath(const QUrl& a, const QUrl& b)
    {
        const auto trimmed = [](QString path) {
            while (path.endsWith(u'/'))
                path.chop(1);
            return path;
        };
        return trimmed(a.path()) == trimmed(b.path());
    }
} // namespace

Discovery::Discovery(QObject* parent)
    : QObject(parent)
{
    // Finished is emitted from the event loop, and so not from within the client's callback.
    finishTimer_.setSingleShot(true);
    finishTimer_.setInterval(0);
    connect(&finishTimer_, &QTimer::timeout, this,
        [this] { emit Finished(foundCalendars_, finishError_); });
}

Discovery::~Discovery() = default;

void Discovery::Start(const QUrl& url, const QString& user, const QString& password)
{
    client_ = std::make_unique<DavClient>(user, password, limits_);
    Ask(url, Stage::Start);
}

void Discovery::Cancel()
{
    if (client_)
        Finish({}, QStringLiteral("cancelled"));
}

void Discovery::Ask(const QUrl& url, Stage stage)
{
    // Depth 1 also lists the members of the home, which are the calendars. The other stages ask
    // about the address itself, Depth 0.
    client_->Send("PROPFIND", url, Properties,
        { { "Depth", stage == Stage::Home ? "1" : "0" },
            { "Content-Type", "application/xml; charset=utf-8" } },
        [this, url, stage](const DavReply& reply) { Answered(url, stage, reply); });
}

void Discovery::Answered(const QUrl& url, Stage stage, const DavReply& reply)
{
    if (!client_)
        return;
    // Tested ahead of the general check, which would report a wrong password as a server without
    // CalDAV.
    if (reply.status == 401) {
        Finish(
            {}, QStringLiteral("the server refused the login; check the user name and password"));
        return;
    }
    if (!reply.error.isEmpty() || reply.status != 207) {
        Finish({},
            reply.error.isEmpty() ? QStringLiteral("%1 is no CalDAV server (it answered %2)")
                                        .arg(url.toDisplayString(QUrl::RemoveUserInfo))
                                        .arg(reply.status)
                                  : reply.error);
        return;
    }
    const Multistatus ms = ParseMultistatus(reply.body);
    if (!ms.ok) {
        Finish({}, QStringLiteral("the server's answer cannot be read: %1").arg(ms.error));
        return;
    }
    QList<CalendarInfo> calendars;
    for (const DavResponse& r : ms.responses) {
        const QUrl at = Resolved(url, r.href);
        // Before the home stage a calendar counts if it is the very address asked for, as when the
        // user enters a calendar's own URL.
        if (r.isCalendar && (stage == Stage::Home || SamePath(at, url)))
            calendars.append({ at, r.displayName, r.components });
    }
    // The home is the last stage, so it ends the search even with an empty list.
    if (!calendars.isEmpty() || stage == Stage::Home) {
        Finish(calendars,
            calendars.isEmpty() ? QStringLiteral("the server lists no calendars for this user")
                                : QString());
        return;
    }
    // The home is preferred, then the principal, then the address itself as a home. The principal
    // is followed from the first stage alone, so the search cannot circle: it takes three requests
    // at most, Start, Principal and Home.
    const DavResponse* self = ms.responses.isEmpty() ? nullptr : &ms.responses.front();
    if (self && !self->homeSetHref.isEmpty())
        Ask(Resolved(url, self->homeSetHref), Stage::Home);
    else if (self && !self->principalHref.isEmpty() && stage == Stage::Start)
        Ask(Resolved(url, self->principalHref), Stage::Principal);
    else if (self && self->isCollection)
        Ask(url, Stage::Home); // perhaps the home itself
    else
        Finish({},
            QStringLiteral("%1 names no calendar and no CalDAV account")
                .arg(url.toDisplayString(QUrl::RemoveUserInfo)));
}

void Discovery::Finish(const QList<CalendarInfo>& calendars, const QString& error)
{
    if (!client_)
        return;
    client_->AbortAll();
    client_.release()->deleteLater();
    foundCalendars_ = calendars;
    finishError_ = error;
    finishTimer_.start();
}

} // namespace tallowin::sync
