#pragma once

#include "ReportDefinition.h"

#include <QStringList>
#include <vector>

// Which query column feeds each field of a definition: the column of the same name (letter case and
// brackets aside); else, when no field claims it by name, the column at the field's own position; else
// none (-1), and the field reads as Null.
std::vector<int> bindFields(const std::vector<ReportField>& fields, const QStringList& columns);

// A column name compared as the query writes it: "[Drive Root]" and "drive root" are the same.
QString comparableColumnName(const QString& name);
