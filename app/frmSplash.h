#pragma once

#include <QImage>
#include <QWidget>

class QLabel;
class QTimer;

// The start-up window: borderless, on top, cut to the outline of its picture (pure blue is
// transparent), with the program's version and a status line. It closes itself when clicked or
// when TMRTerminate fires; while it is held, the timer's close waits for the release.
class frmSplash : public QWidget
{
    Q_OBJECT
public:
    explicit frmSplash(QWidget* parent = nullptr);

    QTimer* TMRTerminate = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblStatus = nullptr;

    // Start-up holds the window on screen until its main window is shown.
    void setHeld(bool held);

    // The window's shape: every pixel of `picture` except those of the transparent colour.
    static QRegion windowRegion(const QImage& picture);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QImage m_picture;
    bool m_held = false;
    bool m_closeOnRelease = false;
};
