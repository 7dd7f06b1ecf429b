/*
 * Creates a fresh inventory database in a temporary folder and fills it with a small, known
 * inventory that report tests read and print. The constructor writes every row through insert,
 * which tests also call to add rows of their own. Configurations 0 and 1 repeat the same rows with
 * values ending in the configuration number, so a report's text shows which configuration it read.
 */
#pragma once

#include "Database.h"
#include "TestFolder.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

// An inventory database with two computers in Net (PC1, PC2) and one that has rows but no Net row
// (GHOST), each with an original (0) and a current (1) configuration whose values carry the
// configuration's number.
class ReportFixture
{
public:
    ReportFixture()
    {
        // createDatabase gives db a new database file in the folder and returns its path, which
        // tests hand to a session.
        path = folder.createDatabase(db);
        // A fixture need not survive a crash: its rows go in without waiting for the disk.
        db.execute("PRAGMA synchronous = OFF");
        // Only PC1 and PC2 get Net rows; GHOST appears in the other tables alone.
        insert("Net", {"COMPUTERNAME", "Logon User Name", "Logon Date", "Logon Time", "MAC Address"},
               {{"PC1", "alice", "20240301", "08:00:00", "00AA"}, {"PC2", "bob", "20240305", "09:00:00", "00BB"}});
        insert("Personal", {"COMPUTERNAME", "Name", "Surname", "PhoneW"},
               {{"PC1", "Ann", "Smith", "111"}, {"PC2", "Bo", "Adams", "222"}});
        for (int c = 0; c < 2; ++c) {
            const QString n = QString::number(c);
            // PC1's RAM differs by configuration (524280 or 524281). GHOST's rows make three PC
            // rows per configuration.
            insert("PC", {"COMPUTERNAME", "ConfID", "CPU DLL Description", "CPU REG Vendor", "RAM", "CPU DLL MMX"},
                   {{"PC1", c, "Pentium " + n, "Intel", 524280 + c, 1},
                    {"PC2", c, "Pentium " + n, "Intel", 262144, 0},
                    {"GHOST", c, "Pentium " + n, "Intel", 1, 0}});
            insert("OS", {"COMPUTERNAME", "ConfID", "OS Name API", "OS Name Reg", "OS Version"},
                   {{"PC1", c, "API " + n, "Reg " + n, "4.0"}, {"PC2", c, "API " + n, "Reg " + n, "4.0"}});
            insert("MSOffice", {"COMPUTERNAME", "ConfID", "MS Version", "MS Word"},
                   {{"PC1", c, "97", "Word " + n}, {"PC2", c, "97", "Word " + n}});
            insert("UninstallData", {"COMPUTERNAME", "ConfID", "Program Name", "Uninstall String"},
                   {{"PC1", c, "Microsoft Office 97 " + n, "office.exe /x"},
                    {"PC1", c, "Editor " + n, "editor.exe /x"},
                    {"PC2", c, "Editor " + n, "editor.exe /x"}});
            insert("ODBCData", {"COMPUTERNAME", "ConfID", "Driver Name", "Driver Version"},
                   {{"PC1", c, "Driver " + n, "1." + n}});
            insert("DrivesData",
                   {"COMPUTERNAME", "ConfID", "Drive Root", "Drive Description", "Drive FileSystem", "Drive Size",
                    "Drive Free", "Drive Mapping"},
                   {{"PC1", c, "C:\\", "Fixed drive", "NTFS", 1073741824.0, 524288.0, QVariant()},
                    {"PC1", c, "D:\\", "fixed DRIVE", "FAT" + n, 2621440.0, 0.0, QVariant()},
                    {"PC1", c, "N:\\", "Network drive", "NTFS", 0.0, 0.0, "\\\\srv\\share" + n},
                    {"GHOST", c, "C:\\", "Fixed drive", "NTFS", 1.0, 1.0, QVariant()}});
            insert("PrinterData", {"COMPUTERNAME", "ConfID", "LocalOrRemote", "Printer Name"},
                   {{"PC1", c, "L", "Local " + n}, {"PC1", c, "R", "Remote " + n}});
            // The Device Problem values are an empty one and four padded to twelve characters: two
            // code forms, a misspelled STOPPED and a correct one. Each goes on its own PC1 device.
            const QStringList problems = {"00 00 00 00 ", "", "STOPED      ", "STOPPED     ", "01 00 00 00 "};
            for (int i = 0; i < problems.size(); ++i)
                insert(
                    "DeviceData", {"Device Auto ID", "COMPUTERNAME", "ConfID", "Device Problem", "Device Name"},
                    {{QStringLiteral("D%1%2").arg(c).arg(i), "PC1", c, problems[i], QStringLiteral("Dev%1").arg(i)}});
            // PC2's device ID is the only link to its DeviceNetwork row, which has no computer or
            // configuration column.
            insert("DeviceData", {"Device Auto ID", "COMPUTERNAME", "ConfID", "Device Problem", "Device Name"},
                   {{"NIC" + n, "PC2", c, "00 00 00 00 ", "Adapter " + n}});
            insert("DeviceNetwork", {"Device Auto ID", "Protocol Index", "Protocol Name", "Protocol IP"},
                   {{"NIC" + n, 0, "TCP/IP", "10.0.0." + n}});
        }
    }

    void insert(const QString& table, const QStringList& columns, const QList<QVariantList>& rows)
    {
        QStringList quoted, marks;
        for (const QString& column : columns) {
            // Column names contain spaces, so each is put in double quotes; the table name goes in
            // as given.
            quoted << '"' + column + '"';
            marks << "?";
        }
        const QString sql =
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, quoted.join(','), marks.join(','));
        // One statement text serves every row, with each row's values bound in column order. An
        // empty list inserts nothing.
        for (const QVariantList& row : rows)
            db.execute(sql, row);
    }

    // Declared before db, so db is destroyed before the folder that holds its file.
    TestFolder folder;
    Database db;
    QString path;
};
