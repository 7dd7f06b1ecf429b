#include "WidgetHelpers.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>

bool IsFormLoaded(const QString& name)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [&name](QWidget* w) { return w->objectName() == name; });
}

void centreOver(QWidget& window, const QWidget* owner)
{
    const QWidget* over = owner ? owner->window() : nullptr;
    const bool overOwner = over && over->isVisible();
    const QScreen* screen = overOwner ? over->screen() : window.screen();
    if (!screen)
        return;
    const QRect room = screen->availableGeometry();
    QRect placed = window.rect();
    // A window just asked to be maximised may not have its new geometry yet: it will cover the room.
    const bool ownerCoversRoom = overOwner && (over->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
    placed.moveCenter(overOwner && !ownerCoversRoom ? over->frameGeometry().center() : room.center());
    // Over a small owner near the screen's edge, a larger window stays whole on the screen.
    placed.moveLeft(std::clamp(placed.left(), room.left(), std::max(room.left(), room.right() - placed.width())));
    placed.moveTop(std::clamp(placed.top(), room.top(), std::max(room.top(), room.bottom() - placed.height())));
    window.move(placed.topLeft());
}

void SelectAllText(QLineEdit* box)
{
    QTimer::singleShot(0, box, [box] { box->selectAll(); });
}

namespace {
class SelectAllFilter : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn)
            SelectAllText(static_cast<QLineEdit*>(watched));
        return false;
    }
};
} // namespace

void selectAllOnFocus(QLineEdit* box)
{
    box->installEventFilter(new SelectAllFilter(box));
}
