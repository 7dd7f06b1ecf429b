/*
 * Implements the shared part of every Ui door. Each public modal call first runs the before-modal
 * hook, then hands over to the installed door's protected virtual that does the work. current()
 * returns the installed door, or a function-local HeadlessUi while none is installed. install only
 * stores the raw pointer, so the caller keeps the installed door alive until it installs another.
 */
#include "Ui.h"

#include "AppError.h"

#include <cstdio>

namespace {
Ui* installed = nullptr;
std::function<void()> beforeModal;

void announceModal()
{
    if (beforeModal)
        beforeModal();
}
} // namespace

const QString& Ui::programTitle()
{
    static const QString title = QStringLiteral("Brelkorn");
    return title;
}

Ui& Ui::current()
{
    static HeadlessUi headless;
    // Because the headless door is a static local, current() always has a door to return, even
    // before start-up installs the real one.
    return installed ? *installed : headless;
}

void Ui::install(Ui* ui)
{
    installed = ui;
}

void Ui::setBeforeModal(std::function<void()> hook)
{
    beforeModal = std::move(hook);
}

int Ui::msgBox(const QString& text, int flags, const QString& title)
{
    announceModal();
    return showMessage(text, flags, title);
}

int Ui::msgBox(const QString& text, int flags, const QString& title, const QString& wholeText)
{
    announceModal();
    return showListing(text, wholeText, flags, title);
}

int Ui::namesBox(const QString& heading, const QStringList& names, const QString& separator, int flags,
                 const QString& title)
{
    // Goes through the four-argument msgBox, so the before-modal hook runs exactly once for the
    // box.
    return msgBox(heading + shownNames(names, separator), flags, title, heading + names.join(separator));
}

QString Ui::shownNames(const QStringList& names, const QString& separator)
{
    if (names.size() <= ShownNames)
        return names.join(separator);
    // With 25 names this joins the first 20, adds one more separator and then "... and 5 more.".
    return QStringList(names.first(ShownNames)).join(separator) + separator +
           QStringLiteral("... and %1 more.").arg(names.size() - ShownNames);
}

int Ui::showListing(const QString& text, const QString&, int flags, const QString& title)
{
    // A door that does not override showListing shows only the shortened text and drops wholeText.
    return showMessage(text, flags, title);
}

void Ui::errorBox(const AppError& error, const QString& titlePrefix)
{
    // The box always has the critical icon and an OK button only; a prefix "Error #" and number 53
    // give the title "Error #53".
    msgBox(error.description(), Critical, titlePrefix + QString::number(error.number()));
}

QString Ui::inputBox(const QString& prompt, const QString& title, const QString& defaultText)
{
    announceModal();
    return askText(prompt, title, defaultText);
}

QString Ui::openFile(const FileRequest& request)
{
    announceModal();
    return askFile(request, false);
}

QString Ui::saveFile(const FileRequest& request)
{
    announceModal();
    return askFile(request, true);
}

QString Ui::chooseFolder(const QString& title, QWidget* owner, const QString& startFolder)
{
    announceModal();
    return askFolder(title, owner, startFolder);
}

bool Ui::choosePrinter(QPrinter& printer, PrintChoice& choice, QWidget* owner)
{
    announceModal();
    return askPrinter(printer, choice, owner);
}

int Ui::showModal(QDialog& window, QWidget* owner)
{
    announceModal();
    return runModal(window, owner);
}

int HeadlessUi::showMessage(const QString& text, int flags, const QString& title)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(title.isEmpty() ? programTitle() : title), qPrintable(text));
    // The low four bits pick the button set. YesNo answers No, OkOnly answers Ok, and any other
    // set answers Cancel. For example, YesNoCancel + Question is 35; 35 & 0x0F is 3, so the answer
    // is Cancel.
    return (flags & 0x0F) == YesNo ? No : (flags & 0x0F) == OkOnly ? Ok : Cancel;
}
