#pragma once

#include "Printers.h"

#include <QStringList>

// Printers of a test: a scripted list and default, recording every change of the default.
class FakePrinters : public PrinterBackend
{
public:
    std::vector<PrinterEntry> printers() override
    {
        ++listed;
        return list;
    }
    std::optional<PrinterEntry> defaultPrinter() override
    {
        for (const PrinterEntry& p : list)
            if (p.isDefault)
                return p;
        return std::nullopt;
    }
    Result setDefault(const QString& deviceName) override
    {
        defaults << deviceName;
        if (result.status == Status::Done)
            for (PrinterEntry& p : list)
                p.isDefault = p.deviceName == deviceName;
        return result;
    }

    std::vector<PrinterEntry> list;
    QStringList defaults;
    Result result;
    int listed = 0;
};
