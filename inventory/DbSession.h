#pragma once

#include "Database.h"
#include "DatabaseCheck.h"
#include "RecordSet.h"

#include <QString>

class AppError;
class CommandStateTarget;
class DbSession;
class DbSessionView;
class ProgressDisplay;
class QWidget;

// The one open inventory database of the console: its connection, the shared recordset, its path
// and last import date, and the commands that check, open, create, select, relink and close it.
// The main window owns one and implements DbSessionView for it; its file dialogs open over `owner`.
class DbSession
{
public:
    DbSession(DbSessionView& view, ProgressDisplay& progress, CommandStateTarget& commands, QWidget* owner,
              const QString& programDir);

    // The connection to query and write through; only the session opens and closes it.
    DatabaseConnection& connection() { return DbConnection; }
    // Opens `sql` into the shared recordset, replacing what it held, and returns it to read. Its reader
    // finishes with it before another query reopens it.
    RecordSet& openRecordset(const QString& sql);
    // The shared recordset as the last query opened into it left it.
    RecordSet& recordset() { return DbRecordset; }
    void closeRecordset() { DbRecordset.close(); }
    // Closes the shared recordset and the connection; the path stays.
    void closeConnection();

    const QString& databasePath() const { return DatabasePath; }
    // Makes `path` the database the open sequences work on: the load's default, the options dialog's,
    // one restored into a folder of the user's choice.
    void selectDatabase(const QString& path) { DatabasePath = path; }
    // No database is selected: one that failed its check after a backup is forgotten.
    void forgetDatabase() { DatabasePath.clear(); }

    // "yyyy-mm-dd" of the last import, or "n/a" (or "N/A") when it is not known.
    const QString& lastImportText() const { return LastImportText; }
    // Reads the last import date again, after an import has written it.
    void refreshLastImportText();
    // A computer without a logon date: the last import date counts as unknown, as `marker` says,
    // until the database is checked or imported into again.
    void markLastImportUnknown(const QString& marker) { LastImportText = marker; }

    // Lets the next Form_Activate run the open sequence: after the load, and again after every import.
    void openAtNextActivation() { FirstActivate = true; }
    bool opensAtNextActivation() const { return FirstActivate; }

    const QString& programDir() const { return m_programDir; }
    QString templatePath() const;

    // Opens `path`, checks the database whole (DatabaseCheck) and tests its Version row. False:
    // rejected (and told, except for an empty Version table), with the connection closed. A journal
    // or write-ahead log that others may have put beside it is never played in (companionsOf),
    // and the check itself writes nothing.
    bool CheckDatabase(const QString& path);
    // The same, where `checked` holds what an earlier check found in the same file, renamed since, or
    // is empty: the check runs only when the file is not that one, and `checked` then holds what it
    // found. The whole check runs on a connection of its own off the window's thread, while the
    // windows repaint.
    bool CheckDatabase(const QString& path, DatabaseCheck::CheckedFile& checked);
    // The box of CheckDatabase's error handler: why a file is not taken for an inventory database. For
    // a file refused before it could be opened too (a backup's database, refused before it is written).
    void reportCheckError(const AppError& error);
    // Forgets the path when `trashVariable` is set; empties tree and list; closes the connection.
    // Closing what is not open does nothing.
    void CloseQelDatabase(bool trashVariable);
    void Relink();

    void Form_Activate();
    void mnuSelectDatabase_Click();
    void mnuNewDatabase_Click();
    void mnuCloseDatabase_Click();

    void DisableMenus();
    void EnableMenus();

    // The two status sequences run after a database file was chosen; true when it opened. `checked`:
    // what a check found in the file before it took its place (a restored database), or empty.
    bool openAndReport(DatabaseCheck::CheckedFile checked = {});
    bool checkAndOpen();
    // Status text and beep when the data is older than today.
    void reportDataAge();

private:
    void openDatabase();

    Database DbConnection;
    RecordSet DbRecordset;
    QString DatabasePath;
    QString LastImportText = QStringLiteral("n/a");
    bool FirstActivate = false;

    DbSessionView& m_view;
    ProgressDisplay& m_progress;
    CommandStateTarget& m_commands;
    QWidget* m_owner;
    QString m_programDir;
};
