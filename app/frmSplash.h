#pragma once

#include <QImage>
#include <QWidget>

class QLabel;
class QTimer;

// The start-up window: borderless, on top, cut to the outline of its picture (pure blue is
// transparent), with the program's version and a status line. It closes itself when clicked or
// when TMRTerminate fires.
class frmSplash : public QWidget
{
    Q_OBJECT
public:
    explicit frmSplash(QWidget* parent = nullptr);

    QTimer* TMRTerminate = nullptr;
    QLabel* lblVersion = nullptr;

    // The window's shape: every pixel of `picture` except those of the transparent colour.
    static QRegion windowRegion(const QImage& picture);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QImage m_picture;
};
