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

private:
    // The one computer's Office products: rows of two kinds, not one table row each.
    void Get_MSO(const QString& sComputerName, int iConfID);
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
