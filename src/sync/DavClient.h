// The requests of a CalDAV sync over Qt Network's asynchronous requests: any method (PROPFIND,
// REPORT, PUT, DELETE) with HTTP Basic authentication sent with each request, bounded in time
// and size. HTTPS is checked against the system's certificates (a certificate error fails
// the request); plain HTTP, also as a redirect's target, only goes to a loopback address.
#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QNetworkReply;

namespace tallowin::sync {

struct DavLimits {
    int timeoutMs = 60000; // a request that receives nothing for this long fails
    qint64 maxResponseBytes = qint64 { 256 } << 20; // a longer answer fails
};

struct DavReply {
    int status = 0; // the HTTP status; 0 when no answer came (see error)
    QByteArray body;
    QByteArray etag; // the ETag header, as sent
    QString error; // no answer, or one refused: what happened, in words; empty otherwise
    bool timedOut = false;
    bool tooLarge = false;
};

// Why `url` may not be used: not http(s), or plain http to a host that is not this machine.
// None when it may.
std::optional<QString> RefusedUrl(const QUrl& url);

class DavClient final : public QObject {
public:
    DavClient(
        const QString& user, const QString& password, DavLimits limits, QObject* parent = nullptr);
    ~DavClient() override;

    using Headers = QList<QPair<QByteArray, QByteArray>>;
    using Done = std::function<void(const DavReply& reply)>;
    // Sends the request; `done` is called once from the event loop (also for a refused URL,
    // a timeout, an abort).
    void Send(const QByteArray& method, const QUrl& url, const QByteArray& body,
        const Headers& headers, Done done);
    // Fails every request in flight ("cancelled"); their `done` are called.
    void AbortAll();
    [[nodiscard]] int RequestsSent() const { return sent_; }
    [[nodiscard]] int InFlight() const { return static_cast<int>(pending_.size()); }

private:
    struct Pending;
    void Finish(quint64 id);

    QNetworkAccessManager manager_;
    QByteArray authorization_;
    DavLimits limits_;
    int sent_ = 0;
    quint64 lastId_ = 0;
    std::vector<std::unique_ptr<Pending>> pending_;
    // Requests refused before they were sent are answered from the event loop too.
    QTimer refusedTimer_;
    std::vector<std::pair<Done, QString>> refused_;
};

} // namespace tallowin::sync
