#pragma once

#include <QtGlobal>
#include <cstddef>
#include <functional>
#include <vector>

class DatabaseConnection;
struct ParsedFile;

// Drives the files of one import run, by their place in the run: worker threads read them and make
// their rows ahead (pure work: each fills a slot of its own, nothing else is shared), and this thread
// writes each file in order and commits what it wrote in batches of bounded work. So a kill, crash
// or error keeps every batch committed before it, each file whole or absent, and the journal never
// holds more than a batch.
class ImportRun
{
public:
    // Reads file `file` of the run into `parsed`; on a reader thread, or on this one for a file that
    // no reader got to.
    using Read = std::function<void(size_t file, ParsedFile& parsed)>;
    // Writes file `file` of the run from what Read left in `parsed`; on this thread.
    using Write = std::function<void(size_t file, ParsedFile& parsed)>;

    // A batch ends after this many files or bytes of rows, a fraction of a second of work ...
    static constexpr size_t kFilesPerBatch = 500;
    static constexpr size_t kRowBytesPerBatch = 8 * 1024 * 1024;
    // ... unless its journal is more than this share of its rows: in a large inventory, keys spread
    // over an index (random device keys of a database from elsewhere, the rows a re-import replaces)
    // make every commit journal and write again most of it, whatever the batch holds, and wait for
    // the disk, so the batch goes on until its rows outweigh its journal that many times, up to this
    // many times the bounds above.
    static constexpr size_t kRowsPerJournalByte = 8;
    static constexpr size_t kLongestBatch = 32;
    // Its journal stays below a quarter of the database, or this where that is more: a re-import of
    // every computer needs that much room, not the database's size.
    static constexpr qint64 kJournalBytes = 2 * 1024 * 1024;
    // Each time its journal has grown this much, the disk starts writing it while the batch goes on.
    static constexpr qint64 kJournalWriteBackBytes = 4 * 1024 * 1024;
    // The memory of files read and rows made that the read-ahead holds, the writer's piece of work
    // and those in work included: a reader starts a piece only while this bound holds with it counted
    // as heavy as the heaviest piece so far, so a piece more at the most.
    static constexpr size_t kMemoryAhead = 4 * 1024 * 1024;

    // `files`: the files of the run. `threads`: the readers beside this thread; without any, each
    // file is read when it is written.
    ImportRun(DatabaseConnection& db, size_t files, Read read, int threads);

    // Writes every file in order, then runs `finish` inside the last batch. An error (AppError) undoes
    // its batch; the files of that batch before the failing one are then read and written again, and
    // shown as on the first pass, and the first error is thrown once they are committed. The files
    // after it and `finish` are skipped.
    void run(const Write& write, const std::function<void()>& finish);

private:
    struct Piece
    {
        size_t begin; // files [begin, end) of the run
        size_t end;
    };
    // A thread that waits for another costs as much as reading a few files: files are read a few to
    // a piece of work, and a few pieces ahead. A reader ends a piece early once it holds its share of
    // the bound, and the writer reads the files left itself, one at a time: so a few files of tiny
    // fields, whose rows weigh many times the file, hold no more than the bound either.
    static constexpr size_t kFilesPerPiece = 8;
    static constexpr size_t kPiecesAhead = 8;
    static constexpr size_t kMemoryPerPiece = kMemoryAhead / kPiecesAhead;
    // A written file's slot keeps the room of its rows up to this for the next file: freeing and
    // touching fresh memory for every file costs the writer more than the rows. What idle slots keep
    // adds at most the bound again.
    static constexpr size_t kRoomKeptPerFile = kMemoryPerPiece / kFilesPerPiece;

    // Writes files [first, end) in batches, or one file to a transaction, and runs `finish`, when
    // given, inside the last batch. On an error, m_batch is the first file of the batch it undid and
    // m_failed the file before which that batch can be kept.
    void writeFiles(size_t first, size_t end, bool oneByOne, const Write& write, const std::function<void()>* finish);
    std::vector<Piece> piecesOf(size_t first, size_t end) const;

    DatabaseConnection& m_db;
    const size_t m_files;
    const Read m_read;
    const int m_threads;
    size_t m_batch = 0;
    size_t m_failed = 0;
};
