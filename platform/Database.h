#pragma once

#include "Field.h"

#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
class DatabaseConnection;

// One prepared SQL statement. Values from outside go in only as bound parameters.
class Statement
{
public:
    // Whether text after the first statement is refused (for SQL from outside) or left unread.
    enum class Tail { Ignore, Refuse };

    Statement() = default;
    // An empty `sql` (blanks and comments only) gives a statement that is not valid and has no rows.
    Statement(DatabaseConnection& db, const QString& sql, Tail tail = Tail::Ignore);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool isValid() const { return m_stmt != nullptr; }
    // Binds parameters 1..n, resetting the statement first.
    Statement& bindAll(const QVariantList& values);
    // Steps once: true while a row is available. Throws AppError on failure.
    bool step();
    // Runs to completion (for statements that return no rows).
    void run(const QVariantList& values = {});
    void reset();

    // Binding value by value, for writes of many rows: no QVariant and no conversion. SQLite reads a
    // bound text when the statement steps, so its bytes must stay unchanged until then.
    void bindNull(int index); // index from 1
    void bindInteger(int index, qint64 value);
    void bindReal(int index, double value);
    void bindText(int index, QByteArrayView utf8);
    // Runs a write bound with the calls above to completion and resets it.
    void runBound();

    // True when the statement cannot change the database (a query, not a write).
    bool isReadOnly() const;
    int columnCount() const;
    ColumnInfo column(int index) const;
    // The collating sequence of the table column a result column reads ("NOCASE" ...); "BINARY" for
    // any other result column.
    QByteArray collation(int index) const;
    // The value of a column of the current row, typed by the column's kind.
    QVariant value(int index) const;
    QVariant value(int index, int kind) const;
    // A text value as SQLite holds it (UTF-8), valid until the next step; empty and null when the
    // value is not text (read it with value() then). Spares a conversion per cell on large reads.
    QByteArrayView textUtf8(int index) const;

    // Raw reads of the current row, for fills that copy rows straight out without a QVariant per
    // value. A view stays valid until the next step or reset.
    enum class Storage { Integer = 1, Real = 2, Text = 3, Blob = 4, Null = 5 };
    Storage storage(int index) const;
    QByteArrayView rawText(int index) const;
    QByteArrayView blob(int index) const;
    double real(int index) const;
    // The bytes of a text or blob value, known before it is read (a zeroblob is made only when read).
    qsizetype byteCount(int index) const;
    // A value read with one call into SQLite rather than one per question, for reads of millions of values:
    // its storage and, for a text or an integer, its bytes as rawText() gives them; for a real, the number.
    // A blob's bytes are not read (blob(), after byteCount()). An integer's bytes are written here, not by
    // SQLite, and hold until the next raw().
    struct RawValue
    {
        Storage storage;
        QByteArrayView bytes;
        double real = 0;
    };
    RawValue raw(int index) const;

private:
    void bind(int index, const QVariant& value); // index from 1

    DatabaseConnection* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    mutable std::vector<int> m_kinds; // column kinds, read from the declared types once
    mutable char m_integerText[20];   // raw()'s last integer in decimal: "-9223372036854775808" at most
    std::vector<QByteArray> m_texts;  // bound texts, kept until the next binding so SQLite need not copy them
};

class CompanionBlindVfs;
class TempFileVfs;

// What opening a database does with a rollback journal or write-ahead log that lies beside it.
enum class Companions {
    Played,  // SQLite plays them in, as after a crash of the console's own writes
    Ignored, // never played in, at the open or later: whoever can write beside it may have put them there
};
// Those of the database at `path`: in a folder that only the console's user may write to, they are
// the user's own, left by a crash, and played in; anywhere else anyone who may write there may have
// put them, and they are ignored.
Companions companionsOf(const QString& path);

// What a connection that runs queries from outside may take beyond the rows it returns.
struct QueryBounds
{
    // Its sorts and temporary tables are kept in files in this folder (made if missing, owner only), not
    // in memory, and may hold this many bytes in all; a query that needs more fails with SQLITE_FULL.
    QString tempFolder;
    qint64 maxTempBytes = 0;
    // The longest text or blob it may make or return; a longer one fails with SQLITE_TOOBIG.
    int maxValueBytes = 0;
};

// A connection as those who use it reach it: they query and write rows through it. Opening and
// closing it belong to whoever owns the Database, so a command handed this type cannot do either.
class DatabaseConnection
{
public:
    DatabaseConnection(const DatabaseConnection&) = delete;
    DatabaseConnection& operator=(const DatabaseConnection&) = delete;

    bool isOpen() const { return m_handle != nullptr; }
    const QString& path() const { return m_path; }
    // Whether a write of a temporary file was refused for the connection's bounds.
    bool tempFilesFull() const;

    void execute(const QString& sql, const QVariantList& params = {});
    // The first column of the first row, or a null value.
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    // Runs a script of several statements without parameters.
    void executeScript(const QString& sql);

    // Columns of a table in their order, with kind and size from the declared types (cached).
    const std::vector<ColumnInfo>& tableColumns(const QString& table);

    // The bytes of the database file, and of its rollback journal while a transaction writes (0
    // when there is none).
    qint64 fileBytes() const;
    qint64 journalBytes() const;
    // Lets the disk start writing what the transaction has journaled so far, without waiting for it:
    // the commit still syncs the journal, but then finds its pages on the disk or on their way.
    void startJournalWriteBack() const;
    // The rowid of the row that the last successful insert made.
    qint64 lastInsertRowId() const;
    // A table or column name as a quoted SQL identifier.
    static QString quoteIdentifier(const QString& name);
    // Throws the connection's last error, or one with the given code when the connection has none.
    [[noreturn]] void throwLastError(int code) const;

protected:
    DatabaseConnection() = default;
    ~DatabaseConnection() = default;

private:
    // The owner opens and closes; statements and progress handlers run on the handle itself.
    friend class Database;
    friend class Statement;
    friend class ProgressHandler;

    sqlite3* m_handle = nullptr;
    QString m_path;
    std::unique_ptr<TempFileVfs> m_tempFiles;
    std::unique_ptr<CompanionBlindVfs> m_companions;
    QString m_tempFolder;
    QHash<QString, std::vector<ColumnInfo>> m_columns;
};

// The connection to one inventory database file, with the opening and closing that only its owner
// does.
class Database : public DatabaseConnection
{
public:
    Database();
    ~Database();

    // Opens an existing database file; never creates one. Throws AppError.
    void open(const QString& path, Companions companions = Companions::Played);
    // Opens an existing database file read-only, with ATTACH and DETACH refused, for queries from
    // outside the program, within `bounds` where given. Throws AppError.
    void openReadOnly(const QString& path, const QueryBounds& bounds = {}, Companions companions = Companions::Played);
    // The journal or write-ahead log that an open with Companions::Ignored found beside the database,
    // or an empty text.
    QString ignoredCompanion() const;
    // Creates a new, empty database file (used to build templates and test fixtures).
    void create(const QString& path);
    void close();

    sqlite3* handle() const { return m_handle; }

private:
    void openWithFlags(const QString& path, int flags, const char* vfs = nullptr);
};

// SQLite's progress handler on a connection for the life of the object: `poll` runs every `steps`
// steps of SQLite's virtual machine while the connection runs a statement, so a long query can let
// the windows repaint or meet a deadline; when it returns true the statement stops and fails with
// SQLITE_INTERRUPT.
class ProgressHandler
{
public:
    ProgressHandler(DatabaseConnection& db, std::function<bool()> poll, int steps = 1000);
    ~ProgressHandler();
    ProgressHandler(const ProgressHandler&) = delete;
    ProgressHandler& operator=(const ProgressHandler&) = delete;

private:
    sqlite3* m_handle;
    std::function<bool()> m_poll;
};

// SQLite's own small page cache (2 MB) on a connection for the life of the object, for work that reads
// each page about once (a check of the whole file, a report's query): the room the connection keeps for
// imports would cost a fresh page of memory for every page read, which on a virtual machine costs more
// than reading it. The connection's own setting comes back after; what its cache held is read again
// when needed.
class SmallPageCache
{
public:
    explicit SmallPageCache(DatabaseConnection& db);
    ~SmallPageCache();
    SmallPageCache(const SmallPageCache&) = delete;
    SmallPageCache& operator=(const SmallPageCache&) = delete;

private:
    DatabaseConnection& m_db;
    qint64 m_pages;
};

// Undoes a transaction or savepoint that is left without commit (the one rollback path of every
// multi-row write).
class Transaction
{
public:
    // Starts a savepoint, which nests inside an outer transaction.
    explicit Transaction(DatabaseConnection& db, const char* name = "work");
    // Starts a transaction that nothing encloses (BEGIN). Unlike a savepoint that starts one, it lets
    // SQLite drop the undo pages of each statement when the statement ends, which a long run of
    // writes into a large database needs.
    struct Outermost
    {
    };
    Transaction(DatabaseConnection& db, Outermost);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();
    void rollback();

private:
    DatabaseConnection& m_db;
    QString m_name; // empty for the outermost transaction
    bool m_open = true;
};
