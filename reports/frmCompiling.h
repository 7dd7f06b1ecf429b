#pragma once

#include <QWidget>

// The small wait window that stands on top while a report is prepared.
class frmCompiling : public QWidget
{
    Q_OBJECT
public:
    explicit frmCompiling(QWidget* owner = nullptr);

    // Shows the window centred on its owner and paints it at once; takes no input meanwhile.
    void showNow();

private:
    QWidget* m_owner;
};
