#include "frmCRPCompare.h"

#include "BusyCursor.h"
#include "ComparisonReport.h"
#include "Files.h"
#include "ReportObject.h"
#include "Settings.h"
#include "Ui.h"

#include <QAction>

frmCRPCompare::frmCRPCompare(Database& connection, ReportPrinting& printing, QWidget* owner)
    : ReportWindow(connection, printing, owner, QStringLiteral("frmCRPCompare"),
                   QStringLiteral("Component Comparison Report"), QStringLiteral("File"))
{
    m_fix = addCommand("mnuFixEm", QStringLiteral("&Fix Changes"), [this] { mnuFixEm_Click(); });
    addCommonCommands();
}

std::unique_ptr<ReportObject> frmCRPCompare::prepare(Database& connection)
{
    if (ImportDir.isEmpty())
        m_fix->setEnabled(false);
    auto report = std::make_unique<ReportObject>(ComparisonReport::definition());
    report->setData(ComparisonReport::rows(connection));
    if (ConfID != 0)
        report->setRecordFilter(ComparisonReport::mismatchFilter());
    report->setFormatHook(&ComparisonReport::formatLine);
    return report;
}

void frmCRPCompare::mnuFixEm_Click()
{
    if (!m_report)
        return;
    Ui& ui = Ui::current();
    const QStringList computers = ComparisonReport::computersToFix(*m_report);
    // Original files are replaced only after the administrator agreed.
    if (!computers.isEmpty() &&
        ui.msgBox(QStringLiteral("Replace the original configuration files of %1 computer(s) with their current "
                                 "information files?")
                      .arg(computers.size()),
                  Ui::YesNo + Ui::Critical + Ui::DefaultButton2, QStringLiteral("Fix Changes")) != Ui::Yes)
        return;
    QStringList failed;
    {
        BusyCursor busy;
        const files::FolderIndex folder(ImportDir);
        for (const QString& name : computers) {
            // A name from the database becomes a file name only inside the import folder.
            if (!files::isSafeFileStem(name))
                continue;
            const files::FileEntry* current = folder.find(name + QStringLiteral(".inf"));
            if (!current)
                continue;
            QString error;
            const QString original = name + QStringLiteral(".org");
            if (!files::replaceCaseVariantsWithCopy(folder.pathOf(*current), folder, original, &error))
                failed << error; // names the file that failed, the ".inf" or the ".org"
        }
    }
    if (!failed.isEmpty()) {
        ui.msgBox(QStringLiteral("These original files could not be replaced:\n") + failed.join(QLatin1Char('\n')),
                  Ui::Critical, QStringLiteral("Fix Changes"));
        return;
    }
    ui.msgBox(QStringLiteral("Original files was reset successfully! You have to re-import from the file menu."),
              Ui::Question, QStringLiteral("Fixed successfully"));
    close();
}
