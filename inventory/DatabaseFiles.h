#pragma once

#include <QString>

// File operations on inventory database files.
namespace DatabaseFiles {

// Removes a database file together with the journal, write-ahead log and shared-memory file left
// beside it, which SQLite would otherwise roll into a new file of the same name. Throws AppError
// when a file stays.
void remove(const QString& path);

// Why the template database cannot serve as the start of a working database (not a database,
// damaged, no version row, made for another version), or an empty text when it can.
QString templateProblem(const QString& templatePath);

// Replaces `target` by a copy of `templatePath`, readable and writable by its owner only from its
// first byte (mode 0600). The copy is written aside and renamed over `target` once complete, so a
// failed copy leaves the old file and no half file; the old file's journal and write-ahead log go
// first, since SQLite would play them into the copy. Throws AppError.
void copyTemplate(const QString& templatePath, const QString& target);

} // namespace DatabaseFiles
