#pragma once

#include "Database.h"
#include "RecordSet.h"

#include <QString>

class CommandStateTarget;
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

    Database DbConnection;
    RecordSet DbRecordset;
    QString DatabasePath;
    QString LastImportText = QStringLiteral("n/a");
    bool FirstActivate = false;

    const QString& programDir() const { return m_programDir; }
    QString templatePath() const;

    // Opens `path`, checks the database whole (DatabaseCheck) and tests its Version row. False:
    // rejected (and told, except for an empty Version table), with the connection closed.
    bool CheckDatabase(QString& path);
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

    // The two status sequences run after a database file was chosen; true when it opened.
    bool openAndReport();
    bool checkAndOpen();
    // Status text and beep when the data is older than today.
    void reportDataAge();

    // "yyyymmdd" as "yyyy-mm-dd"; "n/a" for Null or empty.
    static QString lastImportText(const QVariant& lastImportDate);

private:
    void openDatabase();

    DbSessionView& m_view;
    ProgressDisplay& m_progress;
    CommandStateTarget& m_commands;
    QWidget* m_owner;
    QString m_programDir;
};
