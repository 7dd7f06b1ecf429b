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

// Text with white space removed and ligatures spelled out, to compare what a PDF shows with a value.
inline QString squeezed(const QString& text)
{
    QString out;
    for (const QChar c : text.normalized(QString::NormalizationForm_KC))
        if (!c.isSpace())
            out += c;
    return out;
}

// The PDF's text in drawing order, squeezed: a value drawn over several wrapped lines stands together.
inline QString pdfDrawnText(const QString& path)
{
    QProcess process;
    process.start("pdftotext", {"-raw", path, "-"});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QStringLiteral("<pdftotext failed>");
    return squeezed(QString::fromUtf8(process.readAllStandardOutput()));
}
