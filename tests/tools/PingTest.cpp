/*
 * Tests the ping tools: the fixed-column lines of PingList, the strict address parsing of
 * IcmpEcho, the popup that pings the address in one selected adapter row, and the frmPing window
 * that pings every distinct address in the inventory. Echoes come from an EchoFactory. Most tests
 * pass fakeEchoes, which records every request in an EchoLog and answers through a pipe instead of
 * the network. The tests that use the real echo skip themselves where the system allows no ICMP
 * socket. The window runs asynchronously, so its tests wait on runFinished before they read its
 * list and Status label.
 */
#include "FakeBrowserView.h"
#include "ListView.h"
#include "PingCommands.h"
#include "PingList.h"
#include "TempDataFolder.h"
#include "ToolCommands.h"
#include "ToolsFixture.h"
#include "TreeNavigation.h"
#include "Workspace.h"
#include "frmPing.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <arpa/inet.h>
#include <unistd.h>

namespace {

// What the fake echoes were asked to do, shared by all the echoes of one test.
struct EchoLog
{
    QStringList addresses;
    QList<QByteArray> payloads;
    QList<int> settings;
    // Echoes alive right now; tests expect it back at 0 once the command or window has released
    // its echoes.
    int live = 0;
};

// An echo that never touches the network. `replyAtRead`: the read of the replied flag from which
// it answers (0: never). A pipe stands in for the socket so that the window's notifier sees the reply.
class FakeEcho : public EchoRequest
{
public:
    // Counts itself live and opens a pipe; if the pipe fails, both ends are set to -1, so the
    // descriptor handed out is -1 as well.
    FakeEcho(EchoLog& log, int replyAtRead, Status status, int elapsed)
        : m_log(log), m_replyAtRead(replyAtRead), m_status(status), m_elapsed(elapsed)
    {
        ++m_log.live;
        if (::pipe(m_pipe) != 0)
            m_pipe[0] = m_pipe[1] = -1;
    }
    ~FakeEcho() override
    {
        --m_log.live;
        ::close(m_pipe[0]);
        ::close(m_pipe[1]);
    }
    Status start(const QString& address, const QByteArray& payload, int ttl) override
    {
        m_log.addresses << address;
        m_log.payloads << payload;
        m_log.settings << ttl;
        // One byte in the write end makes the read end readable, which is how the window's
        // notifier learns of a reply; nothing is written when the echo is told never to reply or
        // to fail at start.
        if (m_status == Sent && m_replyAtRead > 0)
            (void)!::write(m_pipe[1], "x", 1);
        return m_status;
    }
    int socketDescriptor() const override { return m_pipe[0]; }
    bool replied() override
    {
        // Counts every read: with replyAtRead 3 the first two reads say no and the third and later
        // reads say yes, which the popup reports as "Tried (3 times)".
        ++m_reads;
        return m_replyAtRead > 0 && m_reads >= m_replyAtRead;
    }
    // The blocking wait never sees a reply; answers arrive only through replied().
    bool waitForReply(int) override { return false; }
    int elapsedMs() const override { return m_elapsed; }

private:
    EchoLog& m_log;
    int m_replyAtRead;
    Status m_status;
    int m_elapsed;
    int m_reads = 0;
    int m_pipe[2];
};

// The lambda captures `log` by reference, so the log must outlive every echo the factory makes.
EchoFactory fakeEchoes(EchoLog& log, int replyAtRead, EchoRequest::Status status = EchoRequest::Sent, int elapsed = 7)
{
    return
        [&log, replyAtRead, status, elapsed] { return std::make_unique<FakeEcho>(log, replyAtRead, status, elapsed); };
}

TEST(PingListTest, LinesStandInFixedColumns)
{
    const QString name35 = QString(35, u'N');
    const QString ip25 = QString(25, u'9');
    struct Case
    {
        const char* label;
        QString name, address, result, expected;
    } cases[] = {
        {"short name and address, OK", "PC1", "127.0.0.1", PingList::okResult(12),
         "PC1" + QString(27, u' ') + " : 127.0.0.1" + QString(11, u' ') + " : OK       :12 ms"},
        {"long name and address are cut", name35, ip25, PingList::failedResult(),
         QString(30, u'N') + " : " + QString(20, u'9') + " : FAILED   :"},
        {"invalid", "PC2", "0.0.0.0", PingList::invalidResult(),
         "PC2" + QString(27, u' ') + " : 0.0.0.0" + QString(13, u' ') + " : INVALID  :"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(PingList::line(c.name, c.address, c.result), c.expected);
    }
}

TEST(PingListTest, InvalidAddressesAreThoseWithoutALeadingNumber)
{
    for (const char* text : {"", "0.0.0.0", "n/a", "abc", "-0"})
        EXPECT_TRUE(PingList::isInvalidAddress(text)) << text;
    for (const char* text : {"127.0.0.1", "10abc", "300.1.1.1", ".5"})
        EXPECT_FALSE(PingList::isInvalidAddress(text)) << text;
}

TEST(IcmpEchoTest, OnlyNumericDottedAddressesAreAccepted)
{
    uint32_t address = 0;
    EXPECT_TRUE(IcmpEcho::parseAddress("127.0.0.1", address));
    // The parsed address comes back in network byte order.
    EXPECT_EQ(address, htonl(0x7F000001));
    // Rejected inputs: a host name, trailing or leading text, a part over 255, the short two-part
    // form, an embedded NUL, non-ASCII digits and a trailing dot.
    for (const QString& text :
         {QString("localhost"), QString("10abc"), QString("300.1.1.1"), QString("127.1"), QString(" 127.0.0.1"),
          QString("127.0.0.1") + QChar(0) + "x", QString::fromUtf8("\u0661.0.0.1"), QString("127.0.0.1.")})
        EXPECT_FALSE(IcmpEcho::parseAddress(text, address)) << text.toStdString();

    IcmpEcho echo; // a bad address opens no socket and sends nothing
    EXPECT_EQ(echo.start("localhost", PingList::payload(), PingList::EchoSetting), EchoRequest::BadAddress);
    EXPECT_EQ(echo.socketDescriptor(), -1);
}

TEST(IcmpEchoTest, LoopbackAnswers)
{
    IcmpEcho echo;
    const EchoRequest::Status status = echo.start("127.0.0.1", PingList::payload(), PingList::EchoSetting);
    // A real socket is used here: without permission the test skips rather than fails.
    if (status == EchoRequest::NotPermitted)
        GTEST_SKIP() << "this system permits neither an ICMP datagram socket nor a raw one";
    ASSERT_EQ(status, EchoRequest::Sent);
    EXPECT_TRUE(echo.waitForReply(2000));
    EXPECT_GE(echo.elapsedMs(), 0);
}

// The tree's selected node and the list of network adapters as the command reads them.
class PingTest : public ToolsTest
{
protected:
    void SetUp() override
    {
        ToolsTest::SetUp();
        // The view reads its rows from the fixture's list.
        view.list = &list;
        view.hasNode = true; // the test names the node
    }

    // A database whose adapters are (computer, configuration, address); a null address is Null.
    void openInventory(const QList<std::tuple<QString, int, QVariant>>& adapters)
    {
        QStringList computers;
        for (const auto& adapter : adapters)
            if (!computers.contains(std::get<0>(adapter)))
                computers << std::get<0>(adapter);
        const QString path = makeDatabase("ping.mdb", computers);
        {
            // This connection closes at the end of the inner scope, before the session opens the
            // same file.
            Database db;
            db.open(path);
            int id = 0;
            for (const auto& [computer, conf, address] : adapters) {
                const QString key = QString("dev%1").arg(++id);
                db.execute("INSERT INTO DeviceData ([Device Auto ID], COMPUTERNAME, ConfID) VALUES (?, ?, ?)",
                           {key, computer, conf});
                db.execute("INSERT INTO DeviceNetwork ([Device Auto ID], [Protocol IP]) VALUES (?, ?)", {key, address});
            }
        }
        open(path);
    }
    // Selects the node of `nodeKey`: "ALL?" + code, or a computer's name + "?" + code.
    void selectNode(const QString& nodeKey)
    {
        // Splits at the last '?': "PC1?DEVNET" gives a computer node named PC1 with code DEVNET,
        // and "ALL?DEVNET" gives an all-computers node with no name. The assertion checks that the
        // node builds the same key back.
        const qsizetype mark = nodeKey.lastIndexOf('?');
        const bool all = nodeKey.left(mark) == "ALL";
        view.node.kind = all ? NodeKind::AllComputers : NodeKind::Computer;
        view.node.computerName = all ? QString() : nodeKey.left(mark);
        view.node.code = nodeKey.mid(mark + 1);
        ASSERT_EQ(view.node.key(), nodeKey);
    }
    // Shows one row of a network-adapter list under `nodeKey` and selects it.
    void showAdapterRow(const QString& nodeKey, const QString& address, bool selected = true)
    {
        selectNode(nodeKey);
        const bool all = nodeKey.startsWith("ALL?");
        // The all-computers list has a leading computer-name column, so its address sits in column
        // 3 and its protocol in column 2, instead of columns 2 and 1.
        for (int i = 0; i < (all ? 10 : 9); ++i)
            list.addColumn(QString::number(i));
        const int row = list.addItem(QString(), all ? "PC1" : "Adapter");
        list.setSubItem(row, all ? 3 : 2, address);
        list.setSubItem(row, all ? 2 : 1, "TCP/IP");
        list.setSelected(row, selected);
    }
    QStringList lines(frmPing& window) const
    {
        QStringList texts;
        auto* lst = window.findChild<QListWidget*>("lstPing");
        for (int i = 0; i < lst->count(); ++i)
            texts << lst->item(i)->text();
        return texts;
    }
    static QString statusOf(frmPing& window) { return window.findChild<QLabel*>("Status")->text(); }
    static QPushButton* button(frmPing& window, const char* name) { return window.findChild<QPushButton*>(name); }

    // view is declared before navigation and workspace, which take it at construction.
    FakeBrowserView view;
    ListView list;
    TreeNavigation navigation{session, view, console, console};
    Workspace workspace{session, navigation, view, console, console, nullptr, settings};
    EchoLog log;
};

TEST_F(PingTest, PopupReportsTheAnswerOfTheSelectedRow)
{
    struct Case
    {
        const char* label;
        QString nodeKey;
        int replyAtRead;
        EchoRequest::Status status;
        QString text, title;
        int flags;
    } cases[] = {
        {"answer at the first read", "PC1?DEVNET", 1, EchoRequest::Sent,
         "Ping replied in 7ms from IP 127.0.0.1. Tried (1 times)", "Ping Reply", Ui::OkOnly},
        {"answer at the third read, all computers", "ALL?DEVNET", 3, EchoRequest::Sent,
         "Ping replied in 7ms from IP 127.0.0.1. Tried (3 times)", "Ping Reply", Ui::OkOnly},
        {"no answer", "PC1?DEVNET", 0, EchoRequest::Sent, "Ping failed on IP 127.0.0.1!", "Ping Failed", Ui::OkOnly},
        {"no socket allowed", "PC1?DEVNET", 0, EchoRequest::NotPermitted, PingList::notPermittedMessage(), "Can't ping",
         Ui::Critical},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case starts with no boxes, an empty log and a list without rows or columns, because
        // showAdapterRow adds columns every time.
        ui.clear();
        log = {};
        list.clearItems();
        list.clearColumns();
        showAdapterRow(c.nodeKey, "127.0.0.1");
        // The fake echo reports 7 ms elapsed, hence "7ms" in the expected text.
        PingCommands(workspace, fakeEchoes(log, c.replyAtRead, c.status)).mnuPingPrivate_Click();
        ASSERT_EQ(ui.boxes().size(), 1);
        EXPECT_EQ(ui.boxes()[0].text, c.text);
        EXPECT_EQ(ui.boxes()[0].title, c.title);
        EXPECT_EQ(ui.boxes()[0].flags, c.flags);
        EXPECT_EQ(log.addresses, QStringList{"127.0.0.1"});
        EXPECT_EQ(log.payloads, QList<QByteArray>{"Ozu TEST PING"});
        EXPECT_EQ(log.settings, QList<int>{100});
        // Each request carries the PingList payload and setting 100, and the echo has been
        // destroyed by the time the command returns.
        EXPECT_EQ(log.live, 0);
    }
}

TEST_F(PingTest, PopupRefusesInvalidAddressesAndOtherNodes)
{
    // An address without a leading number is refused before any echo starts.
    showAdapterRow("PC1?DEVNET", "n/a");
    PingCommands(workspace, fakeEchoes(log, 1)).mnuPingPrivate_Click();
    ASSERT_EQ(ui.boxes().size(), 1);
    EXPECT_EQ(ui.boxes()[0].text, "Invalid IP address : n/a");
    EXPECT_EQ(ui.boxes()[0].title, "Can't ping");
    EXPECT_EQ(ui.boxes()[0].flags, Ui::Critical);

    ui.clear();
    list.setSubItem(0, 2, "127.0.0.1");
    // Neither a non-network node nor a network node without a selected row does anything: no box
    // appears and no request is sent.
    selectNode("PC1?DEVDISP"); // not a network node
    PingCommands(workspace, fakeEchoes(log, 1)).mnuPingPrivate_Click();
    selectNode("PC1?DEVNET");
    list.setSelected(0, false); // no selected row
    PingCommands(workspace, fakeEchoes(log, 1)).mnuPingPrivate_Click();
    EXPECT_TRUE(ui.boxes().isEmpty());
    EXPECT_TRUE(log.addresses.isEmpty());
}

TEST_F(PingTest, RunListsEveryDistinctAddressOnce)
{
    openInventory({{"PC2", 1, "127.0.0.2"},
                   {"PC1", 0, "127.0.0.1"},
                   {"PC1", 1, "127.0.0.3"},
                   {"PC1", 1, "127.0.0.1"}, // a second adapter with the same address
                   {"PC3", 1, ""},
                   {"PC3", 1, QVariant()},
                   {"PC4", 1, "0.0.0.0"}});
    frmPing window(session, fakeEchoes(log, 1));
    EXPECT_EQ(window.windowTitle(), "Ping All on network");
    EXPECT_EQ(statusOf(window), "Working...");
    QSignalSpy finished(&window, &frmPing::runFinished);
    window.show();
    ASSERT_TRUE(finished.wait(5000));

    const QString pad27(27, u' ');
    // One line per distinct address, ordered by computer; PC3 gets no line, and PC4 is shown as
    // INVALID without any request, so only three echoes start.
    EXPECT_EQ(lines(window), (QStringList{"PC1" + pad27 + " : 127.0.0.1            : OK       :7 ms",
                                          "PC1" + pad27 + " : 127.0.0.3            : OK       :7 ms",
                                          "PC2" + pad27 + " : 127.0.0.2            : OK       :7 ms",
                                          "PC4" + pad27 + " : 0.0.0.0              : INVALID  :"}));
    EXPECT_EQ(log.addresses, (QStringList{"127.0.0.1", "127.0.0.3", "127.0.0.2"}));
    EXPECT_EQ(statusOf(window), "Done");
    EXPECT_TRUE(button(window, "btnRefresh")->isEnabled());
    // A finished run leaves its recordset closed and all of its echoes released.
    EXPECT_FALSE(session.recordset().isOpen());
    EXPECT_EQ(log.live, 0);

    // Esc presses Refresh, which runs the list again; the window stays.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &esc);
    EXPECT_TRUE(window.isVisible());
    ASSERT_TRUE(finished.wait(5000));
    // The second run sends three more requests, but the list is refilled rather than appended to,
    // so it still has four lines.
    EXPECT_EQ(log.addresses.size(), 6);
    EXPECT_EQ(lines(window).size(), 4);
}

TEST_F(PingTest, UnansweredAndRefusedEchoesSaySo)
{
    openInventory({{"PC1", 1, "127.0.0.1"}, {"PC2", 1, "127.0.0.2"}});
    struct Case
    {
        const char* label;
        EchoRequest::Status status;
        QString ending;
    } cases[] = {
        {"no answer within the timeout", EchoRequest::Sent, " : FAILED   :"},
        {"no socket allowed", EchoRequest::NotPermitted, " : " + PingList::notPermittedResult()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        log = {};
        frmPing window(session, fakeEchoes(log, 0, c.status));
        // replyAtRead 0 means no fake ever replies, and the short timeout lets the unanswered case
        // end quickly.
        window.setEchoTimeout(1);
        QSignalSpy finished(&window, &frmPing::runFinished);
        window.show();
        ASSERT_TRUE(finished.wait(5000));
        const QStringList texts = lines(window);
        ASSERT_EQ(texts.size(), 2);
        for (const QString& text : texts) {
            EXPECT_TRUE(text.endsWith(c.ending)) << text.toStdString();
            // Each line carries its result exactly once, so no result is written twice for one
            // address.
            EXPECT_EQ(text.count(c.ending), 1);
        }
        EXPECT_TRUE(button(window, "btnRefresh")->isEnabled());
    }
}

TEST_F(PingTest, CloseStopsARunAtOnce)
{
    openInventory({{"PC1", 1, "127.0.0.1"}, {"PC2", 1, "127.0.0.2"}, {"PC3", 1, "127.0.0.3"}});
    frmPing window(session, fakeEchoes(log, 0)); // never answers; the wait is the real one
    QSignalSpy finished(&window, &frmPing::runFinished);
    window.show();
    // Waits until the first request has gone out, so that the close lands in the middle of a run.
    QTRY_COMPARE(log.addresses.size(), 1);
    EXPECT_TRUE(window.isRunning());
    EXPECT_FALSE(button(window, "btnRefresh")->isEnabled());
    EXPECT_TRUE(button(window, "cmdOK")->isEnabled());

    // OK hides the window and stops the run at once: the echo in flight is freed, the recordset is
    // closed and the list stays empty.
    button(window, "cmdOK")->click();
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.isRunning());
    EXPECT_EQ(log.live, 0); // the echo in flight is released
    EXPECT_FALSE(session.recordset().isOpen());
    // After pending events have had time to run, no further request has been sent and runFinished
    // has never been emitted.
    QTest::qWait(50);
    EXPECT_EQ(log.addresses.size(), 1);
    EXPECT_TRUE(lines(window).isEmpty());
    EXPECT_EQ(finished.count(), 0);
}

TEST_F(PingTest, PopupPingsLoopback)
{
    showAdapterRow("PC1?DEVNET", "127.0.0.1");
    {
        // The data folder exists only while the command runs.
        const TempDataFolder data(folder.path("data"));
        ToolCommands commands(workspace); // the real echo
        commands.mnuPingPrivate_Click();
    }
    ASSERT_EQ(ui.boxes().size(), 1);
    // On a system without ICMP sockets the popup shows "Can't ping", and the test skips.
    if (ui.boxes()[0].title == "Can't ping")
        GTEST_SKIP() << "this system permits neither an ICMP datagram socket nor a raw one";
    EXPECT_EQ(ui.boxes()[0].title, "Ping Reply");
    EXPECT_TRUE(ui.boxes()[0].text.startsWith("Ping replied in ")) << ui.boxes()[0].text.toStdString();
    EXPECT_TRUE(ui.boxes()[0].text.contains("ms from IP 127.0.0.1. Tried ("));
}

TEST_F(PingTest, PingAllShowsTheWindowModally)
{
    openInventory({{"PC1", 1, "127.0.0.1"}});
    QString lastLine;
    // The scripted modal callback takes the place of the dialog's own loop: it shows the window,
    // waits for the run, keeps the first line and closes the window through OK.
    ui.queueModal([&](QDialog& dialog) {
        auto& window = static_cast<frmPing&>(dialog);
        QSignalSpy finished(&window, &frmPing::runFinished);
        window.show();
        finished.wait(5000);
        lastLine = lines(window).value(0);
        window.cmdOK_Click();
        return window.result();
    });
    {
        const TempDataFolder data(folder.path("data"));
        ToolCommands commands(workspace); // the real echo, to 127.0.0.1 only
        commands.mnuPing_Click();
    }
    ASSERT_EQ(ui.calls().size(), 1);
    // The window was shown modally exactly once, recorded with the title "frmPing".
    EXPECT_EQ(ui.calls()[0].title, "frmPing");
    if (lastLine.endsWith(PingList::notPermittedResult()))
        GTEST_SKIP() << "this system permits neither an ICMP datagram socket nor a raw one";
    EXPECT_TRUE(lastLine.startsWith("PC1" + QString(27, u' ') + " : 127.0.0.1            : OK       :"))
        << lastLine.toStdString();
    EXPECT_TRUE(lastLine.endsWith(" ms"));
}

} // namespace
