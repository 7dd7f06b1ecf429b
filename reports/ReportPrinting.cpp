#include "ReportPrinting.h"

#include "AppError.h"
#include "Clock.h"
#include "Helpers.h"
#include "ReportLayout.h"
#include "ReportObject.h"
#include "ReportPreview.h"
#include "ReportWait.h"
#include "frmSelectPrinter.h"

#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <optional>

namespace {
// The printer or file could not be opened for writing.
constexpr int kPrintFailed = 482;
// Half an inch: room for holding and punching the sheet, beyond what the printer cannot reach.
constexpr double kLeastMargin = 36;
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

QPrinter& ReportPrinting::printerFor(const ReportObject& report, const ReportPreview* viewer)
{
    QPrinter& target = printer();
    if (!report.printerName().isEmpty() && target.outputFormat() == QPrinter::NativeFormat &&
        target.printerName() != report.printerName())
        target.setPrinterName(report.printerName());
    // Another report window may have turned the printer meanwhile.
    if (viewer && viewer->reportLayout())
        target.setPageLayout(viewer->reportLayout()->pageLayout());
    return target;
}

QPageLayout ReportPrinting::pageLayout(const ReportObject& report)
{
    QPageLayout page = printerFor(report).pageLayout();
    page.setUnits(QPageLayout::Point);
    return page;
}

void ReportPrinting::show(const ReportObject& report, ReportPreview& viewer, const std::function<bool()>& stop)
{
    QPageLayout page = pageLayout(report);
    page.setOrientation(report.definition().landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    const QMarginsF margins = page.margins();
    page.setMargins(QMarginsF(std::max(margins.left(), kLeastMargin), std::max(margins.top(), kLeastMargin),
                              std::max(margins.right(), kLeastMargin), std::max(margins.bottom(), kLeastMargin)));
    printer().setPageLayout(page);
    auto layout = std::make_unique<ReportLayout>(report, pageLayout(report), Clock::now(), stop);
    layout->layOut(1, stop);
    viewer.setReportLayout(std::move(layout));
}

bool ReportPrinting::showsItsPages(const ReportObject& report, const ReportPreview& viewer)
{
    return viewer.reportLayout() && viewer.reportLayout()->pageLayout() == pageLayout(report);
}

void ReportPrinting::follow(const ReportObject& report, ReportPreview& viewer, const std::function<bool()>& stop)
{
    if (showsItsPages(report, viewer))
        return;
    auto layout = std::make_unique<ReportLayout>(report, pageLayout(report), Clock::now(), stop);
    layout->layOut(1, stop);
    viewer.setReportLayout(std::move(layout));
}

void ReportPrinting::printerSetup(ReportObject& report, ReportPreview& viewer, QWidget* owner)
{
    printerFor(report, &viewer);
    frmSelectPrinter& dialog = selectPrinter();
    Ui::current().showModal(dialog, owner);
    // The dialog outlives the report window that showed it.
    if (m_select && m_select->parentWidget())
        m_select->setParent(nullptr, m_select->windowFlags());
    report.SelectPrinter(dialog.DriverName, dialog.PrinterName, dialog.PrinterPort);
    if (showsItsPages(report, viewer))
        return;
    ReportWait wait(owner);
    wait.run([&] { follow(report, viewer, wait.stopCheck()); },
             [](const AppError& error) { Ui::current().errorBox(error); });
}

bool ReportPrinting::print(const ReportObject& report, ReportPreview& viewer, QWidget* owner)
{
    QPrinter& target = printerFor(report, &viewer);
    Ui::PrintChoice choice;
    choice.disableSelection = true; // a report has no selection to print
    if (!ShowPrinter(target, choice, owner))
        return false;
    const int from = choice.printRange == 1 ? choice.fromPage : 0;
    const int to = choice.printRange == 1 ? choice.toPage : 0;
    int painted = -1;
    std::optional<AppError> failure;
    ReportWait wait(owner);
    // A print run that is stopped is aborted while its painter is still on it, where the printer can:
    // then not even the pages painted so far reach it.
    const auto stop = [&] {
        if (!wait.keepUp())
            return false;
        target.abort();
        return true;
    };
    wait.run(
        [&] {
            // Other paper or orientation chosen in the dialog: the viewer shows the pages that now print.
            follow(report, viewer, stop);
            painted = viewer.finishLayout(stop)->print(target, Clock::now(), from, to, stop);
        },
        [&](const AppError& error) { failure = error; });
    if (failure)
        throw *failure;
    if (painted == 0)
        throw AppError(kPrintFailed,
                       QStringLiteral("The report could not be printed on %1.")
                           .arg(target.outputFileName().isEmpty() ? target.printerName() : target.outputFileName()));
    return painted > 0;
}

void ReportPrinting::savePdf(const ReportObject& report, const QString& path, const QDateTime& printed)
{
    // An existing file is replaced only by a complete new one.
    QSaveFile file(path);
    bool written = file.open(QIODevice::WriteOnly);
    if (written) {
        QPdfWriter writer(&file);
        ReportLayout layout(report, ReportLayout::defaultPageLayout(report.definition()), printed);
        writer.setPageLayout(layout.pageLayout());
        writer.setTitle(report.definition().title);
        written = layout.print(writer, printed) > 0;
    }
    if (!written || !file.commit())
        throw AppError(kPrintFailed, QStringLiteral("The report could not be written to %1.").arg(path));
}
