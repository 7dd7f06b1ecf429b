#pragma once

#include "Ui.h"

// The real door: Qt message boxes.
class QtUi : public Ui
{
public:
    int msgBox(const QString& text, int flags, const QString& title) override;
    void beep() override;
};
