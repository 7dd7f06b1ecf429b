/*
 * Connects the maintenance tools to the main window. The constructor builds one ToolContext from
 * the workspace and hands it by reference to each tool, so they share the session, settings,
 * progress display and command states. Copy and Export turn the shown list, or its selected rows,
 * into clipboard text or a CSV file. The per-computer commands get a chooser that reads the tree
 * selection only when they call it.
 */
#include "ToolCommands.h"

#include "AppError.h"
#include "AppPaths.h"
#include "BrowserView.h"
#include "BusyCursor.h"
#include "Helpers.h"
#include "ListExport.h"
#include "ListView.h"
#include "ListViewTable.h"
#include "ProgressDisplay.h"
#include "TreeNavigation.h"
#include "Ui.h"
#include "Workspace.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>

// m_context is declared before the tools, so it is built before they take references to it.
// OpenQelDatabase captures the navigation by reference, so the workspace must outlive this object.
// mnuViewOptions_Click goes to two tools and is therefore copied, not moved.
ToolCommands::ToolCommands(Workspace& workspace, Hooks hooks)
    : m_workspace(workspace), m_context{workspace.session,
                                        workspace.settings,
                                        workspace.progress,
                                        workspace.commands,
                                        [&navigation = workspace.navigation] { navigation.OpenQelDatabase(); },
                                        workspace.window,
                                        paths::dataFolder()},
      m_backup(m_context), m_originals(m_context, std::move(hooks.mnuQuickImport_Click), hooks.mnuViewOptions_Click),
      m_removal(m_context), m_markers(m_context, hooks.mnuViewOptions_Click), m_fullExport(m_context), m_ping(workspace)
{
}

void ToolCommands::mnuCopy_Click()
{
    const ListView* list = m_workspace.view.lvListView();
    // A missing list or one without columns makes Copy do nothing, with no message, unlike Export.
    if (!list || list->columnCount() == 0)
        return;
    try {
        QClipboard* clipboard = QGuiApplication::clipboard();
        // The clipboard is emptied before the text is built, so a failure leaves it empty rather
        // than holding the old contents.
        clipboard->clear();
        QString text;
        {
            BusyCursor busy;
            const ListViewTable table(*list);
            text = ListExport(table, list->selectedRows()).clipboardText();
        }
        clipboard->setText(text);
    } catch (const AppError& error) {
        Ui::current().errorBox(error, QStringLiteral("Error#"));
    }
}

void ToolCommands::mnuExport_Click()
{
    const ListView* list = m_workspace.view.lvListView();
    if (!list || list->columnCount() == 0) {
        Ui::current().msgBox(QStringLiteral("There's nothing to export."), Ui::OkOnly + Ui::Question,
                             QStringLiteral("Export"));
        return;
    }
    ProgressDisplay& progress = m_workspace.progress;
    progress.setStatusText(QStringLiteral("Enter a export filename name ..."));
    QString name = ShowSave(QStringLiteral("Export File (*.csv)|*.csv"), QStringLiteral("Please enter export filename"),
                            QStringLiteral("csv"), m_workspace.window, paths::programFolder());
    progress.setStatusText(QString());
    // Null characters are dropped from the dialog's result, and an empty name ends the command.
    name.remove(QChar(0));
    if (name.isEmpty())
        return;
    const QFileInfo existing(name);
    // A dangling link counts as existing too: exists() follows the link and would be false, but
    // isSymLink() is true.
    if (existing.exists() || existing.isSymLink()) {
        if (Ui::current().msgBox(QStringLiteral("Overwrite '%1' this file?").arg(name),
                                 Ui::YesNo + Ui::Critical + Ui::DefaultButton2,
                                 QStringLiteral("Overwrite?")) != Ui::Yes)
            return;
        // The old file stays until the new one is complete.
    }
    progress.setStatusText(QStringLiteral("Export in progress ..."));
    try {
        BusyCursor busy;
        const ListViewTable table(*list);
        ListExport(table, list->selectedRows()).exportCsv(name);
    } catch (const AppError& error) {
        // An ObjectNotSet error ends the export silently, while any other error is shown. In both
        // cases the status keeps "Export in progress ...".
        if (error.number() != ErrorNumber::ObjectNotSet)
            Ui::current().errorBox(error);
        return;
    }
    progress.setStatusText(QStringLiteral("Export completed ..."));
    Ui::current().msgBox(QStringLiteral("Exported Ok!"), Ui::OkOnly + Ui::Question, QStringLiteral("Export"));
}

ComputerChooser ToolCommands::machineChooser(bool useList) const
{
    // The lambda captures the workspace by reference and runs later inside the tool, so it sees
    // the selection at that moment. Example: with "ALL" selected and two rows chosen, useList true
    // gives rows with those two item texts, while useList false gives all computers.
    return [&workspace = m_workspace, useList] {
        const TreeNode* node = workspace.view.selectedNode();
        if (!node)
            throw AppError(ErrorNumber::ObjectNotSet, QStringLiteral("Object variable or With block variable not set"));
        if (node->kind == NodeKind::Computer)
            return ComputerTarget::one(node->computerName);
        const ListView* list = useList ? workspace.view.lvListView() : nullptr;
        if (!list || !list->hasSelectedRows())
            return ComputerTarget::all();
        // The rows' own texts name their computers (the item text of the all-computers lists).
        QStringList texts;
        for (const int row : list->selectedRows())
            texts << list->text(row);
        return ComputerTarget::rows(texts);
    };
}

void ToolCommands::mnuPopFullExport_Click()
{
    // The full exports pass false, so they ignore the selected rows and export either one computer
    // or every computer. showConf() is read when the menu runs.
    m_fullExport.run(FullExport::Form::Csv, machineChooser(false), m_workspace.navigation.showConf());
}

void ToolCommands::mnuPopTxtlExport_Click()
{
    m_fullExport.run(FullExport::Form::Text, machineChooser(false), m_workspace.navigation.showConf());
}
