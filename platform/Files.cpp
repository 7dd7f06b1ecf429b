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

// ---- Replacing files of the import folder and matching its names -------------------------------

namespace files {

bool matchesWildcard(const QString& name, const QString& pattern)
{
    // Greedy match with one backtrack point for the last "*": linear enough for file names.
    qsizetype n = 0, p = 0, starP = -1, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == u'*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == u'?' || pattern[p].toCaseFolded() == name[n].toCaseFolded())) {
            ++p;
            ++n;
        } else if (starP >= 0) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

QStringList caseVariants(const QString& dir, const QString& name)
{
    QStringList result;
    const QStringList names =
        QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& entry : names) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            result << entry;
    }
    return result;
}

bool replaceWithCopy(const QString& source, const QString& target, QString* error, int mode)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error)
            *error = in.errorString();
        return false;
    }
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        if (error)
            *error = out.errorString();
        return false;
    }
    if (mode != 0)
        ::fchmod(out.handle(), static_cast<mode_t>(mode));
    // Streamed in pieces: a database may be larger than is sensible to hold in memory.
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 got = in.read(buffer.data(), buffer.size());
        if (got < 0) {
            if (error)
                *error = in.errorString();
            return false; // the temporary file goes with `out`
        }
        if (got == 0)
            break;
        if (out.write(buffer.constData(), got) != got) {
            if (error)
                *error = out.errorString();
            return false; // the temporary file goes with `out`
        }
    }
    if (!out.commit()) {
        if (error)
            *error = out.errorString();
        return false;
    }
    return true;
}

bool replaceCaseVariantsWithCopy(const QString& source, const QString& dir, const QString& name, QString* error)
{
    if (!replaceWithCopy(source, joinPath(dir, name), error))
        return false;
    for (const QString& variant : caseVariants(dir, name)) {
        if (variant == name)
            continue;
        if (!QFile::remove(joinPath(dir, variant))) {
            if (error)
                *error = QStringLiteral("%1 could not be removed").arg(variant);
            return false;
        }
    }
    return true;
}

} // namespace files
