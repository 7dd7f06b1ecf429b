#pragma once

#include "ImportStatements.h"
#include "StoredStamps.h"
#include "cQelImport.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QSet>
#include <QString>
#include <cstddef>
#include <optional>
#include <vector>

class DatabaseConnection;
class ImportReading;
struct ParsedFile;
struct RunFile;

// The writer's side of one import run, on the GUI thread: it writes each file that the readers read,
// in order, with the run's prepared statements, keeps the stamps it writes, the texts of originals
// that serve the current configuration too, and the files it passes over. Made for one run.
class ImportWriting
{
public:
    // `events`: the engine whose progress events the run raises.
    ImportWriting(DatabaseConnection& db, const ImportReading& reading, cQelImport& events, qsizetype keptTextBound);

    // Writes file `index` of the run from what the reader left in `parsed`. A file of a batch that was
    // undone is written again.
    void write(size_t index, ParsedFile& parsed);
    // Ends the run inside its last batch.
    void finish();
    // The files the run passed over, each named once.
    std::vector<cQelImport::SkippedFile> takeSkipped() { return std::move(m_skipped); }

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
    void importConfigurationFile(size_t index, ParsedFile& parsed);
    void importPersonalFile(size_t index, ParsedFile& parsed);
    // Whether the stamps say that the database holds the configuration file as it stands; `net` is
    // the computer's row, when it had to be looked up.
    bool isUnchanged(const RunFile& file, const ParsedFile& parsed, std::optional<StoredStamps::NetRow>& net);
    // Waits until a file changed moments ago is at rest and reads it again; it is still being written
    // when it changed meanwhile.
    void waitUntilAtRest(size_t index, ParsedFile& parsed) const;
    void ImportNetRecord(ParsedFile& parsed, Configuration configuration, std::optional<qlonglong> netRow);
    // `held`: whether the database may hold rows of the computer's configuration, to be replaced.
    void ImportRecord(size_t table, ParsedFile& parsed, Configuration configuration, bool held);
    void ImportList(size_t table, const ParsedFile& parsed, Configuration configuration, bool held);
    void ImportDevices(const ParsedFile& parsed, Configuration configuration, bool held);
    void ImportPersonalValues(const ParsedFile& parsed);
    // A computer's row of Net and its stamps as the writer left them; none when Net holds none.
    std::optional<StoredStamps::NetRow> netRowOf(const QByteArray& computerUtf8);
    // Keeps the stamp just written, in a run that knows every row.
    void keepStamp(const QByteArray& computerUtf8, qlonglong rowId, Configuration configuration, QByteArrayView date,
                   QByteArrayView time);
    void UpdateLastImportDate(const QString& date);
    void skip(const QString& name, const QString& reason);

    DatabaseConnection& m_db;
    const ImportReading& m_reading;
    cQelImport& m_events;
    ImportStatements m_statements;
    // The run began with no computer's rows: only its own to replace.
    const bool m_startedEmpty;
    const qsizetype m_keptTextBound;
    StoredStamps m_writtenStamps;                // as the writer left them so far, once it kept one
    bool m_stampWritten = false;                 // else they are the known ones
    size_t m_nextWrite = 0;                      // the place in the run of the file after the one written last
    QHash<size_t, KeptOriginal> m_keptOriginals; // by the original's place in the run
    qsizetype m_keptTextBytes = 0;
    std::vector<cQelImport::SkippedFile> m_skipped;
    QSet<QString> m_skippedNames;
};
