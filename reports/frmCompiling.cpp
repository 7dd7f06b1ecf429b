#include "frmCompiling.h"

#include "Twips.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

frmCompiling::frmCompiling(QWidget* owner)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_owner(owner)
{
    const QString text = QStringLiteral("Compiling Information... Please wait");
    setObjectName(QStringLiteral("frmCompiling"));
    setWindowTitle(text);
    setAttribute(Qt::WA_ShowWithoutActivating);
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
    QRect area = m_owner && m_owner->isVisible() ? m_owner->frameGeometry()
                 : screen()                      ? screen()->availableGeometry()
                                                 : QRect();
    if (area.isValid())
        move(area.center() - rect().center());
    show();
    raise();
    repaint();
    // Lets the window system map and paint it; no input reaches any window meanwhile.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
