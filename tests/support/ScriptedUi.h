#pragma once

#include "Ui.h"

#include <QList>
#include <QString>

// The Ui of the tests: records every call and answers with what the test queued.
class ScriptedUi : public Ui
{
public:
    struct Box
    {
        QString text;
        int flags;
        QString title;
    };

    int msgBox(const QString& text, int flags, const QString& title) override;
    void beep() override { ++m_beeps; }

    // Answers of the next message boxes; without one a box answers OK (or No for Yes/No boxes).
    void queueAnswer(int result) { m_answers << result; }
    const QList<Box>& boxes() const { return m_boxes; }
    int beeps() const { return m_beeps; }
    void clear();

    // The installed scripted Ui (tests run with one installed).
    static ScriptedUi& instance();

private:
    QList<int> m_answers;
    QList<Box> m_boxes;
    int m_beeps = 0;
};
