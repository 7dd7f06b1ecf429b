// Writes the empty inventory database that ships with the program: mktemplate OUTPUT
#include "AppError.h"
#include "InventorySchema.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: mktemplate OUTPUT\n");
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    const QString partial = output + QStringLiteral(".new");
    QFile::remove(partial);
    try {
        InventorySchema::createDatabase(partial);
    } catch (const AppError& error) {
        std::fprintf(stderr, "mktemplate: %s\n", qPrintable(error.description()));
        return 1;
    }
    QFile::remove(output);
    return QFile::rename(partial, output) ? 0 : 1;
}
