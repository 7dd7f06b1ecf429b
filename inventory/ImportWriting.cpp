#include "ImportWriting.h"

#include "AppError.h"
#include "Clock.h"
#include "FileNames.h"
#include "ImportReading.h"
#include "ImportRows.h"
#include "RegularFile.h"

#include <QCryptographicHash>
#include <limits>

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

// Whether Net and every table whose rows a configuration file replaces are empty.
bool holdsNoComputer(DatabaseConnection& db)
{
    QStringList tables{QStringLiteral("Net"), QStringLiteral("DeviceData")};
    for (const RecordSection& section : kRecordSections)
        tables << QString::fromLatin1(section.section);
    for (const ListSection& section : kListSections)
        tables << QString::fromLatin1(section.table);
    QStringList held;
    for (const QString& table : tables)
        held << QStringLiteral("EXISTS (SELECT 1 FROM %1)").arg(Database::quoteIdentifier(table));
    return db.scalar(QStringLiteral("SELECT ") + held.join(QStringLiteral(" OR "))).toLongLong() == 0;
}

} // namespace

ImportWriting::ImportWriting(DatabaseConnection& db, const ImportReading& reading, cQelImport& events,
                             qsizetype keptTextBound)
    : m_db(db), m_reading(reading), m_events(events), m_statements(db, reading.layout()),
      m_startedEmpty(holdsNoComputer(db)), m_keptTextBound(keptTextBound)
{
}

void ImportWriting::finish()
{
    UpdateLastImportDate(Clock::today().toString(QStringLiteral("yyyyMMdd")));
}

void ImportWriting::keepOriginal(size_t index, const ParsedFile& parsed)
{
    m_keptTextBytes -= m_keptOriginals.take(index).text.size(); // written again after its batch was undone
    // Passed over just now, it is passed over for the current configuration too.
    if (!m_skipped.empty() && m_skipped.back().name == m_reading.file(index).name()) {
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

void ImportWriting::takeKeptOriginal(size_t original, ParsedFile& parsed) const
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
        parsed.reader.setINIFilename(m_reading.folder().fd(), m_reading.file(original).name());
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

void ImportWriting::write(size_t index, ParsedFile& parsed)
{
    // A batch undone is written again: its stamps are gone from the database too.
    if (m_reading.stampsKnown() && index < m_nextWrite) {
        m_writtenStamps.load(m_db);
        m_stampWritten = true;
    }
    m_nextWrite = index + 1;
    const RunFile& file = m_reading.file(index);
    if (file.configuration == Configuration::Personal) {
        importPersonalFile(index, parsed);
        return;
    }
    if (file.hasOriginal())
        takeKeptOriginal(file.original, parsed);
    importConfigurationFile(index, parsed);
    if (file.servesCurrent)
        keepOriginal(index, parsed);
}

void ImportWriting::importConfigurationFile(size_t index, ParsedFile& parsed)
{
    const RunFile& file = m_reading.file(index);
    emit m_events.DoneSoFarUsers(file.name(), file.share);
    emit m_events.DoneSoFarUser(QStringLiteral("Global Values"), 0);
    // A file changed moments ago is read again once it is at rest, unless the run leaves it as it is.
    std::optional<StoredStamps::NetRow> net;
    if (parsed.restsAt != 0 && !isUnchanged(file, parsed, net))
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
    if (isUnchanged(file, parsed, net))
        return;
    // The stamps known as the run began miss what a file of the same computer earlier in the run wrote.
    if (!parsed.rowsReady) {
        parsed.reader.readRest();
        if (!parsed.reader.loadError().isEmpty()) {
            skip(file.name(), parsed.reader.loadError());
            return;
        }
        m_reading.makeConfigurationRows(file, parsed);
    }

    // Rows of this configuration can be held only where the run began with some, or where this run
    // wrote them: otherwise there is nothing to look up or replace.
    const bool held = !m_startedEmpty || (net && net->stamped[file.configuration]);
    ImportNetRecord(parsed, file.configuration, net ? std::optional(net->rowId) : std::nullopt);
    for (size_t i = 0; i < std::size(kRecordSections); ++i) {
        const RecordSection& section = kRecordSections[i];
        emit m_events.DoneSoFarUser(QString::fromLatin1(section.text), section.share);
        ImportRecord(i, parsed, file.configuration, held);
    }
    for (size_t i = 0; i < std::size(kListSections); ++i) {
        const ListSection& section = kListSections[i];
        emit m_events.DoneSoFarUser(QString::fromLatin1(section.text), section.share);
        ImportList(i, parsed, file.configuration, held);
    }
    emit m_events.DoneSoFarUser(QStringLiteral("Devices Data"), 0.89);
    ImportDevices(parsed, file.configuration, held);
    emit m_events.DoneSoFarUser(QStringLiteral("Finished.."), 1);
}

void ImportWriting::ImportNetRecord(ParsedFile& parsed, Configuration configuration, std::optional<qlonglong> netRow)
{
    RowValues& row = parsed.net;
    const QByteArray date = stampDate(parsed.modified);
    const QByteArray time = stampTime(parsed.modified);
    row.addUtf8(date);
    row.addUtf8(time);
    if (netRow) {
        row.addInteger(*netRow);
        row.runOn(m_statements.netUpdate[configuration]);
    } else {
        row.runOn(m_statements.netInsert[configuration]);
    }
    keepStamp(parsed.computerUtf8, netRow ? *netRow : m_db.lastInsertRowId(), configuration, date, time);
}

void ImportWriting::ImportRecord(size_t table, ParsedFile& parsed, Configuration configuration, bool held)
{
    ImportStatements::RowTable& statements = m_statements.rowTables[table];
    bool exists = false;
    qlonglong rowId = 0;
    if (held) {
        statements.select.reset();
        statements.select.bindText(1, parsed.computerUtf8);
        statements.select.bindInteger(2, storedId(configuration));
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

void ImportWriting::ImportList(size_t table, const ParsedFile& parsed, Configuration configuration, bool held)
{
    ImportStatements::ListTable& list = m_statements.listTables[table];
    if (held) {
        list.remove.bindText(1, parsed.computerUtf8);
        list.remove.bindInteger(2, storedId(configuration));
        list.remove.runBound();
    }
    list.insert.run(parsed.lists[table]);
}

void ImportWriting::ImportDevices(const ParsedFile& parsed, Configuration configuration, bool held)
{
    ImportStatements& s = m_statements;
    if (held) {
        s.deviceRemove.bindText(1, parsed.computerUtf8);
        s.deviceRemove.bindInteger(2, storedId(configuration));
        s.deviceRemove.runBound();
    }
    // Each table's rows in the order of the entries.
    s.deviceInsert.run(parsed.devices);
    s.displayInsert.run(parsed.displays);
    s.boardInsert.run(parsed.boards);
    s.networkInsert.run(parsed.networks);
}

void ImportWriting::importPersonalFile(size_t index, ParsedFile& parsed)
{
    const RunFile& file = m_reading.file(index);
    // The details of a computer held, from a file changed since its stamp; a file of 0 bytes asks the
    // collector for them.
    const auto changed = [&] {
        const std::optional<StoredStamps::NetRow> net = netRowOf(parsed.computerUtf8);
        return net && isChangedSince(net->stamp[Configuration::Personal], parsed.wallClock, m_reading.timeFrame());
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
            stamp.runOn(m_statements.stampUpdate);
            keepStamp(parsed.computerUtf8, rowId, Configuration::Personal, date, time);
            emit m_events.DoneSoFarUsers(file.name(), file.share);
            emit m_events.DoneSoFarUser(QStringLiteral("Personal Values"), 0);
            ImportPersonalValues(parsed);
        }
    }
    emit m_events.DoneSoFarUser(QStringLiteral("Finished.."), 1);
}

bool ImportWriting::isUnchanged(const RunFile& file, const ParsedFile& parsed, std::optional<StoredStamps::NetRow>& net)
{
    net.reset();
    if (!files::isSafeFileStem(parsed.computer))
        return false;
    // Until the writer keeps a stamp, its stamps are those the reader judged by; an .org read again
    // as the current configuration is judged as it was kept.
    if (parsed.unchangedAsKnown && !m_stampWritten && !file.hasOriginal())
        return true;
    net = netRowOf(parsed.computerUtf8);
    return net && !isChangedSince(net->stamp[file.configuration], parsed.wallClock, m_reading.timeFrame());
}

void ImportWriting::waitUntilAtRest(size_t index, ParsedFile& parsed) const
{
    files::waitUntil(parsed.restsAt);
    const files::FileStatus seen = parsed.status;
    parsed.release(std::numeric_limits<size_t>::max());
    m_reading.read(index, parsed);
    // Alike after the settle time as before it, the file is at rest: a change time of another clock
    // may still lie ahead of ours.
    parsed.stillBeingWritten = parsed.reader.loadError().isEmpty() && parsed.status != seen;
    parsed.restsAt = 0;
}

std::optional<StoredStamps::NetRow> ImportWriting::netRowOf(const QByteArray& computerUtf8)
{
    // A run over the whole folder knows every row: an unchanged file costs no lookup.
    if (m_reading.stampsKnown()) {
        const StoredStamps::NetRow* row =
            (m_stampWritten ? m_writtenStamps : m_reading.knownStamps()).find(computerUtf8);
        return row ? std::optional(*row) : std::nullopt;
    }
    Statement& select = m_statements.netSelect;
    select.reset();
    select.bindText(1, computerUtf8);
    std::optional<StoredStamps::NetRow> row;
    if (select.step())
        row = StoredStamps::netRowOf(select);
    select.reset();
    return row;
}

void ImportWriting::keepStamp(const QByteArray& computerUtf8, qlonglong rowId, Configuration configuration,
                              QByteArrayView date, QByteArrayView time)
{
    if (m_reading.stampsKnown()) {
        // Copied from the known ones at the first stamp kept: a run of unchanged files copies none.
        if (!m_stampWritten)
            m_writtenStamps = m_reading.knownStamps();
        m_stampWritten = true;
        m_writtenStamps.keep(computerUtf8, rowId, configuration, stampSeconds(date, time));
    }
}

void ImportWriting::ImportPersonalValues(const ParsedFile& parsed)
{
    m_statements.personalRemove.bindText(1, parsed.computerUtf8);
    m_statements.personalRemove.runBound();
    parsed.personal.runOn(m_statements.personalInsert);
}

void ImportWriting::skip(const QString& name, const QString& reason)
{
    // The .org of a computer without an .inf serves two configurations; it is named once.
    if (m_skippedNames.contains(name))
        return;
    m_skippedNames.insert(name);
    m_skipped.push_back({name, reason});
}

void ImportWriting::UpdateLastImportDate(const QString& date)
{
    m_db.execute(QStringLiteral("UPDATE Version SET LastImportDate = ?"), {date});
}
