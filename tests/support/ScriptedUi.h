#pragma once

#include "Ui.h"

#include <QList>
#include <QString>
#include <functional>

// The Ui of the tests: records every call and answers with what the test queued.
class ScriptedUi : public Ui
{
public:
    struct Box
    {
        QString text;
        int flags;
        QString title;
        QString wholeText; // what copying a box that names things takes; empty for other boxes
    };
    // Any other request: its kind ("input", "open", "save", "folder", "printer", "modal", "url"),
    // its title (the window's object name for "modal", the address for "url") and its detail
    // (the prompt, the filter, the start folder).
    struct Call
    {
        QString kind;
        QString title;
        QString detail;
    };
    using ModalScript = std::function<int(QDialog&)>;
    // Plays the person in the next print dialog: may change the printer; returns whether they confirm.
    using PrinterScript = std::function<bool(QPrinter&)>;

    void beep() override { ++m_beeps; }
    bool openUrl(const QUrl& url) override;
    void setBusy(bool busy) override { m_busy = busy; }

    // Answers of the next message boxes; without one a box answers OK (or No for Yes/No boxes).
    void queueAnswer(int result) { m_answers << result; }
    // Answers of the next input boxes, file dialogs (open and save alike) and folder dialogs;
    // without one they are cancelled.
    void queueInput(const QString& answer) { m_inputs << answer; }
    void queueFile(const QString& path) { m_files << path; }
    void queueFolder(const QString& path) { m_folders << path; }
    void queuePrinter(bool confirmed)
    {
        m_printers << [confirmed](QPrinter&) { return confirmed; };
    }
    void queuePrinterChoice(const PrinterScript& script) { m_printers << script; }
    // Runs while the next modal window is "shown"; without one the window is rejected at once.
    void queueModal(const ModalScript& script) { m_modals << script; }

    const QList<Box>& boxes() const { return m_boxes; }
    const QList<Call>& calls() const { return m_calls; }
    int beeps() const { return m_beeps; }
    bool busy() const { return m_busy; }
    void clear();

    // The installed scripted Ui (tests run with one installed).
    static ScriptedUi& instance();

protected:
    int showMessage(const QString& text, int flags, const QString& title) override;
    int showListing(const QString& text, const QString& wholeText, int flags, const QString& title) override;
    QString askText(const QString& prompt, const QString& title, const QString& defaultText) override;
    QString askFile(const FileRequest& request, bool save) override;
    QString askFolder(const QString& title, QWidget* owner, const QString& startFolder) override;
    bool askPrinter(QPrinter& printer, PrintChoice& choice, QWidget* owner) override;
    int runModal(QDialog& window, QWidget* owner) override;

private:
    template <typename T> static T next(QList<T>& queue, const T& otherwise)
    {
        return queue.isEmpty() ? otherwise : queue.takeFirst();
    }

    QList<int> m_answers;
    QList<QString> m_inputs, m_files, m_folders;
    QList<PrinterScript> m_printers;
    QList<ModalScript> m_modals;
    QList<Box> m_boxes;
    QList<Call> m_calls;
    int m_beeps = 0;
    bool m_busy = false;
};
