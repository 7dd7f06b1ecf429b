/*
 * Runs the ping window as a chain of events rather than a loop. startRun opens the query's record
 * set on the session, and nextRow reads one row, after which PingEm sends an echo. The socket
 * notifier or the single-shot timeout then calls echoEnded, which releases the echo and lets
 * rowDone write the line, advance the record set and queue nextRow through a zero-interval timer.
 * m_running marks a run in progress, and m_cancel, set by Close, turns every later step into a
 * no-op.
 */
#include "frmPing.h"

#include "AppError.h"
#include "Clock.h"
#include "DbSession.h"
#include "PingList.h"
#include "Twips.h"
#include "WidgetHelpers.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QSocketNotifier>
#include <QStatusBar>

// A null factory is replaced by one that makes IcmpEcho, so m_echoes can be called without a
// check.
frmPing::frmPing(DbSession& session, EchoFactory echoes, QWidget* owner)
    : QDialog(owner, FixedDialogFlags), m_session(session),
      m_echoes(echoes ? std::move(echoes) : EchoFactory([] { return std::make_unique<IcmpEcho>(); }))
{
    setObjectName(QStringLiteral("frmPing"));
    setWindowTitle(QStringLiteral("Ping All on network"));
    setFixedSize(twips::toPixels(9015), twips::toPixels(6765));

    lstPing = new QListWidget(this);
    lstPing->setObjectName(QStringLiteral("lstPing"));
    // Any fixed-pitch font keeps the columns in line.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(8.25);
    lstPing->setFont(font);

    picBut = new QWidget(this);
    picBut->setObjectName(QStringLiteral("picBut"));
    btnRefresh = new QPushButton(QStringLiteral("&Refresh"), picBut);
    btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    btnRefresh->setAutoDefault(false);
    btnRefresh->setGeometry(twips::toPixels(6660), twips::toPixels(60), twips::toPixels(1095), twips::toPixels(375));
    cmdOK = new QPushButton(QStringLiteral("Close"), picBut);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setAutoDefault(false);
    cmdOK->setGeometry(twips::toPixels(7800), twips::toPixels(60), twips::toPixels(1095), twips::toPixels(375));
    connect(btnRefresh, &QPushButton::clicked, this, &frmPing::btnRefresh_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmPing::cmdOK_Click);

    sbStatusBar = new QStatusBar(this);
    sbStatusBar->setObjectName(QStringLiteral("sbStatusBar"));
    sbStatusBar->setSizeGripEnabled(false);
    m_status = new QLabel(sbStatusBar);
    m_status->setObjectName(QStringLiteral("Status"));
    m_date = new QLabel(sbStatusBar);
    m_date->setObjectName(QStringLiteral("Date"));
    m_time = new QLabel(sbStatusBar);
    m_time->setObjectName(QStringLiteral("Time"));
    sbStatusBar->addWidget(m_status, 1);
    sbStatusBar->addPermanentWidget(m_date);
    sbStatusBar->addPermanentWidget(m_time);

    m_timeout.setSingleShot(true);
    // The wait defaults to MaxPasses times PassMs, 1000 ms, the same total as the one-address
    // ping; setEchoTimeout can change it.
    m_timeout.setInterval(PingList::EchoTimeoutMs);
    connect(&m_timeout, &QTimer::timeout, this, &frmPing::echoEnded);
    m_next.setSingleShot(true);
    // A zero interval runs nextRow on the next event-loop pass instead of inside rowDone. The list
    // can then repaint and Close can act between rows, and the call depth does not grow with the
    // row count.
    m_next.setInterval(0);
    connect(&m_next, &QTimer::timeout, this, &frmPing::nextRow);
    m_clock.setInterval(1000);
    connect(&m_clock, &QTimer::timeout, this, &frmPing::showClock);

    Form_Load();
}

frmPing::~frmPing()
{
    // Stopping here releases the echo and its notifier, and closes the record set if a run is
    // still open.
    stopRun();
}

void frmPing::Form_Load()
{
    m_cancel = false;
    setStatus(QStringLiteral("Working..."));
    showClock();
    m_clock.start();
}

void frmPing::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    SizeControls();
    // showEvent fires on every show, and m_activated limits the automatic run to the first. The
    // zero-delay timer lets the window paint before the query opens.
    if (!m_activated) { // the first run starts once the window is up
        m_activated = true;
        QTimer::singleShot(0, this, &frmPing::Form_Activate);
    }
}

void frmPing::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    SizeControls();
}

void frmPing::SizeControls()
{
    const int barHeight = sbStatusBar->sizeHint().height();
    const int buttonsHeight = twips::toPixels(555);
    sbStatusBar->setGeometry(0, height() - barHeight, width(), barHeight);
    picBut->setGeometry(0, height() - barHeight - buttonsHeight, width(), buttonsHeight);
    const int listHeight = height() - barHeight - buttonsHeight;
    // On a window shorter than the bar and buttons together, the list keeps its old geometry
    // instead of getting a negative height.
    if (listHeight >= 0)
        lstPing->setGeometry(0, 0, sbStatusBar->width(), listHeight);
}

void frmPing::keyPressEvent(QKeyEvent* event)
{
    // Refresh is the window's cancel button: Esc presses it, and never closes the window.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Refresh is disabled during a run, so Esc then does nothing.
        if (btnRefresh->isEnabled())
            btnRefresh->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// The window's close box acts as Close.
void frmPing::reject()
{
    cmdOK_Click();
}

void frmPing::Form_Activate()
{
    startRun();
}

void frmPing::btnRefresh_Click()
{
    startRun();
}

void frmPing::cmdOK_Click()
{
    m_cancel = true;
    stopRun();
    done(QDialog::Accepted);
}

void frmPing::startRun()
{
    // A second start during a run, or any start after Close, is ignored.
    if (m_running || m_cancel)
        return;
    btnRefresh->setEnabled(false);
    lstPing->clear();
    m_running = true;
    try {
        // The record set is not kept here; nextRow and rowDone reach it again through
        // m_session.recordset().
        m_session.openRecordset(QString::fromLatin1(PingList::Query));
    } catch (const AppError& error) {
        // A failed query leaves the list empty, re-enables Refresh and shows the error in the
        // status bar.
        m_running = false;
        btnRefresh->setEnabled(true);
        setStatus(error.description());
        return;
    }
    nextRow();
}

void frmPing::nextRow()
{
    // A step queued before Close or stopRun finds the flags changed and does nothing.
    if (m_cancel || !m_running)
        return;
    RecordSet& rows = m_session.recordset();
    if (rows.eof()) {
        // At the end the record set is closed here and m_running is cleared, so a later stopRun
        // finds nothing to close.
        rows.close();
        m_running = false;
        btnRefresh->setEnabled(true);
        setStatus(QStringLiteral("Done"));
        emit runFinished();
        return;
    }
    try {
        m_name = rows.field(0).value.toString();
        m_address = rows.field(1).value.toString();
    } catch (const AppError& error) {
        // The lines so far stay; the run ends and can be started again.
        stopRun();
        btnRefresh->setEnabled(true);
        setStatus(error.description());
        return;
    }
    // An invalid address gets its line without any echo and still advances through rowDone.
    if (PingList::isInvalidAddress(m_address))
        rowDone(PingList::invalidResult());
    else
        PingEm(m_address);
}

void frmPing::PingEm(const QString& TheIP)
{
    m_echo = m_echoes();
    // Only Sent goes on to wait; every other status writes its line at once.
    switch (m_echo->start(TheIP, PingList::payload(), PingList::EchoSetting)) {
    case EchoRequest::Sent:
        break;
    case EchoRequest::NotPermitted:
        releaseEcho();
        rowDone(PingList::notPermittedResult());
        return;
    case EchoRequest::BadAddress:
    case EchoRequest::SendFailed:
        releaseEcho();
        rowDone(PingList::failedResult());
        return;
    }
    // A reply already present when start returns is handled at once, with no notifier or timer.
    if (m_echo->replied()) {
        echoEnded();
        return;
    }
    // Without a socket descriptor only the timeout ends the wait, and echoEnded then writes FAILED
    // unless replied() has become true.
    if (m_echo->socketDescriptor() >= 0) {
        m_notifier = new QSocketNotifier(m_echo->socketDescriptor(), QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, [this] {
            // A notification that brings no reply leaves the timeout running.
            if (m_echo && m_echo->replied())
                echoEnded();
        });
    }
    m_timeout.start();
}

void frmPing::echoEnded()
{
    // A call that arrives after the echo was released does nothing.
    if (!m_echo)
        return;
    // The result is read before releaseEcho, which destroys the echo.
    const QString result = m_echo->replied() ? PingList::okResult(m_echo->elapsedMs()) : PingList::failedResult();
    releaseEcho();
    rowDone(result);
}

void frmPing::rowDone(const QString& result)
{
    lstPing->addItem(PingList::line(m_name, m_address, result));
    setStatus(QStringLiteral("Pinged : ") + m_address);
    // rowDone advances the record set once per row, whatever the result.
    m_session.recordset().moveNext();
    m_next.start(); // lets pending events run before the next row
}

void frmPing::releaseEcho()
{
    m_timeout.stop();
    if (m_notifier) { // off before its socket closes
        m_notifier->setEnabled(false);
        m_notifier->disconnect(this);
        m_notifier->deleteLater();
        m_notifier = nullptr;
    }
    m_echo.reset();
}

void frmPing::stopRun()
{
    m_next.stop();
    releaseEcho();
    if (m_running) {
        // The record set is closed only while a run holds it, so a stop after a finished run
        // leaves the session alone.
        m_session.closeRecordset();
        m_running = false;
    }
}

void frmPing::setStatus(const QString& text)
{
    m_status->setText(text);
}

void frmPing::showClock()
{
    const QDateTime now = Clock::now();
    // Date and time use the default locale's short formats, refreshed every second by m_clock.
    m_date->setText(QLocale().toString(now.date(), QLocale::ShortFormat));
    m_time->setText(QLocale().toString(now.time(), QLocale::ShortFormat));
}
