/*
 * Checks that a newly created database has the expected tables, with each column's name, kind and
 * defined size in order, and that removing rows spreads to related tables. The two helpers wrap
 * Database::tableColumns and Database::scalar so the tests compare plain strings and numbers. Each
 * test makes its own TestFolder and Database, and createDatabase must run before any query.
 * Deleting a computer's Net row must clear its rows in every table. Deleting a device's DeviceData
 * row must clear that device's detail rows.
 */
#include "Database.h"
#include "TestFolder.h"

#include "QtPrinters.h"
#include <QStringList>

#include <gtest/gtest.h>

namespace {
// name:kind:size of every column, in table order.
QString describe(Database& db, const QString& table)
{
    // Builds one string per table, such as "ConfID:2:2,...", so a wrong name, kind, size or order
    // shows up in a single comparison.
    QStringList parts;
    for (const ColumnInfo& c : db.tableColumns(table))
        parts << QStringLiteral("%1:%2:%3").arg(c.name).arg(c.kind).arg(c.definedSize);
    return parts.join(u',');
}

qlonglong count(Database& db, const QString& sql)
{
    // Reads the first column of the first row as an integer; the callers pass only count(*)
    // queries, which always give one row.
    return db.scalar(sql).toLongLong();
}
} // namespace

TEST(Schema, TablesColumnsKindsAndSizes)
{
    TestFolder folder;
    Database db;
    // Builds the schema in db; every describe and query below depends on it.
    folder.createDatabase(db);
    const struct
    {
        const char* table;
        const char* columns;
    } expected[] = {
        {"Version", "VersionNumber:200:255,Compatibility:200:255,LastImportDate:200:8"},
        {"Net", "COMPUTERNAME:200:20,Logon User Name:200:20,Logon Date:200:8,Logon Time:200:8,MAC Address:200:15,"
                "ORGFileDate:200:8,ORGFileTime:200:8,INFFileDate:200:8,INFFileTime:200:8,PNFFileDate:200:8,"
                "PNFFileTime:200:8"},
        {"Personal", "COMPUTERNAME:200:50,Name:200:50,Surname:200:50,ID:200:50,EmployeeNumber:200:50,PhoneH:200:50,"
                     "HomeAddress:200:255,Building:200:50,Floor:200:50,Office:200:50,PhoneW:200:50,AssetNumber:200:50"},
        {"PC", "COMPUTERNAME:200:50,ConfID:2:2,CPU API Name:200:50,CPU API Number:5:8,CPU API Active:5:8,"
               "CPU REG Vendor:200:50,CPU REG Identifier:200:50,CPU REG MMX Identifier:200:50,CPU REG MHZ:200:50,"
               "CPU DLL Description:200:100,CPU DLL Speed:200:50,CPU DLL FPU:11:2,CPU DLL MMX:11:2,RAM:5:8,"
               "RAM Free:5:8,PAGE:5:8,PAGE Free:5:8,VIRTUAL:5:8,VIRTUAL Free:5:8,Screen Res:200:50,"
               "Screen Mode:200:50,Screen Count:5:8,WAV:5:8,MIDI:5:8,JOY:5:8,JOY Connected:5:8"},
        {"OS", "COMPUTERNAME:200:50,ConfID:2:2,OS Version:200:10,OS Build:200:50,OS Booted:200:50,OS Debug:11:2,"
               "OS Slow PC:11:2,OS Name API:200:50,OS Time DaylightName:200:50,OS Time StandardName:200:50,"
               "OS Name Reg:200:50,OS ID:200:50,OS Key:200:50,OS Registered:200:50,OS Owner:200:50,"
               "OS Organization:200:50,OS Plus Version:200:50,OS Service Pack:200:50"},
        {"MSOffice", "COMPUTERNAME:200:50,ConfID:2:2,MS Access:200:50,MS Excel:200:50,MS Outlook:200:50,"
                     "MS Power Point:200:50,MS Word:200:50,MS Version:200:50"},
        {"Input", "COMPUTERNAME:200:50,ConfID:2:2,Keyboard Name:200:50,Keyboard Delay:5:8,Keyboard Speed:5:8,"
                  "Function Keys:5:8,Mouse Name:200:50,Mouse Buttons:5:8,Mouse Wheel:11:2,"
                  "Mouse Double-Click Speed:5:8"},
        {"Drives", "COMPUTERNAME:200:50,ConfID:2:2,Removable:5:8,Fixed:5:8,CDRom:5:8,RAMDrive:5:8,Network:5:8,"
                   "DriveLetters:200:255"},
        {"DrivesData", "COMPUTERNAME:200:50,ConfID:2:2,Drive Root:200:50,Drive Description:200:50,"
                       "Drive FileSystem:200:50,Drive Size:5:8,Drive Free:5:8,Drive Label:200:50,"
                       "Drive Serial Number:200:50,Drive Mapping:200:50,Drive User Logon:200:50"},
        {"UninstallData", "COMPUTERNAME:200:50,ConfID:2:2,Program Name:200:255,Uninstall String:200:255"},
        {"ODBCData", "COMPUTERNAME:200:50,ConfID:2:2,Driver Name:200:50,Driver Path:200:255,Driver Version:200:50"},
        {"PrinterData", "COMPUTERNAME:200:50,ConfID:2:2,LocalOrRemote:200:1,Printer Name:200:50,"
                        "Printer Driver:200:50,Printer Port:200:50"},
        {"DeviceData", "Device Auto ID:200:36,COMPUTERNAME:200:50,ConfID:2:2,Device Catagory:200:255,"
                       "Device Problem:200:50,Device Name:200:50,Device Driver Date:200:255,Device IO:200:255,"
                       "Device IRQ:200:255,Device DMA:200:255,Device Memory:200:255,Device Extra Info:200:255"},
        {"DeviceDisplay", "Device Auto ID:200:36,Video Memory:200:255,DAC Type:200:255"},
        {"DeviceMotherBoard", "Device Auto ID:200:36,BIOS Name:200:255,BIOS Date:200:255,BIOS Version:200:255,"
                              "BUS Type:200:255,CPU:200:255,Machine Type:200:255,Model:200:255"},
        {"DeviceNetwork", "Device Auto ID:200:36,Protocol Index:5:8,Protocol Name:200:50,Protocol IP:200:20,"
                          "Protocol Mask:200:20,Protocol Gateway:200:20,Protocol Wins1:200:20,Protocol Wins2:200:20,"
                          "Protocol Client1:200:50,Protocol Client2:200:50"},
    };
    // Because describe keeps table order, a column that exists but sits in the wrong place still
    // fails.
    for (const auto& table : expected)
        EXPECT_EQ(describe(db, table.table), QString::fromLatin1(table.columns)) << table.table;
    // The expected list names 16 tables, so this count also rules out any extra table.
    EXPECT_EQ(count(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table'"), 16);

    // The version row is text, so "1.20" is not read back as 1.2.
    EXPECT_EQ(db.scalar("SELECT VersionNumber FROM Version").toString(), "1.20");
    // typeof checks how SQLite stores the value, which the string read above cannot show, since
    // "1.20" would also come back from a text conversion.
    EXPECT_EQ(db.scalar("SELECT typeof(VersionNumber) FROM Version").toString(), "text");
    // The stored value keeps its trailing semicolon.
    EXPECT_EQ(db.scalar("SELECT Compatibility FROM Version").toString(), "1.20;");
    // A new database has no import date yet.
    EXPECT_TRUE(db.scalar("SELECT LastImportDate FROM Version").isNull());
}

TEST(Schema, DeletingAComputerRemovesAllItsRows)
{
    TestFolder folder;
    Database db;
    folder.createDatabase(db);
    // Two computers are used, so the delete of one can be seen to leave the other's rows whole.
    for (const char* computer : {"PC01", "PC02"}) {
        const QString c = QString::fromLatin1(computer);
        db.execute("INSERT INTO Net (COMPUTERNAME) VALUES (?)", {c});
        db.execute("INSERT INTO Personal (COMPUTERNAME) VALUES (?)", {c});
        // These nine tables each get one row keyed by name, with ConfID 0.
        for (const char* table :
             {"PC", "OS", "MSOffice", "Input", "Drives", "DrivesData", "UninstallData", "ODBCData", "PrinterData"})
            db.execute(QStringLiteral("INSERT INTO %1 (COMPUTERNAME, ConfID) VALUES (?, 0)").arg(table), {c});
        // The device id is derived from the name, e.g. "PC01-DEV". The detail tables hold only
        // this id, not COMPUTERNAME.
        const QString device = c + "-DEV";
        // "Device Auto ID" is quoted because it contains spaces. The row links the device to its
        // computer.
        db.execute("INSERT INTO DeviceData (\"Device Auto ID\", COMPUTERNAME, ConfID) VALUES (?, ?, 1)", {device, c});
        for (const char* table : {"DeviceDisplay", "DeviceMotherBoard", "DeviceNetwork"})
            db.execute(QStringLiteral("INSERT INTO %1 (\"Device Auto ID\") VALUES (?)").arg(table), {device});
    }
    // Names compare without regard to case, as the collectors' names do.
    db.execute("DELETE FROM Net WHERE COMPUTERNAME = 'pc01'");
    // The delete used 'pc01' and this check uses 'PC01', so a zero here means the name matched
    // regardless of case. The one PC02 row shows nothing else was removed.
    for (const char* table : {"Net", "Personal", "PC", "OS", "MSOffice", "Input", "Drives", "DrivesData",
                              "UninstallData", "ODBCData", "PrinterData", "DeviceData"}) {
        EXPECT_EQ(count(db, QStringLiteral("SELECT count(*) FROM %1 WHERE COMPUTERNAME = 'PC01'").arg(table)), 0)
            << table;
        EXPECT_EQ(count(db, QStringLiteral("SELECT count(*) FROM %1 WHERE COMPUTERNAME = 'PC02'").arg(table)), 1)
            << table;
    }
    // The detail tables have no computer column, so group_concat lists the ids left behind. Only
    // "PC02-DEV" remaining shows that PC01-DEV's details went with its computer.
    for (const char* table : {"DeviceDisplay", "DeviceMotherBoard", "DeviceNetwork"}) {
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT group_concat(\"Device Auto ID\") FROM %1").arg(table)).toString(),
                  "PC02-DEV")
            << table;
    }

    // A device's details go with it.
    db.execute("DELETE FROM DeviceData WHERE \"Device Auto ID\" = 'PC02-DEV'");
    // Once the last device row is gone, each detail table must be empty, showing the removal also
    // starts from DeviceData, not only from Net.
    for (const char* table : {"DeviceDisplay", "DeviceMotherBoard", "DeviceNetwork"})
        EXPECT_EQ(count(db, QStringLiteral("SELECT count(*) FROM %1").arg(table)), 0) << table;
}
