#include "DatabaseFiles.h"
#include "TestFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

int modeOf(const QString& path)
{
    struct stat info
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// The template is a program file that every user of the program folder reads, whatever the umask of
// the build; each working database made from it is its owner's alone.
TEST(Template, BuildWritesItForEveryReaderAndItsCopiesArePrivate)
{
    TestFolder folder;
    const QString templateFile = folder.write("program/Template.kdb", "an older template");
    const mode_t umask = ::umask(077);
    QProcess build;
    build.start(VAND_MKTEMPLATE, {templateFile});
    const bool finished = build.waitForFinished();
    ::umask(umask);
    ASSERT_TRUE(finished);
    ASSERT_EQ(build.exitCode(), 0) << build.readAllStandardError().toStdString();
    EXPECT_EQ(modeOf(templateFile), 0644);
    EXPECT_EQ(DatabaseFiles::templateProblem(templateFile), QString());
    EXPECT_FALSE(QFileInfo::exists(templateFile + ".new"));

    const QString fresh = folder.path("data/Demodb.mdb");
    const QString replaced = folder.write("data/Old.mdb", "an old database");
    ASSERT_TRUE(
        QFile::setPermissions(replaced, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    // A template that the installer put in place through a link is the template.
    const QString link = folder.path("program/Linked.kdb");
    ASSERT_TRUE(QFile::link(templateFile, link));
    for (const QString& target : {fresh, replaced}) {
        DatabaseFiles::copyTemplate(target == fresh ? templateFile : link, target);
        EXPECT_EQ(modeOf(target), 0600) << target.toStdString();
        EXPECT_EQ(DatabaseFiles::templateProblem(target), QString());
    }
}

} // namespace
