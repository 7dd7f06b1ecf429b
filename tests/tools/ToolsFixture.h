/*
 * Shared fixture for the tool tests. ToolsConsole stands in for the main window and records what
 * the commands report to it. ToolsTest builds a test folder, a DbSession and a ToolContext around
 * that console, on a fixed clock. Tests create databases with makeDatabase and open one with open.
 * They then read the scripted UI's boxes and the console's records.
 */
#pragma once

#include "Clock.h"
#include "CommandStates.h"
#include "Database.h"
#include "DbSession.h"
#include "DbSessionView.h"
#include "ProgressDisplay.h"
#include "ScriptedUi.h"
#include "TestFolder.h"
#include "ToolContext.h"

#include <QFile>
#include <QMap>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

// The main window as the tools see it: records status texts, progress, menu states and tree builds.
class ToolsConsole : public DbSessionView, public ProgressDisplay, public CommandStateTarget
{
public:
    void setCommandEnabled(const QString& item, bool enabled) override { states[item] = enabled; }
    void setCommandChecked(const QString&, bool) override {}
    void setStatusText(const QString& text) override
    {
        statuses << text;
        // Lets a test act at the moment a command reports a given step.
        if (statusShown)
            statusShown(text);
    }
    QString statusText() const override { return statuses.isEmpty() ? QString() : statuses.last(); }
    void setProgressMaximum(int maximum) override { progressMaximum = maximum; }
    void setProgressValue(int value) override
    {
        progress << value;
        if (value > 0) // while an archive is written or read
            duringWork << QStringLiteral("%1 %2 %3")
                              .arg(states.value("mnuRestore", true))
                              .arg(states.value("mnuSelectDatabase", true))
                              .arg(states.value("mnuQuickImport", true));
    }
    void OpenQelDatabase() override { ++treeBuilds; }
    void clearTreeAndList() override { ++clears; }
    void mnuConfig_Click(int) override {}
    int16_t showConf() const override { return 1; }

    QStringList statuses;
    std::function<void(const QString&)> statusShown; // a test's hook into the command's steps
    QList<int> progress;
    QStringList duringWork; // "mnuRestore mnuSelectDatabase mnuQuickImport" enabled states
    int progressMaximum = 0;
    QMap<QString, bool> states;
    int treeBuilds = 0;
    int clears = 0;
};

// A working inventory database and the console around it, on a fixed clock.
class ToolsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ui.clear();
        // A fixed clock keeps dates stable; TearDown passes a null QDateTime to release it.
        Clock::setFixed(QDateTime(QDate(2024, 3, 10), QTime(12, 0)));
        // Backups go to the root of the test folder unless a test holds another folder.
        settings.hold(Setting::BackupDir, folder.path());
    }
    void TearDown() override { Clock::setFixed(QDateTime()); }

    QString importDir() const { return settings.text(Setting::ImportDir); }

    // A database of the given computers, last imported on `lastImport` ("yyyymmdd" or empty).
    QString makeDatabase(const QString& name, const QStringList& computers, const QString& lastImport = "20240310")
    {
        Database db;
        const QString path = folder.createDatabase(db, name);
        for (const QString& computer : computers)
            db.execute("INSERT INTO Net (COMPUTERNAME) VALUES (?)", {computer});
        // An empty lastImport stores NULL rather than empty text.
        db.execute("UPDATE Version SET LastImportDate = ?", {lastImport.isEmpty() ? QVariant() : QVariant(lastImport)});
        return path;
    }
    // Opens `path` as the console's database.
    void open(const QString& path)
    {
        session.selectDatabase(path);
        ASSERT_TRUE(session.CheckDatabase(session.databasePath()));
        // Boxes raised while opening are dropped, so that tests see only their own.
        ui.clear();
    }
    QStringList computersIn(const QString& path)
    {
        Database db;
        db.open(path);
        QStringList names;
        Statement rows(db, "SELECT COMPUTERNAME FROM Net ORDER BY COMPUTERNAME");
        while (rows.step())
            names << rows.value(0).toString();
        return names;
    }
    static QByteArray readAll(const QString& path)
    {
        QFile file(path);
        // A file that cannot be opened reads as "<missing>", so a comparison fails visibly instead
        // of matching empty content.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    QStringList boxTitles() const
    {
        QStringList titles;
        for (const ScriptedUi::Box& box : ui.boxes())
            titles << box.title;
        return titles;
    }

    ScriptedUi& ui = ScriptedUi::instance();
    TestFolder folder;
    ToolsConsole console;
    // session uses folder and console, and context uses session and settings, so these members
    // must stay declared in this order.
    DbSession session{console, console, console, nullptr, folder.path("program")};
    int treeRebuilds = 0;
    ConsoleSettings settings;
    // The context's tree hook counts rebuilds in treeRebuilds.
    ToolContext context{session, settings, console, console, [this] { ++treeRebuilds; }, nullptr, folder.path("data")};
};
