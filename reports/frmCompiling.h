#pragma once

#include <QElapsedTimer>
#include <QWidget>

// The small wait window that stands on top while a report is prepared. It is modal: while it stands
// no other window takes input, and Esc on it (or a request to close it) asks to stop the report.
class frmCompiling : public QWidget
{
    Q_OBJECT
public:
    explicit frmCompiling(QWidget* owner = nullptr);

    // Shows the window centred on its owner and paints it at once; takes no input meanwhile.
    void showNow();
    // For the progress handler of a report's queries: now and then lets the windows repaint and this
    // window take Esc; true once the person asked to stop.
    // `now`: whatever time has passed (something new to show).
    bool keepUp(bool now = false);
    bool stopRequested() const { return m_stopRequested; }

    // Tells the person the report they stopped was not made: "The report was stopped."
    static void tellStopped();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* m_owner;
    QElapsedTimer m_sinceEvents;
    bool m_stopRequested = false;
};
