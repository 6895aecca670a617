// WebDAV multistatus bodies (RFC 4918) as PROPFIND and REPORT answer them, read with
// QXmlStreamReader: for each response its href, its status and the properties a CalDAV sync
// asks for, and the collection's sync-token (RFC 6578). Bodies are outside input: larger ones
// than MaxMultistatusBytes, or with more than MaxResponses responses, are refused whole.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace tallowin::sync {

inline constexpr qsizetype MaxMultistatusBytes = qsizetype { 512 } << 20;
inline constexpr qsizetype MaxResponses = qsizetype { 1 } << 20;

struct DavResponse {
    QString href; // as the server wrote it, percent-encoded
    int status = 0; // the response's own status (a member removed: 404); 0: none given
    int propStatus = 0; // the status of the propstat that carried the properties below
    QString etag; // quotes kept: it is compared and sent back as it is
    QByteArray calendarData; // UTF-8
    bool isCollection = false;
    bool isCalendar = false;
    QString displayName;
    QString principalHref; // current-user-principal
    QString homeSetHref; // calendar-home-set (the first)
    QStringList components; // supported-calendar-component-set: "VEVENT", "VTODO"...
};

struct Multistatus {
    bool ok = false;
    QString error; // when not ok: what is wrong with the body, in words
    QList<DavResponse> responses;
    QString syncToken;
};

Multistatus ParseMultistatus(const QByteArray& body);

// The status code of a DAV:status text ("HTTP/1.1 404 Not Found"); 0 when it has none.
int StatusCode(QStringView statusLine);

} // namespace tallowin::sync
