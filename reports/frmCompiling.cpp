#include "frmCompiling.h"

#include "Twips.h"
#include "Ui.h"
#include "WidgetHelpers.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

frmCompiling::frmCompiling(QWidget* owner)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_owner(owner)
{
    const QString text = QStringLiteral("Compiling Information... Please wait");
    setObjectName(QStringLiteral("frmCompiling"));
    setWindowTitle(text);
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(twips::toPixels(4905), twips::toPixels(645));

    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);
    auto* label = new QLabel(text, frame);
    label->setObjectName(QStringLiteral("Label1"));
    QFont font = label->font();
    font.setPointSizeF(9.75);
    font.setBold(true);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    auto* inner = new QVBoxLayout(frame);
    inner->setContentsMargins(4, 2, 4, 2);
    inner->addWidget(label);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
}

void frmCompiling::showNow()
{
    centreOver(*this, m_owner);
    show();
    raise();
    // Esc must reach this window.
    activateWindow();
    repaint();
    // Lets the window system map and paint it; no input reaches any window meanwhile.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_sinceEvents.start();
}

bool frmCompiling::keepUp(bool now)
{
    // A few times a second is enough to repaint and to notice Esc; the query runs on meanwhile.
    constexpr qint64 kIntervalMs = 50;
    if (now || !m_sinceEvents.isValid() || m_sinceEvents.hasExpired(kIntervalMs)) {
        // Every event: this window is modal, so input reaches no other window.
        QCoreApplication::processEvents();
        m_sinceEvents.start();
    }
    return m_stopRequested;
}

void frmCompiling::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        m_stopRequested = true;
    else
        QWidget::keyPressEvent(event);
}

void frmCompiling::closeEvent(QCloseEvent* event)
{
    // The window goes when the report is ready or stopped; a request to close it asks to stop.
    event->ignore();
    m_stopRequested = true;
}

void frmCompiling::tellStopped()
{
    Ui::current().msgBox(QStringLiteral("The report was stopped."), Ui::Information);
}
