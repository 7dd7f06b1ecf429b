// Imports a configuration file from outside into a fresh inventory database, twice so that the
// second run updates the rows of the first. The same bytes serve as the personal file.
#include "Database.h"
#include "FuzzSupport.h"
#include "InventorySchema.h"
#include "RegularFile.h"
#include "cQelImport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

struct Workspace
{
    QTemporaryDir dir;
    QString folder;
    QString database;
    QByteArray freshDatabase;
};

void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(file.write(content) == content.size());
}

Workspace& workspace()
{
    static Workspace* space = [] {
        auto* s = new Workspace;
        FUZZ_CHECK(s->dir.isValid());
        s->folder = s->dir.filePath(QStringLiteral("in"));
        FUZZ_CHECK(QDir().mkpath(s->folder));
        const QString fresh = s->dir.filePath(QStringLiteral("fresh.kdb"));
        InventorySchema::createDatabase(fresh);
        QFile file(fresh);
        FUZZ_CHECK(file.open(QIODevice::ReadOnly));
        s->freshDatabase = file.readAll();
        s->database = s->dir.filePath(QStringLiteral("run.mdb"));
        return s;
    }();
    return *space;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    static FuzzUi ui;
    Ui::install(&ui);
    // The file is at rest once written: every run imports it.
    files::setSettleTime(0);
    workspace();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Workspace& space = workspace();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    writeFile(space.folder + QStringLiteral("/FUZZPC.org"), bytes);
    writeFile(space.folder + QStringLiteral("/FUZZPC.pnf"), bytes);
    writeFile(space.database, space.freshDatabase);

    Database db;
    db.open(space.database);
    // A scratch file: durability only costs time here.
    db.execute(QStringLiteral("PRAGMA synchronous = OFF"));
    db.execute(QStringLiteral("PRAGMA journal_mode = MEMORY"));
    for (int run = 0; run < 2; ++run) {
        cQelImport import(db, ImportTimeFrame{0, 0});
        bool cancelMoreMsg = false;
        FUZZ_CHECK(import.ImportInfData(space.folder, QString(), cancelMoreMsg));
    }
    return 0;
}
