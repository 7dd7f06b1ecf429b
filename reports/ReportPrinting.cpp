#include "ReportPrinting.h"

#include "AppError.h"
#include "Clock.h"
#include "Helpers.h"
#include "ReportLayout.h"
#include "frmSelectPrinter.h"

#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>

namespace {
// The printer or file could not be opened for writing.
constexpr int kPrintFailed = 482;
} // namespace

ReportPrinting::ReportPrinting(std::unique_ptr<PrinterBackend> backend) : m_backend(std::move(backend)) {}

ReportPrinting::~ReportPrinting()
{
    delete m_select.data();
}

QPrinter& ReportPrinting::printer()
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_printer;
}

frmSelectPrinter& ReportPrinting::selectPrinter()
{
    if (!m_select)
        m_select = new frmSelectPrinter(*m_backend, printer());
    return *m_select;
}

void ReportPrinting::printerSetup(ReportObject& report, QWidget* owner)
{
    frmSelectPrinter& dialog = selectPrinter();
    Ui::current().showModal(dialog, owner);
    // The dialog outlives the report window that showed it.
    if (m_select && m_select->parentWidget())
        m_select->setParent(nullptr, m_select->windowFlags());
    report.SelectPrinter(dialog.DriverName, dialog.PrinterName, dialog.PrinterPort);
}

bool ReportPrinting::print(const ReportObject& report, QWidget* owner)
{
    QPrinter& target = printer();
    if (!report.printerName().isEmpty() && target.outputFormat() == QPrinter::NativeFormat)
        target.setPrinterName(report.printerName());
    Ui::PrintChoice choice;
    choice.disableSelection = true; // a report has no selection to print
    if (!ShowPrinter(target, choice, owner))
        return false;
    const int from = choice.printRange == 1 ? choice.fromPage : 0;
    const int to = choice.printRange == 1 ? choice.toPage : 0;
    if (ReportLayout::print(report, target, Clock::now(), from, to) == 0)
        throw AppError(kPrintFailed,
                       QStringLiteral("The report could not be printed on %1.")
                           .arg(target.outputFileName().isEmpty() ? target.printerName() : target.outputFileName()));
    return true;
}

void ReportPrinting::savePdf(const ReportObject& report, const QString& path, const QDateTime& printed)
{
    // An existing file is replaced only by a complete new one.
    QSaveFile file(path);
    bool written = file.open(QIODevice::WriteOnly);
    if (written) {
        QPdfWriter writer(&file);
        writer.setPageLayout(ReportLayout::defaultPageLayout(report.definition()));
        writer.setTitle(report.definition().title);
        written = ReportLayout::print(report, writer, printed) > 0;
    }
    if (!written || !file.commit())
        throw AppError(kPrintFailed, QStringLiteral("The report could not be written to %1.").arg(path));
}
