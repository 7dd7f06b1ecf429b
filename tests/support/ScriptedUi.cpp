/*
 * Implements the Ui by recording each request and answering from queues the test fills beforehand.
 * Message and listing boxes go to boxes(), and every other request goes to calls(). Each answer is
 * taken from the front of its queue, and a fallback is used once the queue is empty. A test
 * reaches the installed object through instance().
 */
#include "ScriptedUi.h"

#include <QDialog>
#include <stdexcept>

int ScriptedUi::showMessage(const QString& text, int flags, const QString& title)
{
    // A plain message is a listing with no whole text, so both kinds of box are recorded the same
    // way.
    return showListing(text, QString(), flags, title);
}

int ScriptedUi::showListing(const QString& text, const QString& wholeText, int flags, const QString& title)
{
    m_boxes << Box{text, flags, title, wholeText};
    if (!m_answers.isEmpty())
        return m_answers.takeFirst();
    // Only the low four bits of the flags choose the fallback, so extra icon or default-button
    // bits do not turn a Yes/No box into an OK box.
    return (flags & 0x0F) == YesNo ? No : Ok;
}

QString ScriptedUi::askText(const QString& prompt, const QString& title, const QString&)
{
    m_calls << Call{QStringLiteral("input"), title, prompt};
    return next(m_inputs, QString());
}

QString ScriptedUi::askFile(const FileRequest& request, bool save)
{
    m_calls << Call{save ? QStringLiteral("save") : QStringLiteral("open"), request.title, request.filter};
    return next(m_files, QString());
}

QString ScriptedUi::askFolder(const QString& title, QWidget*, const QString& startFolder)
{
    m_calls << Call{QStringLiteral("folder"), title, startFolder};
    return next(m_folders, QString());
}

bool ScriptedUi::askPrinter(QPrinter& printer, PrintChoice&, QWidget*)
{
    m_calls << Call{QStringLiteral("printer"), QString(), QString()};
    // With no script queued the dialog counts as cancelled. A queued script runs once and may
    // change the printer before it answers.
    return !m_printers.isEmpty() && m_printers.takeFirst()(printer);
}

int ScriptedUi::runModal(QDialog& window, QWidget*)
{
    m_calls << Call{QStringLiteral("modal"), window.objectName(), QString()};
    // With no script queued the window is rejected and no code runs against it.
    if (m_modals.isEmpty())
        return QDialog::Rejected;
    return m_modals.takeFirst()(window);
}

bool ScriptedUi::openUrl(const QUrl& url)
{
    m_calls << Call{QStringLiteral("url"), url.toString(), QString()};
    return true;
}

// Assigning a fresh object empties every queue and record and resets the beep count and busy flag
// together.
void ScriptedUi::clear()
{
    *this = ScriptedUi();
}

ScriptedUi& ScriptedUi::instance()
{
    // Throws std::logic_error when the installed Ui is not a ScriptedUi.
    auto* ui = dynamic_cast<ScriptedUi*>(&Ui::current());
    if (!ui)
        throw std::logic_error("no scripted Ui installed");
    return *ui;
}
