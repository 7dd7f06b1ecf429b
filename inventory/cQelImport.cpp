#include "cQelImport.h"

#include "AppError.h"
#include "Clock.h"
#include "DeviceEntry.h"
#include "Files.h"
#include "ImportRows.h"
#include "ImportRun.h"
#include "Text.h"
#include "Ui.h"
#include "cINIReader.h"

#include <QDir>
#include <QThread>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <tuple>

namespace {

// Why a file changed moments ago waits for the next run.
constexpr char StillBeingWritten[] = "still being written (changed moments ago)";

QString placeholders(qsizetype count)
{
    QStringList marks;
    for (qsizetype i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(u',');
}

double share(qsizetype done, qsizetype total)
{
    return std::round(double(done) / double(total) * 10000.0) / 10000.0;
}

// An insert into one table, prepared for one row and, where it pays, for a block of rows: the rows
// of a list share one statement's work (its cursors) a block at a time.
struct TableInsert
{
    static constexpr qsizetype kRowsPerBlock = 16;
    // A statement of many rows into a table with a unique key journals the pages it changes, so that
    // a duplicate can undo it alone: that costs more than the blocks save.
    enum class Rows { InBlocks, OneByOne };

    Statement one;
    Statement block; // not valid for rows one by one
    qsizetype columns = 0;

    // `names`: the quoted columns the values fill, in order.
    TableInsert(DatabaseConnection& db, const QString& table, const QStringList& names, Rows rows)
        : columns(names.size())
    {
        const QString row = u'(' + placeholders(columns) + u')';
        const QString insert =
            QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(Database::quoteIdentifier(table), names.join(u','));
        one = Statement(db, insert + row);
        if (rows == Rows::InBlocks)
            block = Statement(db, insert + QStringList(kRowsPerBlock, row).join(u','));
    }
    TableInsert() = default;

    // Writes `rows` (values of whole rows, in order) in blocks where there are, the rest one by one.
    void run(const RowValues& rows)
    {
        const size_t perRow = size_t(columns);
        size_t first = 0;
        if (block.isValid()) {
            const size_t perBlock = perRow * size_t(kRowsPerBlock);
            for (; first + perBlock <= rows.size(); first += perBlock)
                rows.runOn(block, first, perBlock);
        }
        for (; first < rows.size(); first += perRow)
            rows.runOn(one, first, perRow);
    }
};

// The computer name as SQLite's NOCASE compares it: ASCII letters in one case, other bytes as they are.
QByteArray nocaseKey(QByteArrayView utf8)
{
    QByteArray key = utf8.toByteArray();
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return key;
}

// The wall-clock seconds of a stored stamp; none when it is empty or no date, which never hides a file.
std::optional<qint64> stampSeconds(const QVariant& storedDate, const QVariant& storedTime)
{
    const QString date = storedDate.toString();
    const QString time = storedTime.toString();
    if (storedDate.isNull() || storedTime.isNull() || date.isEmpty() || time.isEmpty())
        return std::nullopt;
    const QDate day = dateWithCarry(date);
    if (!day.isValid())
        return std::nullopt;
    const qint64 secondsOfDay = qint64(text::leadingNumber(QStringView(time).mid(0, 2))) * 3600 +
                                qint64(text::leadingNumber(QStringView(time).mid(3, 2))) * 60 +
                                qint64(text::leadingNumber(QStringView(time).mid(6, 2)));
    return (day.toJulianDay() - QDate(1970, 1, 1).toJulianDay()) * 86400 + secondsOfDay;
}

// The same for the stamp in columns `dateColumn` and `dateColumn` + 1 of a row. Stamps as the import
// writes them, all digits where numbers stand, are read from their bytes: a run over many unchanged
// files reads one per file.
std::optional<qint64> stampSeconds(const Statement& row, int dateColumn)
{
    const QByteArrayView date = row.textUtf8(dateColumn);
    const QByteArrayView time = row.textUtf8(dateColumn + 1);
    auto digits = [](QByteArrayView text, qsizetype from, qsizetype count, int& number) {
        number = 0;
        for (qsizetype i = from; i < from + count; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return false;
            number = number * 10 + (text[i] - '0');
        }
        return true;
    };
    int year = 0, month = 0, day = 0, hours = 0, minutes = 0, seconds = 0;
    if (date.size() >= 8 && time.size() >= 8 && digits(date, 0, 4, year) && digits(date, 4, 2, month) &&
        digits(date, 6, 2, day) && digits(time, 0, 2, hours) && digits(time, 3, 2, minutes) &&
        digits(time, 6, 2, seconds)) {
        const QDate stampDay = QDate(year, 1, 1).addMonths(month - 1).addDays(day - 1);
        if (stampDay.isValid())
            return (stampDay.toJulianDay() - QDate(1970, 1, 1).toJulianDay()) * 86400 + hours * 3600 + minutes * 60 +
                   seconds;
    }
    return stampSeconds(row.value(dateColumn), row.value(dateColumn + 1));
}

// Whether a file of wall-clock time `file` lies outside the time frame after its stamp. Both are
// wall-clock times: compared as such, a daylight-saving change between midnight and the stamp cannot
// move either by an hour.
bool isChangedSince(std::optional<qint64> stamp, qint64 file, ImportTimeFrame timeFrame)
{
    // A file older than its stamp (restored from a backup) is a different file: import it.
    return !stamp || file >= *stamp + timeFrame.seconds() || file < *stamp;
}

// A file time as a stamp column holds it: "yyyymmdd" for the date, "hh:mm:ss" for the time.
QByteArray stampDate(const std::tm& time)
{
    char text[32];
    const int size =
        std::snprintf(text, sizeof(text), "%04d%02d%02d", time.tm_year + 1900, time.tm_mon + 1, time.tm_mday);
    return QByteArray(text, size);
}

QByteArray stampTime(const std::tm& time)
{
    char text[32];
    const int size = std::snprintf(text, sizeof(text), "%02d:%02d:%02d", time.tm_hour, time.tm_min, time.tm_sec);
    return QByteArray(text, size);
}

} // namespace

qint64 ImportTimeFrame::seconds() const
{
    static constexpr qint64 unitSeconds[] = {1, 60, 3600, 86400};
    if (unit < 0 || unit > 3 || amount < 0)
        return 0;
    return unitSeconds[unit] * amount;
}

// Prepared once per run and reused for every file; used by the writer (this thread) only.
struct cQelImport::Statements
{
    struct RowTable
    {
        Statement select;
        Statement insert;
        Statement update;
    };
    struct ListTable
    {
        Statement remove;
        TableInsert insert;
    };

    RowTable rowTables[std::size(kRecordSections)];
    ListTable listTables[std::size(kListSections)];
    Statement netSelect[3];
    Statement netUpdate[2];
    Statement netInsert[2];
    Statement stampUpdate;
    Statement deviceRemove;
    TableInsert deviceInsert;
    TableInsert displayInsert;
    TableInsert boardInsert;
    TableInsert networkInsert;
    Statement personalRemove;
    Statement personalInsert;

    Statements(DatabaseConnection& db, const ImportLayout& layout);

private:
    // The names of the first `columnCount` columns of `table`, quoted.
    static QStringList firstColumns(DatabaseConnection& db, const QString& table, qsizetype columnCount);
};

QStringList cQelImport::Statements::firstColumns(DatabaseConnection& db, const QString& table, qsizetype columnCount)
{
    QStringList names;
    const auto& columns = db.tableColumns(table);
    if (qsizetype(columns.size()) < columnCount)
        throw AppError(1, QStringLiteral("Table %1 has fewer columns than the inventory needs.").arg(table));
    for (qsizetype i = 0; i < columnCount; ++i)
        names << Database::quoteIdentifier(columns[i].name);
    return names;
}

cQelImport::Statements::Statements(DatabaseConnection& db, const ImportLayout& layout)
{
    for (size_t i = 0; i < std::size(kRecordSections); ++i) {
        const QString table = Database::quoteIdentifier(QString::fromLatin1(kRecordSections[i].section));
        const QStringList& names = layout.rowTables[i].names;
        RowTable& rowTable = rowTables[i];
        rowTable.select = Statement(
            db, QStringLiteral("SELECT rowid FROM %1 WHERE COMPUTERNAME = ? AND ConfID = ? LIMIT 1").arg(table));
        rowTable.insert = Statement(
            db,
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(u','), placeholders(names.size())));
        rowTable.update = Statement(
            db,
            QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?").arg(table, names.join(QStringLiteral(" = ?, "))));
    }

    for (size_t i = 0; i < std::size(kListSections); ++i) {
        const QString table = QString::fromLatin1(kListSections[i].table);
        const QStringList& names = layout.listTables[i].names;
        ListTable& listTable = listTables[i];
        listTable.remove = Statement(db, QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND %3 = ?")
                                             .arg(Database::quoteIdentifier(table), names[0], names[1]));
        listTable.insert = TableInsert(db, table, names, TableInsert::Rows::InBlocks);
    }

    const QStringList& recordNames = layout.net.names;
    for (int confId = 0; confId < 3; ++confId) {
        const QString date = QString::fromLatin1(kStampColumns[confId][0]);
        const QString time = QString::fromLatin1(kStampColumns[confId][1]);
        netSelect[confId] = Statement(
            db, QStringLiteral("SELECT rowid, %1, %2 FROM Net WHERE COMPUTERNAME = ? LIMIT 1").arg(date, time));
        if (confId == 2)
            continue;
        netUpdate[confId] = Statement(db, QStringLiteral("UPDATE Net SET %1 = ?, %2 = ?, %3 = ? WHERE rowid = ?")
                                              .arg(recordNames.join(QStringLiteral(" = ?, ")), date, time));
        netInsert[confId] = Statement(db, QStringLiteral("INSERT INTO Net (%1, %2, %3) VALUES (%4)")
                                              .arg(recordNames.join(u','), date, time, placeholders(7)));
    }
    stampUpdate = Statement(db, QStringLiteral("UPDATE Net SET PNFFileDate = ?, PNFFileTime = ? WHERE rowid = ?"));

    const auto& devices = db.tableColumns(QStringLiteral("DeviceData"));
    if (devices.size() < 12)
        throw AppError(1, QStringLiteral("Table DeviceData has fewer columns than the inventory needs."));
    deviceRemove =
        Statement(db, QStringLiteral("DELETE FROM DeviceData WHERE %1 = ? AND %2 = ?")
                          .arg(Database::quoteIdentifier(devices[1].name), Database::quoteIdentifier(devices[2].name)));
    using Rows = TableInsert::Rows;
    for (auto [insert, table, columnCount, rows] : {std::tuple{&deviceInsert, "DeviceData", 12, Rows::OneByOne},
                                                    std::tuple{&displayInsert, "DeviceDisplay", 3, Rows::InBlocks},
                                                    std::tuple{&boardInsert, "DeviceMotherBoard", 8, Rows::InBlocks},
                                                    std::tuple{&networkInsert, "DeviceNetwork", 10, Rows::InBlocks}}) {
        const QString name = QString::fromLatin1(table);
        *insert = TableInsert(db, name, firstColumns(db, name, columnCount), rows);
    }

    personalRemove = Statement(db, QStringLiteral("DELETE FROM Personal WHERE COMPUTERNAME = ?"));
    const QStringList personal = firstColumns(db, QStringLiteral("Personal"), 12);
    personalInsert = Statement(db, QStringLiteral("INSERT INTO Personal (%1) VALUES (%2)")
                                       .arg(personal.join(u','), placeholders(personal.size())));
}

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

QString cQelImport::DeviceDate(const QString& value)
{
    std::array<char, 8> date{};
    return QString::fromLatin1(deviceDate(text::toCp1252(value), date));
}

QByteArrayView cQelImport::deviceDate(QByteArrayView value, std::array<char, 8>& date)
{
    // Blanks as QString::trimmed() sees them, in the code page: tab to carriage return, space, no-break space.
    auto isBlank = [](char c) { return (c >= '\t' && c <= '\r') || c == ' ' || c == '\xA0'; };
    while (!value.isEmpty() && isBlank(value.front()))
        value = value.sliced(1);
    while (!value.isEmpty() && isBlank(value.back()))
        value.chop(1);
    if (value.isEmpty())
        return {};
    static constexpr char noDate[] = "19800101";
    // The collectors write "yyyymmdd", "yyyy-mm-dd", "m/d/yyyy", "d.m.yyyy", and BIOS dates as "m/d/yy".
    int numbers[3] = {};
    int digits[3] = {};
    int count = 0;
    char separator = 0;
    for (const char c : value) {
        if (c >= '0' && c <= '9') {
            if (count == 0)
                count = 1;
            if (digits[count - 1] == 8)
                return QByteArrayView(noDate, 8);
            numbers[count - 1] = numbers[count - 1] * 10 + (c - '0');
            ++digits[count - 1];
        } else if ((c == '/' || c == '-' || c == '.') && count > 0 && count < 3 && digits[count - 1] > 0 &&
                   (separator == 0 || separator == c)) {
            separator = c;
            ++count;
        } else {
            return QByteArrayView(noDate, 8);
        }
    }
    QDate parsed;
    if (count == 1 && digits[0] == 8)
        parsed = QDate(numbers[0] / 10000, numbers[0] / 100 % 100, numbers[0] % 100);
    else if (count == 3 && digits[0] == 4 && separator != '.')
        parsed = QDate(numbers[0], numbers[1], numbers[2]);
    else if (count == 3 && digits[2] == 4 && separator == '.')
        parsed = QDate(numbers[2], numbers[1], numbers[0]);
    else if (count == 3 && digits[2] == 4)
        parsed = QDate(numbers[2], numbers[0], numbers[1]);
    else if (count == 3 && digits[2] == 2 && separator != '.')
        parsed = QDate(numbers[2] < 30 ? 2000 + numbers[2] : 1900 + numbers[2], numbers[0], numbers[1]);
    if (!parsed.isValid())
        return QByteArrayView(noDate, 8);
    // Years of at most four digits: "yyyyMMdd" with leading zeros.
    const int number = parsed.year() * 10000 + parsed.month() * 100 + parsed.day();
    for (int i = 7, rest = number; i >= 0; --i, rest /= 10)
        date[size_t(i)] = char('0' + rest % 10);
    return QByteArrayView(date.data(), 8);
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
    listRunFiles(folder, computerName);
    if (m_files.empty()) {
        Ui::current().msgBox(
            QStringLiteral("There are no files to import! Please make sure you have selected the proper directory."),
            Ui::Question, QStringLiteral("No data to import"));
        cancelMoreMsg = true;
        return true;
    }

    try {
        m_layout = std::make_unique<ImportLayout>(m_db);
        m_statements = std::make_unique<Statements>(m_db, *m_layout);
        // A run over the whole folder reads files ahead only as far as the stamps say they changed.
        m_stampsKnown = computerName.isEmpty();
        if (m_stampsKnown)
            loadKnownStamps();
        // Files are read on a thread per core beside this one, the writer: a reader often waits for the
        // disk, and the writer then less often for a reader.
        ImportRun run(
            m_db, m_files.size(), [this](size_t index, ParsedFile& parsed) { readFile(index, parsed); },
            std::clamp(QThread::idealThreadCount(), 1, 4));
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

void cQelImport::listRunFiles(const files::FolderIndex& folder, const QString& computerName)
{
    std::vector<const files::FileEntry*> originals;
    if (computerName.isEmpty())
        originals = folder.withSuffix(QStringLiteral(".org"));
    else if (files::isSafeFileStem(computerName)) {
        if (const files::FileEntry* entry = folder.find(computerName + QStringLiteral(".org")))
            originals.push_back(entry);
    }
    // Files' local times come from the zone as it is now: asking the zone for every file would read
    // its file again each time.
    ::tzset();
    auto add = [&](const files::FileEntry& entry, int confId, qsizetype done, qsizetype total) {
        m_files.push_back(RunFile{entry.name, folder.pathOf(entry), confId, share(done, total), {}});
    };
    const qsizetype count = qsizetype(originals.size());
    for (qsizetype i = 0; i < count; ++i)
        add(*originals[size_t(i)], 0, i + 1, count);
    for (qsizetype i = 0; i < count; ++i) {
        const files::FileEntry* current = folder.find(originals[size_t(i)]->name.chopped(3) + QStringLiteral("inf"));
        add(current ? *current : *originals[size_t(i)], 1, i + 1, count);
        if (!current) {
            m_files[size_t(i)].servesCurrent = true;
            m_files.back().original = size_t(i);
        }
    }
    std::vector<std::pair<const files::FileEntry*, QString>> personals;
    for (const files::FileEntry* original : originals) {
        const QString base = original->name.chopped(3);
        if (const files::FileEntry* personal = folder.find(base + QStringLiteral("pnf")))
            personals.emplace_back(personal, base.chopped(1));
    }
    const qsizetype personalCount = qsizetype(personals.size());
    for (qsizetype i = 0; i < personalCount; ++i) {
        add(*personals[size_t(i)].first, 2, i + 1, personalCount);
        // Keyed by the name the listing built, not by the letter case of the .pnf on disk.
        m_files.back().computer = personals[size_t(i)].second;
    }
}

void cQelImport::endRun()
{
    m_statements.reset();
    m_layout.reset();
    m_knownStamps.clear();
    m_keptOriginals.clear();
}

void cQelImport::readFile(size_t index, ParsedFile& parsed) const
{
    const RunFile& file = m_files[index];
    if (file.confId == 2) {
        parsed.computer = file.computer;
        parsed.computerUtf8 = file.computer.toUtf8();
        parsed.reader.setINIFilename(file.path);
        parsed.takeFileTime();
        if (parsed.reader.loadError().isEmpty() && parsed.reader.size() > 0 && !parsed.stillBeingWritten)
            parsed.makePersonalRows();
        return;
    }
    // An unchanged file is read only as far as its computer name.
    if (m_stampsKnown)
        parsed.reader.loadUpTo(file.path, "NET", "INFO0");
    else
        parsed.reader.setINIFilename(file.path);
    parsed.takeFileTime();
    parsed.takeComputerName();
    if (!parsed.reader.loadError().isEmpty() || !files::isSafeFileStem(parsed.computer) ||
        (m_stampsKnown && !isChangedAsKnown(parsed, file.confId)) || parsed.stillBeingWritten) {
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
        // It is kept until the run ends: without the room for the whole text that qCompress made.
        parsed.keptText.squeeze();
    }
    parsed.makeConfigurationRows(*m_layout, file.confId);
}

void cQelImport::keepOriginal(size_t index, const ParsedFile& parsed)
{
    // Passed over just now, it is passed over for the current configuration too.
    if (!m_skipped.empty() && m_skipped.back().name == m_files[index].name)
        m_keptOriginals.insert(index, KeptOriginal{{}, {}, m_skipped.back().reason});
    else if (!parsed.keptText.isEmpty())
        m_keptOriginals.insert(index, KeptOriginal{parsed.keptText, parsed.status, {}});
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
    parsed.reader.loadText(qUncompress(kept->text), kept->status);
    parsed.takeFileTime();
    parsed.stillBeingWritten = false; // it was at rest when it was read
    parsed.takeComputerName();
}

bool cQelImport::isChangedAsKnown(const ParsedFile& parsed, int confId) const
{
    const auto found = m_knownStamps.constFind(nocaseKey(parsed.computerUtf8));
    return found == m_knownStamps.constEnd() || isChangedSince(found->stamp[confId], parsed.wallClock, m_timeFrame);
}

void cQelImport::loadKnownStamps()
{
    m_knownStamps.clear();
    Statement select(m_db, QStringLiteral("SELECT COMPUTERNAME, %1, %2, %3, %4 FROM Net")
                               .arg(QLatin1StringView(kStampColumns[0][0]), QLatin1StringView(kStampColumns[0][1]),
                                    QLatin1StringView(kStampColumns[1][0]), QLatin1StringView(kStampColumns[1][1])));
    while (select.step()) {
        KnownStamps& stamps = m_knownStamps[nocaseKey(select.textUtf8(0))];
        for (int confId = 0; confId < 2; ++confId)
            stamps.stamp[confId] = stampSeconds(select, 1 + 2 * confId);
    }
}

void cQelImport::writeFile(size_t index, ParsedFile& parsed)
{
    const RunFile& file = m_files[index];
    if (file.confId == 2) {
        importPersonalFile(file, parsed);
        return;
    }
    if (file.original)
        takeKeptOriginal(*file.original, parsed);
    importConfigurationFile(file, parsed);
    if (file.servesCurrent)
        keepOriginal(index, parsed);
}

void cQelImport::importConfigurationFile(const RunFile& file, ParsedFile& parsed)
{
    emit DoneSoFarUsers(file.name, file.share);
    emit DoneSoFarUser(QStringLiteral("Global Values"), 0);
    if (!parsed.reader.loadError().isEmpty()) {
        skip(file.name, parsed.reader.loadError());
        return;
    }
    // A file without a usable computer name is passed over: the name keys every row and may name files.
    if (!files::isSafeFileStem(parsed.computer)) {
        skip(file.name, parsed.computer.isEmpty() ? QStringLiteral("no computer name")
                                                  : QStringLiteral("computer name not usable"));
        return;
    }
    // An unchanged file costs one lookup.
    Statement& select = m_statements->netSelect[file.confId];
    select.reset();
    select.bindText(1, parsed.computerUtf8);
    std::optional<qlonglong> netRow;
    bool changed = true;
    if (select.step()) {
        netRow = select.value(0).toLongLong();
        changed = isChangedSince(stampSeconds(select, 1), parsed.wallClock, m_timeFrame);
    }
    select.reset();
    if (!changed)
        return;
    if (parsed.stillBeingWritten) {
        skip(file.name, QString::fromLatin1(StillBeingWritten));
        return;
    }
    // The stamps known as the run began miss what a file of the same computer earlier in the run wrote.
    if (!parsed.rowsReady) {
        parsed.reader.readRest();
        if (!parsed.reader.loadError().isEmpty()) {
            skip(file.name, parsed.reader.loadError());
            return;
        }
        makeConfigurationRows(file, parsed);
    }

    ImportNetRecord(parsed, file.confId, netRow);
    for (size_t i = 0; i < std::size(kRecordSections); ++i) {
        const RecordSection& section = kRecordSections[i];
        emit DoneSoFarUser(QString::fromLatin1(section.text), section.share);
        ImportRecord(i, parsed, file.confId);
    }
    for (size_t i = 0; i < std::size(kListSections); ++i) {
        const ListSection& section = kListSections[i];
        emit DoneSoFarUser(QString::fromLatin1(section.text), section.share);
        ImportList(i, parsed, file.confId);
    }
    emit DoneSoFarUser(QStringLiteral("Devices Data"), 0.89);
    ImportDevices(parsed, file.confId);
    emit DoneSoFarUser(QStringLiteral("Finished.."), 1);
}

void cQelImport::ImportNetRecord(ParsedFile& parsed, int confId, std::optional<qlonglong> netRow)
{
    RowValues& row = parsed.net;
    row.addUtf8(stampDate(parsed.modified));
    row.addUtf8(stampTime(parsed.modified));
    if (netRow) {
        row.addInteger(*netRow);
        row.runOn(m_statements->netUpdate[confId]);
    } else {
        row.runOn(m_statements->netInsert[confId]);
    }
}

void cQelImport::ImportRecord(size_t table, ParsedFile& parsed, int confId)
{
    Statements::RowTable& statements = m_statements->rowTables[table];
    statements.select.reset();
    statements.select.bindText(1, parsed.computerUtf8);
    statements.select.bindInteger(2, confId);
    const bool exists = statements.select.step();
    const qlonglong rowId = exists ? statements.select.value(0).toLongLong() : 0;
    statements.select.reset();
    RowValues& row = parsed.records[table];
    if (exists) {
        row.addInteger(rowId);
        row.runOn(statements.update);
    } else {
        row.runOn(statements.insert);
    }
}

void cQelImport::ImportList(size_t table, const ParsedFile& parsed, int confId)
{
    Statements::ListTable& list = m_statements->listTables[table];
    list.remove.bindText(1, parsed.computerUtf8);
    list.remove.bindInteger(2, confId);
    list.remove.runBound();
    list.insert.run(parsed.lists[table]);
}

void cQelImport::ImportDevices(const ParsedFile& parsed, int confId)
{
    Statements& s = *m_statements;
    s.deviceRemove.bindText(1, parsed.computerUtf8);
    s.deviceRemove.bindInteger(2, confId);
    s.deviceRemove.runBound();
    // Each table's rows in the order of the entries.
    s.deviceInsert.run(parsed.devices);
    s.displayInsert.run(parsed.displays);
    s.boardInsert.run(parsed.boards);
    s.networkInsert.run(parsed.networks);
}

void cQelImport::importPersonalFile(const RunFile& file, ParsedFile& parsed)
{
    if (!files::isSafeFileStem(file.computer)) {
        skip(file.name, QStringLiteral("computer name not usable"));
    } else if (!parsed.reader.loadError().isEmpty()) {
        skip(file.name, parsed.reader.loadError());
    } else if (parsed.rowsReady || parsed.stillBeingWritten) { // a file of 0 bytes asks the collector for the details
        Statement& select = m_statements->netSelect[2];
        select.reset();
        select.bindText(1, parsed.computerUtf8);
        std::optional<qlonglong> netRow;
        if (select.step() && isChangedSince(stampSeconds(select, 1), parsed.wallClock, m_timeFrame))
            netRow = select.value(0).toLongLong();
        select.reset();
        if (netRow && parsed.stillBeingWritten) {
            skip(file.name, QString::fromLatin1(StillBeingWritten));
        } else if (netRow) {
            RowValues stamp;
            stamp.addUtf8(stampDate(parsed.modified));
            stamp.addUtf8(stampTime(parsed.modified));
            stamp.addInteger(*netRow);
            stamp.runOn(m_statements->stampUpdate);
            emit DoneSoFarUsers(file.name, file.share);
            emit DoneSoFarUser(QStringLiteral("Personal Values"), 0);
            ImportPersonalValues(parsed);
        }
    }
    emit DoneSoFarUser(QStringLiteral("Finished.."), 1);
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
