#pragma once

#include "Printers.h"

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <memory>

class QPrinter;
class QWidget;
class ReportObject;
class frmSelectPrinter;

// What the report windows share for printing: the printer object that "Setup" adjusts (copies,
// orientation, paper, quality), the printer selection dialog, loaded once and then only hidden, and
// printing a report through the print dialog.
class ReportPrinting
{
public:
    explicit ReportPrinting(std::unique_ptr<PrinterBackend> backend = PrinterBackend::system());
    ~ReportPrinting();
    ReportPrinting(const ReportPrinting&) = delete;
    ReportPrinting& operator=(const ReportPrinting&) = delete;

    QPrinter& printer();
    frmSelectPrinter& selectPrinter();
    // "Printer Setup": the selection dialog, modal; its three strings then go to the report, after OK
    // and after Cancel alike.
    void printerSetup(ReportObject& report, QWidget* owner);
    // "Print": the print dialog, then the report on the chosen printer. False when cancelled.
    // Throws AppError when the printer could not be started.
    bool print(const ReportObject& report, QWidget* owner);
    // The report as a PDF file, laid out for A4; throws AppError when the file cannot be written.
    static void savePdf(const ReportObject& report, const QString& path, const QDateTime& printed);

private:
    std::unique_ptr<PrinterBackend> m_backend;
    std::unique_ptr<QPrinter> m_printer;
    QPointer<frmSelectPrinter> m_select;
};
