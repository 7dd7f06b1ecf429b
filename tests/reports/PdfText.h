#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// The text of a PDF file (or of one page, 1-based) as pdftotext reads it, pages ending in a form feed.
inline QString pdfText(const QString& path, int page = 0)
{
    QStringList arguments{"-layout"};
    if (page > 0)
        arguments << "-f" << QString::number(page) << "-l" << QString::number(page);
    arguments << path << "-";
    QProcess process;
    process.start("pdftotext", arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QStringLiteral("<pdftotext failed: %1>").arg(QString::fromUtf8(process.readAllStandardError()));
    return QString::fromUtf8(process.readAllStandardOutput());
}

inline int pdfPageCount(const QString& path)
{
    return int(pdfText(path).count('\f'));
}
