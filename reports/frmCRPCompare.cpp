/*
 * Shows the component comparison report and offers Fix Changes, which makes each listed computer's
 * current information file its new original. prepare builds the report from ComparisonReport's
 * definition and rows, keeps only mismatches when ConfID is nonzero, and greys Fix when no import
 * folder is set. The fix takes the computers from the report being shown and works in the import
 * folder. It collects skipped and failed names and reports them in one message box, closing the
 * window only when nothing failed.
 */
#include "frmCRPCompare.h"

#include "AppError.h"
#include "BusyCursor.h"
#include "ComparisonReport.h"
#include "ConsoleSettings.h"
#include "FileNames.h"
#include "FileReplace.h"
#include "FolderIndex.h"
#include "ReportObject.h"
#include "Ui.h"

#include <QAction>

frmCRPCompare::frmCRPCompare(DatabaseConnection& connection, const ConsoleSettings& settings, ReportPrinting& printing,
                             QWidget* owner)
    : ReportWindow(connection, printing, owner, QStringLiteral("frmCRPCompare"),
                   QStringLiteral("Component Comparison Report"), QStringLiteral("File")),
      m_settings(settings)
{
    // Added before the common commands, so it heads the File menu; kept in m_fix so prepare can
    // grey it.
    m_fix = addCommand("mnuFixEm", QStringLiteral("&Fix Changes"), [this] { mnuFixEm_Click(); });
    addCommonCommands();
}

std::unique_ptr<ReportObject> frmCRPCompare::prepare(DatabaseConnection& connection)
{
    // With no import folder there is nowhere to fix files; nothing in this file enables it again.
    if (m_settings.text(Setting::ImportDir).isEmpty())
        m_fix->setEnabled(false);
    auto report = std::make_unique<ReportObject>(ComparisonReport::definition());
    report->setData(ComparisonReport::rows(connection));
    // ConfID 0 keeps every row; ConfID 1, say, shows only rows that pass the mismatch filter.
    if (ConfID != 0)
        report->setRecordFilter(ComparisonReport::mismatchFilter());
    report->setFormatHook(&ComparisonReport::formatLine);
    return report;
}

void frmCRPCompare::mnuFixEm_Click()
{
    if (!m_report)
        return;
    QStringList skipped, failed;
    {
        // The busy cursor covers only the file work and is gone before any message box shows.
        BusyCursor busy;
        // The folder is listed once for the whole loop, and each computer's files are looked up in
        // that listing.
        const files::FolderIndex folder(m_settings.text(Setting::ImportDir));
        for (const QString& name : ComparisonReport::computersToFix(*m_report)) {
            const QString shown = files::shownName(name);
            // A name from the database becomes a file name only inside the import folder.
            if (!files::isSafeFileStem(name)) {
                skipped << shown + QStringLiteral(": the name cannot be a file name");
                continue;
            }
            // For a computer named PC1, PC1.inf is the current file and PC1.org the original it is
            // copied over.
            const files::FileEntry* current = folder.find(name + QStringLiteral(".inf"));
            if (!current) {
                skipped << shown + QStringLiteral(": no current information file (%1.inf)").arg(shown);
                continue;
            }
            QString error;
            const QString original = name + QStringLiteral(".org");
            // A failure does not stop the loop: the remaining computers are still tried.
            if (!files::replaceCaseVariantsWithCopy(folder.pathOf(*current), folder, original, &error))
                failed << error; // names the file that failed, the ".inf" or the ".org"
        }
    }
    // Each list shows as many names as a box holds; copying the box takes every one.
    const auto note = [&](bool whole) {
        const QString sep(QLatin1Char('\n'));
        // With no skipped names this is empty, so a clean success shows only the done text.
        const QString notReplaced = skipped.isEmpty() ? QString()
                                                      : QStringLiteral("\n\nNot replaced:\n\n") +
                                                            (whole ? skipped.join(sep) : Ui::shownNames(skipped, sep));
        if (failed.isEmpty())
            return notReplaced;
        return QStringLiteral("These original files could not be replaced:\n\n") +
               (whole ? failed.join(sep) : Ui::shownNames(failed, sep)) + notReplaced;
    };
    Ui& ui = Ui::current();
    // Any failure returns before close, so the window stays open.
    if (!failed.isEmpty()) {
        // A file that cannot be copied is a path/file access error, titled as every error of the window.
        ui.msgBox(note(false), Ui::Critical, QStringLiteral("Error #") + QString::number(ErrorNumber::PathFileAccess),
                  note(true));
        return;
    }
    const QString done =
        QStringLiteral("Original files was reset successfully! You have to re-import from the file menu.");
    ui.msgBox(done + note(false), Ui::Question, QStringLiteral("Fixed successfully"), done + note(true));
    // Skipped names alone still count as success, and the window closes.
    close();
}
