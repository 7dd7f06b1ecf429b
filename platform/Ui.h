#pragma once

#include <QString>

// The one door to the person: every message box and sound goes through the installed Ui, so a
// test can answer them with a scripted one.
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

    virtual ~Ui() = default;

    // Shows a modal message box; an empty title shows the program's title.
    virtual int msgBox(const QString& text, int flags = OkOnly, const QString& title = QString()) = 0;
    virtual void beep() = 0;

    static const QString& programTitle();

    // The installed door (the real one unless a test installed another).
    static Ui& current();
    // Installs `ui` (not owned); nullptr brings the real one back.
    static void install(Ui* ui);
};
