/*
 * Sends HTTP requests and answers each through its callback. Send checks the address, starts the
 * request and keeps its state in a Pending, on which the reply's signals and an idle timer act.
 * Completion, a redirect elsewhere, an oversized answer and a timeout all lead to Finish, which
 * takes the Pending out of pending_, settles on one cause and calls the callback. Refused
 * addresses go through refused_ and a zero-interval timer instead.
 */
#include "sync/DavClient.h"

#include <QHostAddress>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace tallowin::sync {

// Held by unique_ptr, so its address stays put while pending_ grows: the signal handlers keep a
// raw pointer to it.
struct DavClient::Pending {
    quint64 id = 0;
    QNetworkReply* reply = nullptr;
    Done done;
    QTimer timer;
    QByteArray body;
    QString failure; // set when we end the request ourselves
    bool timedOut = false;
    bool tooLarge = false;
};

std::optional<QString> RefusedUrl(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return QStringLiteral("\"%1\" is not a server address").arg(url.toDisplayString());
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1StringView("https"))
        return std::nullopt;
    if (scheme != QLatin1StringView("http"))
        return QStringLiteral("\"%1\" is not an http or https address").arg(url.toDisplayString());
    const QString host = url.host().toLower();
    if (host == QLatin1StringView("localhost") || QHostAddress(host).isLoopback())
        return std::nullopt;
    return QStringLiteral("plain http is refused except to this machine: use https for %1")
        .arg(url.host());
}

DavClient::DavClient(
    const QString& user, const QString& password, DavLimits limits, QObject* parent)
    : QObject(parent)
    , authorization_("Basic " + (user + ':' + password).toUtf8().toBase64())
    , limits_(limits)
{
    // Under this policy a redirect waits for redirectAllowed, which the handler in Send emits once
    // it has checked the target.
    manager_.setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
    refusedTimer_.setSingleShot(true);
    refusedTimer_.setInterval(0);
    connect(&refusedTimer_, &QTimer::timeout, this, [this] {
        // Moved out first, because a callback may call Send, which can append to refused_ while
        // this loop runs.
        std::vector<std::pair<Done, QString>> refused = std::move(refused_);
        refused_.clear();
        for (const auto& [done, why] : refused) {
            DavReply reply;
            reply.error = why;
            done(reply);
        }
    });
}

DavClient::~DavClient()
{
    // Nobody is told: whoever owned the callbacks is going away too.
    std::vector<std::unique_ptr<Pending>> pending = std::move(pending_);
    for (const std::unique_ptr<Pending>& p : pending) {
        // Disconnected before the abort, whose signals would otherwise reach an object being
        // destroyed.
        p->reply->disconnect(this);
        p->reply->abort();
        delete p->reply;
    }
}

void DavClient::Send(const QByteArray& method, const QUrl& url, const QByteArray& body,
    const Headers& headers, Done done)
{
    // Refused requests count as well.
    ++sent_;
    if (const std::optional<QString> why = RefusedUrl(url)) {
        refused_.emplace_back(std::move(done), *why);
        refusedTimer_.start();
        return;
    }
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", authorization_);
    request.setAttribute(
        QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    auto p = std::make_unique<Pending>();
    Pending* raw = p.get();
    raw->done = std::move(done);
    raw->reply = manager_.sendCustomRequest(request, method, body);
    QNetworkReply* reply = raw->reply;
    // The first reason is kept. An empty one leaves the explanation to timedOut or tooLarge. The
    // abort makes the reply finish, and that leads to Finish.
    const auto fail = [raw](QString why) {
        if (raw->failure.isEmpty())
            raw->failure = std::move(why);
        raw->reply->abort();
    };
    // A redirect stays on the same server: it would otherwise take our credentials elsewhere.
    connect(reply, &QNetworkReply::redirected, this, [url, reply, fail](const QUrl& target) {
        // The target may be relative, so it is resolved before the comparison.
        const QUrl to = url.resolved(target);
        if (to.scheme() != url.scheme() || to.host() != url.host() || to.port() != url.port()) {
            fail(QStringLiteral("the server sent the request on to another server (%1)")
                     .arg(to.toDisplayString(QUrl::RemoveUserInfo)));
            return;
        }
        emit reply->redirectAllowed();
    });
    const qint64 limit = limits_.maxResponseBytes;
    connect(reply, &QNetworkReply::metaDataChanged, this, [raw, reply, limit, fail] {
        bool known = false;
        const qint64 length
            = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        // Gives up before the body arrives if the announced length is over the limit; the check in
        // readyRead covers answers that announce none.
        if (known && length > limit) {
            raw->tooLarge = true;
            fail({});
        }
    });
    connect(reply, &QNetworkReply::readyRead, this, [raw, reply, limit, fail] {
        raw->body += reply->readAll();
        // Restarted with each piece, the timer measures silence and not total time: at 60 seconds,
        // a download of five minutes passes while data keeps coming.
        raw->timer.start();
        if (raw->body.size() > limit) {
            raw->tooLarge = true;
            raw->body.clear();
            fail({});
        }
    });
    connect(reply, &QNetworkReply::uploadProgress, this, [raw] { raw->timer.start(); });
    raw->timer.setSingleShot(true);
    raw->timer.setInterval(limits_.timeoutMs);
    connect(&raw->timer, &QTimer::timeout, this, [raw, fail] {
        raw->timedOut = true;
        fail({});
    });
    raw->timer.start();
    // Queued: the reply may end inside one of the handlers above, which must not see it go.
    raw->id = ++lastId_;
    connect(
        reply, &QNetworkReply::finished, this, [this, id = raw->id] { Finish(id); },
        Qt::QueuedConnection);
    pending_.push_back(std::move(p));
}

void DavClient::Finish(quint64 id)
{
    const auto at = std::find_if(pending_.begin(), pending_.end(),
        [id](const std::unique_ptr<Pending>& p) { return p->id == id; });
    // AbortAll finishes a request itself, and the call queued by its abort may still arrive
    // afterwards.
    if (at == pending_.end())
        return;
    // Taken out before the callback runs, so that the callback may send again or abort the rest
    // without meeting this request.
    const std::unique_ptr<Pending> p = std::move(*at);
    pending_.erase(at);
    p->timer.stop();
    QNetworkReply* reply = p->reply;
    reply->disconnect(this);
    reply->deleteLater();

    DavReply out;
    // Our own reasons come first: after an abort the reply would just report that it was
    // cancelled.
    if (p->timedOut) {
        out.timedOut = true;
        out.error = QStringLiteral("the server did not answer within %1 seconds")
                        .arg(limits_.timeoutMs / 1000.0);
    } else if (p->tooLarge) {
        out.tooLarge = true;
        out.error = QStringLiteral("the server's answer is larger than %1 bytes, far more than "
                                   "expected")
                        .arg(limits_.maxResponseBytes);
    } else if (!p->failure.isEmpty()) {
        out.error = p->failure;
    } else {
        // An HTTP error such as 404 is still an answer: status is set and error stays empty.
        out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (out.status == 0) {
            out.error = QStringLiteral("no answer from the server: %1").arg(reply->errorString());
        } else {
            out.body = p->body + reply->readAll();
            out.etag = reply->rawHeader("ETag");
        }
    }
    p->done(out);
}

void DavClient::AbortAll()
{
    // Takes the front anew each round, as callbacks may change pending_. A request sent from one
    // of them is cancelled too.
    while (!pending_.empty()) {
        Pending& p = *pending_.front();
        if (p.failure.isEmpty())
            p.failure = QStringLiteral("cancelled");
        p.reply->abort();
        Finish(p.id);
    }
}

} // namespace tallowin::sync
