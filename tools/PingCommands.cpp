/*
 * Runs the two ping commands: the ping window over all recorded addresses, and a single waiting
 * echo to the address in the selected row of a network-adapter list. Both take their echoes from
 * one factory, which defaults to IcmpEcho, so each ping gets a fresh EchoRequest.
 */
#include "PingCommands.h"

#include "BrowserView.h"
#include "ListView.h"
#include "PingList.h"
#include "Ui.h"
#include "Workspace.h"
#include "frmPing.h"

PingCommands::PingCommands(Workspace& workspace, EchoFactory echoes)
    : m_workspace(workspace),
      m_echoes(echoes ? std::move(echoes) : EchoFactory([] { return std::make_unique<IcmpEcho>(); }))
{
}

void PingCommands::mnuPing_Click()
{
    frmPing window(m_workspace.session, m_echoes, m_workspace.window);
    Ui::current().showModal(window, m_workspace.window);
}

void PingCommands::mnuPingPrivate_Click()
{
    const TreeNode* node = m_workspace.view.selectedNode();
    const ListView* list = m_workspace.view.lvListView();
    // Only nodes whose key contains "?DEVNET" hold network-adapter lists. Any other node, a
    // missing list or no selection ends the command silently.
    if (!node || !list || !node->key().contains(QLatin1String("?DEVNET")))
        return;
    // Only the first selected row is pinged.
    const std::vector<int> selected = list->selectedRows();
    if (selected.empty())
        return;
    // The all-computers view has "Computer Name" before the columns of one computer's view.
    const QString address = list->subItem(selected.front(), node->key().contains(QLatin1String("ALL?")) ? 3 : 2);
    Ui& ui = Ui::current();
    if (PingList::isInvalidAddress(address)) {
        ui.msgBox(QStringLiteral("Invalid IP address : ") + address, Ui::Critical, QStringLiteral("Can't ping"));
        return;
    }

    std::unique_ptr<EchoRequest> echo = m_echoes();
    const EchoRequest::Status status = echo->start(address, PingList::payload(), PingList::EchoSetting);
    if (status == EchoRequest::NotPermitted) {
        ui.msgBox(PingList::notPermittedMessage(), Ui::Critical, QStringLiteral("Can't ping"));
        return;
    }
    // At most MaxPasses short waits on the socket: about a second, whatever the machine's speed.
    int passes = 0;
    bool replied = false;
    // BadAddress and SendFailed skip the wait entirely and fall through to the failure box.
    if (status == EchoRequest::Sent) {
        // A reply already present after start shows "Tried (1 times)", because the count is passes
        // plus one; each wait pass adds one more.
        while (!echo->replied() && passes < PingList::MaxPasses) {
            ++passes;
            echo->waitForReply(PingList::PassMs);
        }
        replied = echo->replied();
    }
    if (replied)
        ui.msgBox(QStringLiteral("Ping replied in %1ms from IP %2. Tried (%3 times)")
                      .arg(echo->elapsedMs())
                      .arg(address)
                      .arg(passes + 1),
                  Ui::OkOnly, QStringLiteral("Ping Reply"));
    else
        ui.msgBox(QStringLiteral("Ping failed on IP ") + address + QStringLiteral("!"), Ui::OkOnly,
                  QStringLiteral("Ping Failed"));
}
