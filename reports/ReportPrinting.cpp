#include "ReportPrinting.h"

#include "AppError.h"
#include "AppPaths.h"
#include "Clock.h"
#include "FileNames.h"
#include "FileReplace.h"
#include "Helpers.h"
#include "ReportLayout.h"
#include "ReportObject.h"
#include "ReportPreview.h"
#include "ReportWait.h"
#include "frmSelectPrinter.h"

#include <QDir>
#include <QPdfWriter>
#include <QPrintEngine>
#include <QPrinter>
#include <QTemporaryFile>
#include <optional>

namespace {
// The printer or file could not be opened for writing.
constexpr int kPrintFailed = 482;
const QString spoolPrefix = QStringLiteral("print-");
// Half an inch: room for holding and punching the sheet, beyond what the printer cannot reach.
constexpr double kLeastMargin = 36;
// The print engine's property that holds the options the system print dialog chose, name and value in turn.
constexpr auto kSystemOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);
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

QPageLayout ReportPrinting::screenPage(const ReportObject& report)
{
    QPageLayout page = pageLayout(report);
    page.setOrientation(report.definition().landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    const QMarginsF margins = page.margins();
    page.setMargins(QMarginsF(std::max(margins.left(), kLeastMargin), std::max(margins.top(), kLeastMargin),
                              std::max(margins.right(), kLeastMargin), std::max(margins.bottom(), kLeastMargin)));
    printer().setPageLayout(page);
    return pageLayout(report);
}

void ReportPrinting::show(const ReportObject& report, ReportPreview& viewer, const std::function<bool()>& stop)
{
    show(report, viewer, stop, Clock::now());
}

void ReportPrinting::show(const ReportObject& report, ReportPreview& viewer, const std::function<bool()>& stop,
                          const QDateTime& printed)
{
    auto layout = std::make_unique<ReportLayout>(report, screenPage(report), printed, stop);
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
    const ReportPreview::CountingPause pause(viewer);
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
    const ReportPreview::CountingPause pause(viewer);
    ReportWait wait(owner);
    const std::function<bool()> stop = wait.stopCheck();
    wait.run(
        [&] {
            // Other paper or orientation chosen in the dialog: the viewer shows the pages that now print.
            follow(report, viewer, stop);
            painted = printWhole(*viewer.finishLayout(stop), report.definition().title, target, from, to, stop);
        },
        [&](const AppError& error) { failure = error; });
    if (failure)
        throw *failure;
    if (painted == 0)
        throw AppError(kPrintFailed, QStringLiteral("The report could not be printed on %1.")
                                         .arg(target.outputFormat() == QPrinter::PdfFormat ? target.outputFileName()
                                                                                           : target.printerName()));
    return painted > 0;
}

int ReportPrinting::printWhole(ReportLayout& layout, const QString& title, QPrinter& target, int from, int to,
                               const std::function<bool()>& stop)
{
    if (target.outputFormat() == QPrinter::PdfFormat) {
        // Written beside its name, which it takes once the last page is painted; a run that is
        // stopped or fails leaves the file there was, and a link at the name is replaced, never
        // written through.
        int painted = 0;
        const bool written = files::writeAtomically(target.outputFileName(), [&](QIODevice& out) {
            painted = writePdf(layout, out, title, target.resolution(), Clock::now(), from, to, stop);
            return painted > 0;
        });
        return written ? painted : 0;
    }
    // A printer gets the run only whole: spooled first, then handed over as one job. The spool is in
    // the data folder, where the next start removes one that a killed console left.
    QTemporaryFile spool(files::joinPath(paths::dataFolder(), spoolPrefix + QStringLiteral("XXXXXX.pdf")));
    if (!spool.open())
        return 0;
    const int painted = writePdf(layout, spool, title, target.resolution(), Clock::now(), from, to, stop);
    if (painted == 0 || !spool.flush())
        return 0;
    std::vector<std::pair<QString, QString>> options = {
        {QStringLiteral("copies"), QString::number(target.copyCount())}};
    if (target.copyCount() > 1)
        options.emplace_back(QStringLiteral("collate"),
                             target.collateCopies() ? QStringLiteral("true") : QStringLiteral("false"));
    if (target.duplex() == QPrinter::DuplexLongSide)
        options.emplace_back(QStringLiteral("sides"), QStringLiteral("two-sided-long-edge"));
    else if (target.duplex() == QPrinter::DuplexShortSide)
        options.emplace_back(QStringLiteral("sides"), QStringLiteral("two-sided-short-edge"));
    // What the system print dialog set besides (tray, quality ...), as name and value pairs.
    const QStringList more = target.printEngine()->property(kSystemOptions).toStringList();
    for (qsizetype i = 0; i + 1 < more.size(); i += 2)
        options.emplace_back(more[i], more[i + 1]);
    if (m_backend->printFile(target.printerName(), spool.fileName(), title, options).status !=
        PrinterBackend::Status::Done)
        return 0;
    return painted;
}

int ReportPrinting::writePdf(ReportLayout& layout, QIODevice& out, const QString& title, int resolution,
                             const QDateTime& printed, int from, int to, const std::function<bool()>& stop)
{
    QPdfWriter writer(&out);
    writer.setPageLayout(layout.pageLayout());
    if (resolution > 0)
        writer.setResolution(resolution);
    writer.setTitle(title);
    return layout.print(writer, printed, from, to, stop);
}

void ReportPrinting::savePdf(const ReportObject& report, const QString& path, const QDateTime& printed)
{
    // An existing file is replaced only by a complete new one, and a link at the name is replaced.
    ReportLayout layout(report, ReportLayout::defaultPageLayout(report.definition()), printed);
    if (!files::writeAtomically(
            path, [&](QIODevice& out) { return writePdf(layout, out, report.definition().title, 0, printed) > 0; }))
        throw AppError(kPrintFailed, QStringLiteral("The report could not be written to %1.").arg(path));
}

void ReportPrinting::removeStaleSpools(const QString& dataFolder)
{
    const QStringList stale =
        QDir(dataFolder)
            .entryList({spoolPrefix + QStringLiteral("??????.pdf")}, QDir::Files | QDir::System | QDir::CaseSensitive);
    for (const QString& name : stale)
        files::removeFile(files::joinPath(dataFolder, name));
}
