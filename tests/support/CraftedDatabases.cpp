/*
 * Makes SQLite files that open normally but must be refused as inventories: each starts from the
 * inventory schema or from an empty file, then is changed by SQL or by writing bytes into the file
 * directly. schemaDatabase is the common start: it creates the schema database through TestFolder
 * and runs a script on that connection. sound, followedByZeros and writeAheadLogMode build on one
 * another, and unsound pairs each maker with a title and a fragment that the refusal's description
 * must contain. That table is built on the first call and kept for the rest of the run.
 */
#include "CraftedDatabases.h"

#include "Database.h"
#include "InventorySchema.h"
#include "TestFolder.h"

#include <QFile>
#include <vector>

namespace {

// An inventory database from the schema, changed by `sql`.
QString schemaDatabase(const TestFolder& folder, const QString& name, const QString& sql)
{
    Database db;
    const QString path = folder.createDatabase(db, name);
    // The script may hold several statements separated by semicolons, all run on the connection
    // that createDatabase set up.
    db.executeScript(sql);
    return path;
}

} // namespace

QString CraftedDatabases::sound(const TestFolder& folder, const QString& name)
{
    // Two computers and an eight-character import date give the check rows to read in both Net and
    // Version.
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
    // SQLite numbers pages from 1, so page p starts at byte (p - 1) * pageSize: with 4096-byte
    // pages, root page 2 is overwritten from byte 4096 to 8191.
    qint64 pageSize = 0, page = 0;
    {
        // The page size and Net's root page are read in their own block, so this Database object
        // is destroyed before QFile writes into the file.
        Database db;
        db.open(path);
        pageSize = db.scalar("PRAGMA page_size").toLongLong();
        page = db.scalar("SELECT rootpage FROM sqlite_master WHERE name = 'Net'").toLongLong();
    }
    QFile file(path);
    // A failure to open the file, seek to the page or write the whole page throws, rather than
    // returning a file that was never damaged.
    if (!file.open(QIODevice::ReadWrite) || !file.seek((page - 1) * pageSize) ||
        file.write(QByteArray(int(pageSize), '\x55')) != pageSize)
        throw std::runtime_error("cannot damage " + path.toStdString());
    return path;
}

QString CraftedDatabases::onlyVersion(const TestFolder& folder, const QString& name)
{
    Database db;
    // This is built with create rather than from the schema, so the file holds this one table
    // alone.
    db.create(folder.path(name));
    db.executeScript("CREATE TABLE Version (VersionNumber VARCHAR(255), Compatibility VARCHAR(255), "
                     "LastImportDate VARCHAR(8));"
                     "INSERT INTO Version VALUES ('1.20', '1.20;', '20240310');");
    return folder.path(name);
}

QString CraftedDatabases::endlessVersionView(const TestFolder& folder, const QString& name, bool rows)
{
    // With rows, the CTE yields rows without end; with WHERE x = 0, no row ever matches because x
    // counts up from 1, so a query waits for ever for its first row.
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

QString CraftedDatabases::followedByZeros(const TestFolder& folder, const QString& name, qint64 bytes)
{
    const QString path = sound(folder, name);
    // QFile::resize on a file that is not open grows it by its path, and the new bytes read as
    // zeros.
    QFile file(path);
    if (!file.resize(file.size() + bytes)) // sparse: no disk for the zeros
        throw std::runtime_error("cannot lengthen " + path.toStdString());
    return path;
}

QString CraftedDatabases::staleHeaderFollowedByZeros(const TestFolder& folder, const QString& name, qint64 bytes)
{
    const QString path = followedByZeros(folder, name, bytes);
    // The change that wrote the page count (at 92) is no longer the last change (at 24).
    QFile file(path);
    // SQLite trusts the page count at offset 28 only while the value at 92 equals the change
    // counter at 24; zeroing those four bytes breaks that match unless the counter is also zero,
    // so the size must come from the file's length, zeros included.
    if (!file.open(QIODevice::ReadWrite) || !file.seek(92) || file.write(QByteArray(4, '\0')) != 4)
        throw std::runtime_error("cannot mark the header of " + path.toStdString());
    return path;
}

QString CraftedDatabases::writeAheadLogMode(const TestFolder& folder, const QString& name)
{
    const QString path = sound(folder, name);
    Database db;
    db.open(path);
    db.scalar("PRAGMA journal_mode = WAL");
    return path;
}

QString CraftedDatabases::utf16(const TestFolder& folder, const QString& name)
{
    Database db;
    db.create(folder.path(name));
    db.execute("PRAGMA encoding = 'UTF-16le'");
    db.executeScript(InventorySchema::sql());
    return folder.path(name);
}

qint64 CraftedDatabases::pageSizeOf(const QString& path)
{
    Database db;
    db.open(path);
    return db.scalar("PRAGMA page_size").toLongLong();
}

const std::vector<CraftedDatabases::Crafted>& CraftedDatabases::unsound()
{
    // Makers that need more than a folder and a name are wrapped in lambdas that fix their other
    // arguments; each says is a fragment to find in the error, such as "more than its".
    static const std::vector<Crafted> all{
        {"DamagedPage", damagedPage, "database disk image is malformed"},
        {"OnlyVersion", onlyVersion, "the table \"Version\" differs from the one of the inventory schema"},
        {"VersionViewWithoutEnd", [](const TestFolder& f, const QString& n) { return endlessVersionView(f, n, false); },
         "\"Version\" is a view, not a table"},
        {"VersionViewOfEndlessRows",
         [](const TestFolder& f, const QString& n) { return endlessVersionView(f, n, true); },
         "\"Version\" is a view, not a table"},
        {"VersionVirtualTable",
         [](const TestFolder& f, const QString& n) {
             // The fts5 table is filled with the same values as before, so only the kind of
             // Version differs from the schema.
             return schemaDatabase(f, n,
                                   "DROP TABLE Version;"
                                   "CREATE VIRTUAL TABLE Version USING fts5(VersionNumber, Compatibility, "
                                   "LastImportDate);"
                                   "INSERT INTO Version VALUES ('1.20', '1.20;', '20240310');");
         },
         "\"Version\" is a virtual table, not a table"},
        {"MissingColumn", missingColumn, "the table \"Net\" differs from the one of the inventory schema"},
        // A foreign database brings no code and steers none of the console's own.
        {"ExtraTrigger",
         [](const TestFolder& f, const QString& n) {
             return schemaDatabase(f, n, "CREATE TRIGGER evil AFTER UPDATE ON Version BEGIN DELETE FROM Net; END;");
         },
         "the database has a trigger \"evil\" that the inventory schema does not have"},
        {"DroppedTrigger",
         [](const TestFolder& f, const QString& n) { return schemaDatabase(f, n, "DROP TRIGGER DeviceData_delete;"); },
         "the database lacks the trigger \"DeviceData_delete\" of the inventory schema"},
        {"ExtraView",
         [](const TestFolder& f, const QString& n) {
             return schemaDatabase(f, n, "CREATE VIEW Everything AS SELECT * FROM Net;");
         },
         "the database has a view \"Everything\" that the inventory schema does not have"},
        {"ExtraTable",
         [](const TestFolder& f, const QString& n) { return schemaDatabase(f, n, "CREATE TABLE Notes (x);"); },
         "the database has a table \"Notes\" that the inventory schema does not have"},
        {"ExtraIndex",
         [](const TestFolder& f, const QString& n) {
             return schemaDatabase(f, n, "CREATE INDEX Net_logon ON Net (\"Logon Date\");");
         },
         "the database has an index \"Net_logon\" that the inventory schema does not have"},
        {"PlannerStatistics", [](const TestFolder& f, const QString& n) { return schemaDatabase(f, n, "ANALYZE;"); },
         "the database has a table \"sqlite_stat1\" that the inventory schema does not have"},
        // The index's definition changed in the catalogue only: its entries no longer match it, and SQLite's
        // quick check does not look.
        {"ChangedIndex",
         [](const TestFolder& f, const QString& n) {
             // The two rows give the index its entries; writable_schema lets the UPDATE rewrite
             // the stored CREATE INDEX text, so the catalogue names "Logon User Name" while the
             // entries stay keyed by COMPUTERNAME.
             return schemaDatabase(
                 f, n,
                 "INSERT INTO Net (COMPUTERNAME, \"Logon User Name\") VALUES ('PC1', 'u1'), ('PC2', 'u2');"
                 "PRAGMA writable_schema = ON;"
                 "UPDATE sqlite_master SET sql = replace(sql, '(COMPUTERNAME)', '(\"Logon User Name\")') "
                 "WHERE name = 'Net_COMPUTERNAME';");
         },
         "the index \"Net_COMPUTERNAME\" differs from the one of the inventory schema"},
        {"FollowedByZeros", [](const TestFolder& f, const QString& n) { return followedByZeros(f, n, 1 << 20); },
         "more than its"},
        {"StaleHeaderFollowedByZeros",
         [](const TestFolder& f, const QString& n) { return staleHeaderFollowedByZeros(f, n, 1 << 20); },
         "header does not give its page count"},
        {"WriteAheadLogMode", writeAheadLogMode, "write-ahead log mode"},
        {"Utf16", utf16, "UTF-16"},
    };
    return all;
}
