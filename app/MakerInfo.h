#pragma once

#include "Ui.h"

#include <QString>
#include <QUrl>

// The maker's web host, offices and e-mail addresses, as the Help menu and the About window show and
// open them.
namespace maker {

inline const QString webHost = QStringLiteral("www.example.com");
inline const QString firstOffice = QStringLiteral("Europe");
inline const QString secondOffice = QStringLiteral("America");
inline const QString firstOfficeSales = QStringLiteral("sales.europe@example.com");
inline const QString firstOfficeSupport = QStringLiteral("support.europe@example.com");
inline const QString secondOfficeSales = QStringLiteral("sales.america@example.com");
inline const QString secondOfficeSupport = QStringLiteral("support.america@example.com");

inline QUrl webUrl(const QString& host)
{
    return QUrl(QStringLiteral("http://") + host);
}

inline QUrl mailUrl(const QString& address)
{
    return QUrl(QStringLiteral("mailto:") + address);
}

// Opens a link with the desktop's browser or mail program; when none can be started nothing is said,
// as a link is no work the user depends on.
inline void openLink(const QUrl& url)
{
    Ui::current().openUrl(url);
}

} // namespace maker
