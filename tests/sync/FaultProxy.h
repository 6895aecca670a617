// A small HTTP server that stands in front of the real one and misbehaves on request: it
// passes each request on to `target` and its answer back, unless the rule gives a fault for it:
// a status of its own (412, 507, 401), a body of its own (malformed XML, a huge one), or no
// answer at all (a hang). One request per connection, closed after the answer.
#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QUrl>
#include <functional>
#include <optional>

namespace tallowin::testing {

struct ProxiedRequest {
    QByteArray method;
    QByteArray path;
    QByteArray body;
};

struct Fault {
    int status = 0; // 0 with hang false: pass the request on after all
    QByteArray body;
    bool hang = false; // never answer
    qint64 hugeBytes = 0; // a 207 answer of this many bytes, sent without a length
};

class FaultProxy {
public:
    using Rule = std::function<std::optional<Fault>(const ProxiedRequest&)>;
    explicit FaultProxy(QUrl target);
    ~FaultProxy();

    void SetRule(Rule rule) { rule_ = std::move(rule); }
    // The proxy's URL for a URL of the target.
    [[nodiscard]] QUrl Via(const QUrl& targetUrl) const;
    [[nodiscard]] int Requests() const { return requests_; }

private:
    void Serve(class QTcpSocket* socket);
    void Answer(
        QTcpSocket* socket, const ProxiedRequest& request, const QList<QByteArray>& headers);

    QUrl target_;
    QTcpServer server_;
    QNetworkAccessManager manager_;
    Rule rule_;
    int requests_ = 0;
};

} // namespace tallowin::testing
