#include "ImportCount.h"
#include "Database.h"
#include "InfoFileBuilder.h"
#include "TestFolder.h"
#include "cQelImport.h"

#include <gtest/gtest.h>

// The splash counts every file of the run in the order the engine reads them: the originals, the
// current files (an .org again where there is no .inf), then the personal files, where one that is
// not imported (an empty marker) is still counted; the whole count stands once the run has ended.
TEST(ImportCount, CountsTheFilesOfTheRunInTheOrderTheyAreRead)
{
    TestFolder folder;
    for (const char* name : {"PC1", "PC2", "PC3"})
        folder.write(QStringLiteral("inf/%1.org").arg(name), InfoFileBuilder::completeComputer(name).bytes());
    for (const char* name : {"PC1", "PC3"})
        folder.write(QStringLiteral("inf/%1.inf").arg(name), InfoFileBuilder::completeComputer(name).bytes());
    const QByteArray details = InfoFileBuilder::personal({"Ann", "Lee"}).bytes();
    folder.write("inf/PC1.pnf", details);
    folder.write("inf/PC2.pnf", "");
    folder.write("inf/PC3.pnf", details);
    folder.write("inf/notes.txt", "not an information file");

    Database db;
    folder.createDatabase(db);
    cQelImport engine(db, ImportTimeFrame{});
    ImportCount count(folder.path("inf"));
    EXPECT_EQ(count.total(), 9);
    QStringList lines;
    QObject::connect(&engine, &cQelImport::DoneSoFarUsers,
                     [&](const QString& name, double share) { lines << count.started(name, share); });
    bool cancelMoreMsg = false;
    ASSERT_TRUE(engine.ImportInfData(folder.path("inf"), QString(), cancelMoreMsg));
    EXPECT_EQ(lines, QStringList({"Import Status : 1 of 9 - PC1.org", "Import Status : 2 of 9 - PC2.org",
                                  "Import Status : 3 of 9 - PC3.org", "Import Status : 4 of 9 - PC1.inf",
                                  "Import Status : 5 of 9 - PC2.org", "Import Status : 6 of 9 - PC3.inf",
                                  "Import Status : 7 of 9 - PC1.pnf", "Import Status : 9 of 9 - PC3.pnf"}));
    EXPECT_EQ(count.finished(), "Import Status : 9 of 9");
}
