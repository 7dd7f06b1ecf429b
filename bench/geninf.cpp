// Writes information files of generated computers: geninf COUNT DIR [SEED]
#include "InfoFileGenerator.h"

#include <QCoreApplication>
#include <cstdio>

// Exits with 2 when there are not two or three arguments, or COUNT is not an integer or is
// negative. A COUNT of zero is accepted.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    bool ok = false;
    const int count = args.value(0).toInt(&ok);
    if ((args.size() != 2 && args.size() != 3) || !ok || count < 0) {
        std::fprintf(stderr, "usage: geninf COUNT DIR [SEED]\n");
        return 2;
    }
    // With no SEED the generator starts from 1. A SEED that toUInt cannot parse gives 0.
    const quint32 seed = args.size() == 3 ? args[2].toUInt() : 1;
    return InfoFileGenerator(seed).writeFolder(args[1], count) ? 0 : 1;
}
