#pragma once

#include <QString>

// The count that the splash shows of the start-up import: "N of M" files, in the order the run reads
// them (every original, every current file, then the personal files).
class ImportCount
{
public:
    // Lists the run of `dir` once, for its size; the listing is not kept.
    explicit ImportCount(const QString& dir);

    qsizetype total() const { return m_configurationFiles + m_personalFiles; }
    // The status line as the engine starts the file `name`, which it says is `share` of its pass.
    QString started(const QString& name, double share);
    // The status line once the run has read every file.
    QString finished() const;

private:
    QString line(qsizetype done) const;

    qsizetype m_configurationFiles = 0;
    qsizetype m_personalFiles = 0;
    qsizetype m_done = 0;
};
