#pragma once

#include "ScriptedUi.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <ctime>
#include <functional>

// A person at the keyboard while a report is prepared. Once its query runs (the hourglass is on and
// the wait window stands), it asks another window to repaint; when that window has been repainted
// meanwhile, it types into that window, which must not take it, and presses Esc on the wait window,
// both through the window system. It acts from a timer, so only while the query lets the windows
// process their events; and only once `ready` says so, when given.
class EscOnWaitWindow : public QObject
{
public:
    explicit EscOnWaitWindow(std::function<bool()> ready = {}) : m_ready(std::move(ready))
    {
        m_bystander.setObjectName(QStringLiteral("bystander"));
        m_bystander.installEventFilter(this);
        m_bystander.show();
        connect(&m_timer, &QTimer::timeout, this, [this] { act(); });
        m_timer.start(5);
    }

    // Whether Esc was pressed, after a repaint while the query ran.
    bool pressed() const { return m_pressed; }
    // Milliseconds of this thread's work since Esc was pressed: what the stop costs, not how long a
    // loaded machine took to give it the processor.
    qint64 sincePressed() const { return threadCpuMs() - m_pressedAt; }
    // Types into the other window now; what reached it.
    void type(char key) { QTest::keyClick(m_bystander.windowHandle(), key); }
    QString typed() const { return m_bystander.text(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++m_paints;
        return QObject::eventFilter(watched, event);
    }

private:
    void act()
    {
        QWidget* wait = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->objectName() == QLatin1String("frmCompiling") && window->isVisible())
                wait = window;
        if (m_pressed || !wait || !ScriptedUi::instance().busy() || (m_ready && !m_ready()))
            return;
        if (m_paintsAsked < 0) {
            m_paintsAsked = m_paints;
            m_bystander.update();
            return;
        }
        if (m_paints == m_paintsAsked)
            return;
        m_pressed = true;
        type('x');
        m_pressedAt = threadCpuMs();
        QTest::keyClick(wait->windowHandle(), Qt::Key_Escape);
    }

    static qint64 threadCpuMs()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    }

    std::function<bool()> m_ready;
    qint64 m_pressedAt = 0;
    QLineEdit m_bystander;
    QTimer m_timer;
    int m_paints = 0;
    int m_paintsAsked = -1;
    bool m_pressed = false;
};
