#pragma once

#include "ReportDefinition.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

// Custom reports: a report file (.RPT) and its settings file (.RNI) side by side in the program
// folder. The settings give the window caption, the group-tree flag and the query.

// Reads the settings file: "|Name=" caption, "|GroupTree=" number, "|SQL=" query, each value up to the
// next "|", keys found in that order and exact case. False when a key or a closing "|" is missing,
// the number does not fit 16 bits, or the file cannot be read; the values read so far stay set.
bool GetReportSet(const QString& Filename, QString& reportName, QString& sql, int16_t& DisplayGroup);
// The same on the settings file's text.
bool parseReportSet(const QString& text, QString& reportName, QString& sql, int16_t& DisplayGroup);

// The name with the text after its last "." replaced; `TheExtension` brings its own dot.
QString ChangeFileExtension(const QString& TheFilename, const QString& TheExtension);
// Whether the file can be opened for reading.
bool FileExists(const QString& TheFilename);

namespace CustomReport {

// The report files of `folder` that have a settings file beside them, in listing order. Names are
// matched without regard to case; a name that could lead out of the folder is never offered.
QStringList availableReports(const QString& folder);
// The settings file of a report file in `folder`, matched without regard to case; empty when none.
QString settingsFileOf(const QString& folder, const QString& reportFile);

// What a report file becomes: our own definition, or, for a file in another format (an old binary
// layout), a plain table of the query's columns with a notice.
struct Loaded
{
    std::shared_ptr<const ReportDefinition> definition;
    QString notice; // empty for a report file of our format
};
// Reads a report file; throws AppError for a file that cannot be read or a faulty line of our format.
Loaded load(const QString& path, const QString& caption);
// Parses the text of a report file in our format (its first line "VANDREPORT 1"); throws AppError.
ReportDefinition parse(const QString& text, const QString& caption);
// Whether the bytes begin like a report file of our format.
bool isOwnFormat(const QByteArray& bytes);

} // namespace CustomReport
