#pragma once

#include "Database.h"
#include "StoredStamps.h"

#include <QObject>
#include <QString>
#include <vector>

// Turns the information files of one folder into rows of the inventory database. Each run is an
// ImportReading, which reader threads share, and an ImportWriting on this thread, made for the run.
class cQelImport : public QObject
{
    Q_OBJECT
public:
    cQelImport(DatabaseConnection& db, ImportTimeFrame timeFrame, QObject* parent = nullptr);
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
    // The notice naming `files` (at most Ui::ShownNames of them) that the box shows; empty when none.
    static QString skippedFilesNotice(const std::vector<SkippedFile>& files);
    // Shows that notice in one box, when there is one; copying the box takes every name.
    static void ReportSkippedFiles(const std::vector<SkippedFile>& files);

    // How many bytes of compressed text a run keeps of .org files that serve both configurations.
    static constexpr qsizetype KeptTextBound = 16 * 1024 * 1024;
    void setKeptTextBound(qsizetype bytes) { m_keptTextBound = bytes; }

signals:
    void DoneSoFarUsers(const QString& userName, double percent);
    void DoneSoFarUser(const QString& position, double percent);

private:
    DatabaseConnection& m_db;
    const ImportTimeFrame m_timeFrame;
    qsizetype m_keptTextBound = KeptTextBound;
    std::vector<SkippedFile> m_skipped; // of the last run
};
