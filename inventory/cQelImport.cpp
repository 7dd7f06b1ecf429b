#include "cQelImport.h"

#include "AppError.h"
#include "FileNames.h"
#include "FolderIndex.h"
#include "ImportReading.h"
#include "ImportRows.h"
#include "ImportRun.h"
#include "ImportWriting.h"
#include "RunFiles.h"
#include "Ui.h"

#include <QDir>
#include <QScopeGuard>
#include <QThread>
#include <algorithm>

cQelImport::cQelImport(DatabaseConnection& db, ImportTimeFrame timeFrame, QObject* parent)
    : QObject(parent), m_db(db), m_timeFrame(timeFrame)
{
}

cQelImport::~cQelImport() = default;

// ---- the run

bool cQelImport::ImportInfData(const QString& dirName, const QString& computerName, bool& cancelMoreMsg)
{
    m_skipped.clear();
    // Every file listed is opened, and its time taken from what was opened.
    const files::FolderIndex folder(dirName);
    if (!folder.listError().isEmpty()) {
        Ui::current().msgBox(QStringLiteral("The import folder '%1' cannot be read: %2. Please make sure you have "
                                            "selected the proper directory.")
                                 .arg(QDir::toNativeSeparators(dirName), folder.listError()),
                             Ui::Exclamation, QStringLiteral("No data to import"));
        cancelMoreMsg = true;
        return true;
    }
    std::vector<RunFile> files = listRunFiles(folder, computerName);
    if (files.empty()) {
        Ui::current().msgBox(
            QStringLiteral("There are no files to import! Please make sure you have selected the proper directory."),
            Ui::Question, QStringLiteral("No data to import"));
        cancelMoreMsg = true;
        return true;
    }
    // Files' local times come from the zone as it is now: asking the zone for every file would read
    // its file again each time.
    ::tzset();

    try {
        // A run over the whole folder reads files ahead only as far as the stamps say they changed.
        const ImportReading reading(m_db, folder, std::move(files), computerName.isEmpty(), m_timeFrame);
        ImportWriting writing(m_db, reading, *this, m_keptTextBound);
        // Files are read on a thread per core beside this one, the writer: a reader often waits for the
        // disk, and the writer then less often for a reader. On a single core, over computers already
        // held, most files are unchanged and a reader would only take turns with the writer, each turn a
        // switch between threads: the writer reads every file itself. A first import keeps its reader,
        // which reads while the writer waits for the disk at each commit.
        const int cores = QThread::idealThreadCount();
        const bool writerReads = cores <= 1 && reading.stampsKnown() && !reading.knownStamps().isEmpty();
        ImportRun run(
            m_db, reading.files().size(), [&reading](size_t index, ParsedFile& parsed) { reading.read(index, parsed); },
            writerReads ? 0 : std::clamp(cores, 1, 4));
        const auto keepSkipped = qScopeGuard([&] { m_skipped = writing.takeSkipped(); });
        run.run([&writing](size_t index, ParsedFile& parsed) { writing.write(index, parsed); },
                [&writing] { writing.finish(); });
    } catch (const AppError& error) {
        Ui::current().errorBox(error, QStringLiteral("Error# "));
        cancelMoreMsg = true;
        return false;
    }
    return true;
}

namespace {
QStringList skippedLines(const std::vector<cQelImport::SkippedFile>& files)
{
    QStringList lines;
    for (const cQelImport::SkippedFile& file : files)
        lines << files::shownName(file.name) + QStringLiteral(": ") + file.reason;
    return lines;
}
const QString skippedHeading = QStringLiteral("These files of the import folder were not imported:\n\n");
} // namespace

void cQelImport::ReportSkippedFiles(const std::vector<SkippedFile>& files)
{
    // A folder full of strange files must not give a box taller than the screen.
    if (!files.empty())
        Ui::current().namesBox(skippedHeading, skippedLines(files), QStringLiteral("\n"), Ui::Exclamation,
                               QStringLiteral("Files Not Imported"));
}

QString cQelImport::skippedFilesNotice(const std::vector<SkippedFile>& files)
{
    return files.empty() ? QString() : skippedHeading + Ui::shownNames(skippedLines(files), QStringLiteral("\n"));
}
