#include "cQelImport.h"

#include "AppError.h"
#include "Clock.h"
#include "DeviceEntry.h"
#include "Files.h"
#include "Guid.h"
#include "Text.h"
#include "Ui.h"
#include "cINIReader.h"

#include <QDir>
#include <QHash>
#include <cmath>

namespace {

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

// A date from the numbers at characters 1-4, 5-6 and 7-8, months and days carrying over.
QDate dateWithCarry(QStringView text)
{
    // Four characters can hold "1e99": such a year is no date, and casting it would be undefined.
    const double yearNumber = text::leadingNumber(text.mid(0, 4));
    if (!(std::fabs(yearNumber) <= 9999))
        return {};
    const int year = int(yearNumber);
    const int month = int(text::leadingNumber(text.mid(4, 2)));
    const int day = int(text::leadingNumber(text.mid(6, 2)));
    return QDate(year, 1, 1).addMonths(month - 1).addDays(day - 1);
}

bool isWrittenByPosition(const ColumnInfo& column)
{
    const QString upper = column.name.toUpper();
    return upper == u"COMPUTERNAME" || upper == u"CONFID" || column.kind != FieldKind::Other;
}

// A field converted by its column's kind; a null value for kinds that are not written.
QVariant convertField(const QString& field, const ColumnInfo& column)
{
    switch (column.kind) {
    case FieldKind::SmallInt:
    case FieldKind::Integer:
    case FieldKind::Number:
    case FieldKind::Decimal: {
        const double number = text::leadingNumber(field);
        if (number == std::trunc(number) && std::fabs(number) < 9e15)
            return qlonglong(number);
        return number;
    }
    case FieldKind::YesNo:
        return text::leadingNumber(field) != 0.0;
    case FieldKind::Date: {
        const QDate date = dateWithCarry(field);
        return date.isValid() ? QVariant(date.toString(Qt::ISODate)) : QVariant();
    }
    case FieldKind::Text:
        return column.definedSize > 0 ? field.left(column.definedSize) : field;
    default:
        return {};
    }
}

constexpr int kStampColumnCount = 2;
const char* const kStampColumns[3][kStampColumnCount] = {
    {"ORGFileDate", "ORGFileTime"},
    {"INFFileDate", "INFFileTime"},
    {"PNFFileDate", "PNFFileTime"},
};

// Section, table and progress text of the one-row sections, in the order they are read.
struct RecordSection
{
    const char* section;
    const char* text;
    double share;
};
const RecordSection kRecordSections[] = {
    {"OS", "Operating System", 0.09}, {"MSOFFICE", "MS Office", 0.18}, {"INPUT", "Input Devices", 0.27},
    {"PC", "PC Settings", 0.36},      {"DRIVES", "Drives Info", 0.45},
};

struct ListSection
{
    const char* countSection;
    const char* table;
    const char* text;
    double share;
};
const ListSection kListSections[] = {
    {"UNINSTALL", "UNINSTALLDATA", "Uninstall Data", 0.53},
    {"ODBC", "ODBCDATA", "ODBC Data", 0.62},
    {"PRINTER", "PRINTERDATA", "Printer Data", 0.71},
    {"DRIVES", "DRIVESDATA", "Drives Data", 0.8},
};

} // namespace

qint64 ImportTimeFrame::seconds() const
{
    static constexpr qint64 unitSeconds[] = {1, 60, 3600, 86400};
    if (unit < 0 || unit > 3 || amount < 0)
        return 0;
    return unitSeconds[unit] * amount;
}

// Prepared once per run, reused for every file.
struct cQelImport::Statements
{
    struct RowTable
    {
        std::vector<ColumnInfo> columns;
        std::vector<int> written;
        Statement select;
        Statement insert;
        Statement update;
    };
    struct ListTable
    {
        std::vector<ColumnInfo> columns;
        std::vector<int> written;
        Statement remove;
        Statement insert;
    };

    QHash<QString, std::shared_ptr<RowTable>> rowTables;
    QHash<QString, std::shared_ptr<ListTable>> listTables;
    std::vector<ColumnInfo> netColumns;
    Statement netSelect[3];
    Statement netUpdate[3];
    Statement netInsert[2];
    Statement stampUpdate;
    Statement deviceRemove;
    Statement deviceInsert;
    Statement displayInsert;
    Statement boardInsert;
    Statement networkInsert;
    Statement personalRemove;
    Statement personalInsert;

    explicit Statements(Database& db);

private:
    static Statement insertInto(Database& db, const QString& table, qsizetype columnCount);
};

Statement cQelImport::Statements::insertInto(Database& db, const QString& table, qsizetype columnCount)
{
    QStringList names;
    const auto& columns = db.tableColumns(table);
    if (qsizetype(columns.size()) < columnCount)
        throw AppError(1, QStringLiteral("Table %1 has fewer columns than the inventory needs.").arg(table));
    for (qsizetype i = 0; i < columnCount; ++i)
        names << Database::quoteIdentifier(columns[i].name);
    return Statement(db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                             .arg(Database::quoteIdentifier(table), names.join(u','), placeholders(columnCount)));
}

cQelImport::Statements::Statements(Database& db)
{
    auto positionsWritten = [](const std::vector<ColumnInfo>& columns, int from) {
        std::vector<int> written;
        for (int i = from; i < int(columns.size()); ++i) {
            if (isWrittenByPosition(columns[i]))
                written.push_back(i);
        }
        return written;
    };
    auto namesOf = [](const std::vector<ColumnInfo>& columns, const std::vector<int>& positions) {
        QStringList names;
        for (int position : positions)
            names << Database::quoteIdentifier(columns[position].name);
        return names;
    };

    for (const RecordSection& section : kRecordSections) {
        const QString table = QString::fromLatin1(section.section);
        auto rowTable = std::make_shared<RowTable>();
        rowTable->columns = db.tableColumns(table);
        rowTable->written = positionsWritten(rowTable->columns, 0);
        const QStringList names = namesOf(rowTable->columns, rowTable->written);
        rowTable->select = Statement(
            db,
            QStringLiteral("SELECT rowid FROM %1 WHERE COMPUTERNAME = ? AND ConfID = ? LIMIT 1").arg(Database::quoteIdentifier(table)));
        rowTable->insert = Statement(db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                             .arg(Database::quoteIdentifier(table), names.join(u','), placeholders(names.size())));
        rowTable->update = Statement(db, QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?")
                                             .arg(Database::quoteIdentifier(table), names.join(QStringLiteral(" = ?, "))));
        rowTables.insert(table, rowTable);
    }

    for (const ListSection& section : kListSections) {
        const QString table = QString::fromLatin1(section.table);
        auto listTable = std::make_shared<ListTable>();
        listTable->columns = db.tableColumns(table);
        if (listTable->columns.size() < 2)
            throw AppError(1, QStringLiteral("Table %1 has fewer columns than the inventory needs.").arg(table));
        listTable->written = {0, 1};
        for (int position : positionsWritten(listTable->columns, 2))
            listTable->written.push_back(position);
        const QStringList names = namesOf(listTable->columns, listTable->written);
        listTable->remove = Statement(
            db, QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND %3 = ?")
                    .arg(Database::quoteIdentifier(table), Database::quoteIdentifier(listTable->columns[0].name), Database::quoteIdentifier(listTable->columns[1].name)));
        listTable->insert = Statement(db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                              .arg(Database::quoteIdentifier(table), names.join(u','), placeholders(names.size())));
        listTables.insert(table, listTable);
    }

    // Net: columns 0 to 4 from the record, then the stamp of the configuration imported.
    const auto& net = db.tableColumns(QStringLiteral("Net"));
    if (net.size() < 5)
        throw AppError(1, QStringLiteral("Table Net has fewer columns than the inventory needs."));
    netColumns.assign(net.begin(), net.begin() + 5);
    const QStringList recordNames = namesOf(netColumns, {0, 1, 2, 3, 4});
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
    deviceRemove = Statement(db, QStringLiteral("DELETE FROM DeviceData WHERE %1 = ? AND %2 = ?")
                                     .arg(Database::quoteIdentifier(devices[1].name), Database::quoteIdentifier(devices[2].name)));
    deviceInsert = insertInto(db, QStringLiteral("DeviceData"), 12);
    displayInsert = insertInto(db, QStringLiteral("DeviceDisplay"), 3);
    boardInsert = insertInto(db, QStringLiteral("DeviceMotherBoard"), 8);
    networkInsert = insertInto(db, QStringLiteral("DeviceNetwork"), 10);

    personalRemove = Statement(db, QStringLiteral("DELETE FROM Personal WHERE COMPUTERNAME = ?"));
    personalInsert = insertInto(db, QStringLiteral("Personal"), 12);
}

cQelImport::cQelImport(Database& db, ImportTimeFrame timeFrame, QObject* parent)
    : QObject(parent), m_db(db), m_timeFrame(timeFrame)
{
}

cQelImport::~cQelImport() = default;

// ---- text functions

QStringList cQelImport::Fields(const QString& record, qsizetype limit)
{
    // Only as many fields as the caller uses: a damaged record of millions of "|" stays cheap.
    QStringList fields;
    qsizetype start = 0;
    while (fields.size() < limit) {
        const qsizetype bar = record.indexOf(u'|', start);
        if (bar < 0)
            break; // the text after the last "|" is no field
        fields << record.mid(start, bar - start);
        start = bar + 1;
    }
    return fields;
}

QString cQelImport::GetField(const QString& record, int n)
{
    if (n < 1)
        return {};
    qsizetype start = 0;
    for (int k = 1; k < n; ++k) {
        const qsizetype bar = record.indexOf(u'|', start);
        if (bar < 0)
            return {};
        start = bar + 1;
    }
    const qsizetype end = record.indexOf(u'|', start);
    return end < 0 ? QString() : record.mid(start, end - start);
}

QString cQelImport::GetKeyValue(const QString& entry, const QString& key, QChar terminator)
{
    return DeviceEntry(entry).value(key, terminator);
}

qint64 cQelImport::GetFileLength(const QString& path)
{
    return files::fileLength(path);
}

bool cQelImport::IsFileChanged(const QVariant& storedDate, const QVariant& storedTime, const QDateTime& fileTime,
                               ImportTimeFrame timeFrame)
{
    const QString date = storedDate.toString();
    const QString time = storedTime.toString();
    if (storedDate.isNull() || storedTime.isNull() || date.isEmpty() || time.isEmpty())
        return true;
    const QDate day = dateWithCarry(date);
    if (!day.isValid())
        return true; // a stamp that is no date cannot hide a file
    const qint64 secondsOfDay = qint64(text::leadingNumber(QStringView(time).mid(0, 2))) * 3600 +
                                qint64(text::leadingNumber(QStringView(time).mid(3, 2))) * 60 +
                                qint64(text::leadingNumber(QStringView(time).mid(6, 2)));
    // Both are wall-clock times: compared as such, a daylight-saving change between midnight and the
    // stamp cannot move either by an hour.
    const QDateTime stamp = QDateTime(day, QTime(0, 0), Qt::UTC).addSecs(secondsOfDay);
    const QDateTime file(fileTime.date(), fileTime.time(), Qt::UTC);
    // A file older than its stamp (restored from a backup) is a different file: import it.
    return file >= stamp.addSecs(timeFrame.seconds()) || file < stamp;
}

QString cQelImport::DeviceDate(const QString& value)
{
    const QString trimmed = value.trimmed();
    if (trimmed.isEmpty())
        return {};
    // The collectors write "yyyymmdd", "yyyy-mm-dd", "m/d/yyyy", "d.m.yyyy", and BIOS dates as "m/d/yy".
    int numbers[3] = {};
    int digits[3] = {};
    int count = 0;
    QChar separator;
    for (const QChar c : trimmed) {
        if (c.unicode() >= u'0' && c.unicode() <= u'9') {
            if (count == 0)
                count = 1;
            if (digits[count - 1] == 8)
                return QStringLiteral("19800101");
            numbers[count - 1] = numbers[count - 1] * 10 + (c.unicode() - u'0');
            ++digits[count - 1];
        } else if ((c == u'/' || c == u'-' || c == u'.') && count > 0 && count < 3 && digits[count - 1] > 0 &&
                   (separator.isNull() || separator == c)) {
            separator = c;
            ++count;
        } else {
            return QStringLiteral("19800101");
        }
    }
    QDate date;
    if (count == 1 && digits[0] == 8)
        date = QDate(numbers[0] / 10000, numbers[0] / 100 % 100, numbers[0] % 100);
    else if (count == 3 && digits[0] == 4 && separator != u'.')
        date = QDate(numbers[0], numbers[1], numbers[2]);
    else if (count == 3 && digits[2] == 4 && separator == u'.')
        date = QDate(numbers[2], numbers[1], numbers[0]);
    else if (count == 3 && digits[2] == 4)
        date = QDate(numbers[2], numbers[0], numbers[1]);
    else if (count == 3 && digits[2] == 2 && separator != u'.')
        date = QDate(numbers[2] < 30 ? 2000 + numbers[2] : 1900 + numbers[2], numbers[0], numbers[1]);
    return date.isValid() ? date.toString(QStringLiteral("yyyyMMdd")) : QStringLiteral("19800101");
}

// ---- the run

bool cQelImport::ImportInfData(const QString& dirName, const QString& computerName, bool& cancelMoreMsg)
{
    m_skipped.clear();
    m_skippedNames.clear();
    const files::FolderIndex folder(dirName);
    if (!folder.listError().isEmpty()) {
        Ui::current().msgBox(QStringLiteral("The import folder '%1' cannot be read: %2. Please make sure you have "
                                            "selected the proper directory.")
                                 .arg(QDir::toNativeSeparators(dirName), folder.listError()),
                             Ui::Exclamation, QStringLiteral("No data to import"));
        cancelMoreMsg = true;
        return true;
    }
    std::vector<PendingFile> originals;
    auto pending = [&](const files::FileEntry& entry) {
        return PendingFile{entry.name, folder.pathOf(entry), entry.modified, {}};
    };
    if (computerName.isEmpty()) {
        for (const files::FileEntry* entry : folder.withSuffix(QStringLiteral(".org")))
            originals.push_back(pending(*entry));
    } else if (files::isSafeFileStem(computerName)) {
        if (const files::FileEntry* entry = folder.find(computerName + QStringLiteral(".org")))
            originals.push_back(pending(*entry));
    }

    if (originals.empty()) {
        Ui::current().msgBox(
            QStringLiteral("There are no files to import! Please make sure you have selected the proper directory."),
            Ui::Question, QStringLiteral("No data to import"));
        cancelMoreMsg = true;
        return true;
    }

    std::vector<PendingFile> currents;
    std::vector<PendingFile> personals;
    for (const PendingFile& original : originals) {
        const QString base = original.name.chopped(3);
        const files::FileEntry* current = folder.find(base + QStringLiteral("inf"));
        currents.push_back(current ? pending(*current) : original);
        if (const files::FileEntry* personal = folder.find(base + QStringLiteral("pnf"))) {
            // Keyed by the name the listing built, not by the letter case of the .pnf on disk.
            personals.push_back(pending(*personal));
            personals.back().computer = base.chopped(1);
        }
    }

    try {
        m_reader = std::make_unique<cINIReader>();
        // Transactions of a batch of files, a savepoint for each file: a file is imported whole or not at all.
        m_batch.emplace(m_db, "import_batch");
        m_filesInBatch = 0;
        try {
            m_statements = std::make_unique<Statements>(m_db);
            ImportInfFiles(originals, 0);
            ImportInfFiles(currents, 1);
            if (!personals.empty())
                ImportPnfFiles(personals);
            UpdateLastImportDate(Clock::today().toString(QStringLiteral("yyyyMMdd")));
        } catch (const AppError&) {
            // Files imported before the error keep their rows. A full disk may have undone the whole
            // transaction, savepoint and all: the error that stopped the run is the one to tell.
            m_statements.reset();
            try {
                m_batch->commit();
            } catch (const AppError&) {
            }
            throw;
        }
        m_statements.reset();
        m_batch->commit();
        m_batch.reset();
    } catch (const AppError& error) {
        m_statements.reset();
        m_batch.reset();
        m_reader.reset();
        Ui::current().errorBox(error, QStringLiteral("Error# "));
        cancelMoreMsg = true;
        return false;
    }
    m_reader.reset();
    return true;
}

void cQelImport::ImportInfFiles(const std::vector<PendingFile>& files, int confId)
{
    const qsizetype count = qsizetype(files.size());
    for (qsizetype i = 0; i < count; ++i) {
        const PendingFile& file = files[i];
        m_reader->setINIFilename(file.path);
        emit DoneSoFarUsers(file.name, share(i + 1, count));
        emit DoneSoFarUser(QStringLiteral("Global Values"), 0);
        if (!m_reader->loadError().isEmpty()) {
            skip(file.name, m_reader->loadError());
            m_reader->CloseINI();
            continue;
        }
        Transaction transaction(m_db, "import_file");
        if (importConfigurationFile(file, confId)) {
            transaction.commit();
            fileWritten();
        }
        m_reader->CloseINI();
    }
}

void cQelImport::fileWritten()
{
    // A batch that grew past the page cache would spill to the file mid-transaction, which costs far
    // more than one more commit.
    constexpr int filesPerBatch = 1000;
    if (++m_filesInBatch < filesPerBatch)
        return;
    m_batch->commit();
    m_batch.emplace(m_db, "import_batch");
    m_filesInBatch = 0;
}

bool cQelImport::importConfigurationFile(const PendingFile& file, int confId)
{
    const QString netRecord = m_reader->GetValue(QStringLiteral("NET"), QStringLiteral("INFO0"), QString());
    const QString computer = GetField(netRecord, 1);
    // A file without a usable computer name is passed over: the name keys every row and may name files.
    if (!files::isSafeFileStem(computer)) {
        skip(file.name,
             computer.isEmpty() ? QStringLiteral("no computer name") : QStringLiteral("computer name not usable"));
        return false;
    }
    if (!ImportNetRecord(computer, netRecord, confId, file.modified))
        return false;

    for (const RecordSection& section : kRecordSections) {
        emit DoneSoFarUser(QString::fromLatin1(section.text), section.share);
        const QString name = QString::fromLatin1(section.section);
        ImportRecord(name, computer, m_reader->GetValue(name, QStringLiteral("INFO0"), QString()), confId);
    }
    for (const ListSection& section : kListSections) {
        emit DoneSoFarUser(QString::fromLatin1(section.text), section.share);
        const QStringList countFields = Fields(
            m_reader->GetValue(QString::fromLatin1(section.countSection), QStringLiteral("INFO0"), QString()), 5);
        const bool drives = qstrcmp(section.countSection, "DRIVES") == 0;
        // Counts come from outside: each and their sum are capped to 16 bits rather than stopping the run.
        int count = drives ? text::leadingInt16Capped(countFields.value(1)) +
                                 text::leadingInt16Capped(countFields.value(2)) +
                                 text::leadingInt16Capped(countFields.value(4))
                           : text::leadingInt16Capped(countFields.value(0));
        count = std::min(count, 32767);
        ImportList(computer, QString::fromLatin1(section.table), confId, count);
    }
    emit DoneSoFarUser(QStringLiteral("Devices Data"), 0.89);
    const int devices = text::leadingInt16Capped(
        GetField(m_reader->GetValue(QStringLiteral("DEVICE"), QStringLiteral("INFO0"), QString()), 1));
    ImportDevices(computer, confId, devices);
    emit DoneSoFarUser(QStringLiteral("Finished.."), 1);
    return true;
}

bool cQelImport::ImportNetRecord(const QString& computerName, const QString& record, int confId,
                                 const QDateTime& fileTime)
{
    Statement& select = m_statements->netSelect[confId];
    select.bindAll({computerName});
    std::optional<qlonglong> rowId;
    if (select.step()) {
        rowId = select.value(0).toLongLong();
        const bool changed = IsFileChanged(select.value(1), select.value(2), fileTime, m_timeFrame);
        select.reset();
        if (!changed)
            return false;
    }
    select.reset();

    const auto& columns = m_statements->netColumns;
    const QStringList fields = Fields(record, qsizetype(columns.size()));
    QVariantList values;
    for (int position = 0; position < int(columns.size()); ++position) {
        const QString field = fields.value(position);
        // The computer name is stored as written, never cut: it keys every row of the computer.
        values << (position == 0 ? QVariant(field) : convertField(field, columns[position]));
    }
    values << fileTime.toString(QStringLiteral("yyyyMMdd")) << fileTime.toString(QStringLiteral("hh:mm:ss"));
    if (rowId) {
        values << *rowId;
        m_statements->netUpdate[confId].run(values);
    } else {
        m_statements->netInsert[confId].run(values);
    }
    return true;
}

void cQelImport::ImportRecord(const QString& table, const QString& computerName, const QString& record, int confId)
{
    Statements::RowTable& rows = *m_statements->rowTables.value(table);
    const QStringList fields = Fields(record, qsizetype(rows.columns.size()));
    QVariantList values;
    int counter = 1;
    for (int position = 0; position < int(rows.columns.size()); ++position) {
        const ColumnInfo& column = rows.columns[position];
        const QString upper = column.name.toUpper();
        if (upper == u"COMPUTERNAME") {
            values << computerName;
        } else if (upper == u"CONFID") {
            values << confId;
        } else {
            const QVariant value = convertField(fields.value(counter - 1), column);
            if (column.kind != FieldKind::Other)
                values << value;
            ++counter;
        }
    }

    rows.select.bindAll({computerName, confId});
    const bool exists = rows.select.step();
    const qlonglong rowId = exists ? rows.select.value(0).toLongLong() : 0;
    rows.select.reset();
    if (exists) {
        values << rowId;
        rows.update.run(values);
    } else {
        rows.insert.run(values);
    }
}

void cQelImport::ImportList(const QString& computerName, const QString& table, int confId, int count)
{
    Statements::ListTable& list = *m_statements->listTables.value(table);
    list.remove.run({computerName, confId});
    for (int k = 0; k < count; ++k) {
        const QString entry = m_reader->GetValue(table, QStringLiteral("INFO") + QString::number(k), QString());
        if (entry.isEmpty())
            continue;
        const QStringList fields = Fields(entry, qsizetype(list.columns.size()));
        QVariantList values{computerName, confId};
        for (size_t i = 2; i < list.written.size(); ++i) {
            const int position = list.written[i];
            values << convertField(fields.value(position - 2), list.columns[position]);
        }
        list.insert.run(values);
    }
}

void cQelImport::ImportDevices(const QString& computerName, int confId, int count)
{
    Statements& s = *m_statements;
    s.deviceRemove.run({computerName, confId});
    const QChar bar = u'|';
    const QChar semicolon = u';';
    for (int k = 0; k < count; ++k) {
        const QString entry =
            m_reader->GetValue(QStringLiteral("DEVICEDATA"), QStringLiteral("INFO") + QString::number(k), QString());
        if (entry.isEmpty())
            continue;
        const DeviceEntry device(entry);
        auto value = [&](const QString& name, QChar terminator) { return device.value(name, terminator); };
        const QString key = guid::CreateGUID(1).leftJustified(36, u' ', true);
        const QString category = value(QStringLiteral("Cat"), bar);
        const QString name = value(QStringLiteral("DevName"), bar);
        const QString upperCategory = category.toUpper();
        QVariant extraInfo;
        if (upperCategory == u"MODEM")
            extraInfo = value(QStringLiteral("AttTo"), bar);
        else if (upperCategory == u"NT EVENTLOG")
            extraInfo = value(QStringLiteral("Description"), bar).left(50);
        s.deviceInsert.run({key, computerName, confId, category, value(QStringLiteral("Prob"), bar), name,
                            DeviceDate(value(QStringLiteral("DvrDate"), bar)), value(QStringLiteral("IO"), bar),
                            value(QStringLiteral("IRQ"), bar), value(QStringLiteral("DMA"), bar),
                            value(QStringLiteral("MEM"), bar), extraInfo});

        if (upperCategory == u"DISPLAY ADAPTERS") {
            s.displayInsert.run(
                {key, value(QStringLiteral("VidMem"), semicolon), value(QStringLiteral("DACType"), semicolon)});
        } else if (upperCategory == u"NETWORK ADAPTERS") {
            const QString bindings = value(QStringLiteral("PCount"), semicolon);
            if (bindings.isEmpty())
                continue;
            const int last = text::leadingInt16Capped(bindings);
            // Only the bindings the entry names can add a row: a damaged count costs nothing.
            for (const int i : device.bindings()) {
                if (i > last)
                    break;
                const QString index = QString::number(i);
                const QString protocol = value(QStringLiteral("PR") + index, semicolon);
                if (protocol.isEmpty())
                    continue;
                s.networkInsert.run(
                    {key, i, protocol, value(QStringLiteral("IP") + index, semicolon),
                     value(QStringLiteral("Mk") + index, semicolon), value(QStringLiteral("Gw") + index, semicolon),
                     value(QStringLiteral("WS1") + index, semicolon), value(QStringLiteral("WS2") + index, semicolon),
                     value(QStringLiteral("Client") + index + u'0', semicolon),
                     value(QStringLiteral("Client") + index + u'1', semicolon)});
            }
        } else if (upperCategory == u"SYSTEM DEVICES" && name.toUpper() == u"SYSTEM BOARD") {
            s.boardInsert.run({key, value(QStringLiteral("BName"), semicolon),
                               DeviceDate(value(QStringLiteral("BDate"), semicolon)),
                               value(QStringLiteral("BVer"), semicolon), value(QStringLiteral("BUSType"), semicolon),
                               value(QStringLiteral("CPU"), semicolon), value(QStringLiteral("MachType"), semicolon),
                               value(QStringLiteral("Model"), semicolon)});
        }
    }
}

void cQelImport::ImportPnfFiles(const std::vector<PendingFile>& files)
{
    const qsizetype count = qsizetype(files.size());
    for (qsizetype i = 0; i < count; ++i) {
        const PendingFile& file = files[i];
        const QString& computer = file.computer;
        if (!files::isSafeFileStem(computer)) {
            skip(file.name, QStringLiteral("computer name not usable"));
        } else {
            m_reader->setINIFilename(file.path);
            if (!m_reader->loadError().isEmpty()) {
                skip(file.name, m_reader->loadError());
            } else if (m_reader->size() > 0) { // a file of 0 bytes asks the collector for the details
                Transaction transaction(m_db, "import_file");
                Statement& select = m_statements->netSelect[2];
                select.bindAll({computer});
                if (select.step()) {
                    const qlonglong rowId = select.value(0).toLongLong();
                    const bool changed = IsFileChanged(select.value(1), select.value(2), file.modified, m_timeFrame);
                    select.reset();
                    if (changed) {
                        m_statements->stampUpdate.run({file.modified.toString(QStringLiteral("yyyyMMdd")),
                                                       file.modified.toString(QStringLiteral("hh:mm:ss")), rowId});
                        emit DoneSoFarUsers(file.name, share(i + 1, count));
                        emit DoneSoFarUser(QStringLiteral("Personal Values"), 0);
                        ImportPersonalValues(computer);
                        transaction.commit();
                        fileWritten();
                    }
                }
                select.reset();
            }
            m_reader->CloseINI();
        }
        emit DoneSoFarUser(QStringLiteral("Finished.."), 1);
    }
}

void cQelImport::ImportPersonalValues(const QString& computerName)
{
    m_statements->personalRemove.run({computerName});
    QVariantList values{computerName};
    for (int k = 0; k <= 10; ++k)
        values << m_reader->GetValue(QStringLiteral("DETAIL"), QStringLiteral("TXTINPUT") + QString::number(k),
                                     QStringLiteral("N/A"));
    m_statements->personalInsert.run(values);
}

void cQelImport::skip(const QString& name, const QString& reason)
{
    // The .org of a computer without an .inf is read twice; it is named once.
    if (m_skippedNames.contains(name))
        return;
    m_skippedNames.insert(name);
    m_skipped.push_back({name, reason});
}

void cQelImport::ReportSkippedFiles(const QString& notice)
{
    if (!notice.isEmpty())
        Ui::current().msgBox(notice, Ui::Exclamation, QStringLiteral("Files Not Imported"));
}

QString cQelImport::skippedFilesNotice() const
{
    if (m_skipped.empty())
        return {};
    // A folder full of strange files must not give a box taller than the screen.
    constexpr qsizetype shown = 20;
    QStringList lines;
    for (qsizetype i = 0; i < qsizetype(m_skipped.size()) && i < shown; ++i)
        lines << m_skipped[i].name + QStringLiteral(": ") + m_skipped[i].reason;
    if (qsizetype(m_skipped.size()) > shown)
        lines << QStringLiteral("... and %1 more.").arg(qsizetype(m_skipped.size()) - shown);
    return QStringLiteral("These files of the import folder were not imported:\n\n") + lines.join(u'\n');
}

void cQelImport::UpdateLastImportDate(const QString& date)
{
    m_db.execute(QStringLiteral("UPDATE Version SET LastImportDate = ?"), {date});
}
