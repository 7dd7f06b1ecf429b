/*
 * Runs the console's database commands over one connection, one shared recordset and the selected
 * path. Every command that settles on a file ends in checkAndOpen or openAndReport. Both run
 * CheckDatabase, then either open the tree and enable the menus, or clear the path and disable
 * them. CheckDatabase checks the header and opens the file. It reuses an earlier CheckedFile when
 * the open file is that one; otherwise it runs the whole check on a connection of its own and
 * confirms both read the same file. Each menu command catches AppError and shows it in a box.
 */
#include "DbSession.h"

#include "AppError.h"
#include "AppPaths.h"
#include "Clock.h"
#include "DatabaseCheck.h"
#include "DatabaseFiles.h"
#include "DbSessionView.h"
#include "Helpers.h"
#include "MenuStates.h"
#include "ProgressDisplay.h"
#include "Ui.h"

#include <QFileInfo>

namespace {
const QString databaseFilter = QStringLiteral("VAND Database (*.mdb)|*.MDB");

QString withoutNul(QString text)
{
    // Removes every NUL character wherever it stands, not only trailing ones.
    return text.remove(QChar(0));
}

// "yyyymmdd" as "yyyy-mm-dd"; "n/a" for Null or empty.
QString importDateText(const QVariant& lastImportDate)
{
    QString digits = lastImportDate.isNull() ? QString() : lastImportDate.toString().trimmed();
    if (digits.isEmpty())
        return QStringLiteral("n/a");
    // Pads on the left to at least eight digits without cutting longer text: "315" becomes
    // "00000315" and then "0000-03-15"; "123456789" gives "12345-67-89".
    digits = digits.rightJustified(8, QLatin1Char('0'));
    return digits.left(digits.size() - 4) + QLatin1Char('-') + digits.mid(digits.size() - 4, 2) + QLatin1Char('-') +
           digits.right(2);
}
} // namespace

DbSession::DbSession(DbSessionView& view, ProgressDisplay& progress, CommandStateTarget& commands, QWidget* owner,
                     const QString& programDir)
    : m_view(view), m_progress(progress), m_commands(commands), m_owner(owner), m_programDir(programDir)
{
}

QString DbSession::templatePath() const
{
    return paths::templateDatabase(m_programDir);
}

RecordSet& DbSession::openRecordset(const QString& sql)
{
    // Opening replaces whatever the recordset held, so a reference returned earlier now reads the
    // new query.
    DbRecordset.open(DbConnection, sql);
    return DbRecordset;
}

void DbSession::closeConnection()
{
    // The recordset goes before the connection it reads through.
    DbRecordset.close();
    DbConnection.close();
}

void DbSession::refreshLastImportText()
{
    // With no open connection the text is left as it was.
    if (DbConnection.isOpen())
        LastImportText =
            importDateText(DbConnection.scalar(QStringLiteral("SELECT LastImportDate FROM Version LIMIT 1")));
}

bool DbSession::CheckDatabase(const QString& path)
{
    // An empty CheckedFile, so the whole check runs; what it finds is dropped on return.
    DatabaseCheck::CheckedFile checked;
    return CheckDatabase(path, checked);
}

bool DbSession::CheckDatabase(const QString& path, DatabaseCheck::CheckedFile& checked)
{
    try {
        // Any earlier query's recordset is closed before the connection is reopened on the new
        // file.
        DbRecordset.close();
        const QString file = withoutNul(path);
        // The header and size are refused here, before SQLite reads the file.
        DatabaseCheck::checkFile(file);
        const Companions companions = companionsOf(file);
        DbConnection.open(file, companions);
        // A journal that the user's own crash left is played in here, where the connection may write:
        // the check's connection only reads.
        if (companions == Companions::Played)
            DbConnection.scalar(QStringLiteral("PRAGMA schema_version"));
        // A restored database already checked before its rename skips a second whole check when
        // the open file is still that one.
        if (!DatabaseCheck::isSameFile(DbConnection, checked)) {
            checked = DatabaseCheck::checkWhole(file, companions);
            // The check read the file under its name: the connection must have that one open.
            DatabaseCheck::checkSameFile(DbConnection, checked);
        }
        const std::optional<DatabaseCheck::VersionRow>& version = checked.version;
        // An empty Version table is refused without a box; the caller sets the status.
        if (!version) {
            DbConnection.close();
            return false;
        }
        if (!version->fitsThisProgram()) {
            Ui::current().msgBox(QStringLiteral("Not a VAND database or database is not a compatible version. This "
                                                "database supports the following versions : ") +
                                     version->compatibility + QStringLiteral(" only."),
                                 Ui::Critical, QStringLiteral("Not a VAND Database."));
            DbConnection.close();
            return false;
        }
        // Taken from the row the check read, not queried again.
        LastImportText = importDateText(version->lastImportDate);
        return true;
    } catch (const AppError& error) {
        // A rejected file must not stay open.
        DbConnection.close();
        reportCheckError(error);
        return false;
    }
}

void DbSession::reportCheckError(const AppError& error)
{
    const QString text =
        QStringLiteral("This is either not a VAND database or it's an incompatible database.\r\n\r\n"
                       "If you are sure it's a VAND database try repairing it.\r\n\r\nError Description: ") +
        error.description();
    // Keeps the error's number and replaces its text with the explanation.
    Ui::current().errorBox(AppError(error.number(), text));
}

void DbSession::CloseQelDatabase(bool trashVariable)
{
    // Without `trashVariable` the path stays, so Relink or checkAndOpen can open it again.
    if (trashVariable)
        DatabasePath.clear();
    m_view.clearTreeAndList();
    closeConnection();
}

void DbSession::openDatabase()
{
    m_progress.setStatusText(QStringLiteral("Opening Database ... Please wait"));
    m_view.OpenQelDatabase();
    EnableMenus();
    m_progress.setStatusText(QStringLiteral("Database Open"));
}

bool DbSession::openAndReport(DatabaseCheck::CheckedFile checked)
{
    // `checked` is this call's own copy; CheckDatabase may replace it with a fresh result.
    if (CheckDatabase(DatabasePath, checked)) {
        openDatabase();
        reportDataAge();
        return true;
    }
    m_progress.setStatusText(QStringLiteral("Incompatible database"));
    DatabasePath.clear();
    DisableMenus();
    return false;
}

bool DbSession::checkAndOpen()
{
    DatabasePath = withoutNul(DatabasePath);
    m_progress.setStatusText(QStringLiteral("Checking VAND Database ..."));
    // Read before the check, because CheckDatabase closes the connection on every rejection.
    const bool wasOpen = DbConnection.isOpen();
    if (CheckDatabase(DatabasePath)) {
        openDatabase();
        return true;
    }
    m_progress.setStatusText(QStringLiteral("Not a VAND Database ..."));
    DatabasePath.clear();
    // The old database is gone with the new check: do not leave its tree and menus behind.
    if (wasOpen) {
        m_view.clearTreeAndList();
        DisableMenus();
    }
    return false;
}

void DbSession::reportDataAge()
{
    const QDate today = Clock::today();
    // "yyyy-mm-dd" text compares in date order, so only a date before today goes on. "N/A" sorts
    // above any digit, so it returns here as "n/a" does.
    if (LastImportText == QLatin1String("n/a") || !(LastImportText < today.toString(QStringLiteral("yyyy-MM-dd"))))
        return;
    const int year = LastImportText.mid(0, 4).toInt();
    const int month = LastImportText.mid(5, 2).toInt();
    const int day = LastImportText.mid(8, 2).toInt();
    // Out-of-range months and days roll over, as a date built from its parts does.
    const QDate imported = QDate(year, 1, 1).addMonths(month - 1).addDays(day - 1);
    const qint64 days = imported.daysTo(today);
    m_progress.setStatusText(QStringLiteral("Your data is ") + (days >= 0 ? QStringLiteral(" ") : QString()) +
                             QString::number(days) + QStringLiteral(" day(s) old."));
    Ui::current().beep();
}

void DbSession::Form_Activate()
{
    // Runs once for each openAtNextActivation.
    if (!FirstActivate)
        return;
    try {
        m_view.mnuConfig_Click(m_view.showConf());
        // Cleared only after the configuration dialog returns; if it throws, the next activation
        // runs the sequence again.
        FirstActivate = false;
        if (!DatabasePath.isEmpty()) {
            openAndReport();
            return;
        }
        m_progress.setStatusText(QStringLiteral("No database selected"));
        DisableMenus();
        // Shows the box only when no default path was set.
        if (Ui::current().msgBox(
                QStringLiteral("You have no default database selected. Start the open database dialog ?"),
                Ui::YesNo + Ui::Question, QStringLiteral("Open Database ?")) == Ui::Yes)
            mnuSelectDatabase_Click();
    } catch (const AppError& error) {
        Ui::current().errorBox(error, QStringLiteral("Error # "));
    }
}

void DbSession::mnuSelectDatabase_Click()
{
    try {
        m_progress.setStatusText(QStringLiteral("Select VAND Database ..."));
        DatabasePath = ShowOpen(databaseFilter, QStringLiteral("Please select a database..."), QStringLiteral("mdb"),
                                m_owner, QString());
        // A cancelled dialog leaves the path empty and opens nothing.
        m_progress.setStatusText(QString());
        if (!DatabasePath.isEmpty())
            checkAndOpen();
    } catch (const AppError& error) {
        Ui::current().errorBox(error, QStringLiteral("Error#"));
    }
}

void DbSession::mnuNewDatabase_Click()
{
    try {
        const QString target = withoutNul(ShowOpen(databaseFilter, QStringLiteral("Please select a new database name"),
                                                   QStringLiteral("mdb"), m_owner, QString()));
        if (target.isEmpty())
            return;
        const QString templateFile = templatePath();
        // Tested by name only here; copyTemplate refuses a template that is no regular file.
        if (!QFileInfo::exists(templateFile)) {
            Ui::current().msgBox(
                QStringLiteral("VAND Admin is not installed properly! Please find the 'Template.kdb' file and move "
                               "it to the '") +
                    m_programDir +
                    QStringLiteral("' directory. If you can't find this file, please re-install the VAND admin "
                                   "module."),
                Ui::Question, QStringLiteral("Template.kdb Not Found"));
            return;
        }
        const QFileInfo targetInfo(target);
        // Both names are resolved through links, so another name for the template is refused too.
        if (targetInfo.exists()) {
            // Overwriting the template itself would delete it before the copy.
            if (targetInfo.canonicalFilePath() == QFileInfo(templateFile).canonicalFilePath())
                throw AppError(ErrorNumber::PathFileAccess,
                               QStringLiteral("'%1' is the program's template database and cannot be replaced. "
                                              "Please choose another file name.")
                                   .arg(target));
            // DefaultButton2 makes No the preselected answer.
            if (Ui::current().msgBox(
                    QStringLiteral("Are you sure you want to overwrite ") + target + QStringLiteral(" ?"),
                    Ui::YesNo + Ui::Critical + Ui::DefaultButton2, QStringLiteral("Overwrite?")) == Ui::No)
                return;
        }
        DatabaseFiles::copyTemplate(templateFile, target);
        // Set only after the copy succeeded; a failed copy throws and leaves the old path.
        DatabasePath = target;
        // The success box appears only when the new file also passed the check.
        if (openAndReport())
            Ui::current().msgBox(QStringLiteral("Database '") + DatabasePath +
                                     QStringLiteral("' created and opened successfully."),
                                 Ui::Question, QStringLiteral("Created successfully!"));
    } catch (const AppError& error) {
        Ui::current().errorBox(error, QStringLiteral("Error#"));
    }
}

void DbSession::mnuCloseDatabase_Click()
{
    m_progress.setStatusText(QStringLiteral("Database closed..."));
    // The path is forgotten too, so Relink afterwards does nothing.
    CloseQelDatabase(true);
    DisableMenus();
}

void DbSession::Relink()
{
    m_progress.setStatusText(QString());
    // Checks the same path again, and with a new whole check, since checkAndOpen passes no earlier
    // result.
    if (!DatabasePath.isEmpty())
        checkAndOpen();
}

void DbSession::DisableMenus()
{
    // Applies the command states for a console with no database.
    applyCommandStates(m_commands, MenuStates::noDatabase());
}

void DbSession::EnableMenus()
{
    applyCommandStates(m_commands, MenuStates::databaseOpen());
}
