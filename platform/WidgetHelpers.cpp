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
    QRect area;
    if (over && over->isVisible())
        area = over->frameGeometry();
    else if (const QScreen* screen = window.screen())
        area = screen->availableGeometry();
    if (area.isValid())
        window.move(area.center() - window.rect().center());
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
