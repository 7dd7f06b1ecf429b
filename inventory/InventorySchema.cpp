#include "InventorySchema.h"

#include "AppError.h"
#include "Database.h"

#include <QFile>
#include <QFileInfo>

QString InventorySchema::sql()
{
    QFile file(QStringLiteral(":/inventory/schema.sql"));
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(ErrorNumber::FileNotFound, QStringLiteral("The inventory schema is missing from the program."));
    return QString::fromUtf8(file.readAll());
}

void InventorySchema::createDatabase(const QString& path)
{
    if (QFileInfo::exists(path))
        throw AppError(58, QStringLiteral("File already exists: %1").arg(path));
    Database db;
    db.create(path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    db.executeScript(sql());
}
