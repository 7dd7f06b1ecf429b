#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTemporaryDir>

class Database;

// A temporary folder for one test, with helpers for files and inventory databases.
class TestFolder
{
public:
    TestFolder();
    ~TestFolder();
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    QString path(const QString& name = QString()) const;
    // Writes a file (creating folders) and sets its modification time when one is given.
    QString write(const QString& name, const QByteArray& content, const QDateTime& modified = QDateTime()) const;
    static void setModified(const QString& path, const QDateTime& modified);
    // A new inventory database made from the schema, opened in `db`.
    QString createDatabase(Database& db, const QString& name = QStringLiteral("test.mdb")) const;

private:
    QTemporaryDir m_dir;
};

// Puts at `path` what a hostile colleague may leave where a small regular file is expected: "fifo",
// "link to /dev/zero", or "100 MB" (sparse, beginning with `head`). False for any other kind.
bool plantOddFile(const QString& path, const QString& kind, const QByteArray& head = {});

// Each kind plantOddFile makes, with the reason the console gives for passing it over.
struct OddFile
{
    const char* kind;
    const char* reason;
};
inline constexpr OddFile OddFiles[] = {
    {"fifo", "not a regular file"},
    {"link to /dev/zero", "a symbolic link, which is not followed"},
    {"100 MB", "larger than 1 MB"},
};
