/*
 * Tests the key store that keeps registry-style keys and values in a JSON file under a temporary
 * config folder, and the registry wrapper built on it. Each test first makes a TempConfig, which a
 * default-constructed KeyStore then uses for its file. The tests write through short-lived
 * KeyStore instances and read back through others, checking what lasts between instances. The
 * cases cover names matched without case, file and folder modes, damaged or odd files set aside,
 * unreadable stores never written over, all-or-nothing batches, and merging with what another
 * process wrote.
 */
#include "KeyStore.h"
#include "CReadWriteEasyReg.h"
#include "Settings.h"
#include "TempConfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Wraps text in a Value and leaves every other field at its default, so each write in the tests
// stays one line.
KeyStore::Value textValue(const QString& text)
{
    KeyStore::Value value;
    value.text = text;
    return value;
}

TEST(KeyStore, PersistsAcrossInstancesWithNamesInAnyCaseAndOwnerOnlyMode)
{
    TempConfig config;
    KeyStore().setValue(QStringLiteral("Software\\App\\Settings"), QStringLiteral("Folder"), textValue("/inv"));
    // This write differs from the first only in the case of the key path and the value name, so it
    // must replace the first value, not add a second.
    KeyStore().setValue(QStringLiteral("software\\APP\\settings"), QStringLiteral("folder"), textValue("/new"));

    const KeyStore store;
    // A third spelling still finds the latest text, so lookups ignore case in both the path and
    // the name.
    const auto value = store.value(QStringLiteral("SOFTWARE\\app\\Settings"), QStringLiteral("FOLDER"));
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(value->text, QStringLiteral("/new"));
    // One value, spelled as first written.
    EXPECT_EQ(store.valueNames(QStringLiteral("Software\\App\\Settings")), QStringList{QStringLiteral("Folder")});
    struct stat info
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(store.filePath()).constData(), &info), 0);
    // Only the permission bits are compared: 0600 lets the owner alone read and write the store
    // file.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(KeyStore, MakesItsOwnFolderPrivateAndLeavesAnExistingOneAlone)
{
    TempConfig config;
    // Neither this folder nor its parent 'made' exists yet, so the store must create the whole
    // path.
    const QString made = config.path(QStringLiteral("made/vandadmin"));
    KeyStore(made + QStringLiteral("/keystore.json"))
        .setValue(QStringLiteral("A"), QStringLiteral("B"), textValue("1"));
    struct stat info
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(made).constData(), &info), 0);
    // A folder the store created itself is owner-only.
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    const QString shared = config.path(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(shared));
    // An existing folder that group and others may enter keeps its 0755 mode after a write, so the
    // store changes modes only on folders it makes.
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0755), 0);
    KeyStore(shared + QStringLiteral("/keystore.json"))
        .setValue(QStringLiteral("A"), QStringLiteral("B"), textValue("1"));
    ASSERT_EQ(::stat(QFile::encodeName(shared).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0755u);
}

TEST(KeyStore, MovesACorruptFileAsideAndStartsAfresh)
{
    TempConfig config;
    const KeyStore store;
    // The config folder must exist before the damaged text can go where the store expects its
    // file.
    QDir().mkpath(config.path());
    QFile file(store.filePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{ not json");
    file.close();

    // Reading the damaged file yields no value; the test goes on, so the read does not throw.
    EXPECT_FALSE(store.value(QStringLiteral("Software"), QStringLiteral("x")).has_value());
    KeyStore().setValue(QStringLiteral("Software"), QStringLiteral("x"), textValue("1"));

    const QStringList aside = QDir(config.path()).entryList({QStringLiteral("keystore.json.corrupt-*")});
    // Exactly one copy is set aside, and it holds the original bytes unchanged.
    ASSERT_EQ(aside.size(), 1);
    QFile kept(config.path(aside.first()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("{ not json"));
    // A fresh instance reads the new store that was written after the damaged one moved.
    EXPECT_EQ(KeyStore().value(QStringLiteral("Software"), QStringLiteral("x"))->text, QStringLiteral("1"));
}

// A store must never stop the console: a FIFO, a link or a store far too large in its place is set
// aside like a damaged one, at once and without reading it, and the store starts afresh.
TEST(KeyStore, WhatIsNoSmallRegularFileIsSetAsideAndTheStoreStartsAfresh)
{
    // Each case pairs what is planted with a phrase the set-aside note must contain and the file
    // type lstat must report for the moved entry; a link is moved as a link.
    const struct
    {
        const char* kind;
        const char* reason;
        mode_t type; // of what is set aside
    } cases[] = {
        {"fifo", "not a regular file", S_IFIFO},
        {"link to /dev/zero", "a symbolic link, which is not followed", S_IFLNK},
        {"100 MB", "larger than 1 MB", S_IFREG},
        {"damaged", "damaged: ", S_IFREG},
    };
    for (const auto& c : cases) {
        // A new TempConfig each round gives every case an empty folder, so the single set-aside
        // entry belongs to this case alone.
        TempConfig config;
        const KeyStore store;
        const QByteArray native = QFile::encodeName(store.filePath());
        QDir().mkpath(config.path());
        const QString kind = QString::fromLatin1(c.kind);
        // The damaged case writes five bytes of unterminated JSON; for it only the prefix
        // 'damaged: ' of the reason is matched.
        if (kind == "damaged") {
            QFile file(store.filePath());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("[1, 2") == 5);
        } else {
            ASSERT_TRUE(plantOddFile(store.filePath(), kind, "{}")) << c.kind;
        }

        EXPECT_FALSE(store.value(QStringLiteral("Software"), QStringLiteral("x")).has_value()) << c.kind;
        // Setting aside is a recovery, not a read failure: readError stays empty and the
        // explanation goes to setAsideNote.
        EXPECT_TRUE(store.readError().isEmpty()) << c.kind;
        const QString note = store.setAsideNote();
        EXPECT_TRUE(
            note.startsWith("The settings file '" + store.filePath() + "' was set aside as 'keystore.json.corrupt-"))
            << note.toStdString();
        EXPECT_TRUE(note.contains(QString::fromLatin1(c.reason))) << note.toStdString();
        const QStringList aside =
            QDir(config.path()).entryList({QStringLiteral("keystore.json.corrupt-*")}, QDir::AllEntries | QDir::System);
        ASSERT_EQ(aside.size(), 1) << c.kind;
        struct stat info
        {
        };
        // lstat examines the link itself rather than /dev/zero.
        ASSERT_EQ(::lstat(QFile::encodeName(config.path(aside.first())).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & S_IFMT, c.type) << c.kind;

        ASSERT_TRUE(KeyStore().setValue(QStringLiteral("Software"), QStringLiteral("x"), textValue("1"))) << c.kind;
        // After the next write a regular file stands at the store's path again.
        ASSERT_EQ(::lstat(native.constData(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode)) << c.kind;
        EXPECT_EQ(KeyStore().value(QStringLiteral("Software"), QStringLiteral("x"))->text, "1") << c.kind;
    }
}

TEST(CReadWriteEasyReg, DeletesOnlyBelowAnOpenKeyOfTheUserRoot)
{
    TempConfig config;
    KeyStore store;
    ASSERT_TRUE(store.createKey(QStringLiteral("Software\\App\\Child")));
    ASSERT_TRUE(store.setValue(QStringLiteral("Software\\App"), QStringLiteral("x"), textValue("1")));
    CReadWriteEasyReg registry;

    // With no key open, deleting fails.
    EXPECT_FALSE(registry.DeleteValue(QStringLiteral("x"))); // nothing open
    // Two roots other than CReadWriteEasyReg::HKEY_CURRENT_USER are refused, and a refused open
    // leaves DeleteValue without a key.
    EXPECT_FALSE(registry.OpenRegistry(0, QStringLiteral("Software\\App")));
    EXPECT_FALSE(registry.OpenRegistry(0x80000002u, QStringLiteral("Software\\App")));
    EXPECT_FALSE(registry.DeleteValue(QStringLiteral("x")));
    // A key that does not exist cannot be opened either.
    EXPECT_FALSE(registry.OpenRegistry(CReadWriteEasyReg::HKEY_CURRENT_USER, QStringLiteral("Software\\Missing")));
    EXPECT_TRUE(registry.OpenRegistry(CReadWriteEasyReg::HKEY_CURRENT_USER, QStringLiteral("Software\\App")));
    // The value was stored as 'x'; deleting 'X' still removes it.
    EXPECT_TRUE(registry.DeleteValue(QStringLiteral("X")));
    EXPECT_FALSE(store.value(QStringLiteral("Software\\App"), QStringLiteral("x")).has_value());
    // 'child' names the subkey 'Child' below the open key.
    EXPECT_TRUE(registry.DeleteDirectory(QStringLiteral("child")));
    EXPECT_FALSE(store.keyExists(QStringLiteral("Software\\App\\Child")));
    EXPECT_TRUE(registry.CloseRegistry());
    // A second close fails because nothing is open.
    EXPECT_FALSE(registry.CloseRegistry());
    // With the key closed, DeleteDirectory refuses, so Software\App survives.
    EXPECT_FALSE(registry.DeleteDirectory(QStringLiteral("App")));
    EXPECT_TRUE(store.keyExists(QStringLiteral("Software\\App")));
}

} // namespace

namespace {

// Replaces the store file as another console would: a new file renamed into place.
void writeAsAnotherProcess(const QString& path, const QByteArray& json)
{
    // The content is complete in a sibling file before it takes the store's name, so a reader sees
    // either the old file or the whole new one.
    QFile file(path + QStringLiteral(".other"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(json);
    file.close();
    // QFile::rename does not replace an existing file, so when it fails the old file is removed
    // and the rename tried again.
    ASSERT_TRUE(QFile::rename(path + QStringLiteral(".other"), path) ||
                (QFile::remove(path) && QFile::rename(path + QStringLiteral(".other"), path)));
}

QByteArray fileContent(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, which fails the comparisons that use it instead
    // of stopping the test.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(KeyStore, AStoreThatCannotBeReadIsNeverWrittenOver)
{
    TempConfig config;
    const KeyStore store;
    // Root reads any file, so a folder stands where the store file must be.
    ASSERT_TRUE(QDir().mkpath(store.filePath()));
    // A folder at the file's path is reported through readError, unlike a damaged file, which is
    // set aside.
    EXPECT_FALSE(store.readError().isEmpty());
    EXPECT_FALSE(store.value(QStringLiteral("Software"), QStringLiteral("x")).has_value());
    // The write is refused, so the store that could not be read is not replaced.
    EXPECT_FALSE(KeyStore().setValue(QStringLiteral("Software"), QStringLiteral("x"), textValue("1")));
    // SaveSetting goes through the same store, fails too, and leaves its reason in
    // settings::saveFailure.
    EXPECT_FALSE(SaveSetting(QStringLiteral("Program"), QStringLiteral("/prog")));
    EXPECT_TRUE(settings::saveFailure().contains(QStringLiteral("cannot be read")));
    // The folder still stands: nothing was moved aside or written over.
    EXPECT_TRUE(QFileInfo(store.filePath()).isDir());
}

TEST(KeyStore, AFailedWriteReachesTheCaller)
{
    TempConfig config;
    // The config folder is a regular file, so nothing can be written below it.
    const QString blocked = config.path(QStringLiteral("blocked"));
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    KeyStore store(blocked + QStringLiteral("/keystore.json"));
    // The parent path is a regular file, so the write cannot succeed and setValue must say so.
    EXPECT_FALSE(store.setValue(QStringLiteral("A"), QStringLiteral("B"), textValue("1")));
    EXPECT_FALSE(store.value(QStringLiteral("A"), QStringLiteral("B")).has_value()); // nothing claims it was kept
}

// A batch is all or nothing: one refused change, even with the store readable again by the end,
// leaves the file as it was, and the changes that were taken are gone from memory too.
TEST(KeyStore, ABatchWithARefusedChangeWritesNothing)
{
    TempConfig config;
    const KeyStore store;
    ASSERT_TRUE(KeyStore().setValue(QStringLiteral("S"), QStringLiteral("kept"), textValue("1")));
    // These bytes hold only 'kept' and are the reference for every comparison below.
    const QByteArray before = fileContent(store.filePath());
    {
        KeyStore::Batch batch;
        ASSERT_TRUE(KeyStore().setValue(QStringLiteral("S"), QStringLiteral("first"), textValue("2")));
        // Deleting a value that does not exist is the refused change inside the batch.
        EXPECT_FALSE(KeyStore().deleteValue(QStringLiteral("S"), QStringLiteral("missing")));
        ASSERT_TRUE(KeyStore().setValue(QStringLiteral("S"), QStringLiteral("last"), textValue("3")));
        // commit reports the refusal; the file and valueNames show the changes made around it were
        // dropped.
        EXPECT_FALSE(batch.commit());
    }
    EXPECT_EQ(fileContent(store.filePath()), before);
    EXPECT_EQ(store.valueNames(QStringLiteral("S")), QStringList{QStringLiteral("kept")});

    // A store that could not be read when a change came and can be read by the end.
    const QString path = store.filePath();
    ASSERT_TRUE(QFile::rename(path, path + QStringLiteral(".aside")));
    // The file moves aside and a folder takes its place, so the first change meets a store that
    // cannot be read.
    ASSERT_TRUE(QDir().mkpath(path));
    {
        KeyStore::Batch batch;
        EXPECT_FALSE(KeyStore().setValue(QStringLiteral("S"), QStringLiteral("first"), textValue("2")));
        ASSERT_TRUE(QDir().rmdir(path));
        // The file is back before the batch ends, so the last change succeeds, yet the earlier
        // refusal still fails the batch.
        ASSERT_TRUE(QFile::rename(path + QStringLiteral(".aside"), path));
        ASSERT_TRUE(KeyStore().setValue(QStringLiteral("S"), QStringLiteral("last"), textValue("3")));
        EXPECT_FALSE(batch.commit());
    }
    EXPECT_EQ(fileContent(path), before);

    // Nested batches: the inner one learns of the refusal, the outer one writes nothing.
    {
        KeyStore::Batch outer;
        ASSERT_TRUE(KeyStore().setValue(QStringLiteral("S"), QStringLiteral("first"), textValue("2")));
        {
            KeyStore::Batch inner;
            EXPECT_FALSE(KeyStore().deleteKey(QStringLiteral("missing")));
            EXPECT_FALSE(inner.commit());
        }
        // The refusal inside the inner batch reaches the outer one, so its earlier setValue is not
        // written either.
        EXPECT_FALSE(outer.commit());
    }
    EXPECT_EQ(fileContent(path), before);

    // The next batch starts afresh.
    {
        // A refusal does not outlive its batch: this one commits.
        KeyStore::Batch batch;
        ASSERT_TRUE(KeyStore().setValue(QStringLiteral("S"), QStringLiteral("last"), textValue("3")));
        EXPECT_TRUE(batch.commit());
    }
    EXPECT_EQ(KeyStore().value(QStringLiteral("S"), QStringLiteral("last"))->text, QStringLiteral("3"));
}

TEST(KeyStore, WritesMergeWithWhatAnotherConsoleWroteMeanwhile)
{
    TempConfig config;
    const KeyStore store;
    ASSERT_TRUE(KeyStore().setValue(QStringLiteral("S"), QStringLiteral("mine"), textValue("1")));
    // The other process keeps 'mine' and adds 'theirs'.
    writeAsAnotherProcess(store.filePath(), R"({"keys":{"S":{"values":{"mine":{"type":1,"text":"1"},)"
                                            R"("theirs":{"type":1,"text":"2"}}}}})");
    {
        const KeyStore::Batch batch;
        ASSERT_TRUE(KeyStore().setValue(QStringLiteral("S"), QStringLiteral("later"), textValue("3")));
        // A batch writes nothing until it ends, and then merges with what arrived in between.
        EXPECT_FALSE(fileContent(store.filePath()).contains("later"));
        // A second outside write lands while the batch is open; when the batch ends, 'later' is
        // merged with 'new' instead of replacing it.
        writeAsAnotherProcess(store.filePath(), R"({"keys":{"S":{"values":{"mine":{"type":1,"text":"1"},)"
                                                R"("theirs":{"type":1,"text":"2"},"new":{"type":1,"text":"4"}}}}})");
    }
    const QByteArray written = fileContent(store.filePath());
    // The final file must hold all four names: two from the first outside write, one from the
    // batch and one from the second outside write.
    for (const char* name : {"mine", "theirs", "later", "new"})
        EXPECT_TRUE(written.contains(name)) << name;
    EXPECT_EQ(KeyStore().value(QStringLiteral("S"), QStringLiteral("new"))->text, QStringLiteral("4"));
}

} // namespace
