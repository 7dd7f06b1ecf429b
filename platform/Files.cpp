#include "Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <sys/stat.h>

namespace files {

bool listingLess(const QString& a, const QString& b)
{
    const int folded = a.compare(b, Qt::CaseInsensitive);
    if (folded != 0)
        return folded < 0;
    return a < b;
}

namespace {
QDateTime wholeSeconds(QDateTime time)
{
    return time.addMSecs(-time.time().msec());
}
} // namespace

FolderIndex::FolderIndex(const QString& dir) : m_dir(dir)
{
    const QDir folder(dir);
    m_exists = !dir.isEmpty() && folder.exists();
    if (!m_exists)
        return;
    const QFileInfoList infos = folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& info : infos) {
        FileEntry entry{info.fileName(), wholeSeconds(info.lastModified()), info.size()};
        const QString key = entry.name.toLower();
        const auto found = m_byLowerName.constFind(key);
        if (found != m_byLowerName.constEnd()) {
            FileEntry& kept = m_entries[*found];
            if (entry.modified > kept.modified)
                kept = entry;
            continue;
        }
        m_byLowerName.insert(key, m_entries.size());
        m_entries.push_back(std::move(entry));
    }
    std::sort(m_entries.begin(), m_entries.end(),
              [](const FileEntry& a, const FileEntry& b) { return listingLess(a.name, b.name); });
    for (qsizetype i = 0; i < qsizetype(m_entries.size()); ++i)
        m_byLowerName[m_entries[i].name.toLower()] = i;
}

const FileEntry* FolderIndex::find(const QString& name) const
{
    const auto found = m_byLowerName.constFind(name.toLower());
    return found == m_byLowerName.constEnd() ? nullptr : &m_entries[*found];
}

std::vector<const FileEntry*> FolderIndex::withSuffix(const QString& suffix) const
{
    std::vector<const FileEntry*> result;
    for (const FileEntry& entry : m_entries) {
        if (entry.name.size() > suffix.size() && entry.name.endsWith(suffix, Qt::CaseInsensitive))
            result.push_back(&entry);
    }
    return result;
}

QString FolderIndex::pathOf(const FileEntry& entry) const
{
    return joinPath(m_dir, entry.name);
}

QString joinPath(const QString& dir, const QString& name)
{
    if (dir.isEmpty())
        return name;
    QString base = dir;
    while (base.size() > 1 && (base.endsWith(u'/') || base.endsWith(u'\\')))
        base.chop(1);
    return base + u'/' + name;
}

QDateTime modificationTime(const QString& path)
{
    return wholeSeconds(QFileInfo(path).lastModified());
}

qint64 fileLength(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.size();
}

QString findInFolder(const QString& dir, const QString& name)
{
    const QString direct = joinPath(dir, name);
    if (QFileInfo(direct).isFile())
        return direct;
    const FolderIndex index(dir);
    const FileEntry* entry = index.find(name);
    return entry ? index.pathOf(*entry) : QString();
}

bool isSafeFileStem(const QString& name)
{
    if (name.isEmpty() || name == u"." || name == u"..")
        return false;
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
        switch (c.unicode()) {
        case u'/':
        case u'\\':
        case u':':
        case u'*':
        case u'?':
        case u'"':
        case u'<':
        case u'>':
        case u'|':
            return false;
        default:
            break;
        }
    }
    return true;
}

bool writeAtomically(const QString& path, const QByteArray& content, QString* error, int mode)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (mode != 0)
        ::fchmod(file.handle(), static_cast<mode_t>(mode));
    if (file.write(content) != content.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace files
