/*
 * Watches every object in the application and undoes the minimizing of a modal window, restoring,
 * showing, raising and activating it in a queued call once the state change has been handled.
 */
#include "ModalWindowGuard.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

ModalWindowGuard::ModalWindowGuard(QObject* parent) : QObject(parent)
{
    qApp->installEventFilter(this);
}

bool ModalWindowGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::WindowStateChange && watched->isWidgetType()) {
        auto* window = static_cast<QWidget*>(watched);
        if (window->isWindow() && window->isModal() && window->isMinimized()) {
            // After the state change has been handled: restoring inside it would be undone.
            QTimer::singleShot(0, window, [window = QPointer<QWidget>(window)] {
                // The guarded pointer turns a deleted window into a no-op; a window hidden or
                // restored meanwhile is left alone.
                if (!window || !window->isVisible() || !window->isMinimized())
                    return;
                window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
                window->show();
                window->raise();
                window->activateWindow();
            });
        }
    }
    // Never consumes the event.
    return QObject::eventFilter(watched, event);
}
