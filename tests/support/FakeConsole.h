/*
 * Stands in for the console's main window in command tests. One object serves as the session's
 * view, the browser panes, the progress display and the command-state target. It also owns the
 * session, the navigation and the workspace that the commands act through. Status texts are kept
 * in order, and every other call is accepted and dropped.
 */
#pragma once

#include "CommandStates.h"
#include "ConsoleSettings.h"
#include "DbSession.h"
#include "DbSessionView.h"
#include "FakeBrowserView.h"
#include "ProgressDisplay.h"
#include "TreeNavigation.h"
#include "Workspace.h"

#include <QStringList>
#include <QWidget>

// A console without its main window, for the command objects: records the status texts (which
// tell each re-link of the database: "Checking VAND Database ...").
class FakeConsole : public DbSessionView, public FakeBrowserView, public ProgressDisplay, public CommandStateTarget
{
public:
    FakeConsole() : session(*this, *this, *this, nullptr, QString()), navigation(session, *this, *this, *this) {}

    // Counts exact matches only: the texts "Checking VAND Database ...", "Ready", "Checking VAND
    // Database ..." give 2.
    int relinks() const { return static_cast<int>(statusTexts.count(QStringLiteral("Checking VAND Database ..."))); }

    void setCommandEnabled(const QString&, bool) override {}
    void setCommandChecked(const QString&, bool) override {}
    void setStatusText(const QString& text) override { statusTexts << text; }
    QString statusText() const override { return statusTexts.isEmpty() ? QString() : statusTexts.last(); }
    void setProgressMaximum(int) override {}
    void setProgressValue(int) override {}
    void OpenQelDatabase() override {}
    void clearTreeAndList() override {}
    void mnuConfig_Click(int) override {}
    int16_t showConf() const override { return 1; }

    QStringList statusTexts;
    DbSession session;
    TreeNavigation navigation;
    QWidget window;
    ConsoleSettings settings;
    // Members are built in declaration order, so the workspace, declared last, is handed a
    // session, navigation, window and settings that already exist.
    Workspace workspace{session, navigation, *this, *this, *this, &window, settings};
};
