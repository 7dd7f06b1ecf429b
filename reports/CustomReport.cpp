/*
 * Reads the settings files and report files of custom reports. GetReportSet loads a settings file,
 * decodes it, and has parseReportSet pull three values from it in a fixed order through
 * valueAfter. The CustomReport functions list the report files in a folder that have a settings
 * file beside them and load one report file. A file that opens with the magic line is parsed line
 * by line into a ReportDefinition, and a faulty line throws AppError with its line number; any
 * other file becomes a plain, empty-layout definition with a notice.
 */
#include "CustomReport.h"

#include "AppError.h"
#include "FileNames.h"
#include "FolderIndex.h"
#include "RegularFile.h"
#include "Text.h"

#include <QFile>
#include <QHash>
#include <QStringDecoder>

namespace {

// Read limits handed to files::readRegularFile: 1 << 20 bytes (1 MiB) for a settings file and 4 <<
// 20 bytes (4 MiB) for a report file.
constexpr qint64 kMaxSettingsSize = 1 << 20;
constexpr qint64 kMaxReportSize = 4 << 20;
// isOwnFormat looks for this magic line, and parse skips the first line without reading it.
const QByteArray kMagic = QByteArrayLiteral("VANDREPORT 1");

// UTF-8 when the bytes are valid UTF-8, else the collectors' code page.
QString decode(const QByteArray& bytes)
{
    // With the Stateless flag no state is kept, so a sequence cut off at the end of the bytes also
    // sets hasError and sends the text to the code-page fallback.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return text::fromCp1252(bytes);
}

// The value after `key`, searched from `from`, up to the next "|"; `from` moves to that bar.
bool valueAfter(const QString& text, const QString& key, qsizetype& from, QString& value)
{
    // Every key begins with "|", so the bar that closes one value can open the next key, because
    // `from` is left on that bar. For "|Name=Disks|GroupTree=1|" the name is "Disks" and `from`
    // ends at 11, where "|GroupTree=" is then found.
    const qsizetype at = text.indexOf(key, from, Qt::CaseSensitive);
    if (at < 0)
        return false;
    const qsizetype start = at + key.size();
    const qsizetype end = text.indexOf(QLatin1Char('|'), start);
    if (end < 0)
        return false;
    value = text.mid(start, end - start);
    from = end;
    return true;
}

} // namespace

// Each key is searched only after the previous value, so keys in another order fail. Outputs set
// before a failure keep their values.
bool parseReportSet(const QString& text, QString& reportName, QString& sql, int16_t& DisplayGroup)
{
    qsizetype from = 0;
    QString group;
    if (!valueAfter(text, QStringLiteral("|Name="), from, reportName))
        return false;
    if (!valueAfter(text, QStringLiteral("|GroupTree="), from, group))
        return false;
    // The group text must yield a leading number that fits 16 bits, or the whole read fails after
    // reportName is already set.
    if (!text::toInt16(text::leadingNumber(group), DisplayGroup))
        return false;
    return valueAfter(text, QStringLiteral("|SQL="), from, sql);
}

// Returns false, with no output changed, when the file cannot be read within kMaxSettingsSize.
bool GetReportSet(const QString& Filename, QString& reportName, QString& sql, int16_t& DisplayGroup)
{
    QByteArray bytes;
    if (!files::readRegularFile(Filename, kMaxSettingsSize, bytes))
        return false;
    return parseReportSet(decode(bytes), reportName, sql, DisplayGroup);
}

QString ChangeFileExtension(const QString& TheFilename, const QString& TheExtension)
{
    const qsizetype dot = TheFilename.lastIndexOf(QLatin1Char('.'));
    // "disks.rpt" with ".RNI" gives "disks.RNI", and "disks" with no dot gives "disks.RNI".
    return (dot >= 0 ? TheFilename.left(dot) : TheFilename) + TheExtension;
}

// Existence is judged by opening the file for reading, so a file that exists but cannot be read
// reports false.
bool FileExists(const QString& TheFilename)
{
    QFile file(TheFilename);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    file.close();
    return true;
}

namespace CustomReport {
namespace {

// Rejects any slash, any backslash and any "..", even inside a name such as "a..b", before
// files::isSafeFileStem has its say.
bool isSafeName(const QString& name)
{
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QLatin1String("..")) && files::isSafeFileStem(name);
}

[[noreturn]] void fault(int line, const QString& what)
{
    // Every parse error ends here, so a faulty line aborts the whole parse with no partial
    // definition returned.
    throw AppError(ErrorNumber::InvalidUse, QStringLiteral("Report file, line %1: %2").arg(line).arg(what));
}

CellFormat formatNamed(const QString& name, int line)
{
    static const QHash<QString, CellFormat> formats = {
        {QStringLiteral("text"), CellFormat::Text},         {QStringLiteral("date"), CellFormat::Date8},
        {QStringLiteral("mb-kb"), CellFormat::MegabytesKb}, {QStringLiteral("mb-b"), CellFormat::MegabytesB},
        {QStringLiteral("yesno"), CellFormat::YesNo},
    };
    // Format names ignore case: "MB-KB" and "mb-kb" both give MegabytesKb.
    const auto found = formats.constFind(name.toLower());
    if (found == formats.constEnd())
        fault(line, QStringLiteral("unknown format \"%1\"").arg(name));
    return found.value();
}

Qt::Alignment alignmentNamed(const QString& name, int line)
{
    const QString n = name.toLower();
    if (n == QLatin1String("left"))
        return Qt::AlignLeft;
    if (n == QLatin1String("right"))
        return Qt::AlignRight;
    if (n == QLatin1String("center"))
        return Qt::AlignHCenter;
    fault(line, QStringLiteral("unknown alignment \"%1\"").arg(name));
}

bool truth(const QString& value, int line)
{
    // Accepts yes/true/1 and no/false/0 in any case; anything else, an empty value included,
    // throws.
    const QString v = value.toLower();
    if (v == QLatin1String("yes") || v == QLatin1String("true") || v == QLatin1String("1"))
        return true;
    if (v == QLatin1String("no") || v == QLatin1String("false") || v == QLatin1String("0"))
        return false;
    fault(line, QStringLiteral("\"%1\" is neither yes nor no").arg(value));
}

} // namespace

QString settingsFileOf(const QString& folder, const QString& reportFile)
{
    // For "Disks.RPT" this looks for "Disks.RNI" through files::findInFolder, which returns empty
    // when there is no match.
    return files::findInFolder(folder, ChangeFileExtension(reportFile, QStringLiteral(".RNI")));
}

QStringList availableReports(const QString& folder)
{
    QStringList names;
    const files::FolderIndex index(folder);
    // An unsafe name is skipped before its settings file is looked up. A report is listed only
    // when that settings file is found and can be opened.
    for (const files::FileEntry* entry : index.withSuffix(QStringLiteral(".RPT"))) {
        if (!isSafeName(entry->name))
            continue;
        const QString settings = settingsFileOf(folder, entry->name);
        if (!settings.isEmpty() && FileExists(settings))
            names << entry->name;
    }
    return names;
}

bool isOwnFormat(const QByteArray& bytes)
{
    // Only the first 64 bytes are inspected, after the three-byte UTF-8 byte order mark is dropped
    // if present.
    QByteArray start = bytes.left(64);
    if (start.startsWith("\xEF\xBB\xBF"))
        start.remove(0, 3);
    // The magic must end the line or the inspected bytes, so "VANDREPORT 12" is not taken as our
    // format.
    return start.startsWith(kMagic) &&
           (start.size() == kMagic.size() || start[kMagic.size()] == '\r' || start[kMagic.size()] == '\n');
}

ReportDefinition parse(const QString& text, const QString& caption)
{
    ReportDefinition d;
    d.name = QStringLiteral("Custom");
    d.table = QStringLiteral("Custom");
    d.title = caption;
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Index 0 is the magic line. `number` is the 1-based line number used in error messages.
    for (int i = 1; i < lines.size(); ++i) {
        const int number = i + 1;
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        // A line with no colon, or one whose colon is its first character, has no key.
        if (colon <= 0)
            fault(number, QStringLiteral("\"Key: value\" expected"));
        // The split is at the first colon only, so a value such as a time "12:30" keeps its own
        // colons.
        const QString key = line.left(colon).trimmed().toLower();
        const QString value = line.mid(colon + 1).trimmed();
        if (key == QLatin1String("title"))
            d.title = value;
        else if (key == QLatin1String("pageheader"))
            d.pageHeader = value;
        else if (key == QLatin1String("pagefooter"))
            d.pageFooter = value;
        else if (key == QLatin1String("landscape"))
            d.landscape = truth(value, number);
        else if (key == QLatin1String("group"))
            d.groupField = value;
        else if (key == QLatin1String("sort")) {
            // Sort lines accumulate: "Sort: a, b" followed by "Sort: c" orders by a, b, c. Empty
            // entries such as "a,,b" are dropped.
            for (const QString& field : value.split(QLatin1Char(','), Qt::SkipEmptyParts))
                d.sortFields.push_back(field.trimmed());
        } else if (key == QLatin1String("column")) {
            // "Column: Drive Size | Size | 2 | mb-b | right" splits into 5 parts. Three to five
            // parts are allowed, and the field part must not be empty.
            const QStringList parts = value.split(QLatin1Char('|'));
            if (parts.size() < 3 || parts.size() > 5 || parts[0].trimmed().isEmpty())
                fault(number, QStringLiteral("\"Column: field | header | width [| format [| alignment]]\" expected"));
            ReportColumn column;
            column.field = parts[0].trimmed();
            column.header = parts[1].trimmed();
            bool ok = false;
            column.width = parts[2].trimmed().toDouble(&ok);
            // The width is a weight between the columns and must lie in (0, 1000]. A width of 0 or
            // 1500 both throw.
            if (!ok || column.width <= 0 || column.width > 1000)
                fault(number, QStringLiteral("the width must be a number above 0"));
            // A missing format or alignment keeps the value ReportColumn gives it by default.
            if (parts.size() > 3)
                column.format = formatNamed(parts[3].trimmed(), number);
            if (parts.size() > 4)
                column.align = alignmentNamed(parts[4].trimmed(), number);
            d.columns.push_back(column);
        } else {
            // The key is echoed as written, not lowercased.
            fault(number, QStringLiteral("unknown key \"%1\"").arg(line.left(colon).trimmed()));
        }
    }
    return d;
}

Loaded load(const QString& path, const QString& caption)
{
    QByteArray bytes;
    QString error;
    if (!files::readRegularFile(path, kMaxReportSize, bytes, &error))
        throw AppError(ErrorNumber::FileNotFound, QStringLiteral("The report file cannot be read: ") + error);
    Loaded loaded;
    if (isOwnFormat(bytes)) {
        QString text = decode(bytes);
        // Carriage returns are removed before parsing, so CRLF files split into the same lines as
        // LF files.
        text.remove(QLatin1Char('\r'));
        loaded.definition = std::make_shared<const ReportDefinition>(parse(text, caption));
        return loaded;
    }
    // Any other layout falls back to a definition without columns, which the notice describes as a
    // plain table of the rows.
    auto plain = std::make_shared<ReportDefinition>();
    plain->name = QStringLiteral("Custom");
    plain->table = QStringLiteral("Custom");
    plain->title = caption;
    loaded.definition = std::move(plain);
    loaded.notice = QStringLiteral("The layout of this report file cannot be read; its rows are shown as a plain "
                                   "table.");
    return loaded;
}

} // namespace CustomReport
