#pragma once

#include <QString>

// File operations on inventory database files.
namespace DatabaseFiles {

// Removes a database file together with a rollback journal left beside it, which SQLite would
// otherwise roll into a new file of the same name. Throws AppError when the file stays.
void remove(const QString& path);

// Replaces `target` by a copy of `templatePath`, readable and writable by its owner only. The copy
// is written under a temporary name first, so a failed copy leaves no half file. Throws AppError.
void copyTemplate(const QString& templatePath, const QString& target);

} // namespace DatabaseFiles
