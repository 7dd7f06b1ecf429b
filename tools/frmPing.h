#pragma once

#include "IcmpEcho.h"

#include <QDialog>
#include <QTimer>
#include <memory>

class DbSession;
class QLabel;
class QListWidget;
class QPushButton;
class QSocketNotifier;
class QStatusBar;
class QWidget;

// "Ping All on network": pings every recorded address one after the other and lists one line per
// computer and address. The run is driven by timers and the echo socket, never by a loop that waits,
// so Close stops it at any moment.
class frmPing : public QDialog
{
    Q_OBJECT

public:
    // `echoes` makes one echo per ping (the real one when empty).
    frmPing(DbSession& session, EchoFactory echoes = {}, QWidget* owner = nullptr);
    ~frmPing() override;

    // Sends one echo to TheIP; its result text comes to the run when the reply or the timeout arrives.
    void PingEm(const QString& TheIP);
    void SizeControls();

    // How long one echo waits for its reply.
    void setEchoTimeout(int ms) { m_timeout.setInterval(ms); }
    bool isRunning() const { return m_running; }

    void btnRefresh_Click();
    void cmdOK_Click();

signals:
    // A run went through every row.
    void runFinished();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    void Form_Load();
    void Form_Activate();
    void startRun();
    void nextRow();
    void echoEnded();
    void rowDone(const QString& result);
    void releaseEcho();
    void stopRun();
    void setStatus(const QString& text);
    void showClock();

    DbSession& m_session;
    EchoFactory m_echoes;

    QListWidget* lstPing;
    QWidget* picBut;
    QPushButton* btnRefresh;
    QPushButton* cmdOK;
    QStatusBar* sbStatusBar;
    QLabel* m_status;
    QLabel* m_date;
    QLabel* m_time;

    bool m_cancel = false;
    bool m_running = false;
    bool m_activated = false;
    QString m_name;
    QString m_address;
    std::unique_ptr<EchoRequest> m_echo;
    QSocketNotifier* m_notifier = nullptr; // a child, let go with deleteLater from inside its own signal
    QTimer m_timeout;                      // the echo's wait
    QTimer m_next;                         // the next row, after pending events
    QTimer m_clock;                        // the date and time panels
};
