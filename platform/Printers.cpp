/*
 * Lists the printers CUPS knows, reports and changes the user's default printer, and submits files
 * as print jobs. Each call fetches a fresh destination list through Dests, which frees it on every
 * return path. entryOf turns one destination into a PrinterEntry, and nameAndInstance splits the
 * "printer/instance" names that entryOf builds. PrinterBackend::system hands out the CUPS
 * implementation.
 */
#include "Printers.h"

#include <QFile>
#include <QUrl>
#include <cups/cups.h>

QString printerUriWithoutUserInfo(const QString& uri)
{
    // Only the part between "://" and the next "/" can hold credentials; "@" is legal in a path.
    const qsizetype scheme = uri.indexOf(QLatin1String("://"));
    if (scheme < 0)
        return uri;
    const qsizetype hostStart = scheme + 3;
    qsizetype hostEnd = uri.indexOf(QLatin1Char('/'), hostStart);
    if (hostEnd < 0)
        hostEnd = uri.size();
    // The search starts just before the host's end and goes backward, so it takes the last '@' of
    // the host part and removes all user information before it.
    const qsizetype at = uri.lastIndexOf(QLatin1Char('@'), hostEnd - 1);
    // This covers both no '@' at all (-1) and an '@' that lies only in the scheme part.
    if (at < hostStart)
        return uri;
    return uri.left(hostStart) + uri.mid(at + 1);
}

namespace {

// Copying is deleted so that two objects never free the same list.
class Dests
{
public:
    Dests() { m_count = cupsGetDests2(CUPS_HTTP_DEFAULT, &m_dests); }
    ~Dests() { cupsFreeDests(m_count, m_dests); }
    Dests(const Dests&) = delete;
    Dests& operator=(const Dests&) = delete;

    int count() const { return m_count; }
    cups_dest_t* data() const { return m_dests; }

private:
    cups_dest_t* m_dests = nullptr;
    int m_count = 0;
};

// An option the destination lacks reads as an empty string, which the fallback in entryOf relies
// on.
QString option(const cups_dest_t& dest, const char* name)
{
    return QString::fromUtf8(cupsGetOption(name, dest.num_options, dest.options));
}

PrinterEntry entryOf(const cups_dest_t& dest)
{
    PrinterEntry entry;
    entry.deviceName = QString::fromUtf8(dest.name);
    // Gives the "printer/instance" form that nameAndInstance takes apart again.
    if (dest.instance)
        entry.deviceName += QLatin1Char('/') + QString::fromUtf8(dest.instance);
    QString uri = option(dest, "device-uri");
    if (uri.isEmpty())
        uri = option(dest, "printer-uri-supported");
    entry.port = printerUriWithoutUserInfo(uri);
    entry.driverName = option(dest, "printer-make-and-model");
    entry.isDefault = dest.is_default != 0;
    return entry;
}

// A device name "printer/instance" split in two; the instance is empty when there is none.
std::pair<QByteArray, QByteArray> nameAndInstance(const QString& deviceName)
{
    const QByteArray full = deviceName.toUtf8();
    const qsizetype slash = full.indexOf('/');
    return {slash < 0 ? full : full.left(slash), slash < 0 ? QByteArray() : full.mid(slash + 1)};
}

class CupsPrinters : public PrinterBackend
{
public:
    std::vector<PrinterEntry> printers() override
    {
        Dests dests;
        std::vector<PrinterEntry> result;
        for (int i = 0; i < dests.count(); ++i)
            result.push_back(entryOf(dests.data()[i]));
        return result;
    }

    std::optional<PrinterEntry> defaultPrinter() override
    {
        Dests dests;
        // With a null name, cupsGetDest picks the destination marked as default in the list just
        // fetched.
        const cups_dest_t* dest = cupsGetDest(nullptr, nullptr, dests.count(), dests.data());
        if (!dest)
            return std::nullopt;
        return entryOf(*dest);
    }

    Result setDefault(const QString& deviceName) override
    {
        const auto [name, instance] = nameAndInstance(deviceName);
        // This confirms the printer exists before the user's list is touched; an unknown name
        // yields AccessFailed with CUPS's last error.
        cups_dest_t* named =
            cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), instance.isEmpty() ? nullptr : instance.constData());
        if (!named)
            return {Status::AccessFailed, int(cupsLastError())};
        cupsFreeDests(1, named);

        // The user's own default (lpoptions); a system-wide default needs administrator rights.
        Dests dests;
        bool found = false;
        for (int i = 0; i < dests.count(); ++i) {
            cups_dest_t& dest = dests.data()[i];
            // "lab/duplex" matches only name "lab" with instance "duplex"; plain "lab" matches
            // only the entry that has no instance.
            const bool match = name == dest.name && (instance.isEmpty() ? !dest.instance : instance == dest.instance);
            // Every entry that does not match has its default mark cleared.
            dest.is_default = match ? 1 : 0;
            found = found || match;
        }
        // cupsSetDests2 saves the whole list as the user's settings and returns 0 on success.
        if (!found || cupsSetDests2(CUPS_HTTP_DEFAULT, dests.count(), dests.data()) != 0)
            return {Status::SetFailed, int(cupsLastError())};
        return {};
    }

    Result printFile(const QString& deviceName, const QString& path, const QString& title,
                     const std::vector<std::pair<QString, QString>>& options) override
    {
        cups_option_t* list = nullptr;
        int count = 0;
        for (const auto& [name, value] : options)
            count = cupsAddOption(name.toUtf8().constData(), value.toUtf8().constData(), count, &list);
        const QByteArray name = nameAndInstance(deviceName).first;
        // The path goes in the file-system encoding; cupsPrintFile2 returns the job id, or 0 on
        // failure.
        const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, name.constData(), QFile::encodeName(path).constData(),
                                       title.toUtf8().constData(), count, list);
        // The options are freed before the job result is checked, so they are not leaked on
        // failure.
        cupsFreeOptions(count, list);
        if (job == 0)
            return {Status::AccessFailed, int(cupsLastError())};
        return {};
    }
};

} // namespace

std::unique_ptr<PrinterBackend> PrinterBackend::system()
{
    return std::make_unique<CupsPrinters>();
}
