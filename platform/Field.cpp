/*
 * Turns a declared SQL column type into a kind code and a size, and renders a row value as text.
 * ColumnInfo::fromDeclaredType parses the type with one regular expression and falls back to Other
 * with size 0 for any text it cannot match or name; Field::text chooses its form by the QVariant's
 * type.
 */
#include "Field.h"

#include "Text.h"

#include <QRegularExpression>

ColumnInfo ColumnInfo::fromDeclaredType(const QString& name, const QString& declaredType)
{
    // A lazy base of letters and spaces, then an optional size in parentheses whose second number,
    // if any, is dropped: "DECIMAL(10, 2)" gives base "DECIMAL" and size 10, while "INT4" holds a
    // digit and stays Other.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\s*([A-Za-z ]+?)\s*(?:\(\s*(\d+)\s*(?:,\s*\d+\s*)?\))?\s*$)"));
    ColumnInfo info{name, FieldKind::Other, 0};
    const QRegularExpressionMatch match = pattern.match(declaredType);
    if (!match.hasMatch())
        return info;
    const QString base = match.captured(1).toUpper();
    // An absent size captures as empty and reads as 0.
    const int size = match.captured(2).toInt();
    if (base == u"VARCHAR" || base == u"CHAR" || base == u"TEXT" || base == u"NVARCHAR" ||
        base == u"CHARACTER VARYING") {
        info.kind = FieldKind::Text;
        // Only text keeps the declared size; every other kind takes a fixed byte size, so
        // "DECIMAL(10,2)" ends with 16.
        info.definedSize = size;
    } else if (base == u"SMALLINT") {
        info = {name, FieldKind::SmallInt, 2};
    } else if (base == u"INTEGER" || base == u"INT" || base == u"LONG" || base == u"BIGINT") {
        info = {name, FieldKind::Integer, 4};
    } else if (base == u"NUMBER" || base == u"DOUBLE" || base == u"REAL" || base == u"FLOAT") {
        info = {name, FieldKind::Number, 8};
    } else if (base == u"DECIMAL" || base == u"NUMERIC") {
        info = {name, FieldKind::Decimal, 16};
    } else if (base == u"BOOLEAN" || base == u"BIT" || base == u"YESNO") {
        info = {name, FieldKind::YesNo, 2};
    } else if (base == u"DATE" || base == u"DATETIME") {
        info = {name, FieldKind::Date, 8};
    }
    return info;
}

QString Field::text() const
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return {};
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
        return text::formatNumber(value.toDouble());
    default:
        return value.toString();
    }
}
