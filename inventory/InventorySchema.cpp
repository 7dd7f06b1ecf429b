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
    QFile file(path);
    if (!file.setPermissions(QFile::ReadOwner | QFile::WriteOwner)) {
        const QString reason = file.errorString();
        db.close();
        file.remove();
        throw AppError(ErrorNumber::PathFileAccess,
                       QStringLiteral("Path/File access error: cannot make '%1' private (%2).").arg(path, reason));
    }
    // One transaction: the schema is there whole or not at all, and one write to the disk instead of one
    // per statement.
    Transaction schema(db, Transaction::Outermost{});
    db.executeScript(sql());
    schema.commit();
}
