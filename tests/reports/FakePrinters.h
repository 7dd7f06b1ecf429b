#pragma once

#include "Printers.h"

#include <QFile>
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

    Result printFile(const QString& deviceName, const QString& path, const QString& title,
                     const std::vector<std::pair<QString, QString>>& options) override
    {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        jobs.push_back({deviceName, title, file.readAll(), options});
        return {};
    }

    // A job handed to a printer: the printer, its title, the whole file and the options.
    struct Job
    {
        QString printer;
        QString title;
        QByteArray file;
        std::vector<std::pair<QString, QString>> options;
    };

    std::vector<PrinterEntry> list;
    std::vector<Job> jobs;
    QStringList defaults;
    Result result;
    int listed = 0;
};
