#include "AppError.h"
#include "Database.h"
#include "FileNames.h"
#include "FileReplace.h"
#include "FolderIndex.h"
#include "Guid.h"
#include "QtPrinters.h"
#include "RecordSet.h"
#include "SmallFileSystem.h"
#include "TestFolder.h"
#include "WindowRepainter.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

TEST(Files, FolderIndexMatchesWithoutCaseAndSorts)
{
    TestFolder folder;
    folder.write("inf/b.org", "1");
    folder.write("inf/A.org", "1");
    folder.write("inf/a.ORG", "22", QDateTime::currentDateTime().addSecs(60)); // newer variant wins
    folder.write("inf/C.INF", "1");
    folder.write("inf/sub/x.org", "1");
    const files::FolderIndex index(folder.path("inf"));
    ASSERT_TRUE(index.exists());
    QStringList names;
    for (const files::FileEntry& e : index.entries())
        names << e.name;
    EXPECT_EQ(names, QStringList({"a.ORG", "b.org", "C.INF"}));
    ASSERT_NE(index.find("c.inf"), nullptr);
    EXPECT_EQ(index.find("c.inf")->name, "C.INF");
    EXPECT_EQ(index.find("missing.org"), nullptr);
    EXPECT_EQ(index.withSuffix(".org").size(), 2u);
    // Only names met in two spellings are looked up, to keep the newest.
    EXPECT_EQ(index.find("A.org")->modified, QFileInfo(folder.path("inf/a.ORG")).lastModified().toSecsSinceEpoch());
    EXPECT_EQ(index.find("A.org")->otherSpellings, QStringList{"A.org"});
    EXPECT_EQ(index.find("b.org")->modified, -1);
    EXPECT_FALSE(files::FolderIndex(folder.path("none")).exists());
    EXPECT_EQ(files::findInFolder(folder.path("inf"), "c.INF"), folder.path("inf/C.INF"));
}

TEST(Files, SafeFileStems)
{
    const struct
    {
        const char16_t* name;
        bool safe;
    } cases[] = {
        {u"PC01", true}, {u"SALES-LAPTOP", true}, {u"Caf\u00e9", true}, {u"", false},    {u".", false},
        {u"..", false},  {u"../x", false},        {u"a\\b", false},     {u"C:x", false}, {u"a?b", false},
        {u"a*", false},  {u"tab\t", false},       {u"a|b", false},      {u"..x", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(files::isSafeFileStem(QString::fromUtf16(c.name)), c.safe)
            << QString::fromUtf16(c.name).toStdString();
    // "NAME.PNF" fits in 255 bytes.
    EXPECT_TRUE(files::isSafeFileStem(QString(251, u'a')));
    EXPECT_FALSE(files::isSafeFileStem(QString(252, u'a')));
    EXPECT_FALSE(files::isSafeFileStem(QString(126, u'\u00E9'))); // 252 bytes of UTF-8
}

TEST(Files, WriteAtomicallyReplacesWholeFilesOnly)
{
    TestFolder folder;
    const QString path = folder.write("settings", "old");
    QString error;
    EXPECT_TRUE(files::writeAtomically(path, "new content", &error, 0600));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "new content");
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
    EXPECT_FALSE(files::writeAtomically(folder.path("no/such/folder/f"), "x", &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(Guid, TextsAreUpperCaseUniqueInOrderAndPadded)
{
    const QRegularExpression form("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$");
    QSet<QString> seen;
    for (const QString& text : guid::CreateGUID(500).split(u';')) {
        EXPECT_TRUE(form.match(text).hasMatch()) << text.toStdString();
        seen.insert(text);
    }
    EXPECT_EQ(seen.size(), 500);
    EXPECT_EQ(guid::CreateGUID(0), "");
    // Keys made later sort after those made before, so new rows go to the end of the key indexes.
    QStringList inTurn;
    for (int i = 0; i < 8; ++i) {
        inTurn << guid::CreateGUID(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    QStringList sorted = inTurn;
    sorted.sort(Qt::CaseInsensitive);
    EXPECT_EQ(sorted, inTurn);
    EXPECT_EQ(guid::PadZeros("AB", 4), "00AB");
    EXPECT_EQ(guid::PadZeros("12345", 4), "2345");
}

TEST(Database, FieldKindsValuesAndNulls)
{
    TestFolder folder;
    Database db;
    db.create(folder.path("t.db"));
    db.execute("CREATE TABLE T (Name VARCHAR(20) COLLATE NOCASE, Size NUMBER, Flag BOOLEAN, Conf SMALLINT, D DATE, "
               "Other BLOB)");
    db.execute("INSERT INTO T VALUES (?, ?, ?, ?, ?, ?)",
               {"a'b; DROP TABLE T", 261616.0, true, 1, "2026-01-01", QVariant()});
    db.execute("INSERT INTO T VALUES (NULL, 1.5, 0, 0, NULL, NULL)");
    RecordSet rows;
    rows.open(db, "SELECT * FROM T");
    ASSERT_EQ(rows.recordCount(), 2);
    const struct
    {
        int kind;
        int size;
        const char* text;
    } first[] = {{200, 20, "a'b; DROP TABLE T"}, {5, 8, "261616"}, {11, 2, "True"}, {2, 2, "1"},
                 {7, 8, "2026-01-01"},           {0, 0, ""}};
    for (int i = 0; i < 6; ++i) {
        const Field f = rows.field(i);
        EXPECT_EQ(f.kind(), first[i].kind) << i;
        EXPECT_EQ(f.definedSize(), first[i].size) << i;
        EXPECT_EQ(f.text(), first[i].text) << i;
    }
    EXPECT_TRUE(rows.field(5).isNull());
    EXPECT_EQ(rows.field("[name]").name(), "Name");
    rows.moveNext();
    EXPECT_TRUE(rows.field(0).isNull());
    EXPECT_EQ(rows.field(1).text(), "1.5");
    EXPECT_EQ(rows.field(2).text(), "False");
    rows.moveNext();
    EXPECT_TRUE(rows.eof());
    EXPECT_THROW(rows.field(0), AppError);
    EXPECT_THROW(rows.field("nothing"), AppError);
}

// raw() writes an integer's digits itself: they must be SQLite's own text of it, for every integer.
TEST(Database, RawValuesReadAsSqliteGivesTheirText)
{
    TestFolder folder;
    Database db;
    db.create(folder.path("t.db"));
    db.execute("CREATE TABLE T (V)");
    db.execute("INSERT INTO T VALUES (0), (-1), (7), (1234567890123), (9223372036854775807), "
               "(-9223372036854775808), ('12'), ('a text'), (2.5), (NULL)");
    Statement rows(db, "SELECT V, V FROM T ORDER BY rowid");
    int read = 0;
    while (rows.step()) {
        ++read;
        const Statement::RawValue value = rows.raw(0);
        const QByteArray text = rows.rawText(1).toByteArray();
        switch (value.storage) {
        case Statement::Storage::Integer:
        case Statement::Storage::Text:
            EXPECT_EQ(value.bytes, text);
            break;
        case Statement::Storage::Real:
            EXPECT_EQ(value.real, 2.5);
            break;
        default:
            EXPECT_EQ(value.storage, Statement::Storage::Null);
        }
    }
    EXPECT_EQ(read, 10);
}

TEST(Database, OpenNeverCreatesAndRejectsOtherFiles)
{
    TestFolder folder;
    Database db;
    try {
        db.open(folder.path("missing.mdb"));
        FAIL() << "opened a missing file";
    } catch (const AppError& e) {
        EXPECT_FALSE(e.description().isEmpty());
    }
    EXPECT_FALSE(QFileInfo::exists(folder.path("missing.mdb")));
    EXPECT_FALSE(db.isOpen());

    const QString text = folder.write("not-a-db.mdb", QByteArray(4096, 'x'));
    try {
        db.open(text);
        FAIL() << "opened a text file";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number(), 26); // file is not a database
    }
    EXPECT_FALSE(db.isOpen());
    EXPECT_THROW(db.execute("SELECT 1"), AppError);
    db.close(); // closing what is not open does nothing
}

// A FIFO put in a database's place between its check and its opening must not hold the open until
// someone writes to it: whatever the open then says, it says it at once.
TEST(Database, OpeningAFifoInADatabasesPlaceDoesNotWait)
{
    TestFolder folder;
    const QString path = folder.path("swapped.mdb");
    const QByteArray native = QFile::encodeName(path);
    ASSERT_EQ(::mkfifo(native.constData(), 0600), 0);
    std::future<void> opened = std::async(std::launch::async, [&] {
        Database db;
        try {
            db.openReadOnly(path, {}, Companions::Ignored);
        } catch (const AppError&) {
        }
    });
    if (opened.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // Let the waiting open go before failing.
        const int writer = ::open(native.constData(), O_WRONLY | O_NONBLOCK);
        opened.wait();
        ::close(writer);
        FAIL() << "the open waited on the FIFO";
    }
}

TEST(Database, TransactionRollsBackUnlessCommitted)
{
    TestFolder folder;
    Database db;
    db.create(folder.path("t.db"));
    db.execute("CREATE TABLE T (N NUMBER)");
    {
        Transaction outer(db, "outer");
        db.execute("INSERT INTO T VALUES (1)");
        {
            Transaction inner(db, "inner");
            db.execute("INSERT INTO T VALUES (2)");
        }
        outer.commit();
    }
    EXPECT_EQ(db.scalar("SELECT group_concat(N) FROM T").toString(), "1");

    // The outermost kind (BEGIN) holds savepoints the same way and undoes all when left.
    {
        Transaction outermost(db, Transaction::Outermost{});
        db.execute("INSERT INTO T VALUES (3)");
        {
            Transaction inner(db, "inner");
            db.execute("INSERT INTO T VALUES (4)");
        }
        outermost.commit();
    }
    {
        Transaction outermost(db, Transaction::Outermost{});
        db.execute("INSERT INTO T VALUES (5)");
        // A journal the disk was told to write early still undoes the transaction.
        ASSERT_GT(db.journalBytes(), 0);
        db.startJournalWriteBack();
    }
    EXPECT_EQ(db.scalar("SELECT group_concat(N) FROM T").toString(), "1,3");
    db.startJournalWriteBack(); // without a journal, nothing to write
    EXPECT_EQ(db.journalBytes(), 0);
}

TEST(Database, ProgressHandlerStopsAStatementOnlyWhileItLives)
{
    TestFolder folder;
    Database db;
    db.create(folder.path("t.db"));
    const QString endless = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) FROM c";
    int polls = 0;
    {
        ProgressHandler progress(db, [&] { return ++polls == 3; });
        try {
            db.scalar(endless);
            FAIL() << "the statement was not stopped";
        } catch (const AppError& e) {
            EXPECT_EQ(e.number(), 9); // interrupted
        }
        EXPECT_EQ(polls, 3);
    }
    // Gone with its scope: a statement runs to its end again, and the connection still works.
    EXPECT_EQ(db.scalar("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 100000) "
                        "SELECT count(*) FROM c")
                  .toInt(),
              100000);
    EXPECT_EQ(polls, 3);
}

// The GUI thread waits for work on another thread with its events running, input excepted: the
// work here ends only once a timer of the GUI thread has fired. Its failure reaches the waiter.
TEST(WindowRepainter, WaitForWorkKeepsTheEventsRunning)
{
    std::atomic<bool> fired{false};
    QTimer::singleShot(0, [&fired] { fired = true; });
    const bool sawTimer = WindowRepainter::waitFor(std::async(std::launch::async, [&fired] {
        const QDeadlineTimer limit(10000);
        while (!fired && !limit.hasExpired())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return fired.load();
    }));
    EXPECT_TRUE(sawTimer);
    EXPECT_THROW(WindowRepainter::waitFor(std::async(std::launch::async,
                                                     [] {
                                                         throw AppError(11, QStringLiteral("malformed"));
                                                         return 0;
                                                     })),
                 AppError);
}

// A database in a folder that others may write to keeps the journals others left beside it out, never
// its own: a transaction larger than the page cache that fails half-way (a full disk) is undone from
// the journal it made, as in a private folder, so a fresh connection finds the database as it was.
TEST(Database, AFailedWriteInASharedFolderRollsBackFromItsOwnJournal)
{
    TestFolder folder;
    const SmallFileSystem disk(folder.path("shared"), 1024 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << disk.why().toStdString();
    ASSERT_EQ(::chmod(QFile::encodeName(disk.path()).constData(), 02775), 0);
    const QString path = disk.path("inventory.mdb");
    {
        Database db;
        db.create(path);
        db.execute("CREATE TABLE T (N INTEGER PRIMARY KEY, V TEXT)");
        db.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                   "INSERT INTO T SELECT i, printf('%.500c', 'a') FROM n");
    }
    ASSERT_EQ(companionsOf(path), Companions::Ignored);
    const auto contents = [](Database& db) {
        return db.scalar("SELECT count(*) || ':' || max(V) FROM T").toString().left(12).toStdString();
    };
    Database db;
    db.open(path, companionsOf(path));
    const std::string before = contents(db);
    db.execute("PRAGMA cache_size = 10"); // pages go to the database before the commit
    {
        Transaction writing(db, Transaction::Outermost{});
        db.execute("UPDATE T SET V = printf('%.500c', 'b')");
        EXPECT_THROW(db.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
                                "INSERT INTO T (V) SELECT printf('%.500c', 'c') FROM n"),
                     AppError);
    }
    db.close();
    Database fresh;
    fresh.open(path, companionsOf(path));
    EXPECT_EQ(contents(fresh), before);
    EXPECT_EQ(fresh.scalar("PRAGMA integrity_check").toString(), "ok");
}
