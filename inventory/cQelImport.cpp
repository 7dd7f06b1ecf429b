#include "cQelImport.h"

#include "AppError.h"
#include "Clock.h"
#include "DeviceEntry.h"
#include "Files.h"
#include "ImportRows.h"
#include "ImportRun.h"
#include "ImportStatements.h"
#include "Text.h"
#include "Ui.h"
#include "cINIReader.h"

#include <QCryptographicHash>
#include <QDir>
#include <QThread>
#include <algorithm>

namespace {

// Why a configuration file's computer name cannot key its rows; empty when it can.
QString computerNameProblem(const QString& name)
{
    switch (files::fileStemProblem(name)) {
    case files::StemProblem::None:
        return {};
    case files::StemProblem::Empty:
        return QStringLiteral("no computer name");
    case files::StemProblem::TooLong:
        return QStringLiteral("computer name too long for a file name");
    case files::StemProblem::Unusable:
        break;
    }
    return QStringLiteral("computer name not usable");
}

} // namespace

cQelImport::cQelImport(DatabaseConnection& db, ImportTimeFrame timeFrame, QObject* parent)
    : QObject(parent), m_db(db), m_timeFrame(timeFrame)
{
}

cQelImport::~cQelImport() = default;

// ---- text functions

QStringList cQelImport::Fields(const QString& record, qsizetype limit)
{
    QStringList fields;
    forEachField(record, limit, [&](qsizetype start, qsizetype length) { fields << record.mid(start, length); });
    return fields;
}

QString cQelImport::GetField(const QString& record, int n)
{
    return n < 1 ? QString() : Fields(record, n).value(n - 1);
}

QString cQelImport::GetKeyValue(const QString& entry, const QString& key, QChar terminator)
{
    const QByteArray bytes = text::toCp1252(entry);
    return text::fromCp1252(
        DeviceEntry(bytes).value(text::toCp1252(key), text::toCp1252(QStringView(&terminator, 1))[0]));
}

bool cQelImport::IsFileChanged(const QVariant& storedDate, const QVariant& storedTime, const QDateTime& fileTime,
                               ImportTimeFrame timeFrame)
{
    const qint64 wallClock = QDateTime(fileTime.date(), fileTime.time(), Qt::UTC).toSecsSinceEpoch();
    return isChangedSince(stampSeconds(storedDate, storedTime), wallClock, timeFrame);
}

// ---- the run

bool cQelImport::ImportInfData(const QString& dirName, const QString& computerName, bool& cancelMoreMsg)
{
    m_skipped.clear();
    m_skippedNames.clear();
    m_files.clear();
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
    m_files = listRunFiles(folder, computerName);
    m_originalCount =
        size_t(std::count_if(m_files.begin(), m_files.end(), [](const RunFile& file) { return file.confId == 0; }));
    m_folder = folder.fd();
    // Files' local times come from the zone as it is now: asking the zone for every file would read
    // its file again each time.
    ::tzset();
    if (m_files.empty()) {
        Ui::current().msgBox(
            QStringLiteral("There are no files to import! Please make sure you have selected the proper directory."),
            Ui::Question, QStringLiteral("No data to import"));
        cancelMoreMsg = true;
        return true;
    }

    try {
        m_layout = std::make_unique<ImportLayout>(m_db);
        m_statements = std::make_unique<ImportStatements>(m_db, *m_layout);
        m_startedEmpty = holdsNoComputer();
        // A run over the whole folder reads files ahead only as far as the stamps say they changed.
        m_stampsKnown = computerName.isEmpty();
        m_stampWritten = false;
        if (m_stampsKnown)
            m_knownStamps.load(m_db);
        m_nextWrite = 0;
        // Files are read on a thread per core beside this one, the writer: a reader often waits for the
        // disk, and the writer then less often for a reader. On a single core, over computers already
        // held, most files are unchanged and a reader would only take turns with the writer, each turn a
        // switch between threads: the writer reads every file itself. A first import keeps its reader,
        // which reads while the writer waits for the disk at each commit.
        const int cores = QThread::idealThreadCount();
        const bool writerReads = cores <= 1 && m_stampsKnown && !m_knownStamps.isEmpty();
        ImportRun run(
            m_db, m_files.size(), [this](size_t index, ParsedFile& parsed) { readFile(index, parsed); },
            writerReads ? 0 : std::clamp(cores, 1, 4));
        run.run([this](size_t index, ParsedFile& parsed) { writeFile(index, parsed); },
                [this] { UpdateLastImportDate(Clock::today().toString(QStringLiteral("yyyyMMdd"))); });
    } catch (const AppError& error) {
        endRun();
        Ui::current().errorBox(error, QStringLiteral("Error# "));
        cancelMoreMsg = true;
        return false;
    }
    endRun();
    return true;
}

void cQelImport::endRun()
{
    // The run's files stand on the listing, which goes with the run.
    m_files.clear();
    m_folder = -1;
    m_statements.reset();
    m_layout.reset();
    m_knownStamps.clear();
    m_writtenStamps.clear();
    m_keptOriginals.clear();
    m_keptTextBytes = 0;
}

void cQelImport::readFile(size_t index, ParsedFile& parsed) const
{
    const RunFile& file = m_files[index];
    if (file.confId == 2) {
        parsed.computer = file.computer();
        parsed.computerUtf8 = parsed.computer.toUtf8();
        parsed.reader.setINIFilename(m_folder, file.name());
        parsed.takeFileTime();
        if (parsed.reader.loadError().isEmpty() && parsed.reader.size() > 0 && parsed.restsAt == 0)
            parsed.makePersonalRows();
        return;
    }
    // An unchanged file is read only as far as its computer name; with no stamps held, none is unchanged.
    if (m_stampsKnown && !m_knownStamps.isEmpty())
        parsed.reader.loadUpTo(m_folder, file.name(), "NET", "INFO0");
    else
        parsed.reader.setINIFilename(m_folder, file.name());
    parsed.takeFileTime();
    parsed.takeComputerName();
    const bool readable = parsed.reader.loadError().isEmpty() && files::isSafeFileStem(parsed.computer);
    parsed.unchangedAsKnown = readable && m_stampsKnown && !isChangedAsKnown(parsed, index);
    if (!readable || parsed.unchangedAsKnown || parsed.restsAt != 0) {
        // Closed here rather than by the writer; opened again in the rare case that it needs the rest.
        parsed.reader.closeFile();
        return;
    }
    parsed.reader.readRest();
    if (parsed.reader.loadError().isEmpty())
        makeConfigurationRows(file, parsed);
}

void cQelImport::makeConfigurationRows(const RunFile& file, ParsedFile& parsed) const
{
    if (file.servesCurrent) {
        parsed.keptText = qCompress(parsed.reader.text(), 1);
        // It may be kept until the run ends: without the room for the whole text that qCompress made.
        parsed.keptText.squeeze();
        parsed.keptDigest = QCryptographicHash::hash(parsed.reader.text(), QCryptographicHash::Sha256);
    }
    parsed.makeConfigurationRows(*m_layout, file.confId);
}

void cQelImport::keepOriginal(size_t index, const ParsedFile& parsed)
{
    m_keptTextBytes -= m_keptOriginals.take(index).text.size(); // written again after its batch was undone
    // Passed over just now, it is passed over for the current configuration too.
    if (!m_skipped.empty() && m_skipped.back().name == m_files[index].name()) {
        m_keptOriginals.insert(index, KeptOriginal{{}, {}, {}, m_skipped.back().reason});
    } else if (!parsed.keptText.isEmpty()) {
        // A run of many such files keeps their texts up to a bound; past it, what the current
        // configuration reads again must be the same version.
        const bool keepText = m_keptTextBytes + parsed.keptText.size() <= m_keptTextBound;
        if (keepText)
            m_keptTextBytes += parsed.keptText.size();
        m_keptOriginals.insert(
            index, KeptOriginal{keepText ? parsed.keptText : QByteArray(), parsed.keptDigest, parsed.status, {}});
    }
    // Else it was not read whole, being unchanged: the current configuration reads the file itself.
}

void cQelImport::takeKeptOriginal(size_t original, ParsedFile& parsed) const
{
    const auto kept = m_keptOriginals.constFind(original);
    if (kept == m_keptOriginals.constEnd())
        return;
    // What a reader may have made of the file meanwhile is of another version, or the same.
    parsed.rowsReady = false;
    if (!kept->reason.isEmpty()) {
        parsed.reader.failLoad(kept->reason);
        return;
    }
    QByteArray text;
    if (!kept->text.isEmpty()) {
        text = qUncompress(kept->text);
    } else {
        // Its text was not kept: read again, the file serves only as the version its original came from.
        parsed.reader.setINIFilename(m_folder, m_files[original].name());
        if (!parsed.reader.loadError().isEmpty())
            return;
        if (QCryptographicHash::hash(parsed.reader.text(), QCryptographicHash::Sha256) != kept->digest) {
            parsed.reader.failLoad(QString::fromLatin1(files::ChangedWhileRead));
            return;
        }
        text = parsed.reader.text();
    }
    parsed.reader.loadText(text, kept->status);
    parsed.takeFileTime();
    parsed.restsAt = 0; // it was at rest when it was read
    parsed.takeComputerName();
}

bool cQelImport::isChangedAsKnown(const ParsedFile& parsed, size_t index) const
{
    // A computer's files are each at the computer's place in their pass, and its row mostly at that
    // place among the stamps: a first import wrote them in this order.
    const size_t place = index < m_originalCount ? index : index - m_originalCount;
    return m_knownStamps.isChanged(parsed.computerUtf8, m_files[index].confId, parsed.wallClock, m_timeFrame, place);
}

void cQelImport::writeFile(size_t index, ParsedFile& parsed)
{
    // A batch undone is written again: its stamps are gone from the database too.
    if (m_stampsKnown && index < m_nextWrite) {
        m_writtenStamps.load(m_db);
        m_stampWritten = true;
    }
    m_nextWrite = index + 1;
    const RunFile& file = m_files[index];
    if (file.confId == 2) {
        importPersonalFile(index, parsed);
        return;
    }
    if (file.hasOriginal())
        takeKeptOriginal(file.original, parsed);
    importConfigurationFile(index, parsed);
    if (file.servesCurrent)
        keepOriginal(index, parsed);
}

void cQelImport::importConfigurationFile(size_t index, ParsedFile& parsed)
{
    const RunFile& file = m_files[index];
    emit DoneSoFarUsers(file.name(), file.share);
    emit DoneSoFarUser(QStringLiteral("Global Values"), 0);
    // A file changed moments ago is read again once it is at rest, unless the run leaves it as it is.
    if (parsed.restsAt != 0 && !isUnchanged(file, parsed))
        waitUntilAtRest(index, parsed);
    if (!parsed.reader.loadError().isEmpty()) {
        skip(file.name(), parsed.reader.loadError());
        return;
    }
    if (parsed.stillBeingWritten) {
        skip(file.name(), QString::fromLatin1(files::StillBeingWritten));
        return;
    }
    // A file without a usable computer name is passed over: the name keys every row and may name files.
    if (const QString problem = computerNameProblem(parsed.computer); !problem.isEmpty()) {
        skip(file.name(), problem);
        return;
    }
    if (isUnchanged(file, parsed))
        return;
    const std::optional<StoredStamps::NetRow> net = netRowOf(parsed.computerUtf8);
    // The stamps known as the run began miss what a file of the same computer earlier in the run wrote.
    if (!parsed.rowsReady) {
        parsed.reader.readRest();
        if (!parsed.reader.loadError().isEmpty()) {
            skip(file.name(), parsed.reader.loadError());
            return;
        }
        makeConfigurationRows(file, parsed);
    }

    // Rows of this configuration can be held only where the run began with some, or where this run
    // wrote them: otherwise there is nothing to look up or replace.
    const bool held = !m_startedEmpty || (net && net->stamped[file.confId]);
    ImportNetRecord(parsed, file.confId, net ? std::optional(net->rowId) : std::nullopt);
    for (size_t i = 0; i < std::size(kRecordSections); ++i) {
        const RecordSection& section = kRecordSections[i];
        emit DoneSoFarUser(QString::fromLatin1(section.text), section.share);
        ImportRecord(i, parsed, file.confId, held);
    }
    for (size_t i = 0; i < std::size(kListSections); ++i) {
        const ListSection& section = kListSections[i];
        emit DoneSoFarUser(QString::fromLatin1(section.text), section.share);
        ImportList(i, parsed, file.confId, held);
    }
    emit DoneSoFarUser(QStringLiteral("Devices Data"), 0.89);
    ImportDevices(parsed, file.confId, held);
    emit DoneSoFarUser(QStringLiteral("Finished.."), 1);
}

void cQelImport::ImportNetRecord(ParsedFile& parsed, int confId, std::optional<qlonglong> netRow)
{
    RowValues& row = parsed.net;
    const QByteArray date = stampDate(parsed.modified);
    const QByteArray time = stampTime(parsed.modified);
    row.addUtf8(date);
    row.addUtf8(time);
    if (netRow) {
        row.addInteger(*netRow);
        row.runOn(m_statements->netUpdate[confId]);
    } else {
        row.runOn(m_statements->netInsert[confId]);
    }
    keepStamp(parsed.computerUtf8, netRow ? *netRow : m_db.lastInsertRowId(), confId, date, time);
}

void cQelImport::ImportRecord(size_t table, ParsedFile& parsed, int confId, bool held)
{
    ImportStatements::RowTable& statements = m_statements->rowTables[table];
    bool exists = false;
    qlonglong rowId = 0;
    if (held) {
        statements.select.reset();
        statements.select.bindText(1, parsed.computerUtf8);
        statements.select.bindInteger(2, confId);
        exists = statements.select.step();
        rowId = exists ? statements.select.value(0).toLongLong() : 0;
        statements.select.reset();
    }
    RowValues& row = parsed.records[table];
    if (exists) {
        row.addInteger(rowId);
        row.runOn(statements.update);
    } else {
        row.runOn(statements.insert);
    }
}

void cQelImport::ImportList(size_t table, const ParsedFile& parsed, int confId, bool held)
{
    ImportStatements::ListTable& list = m_statements->listTables[table];
    if (held) {
        list.remove.bindText(1, parsed.computerUtf8);
        list.remove.bindInteger(2, confId);
        list.remove.runBound();
    }
    list.insert.run(parsed.lists[table]);
}

void cQelImport::ImportDevices(const ParsedFile& parsed, int confId, bool held)
{
    ImportStatements& s = *m_statements;
    if (held) {
        s.deviceRemove.bindText(1, parsed.computerUtf8);
        s.deviceRemove.bindInteger(2, confId);
        s.deviceRemove.runBound();
    }
    // Each table's rows in the order of the entries.
    s.deviceInsert.run(parsed.devices);
    s.displayInsert.run(parsed.displays);
    s.boardInsert.run(parsed.boards);
    s.networkInsert.run(parsed.networks);
}

void cQelImport::importPersonalFile(size_t index, ParsedFile& parsed)
{
    const RunFile& file = m_files[index];
    // The details of a computer held, from a file changed since its stamp; a file of 0 bytes asks the
    // collector for them.
    const auto changed = [&] {
        const std::optional<StoredStamps::NetRow> net = netRowOf(parsed.computerUtf8);
        return net && isChangedSince(net->stamp[2], parsed.wallClock, m_timeFrame);
    };
    if (const QString problem = computerNameProblem(file.computer()); !problem.isEmpty()) {
        skip(file.name(), problem);
    } else {
        if (parsed.restsAt != 0 && changed())
            waitUntilAtRest(index, parsed);
        if (!parsed.reader.loadError().isEmpty()) {
            skip(file.name(), parsed.reader.loadError());
        } else if (parsed.stillBeingWritten) {
            skip(file.name(), QString::fromLatin1(files::StillBeingWritten));
        } else if (parsed.rowsReady && changed()) {
            const qlonglong rowId = netRowOf(parsed.computerUtf8)->rowId;
            const QByteArray date = stampDate(parsed.modified);
            const QByteArray time = stampTime(parsed.modified);
            RowValues stamp;
            stamp.addUtf8(date);
            stamp.addUtf8(time);
            stamp.addInteger(rowId);
            stamp.runOn(m_statements->stampUpdate);
            keepStamp(parsed.computerUtf8, rowId, 2, date, time);
            emit DoneSoFarUsers(file.name(), file.share);
            emit DoneSoFarUser(QStringLiteral("Personal Values"), 0);
            ImportPersonalValues(parsed);
        }
    }
    emit DoneSoFarUser(QStringLiteral("Finished.."), 1);
}

bool cQelImport::isUnchanged(const RunFile& file, const ParsedFile& parsed)
{
    if (!files::isSafeFileStem(parsed.computer))
        return false;
    // Until the writer keeps a stamp, its stamps are those the reader judged by; an .org read again
    // as the current configuration is judged as it was kept.
    if (parsed.unchangedAsKnown && !m_stampWritten && !file.hasOriginal())
        return true;
    const std::optional<StoredStamps::NetRow> net = netRowOf(parsed.computerUtf8);
    return net && !isChangedSince(net->stamp[file.confId], parsed.wallClock, m_timeFrame);
}

void cQelImport::waitUntilAtRest(size_t index, ParsedFile& parsed)
{
    files::waitUntil(parsed.restsAt);
    const files::FileStatus seen = parsed.status;
    parsed.release(std::numeric_limits<size_t>::max());
    readFile(index, parsed);
    // Alike after the settle time as before it, the file is at rest: a change time of another clock
    // may still lie ahead of ours.
    parsed.stillBeingWritten = parsed.reader.loadError().isEmpty() && parsed.status != seen;
    parsed.restsAt = 0;
}

bool cQelImport::holdsNoComputer()
{
    QStringList tables{QStringLiteral("Net"), QStringLiteral("DeviceData")};
    for (const RecordSection& section : kRecordSections)
        tables << QString::fromLatin1(section.section);
    for (const ListSection& section : kListSections)
        tables << QString::fromLatin1(section.table);
    QStringList held;
    for (const QString& table : tables)
        held << QStringLiteral("EXISTS (SELECT 1 FROM %1)").arg(Database::quoteIdentifier(table));
    return m_db.scalar(QStringLiteral("SELECT ") + held.join(QStringLiteral(" OR "))).toLongLong() == 0;
}

std::optional<StoredStamps::NetRow> cQelImport::netRowOf(const QByteArray& computerUtf8)
{
    // A run over the whole folder knows every row: an unchanged file costs no lookup.
    if (m_stampsKnown) {
        const StoredStamps::NetRow* row = (m_stampWritten ? m_writtenStamps : m_knownStamps).find(computerUtf8);
        return row ? std::optional(*row) : std::nullopt;
    }
    Statement& select = m_statements->netSelect;
    select.reset();
    select.bindText(1, computerUtf8);
    std::optional<StoredStamps::NetRow> row;
    if (select.step())
        row = StoredStamps::netRowOf(select);
    select.reset();
    return row;
}

void cQelImport::keepStamp(const QByteArray& computerUtf8, qlonglong rowId, int confId, QByteArrayView date,
                           QByteArrayView time)
{
    if (m_stampsKnown) {
        // Copied from the known ones at the first stamp kept: a run of unchanged files copies none.
        if (!m_stampWritten)
            m_writtenStamps = m_knownStamps;
        m_stampWritten = true;
        m_writtenStamps.keep(computerUtf8, rowId, confId, stampSeconds(date, time));
    }
}

void cQelImport::ImportPersonalValues(const ParsedFile& parsed)
{
    m_statements->personalRemove.bindText(1, parsed.computerUtf8);
    m_statements->personalRemove.runBound();
    parsed.personal.runOn(m_statements->personalInsert);
}

void cQelImport::skip(const QString& name, const QString& reason)
{
    // The .org of a computer without an .inf serves two configurations; it is named once.
    if (m_skippedNames.contains(name))
        return;
    m_skippedNames.insert(name);
    m_skipped.push_back({name, reason});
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

void cQelImport::UpdateLastImportDate(const QString& date)
{
    m_db.execute(QStringLiteral("UPDATE Version SET LastImportDate = ?"), {date});
}
