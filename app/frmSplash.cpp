/*
 * Builds the start-up window: a fixed size given in twips and converted at the screen's logical
 * DPI, a picture painted once into m_picture, labels for the status and the version, and a window
 * mask cut from that same picture. paintEvent only copies the stored picture, so the mask and the
 * picture have to be made from the same final size(). TMRTerminate fires once after five seconds,
 * and a click closes the window at once. While the window is held, the timer's close is only
 * recorded in m_closeOnRelease, and setHeld(false) carries it out.
 */
#include "frmSplash.h"

#include "ProgramVersion.h"
#include "Twips.h"

#include <QBitmap>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QTimer>

namespace {
// The gradient runs between two greys and the text is navy, so pure blue is found only outside the
// rounded panel.
const QRgb transparentColour = qRgb(0, 0, 255);
const QColor navy(0, 0, 128);

// The picture: a rounded panel on the transparent colour, so the corners fall away.
QImage makePicture(const QSize& size)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(transparentColour);
    QPainter painter(&picture);
    // Without antialiasing every edge pixel is either exactly the transparent colour or panel
    // colour; blended edge pixels would stay inside the mask as a bluish fringe.
    painter.setRenderHint(QPainter::Antialiasing, false);
    QLinearGradient gradient(0, 0, 0, size.height());
    gradient.setColorAt(0, QColor(240, 244, 250));
    gradient.setColorAt(1, QColor(176, 190, 214));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    const int radius = size.height() / 8;
    // The -1 keeps the right and bottom edges inside the image, and the corner radius is an eighth
    // of the height.
    painter.drawRoundedRect(QRect(QPoint(0, 0), size).adjusted(0, 0, -1, -1), radius, radius);
    QFont title = painter.font();
    title.setBold(true);
    title.setPointSizeF(22);
    painter.setFont(title);
    painter.setPen(navy);
    // The title is centred in the upper two thirds, above the status and version lines.
    painter.drawText(QRect(0, 0, size.width(), size.height() * 2 / 3), Qt::AlignCenter,
                     QStringLiteral("VAND Professional"));
    return picture;
}

QLabel* label(QWidget* parent, const QString& text, bool bold, qreal points)
{
    auto* result = new QLabel(text, parent);
    QFont font = result->font();
    font.setBold(bold);
    font.setPointSizeF(points);
    result->setFont(font);
    QPalette palette = result->palette();
    palette.setColor(QPalette::WindowText, navy);
    result->setPalette(palette);
    result->setAttribute(Qt::WA_TranslucentBackground);
    return result;
}
} // namespace

frmSplash::frmSplash(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    // A logical DPI of zero or less falls back to 96.
    const int dpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
    auto px = [dpi](int size) { return twips::toPixels(size, dpi); };
    setFixedSize(px(6165), px(4020));

    lblStatus = label(this, QStringLiteral("Please Wait"), true, 8.25);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setAlignment(Qt::AlignCenter);
    lblStatus->setGeometry(0, px(3300), width(), px(255));
    auto* caption = label(this, QStringLiteral("Version Number :"), false, 8.25);
    caption->move(px(3540), px(3660));
    caption->adjustSize();
    lblVersion = label(this, ProgramVersion::fullText(), true, 12);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblVersion->move(px(4920), px(3600));
    lblVersion->adjustSize();

    // Shaped at the real size of the window, whatever the screen's resolution.
    m_picture = makePicture(size());
    // This runs after setFixedSize, so the picture and the mask match the window's final size.
    setMask(windowRegion(m_picture));

    TMRTerminate = new QTimer(this);
    TMRTerminate->setObjectName(QStringLiteral("TMRTerminate"));
    TMRTerminate->setInterval(5000);
    TMRTerminate->setSingleShot(true);
    connect(TMRTerminate, &QTimer::timeout, this, [this] {
        TMRTerminate->stop();
        // While the window is held, the close is recorded for setHeld to carry out.
        if (m_held)
            m_closeOnRelease = true;
        else
            close();
    });
    TMRTerminate->start();
}

void frmSplash::setHeld(bool held)
{
    m_held = held;
    // A release after the timer has fired closes the window now; a release before it leaves the
    // closing to the timer.
    if (!held && m_closeOnRelease)
        close();
}

QRegion frmSplash::windowRegion(const QImage& picture)
{
    return QRegion(QBitmap::fromImage(picture.createMaskFromColor(transparentColour, Qt::MaskInColor)));
}

void frmSplash::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The labels are child widgets and draw themselves over this picture.
    painter.drawImage(0, 0, m_picture);
}

void frmSplash::mousePressEvent(QMouseEvent*)
{
    // A click closes the window even while it is held.
    close();
}
