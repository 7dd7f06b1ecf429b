#pragma once

#include <QString>
#include <QUrl>

class QDialog;
class QPrinter;
class QWidget;

// The one door to the person: every message box, dialog, sound and cursor change goes through the
// installed Ui, so a test can answer them with a scripted one.
class Ui
{
public:
    // Button and icon flags of a message box, combined by addition.
    enum Flags {
        OkOnly = 0,
        OkCancel = 1,
        YesNoCancel = 3,
        YesNo = 4,
        Critical = 16,
        Question = 32,
        Exclamation = 48,
        Information = 64,
        DefaultButton2 = 256,
    };
    // The button a message box was closed with.
    enum Result { Ok = 1, Cancel = 2, Yes = 6, No = 7 };

    // An open or save dialog. `filter` pairs descriptions and patterns with "|", as in
    // "VAND Database (*.mdb)|*.MDB"; patterns match without regard to case and "*.*" is every file.
    struct FileRequest
    {
        QString filter;
        QString title;
        QString defaultExtension; // without the dot; added to a name typed without one
        QWidget* owner = nullptr;
        QString startFolder; // empty: the system's choice
    };

    // The print dialog's choices, read and written back on OK.
    struct PrintChoice
    {
        int printRange = 0; // 0 all, 1 page numbers, 2 selection
        bool disablePageNumbers = false;
        int fromPage = 0;
        int toPage = 0;
        bool disableSelection = false;
        int copies = 1;
        bool printToFile = false;
        bool collate = false;
    };

    virtual ~Ui() = default;

    // Shows a modal message box; an empty title shows the program's title.
    virtual int msgBox(const QString& text, int flags = OkOnly, const QString& title = QString()) = 0;
    virtual void beep() = 0;
    // The answer typed, or an empty text when cancelled.
    virtual QString inputBox(const QString& prompt, const QString& title = QString(),
                             const QString& defaultText = QString()) = 0;
    // The chosen path or an empty text. The open dialog accepts a name that does not exist yet
    // (a new database is named with it); the save dialog does not ask before overwriting.
    virtual QString openFile(const FileRequest& request) = 0;
    virtual QString saveFile(const FileRequest& request) = 0;
    // The chosen folder, without a trailing "/" except for the root, or an empty text.
    virtual QString chooseFolder(const QString& title, QWidget* owner, const QString& startFolder) = 0;
    // True when confirmed; `printer` and `choice` then hold the choices.
    virtual bool choosePrinter(QPrinter& printer, PrintChoice& choice, QWidget* owner) = 0;
    // Shows one of our own windows modally over `owner` (none: centred on the screen); returns its result.
    virtual int showModal(QDialog& window, QWidget* owner = nullptr) = 0;
    // Opens a web or mail address with the user's default program; false when none could be started.
    virtual bool openUrl(const QUrl& url) = 0;
    // The hourglass: one state, not a stack.
    virtual void setBusy(bool busy) = 0;

    static const QString& programTitle();

    // The installed door (the real one unless a test installed another).
    static Ui& current();
    // Installs `ui` (not owned); nullptr brings the real one back.
    static void install(Ui* ui);
};
