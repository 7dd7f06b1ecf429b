/*
 * Implements Ui with Qt widgets. Message boxes go through showBox, which turns flag bits into an
 * icon and buttons and maps the clicked button back to Ui's result codes. Boxes and text prompts
 * open over ownerWindow, which remembers the last owner for the moment when no window is active.
 * nameFilters converts filter strings for prepareFileDialog, and askPrinter copies a PrintChoice
 * into the printer and back out.
 */
#include "QtUi.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyle>

int QtUi::titleBarWidth(const QString& title)
{
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    // Beside the title, the frame's icon and three buttons, and some margin.
    return QFontMetrics(font).horizontalAdvance(title) +
           5 * QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
}

namespace {
// Ctrl+C on a box copies its text; on one that shows part of a list, the whole list.
class CopyWholeText : public QObject
{
public:
    explicit CopyWholeText(const QString& text) : m_text(text) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Returning true consumes the key, so the box's own copy handling does not run as well.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
            QGuiApplication::clipboard()->setText(m_text);
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QString m_text;
};
} // namespace

QWidget* QtUi::ownerWindow()
{
    // A modal window in front takes priority, because the others ignore input while it stands.
    QWidget* owner = QApplication::activeModalWidget();
    if (!owner)
        owner = QApplication::activeWindow();
    // In the moment after a box closed, before the window system activates a window again, none is
    // active: the next box opens over the window the last one opened over.
    if (!owner && m_lastOwner && m_lastOwner->isVisible())
        owner = m_lastOwner;
    // m_lastOwner is a QPointer, so it becomes null when that window is destroyed.
    m_lastOwner = owner;
    return owner;
}

int QtUi::showMessage(const QString& text, int flags, const QString& title)
{
    return showBox(text, QString(), flags, title);
}

int QtUi::showListing(const QString& text, const QString& wholeText, int flags, const QString& title)
{
    return showBox(text, wholeText, flags, title);
}

int QtUi::showBox(const QString& text, const QString& wholeText, int flags, const QString& title)
{
    QMessageBox box(ownerWindow());
    // Both the box and the filter live on the stack for the length of exec.
    CopyWholeText copy(wholeText.isEmpty() ? text : wholeText);
    box.installEventFilter(&copy);
    box.setWindowTitle(title.isEmpty() ? programTitle() : title);
    box.setText(text);
    // The upper four bits of flags choose the icon; any other value there shows no icon.
    switch (flags & 0xF0) {
    case Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    case Question:
        box.setIcon(QMessageBox::Question);
        break;
    case Exclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case Information:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    struct Choice
    {
        QMessageBox::StandardButton button;
        int result;
    };
    std::vector<Choice> choices;
    // The lower four bits choose the buttons; any value not listed gives a single OK.
    switch (flags & 0x0F) {
    case OkCancel:
        choices = {{QMessageBox::Ok, Ok}, {QMessageBox::Cancel, Cancel}};
        break;
    case YesNoCancel:
        choices = {{QMessageBox::Yes, Yes}, {QMessageBox::No, No}, {QMessageBox::Cancel, Cancel}};
        break;
    case YesNo:
        choices = {{QMessageBox::Yes, Yes}, {QMessageBox::No, No}};
        break;
    default:
        choices = {{QMessageBox::Ok, Ok}};
        break;
    }
    for (const Choice& choice : choices)
        box.addButton(choice.button);
    // DefaultButton2 makes the second button the default only when there is one: YesNo with it
    // defaults to No, while a lone OK stays the default.
    const size_t defaultIndex = (flags & DefaultButton2) && choices.size() > 1 ? 1 : 0;
    box.setDefaultButton(choices[defaultIndex].button);
    // The box sizes itself to its text and leaves the title the width of the title text only, which
    // the window frame then cuts ("Im… k!"): make room for the whole title bar.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        // A zero-height spacer in a new row spanning every column sets the box's minimum width.
        grid->addItem(new QSpacerItem(titleBarWidth(box.windowTitle()), 0), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
    // For standard buttons, exec returns the StandardButton value of the button clicked.
    const auto clicked = static_cast<QMessageBox::StandardButton>(box.exec());
    for (const Choice& choice : choices) {
        if (choice.button == clicked)
            return choice.result;
    }
    // Closed through the frame or Esc: the box's escape answer.
    return choices.size() == 1 ? Ok : (flags & 0x0F) == YesNo ? No : Cancel;
}

void QtUi::beep()
{
    QApplication::beep();
}

QString QtUi::askText(const QString& prompt, const QString& title, const QString& defaultText)
{
    bool ok = false;
    const QString answer = QInputDialog::getText(ownerWindow(), title.isEmpty() ? programTitle() : title, prompt,
                                                 QLineEdit::Normal, defaultText, &ok);
    // A cancel returns an empty string, the same as an empty answer.
    return ok ? answer : QString();
}

QStringList QtUi::nameFilters(const QString& filter)
{
    // "Text|*.txt|All|*.*" gives "Text ([tT][xX][tT])" and "All (*)"; a trailing description
    // without a pattern is ignored.
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList result;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& pattern : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            if (pattern.trimmed() == QStringLiteral("*.*")) {
                patterns << QStringLiteral("*");
                continue;
            }
            QString either;
            for (const QChar c : pattern.trimmed()) {
                // Only letters that have two case forms are bracketed; '*', digits and dots pass
                // through unchanged.
                if (c.isLetter() && c.toLower() != c.toUpper())
                    either += QLatin1Char('[') + c.toLower() + c.toUpper() + QLatin1Char(']');
                else
                    either += c;
            }
            patterns << either;
        }
        result << parts[i].trimmed() + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return result;
}

void QtUi::prepareFileDialog(QFileDialog& dialog, const FileRequest& request, bool save)
{
    dialog.setWindowTitle(request.title);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The dialog asks no overwrite question and shows no pattern details beside the descriptions.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setNameFilters(nameFilters(request.filter));
    dialog.setDefaultSuffix(request.defaultExtension);
    if (!request.startFolder.isEmpty())
        dialog.setDirectory(request.startFolder);
}

QString QtUi::askFile(const FileRequest& request, bool save)
{
    QFileDialog dialog(request.owner ? request.owner : ownerWindow());
    QtUi::prepareFileDialog(dialog, request, save);
    // Cancel, or an accept with no selection, gives an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

QString QtUi::askFolder(const QString& title, QWidget* owner, const QString& startFolder)
{
    const QString folder = QFileDialog::getExistingDirectory(owner, title, startFolder, QFileDialog::ShowDirsOnly);
    // "/data/x/" becomes "/data/x", but the root "/" keeps its only character.
    if (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        return folder.chopped(1);
    return folder;
}

bool QtUi::askPrinter(QPrinter& printer, PrintChoice& choice, QWidget* owner)
{
    // The dialog works on the printer itself, so a cancel puts back what it had before.
    const QPrinter::PrintRange range = printer.printRange();
    const int from = printer.fromPage();
    const int to = printer.toPage();
    const bool collate = printer.collateCopies();
    QPrintDialog dialog(&printer, owner);
    QAbstractPrintDialog::PrintDialogOptions options = QAbstractPrintDialog::PrintToFile |
                                                       QAbstractPrintDialog::PrintCollateCopies |
                                                       QAbstractPrintDialog::PrintShowPageSize;
    if (!choice.disablePageNumbers)
        options |= QAbstractPrintDialog::PrintPageRange;
    if (!choice.disableSelection)
        options |= QAbstractPrintDialog::PrintSelection;
    dialog.setOptions(options);
    // A printRange of 1 means a page range, 2 means the selection, and any other value means all
    // pages.
    printer.setPrintRange(choice.printRange == 1   ? QPrinter::PageRange
                          : choice.printRange == 2 ? QPrinter::Selection
                                                   : QPrinter::AllPages);
    // The page fields accept 1 to 65535.
    dialog.setMinMax(1, 65535);
    // Only a usable range is applied; otherwise the printer keeps its own pages.
    if (choice.fromPage > 0 && choice.toPage >= choice.fromPage)
        printer.setFromTo(choice.fromPage, choice.toPage);
    printer.setCollateCopies(choice.collate);
    if (dialog.exec() != QDialog::Accepted) {
        printer.setPrintRange(range);
        printer.setFromTo(from, to);
        printer.setCollateCopies(collate);
        return false;
    }
    choice.printRange = printer.printRange() == QPrinter::PageRange   ? 1
                        : printer.printRange() == QPrinter::Selection ? 2
                                                                      : 0;
    choice.fromPage = printer.fromPage();
    choice.toPage = printer.toPage();
    choice.copies = printer.copyCount();
    choice.collate = printer.collateCopies();
    // The print-to-file choice is read from whether the dialog left an output file name.
    choice.printToFile = !printer.outputFileName().isEmpty();
    return true;
}

int QtUi::runModal(QDialog& window, QWidget* owner)
{
    // Reparenting keeps the Dialog flag, so the window stays a separate window over its new owner.
    if (owner && window.parentWidget() != owner)
        window.setParent(owner, window.windowFlags() | Qt::Dialog);
    return window.exec();
}

bool QtUi::openUrl(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

void QtUi::setBusy(bool busy)
{
    if (busy) {
        // Only one wait cursor is ever pushed, however many times busy is set.
        if (!QApplication::overrideCursor())
            QApplication::setOverrideCursor(Qt::WaitCursor);
        return;
    }
    // Clearing pops every override cursor on the stack, including any pushed elsewhere.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}
