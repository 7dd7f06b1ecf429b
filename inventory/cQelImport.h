#pragma once

#include "Database.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <array>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

class cINIReader;

namespace files {
struct FileEntry;
}

// Import time frame: a file is imported again only when its time lies outside the frame after the
// stamp its previous import left in Net.
struct ImportTimeFrame
{
    int unit = 1;   // ImportTime: 0 seconds, 1 minutes, 2 hours, 3 days
    int amount = 0; // ImportTimeNum

    qint64 seconds() const;
};

// Turns the information files of one folder into rows of the inventory database.
class cQelImport : public QObject
{
    Q_OBJECT
public:
    cQelImport(Database& db, ImportTimeFrame timeFrame, QObject* parent = nullptr);
    ~cQelImport() override;

    // Imports every computer of `dirName`, or only `computerName` when it is not empty.
    // `cancelMoreMsg` becomes true when nothing could be imported or the import failed.
    // Returns false when an error stopped the run (after reporting it).
    bool ImportInfData(const QString& dirName, const QString& computerName, bool& cancelMoreMsg);

    // A file the run passed over, and why.
    struct SkippedFile
    {
        QString name;
        QString reason;
    };
    // Files of the last run that were not imported though they looked like information files (not a
    // regular file, unreadable, too large, no usable computer name); each named once.
    const std::vector<SkippedFile>& skippedFiles() const { return m_skipped; }
    // One notice naming them, for the caller to show after the run; empty when none was skipped.
    QString skippedFilesNotice() const;
    // Shows that notice in one box, when there is one.
    static void ReportSkippedFiles(const QString& notice);

    // Field n (from 1) of a "|"-terminated record; empty when the record has fewer fields.
    static QString GetField(const QString& record, int n);
    // The "|"-terminated fields of a record, at most `limit` of them; text after the last "|" is no field.
    static QStringList Fields(const QString& record, qsizetype limit = std::numeric_limits<qsizetype>::max());
    // The value of `key` in a device entry, up to `terminator`; empty when missing.
    static QString GetKeyValue(const QString& entry, const QString& key, QChar terminator);
    static qint64 GetFileLength(const QString& path);
    // Whether a file of time `fileTime` lies outside the time frame after its stored stamp.
    static bool IsFileChanged(const QVariant& storedDate, const QVariant& storedTime, const QDateTime& fileTime,
                              ImportTimeFrame timeFrame);
    // A device date as "yyyymmdd": empty for an empty value, "19800101" for one that is no date.
    static QString DeviceDate(const QString& value);
    // The same on a value of the file, written into `date`.
    static QByteArrayView deviceDate(QByteArrayView value, std::array<char, 8>& date);

signals:
    void DoneSoFarUsers(const QString& userName, double percent);
    void DoneSoFarUser(const QString& position, double percent);

private:
    struct Statements;
    struct PendingFile
    {
        QString name;
        QString path;
        QDateTime modified;
        QString computer; // personal files: the base name of the computer's .org file
    };

    void ImportInfFiles(const std::vector<PendingFile>& files, int confId);
    void ImportPnfFiles(const std::vector<PendingFile>& files);
    void importConfigurationFile(const PendingFile& file, int confId);
    // Record INFO0 of a section of the loaded file; empty when it is missing.
    QByteArrayView recordOf(QByteArrayView section) const;
    void ImportNetRecord(QByteArrayView computerUtf8, int confId, const QDateTime& fileTime,
                         std::optional<qlonglong> netRow);
    void ImportRecord(size_t table, QByteArrayView record, QByteArrayView computerUtf8, int confId);
    void ImportList(size_t table, QByteArrayView computerUtf8, int confId, int count);
    void ImportDevices(QByteArrayView computerUtf8, int confId, int count);
    void ImportPersonalValues(QByteArrayView computerUtf8);
    void UpdateLastImportDate(const QString& date);
    void fileWritten();
    void skip(const QString& name, const QString& reason);

    Database& m_db;
    ImportTimeFrame m_timeFrame;
    std::unique_ptr<cINIReader> m_reader;
    std::unique_ptr<Statements> m_statements;
    std::optional<Transaction> m_batch;
    int m_filesInBatch = 0;
    std::vector<SkippedFile> m_skipped;
    QSet<QString> m_skippedNames;
};
