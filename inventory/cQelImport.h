#pragma once

#include "Database.h"
#include "Files.h"
#include "RunFiles.h"
#include "StoredStamps.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <cstddef>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

struct ImportLayout;
struct ImportStatements;
struct ParsedFile;

// Turns the information files of one folder into rows of the inventory database.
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

    // Field n (from 1) of a "|"-terminated record; empty when the record has fewer fields.
    static QString GetField(const QString& record, int n);
    // The "|"-terminated fields of a record, at most `limit` of them; text after the last "|" is no field.
    static QStringList Fields(const QString& record, qsizetype limit = std::numeric_limits<qsizetype>::max());
    // The value of `key` in a device entry, up to `terminator`; empty when missing.
    static QString GetKeyValue(const QString& entry, const QString& key, QChar terminator);
    // Whether a file of time `fileTime` lies outside the time frame after its stored stamp.
    static bool IsFileChanged(const QVariant& storedDate, const QVariant& storedTime, const QDateTime& fileTime,
                              ImportTimeFrame timeFrame);

signals:
    void DoneSoFarUsers(const QString& userName, double percent);
    void DoneSoFarUser(const QString& position, double percent);

private:
    // An .org that serves both configurations as its original's entry left it: its text when it was read
    // whole (past the bound only the text's digest), or why it was passed over.
    struct KeptOriginal
    {
        QByteArray text; // compressed
        QByteArray digest;
        files::FileStatus status;
        QString reason;
    };
    void keepOriginal(size_t index, const ParsedFile& parsed);
    void takeKeptOriginal(size_t original, ParsedFile& parsed) const;
    void endRun();
    void writeFile(size_t index, ParsedFile& parsed);
    void importConfigurationFile(size_t index, ParsedFile& parsed);
    void importPersonalFile(size_t index, ParsedFile& parsed);
    // Whether the stamps say that the database holds the configuration file as it stands.
    bool isUnchanged(const RunFile& file, const ParsedFile& parsed);
    // Waits until a file changed moments ago is at rest and reads it again; it is still being written
    // when it changed meanwhile.
    void waitUntilAtRest(size_t index, ParsedFile& parsed);
    void ImportNetRecord(ParsedFile& parsed, int confId, std::optional<qlonglong> netRow);
    // `held`: whether the database may hold rows of the computer's configuration, to be replaced.
    void ImportRecord(size_t table, ParsedFile& parsed, int confId, bool held);
    void ImportList(size_t table, const ParsedFile& parsed, int confId, bool held);
    void ImportDevices(const ParsedFile& parsed, int confId, bool held);
    void ImportPersonalValues(const ParsedFile& parsed);
    // A computer's row of Net and its stamps as the writer left them; none when Net holds none.
    std::optional<StoredStamps::NetRow> netRowOf(const QByteArray& computerUtf8);
    // Whether Net and every table whose rows a configuration file replaces are empty.
    bool holdsNoComputer();
    // Keeps the stamp just written, in a run that knows every row.
    void keepStamp(const QByteArray& computerUtf8, qlonglong rowId, int confId, QByteArrayView date,
                   QByteArrayView time);
    void UpdateLastImportDate(const QString& date);
    void skip(const QString& name, const QString& reason);

    // Reads a file of the run and, unless the stamps say it is unchanged, makes its rows. Runs on
    // reader threads, or on the writer's: it reads only what stays the same during the run.
    void readFile(size_t index, ParsedFile& parsed) const;
    // Whether the stamps as the run began say that the configuration file at `index` is to be imported.
    bool isChangedAsKnown(const ParsedFile& parsed, size_t index) const;
    void makeConfigurationRows(const RunFile& file, ParsedFile& parsed) const;

    DatabaseConnection& m_db;
    ImportTimeFrame m_timeFrame;
    std::unique_ptr<ImportLayout> m_layout;
    std::unique_ptr<ImportStatements> m_statements;
    std::vector<RunFile> m_files;
    size_t m_originalCount = 0;                  // the files of the run's first pass
    int m_folder = -1;                           // the folder of the run as listed, open while it runs
    StoredStamps m_knownStamps;                  // as the run began: what the readers judge by
    StoredStamps m_writtenStamps;                // as the writer left them so far, once it kept one
    bool m_stampWritten = false;                 // else they are the known ones
    size_t m_nextWrite = 0;                      // the place in the run of the file after the one written last
    bool m_stampsKnown = false;                  // false: every file is read whole and its rows made ahead
    bool m_startedEmpty = false;                 // the run began with no computer's rows: only its own to replace
    QHash<size_t, KeptOriginal> m_keptOriginals; // by the original's place in the run
    qsizetype m_keptTextBytes = 0;
    qsizetype m_keptTextBound = KeptTextBound;
    std::vector<SkippedFile> m_skipped;
    QSet<QString> m_skippedNames;
};
