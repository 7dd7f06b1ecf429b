#include "ImportCount.h"

#include "FolderIndex.h"
#include "RunFiles.h"

#include <algorithm>
#include <cmath>

ImportCount::ImportCount(const QString& dir)
{
    const files::FolderIndex folder(dir);
    for (const RunFile& file : listRunFiles(folder, QString()))
        ++(file.configuration == Configuration::Personal ? m_personalFiles : m_configurationFiles);
}

QString ImportCount::started(const QString& name, double share)
{
    // Every configuration file is started; a personal file only when it is imported, so there the
    // share of the pass tells how many were passed before it.
    if (m_done < m_configurationFiles)
        ++m_done;
    else
        m_done = std::max(m_done + 1, m_configurationFiles + qsizetype(std::llround(share * double(m_personalFiles))));
    m_done = std::min(m_done, total());
    return line(m_done) + QStringLiteral(" - ") + name;
}

QString ImportCount::finished() const
{
    return line(total());
}

QString ImportCount::line(qsizetype done) const
{
    return QStringLiteral("Import Status : %1 of %2").arg(done).arg(total());
}
