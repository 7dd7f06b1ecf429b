#pragma once

#include <QString>
#include <QVariant>

// Kinds of a column as the numbers the inventory code uses for them.
namespace FieldKind {
constexpr int Other = 0;
constexpr int SmallInt = 2;
constexpr int Integer = 3;
constexpr int Number = 5;
constexpr int Date = 7;
constexpr int YesNo = 11;
constexpr int Decimal = 131;
constexpr int Text = 200;
} // namespace FieldKind

struct ColumnInfo
{
    QString name;
    int kind = FieldKind::Other;
    int definedSize = 0; // characters of a text column (0: no size), bytes of the others

    // Kind and size from a declared column type such as "VARCHAR(50)", "NUMBER", "BOOLEAN".
    static ColumnInfo fromDeclaredType(const QString& name, const QString& declaredType);
};

// One value of a row with its column's description. A database Null is a null QVariant.
struct Field
{
    ColumnInfo column;
    QVariant value;

    const QString& name() const { return column.name; }
    int kind() const { return column.kind; }
    int definedSize() const { return column.definedSize; }
    bool isNull() const { return value.isNull(); }
    // The value's text form: whole numbers without ".0", yes/no as "True"/"False", Null as "".
    QString text() const;
};
