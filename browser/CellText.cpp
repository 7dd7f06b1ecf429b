/*
 * Turns one field of the current row into display text by a Cell rule. cellText reads the value
 * once through raw(), then hands it to a helper: plainText for text and numbers, dateMask on top
 * of that for dates, megabytes for sizes, truth for flags, withoutBars for Office entries and
 * readsAsZero for the Zero rule. Results are views onto constant texts, the record's bytes or the
 * caller's scratch buffer, so only cellString, which owns its scratch, returns a lasting QString.
 * ruleByTypeFirst lets a column's declared yes/no type override the rule given by its position.
 */
#include "CellText.h"

#include "Database.h"
#include "Helpers.h"
#include "Text.h"

#include <algorithm>

namespace {

const QByteArrayView notAvailable("n/a");
const QByteArrayView yes("Yes");
const QByteArrayView no("No");
// ProblemAll and ProblemOne show "No" only when the code matches these bytes exactly, including
// the trailing blank.
const QByteArrayView noProblem("00 00 00 00 ");

bool truth(const Statement& record, int field)
{
    return record.value(field, FieldKind::YesNo).toBool();
}

// The bytes of a value as rawText() gives them: those of a real or a blob are read only here.
QByteArrayView bytesOf(const Statement& record, int field, const Statement::RawValue& value)
{
    // Text and integer values already carry their bytes in the raw read; any other storage goes
    // back to rawText for them.
    const bool read = value.storage == Statement::Storage::Text || value.storage == Statement::Storage::Integer;
    return read ? value.bytes : record.rawText(field);
}

// The value as text: numbers in plain digits (a whole real without ".0").
QByteArrayView plainText(const Statement& record, int field, const Statement::RawValue& value, QByteArray& scratch)
{
    // The formatted real lives in scratch, so the returned view holds only until scratch is
    // reused.
    if (value.storage == Statement::Storage::Real) {
        scratch = text::formatNumber(value.real).toLatin1();
        return scratch;
    }
    return bytesOf(record, field, value);
}

// Digits through the mask "0000-00-00"; a text that is not all digits stays as it is.
QByteArrayView dateMask(QByteArrayView digits, QByteArray& scratch)
{
    if (digits.isEmpty())
        return digits;
    for (char c : digits)
        if (c < '0' || c > '9')
            return digits;
    // Short texts are zero-padded to eight digits, then the dashes go in from the right: "990101"
    // becomes "00990101", then "009901-01", then "0099-01-01". Inserting at n - 2 first leaves
    // position n - 4 unchanged. A longer text keeps its extra digits in the year: "123456789"
    // gives "12345-67-89".
    scratch = QByteArray(std::max<qsizetype>(0, 8 - digits.size()), '0') + digits.toByteArray();
    const qsizetype n = scratch.size();
    scratch.insert(n - 2, '-');
    scratch.insert(n - 4, '-');
    return scratch;
}

// Callers pass `unit` 1 for values stored in kilobytes and 0 for values stored in bytes.
QByteArrayView megabytes(const Statement& record, int field, int unit, QByteArray& scratch)
{
    // A missing size shows "n/a" like any missing value, instead of stopping the whole list.
    if (record.storage(field) == Statement::Storage::Null)
        return notAvailable;
    scratch = FormatMegabytes(record.value(field), unit).toUtf8();
    return scratch;
}

QByteArrayView withoutBars(QByteArrayView value, QByteArray& scratch)
{
    // A value without a bar is returned as it is, with no copy.
    if (!value.contains('|'))
        return value;
    scratch = value.toByteArray();
    scratch.replace("|", "");
    return scratch;
}

// Integers and reals compare as numbers. Text is trimmed and parsed, so " 0.0 " counts as zero but
// "0x" does not. Any other storage never counts as zero.
bool readsAsZero(const Statement& record, int field)
{
    switch (record.storage(field)) {
    case Statement::Storage::Integer:
    case Statement::Storage::Real:
        return record.real(field) == 0.0;
    case Statement::Storage::Text: {
        bool ok = false;
        const double value = QString::fromUtf8(record.rawText(field)).trimmed().toDouble(&ok);
        return ok && value == 0.0;
    }
    default:
        return false;
    }
}

} // namespace

QByteArrayView cellText(Cell rule, const Statement& record, int field, QByteArray& scratch)
{
    // One read of the value serves the whole rule: each call into SQLite costs.
    const Statement::RawValue value = record.raw(field);
    const Statement::Storage storage = value.storage;
    const bool isNull = storage == Statement::Storage::Null;
    // Null is handled per rule: Text, Date, Flag, Office and Zero give "n/a". FlagOrEmpty gives an
    // empty view. Wheel, ProblemAll and ProblemOne give "No". LocalRemote gives "Remote", and
    // OfficeNotInstalled gives "Not Installed". The megabyte rules leave Null to megabytes().
    switch (rule) {
    case Cell::Text:
        return isNull ? notAvailable : plainText(record, field, value, scratch);
    case Cell::Date:
        return isNull ? notAvailable : dateMask(plainText(record, field, value, scratch), scratch);
    case Cell::MegabytesFromKB:
        return megabytes(record, field, 1, scratch);
    case Cell::MegabytesFromBytes:
        return megabytes(record, field, 0, scratch);
    case Cell::Flag:
        return isNull ? notAvailable : (truth(record, field) ? yes : no);
    case Cell::FlagOrEmpty:
        return isNull ? QByteArrayView() : (truth(record, field) ? yes : no);
    case Cell::Wheel:
        // Unlike Flag, a Null wheel reads as "No" rather than "n/a".
        return !isNull && truth(record, field) ? yes : no;
    case Cell::ProblemAll:
        return isNull || bytesOf(record, field, value) == noProblem ? no : yes;
    case Cell::ProblemOne: {
        if (isNull)
            return no;
        const QByteArrayView code = bytesOf(record, field, value);
        // ProblemOne also takes an empty code as no problem, where ProblemAll answers "Yes" for
        // it.
        return code == noProblem || code.isEmpty() ? no : yes;
    }
    case Cell::LocalRemote:
        // Only the exact text "L" is local; Null, empty or any other text shows "Remote".
        return !isNull && bytesOf(record, field, value) == QByteArrayView("L") ? QByteArrayView("Local")
                                                                               : QByteArrayView("Remote");
    case Cell::Office:
        return isNull ? notAvailable : withoutBars(plainText(record, field, value, scratch), scratch);
    case Cell::OfficeNotInstalled:
        return isNull ? QByteArrayView("Not Installed")
                      : withoutBars(plainText(record, field, value, scratch), scratch);
    case Cell::Zero:
        return isNull || readsAsZero(record, field) ? notAvailable : plainText(record, field, value, scratch);
    }
    // A value outside the enumerators gives an empty view.
    return {};
}

QString cellString(Cell rule, const Statement& record, int field)
{
    // The view is turned into a QString before `scratch` goes out of scope, which is what keeps
    // the result valid.
    QByteArray scratch;
    return QString::fromUtf8(cellText(rule, record, field, scratch));
}

Cell ruleByTypeFirst(const Statement& record, int field, Cell rule)
{
    // Example: a yes/no column given Cell::Text shows "" for Null, while any other column keeps
    // `rule`.
    return record.column(field).kind == FieldKind::YesNo ? Cell::FlagOrEmpty : rule;
}
