#include "Database.h"

#include "AppError.h"
#include "CompanionBlindVfs.h"
#include "FileNames.h"
#include "SqliteMemory.h"
#include "TempFileVfs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <charconv>
#include <fcntl.h>
#include <iterator>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QByteArray utf8(const QString& text)
{
    return text.toUtf8();
}

// SQLite's own opens of files, made never to wait: a FIFO put in a database's place after it was
// checked would otherwise hold a read-only open until someone writes to it. Regular files are
// read and written as before.
int openWithoutWaiting(const char* path, int flags, mode_t mode)
{
    return ::open(path, flags | O_NONBLOCK, mode);
}

void letSqliteOpenWithoutWaiting()
{
    static const bool set = [] {
        sqlite3_vfs* system = sqlite3_vfs_find("unix");
        return system && system->iVersion >= 3 &&
               system->xSetSystemCall(system, "open", reinterpret_cast<sqlite3_syscall_ptr>(openWithoutWaiting)) ==
                   SQLITE_OK;
    }();
    if (!set)
        throw AppError(SQLITE_ERROR, QStringLiteral("The file layer of the database could not be set up."));
}
} // namespace

QString DatabaseConnection::quoteIdentifier(const QString& name)
{
    QString quoted = name;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// ---- Statement

Statement::Statement(DatabaseConnection& db, const QString& sql, Tail tail) : m_db(&db)
{
    if (!db.isOpen())
        throw AppError(ErrorNumber::ObjectNotSet, QStringLiteral("The database is not open."));
    const QByteArray text = utf8(sql);
    const char* rest = nullptr;
    if (sqlite3_prepare_v2(db.m_handle, text.constData(), int(text.size()), &m_stmt, &rest) != SQLITE_OK)
        db.throwLastError(SQLITE_ERROR);
    if (tail == Tail::Ignore || !rest)
        return;
    // Whatever follows must prepare to nothing: blanks, comments and semicolons only.
    const char* end = text.constData() + text.size();
    while (rest && rest < end) {
        sqlite3_stmt* next = nullptr;
        const char* after = nullptr;
        const int rc = sqlite3_prepare_v2(db.m_handle, rest, int(end - rest), &next, &after);
        sqlite3_finalize(next);
        if (rc == SQLITE_OK && !next && (!after || after <= rest || after >= end))
            return;
        if (rc == SQLITE_OK && !next) {
            rest = after;
            continue;
        }
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        throw AppError(SQLITE_MISUSE, QStringLiteral("Only one SQL statement may be given."));
    }
}

Statement::~Statement()
{
    sqlite3_finalize(m_stmt);
}

Statement::Statement(Statement&& other) noexcept
    : m_db(other.m_db), m_stmt(other.m_stmt), m_kinds(std::move(other.m_kinds)), m_texts(std::move(other.m_texts))
{
    other.m_stmt = nullptr;
}

Statement& Statement::operator=(Statement&& other) noexcept
{
    if (this != &other) {
        sqlite3_finalize(m_stmt);
        m_db = other.m_db;
        m_stmt = other.m_stmt;
        m_kinds = std::move(other.m_kinds);
        m_texts = std::move(other.m_texts);
        other.m_stmt = nullptr;
    }
    return *this;
}

Statement& Statement::bindAll(const QVariantList& values)
{
    reset();
    sqlite3_clear_bindings(m_stmt);
    m_texts.clear();
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values[i]);
    return *this;
}

void Statement::bind(int index, const QVariant& value)
{
    int rc = SQLITE_OK;
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        rc = sqlite3_bind_null(m_stmt, index);
        break;
    case QMetaType::Bool:
        rc = sqlite3_bind_int(m_stmt, index, value.toBool() ? 1 : 0);
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::LongLong:
        rc = sqlite3_bind_int64(m_stmt, index, value.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        rc = sqlite3_bind_double(m_stmt, index, value.toDouble());
        break;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        rc = sqlite3_bind_blob(m_stmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        break;
    }
    default: {
        if (value.isNull()) {
            rc = sqlite3_bind_null(m_stmt, index);
            break;
        }
        m_texts.push_back(utf8(value.toString()));
        const QByteArray& text = m_texts.back();
        rc = sqlite3_bind_text(m_stmt, index, text.constData(), int(text.size()), SQLITE_STATIC);
        break;
    }
    }
    if (rc != SQLITE_OK)
        m_db->throwLastError(rc);
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    sqlite3_reset(m_stmt);
    m_db->throwLastError(rc);
}

void Statement::run(const QVariantList& values)
{
    bindAll(values);
    while (step()) {
    }
    reset();
}

void Statement::reset()
{
    sqlite3_reset(m_stmt);
}

void Statement::bindNull(int index)
{
    if (const int rc = sqlite3_bind_null(m_stmt, index); rc != SQLITE_OK)
        m_db->throwLastError(rc);
}

void Statement::bindInteger(int index, qint64 value)
{
    if (const int rc = sqlite3_bind_int64(m_stmt, index, value); rc != SQLITE_OK)
        m_db->throwLastError(rc);
}

void Statement::bindReal(int index, double value)
{
    if (const int rc = sqlite3_bind_double(m_stmt, index, value); rc != SQLITE_OK)
        m_db->throwLastError(rc);
}

void Statement::bindText(int index, QByteArrayView utf8)
{
    // A view of nothing is still an empty text, not a Null.
    const char* data = utf8.data() ? utf8.data() : "";
    if (const int rc = sqlite3_bind_text(m_stmt, index, data, int(utf8.size()), SQLITE_STATIC); rc != SQLITE_OK)
        m_db->throwLastError(rc);
}

void Statement::runBound()
{
    while (step()) {
    }
    reset();
}

bool Statement::isReadOnly() const
{
    return sqlite3_stmt_readonly(m_stmt) != 0;
}

int Statement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

ColumnInfo Statement::column(int index) const
{
    const QString name = QString::fromUtf8(sqlite3_column_name(m_stmt, index));
    const char* declared = sqlite3_column_decltype(m_stmt, index);
    return ColumnInfo::fromDeclaredType(name, declared ? QString::fromUtf8(declared) : QString());
}

QByteArray Statement::collation(int index) const
{
    const char* table = sqlite3_column_table_name(m_stmt, index);
    const char* origin = sqlite3_column_origin_name(m_stmt, index);
    const char* collation = nullptr;
    if (table && origin &&
        sqlite3_table_column_metadata(m_db->m_handle, sqlite3_column_database_name(m_stmt, index), table, origin,
                                      nullptr, &collation, nullptr, nullptr, nullptr) == SQLITE_OK &&
        collation)
        return QByteArray(collation);
    return QByteArrayLiteral("BINARY");
}

QVariant Statement::value(int index) const
{
    if (m_kinds.empty()) {
        for (int i = 0; i < columnCount(); ++i)
            m_kinds.push_back(column(i).kind);
    }
    return value(index, m_kinds.at(index));
}

QByteArrayView Statement::textUtf8(int index) const
{
    const RawValue value = raw(index);
    if (value.storage != Storage::Text)
        return {};
    return value.bytes.data() ? value.bytes : QByteArrayView("", 0);
}

QVariant Statement::value(int index, int kind) const
{
    switch (sqlite3_column_type(m_stmt, index)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER: {
        const qlonglong number = sqlite3_column_int64(m_stmt, index);
        if (kind == FieldKind::YesNo)
            return number != 0;
        return number;
    }
    case SQLITE_FLOAT: {
        const double number = sqlite3_column_double(m_stmt, index);
        if (kind == FieldKind::YesNo)
            return number != 0.0;
        return number;
    }
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(m_stmt, index));
        return QByteArray(data, sqlite3_column_bytes(m_stmt, index));
    }
    default: {
        const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, index));
        const QString text = QString::fromUtf8(data, sqlite3_column_bytes(m_stmt, index));
        if (kind == FieldKind::YesNo)
            return text.compare(u"True", Qt::CaseInsensitive) == 0 || text.toDouble() != 0.0;
        return text;
    }
    }
}

Statement::Storage Statement::storage(int index) const
{
    return static_cast<Storage>(sqlite3_column_type(m_stmt, index));
}

QByteArrayView Statement::rawText(int index) const
{
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, index));
    return QByteArrayView(data, sqlite3_column_bytes(m_stmt, index));
}

QByteArrayView Statement::blob(int index) const
{
    const auto* data = static_cast<const char*>(sqlite3_column_blob(m_stmt, index));
    return QByteArrayView(data, sqlite3_column_bytes(m_stmt, index));
}

qsizetype Statement::byteCount(int index) const
{
    return sqlite3_column_bytes(m_stmt, index);
}

Statement::RawValue Statement::raw(int index) const
{
    // The column's value itself: each column call would look the column up and check the connection again.
    // It is not locked while it is read, which a connection of one thread never needs.
    sqlite3_value* value = sqlite3_column_value(m_stmt, index);
    const auto storage = static_cast<Storage>(sqlite3_value_type(value));
    switch (storage) {
    case Storage::Integer: {
        // SQLite would make the text in memory of the value's own, allocated and freed again for each row.
        const auto written = std::to_chars(std::begin(m_integerText), std::end(m_integerText),
                                           static_cast<long long>(sqlite3_value_int64(value)));
        return {storage, QByteArrayView(m_integerText, written.ptr - m_integerText)};
    }
    case Storage::Text: {
        const auto* data = reinterpret_cast<const char*>(sqlite3_value_text(value));
        return {storage, QByteArrayView(data, sqlite3_value_bytes(value))};
    }
    case Storage::Real:
        return {storage, {}, sqlite3_value_double(value)};
    case Storage::Blob:
    case Storage::Null:
        break;
    }
    return {storage, {}};
}

double Statement::real(int index) const
{
    return sqlite3_column_double(m_stmt, index);
}

// ---- Database

Database::Database() = default;

Database::~Database()
{
    close();
}

void Database::open(const QString& path, Companions companions)
{
    // A missing file is an error: opening must never leave a new empty file behind.
    if (!QFileInfo(path).isFile())
        throw AppError(SQLITE_CANTOPEN, QStringLiteral("Could not find file '%1'.").arg(path));
    close();
    if (companions == Companions::Ignored)
        m_companions = std::make_unique<CompanionBlindVfs>();
    openWithFlags(path, SQLITE_OPEN_READWRITE, m_companions ? m_companions->name() : nullptr);
}

Companions companionsOf(const QString& path)
{
    struct stat folder
    {
    };
    const QByteArray native = files::encodeName(QFileInfo(path).absolutePath());
    const bool own = ::stat(native.constData(), &folder) == 0 && folder.st_uid == ::geteuid() &&
                     (folder.st_mode & (S_IWGRP | S_IWOTH)) == 0;
    return own ? Companions::Played : Companions::Ignored;
}

QString Database::ignoredCompanion() const
{
    return m_companions ? m_companions->found() : QString();
}

void Database::openReadOnly(const QString& path, const QueryBounds& bounds, Companions companions)
{
    close();
    if (!bounds.tempFolder.isEmpty()) {
        if (!QDir().mkpath(bounds.tempFolder) ||
            !QFile::setPermissions(bounds.tempFolder,
                                   QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
            throw AppError(SQLITE_CANTOPEN,
                           QStringLiteral("The folder for temporary files %1 cannot be made.").arg(bounds.tempFolder));
        m_tempFiles = std::make_unique<TempFileVfs>(bounds.tempFolder, bounds.maxTempBytes);
        m_tempFolder = bounds.tempFolder;
    }
    if (companions == Companions::Ignored)
        m_companions =
            std::make_unique<CompanionBlindVfs>(m_tempFiles ? sqlite3_vfs_find(m_tempFiles->name()) : nullptr);
    const char* layer = m_companions ? m_companions->name() : m_tempFiles ? m_tempFiles->name() : nullptr;
    openWithFlags(path, SQLITE_OPEN_READONLY, layer);
    if (m_tempFiles) {
        // Sorts and temporary tables go to the bounded files instead of memory.
        execute(QStringLiteral("PRAGMA temp_store = FILE"));
    }
    if (bounds.maxValueBytes > 0)
        sqlite3_limit(m_handle, SQLITE_LIMIT_LENGTH, bounds.maxValueBytes);
    // A read-only connection could still attach (and so create) other files.
    sqlite3_set_authorizer(
        m_handle,
        [](void*, int action, const char*, const char*, const char*, const char*) {
            return action == SQLITE_ATTACH || action == SQLITE_DETACH ? SQLITE_DENY : SQLITE_OK;
        },
        nullptr);
}

void Database::create(const QString& path)
{
    openWithFlags(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
}

void Database::openWithFlags(const QString& path, int flags, const char* vfs)
{
    if (m_handle)
        close();
    letSqliteOpenWithoutWaiting();
    sqlite3* handle = nullptr;
    // A connection is used by one thread only: no call needs to take the connection's mutex.
    const int rc = sqlite3_open_v2(utf8(path).constData(), &handle, flags | SQLITE_OPEN_NOMUTEX, vfs);
    if (rc != SQLITE_OK) {
        const QString message = handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QStringLiteral("out of memory");
        sqlite3_close_v2(handle);
        close();
        throw AppError(rc, message);
    }
    sqlite3_extended_result_codes(handle, 1);
    sqlite3_busy_timeout(handle, 3000);
    m_handle = handle;
    m_path = path;
    try {
        // Reading the catalogue is what tells a database from any other file.
        scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        // Imports run as one transaction with a savepoint per file: keep its pages and the
        // savepoints' journals in memory instead of spilling them to temporary files.
        execute(QStringLiteral("PRAGMA cache_size = -65536"));
        execute(QStringLiteral("PRAGMA temp_store = MEMORY"));
    } catch (...) {
        close();
        throw;
    }
}

namespace {
// The size of the file that `operation` (SQLITE_FCNTL_FILE_POINTER or _JOURNAL_POINTER) names.
qint64 openFileBytes(sqlite3* handle, int operation)
{
    sqlite3_file* file = nullptr;
    sqlite3_int64 size = 0;
    if (!handle || sqlite3_file_control(handle, "main", operation, &file) != SQLITE_OK || !file || !file->pMethods ||
        file->pMethods->xFileSize(file, &size) != SQLITE_OK)
        return 0;
    return qint64(size);
}
} // namespace

qint64 DatabaseConnection::fileBytes() const
{
    return openFileBytes(m_handle, SQLITE_FCNTL_FILE_POINTER);
}

qint64 DatabaseConnection::journalBytes() const
{
    return openFileBytes(m_handle, SQLITE_FCNTL_JOURNAL_POINTER);
}

void DatabaseConnection::startJournalWriteBack() const
{
    const char* database = m_handle ? sqlite3_db_filename(m_handle, "main") : nullptr;
    if (!database || !*database)
        return;
    // A descriptor of its own: SQLite holds no lock on its journal, which closing it could drop.
    const int fd = ::open(sqlite3_filename_journal(database), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return;
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    ::close(fd);
}

qint64 DatabaseConnection::lastInsertRowId() const
{
    return m_handle ? qint64(sqlite3_last_insert_rowid(m_handle)) : 0;
}

void Database::close()
{
    if (m_handle) {
        // Every statement is finalized first, so the connection and its files are gone now, before the
        // file layer they use.
        sqlite3_close_v2(m_handle);
        m_handle = nullptr;
        // Its cache is free now: what the next cache would not take again goes back to the system.
        sqlitememory::giveBackFreed();
    }
    m_path.clear();
    m_columns.clear();
    m_companions.reset();
    m_tempFiles.reset();
    if (!m_tempFolder.isEmpty())
        QDir().rmdir(m_tempFolder);
    m_tempFolder.clear();
}

bool DatabaseConnection::tempFilesFull() const
{
    return m_tempFiles && m_tempFiles->isFull();
}

void DatabaseConnection::execute(const QString& sql, const QVariantList& params)
{
    Statement(*this, sql).run(params);
}

QVariant DatabaseConnection::scalar(const QString& sql, const QVariantList& params)
{
    Statement statement(*this, sql);
    statement.bindAll(params);
    return statement.step() ? statement.value(0) : QVariant();
}

void DatabaseConnection::executeScript(const QString& sql)
{
    if (!m_handle)
        throw AppError(ErrorNumber::ObjectNotSet, QStringLiteral("The database is not open."));
    char* error = nullptr;
    const int rc = sqlite3_exec(m_handle, utf8(sql).constData(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const QString message = QString::fromUtf8(error ? error : sqlite3_errstr(rc));
        sqlite3_free(error);
        throw AppError(rc, message);
    }
}

const std::vector<ColumnInfo>& DatabaseConnection::tableColumns(const QString& table)
{
    const QString key = table.toUpper();
    auto found = m_columns.find(key);
    if (found != m_columns.end())
        return *found;
    std::vector<ColumnInfo> columns;
    Statement statement(*this, QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdentifier(table)));
    while (statement.step())
        columns.push_back(ColumnInfo::fromDeclaredType(statement.value(1).toString(), statement.value(2).toString()));
    if (columns.empty())
        throw AppError(SQLITE_ERROR, QStringLiteral("no such table: %1").arg(table));
    return *m_columns.insert(key, std::move(columns));
}

void DatabaseConnection::throwLastError(int code) const
{
    if (m_handle && sqlite3_errcode(m_handle) != SQLITE_OK)
        throw AppError(sqlite3_extended_errcode(m_handle), QString::fromUtf8(sqlite3_errmsg(m_handle)));
    throw AppError(code, QString::fromUtf8(sqlite3_errstr(code)));
}

// ---- ProgressHandler

ProgressHandler::ProgressHandler(DatabaseConnection& db, std::function<bool()> poll, int steps)
    : m_handle(db.m_handle), m_poll(std::move(poll))
{
    if (!m_handle)
        throw AppError(ErrorNumber::ObjectNotSet, QStringLiteral("The database is not open."));
    sqlite3_progress_handler(
        m_handle, steps,
        [](void* self) {
            // Nothing may be thrown through SQLite's frames: a poll that fails stops the statement.
            try {
                return static_cast<ProgressHandler*>(self)->m_poll() ? 1 : 0;
            } catch (...) {
                return 1;
            }
        },
        this);
}

ProgressHandler::~ProgressHandler()
{
    sqlite3_progress_handler(m_handle, 0, nullptr, nullptr);
}

// ---- SmallPageCache

SmallPageCache::SmallPageCache(DatabaseConnection& db)
    : m_db(db), m_pages(db.scalar(QStringLiteral("PRAGMA cache_size")).toLongLong())
{
    m_db.execute(QStringLiteral("PRAGMA cache_size = -2000"));
    sqlitememory::giveBackFreed();
}

SmallPageCache::~SmallPageCache()
{
    try {
        m_db.execute(QStringLiteral("PRAGMA cache_size = %1").arg(m_pages));
    } catch (const AppError&) {
        // The connection keeps the small cache: slower imports, nothing lost.
    }
}

// ---- Transaction

Transaction::Transaction(DatabaseConnection& db, const char* name) : m_db(db), m_name(QString::fromLatin1(name))
{
    m_db.execute(QStringLiteral("SAVEPOINT ") + m_name);
}

Transaction::Transaction(DatabaseConnection& db, Outermost) : m_db(db)
{
    m_db.execute(QStringLiteral("BEGIN"));
}

Transaction::~Transaction()
{
    if (!m_open)
        return;
    try {
        rollback();
    } catch (...) {
        // The connection is gone; nothing is left to undo.
    }
}

void Transaction::commit()
{
    m_db.execute(m_name.isEmpty() ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE ") + m_name);
    m_open = false;
}

void Transaction::rollback()
{
    m_open = false;
    // After a failed write SQLite may have undone the transaction itself, with what it undoes left in
    // its journal until the next read: read now, whether or not the rollback below finds a transaction,
    // so that the connection that made the journal plays it back, which alone sees it where the folder
    // is shared, even when it closes next.
    const auto playJournalBack = qScopeGuard([this] {
        try {
            m_db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        } catch (const AppError&) {
            // The rollback's own error is the one to tell.
        }
    });
    if (m_name.isEmpty()) {
        m_db.execute(QStringLiteral("ROLLBACK"));
        return;
    }
    m_db.execute(QStringLiteral("ROLLBACK TO ") + m_name);
    m_db.execute(QStringLiteral("RELEASE ") + m_name);
}
