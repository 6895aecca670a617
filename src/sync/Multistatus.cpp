/*
 * Turns a multistatus body into a Multistatus in one forward pass over the XML. ParseMultistatus
 * checks the size and the root, then walks the responses; ReadPropstat gathers one propstat's
 * properties through ReadProp and merges them into the response when its status is 2xx. The
 * functions share one reader, and the helpers must leave it at the end of the element they were
 * called on, or the caller's loop would go on at the wrong depth. An XML error makes the loops run
 * out, and the whole body is then refused.
 */
#include "sync/Multistatus.h"

#include <QXmlStreamReader>

namespace tallowin::sync {

namespace {
    const QString Dav = QStringLiteral("DAV:");
    const QString CalDav = QStringLiteral("urn:ietf:params:xml:ns:caldav");

    // Compares the namespace itself, not the prefix, so d:href and D:href match alike when both
    // prefixes stand for DAV:.
    bool Is(const QXmlStreamReader& xml, const QString& ns, QLatin1StringView name)
    {
        return xml.namespaceUri() == ns && xml.name() == name;
    }

    // The first DAV:href inside the current element, which is read to its end.
    QString HrefInside(QXmlStreamReader& xml)
    {
        QString href;
        // The loop goes on after the href is found, so that the reader ends at the closing tag;
        // without a href the result is empty.
        while (xml.readNextStartElement()) {
            if (href.isEmpty() && Is(xml, Dav, QLatin1StringView("href")))
                href = xml.readElementText().trimmed();
            else
                xml.skipCurrentElement();
        }
        return href;
    }

    void ReadProp(QXmlStreamReader& xml, DavResponse& into)
    {
        // Each branch uses up its element by readElementText, a nested loop or a skip. A child
        // element where only text is expected is an error for readElementText and so refuses the
        // whole body.
        while (xml.readNextStartElement()) {
            if (Is(xml, Dav, QLatin1StringView("getetag"))) {
                into.etag = xml.readElementText().trimmed();
            } else if (Is(xml, CalDav, QLatin1StringView("calendar-data"))) {
                // The reader gives UTF-16 whatever encoding the body declared, so the bytes kept
                // are UTF-8 in any case.
                into.calendarData = xml.readElementText().toUtf8();
            } else if (Is(xml, Dav, QLatin1StringView("displayname"))) {
                into.displayName = xml.readElementText().trimmed();
            } else if (Is(xml, Dav, QLatin1StringView("resourcetype"))) {
                while (xml.readNextStartElement()) {
                    if (Is(xml, Dav, QLatin1StringView("collection")))
                        into.isCollection = true;
                    else if (Is(xml, CalDav, QLatin1StringView("calendar")))
                        into.isCalendar = true;
                    xml.skipCurrentElement();
                }
            } else if (Is(xml, Dav, QLatin1StringView("current-user-principal"))) {
                into.principalHref = HrefInside(xml);
            } else if (Is(xml, CalDav, QLatin1StringView("calendar-home-set"))) {
                into.homeSetHref = HrefInside(xml);
            } else if (Is(xml, CalDav, QLatin1StringView("supported-calendar-component-set"))) {
                while (xml.readNextStartElement()) {
                    if (Is(xml, CalDav, QLatin1StringView("comp")))
                        into.components.append(xml.attributes().value("name").toString());
                    xml.skipCurrentElement();
                }
            } else {
                xml.skipCurrentElement();
            }
        }
    }

    void ReadPropstat(QXmlStreamReader& xml, DavResponse& into)
    {
        // Gathered apart first, because the status usually follows the prop and only then decides
        // whether the properties count.
        DavResponse found;
        // Stays 0 without a readable status, which drops the propstat.
        int status = 0;
        while (xml.readNextStartElement()) {
            if (Is(xml, Dav, QLatin1StringView("prop")))
                ReadProp(xml, found);
            else if (Is(xml, Dav, QLatin1StringView("status")))
                status = StatusCode(xml.readElementText());
            else
                xml.skipCurrentElement();
        }
        // Only properties the server has (2xx) count; 404 ones name what it lacks.
        if (status < 200 || status > 299)
            return;
        into.propStatus = status;
        // Only values that are there overwrite: a second 2xx propstat without an etag leaves the
        // first one's in place.
        if (!found.etag.isEmpty())
            into.etag = found.etag;
        if (!found.calendarData.isEmpty())
            into.calendarData = found.calendarData;
        if (!found.displayName.isEmpty())
            into.displayName = found.displayName;
        into.isCollection = into.isCollection || found.isCollection;
        into.isCalendar = into.isCalendar || found.isCalendar;
        if (!found.principalHref.isEmpty())
            into.principalHref = found.principalHref;
        if (!found.homeSetHref.isEmpty())
            into.homeSetHref = found.homeSetHref;
        into.components += found.components;
    }
} // namespace

int StatusCode(QStringView statusLine)
{
    // "HTTP/1.1 404 Not Found": the space is at 8, and the three characters from 9 give 404.
    // "HTTP/1.1 20" gives 20, below 100, and so 0.
    const QStringView line = statusLine.trimmed();
    const qsizetype space = line.indexOf(u' ');
    if (space < 0)
        return 0;
    bool ok = false;
    const int code = line.mid(space + 1, 3).toInt(&ok);
    return ok && code >= 100 && code <= 999 ? code : 0;
}

Multistatus ParseMultistatus(const QByteArray& body)
{
    Multistatus out;
    if (body.size() > MaxMultistatusBytes) {
        out.error
            = QStringLiteral("the answer is larger than %1 MB").arg(MaxMultistatusBytes >> 20);
        return out;
    }
    QXmlStreamReader xml(body);
    if (!xml.readNextStartElement() || !Is(xml, Dav, QLatin1StringView("multistatus"))) {
        out.error = xml.hasError()
            ? QStringLiteral("the answer is not well-formed XML: %1").arg(xml.errorString())
            : QStringLiteral("the answer is no WebDAV multistatus");
        return out;
    }
    while (xml.readNextStartElement()) {
        if (Is(xml, Dav, QLatin1StringView("sync-token"))) {
            out.syncToken = xml.readElementText().trimmed();
            continue;
        }
        if (!Is(xml, Dav, QLatin1StringView("response"))) {
            xml.skipCurrentElement();
            continue;
        }
        // Tested before a response is read, so exactly MaxResponses of them still pass.
        if (out.responses.size() == MaxResponses) {
            out.error = QStringLiteral("the answer lists more than %1 resources").arg(MaxResponses);
            return out;
        }
        DavResponse response;
        while (xml.readNextStartElement()) {
            if (Is(xml, Dav, QLatin1StringView("href")) && response.href.isEmpty())
                response.href = xml.readElementText().trimmed();
            else if (Is(xml, Dav, QLatin1StringView("status")))
                response.status = StatusCode(xml.readElementText());
            else if (Is(xml, Dav, QLatin1StringView("propstat")))
                ReadPropstat(xml, response);
            else
                xml.skipCurrentElement();
        }
        // Without a href nothing says which resource is meant, so the response is dropped.
        if (!response.href.isEmpty())
            out.responses.append(std::move(response));
    }
    // The end of the document must come; anything after the root is an error too.
    while (!xml.atEnd() && !xml.hasError())
        xml.readNext();
    // A body cut short must not pass for a whole listing, so what was read before the error goes
    // too.
    if (xml.hasError()) {
        out.responses.clear();
        out.syncToken.clear();
        out.error = QStringLiteral("the answer is not well-formed XML: %1").arg(xml.errorString());
        return out;
    }
    out.ok = true;
    return out;
}

} // namespace tallowin::sync
