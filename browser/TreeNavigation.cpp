/*
 * Rebuilds the inventory tree from table Net and turns tree clicks and configuration menu choices
 * into calls on the browser view. OpenQelDatabase steps the Net rows once, adding one computer's
 * nodes per row while the progress bar counts rows, then hands the whole node list to the view. A
 * click on the node last requested is ignored; any other click clears the list, and dispatch calls
 * Get_All, Get_One or Get_Main with ShowConf. mnuConfig_Click sets the config check marks and
 * rebuilds the tree when the configuration changes.
 */
#include "TreeNavigation.h"

#include "AppError.h"
#include "BrowserView.h"
#include "Clock.h"
#include "CommandStates.h"
#include "Database.h"
#include "DbSession.h"
#include "InventoryTree.h"
#include "ProgressDisplay.h"
#include "Ui.h"
#include "ViewSpecs.h"

// Builds a view's procedure name: "CPU" for every computer gives "Get_CPU_All", and "OS" for one
// computer gives "Get_OS". The code "DRVDETAIL" is written as "DRVDETIAL" in the name, so its
// one-computer name is "Get_DRVDETIAL".
QString viewProcedureName(const QString& code, bool allComputers)
{
    const QString name = code == QLatin1String("DRVDETAIL") ? QStringLiteral("DRVDETIAL") : code;
    return QStringLiteral("Get_") + name + (allComputers ? QStringLiteral("_All") : QString());
}

TreeNavigation::TreeNavigation(DbSession& session, BrowserView& view, ProgressDisplay& progress,
                               CommandStateTarget& commands)
    : m_session(session), m_view(view), m_progress(progress), m_commands(commands)
{
}

void TreeNavigation::OpenQelDatabase()
{
    // Reset first, so LastNodeKey is empty after any rebuild, even a failed one, and the next
    // click is never skipped as a repeat.
    m_lastNode.reset();
    std::vector<TreeNode> nodes;
    bool cleared = false;
    try {
        // The tree reads two columns of each computer: its rows are stepped, not held whole.
        m_session.closeRecordset();
        DatabaseConnection& db = m_session.connection();
        // The count and the statement are both obtained before anything is cleared. If either
        // fails, the catch leaves the old list and tree as they were.
        const int count = db.scalar(QStringLiteral("SELECT COUNT(*) FROM Net")).toInt();
        Statement rows(db, QStringLiteral("SELECT * FROM Net"));
        m_view.clearListItems();
        cleared = true;
        const QDate today = Clock::today();
        nodes.push_back(InventoryTree::rootNode(today));
        ComputerCount = count;
        // With no computers the tree holds only the root node, and the progress bar and status
        // text are not touched.
        if (ComputerCount < 1) {
            m_view.setTreeNodes(std::move(nodes));
            return;
        }
        m_progress.setProgressMaximum(int(ComputerCount));
        InventoryTree::appendAllComputers(nodes);
        // Reserves room for each computer's own node plus one node per category. With 13
        // categories, 100 computers reserve 1400 more.
        nodes.reserve(nodes.size() + size_t(ComputerCount) * (1 + categories().size()));
        int row = 0;
        int nameField = -1, dateField = -1;
        ColumnInfo nameColumn;
        while (rows.step()) {
            m_progress.setProgressValue(++row);
            // As a recordset's fields, the columns are looked up at a row: a missing one fails there.
            if (row == 1) {
                dateField = fieldPosition("Logon Date", rows);
                nameField = fieldPosition("COMPUTERNAME", rows);
                nameColumn = rows.column(nameField);
            }
            const QVariant logonDate = rows.value(dateField);
            // Runs for each computer whose logon date is Null. The computer's node is still added,
            // with that Null value's age class.
            if (logonDate.isNull())
                m_session.markLastImportUnknown(QStringLiteral("n/a"));
            InventoryTree::appendComputer(nodes, Field{nameColumn, rows.value(nameField)}.text(),
                                          InventoryTree::ageClass(logonDate, today));
        }
        m_progress.setProgressValue(0);
        m_view.setTreeNodes(std::move(nodes));
        m_progress.setStatusText(QStringLiteral("Database Open."));
    } catch (const AppError& error) {
        // The nodes added so far stay.
        if (cleared)
            m_view.setTreeNodes(std::move(nodes));
        m_progress.setStatusText(QStringLiteral("Error opening database..."));
        Ui::current().errorBox(error, QStringLiteral("Error# "));
    }
}

void TreeNavigation::tvTreeView_NodeClick(const TreeNode& node)
{
    if (m_lastNode && m_lastNode->sameNode(node))
        return;
    try {
        // Recorded before the view is built. A node whose view threw still counts as last
        // requested, so clicking it again at once returns early.
        m_lastNode = node;
        m_view.clearList();
        dispatch(node);
    } catch (const AppError& error) {
        Ui::current().errorBox(error, QStringLiteral("Error#"));
    }
}

void TreeNavigation::dispatch(const TreeNode& node)
{
    const int conf = ShowConf;
    switch (node.kind) {
    case NodeKind::Root:
        m_view.DisplayUsers();
        m_view.FlagPopup(false, true);
        return;
    case NodeKind::AllComputers:
        if (node.code.isEmpty()) {
            m_view.DisplayUsers();
            m_view.FlagPopup(false, true);
            return;
        }
        m_view.FlagPopup(true, true);
        if (node.code == QLatin1String("MAIN"))
            return;
        if (findCategory(node.code)) {
            m_view.Get_All(node.code, conf);
        } else {
            unsupportedNode();
            m_view.FlagPopup(false, false);
        }
        return;
    case NodeKind::Computer:
        m_view.FlagPopup(true, false);
        if (node.code == QLatin1String("MAIN")) {
            m_view.FlagPopup(false, false);
            m_view.Get_Main(node.computerName, conf);
        } else if (findCategory(node.code)) {
            m_view.Get_One(node.code, node.computerName, conf);
        } else {
            m_view.FlagPopup(false, false);
            unsupportedNode();
        }
        return;
    }
}

void TreeNavigation::unsupportedNode()
{
    Ui::current().msgBox(QStringLiteral("You have clicked on a sub-tree that is not supported??"), Ui::OkOnly);
}

void TreeNavigation::tvTreeView_MouseUp(int button)
{
    if (button == 2)
        m_view.showTreePopupMenu();
}

void TreeNavigation::mnuConfig_Click(int index)
{
    try {
        // Only 0 and 1 move the check marks. Any other index keeps them, but it is still stored in
        // ShowConf and triggers a refresh when it differs.
        if (index == 0 || index == 1) {
            m_configChecked[0] = index == 0;
            m_configChecked[1] = index == 1;
        }
        for (const char* menu : {"mnuConfig", "mnuPopConfig", "mnuPopRConfig"}) {
            for (int i = 0; i < 2; ++i)
                m_commands.setCommandChecked(QStringLiteral("%1(%2)").arg(QLatin1String(menu)).arg(i),
                                             m_configChecked[i]);
        }
        if (index == 0 || index == 1)
            m_commands.setCommandChecked(toolbarItem(QStringLiteral("ConfID%1").arg(index)), true);
        // The rebuild runs while ShowConf still holds the old index. Choosing the configuration
        // already shown does not rebuild.
        if (index != ShowConf)
            mnuViewRefresh_Click();
        ShowConf = index;
    } catch (const AppError& error) {
        Ui::current().errorBox(error, QStringLiteral("Error#"));
    }
}
