#pragma once

#include "Ui.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

class QFileDialog;

// The real door: Qt message boxes and dialogs.
class QtUi : public Ui
{
public:
    void beep() override;
    bool openUrl(const QUrl& url) override;
    void setBusy(bool busy) override;

    // Qt name filters for a "description|pattern|..." filter: every letter of a pattern matches both
    // cases and "*.*" becomes "*".
    static QStringList nameFilters(const QString& filter);
    // The width a window needs for its whole title bar: the title in a bold font, the frame's icon and
    // buttons.
    static int titleBarWidth(const QString& title);
    // Sets up an open (save false) or save dialog as the request asks.
    static void prepareFileDialog(QFileDialog& dialog, const FileRequest& request, bool save);

protected:
    int showMessage(const QString& text, int flags, const QString& title) override;
    int showListing(const QString& text, const QString& wholeText, int flags, const QString& title) override;
    QString askText(const QString& prompt, const QString& title, const QString& defaultText) override;
    QString askFile(const FileRequest& request, bool save) override;
    QString askFolder(const QString& title, QWidget* owner, const QString& startFolder) override;
    bool askPrinter(QPrinter& printer, PrintChoice& choice, QWidget* owner) override;
    int runModal(QDialog& window, QWidget* owner) override;

private:
    // A message box; Ctrl+C on it copies `wholeText`, or its text when that is empty.
    int showBox(const QString& text, const QString& wholeText, int flags, const QString& title);
    // The window a box or dialog opens over: the modal window in front (a dialog whose own button ran
    // the command), else the active window.
    QWidget* ownerWindow();

    QPointer<QWidget> m_lastOwner;
};
