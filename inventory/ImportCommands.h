#pragma once

#include "WindowRepainter.h"

#include <QString>
#include <memory>

class ConsoleSettings;
class DbSession;
class ListView;
class ProgressDisplay;
class QWidget;
class cQelImport;
struct ImportTimeFrame;

// The import commands of the main window: the import dialog, Quick Import from the saved folder
// and the import of the computers selected in the list. Every import that succeeds ends in the
// main window's open sequence, so the tree and the data age are current again.
class ImportCommands
{
public:
    ImportCommands(DbSession& session, ConsoleSettings& settings, ProgressDisplay& progress, ListView& list,
                   QWidget* owner);
    ~ImportCommands();

    void mnuImport_Click();
    void mnuQuickImport_Click();
    void mnuPopRImport_Click();
    // Imports the files of the saved import folder that changed outside `frame`.
    void QuickImport(const ImportTimeFrame& frame);

    // Progress of the main window's import, file by file.
    void cImport_DoneSoFarUsers(const QString& sUserName, double iPercent);

    // Quick Import's least time frame, in seconds.
    static constexpr long long QuickImportFloor = 1800;
    // The time frame of the options.
    static ImportTimeFrame configuredFrame(const ConsoleSettings& settings);

private:
    // A new engine on the open database, its file progress shown by the main window, which keeps
    // repainting while it runs.
    cQelImport& newImport(const ImportTimeFrame& frame);
    // The import dialog, importing with `frame`; then the open sequence.
    void showImportDialog(const ImportTimeFrame& frame);
    void importSucceeded();

    DbSession& m_session;
    ConsoleSettings& m_settings;
    ProgressDisplay& m_progress;
    ListView& m_list;
    QWidget* m_owner;
    std::unique_ptr<cQelImport> cImport;
    WindowRepainter m_repainter;
};
