#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QString>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <functional>

// Qt's door for the window system's events. QTest hands its events straight to the widgets; an event
// queued here waits in the event loop like a key the user pressed, and reaches its window only when
// the loop takes input. Qt installs no header for it (Debian's qt6-base-private-dev would); this
// declares the function the library exports.
class QWindowSystemInterface
{
public:
    struct AsynchronousDelivery;
    template <typename Delivery>
    static bool handleKeyEvent(QWindow* window, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
                               const QString& text = QString(), bool autorepeat = false, ushort count = 1);
};

// A window beside long work: it asks to be repainted and has a key press queued for it as the user's
// would be, then records whether each arrived while `during()` held.
class BystanderWindow : public QWidget
{
public:
    explicit BystanderWindow(std::function<bool()> during) : m_during(std::move(during)) { resize(80, 40); }

    // Shows the window; once it is on the screen, asks for a repaint and queues a key press.
    bool showAndQueue()
    {
        show();
        if (!QTest::qWaitForWindowExposed(this))
            return false;
        update();
        return QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
            windowHandle(), QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    }

    // Lets every event in until the queued key press has arrived; false when it never does.
    bool keyArrives()
    {
        // A loop that last ran without input takes the input held back only once something wakes it,
        // as the next event from the window system would.
        QCoreApplication::postEvent(this, new QEvent(QEvent::User));
        QDeadlineTimer deadline(2000);
        while (keys == 0 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return keys == 1;
    }

    bool paintedDuring = false;
    bool keyDuring = false;
    int keys = 0;

protected:
    void paintEvent(QPaintEvent*) override { paintedDuring = paintedDuring || m_during(); }
    void keyPressEvent(QKeyEvent*) override
    {
        ++keys;
        keyDuring = keyDuring || m_during();
    }

private:
    std::function<bool()> m_during;
};
