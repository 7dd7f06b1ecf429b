#pragma once

#include "Ui.h"

#include <QString>
#include <QVariant>

class QPrinter;
class QWidget;

// Shared dialogs and small helpers of every subsystem.

QString ShowOpen(const QString& filter, const QString& title, const QString& defaultExtension, QWidget* owner,
                 const QString& startFolder);
QString ShowSave(const QString& filter, const QString& title, const QString& defaultExtension, QWidget* owner,
                 const QString& startFolder);
QString BrowseForFolder(const QString& title, QWidget* owner, const QString& startFolder);
bool ShowPrinter(QPrinter& printer, Ui::PrintChoice& choice, QWidget* owner);

// Leaves an empty regular file at `path` (files::writeAtomically): an existing file or symbolic link
// of that name is replaced, never written through. False when that failed.
bool CreateEmptyFile(const QString& path);

// A size as whole megabytes followed by "Mb": unit 0 bytes, 1 kilobytes, any other unit gives "0Mb".
// A value that reads as 0 gives an empty text; a Null value is an error (94) for the caller.
QString FormatMegabytes(const QVariant& value, int unit);

// The 1-based position of the last occurrence of `find` in `text`, exact case; 0 when none.
int LastInStr(const QString& text, const QString& find);
