#include "CraftedDatabases.h"

#include "Database.h"
#include "TestFolder.h"

#include <QFile>
#include <vector>

namespace {

// An inventory database from the schema, changed by `sql`.
QString schemaDatabase(const TestFolder& folder, const QString& name, const QString& sql)
{
    Database db;
    const QString path = folder.createDatabase(db, name);
    db.executeScript(sql);
    return path;
}

} // namespace

QString CraftedDatabases::sound(const TestFolder& folder, const QString& name)
{
    return schemaDatabase(folder, name,
                          "INSERT INTO Net (COMPUTERNAME) VALUES ('PC1'), ('PC2');"
                          "UPDATE Version SET LastImportDate = '20240310';");
}

QString CraftedDatabases::damagedPage(const TestFolder& folder, const QString& name)
{
    const QString path = schemaDatabase(folder, name,
                                        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                                        "INSERT INTO Net (COMPUTERNAME, \"Logon User Name\") "
                                        "SELECT 'PC' || i, printf('%.20c', 'u') FROM n;");
    qint64 pageSize = 0, page = 0;
    {
        Database db;
        db.open(path);
        pageSize = db.scalar("PRAGMA page_size").toLongLong();
        page = db.scalar("SELECT rootpage FROM sqlite_master WHERE name = 'Net'").toLongLong();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || !file.seek((page - 1) * pageSize) ||
        file.write(QByteArray(int(pageSize), '\x55')) != pageSize)
        throw std::runtime_error("cannot damage " + path.toStdString());
    return path;
}

QString CraftedDatabases::onlyVersion(const TestFolder& folder, const QString& name)
{
    Database db;
    db.create(folder.path(name));
    db.executeScript("CREATE TABLE Version (VersionNumber VARCHAR(255), Compatibility VARCHAR(255), "
                     "LastImportDate VARCHAR(8));"
                     "INSERT INTO Version VALUES ('1.20', '1.20;', '20240310');");
    return folder.path(name);
}

QString CraftedDatabases::endlessVersionView(const TestFolder& folder, const QString& name, bool rows)
{
    return schemaDatabase(
        folder, name,
        QString("DROP TABLE Version;"
                "CREATE VIEW Version AS WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) "
                "SELECT '1.20' AS VersionNumber, '1.20;' AS Compatibility, '20240310' AS "
                "LastImportDate FROM c %1;")
            .arg(rows ? "" : "WHERE x = 0"));
}

QString CraftedDatabases::missingColumn(const TestFolder& folder, const QString& name)
{
    return schemaDatabase(folder, name, "ALTER TABLE Net DROP COLUMN \"MAC Address\";");
}

const std::vector<CraftedDatabases::Crafted>& CraftedDatabases::unsound()
{
    static const std::vector<Crafted> all{
        {"DamagedPage", damagedPage, "database disk image is malformed"},
        {"OnlyVersion", onlyVersion, "no such table: Net"},
        {"VersionViewWithoutEnd", [](const TestFolder& f, const QString& n) { return endlessVersionView(f, n, false); },
         "Version is a view, not a table"},
        {"VersionViewOfEndlessRows",
         [](const TestFolder& f, const QString& n) { return endlessVersionView(f, n, true); },
         "Version is a view, not a table"},
        {"VersionVirtualTable",
         [](const TestFolder& f, const QString& n) {
             return schemaDatabase(f, n,
                                   "DROP TABLE Version;"
                                   "CREATE VIRTUAL TABLE Version USING fts5(VersionNumber, Compatibility, "
                                   "LastImportDate);"
                                   "INSERT INTO Version VALUES ('1.20', '1.20;', '20240310');");
         },
         "Version is a virtual table, not a table"},
        {"MissingColumn", missingColumn, "table Net does not have the columns of an inventory database"},
    };
    return all;
}
