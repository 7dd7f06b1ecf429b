#pragma once

#include "Ui.h"

#include <QStringList>

class QFileDialog;

// The real door: Qt message boxes and dialogs.
class QtUi : public Ui
{
public:
    int msgBox(const QString& text, int flags, const QString& title) override;
    void beep() override;
    QString inputBox(const QString& prompt, const QString& title, const QString& defaultText) override;
    QString openFile(const FileRequest& request) override;
    QString saveFile(const FileRequest& request) override;
    QString chooseFolder(const QString& title, QWidget* owner, const QString& startFolder) override;
    bool choosePrinter(QPrinter& printer, PrintChoice& choice, QWidget* owner) override;
    int showModal(QDialog& window, QWidget* owner) override;
    bool openUrl(const QUrl& url) override;
    void setBusy(bool busy) override;

    // Qt name filters for a "description|pattern|..." filter: every letter of a pattern matches both
    // cases and "*.*" becomes "*".
    static QStringList nameFilters(const QString& filter);
    // Sets up an open (save false) or save dialog as the request asks.
    static void prepareFileDialog(QFileDialog& dialog, const FileRequest& request, bool save);
};
