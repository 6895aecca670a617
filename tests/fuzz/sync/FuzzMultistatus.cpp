// libFuzzer target for the WebDAV multistatus reader: any bytes are read without a crash, a
// hang or unbounded memory; an answer is either understood or refused with a reason and no
// responses; a status code is a three-digit one or none; and what was read, written out again
// as the plain multistatus a server would send, reads back the same: every href, status, ETag,
// calendar data, display name, collection and calendar flag, principal, home set, component
// and the sync-token.
#include "sync/Multistatus.h"

#include <cstdint>
#include <cstdlib>

using namespace tallowin::sync;

namespace {

void Check(bool holds)
{
    if (!holds)
        __builtin_trap();
}

// Text as XML character data or an attribute value: markup characters and every control
// character as references, so that the reader's line-end and whitespace rules change nothing.
QString Escaped(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'<')
            out += QLatin1StringView("&lt;");
        else if (c == u'>')
            out += QLatin1StringView("&gt;");
        else if (c == u'&')
            out += QLatin1StringView("&amp;");
        else if (c == u'"')
            out += QLatin1StringView("&quot;");
        else if (c.unicode() < 0x20)
            out += QStringLiteral("&#%1;").arg(c.unicode());
        else
            out += c;
    }
    return out;
}

QString Element(QLatin1StringView name, const QString& text)
{
    return QStringLiteral("<%1>%2</%1>").arg(name, Escaped(text));
}

QString Written(const Multistatus& ms)
{
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<d:multistatus "
                                 "xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:caldav\">");
    if (!ms.syncToken.isEmpty())
        xml += Element(QLatin1StringView("d:sync-token"), ms.syncToken);
    for (const DavResponse& r : ms.responses) {
        xml += QLatin1StringView("<d:response>") + Element(QLatin1StringView("d:href"), r.href);
        if (r.status != 0)
            xml += Element(
                QLatin1StringView("d:status"), QStringLiteral("HTTP/1.1 %1 X").arg(r.status));
        if (r.propStatus != 0) {
            xml += QLatin1StringView("<d:propstat><d:prop>");
            if (!r.etag.isEmpty())
                xml += Element(QLatin1StringView("d:getetag"), r.etag);
            if (!r.calendarData.isEmpty())
                xml += Element(
                    QLatin1StringView("c:calendar-data"), QString::fromUtf8(r.calendarData));
            if (!r.displayName.isEmpty())
                xml += Element(QLatin1StringView("d:displayname"), r.displayName);
            xml += QLatin1StringView("<d:resourcetype>");
            if (r.isCollection)
                xml += QLatin1StringView("<d:collection/>");
            if (r.isCalendar)
                xml += QLatin1StringView("<c:calendar/>");
            xml += QLatin1StringView("</d:resourcetype>");
            if (!r.principalHref.isEmpty())
                xml += QLatin1StringView("<d:current-user-principal>")
                    + Element(QLatin1StringView("d:href"), r.principalHref)
                    + QLatin1StringView("</d:current-user-principal>");
            if (!r.homeSetHref.isEmpty())
                xml += QLatin1StringView("<c:calendar-home-set>")
                    + Element(QLatin1StringView("d:href"), r.homeSetHref)
                    + QLatin1StringView("</c:calendar-home-set>");
            xml += QLatin1StringView("<c:supported-calendar-component-set>");
            for (const QString& name : r.components)
                xml += QStringLiteral("<c:comp name=\"%1\"/>").arg(Escaped(name));
            xml += QLatin1StringView("</c:supported-calendar-component-set></d:prop>");
            xml += Element(
                QLatin1StringView("d:status"), QStringLiteral("HTTP/1.1 %1 OK").arg(r.propStatus));
            xml += QLatin1StringView("</d:propstat>");
        }
        xml += QLatin1StringView("</d:response>");
    }
    return xml + QLatin1StringView("</d:multistatus>");
}

bool Same(const DavResponse& a, const DavResponse& b)
{
    return a.href == b.href && a.status == b.status && a.propStatus == b.propStatus
        && a.etag == b.etag && a.calendarData == b.calendarData && a.isCollection == b.isCollection
        && a.isCalendar == b.isCalendar && a.displayName == b.displayName
        && a.principalHref == b.principalHref && a.homeSetHref == b.homeSetHref
        && a.components == b.components;
}

bool Empty(const DavResponse& r)
{
    return r.etag.isEmpty() && r.calendarData.isEmpty() && !r.isCollection && !r.isCalendar
        && r.displayName.isEmpty() && r.principalHref.isEmpty() && r.homeSetHref.isEmpty()
        && r.components.isEmpty();
}

bool ValidStatus(int code)
{
    return code == 0 || (code >= 100 && code <= 999);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    Check(ValidStatus(StatusCode(QString::fromUtf8(body))));

    const Multistatus ms = ParseMultistatus(body);
    Check(ms.ok == ms.error.isEmpty());
    if (!ms.ok) {
        Check(ms.responses.isEmpty());
        return 0;
    }
    for (const DavResponse& r : ms.responses) {
        Check(!r.href.isEmpty() && r.href == r.href.trimmed());
        Check(ValidStatus(r.status) && ValidStatus(r.propStatus));
        // Properties come only from a propstat the server answered with 2xx.
        Check(r.propStatus == 0 ? Empty(r) : r.propStatus >= 200 && r.propStatus <= 299);
    }

    const Multistatus again = ParseMultistatus(Written(ms).toUtf8());
    Check(again.ok && again.syncToken == ms.syncToken
        && again.responses.size() == ms.responses.size());
    for (qsizetype i = 0; i < ms.responses.size(); ++i)
        Check(Same(again.responses[i], ms.responses[i]));
    return 0;
}
