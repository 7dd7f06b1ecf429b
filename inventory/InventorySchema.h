#pragma once

#include <QString>

class Database;

// The inventory schema, built into the program from resources/schema.sql.
namespace InventorySchema {

QString sql();
// Creates a new inventory database file at `path` (mode 0600); an existing file is an error.
void createDatabase(const QString& path);

} // namespace InventorySchema
