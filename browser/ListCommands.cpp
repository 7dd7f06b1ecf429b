#include "ListCommands.h"

#include "AppError.h"
#include "BrowserView.h"
#include "Clock.h"
#include "ConsoleSettings.h"
#include "DbSession.h"
#include "ListView.h"
#include "TreeNavigation.h"
#include "TreeView.h"
#include "Twips.h"
#include "Ui.h"
#include "Workspace.h"
#include "frmProperties.h"
#include "frmSystemProp.h"

#include <QRegularExpression>
#include <limits>

namespace {

// Category codes a double click may lead to, by the form of the row's key.
bool isOneRowCode(const QString& code)
{
    static const QStringList codes{"MAIN", "CPU", "DRV", "MSO", "OS", "IO"};
    return codes.contains(code);
}

bool isMultiRowCode(const QString& code)
{
    static const QStringList codes{"UNI", "DEV", "DEVMB", "DRVDETAIL", "DEVNET", "PRN", "DEVDISP", "ODB"};
    return codes.contains(code);
}

// Where a row's key leads in the tree. The computer name is whatever stands before the key's fixed
// ending, so a name holding "?" still names its own computer.
struct DrillTarget
{
    enum Kind { Nothing, Node, Unknown } kind = Nothing;
    QString computerName;
    QString code;
};

DrillTarget drillTarget(const QString& key)
{
    if (!key.contains(u'?'))
        return {};
    static const QRegularExpression oneRow(QStringLiteral("^(.*)\\?([A-Z]+)$"),
                                           QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression multiRow(QStringLiteral("^(.*)\\?MULTI\\?([^?]*)\\?[^?]*$"),
                                             QRegularExpression::DotMatchesEverythingOption);
    if (const auto match = oneRow.match(key); match.hasMatch() && isOneRowCode(match.captured(2)))
        return {DrillTarget::Node, match.captured(1), match.captured(2)};
    if (const auto match = multiRow.match(key); match.hasMatch()) {
        if (isMultiRowCode(match.captured(2)))
            return {DrillTarget::Node, match.captured(1), match.captured(2)};
        return {DrillTarget::Unknown, {}, {}};
    }
    const qsizetype multi = key.lastIndexOf(QLatin1String("?MULTI?"));
    if (multi >= 0 && key.indexOf(u'?', multi + 7) < 0)
        return {}; // the row number's "?" is missing
    return {DrillTarget::Unknown, {}, {}};
}

} // namespace

ListCommands::ListCommands(Workspace& workspace) : m_workspace(workspace) {}

void ListCommands::lvListView_ColumnClick(int ColumnHeader)
{
    try {
        ListView& list = *m_workspace.view.lvListView();
        const int column = ColumnHeader - 1;
        Qt::SortOrder order = Qt::AscendingOrder;
        if (list.isSorted() && list.sortColumn() == column)
            order = list.sortOrder() == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
        list.sortByColumn(column, order);
    } catch (const AppError& error) {
        Ui::current().errorBox(error, QStringLiteral("Error#"));
    }
}

int ListCommands::rowUnderMouse(double X, double Y, int& band)
{
    const ListView& list = *m_workspace.view.lvListView();
    bool onHeader = false;
    const int row = list.rowAt(QPoint(twips::toPixels(X), twips::toPixels(Y)), &onHeader);
    TopIndex = std::max(0, list.firstVisibleRow());
    if (onHeader) {
        band = 0;
        return TopIndex - 1; // the item just above the first visible one
    }
    if (row < 0) {
        band = -1;
        return -1;
    }
    band = std::clamp(row - TopIndex + 1, 1, int(std::numeric_limits<int16_t>::max()));
    return row;
}

void ListCommands::lvListView_MouseMove(int /*Button*/, int /*Shift*/, double X, double Y)
{
    ListView* list = m_workspace.view.lvListView();
    if (!list)
        return;
    const int oldTop = TopIndex;
    int band = 0;
    const int row = rowUnderMouse(X, Y, band);
    // Within one band of an unscrolled list nothing changes.
    if (band == HoverRow && TopIndex == oldTop)
        return;
    HoverRow = int16_t(band);
    list->setToolTipText(row >= 0 && row < list->count() ? list->text(row) : QStringLiteral("n/a"));
}

void ListCommands::lvListView_MouseDown(int Button, int Shift, double X, double Y)
{
    ListView* list = m_workspace.view.lvListView();
    if (Button != 1 || !list)
        return;
    // With Ctrl or Shift held the list's own handling, which runs after this one, adds, removes or
    // extends: a row selected here would be toggled straight back or would upset the range's anchor.
    if (Shift & (CtrlMask | ShiftMask))
        return;
    // The click's own position decides, so the row selected is the one clicked.
    int band = 0;
    const int row = rowUnderMouse(X, Y, band);
    HoverRow = int16_t(band);
    if (band <= 0 || row < 0 || row >= list->count())
        return;
    list->setSelected(row, true);
}

void ListCommands::lvListView_DblClick()
{
    try {
        const ListView& list = *m_workspace.view.lvListView();
        const int row = list.currentRow();
        if (row < 0)
            return;
        const QString key = list.key(row);
        const DrillTarget target = drillTarget(key);
        if (target.kind == DrillTarget::Unknown) {
            Ui::current().msgBox(key, Ui::OkOnly);
            return;
        }
        if (target.kind == DrillTarget::Nothing)
            return;
        const std::vector<TreeNode>& nodes = m_workspace.view.treeNodes();
        for (size_t i = 0; i < nodes.size(); ++i) {
            const TreeNode& node = nodes[i];
            if (node.kind == NodeKind::Computer && node.computerName == target.computerName &&
                node.code == target.code) {
                const TreeNode found = node; // the click may rebuild the list of nodes
                m_workspace.view.selectTreeNode(int(i));
                m_workspace.navigation.tvTreeView_NodeClick(found);
                return;
            }
        }
    } catch (const AppError& error) {
        Ui::current().errorBox(error, QStringLiteral("Error#"));
    }
}

void ListCommands::lvListView_MouseUp(int Button, int /*Shift*/, double /*X*/, double /*Y*/)
{
    if (Button != 2)
        return;
    const TreeNode* node = m_workspace.view.selectedNode();
    const ListView* list = m_workspace.view.lvListView();
    if (!node || !list)
        return;
    const bool networkNode = node->code == QLatin1String("DEVNET");
    bool pingEnabled = false;
    if (networkNode) {
        const int row = list->currentRow();
        if (row < 0)
            return; // no item to ping: the menu stays closed
        pingEnabled = list->isSelected(row);
    }
    m_workspace.view.showListPopupMenu(networkNode, pingEnabled);
}

void ListCommands::mnuProperties_Click()
{
    // Without a selected node, or on a category node, there is nothing to show.
    try {
        const TreeNode* node = m_workspace.view.selectedNode();
        if (!node)
            return;
        if (node->kind == NodeKind::Root || (node->kind == NodeKind::AllComputers && node->code.isEmpty())) {
            frmSystemProp window(
                frmSystemProp::Values{m_workspace.session.lastImportText(), m_workspace.navigation.ComputerCount,
                                      m_workspace.session.databasePath(), m_workspace.settings.text(Setting::ImportDir),
                                      m_workspace.settings.text(Setting::BackupDir), Clock::today()},
                m_workspace.window);
            Ui::current().showModal(window, m_workspace.window);
        } else if (node->kind == NodeKind::Computer && node->code == QLatin1String("MAIN")) {
            // The node carries the stored name, so a name that itself holds "?MAIN" stays whole.
            frmProperties window(m_workspace.session, m_workspace.window);
            window.ConfID = m_workspace.navigation.showConf();
            window.sCompName = node->computerName;
            Ui::current().showModal(window, m_workspace.window);
        }
    } catch (...) {
    }
}
