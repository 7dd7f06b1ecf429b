// Fills the list control with a million rows of four columns and prints how long it took.
#include "ImageList.h"
#include "ListView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QIcon>
#include <cstdio>

int main(int argc, char** argv)
{
    // A benchmark needs no display: the offscreen platform unless one is chosen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The first argument sets the row count. atoi turns text that is not a number into 0, which
    // fills no rows.
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    ImageList images;
    images.add(QStringLiteral("PC_1"), QIcon());
    ListView list;
    list.setImageList(&images);
    list.resize(800, 600);
    list.show();
    for (const char* column : {"User Name", "Logon Date", "Logon Time", "Retrieve Personal Info"})
        list.addColumn(QString::fromLatin1(column), 1500);

    const QString date = QStringLiteral("2024-01-02");
    const QString time = QStringLiteral("08:15:00");
    const QString no = QStringLiteral("No");
    QElapsedTimer timer;
    timer.start();
    // beginFill and endFill bracket every add, so the fill time covers the adds and the list's
    // single refresh after them.
    list.beginFill();
    for (int row = 0; row < rows; ++row) {
        // Names are padded with zeros to seven digits: row 42 gives PC0000042. Their text order
        // therefore matches their number order, and "?MAIN" appended to the name forms the row's
        // key.
        const QString name = QStringLiteral("PC%1").arg(row, 7, 10, QLatin1Char('0'));
        const int index = list.addItem(name + QStringLiteral("?MAIN"), name, QStringLiteral("PC_1"));
        list.setSubItem(index, 1, date);
        list.setSubItem(index, 2, time);
        list.setSubItem(index, 3, no);
    }
    list.endFill();
    const qint64 filled = timer.elapsed();
    // Events are processed only after the fill, so the list paints here. shown minus filled is
    // that first paint.
    QApplication::processEvents();
    const qint64 shown = timer.elapsed();
    // All three printed times are differences of one running timer, so the sort's time starts
    // where the paint's ends.
    list.sortByColumn(0, Qt::DescendingOrder);
    const qint64 sorted = timer.elapsed();
    std::printf("rows %d: fill %lld ms, first paint %lld ms, sort %lld ms\n", list.count(), filled, shown - filled,
                sorted - shown);
    return 0;
}
