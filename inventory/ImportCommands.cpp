/*
 * Runs the main window's imports. Each command resets the progress bar and builds a fresh
 * cQelImport engine on the session's connection, with handlers that update the status text and
 * repaint. The engine then runs on the saved import folder, or the command falls back to the
 * import dialog. After the dialog closes, or after an import that succeeds, the session is told to
 * open at its next activation and Form_Activate is called, which reloads what the window shows. An
 * AppError thrown inside a command is shown in an error box instead of leaving the handler.
 */
#include "ImportCommands.h"

#include "AppError.h"
#include "BusyCursor.h"
#include "ConsoleSettings.h"
#include "DbSession.h"
#include "FolderIndex.h"
#include "ListView.h"
#include "ProgressDisplay.h"
#include "Ui.h"
#include "cQelImport.h"
#include "frmImport.h"

namespace {
const QString importSuccessful = QStringLiteral("Import Successful.");

void reportFailedImport()
{
    Ui::current().msgBox(QStringLiteral("Failed to Import INF Files"), Ui::Critical, QStringLiteral("Import"));
}

void reportError(const AppError& error)
{
    Ui::current().errorBox(error, QStringLiteral("Error#"));
}
} // namespace

ImportCommands::ImportCommands(DbSession& session, ConsoleSettings& settings, ProgressDisplay& progress, ListView& list,
                               QWidget* owner)
    : m_session(session), m_settings(settings), m_progress(progress), m_list(list), m_owner(owner)
{
}

ImportCommands::~ImportCommands() = default;

ImportTimeFrame ImportCommands::configuredFrame(const ConsoleSettings& settings)
{
    return {settings.int16(Setting::ImportTime), settings.int16(Setting::ImportTimeNum)};
}

cQelImport& ImportCommands::newImport(const ImportTimeFrame& frame)
{
    // Assigning here destroys the engine before it, and the lambdas' context object is the engine
    // itself, so their connections end with it.
    cImport = std::make_unique<cQelImport>(m_session.connection(), frame);
    QObject::connect(cImport.get(), &cQelImport::DoneSoFarUsers, cImport.get(),
                     [this](const QString& name, double percent) { cImport_DoneSoFarUsers(name, percent); });
    // The per-file signal only repaints; the status text and the bar are left to DoneSoFarUsers.
    QObject::connect(cImport.get(), &cQelImport::DoneSoFarUser, cImport.get(), [this] { m_repainter.keepUp(); });
    return *cImport;
}

void ImportCommands::importSucceeded()
{
    m_progress.setStatusText(importSuccessful);
    m_progress.setProgressValue(0);
    m_session.openAtNextActivation();
    m_session.Form_Activate();
}

void ImportCommands::mnuImport_Click()
{
    showImportDialog(configuredFrame(m_settings));
}

void ImportCommands::showImportDialog(const ImportTimeFrame& frame)
{
    {
        frmImport dialog(m_session.connection(), m_settings, frame, m_session.programDir(), m_owner);
        Ui::current().showModal(dialog, m_owner);
    }
    // Also after Cancel or a failed import: what was imported before a failure is shown.
    m_session.openAtNextActivation();
    m_session.Form_Activate();
}

void ImportCommands::mnuQuickImport_Click()
{
    // The floor holds for this run only, and for the dialog that Quick Import may fall back to, which
    // shows and uses it too; the configured frame stays as it is.
    ImportTimeFrame frame = configuredFrame(m_settings);
    if (frame.seconds() < QuickImportFloor)
        frame = {1, 30};
    QuickImport(frame);
}

void ImportCommands::QuickImport(const ImportTimeFrame& frame)
{
    try {
        m_progress.setProgressValue(0);
        m_progress.setProgressMaximum(100);
        const QString folder = m_settings.storedText(Setting::ImportDir);
        cQelImport& engine = newImport(frame);
        // With no saved folder the dialog takes over, with the same frame, so a floor raised by
        // Quick Import carries into it.
        if (folder.isEmpty()) {
            showImportDialog(frame);
            return;
        }
        const files::FolderIndex index(folder);
        // A folder with neither .inf nor .org files sends the user to the dialog after the
        // message.
        if (index.withSuffix(QStringLiteral(".inf")).empty() && index.withSuffix(QStringLiteral(".org")).empty()) {
            Ui::current().msgBox(QStringLiteral("There's no files to import in the import directory. Please select "
                                                "the Vand\\Inf directory on the server to continue."),
                                 Ui::Information, QStringLiteral("No INF Files"));
            showImportDialog(frame);
            return;
        }
        BusyCursor busy;
        bool cancelMoreMsg = false;
        const bool imported = engine.ImportInfData(folder, QString(), cancelMoreMsg);
        // The busy cursor ends before the skipped files and any failure are reported.
        busy.release();
        // Files the run passed over are named once, after it.
        cQelImport::ReportSkippedFiles(engine.skippedFiles());
        if (!imported) {
            reportFailedImport();
            return;
        }
        importSucceeded();
    } catch (const AppError& error) {
        reportError(error);
    }
}

void ImportCommands::mnuPopRImport_Click()
{
    try {
        m_progress.setProgressValue(0);
        m_progress.setProgressMaximum(100);
        const QString folder = m_settings.storedText(Setting::ImportDir);
        cQelImport& engine = newImport(configuredFrame(m_settings));
        if (folder.isEmpty()) {
            mnuImport_Click();
            return;
        }
        BusyCursor busy;
        // With no rows selected the whole folder is imported; otherwise only the computers named
        // in the selected rows are.
        const std::vector<int> selected = m_list.selectedRows();
        bool cancelMoreMsg = false;
        if (selected.empty()) {
            const bool imported = engine.ImportInfData(folder, QString(), cancelMoreMsg);
            busy.release();
            cQelImport::ReportSkippedFiles(engine.skippedFiles());
            if (!imported) {
                reportFailedImport();
                return;
            }
        } else {
            std::vector<cQelImport::SkippedFile> skipped;
            // The rows of one computer stand together in the multi-row views: import it once.
            QString previous;
            for (int row : selected) {
                const QString name = m_list.text(row);
                // Only a name equal to the row just before is skipped, so a computer whose
                // selected rows are not adjacent is imported again.
                if (name == previous)
                    continue;
                previous = name;
                // The flag is cleared for each computer, so a value one call sets does not carry
                // into the next.
                cancelMoreMsg = false;
                // A failure has been told by the engine and does not stop the other computers.
                engine.ImportInfData(folder, previous, cancelMoreMsg);
                // Each computer's skipped files are gathered here and reported together once every
                // selected computer is done.
                skipped.insert(skipped.end(), engine.skippedFiles().begin(), engine.skippedFiles().end());
            }
            busy.release();
            cQelImport::ReportSkippedFiles(skipped);
        }
        busy.release();
        // With a selection the open sequence runs whatever each computer's import returned.
        importSucceeded();
    } catch (const AppError& error) {
        reportError(error);
    }
}

void ImportCommands::cImport_DoneSoFarUsers(const QString& sUserName, double iPercent)
{
    // iPercent is a fraction of the whole: 0.375 becomes 38 on the bar whose maximum was set to
    // 100 before the run.
    m_progress.setProgressValue(qRound(100 * iPercent));
    m_progress.setStatusText(QStringLiteral("Import Status : ") + sUserName);
    m_repainter.keepUp();
}
