// Writes the empty inventory database that ships with the program: mktemplate OUTPUT
#include "AppError.h"
#include "InventorySchema.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <sys/stat.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: mktemplate OUTPUT\n");
        return 2;
    }
    const QByteArray output = argv[1];
    const QByteArray partial = output + ".new";
    QFile::remove(QFile::decodeName(partial));
    try {
        InventorySchema::createDatabase(QFile::decodeName(partial));
    } catch (const AppError& error) {
        std::fprintf(stderr, "mktemplate: %s\n", qPrintable(error.description()));
        return 1;
    }
    // A program file: every user of the program folder reads it (the databases made from it are private).
    // Renamed over the old one when complete, so the folder never holds a half template.
    if (::chmod(partial.constData(), 0644) != 0 || std::rename(partial.constData(), output.constData()) != 0) {
        std::perror("mktemplate");
        QFile::remove(QFile::decodeName(partial));
        return 1;
    }
    return 0;
}
