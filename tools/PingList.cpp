/*
 * Holds the query, payload, address test and line format that the ping window and the one-address
 * ping share.
 */
#include "PingList.h"

#include "Text.h"

namespace PingList {

const char* const Query =
    "SELECT DISTINCT DeviceData.COMPUTERNAME, DeviceNetwork.[Protocol IP] FROM DeviceData INNER JOIN DeviceNetwork "
    "ON DeviceData.[Device Auto ID] = DeviceNetwork.[Device Auto ID] WHERE (((DeviceNetwork.[Protocol IP]) Is Not "
    "Null And (DeviceNetwork.[Protocol IP])<>'')) ORDER BY DeviceData.COMPUTERNAME";

QByteArray payload()
{
    return QByteArrayLiteral("Ozu TEST PING");
}

bool isInvalidAddress(const QString& address)
{
    // Any address whose first number is nonzero passes this test, even when the rest of the text
    // is not a well-formed address.
    return address.isEmpty() || text::leadingNumber(address) == 0;
}

QString okResult(int elapsedMs)
{
    // Each result label puts its colon after nine characters, so the results line up in the
    // fixed-pitch list.
    return QStringLiteral("OK       :%1 ms").arg(elapsedMs);
}

QString failedResult()
{
    return QStringLiteral("FAILED   :");
}

QString invalidResult()
{
    return QStringLiteral("INVALID  :");
}

QString notPermittedResult()
{
    return QStringLiteral("DENIED   :ICMP echo not permitted for this user");
}

QString notPermittedMessage()
{
    return QStringLiteral("Ping is not permitted for this user. Allow ICMP echo for the group "
                          "(net.ipv4.ping_group_range) or give the program the CAP_NET_RAW capability.");
}

QString line(const QString& computerName, const QString& address, const QString& result)
{
    // Each field is padded with spaces and then cut back to its width. Example: "PC1" becomes
    // "PC1" plus 27 spaces, and a 24-character address keeps only its first 20.
    return (computerName + QString(30, u' ')).left(30) + QStringLiteral(" : ") +
           (address + QString(20, u' ')).left(20) + QStringLiteral(" : ") + result;
}

} // namespace PingList
