#pragma once

#include "Database.h"
#include "ScriptedUi.h"
#include "TempConfig.h"
#include "TempDataFolder.h"
#include "TestFolder.h"

#include <QStringList>
#include <gtest/gtest.h>

// The main window's tests: a temporary settings folder, and a data folder where the window finds its
// working database.
class MainWindowFixture : public testing::Test
{
protected:
    void SetUp() override { ScriptedUi::instance().clear(); }

    // The working database made from the schema and opened in `db`, with these computers in Net, each
    // last logged on 2026-12-01.
    void createWorkingDatabase(Database& db, const QStringList& computers)
    {
        data.createDatabase(db, QStringLiteral("Demodb.mdb"));
        for (const QString& name : computers)
            db.execute("INSERT INTO Net (COMPUTERNAME, \"Logon Date\") VALUES (?, '20261201')", {name});
    }

    TempConfig config;
    TestFolder data;
    TempDataFolder dataFolder{data.path()};
};
