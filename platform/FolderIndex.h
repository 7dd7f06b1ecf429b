#pragma once

#include "HashSlots.h"

#include <QString>
#include <QStringList>
#include <dirent.h>
#include <vector>

namespace files {

struct FileEntry
{
    QString name;               // as it stands in the folder (decodeName of its bytes)
    qint64 modified = -1;       // seconds since the epoch, read only where spellings differ; else -1
    QStringList otherSpellings; // older files whose names differ from `name` only in case
};

// One listing of a folder's files (everything but folders, so that a FIFO or device among them can be
// named when it is refused), sorted without regard to case, then by bytes. Names that
// differ only in case stand for one file: the most recently modified one is kept, and the others
// are its other spellings. Every command that reads, replaces or removes files of the import folder
// lists it with this.
class FolderIndex
{
public:
    // A file is looked up only where the folder does not tell its type, or where names differ only in
    // case: whoever reads a file takes its time and size from the file it opened, so the folder's
    // thousands of files are not looked up twice.
    explicit FolderIndex(const QString& dir);
    ~FolderIndex();
    FolderIndex(const FolderIndex&) = delete;
    FolderIndex& operator=(const FolderIndex&) = delete;

    const QString& dir() const { return m_dir; }
    // The folder as it was listed, open while the index lives; -1 when it was not listed. Its files
    // are opened relative to it (RegularFile), so that they are those of the folder listed.
    int fd() const { return m_fd; }
    // Whether the folder was listed; a missing folder is not, and neither is one that cannot be read.
    bool exists() const { return m_exists; }
    // Why a folder that is there could not be listed (not a folder, no access, I/O error); empty
    // when it was listed or is missing.
    const QString& listError() const { return m_listError; }
    const std::vector<FileEntry>& entries() const { return m_entries; }
    // The entry whose name equals `name` without regard to case, or nullptr.
    const FileEntry* find(const QString& name) const;
    // Entries whose name ends with `suffix` (such as ".org") without regard to case.
    std::vector<const FileEntry*> withSuffix(const QString& suffix) const;
    // Every name of the folder that equals `name` without regard to case (Linux may hold "PC1.org"
    // beside "PC1.ORG"), sorted.
    QStringList variants(const QString& name) const;
    // Every name of the folder, in every spelling, that matches a Windows wildcard such as "*.ORG", sorted.
    QStringList matching(const QString& pattern) const;
    QString pathOf(const FileEntry& entry) const;
    QString pathOf(const QString& name) const;

private:
    struct ListedName;
    // The steps of the listing: the folder's entries as listed (false, with m_listError, when it
    // cannot be read to its end), put in the listing's order, then one entry for each name whatever
    // its letter case.
    bool readEntries(DIR* handle, std::vector<ListedName>& listed);
    void putInListingOrder(const std::vector<ListedName>& listed);
    void keepOneSpellingEach();
    // Whether `name` in the folder is listed (anything but a folder, a link by its target), with the
    // time it was last modified.
    bool isListed(const char* name, qint64& modified) const;
    void closeFolder();

    QString m_dir;
    int m_fd = -1;
    bool m_exists = false;
    QString m_listError;
    std::vector<FileEntry> m_entries;
    HashSlots m_byLowerName; // the entries by their names in lower case
};

// The existing path of `name` in `dir` matched without regard to case, or an empty text. Whatever
// stands there counts (a link, a FIFO), so that reading it can say why it was passed over.
QString findInFolder(const QString& dir, const QString& name);

} // namespace files
