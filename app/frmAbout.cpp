/*
 * Builds the fixed-size About dialog from twip coordinates: a logo drawn at run time, title and
 * version labels filled by Form_Load, two separator rules and five contact link labels. Each link
 * label is made by linkLabel, which installs the dialog as that label's event filter. eventFilter
 * turns Enter or MouseMove on a link into the matching *_MouseMove handler, which sets the hover
 * colour, and a left-button release into the *_Click handler, which opens a web or mail URL built
 * from the label's text. Mouse movement over the dialog's own surface runs Form_MouseMove, which
 * puts hovered links back to the link colour. The only hover state is each label's WindowText
 * palette colour, which Form_MouseMove reads back.
 */
#include "frmAbout.h"

#include "MakerInfo.h"
#include "ProgramVersion.h"
#include "Twips.h"
#include "WidgetHelpers.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

// Form_MouseMove compares a label's text colour with HoverColour by value, so these two colours
// must stay different or hovered links are never reset.
const QColor frmAbout::LinkColour(0, 0, 192);
const QColor frmAbout::HoverColour(255, 0, 0);

namespace {
// Each value is converted on its own, so the right edge is toPixels(left) + toPixels(width) and
// not toPixels(left + width); neighbouring controls can therefore differ by a rounding pixel.
QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(twips::toPixels(left), twips::toPixels(top), twips::toPixels(width), twips::toPixels(height));
}

// Only WindowText is changed, in a copy of the label's palette that is then set back;
// Form_MouseMove later reads this same role to tell a hovered link from a plain one.
void setTextColour(QLabel* label, const QColor& colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

// Places the label absolutely with setGeometry, with no layout, and parents it to `parent`, which
// then owns and deletes it; by default the text sits at the left, centred vertically.
QLabel* plainLabel(QWidget* parent, const QString& text, const QRect& geometry,
                   Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(geometry);
    label->setAlignment(alignment);
    return label;
}

// The text's pixel size is a fifth of the picture height but never under 10: a 100-pixel-high
// picture gets 20-pixel text, and a 40-pixel one gets 10. The ellipse and text sit 8 pixels inside
// every edge.
QPixmap logo(const QSize& size)
{
    QPixmap picture(size);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 0, 128), 3));
    painter.setBrush(QColor(214, 224, 240));
    const QRect frame = picture.rect().adjusted(8, 8, -8, -8);
    painter.drawEllipse(frame);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(std::max(10, size.height() / 5));
    painter.setFont(font);
    painter.drawText(frame, Qt::AlignCenter, QStringLiteral("VAND"));
    return picture;
}
} // namespace

// Mouse tracking lets mouseMoveEvent arrive without a button held, which is what lets
// Form_MouseMove reset a link once the pointer leaves it for the dialog's surface.
frmAbout::frmAbout(QWidget* parent) : QDialog(parent, FixedDialogFlags)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About VandPro"));
    setFixedSize(twips::toPixels(4485), twips::toPixels(6510));
    setMouseTracking(true);

    auto* picture = new QLabel(this);
    picture->setGeometry(twipsRect(1320, 120, 1935, 1755));
    // The pixmap is drawn at the label's current size, so this call has to follow setGeometry.
    picture->setPixmap(logo(picture->size()));

    // Title and version start empty; Form_Load fills them as the last step of the constructor.
    lblTitle = plainLabel(this, QString(), twipsRect(240, 1980, 3975, 300), Qt::AlignCenter);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont titleFont = lblTitle->font();
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);
    lblVersion = plainLabel(this, QString(), twipsRect(240, 2340, 3975, 285), Qt::AlignCenter);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblDescription = plainLabel(this, QStringLiteral("Administration Module for VandPro"),
                                twipsRect(240, 2700, 4005, 270), Qt::AlignCenter);
    lblDescription->setObjectName(QStringLiteral("lblDescription"));
    // Two sunken horizontal rules, at tops 3120 and 3870 twips, frame the contact heading.
    for (int top : {3120, 3870}) {
        auto* line = new QFrame(this);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        line->setGeometry(twipsRect(195, top, 4095, 30));
    }
    lblDisclaimer = plainLabel(this, QStringLiteral("Contact Information:"), twipsRect(195, 4065, 2400, 240));
    lblDisclaimer->setObjectName(QStringLiteral("lblDisclaimer"));
    QFont underlined = lblDisclaimer->font();
    underlined.setUnderline(true);
    lblDisclaimer->setFont(underlined);

    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    // The office names get a colon and are right-aligned, so they end just before the links, which
    // start at 1680 twips.
    plainLabel(this, maker::firstOffice + QLatin1Char(':'), twipsRect(60, 4440, 1395, 240), right);
    plainLabel(this, maker::secondOffice + QLatin1Char(':'), twipsRect(60, 5040, 1395, 240), right);
    plainLabel(this, QStringLiteral("HTTP:"), twipsRect(60, 5520, 1425, 240), right);

    // The labels show exactly what they open.
    txtEmail[2] = linkLabel(QStringLiteral("txtEmail(2)"), maker::firstOfficeSales, 1680, 4440);
    // The array slots are not in screen order: slot 2 is the top address and slot 0 the one under
    // it. The Index that the click and hover handlers receive is the slot, not the row.
    txtEmail[0] = linkLabel(QStringLiteral("txtEmail(0)"), maker::firstOfficeSupport, 1680, 4680);
    txtEmail[1] = linkLabel(QStringLiteral("txtEmail(1)"), maker::secondOfficeSales, 1680, 5040);
    txtEmail[3] = linkLabel(QStringLiteral("txtEmail(3)"), maker::secondOfficeSupport, 1680, 5280);
    lblWeb = linkLabel(QStringLiteral("lblWeb"), maker::webHost, 1680, 5520);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(twipsRect(3225, 6000, 1140, 375));
    // As the default button, OK is pressed by Enter.
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);

    Form_Load();
}

// Each link is 2700 by 240 twips, underlined at 8.25 points, with a pointing cursor. Mouse
// tracking and the dialog as event filter let eventFilter see moves and clicks on the label; the
// label starts in LinkColour.
QLabel* frmAbout::linkLabel(const QString& name, const QString& text, int left, int top)
{
    auto* label = plainLabel(this, text, twipsRect(left, top, 2700, 240));
    label->setObjectName(name);
    QFont font = label->font();
    font.setUnderline(true);
    font.setPointSizeF(8.25);
    label->setFont(font);
    label->setCursor(Qt::PointingHandCursor);
    label->setMouseTracking(true);
    label->installEventFilter(this);
    setTextColour(label, LinkColour);
    return label;
}

void frmAbout::Form_Load()
{
    lblVersion->setText(QStringLiteral("Version ") + ProgramVersion::fullText());
    lblTitle->setText(QStringLiteral("VAND Pro Admin Module"));
}

void frmAbout::cmdOK_Click()
{
    accept();
}

// Esc and the close button go through cmdOK_Click, so every way out of the dialog ends accepted.
void frmAbout::reject()
{
    cmdOK_Click();
}

void frmAbout::Form_MouseMove()
{
    // All five links are checked, and only those still in HoverColour are repainted in LinkColour.
    for (QLabel* label : {txtEmail[0], txtEmail[1], txtEmail[2], txtEmail[3], lblWeb}) {
        if (label->palette().color(QPalette::WindowText) == HoverColour)
            setTextColour(label, LinkColour);
    }
}

void frmAbout::lblWeb_Click()
{
    maker::openLink(maker::webUrl(lblWeb->text()));
}

void frmAbout::lblWeb_MouseMove()
{
    setTextColour(lblWeb, HoverColour);
}

void frmAbout::txtEmail_Click(int Index)
{
    // at() throws std::out_of_range for an Index outside 0 to 3, where operator[] would not check.
    maker::openLink(maker::mailUrl(txtEmail.at(static_cast<size_t>(Index))->text()));
}

void frmAbout::txtEmail_MouseMove(int Index)
{
    // Among the addresses only the one at Index ends up red. The web link is also put back to
    // LinkColour, so moving from it to an address leaves just one hovered link.
    for (size_t i = 0; i < txtEmail.size(); ++i)
        setTextColour(txtEmail[i], static_cast<int>(i) == Index ? HoverColour : LinkColour);
    setTextColour(lblWeb, LinkColour);
}

void frmAbout::mouseMoveEvent(QMouseEvent* event)
{
    // The colours are reset before the base class sees the move.
    Form_MouseMove();
    QDialog::mouseMoveEvent(event);
}

bool frmAbout::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Enter counts as a hover, as MouseMove does, so a link turns red as soon as the pointer
    // crosses into it and before it moves inside.
    const bool hover = type == QEvent::Enter || type == QEvent::MouseMove;
    // Only a left-button release counts as a click; presses and other buttons pass on. The cast
    // holds because a MouseButtonRelease event is a QMouseEvent.
    const bool click =
        type == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
    if (!hover && !click)
        return QDialog::eventFilter(watched, event);
    if (watched == lblWeb) {
        hover ? lblWeb_MouseMove() : lblWeb_Click();
        // A handled event returns true, so the label itself never processes it.
        return true;
    }
    for (size_t i = 0; i < txtEmail.size(); ++i) {
        if (watched == txtEmail[i]) {
            hover ? txtEmail_MouseMove(static_cast<int>(i)) : txtEmail_Click(static_cast<int>(i));
            return true;
        }
    }
    // Events on any other watched object, or on no link, fall through to the base class.
    return QDialog::eventFilter(watched, event);
}
