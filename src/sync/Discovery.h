// The calendars a user has on a server: from any URL of the server, PROPFIND for
// current-user-principal, then for the principal's calendar-home-set, then the home's members
// that are calendars. A URL that is itself a calendar collection gives just that calendar.
#pragma once

#include "sync/DavClient.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <memory>

namespace tallowin::sync {

struct CalendarInfo {
    QUrl url; // the collection, ending with "/"
    QString displayName; // empty when the server gives none
    QStringList components; // supported components; empty when the server does not say
};

class Discovery final : public QObject {
    Q_OBJECT
public:
    explicit Discovery(QObject* parent = nullptr);
    ~Discovery() override;
    void SetLimits(const DavLimits& limits) { limits_ = limits; }
    void Start(const QUrl& url, const QString& user, const QString& password);
    void Cancel();

signals:
    // The calendars found, or none and the error for the user.
    void Finished(const QList<tallowin::sync::CalendarInfo>& calendars, const QString& error);

private:
    enum class Stage { Start, Principal, Home };
    void Ask(const QUrl& url, Stage stage);
    void Answered(const QUrl& url, Stage stage, const DavReply& reply);
    void Finish(const QList<CalendarInfo>& calendars, const QString& error);

    DavLimits limits_;
    std::unique_ptr<DavClient> client_;
    // Finished comes from the event loop, never from inside Start or Cancel.
    QTimer finishTimer_;
    QList<CalendarInfo> foundCalendars_;
    QString finishError_;
};

} // namespace tallowin::sync
