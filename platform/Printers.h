#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// One installed printer as the printer selection lists it.
struct PrinterEntry
{
    QString deviceName;
    QString port;       // where it prints: the device address, without user name or password
    QString driverName; // make and model
    bool isDefault = false;
};

// The system's printers: the list, the default printer and making one the default.
class PrinterBackend
{
public:
    enum class Status { Done, AccessFailed, SetFailed };
    struct Result
    {
        Status status = Status::Done;
        int errorCode = 0; // the system's code of the failed call
    };

    virtual ~PrinterBackend() = default;
    // Installed printers in the system's order.
    virtual std::vector<PrinterEntry> printers() = 0;
    // The default printer; none when no printer is installed.
    virtual std::optional<PrinterEntry> defaultPrinter() = 0;
    virtual Result setDefault(const QString& deviceName) = 0;
    // Hands a whole print file (PDF) to a printer as one job, with options by their system names
    // ("copies", "sides" ...); AccessFailed when the printer does not take it.
    virtual Result printFile(const QString& deviceName, const QString& path, const QString& title,
                             const std::vector<std::pair<QString, QString>>& options) = 0;

    // The backend of this machine (CUPS).
    static std::unique_ptr<PrinterBackend> system();
};

// A device address fit to show: any "user:password@" part is removed.
QString printerUriWithoutUserInfo(const QString& uri);
