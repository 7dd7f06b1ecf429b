#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

class AppError;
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
    int msgBox(const QString& text, int flags = OkOnly, const QString& title = QString());
    // A box that names things, one a line, as few as `shownNames` keeps (so that it fits the screen);
    // copying the box (Ctrl+C) takes `wholeText`, which names every one of them.
    int msgBox(const QString& text, int flags, const QString& title, const QString& wholeText);

    // The box of a list: `heading`, then `names` joined by `separator` as shownNames keeps them; its
    // copy names every one.
    int namesBox(const QString& heading, const QStringList& names, const QString& separator, int flags,
                 const QString& title);

    // How many names a box shows at most.
    static constexpr qsizetype ShownNames = 20;
    // `names` joined by `separator`: at most ShownNames of them, then "... and N more.".
    static QString shownNames(const QStringList& names, const QString& separator);
    // The box of an error: its description with the critical icon, titled `titlePrefix` followed by
    // its number ("Error #53"); a command whose box is titled otherwise gives its own ("Error#").
    void errorBox(const AppError& error, const QString& titlePrefix = QStringLiteral("Error #"));
    // The answer typed, or an empty text when cancelled.
    QString inputBox(const QString& prompt, const QString& title = QString(), const QString& defaultText = QString());
    // The chosen path or an empty text. The open dialog accepts a name that does not exist yet
    // (a new database is named with it); the save dialog does not ask before overwriting.
    QString openFile(const FileRequest& request);
    QString saveFile(const FileRequest& request);
    // The chosen folder, without a trailing "/" except for the root, or an empty text.
    QString chooseFolder(const QString& title, QWidget* owner, const QString& startFolder);
    // True when confirmed; `printer` and `choice` then hold the choices. Cancel changes neither.
    bool choosePrinter(QPrinter& printer, PrintChoice& choice, QWidget* owner);
    // Shows one of our own windows modally over `owner` (none: centred on the screen); returns its result.
    int showModal(QDialog& window, QWidget* owner = nullptr);

    virtual void beep() = 0;
    // Opens a web or mail address with the user's default program; false when none could be started.
    virtual bool openUrl(const QUrl& url) = 0;
    // The hourglass: one state, not a stack.
    virtual void setBusy(bool busy) = 0;

    // Runs before every modal box or dialog of any door (start-up closes its splash window with it);
    // an empty function removes it.
    static void setBeforeModal(std::function<void()> hook);

    static const QString& programTitle();

    // The installed door (the real one unless a test installed another).
    static Ui& current();
    // Installs `ui` (not owned); nullptr brings back the headless default, which the program
    // replaces with the real one at start.
    static void install(Ui* ui);

protected:
    // What each door does for the modal calls above.
    virtual int showMessage(const QString& text, int flags, const QString& title) = 0;
    // A box whose copy takes `wholeText`; a door without a clipboard shows `text` alone.
    virtual int showListing(const QString& text, const QString& wholeText, int flags, const QString& title);
    virtual QString askText(const QString& prompt, const QString& title, const QString& defaultText) = 0;
    virtual QString askFile(const FileRequest& request, bool save) = 0;
    virtual QString askFolder(const QString& title, QWidget* owner, const QString& startFolder) = 0;
    virtual bool askPrinter(QPrinter& printer, PrintChoice& choice, QWidget* owner) = 0;
    virtual int runModal(QDialog& window, QWidget* owner) = 0;
};

// The door of programs without a person: boxes are written to standard error and answered No or
// Cancel where they offer it, else OK; dialogs are cancelled.
class HeadlessUi : public Ui
{
public:
    void beep() override {}
    bool openUrl(const QUrl&) override { return false; }
    void setBusy(bool) override {}

protected:
    int showMessage(const QString& text, int flags, const QString& title) override;
    QString askText(const QString&, const QString&, const QString&) override { return QString(); }
    QString askFile(const FileRequest&, bool) override { return QString(); }
    QString askFolder(const QString&, QWidget*, const QString&) override { return QString(); }
    bool askPrinter(QPrinter&, PrintChoice&, QWidget*) override { return false; }
    int runModal(QDialog&, QWidget*) override { return 0; }
};
