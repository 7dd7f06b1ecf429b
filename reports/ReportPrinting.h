#pragma once

#include "Printers.h"

#include <QDateTime>
#include <QPageLayout>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QIODevice;
class QPrinter;
class ReportLayout;
class QWidget;
class ReportObject;
class ReportPreview;
class frmSelectPrinter;

// What the report windows share for printing: the printer object that "Setup" adjusts (copies,
// orientation, paper, quality), the printer selection dialog, loaded once and then only hidden, and
// printing a report through the print dialog. A report is laid out once, for the printer chosen for
// it, and the preview shows the pages that print; a dialog that changes the paper lays it out anew.
class ReportPrinting
{
public:
    explicit ReportPrinting(std::unique_ptr<PrinterBackend> backend = PrinterBackend::system());
    ~ReportPrinting();
    ReportPrinting(const ReportPrinting&) = delete;
    ReportPrinting& operator=(const ReportPrinting&) = delete;

    QPrinter& printer();
    frmSelectPrinter& selectPrinter();
    // Lays a report out and shows its first page in the viewer, which lays out the rest by and by: on the
    // paper of the printer chosen for it, in the report's orientation, with the printer's margins but at
    // least half an inch. `stop` is asked while the report is laid out up to its first page (see
    // ReportLayout); throws AppError.
    void show(const ReportObject& report, ReportPreview& viewer, const std::function<bool()>& stop = {});
    // The same, stamped with the given time of printing.
    void show(const ReportObject& report, ReportPreview& viewer, const std::function<bool()>& stop,
              const QDateTime& printed);
    // The page a report is shown on (as show() lays it out), the printer set to it.
    QPageLayout screenPage(const ReportObject& report);
    // "Printer Setup": the selection dialog, modal; its three strings then go to the report, after OK
    // and after Cancel alike. Laying the report out anew for other paper waits as the report's
    // preparing does, and can be stopped alike.
    void printerSetup(ReportObject& report, ReportPreview& viewer, QWidget* owner);
    // "Print": the print dialog, then the viewer's pages on the chosen printer, laid out and printed
    // under the same wait. False when cancelled or stopped. Throws AppError when the printer could not
    // be started.
    bool print(const ReportObject& report, ReportPreview& viewer, QWidget* owner);
    // The report as a PDF file, laid out for A4; throws AppError when the file cannot be written.
    static void savePdf(const ReportObject& report, const QString& path, const QDateTime& printed);
    // Removes the spooled print runs that a console killed while printing left in `dataFolder`.
    static void removeStaleSpools(const QString& dataFolder);

private:
    // The printer object, set to the printer chosen for the report and to the page the viewer shows.
    QPrinter& printerFor(const ReportObject& report, const ReportPreview* viewer = nullptr);
    // The page of the printer chosen for the report, as the dialogs left it.
    QPageLayout pageLayout(const ReportObject& report);
    // Whether the viewer's pages are those of the report's page layout now.
    bool showsItsPages(const ReportObject& report, const ReportPreview& viewer);
    // Lays the report out anew when they are not.
    void follow(const ReportObject& report, ReportPreview& viewer, const std::function<bool()>& stop);
    // Prints the pages (all, or from .. to) whole or not at all: a PDF file takes its name only once
    // complete, a printer gets one job once every page is painted. The pages printed; 0 when the file or
    // the printer did not take them. Throws AppError when stopped.
    int printWhole(ReportLayout& layout, const QString& title, QPrinter& target, int from, int to,
                   const std::function<bool()>& stop);
    // Paints the pages into a PDF written on `out` (at the given resolution, 0: the writer's own); the
    // number of pages painted.
    static int writePdf(ReportLayout& layout, QIODevice& out, const QString& title, int resolution,
                        const QDateTime& printed, int from = 0, int to = 0, const std::function<bool()>& stop = {});

    std::unique_ptr<PrinterBackend> m_backend;
    std::unique_ptr<QPrinter> m_printer;
    QPointer<frmSelectPrinter> m_select;
};
