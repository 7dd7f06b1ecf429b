/*
 * Thin wrappers pass file, folder and printer dialogs to the current Ui, while the other helpers
 * write an empty file, format a size in megabytes and find the last occurrence of a text.
 */
#include "Helpers.h"

#include "AppError.h"
#include "FileReplace.h"
#include "Text.h"

#include <cmath>

QString ShowOpen(const QString& filter, const QString& title, const QString& defaultExtension, QWidget* owner,
                 const QString& startFolder)
{
    return Ui::current().openFile({filter, title, defaultExtension, owner, startFolder});
}

QString ShowSave(const QString& filter, const QString& title, const QString& defaultExtension, QWidget* owner,
                 const QString& startFolder)
{
    return Ui::current().saveFile({filter, title, defaultExtension, owner, startFolder});
}

QString BrowseForFolder(const QString& title, QWidget* owner, const QString& startFolder)
{
    return Ui::current().chooseFolder(title, owner, startFolder);
}

bool ShowPrinter(QPrinter& printer, Ui::PrintChoice& choice, QWidget* owner)
{
    return Ui::current().choosePrinter(printer, choice, owner);
}

bool CreateEmptyFile(const QString& path)
{
    return files::writeAtomically(path, QByteArray());
}

QString FormatMegabytes(const QVariant& value, int unit)
{
    if (value.isNull())
        throw AppError(ErrorNumber::InvalidUse, QStringLiteral("Invalid use of Null"));
    // Only the text's leading number counts, and a value that reads as 0 gives an empty text
    // before the unit is looked at.
    const double v = text::leadingNumber(value.toString());
    if (v == 0)
        return QString();
    double megabytes = 0;
    // Example: 3670016 bytes at unit 0 make 3.5, the cut keeps 3.5 and the even neighbour gives
    // "4Mb"; 2621440 bytes make 2.5 and give "2Mb".
    if (unit == 0)
        megabytes = v / 1024 / 1024;
    else if (unit == 1)
        megabytes = v / 1024;
    // Cut to two decimals first, then round halves to the even neighbour.
    const double rounded = std::nearbyint(std::floor(megabytes * 100) / 100);
    // Beyond the largest 32-bit signed integer the size is an overflow error.
    if (std::fabs(rounded) > 2147483647.0)
        throw AppError(ErrorNumber::Overflow, QStringLiteral("Overflow"));
    return QString::number(static_cast<qint64>(rounded)) + QStringLiteral("Mb");
}

int LastInStr(const QString& text, const QString& find)
{
    if (text.isEmpty())
        return 0;
    // An empty `find` gives the text's length, not 0.
    if (find.isEmpty())
        return static_cast<int>(text.size());
    // lastIndexOf gives -1 when absent, so adding one makes it 0; a hit at index 4 gives 5.
    return static_cast<int>(text.lastIndexOf(find)) + 1;
}
