/*
 * Takes HTTP requests on a loopback port, gathers each one whole, then either answers with the
 * fault the rule picks or repeats the request to the target and relays the reply. A connection
 * goes from the constructor's handler to Serve, which buffers until head and body are complete,
 * and on to Answer. Everything happens in Qt signal handlers, so nothing is served unless the
 * event loop of the proxy's thread is running.
 */
#include "FaultProxy.h"

#include <QNetworkReply>
#include <QPointer>
#include <QTcpSocket>

namespace tallowin::testing {

namespace {
    void Respond(QTcpSocket* socket, int status, const QByteArray& body,
        const QList<QPair<QByteArray, QByteArray>>& headers = {})
    {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + " Fault\r\n";
        for (const auto& [name, value] : headers)
            head += name + ": " + value + "\r\n";
        head += "Content-Length: " + QByteArray::number(body.size())
            + "\r\nConnection: close\r\n\r\n";
        socket->write(head + body);
        // Closes only once the queued bytes are written, so the answer is not cut short.
        socket->disconnectFromHost();
    }
} // namespace

FaultProxy::FaultProxy(QUrl target)
    : target_(std::move(target))
{
    // With no port given the system picks a free one, which Via reads back.
    server_.listen(QHostAddress::LocalHost);
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
        // One signal may stand for several waiting connections, so the queue is emptied each time.
        while (QTcpSocket* socket = server_.nextPendingConnection())
            Serve(socket);
    });
}

FaultProxy::~FaultProxy() = default;

QUrl FaultProxy::Via(const QUrl& targetUrl) const
{
    QUrl url = targetUrl;
    // Only the port changes, so the target's host has to be the loopback address the proxy listens
    // on.
    url.setPort(server_.serverPort());
    return url;
}

void FaultProxy::Serve(QTcpSocket* socket)
{
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
        *buffer += socket->readAll();
        const qsizetype end = buffer->indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> lines = buffer->left(end).split('\n');
        qsizetype length = 0;
        QList<QByteArray> headers;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
            headers.append(line);
        }
        // A head ending at 120 with Content-Length 30 is complete at 154 bytes, 4 of them the
        // blank line's. Without that header the length stays 0 and the request ends with its head.
        if (buffer->size() < end + 4 + length)
            return;
        const QList<QByteArray> first = lines[0].trimmed().split(' ');
        ProxiedRequest request { first.value(0), first.value(1), buffer->mid(end + 4, length) };
        buffer->clear();
        QObject::disconnect(socket, &QTcpSocket::readyRead, socket, nullptr);
        // Counted before the rule is asked, so requests that get a fault or a hang count too.
        ++requests_;
        Answer(socket, request, headers);
    });
}

void FaultProxy::Answer(
    QTcpSocket* socket, const ProxiedRequest& request, const QList<QByteArray>& headers)
{
    if (const std::optional<Fault> fault = rule_ ? rule_(request) : std::nullopt) {
        // The socket stays open and silent until the client gives up.
        if (fault->hang)
            return;
        if (fault->hugeBytes > 0) {
            socket->write("HTTP/1.1 207 Multi-Status\r\nContent-Type: application/xml\r\n"
                          "Connection: close\r\n\r\n<?xml version=\"1.0\"?><multistatus "
                          "xmlns=\"DAV:\">");
            const QByteArray piece(1 << 16, ' ');
            // Whole pieces of 65536 bytes are sent: a hugeBytes of 100000 gives two, 131072 bytes
            // of blanks.
            for (qint64 sent = 0; sent < fault->hugeBytes; sent += piece.size())
                socket->write(piece);
            socket->disconnectFromHost();
            return;
        }
        if (fault->status != 0) {
            Respond(socket, fault->status, fault->body,
                { { "Content-Type", "application/xml; charset=utf-8" } });
            return;
        }
    }
    QUrl url = target_;
    const QUrl path = QUrl::fromEncoded(request.path);
    // The path stays encoded on both sides; in setPath's default mode a "%20" would become
    // "%2520".
    url.setPath(path.path(QUrl::FullyEncoded), QUrl::StrictMode);
    QNetworkRequest forward(url);
    for (const QByteArray& line : headers) {
        const qsizetype colon = line.indexOf(':');
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray lower = name.toLower();
        // The manager sets these for its own connection. Accept-Encoding is left to it because it
        // unpacks compressed replies only when it asked for them itself.
        if (colon > 0 && lower != "host" && lower != "content-length" && lower != "connection"
            && lower != "accept-encoding")
            forward.setRawHeader(name, line.mid(colon + 1).trimmed());
    }
    QNetworkReply* reply = manager_.sendCustomRequest(forward, request.method, request.body);
    const QPointer<QTcpSocket> to(socket);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, to] {
        reply->deleteLater();
        // The client may be gone by now, killed in the middle of its sync; its socket is then
        // deleted and the QPointer null.
        if (!to)
            return;
        QList<QPair<QByteArray, QByteArray>> back;
        for (const QByteArray& name : { QByteArray("ETag"), QByteArray("Content-Type") })
            if (reply->hasRawHeader(name))
                back.append({ name, reply->rawHeader(name) });
        Respond(to, reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
            reply->readAll(), back);
    });
}

} // namespace tallowin::testing
