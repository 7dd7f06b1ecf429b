#include "ImportRun.h"

#include "AppError.h"
#include "Database.h"
#include "ImportRows.h"
#include "InOrderWorkers.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <utility>

ImportRun::ImportRun(DatabaseConnection& db, size_t files, Read read, int threads)
    : m_db(db), m_files(files), m_read(std::move(read)), m_threads(threads)
{
}

void ImportRun::run(const Write& write, const std::function<void()>& finish)
{
    try {
        writeFiles(0, m_files, false, write, &finish);
        return;
    } catch (const AppError&) {
        const std::exception_ptr error = std::current_exception();
        // The files of the batch before the failing one, in one transaction as before; when that
        // fails too (a full disk, say), one file to a transaction up to the first that cannot be
        // written. Each pass is shorter than the one before.
        size_t first = m_batch;
        size_t end = m_failed;
        for (const bool oneByOne : {false, true}) {
            if (first == end)
                break;
            try {
                writeFiles(first, end, oneByOne, write, nullptr);
                break;
            } catch (const AppError&) {
                first = m_batch;
                end = m_failed;
            }
        }
        // The error that stopped the run is the one to tell.
        std::rethrow_exception(error);
    }
}

std::vector<ImportRun::Piece> ImportRun::piecesOf(size_t first, size_t end) const
{
    std::vector<Piece> pieces;
    for (size_t begin = first; begin < end; begin += kFilesPerPiece)
        pieces.push_back(Piece{begin, std::min(begin + kFilesPerPiece, end)});
    return pieces;
}

void ImportRun::writeFiles(size_t first, size_t end, bool oneByOne, const Write& write,
                           const std::function<void()>* finish)
{
    const std::vector<Piece> pieces = piecesOf(first, end);
    std::vector<ParsedFile> parsedSlots(kPiecesAhead * kFilesPerPiece);
    auto slotOf = [&](size_t piece, size_t file) -> ParsedFile& {
        return parsedSlots[piece % kPiecesAhead * kFilesPerPiece + file - pieces[piece].begin];
    };
    // Per slot of a piece: the end of the files its reader read.
    std::vector<size_t> readEnd(kPiecesAhead);
    // Last: stopped before the slots go.
    InOrderWorkers workers(pieces.size(), kMemoryAhead, m_threads, kPiecesAhead, [&](size_t piece) {
        size_t memory = 0;
        size_t i = pieces[piece].begin;
        for (; i < pieces[piece].end && memory < kMemoryPerPiece; ++i) {
            ParsedFile& parsed = slotOf(piece, i);
            m_read(i, parsed);
            memory += parsed.memory();
        }
        readEnd[piece % kPiecesAhead] = i;
        return memory;
    });

    std::optional<Transaction> batch;
    size_t batchFiles = 0;
    size_t batchBytes = 0;
    qint64 journalLimit = 0;
    qint64 journalWrittenBack = 0;
    auto commit = [&] {
        batch->commit();
        batch.reset();
        batchFiles = 0;
        batchBytes = 0;
    };
    auto batchDone = [&] {
        const qint64 journal = m_db.journalBytes();
        if (journal < journalWrittenBack)
            journalWrittenBack = 0;
        if (journal - journalWrittenBack >= kJournalWriteBackBytes) {
            m_db.startJournalWriteBack();
            journalWrittenBack = journal;
        }
        if (oneByOne || journal >= journalLimit)
            return true;
        const size_t scale = batchBytes >= size_t(journal) * kRowsPerJournalByte ? 1 : kLongestBatch;
        return batchFiles >= kFilesPerBatch * scale || batchBytes >= kRowBytesPerBatch * scale;
    };
    m_batch = first;
    size_t piece = 0;
    for (size_t i = first; i < end; ++i) {
        m_failed = i;
        if (!batch) {
            m_batch = i;
            journalLimit = std::max(kJournalBytes, m_db.fileBytes() / 4);
            batch.emplace(m_db, Transaction::Outermost{});
        }
        if (i == pieces[piece].end)
            ++piece;
        if (i == pieces[piece].begin)
            workers.take(piece);
        ParsedFile& parsed = slotOf(piece, i);
        if (i >= readEnd[piece % kPiecesAhead])
            m_read(i, parsed);
        write(i, parsed);
        batchBytes += parsed.rowBytes();
        parsed.release(kRoomKeptPerFile);
        ++batchFiles;
        if (batchDone()) {
            // A commit that fails keeps nothing of its batch.
            m_failed = i + 1;
            commit();
        }
    }
    m_failed = end;
    if (finish) {
        if (!batch)
            batch.emplace(m_db, Transaction::Outermost{});
        (*finish)();
    }
    if (batch)
        commit();
}
