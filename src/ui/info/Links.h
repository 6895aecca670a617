// Where the program's links lead: the maker's web site, its product page and the support mail
// address. Placeholders until the product has a home; everything that opens a link takes it here.
#pragma once

#include <QString>
#include <QUrl>

namespace tallowin {

inline const QString WebSiteAddress = QStringLiteral("https://www.example.com");
inline const QString SupportMailAddress = QStringLiteral("support@example.com");

inline QUrl WebSiteUrl()
{
    return { WebSiteAddress };
}

inline QUrl ProductPageUrl()
{
    return { WebSiteAddress + QStringLiteral("/products/tallowin/") };
}

inline QUrl SupportMailUrl()
{
    return { QStringLiteral("mailto:") + SupportMailAddress };
}

} // namespace tallowin
