#pragma once

#include "ViewSpecs.h"

#include <QString>
#include <vector>

class ConsoleSettings;
class DbSession;
class ListView;
class ProgressDisplay;
class Statement;

// The views that fill the main list (lvListView) for a tree node: the computer list of "MAIN" and
// "ALL", a computer's overview, and the category views of all computers and of one. The category
// views are rows of the view table (ViewSpecs.h) run by one fill routine; they add to the emptied
// list and throw AppError, and what they added before an error stays.
class CategoryViews
{
public:
    // The import folder is read at each DisplayUsers call (the folder may change in the options).
    CategoryViews(DbSession& session, ListView& list, ProgressDisplay& progress, const ConsoleSettings& settings);

    // The computer list; reports its own errors ("Error#").
    void DisplayUsers();
    void Get_Main(const QString& sComputerName, int iConfID);
    // Get_<code>_All and Get_<code> by category code (DRVDETAIL: Get_DRVDETIAL_All, Get_DRVDETIAL).
    void Get_All(const QString& code, int iConfID);
    void Get_One(const QString& code, const QString& sComputerName, int iConfID);
    // Whether any row of the list is selected.
    bool CheckIfSelected() const;

    void Get_CPU_All(int iConfID) { Get_All(QStringLiteral("CPU"), iConfID); }
    void Get_CPU(const QString& sComputerName, int iConfID) { Get_One(QStringLiteral("CPU"), sComputerName, iConfID); }
    void Get_DEV_All(int iConfID) { Get_All(QStringLiteral("DEV"), iConfID); }
    void Get_DEV(const QString& sComputerName, int iConfID) { Get_One(QStringLiteral("DEV"), sComputerName, iConfID); }
    void Get_DEVDISP_All(int iConfID) { Get_All(QStringLiteral("DEVDISP"), iConfID); }
    void Get_DEVDISP(const QString& sComputerName, int iConfID)
    {
        Get_One(QStringLiteral("DEVDISP"), sComputerName, iConfID);
    }
    void Get_DEVMB_All(int iConfID) { Get_All(QStringLiteral("DEVMB"), iConfID); }
    void Get_DEVMB(const QString& sComputerName, int iConfID)
    {
        Get_One(QStringLiteral("DEVMB"), sComputerName, iConfID);
    }
    void Get_DEVNET_All(int iConfID) { Get_All(QStringLiteral("DEVNET"), iConfID); }
    void Get_DEVNET(const QString& sComputerName, int iConfID)
    {
        Get_One(QStringLiteral("DEVNET"), sComputerName, iConfID);
    }
    void Get_DRV_All(int iConfID) { Get_All(QStringLiteral("DRV"), iConfID); }
    void Get_DRV(const QString& sComputerName, int iConfID) { Get_One(QStringLiteral("DRV"), sComputerName, iConfID); }
    void Get_DRVDETIAL_All(int iConfID) { Get_All(QStringLiteral("DRVDETAIL"), iConfID); }
    void Get_DRVDETIAL(const QString& sComputerName, int iConfID)
    {
        Get_One(QStringLiteral("DRVDETAIL"), sComputerName, iConfID);
    }
    void Get_IO_All(int iConfID) { Get_All(QStringLiteral("IO"), iConfID); }
    void Get_IO(const QString& sComputerName, int iConfID) { Get_One(QStringLiteral("IO"), sComputerName, iConfID); }
    void Get_MSO_All(int iConfID) { Get_All(QStringLiteral("MSO"), iConfID); }
    void Get_MSO(const QString& sComputerName, int iConfID);
    void Get_ODB_All(int iConfID) { Get_All(QStringLiteral("ODB"), iConfID); }
    void Get_ODB(const QString& sComputerName, int iConfID) { Get_One(QStringLiteral("ODB"), sComputerName, iConfID); }
    void Get_OS_All(int iConfID) { Get_All(QStringLiteral("OS"), iConfID); }
    void Get_OS(const QString& sComputerName, int iConfID) { Get_One(QStringLiteral("OS"), sComputerName, iConfID); }
    void Get_PRN_All(int iConfID) { Get_All(QStringLiteral("PRN"), iConfID); }
    void Get_PRN(const QString& sComputerName, int iConfID) { Get_One(QStringLiteral("PRN"), sComputerName, iConfID); }
    void Get_UNI_All(int iConfID) { Get_All(QStringLiteral("UNI"), iConfID); }
    void Get_UNI(const QString& sComputerName, int iConfID) { Get_One(QStringLiteral("UNI"), sComputerName, iConfID); }

private:
    void fill(const ViewSpec& spec, const QString* sComputerName, int iConfID);
    void fillRows(const ViewSpec& spec, Statement& rows);
    void addDescValueRows(const std::vector<ColumnSpec>& labels, const QString& image, Statement& record);
    void addHeaders(const std::vector<ColumnSpec>& columns);
    void addDescValueHeaders();
    // The query on the open database; the computer name, when given, is its one parameter.
    Statement openQuery(const QString& sql, const QString* sComputerName);
    void fillUsers();

    DbSession& m_session;
    ListView& m_list;
    ProgressDisplay& m_progress;
    const ConsoleSettings& m_settings;
};
