#pragma once

#include "ReportDefinition.h"
#include "ReportObject.h"
#include "ReportRows.h"

#include <QString>
#include <QStringList>
#include <memory>

class DatabaseConnection;

// The component comparison of original (configuration 0) against current (1) values: its query, the
// status the layout computes per line, and the line colours.
namespace ComparisonReport {

// The UNION of the five component queries; no ORDER BY.
QString query();
// The `CRPCompare` definition over the `Comparison` table, with the computed "Status" column.
std::shared_ptr<const ReportDefinition> definition();

// "" (no difference or a value missing), "Insignificant", "Changed" or "Upgraded".
QString status(const QString& type, const QString& org, bool orgNull, const QString& cur, bool curNull);
// The query's rows with the computed "Status" column appended.
ReportRows withStatus(const ReportRows& rows);
// Opens the query read-only and adds the status; throws AppError.
ReportRows rows(DatabaseConnection& db);

// Whether a row has both values and they differ (the mismatch filter and what Fix Changes counts).
bool differs(const ReportRecord& record);
// The selection formula {Comparison.Org} <> {Comparison.Cur}; a missing value is no mismatch.
RecordFilter mismatchFilter();
// Colours the status field and the Type, Org and Cur fields of a line after its status.
void formatLine(const ReportRecord& record, LineFormat& format);

// Names of the computers with a differing row, each once, in row order.
QStringList computersToFix(const ReportObject& report);

} // namespace ComparisonReport
