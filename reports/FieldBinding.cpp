/*
 * Maps each report field to a query column index, first by normalized name and then by position,
 * so that renamed or unnamed query columns can still feed fields.
 */
#include "FieldBinding.h"

QString comparableColumnName(const QString& name)
{
    QString text = name.trimmed();
    if (text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']')))
        text = text.mid(1, text.size() - 2);
    return text.toCaseFolded();
}

std::vector<int> bindFields(const std::vector<ReportField>& fields, const QStringList& columns)
{
    QStringList names;
    for (const QString& column : columns)
        names << comparableColumnName(column);

    // Fields {"A","B","C"} against columns {"b","x","y"}: by name B gets 0 and claims column 0. By
    // position, A (0) stays -1 because 0 is claimed, and C gets 2. The result is {-1, 0, 2}. Two
    // fields of one name both get that name's first column.
    std::vector<int> binding(fields.size(), -1);
    std::vector<bool> claimed(size_t(columns.size()), false);
    for (size_t i = 0; i < fields.size(); ++i) {
        const int column = int(names.indexOf(comparableColumnName(fields[i].name)));
        if (column >= 0) {
            binding[i] = column;
            claimed[size_t(column)] = true;
        }
    }
    for (size_t i = 0; i < fields.size(); ++i) {
        if (binding[i] < 0 && qsizetype(i) < columns.size() && !claimed[i])
            binding[i] = int(i);
    }
    return binding;
}
