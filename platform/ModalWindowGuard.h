#pragma once

#include <QObject>

// While a modal window stands, every other window of the program ignores input. Some window managers
// give dialogs a minimise button whatever they are asked, and a minimised modal window would leave
// the console deaf until it is found again: this brings such a window back at once. One object,
// made after the application, watches every window.
class ModalWindowGuard : public QObject
{
    Q_OBJECT

public:
    explicit ModalWindowGuard(QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
