#pragma once

#include "FolderIndex.h"
#include "RegularFile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>
#include <vector>

// Reads one information file (INI layout, Windows-1252, CR LF). The file is read once and indexed
// by section; a section's keys are indexed when it is first asked for. Names are compared as the
// bytes of the file, which is what comparing their Windows-1252 characters comes to.
class cINIReader
{
public:
    // Collectors write files of some kilobytes, rarely a megabyte; anything far larger is no
    // information file and is not read.
    static constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;
    // What loadUpTo() reads first: collectors write the computer name on the file's second line, a
    // line of some tens of bytes.
    static constexpr qint64 kStartBytes = 1024;
    // A reader that goes from file to file keeps the room of its text up to this between them.
    static constexpr qsizetype kKeptRoom = 8192;

    cINIReader();
    ~cINIReader();
    cINIReader(cINIReader&&) noexcept;
    cINIReader& operator=(cINIReader&&) noexcept;

    QString INIFilename() const { return m_filename; }
    // Stores the path and loads the file; a file that cannot be read leaves the reader empty and
    // says why in loadError().
    void setINIFilename(const QString& filename);
    // The same for the file `name` of the folder open as `folder` (files::FolderIndex::fd()).
    void setINIFilename(int folder, const QString& name);
    // The same, except that a file whose entry `key` of `section` stands near its start (the
    // computer name of an information file) is read only that far, and kept open for readRest().
    // Until then, value() gives that entry as the whole file does, and others of `section` as they
    // stand in the start that was read; other sections wait for readRest().
    void loadUpTo(const QString& filename, QByteArrayView section, QByteArrayView key);
    void loadUpTo(int folder, const QString& name, QByteArrayView section, QByteArrayView key);
    // Whether only the start of the file is loaded.
    bool isPartial() const { return m_partial; }
    // Closes the file of a partial load, keeping its start; readRest() then opens it again.
    void closeFile();
    // Loads the rest of a file that is loaded only in part.
    void readRest();
    // Loads text that did not come from a file, or was read from one whose status was `status` (the
    // path stays empty).
    void loadText(const QByteArray& bytes, const files::FileStatus& status = {});
    void CloseINI();
    // Empties the reader, with `error` as the reason its file was not loaded.
    void failLoad(const QString& error);
    // Why the last file could not be loaded (not a regular file, too large, no access); empty when
    // it was loaded.
    const QString& loadError() const { return m_loadError; }
    // When the file loaded was last modified, as it was opened, in seconds since the epoch; 0 when
    // none is loaded.
    qint64 modified() const { return m_status.modifiedSeconds(); }
    // The loaded file's status as it was opened; all zero when none is loaded.
    const files::FileStatus& status() const { return m_status; }
    qsizetype size() const { return m_text.size(); }
    // The bytes loaded, as the file holds them.
    const QByteArray& text() const { return m_text; }

    // The value of `key` in `section`, or `defaultValue`. Section and key names match exactly;
    // a key matches only at the start of its line, and the first occurrence wins.
    QString GetValue(const QString& section, const QString& key, const QString& defaultValue) const;
    // The same lookup on the file's own bytes: the value as it stands in the file, valid until the
    // next load; nothing when the section or key is missing.
    std::optional<QByteArrayView> value(QByteArrayView section, QByteArrayView key) const;

private:
    struct Key
    {
        QByteArrayView name;
        QByteArrayView value;
    };
    struct Section
    {
        QByteArrayView name;
        qsizetype begin = 0; // first byte after the header line
        qsizetype end = 0;   // first byte of the next header line
        bool indexed = false;
        size_t firstKey = 0; // its keys in m_keys, in text::lookupLess order, the first occurrence of each
        size_t endKey = 0;
    };

    // Indexes the sections of m_text up to `end`; with `last`, only up to the end of the first
    // section of that name.
    void indexSections(qsizetype end, QByteArrayView last = {});
    void indexKeys(Section& section) const;
    // Empties the text and its index, keeping their room for the next file unless it is large.
    void clearText();

    QString m_filename;
    int m_folder = files::WorkingFolder; // what m_filename is relative to
    QString m_loadError;
    files::FileStatus m_status;
    QByteArray m_text;
    bool m_partial = false;
    std::optional<files::RegularFile> m_rest; // the file, while only its start is loaded
    qsizetype m_begin = 0;                    // after a byte-order mark
    bool m_crlf = false;                      // a file with CR LF line ends: a bare LF is part of a value
    mutable std::vector<Section> m_sections;  // in text::lookupLess order, the first occurrence of each
    mutable std::vector<Key> m_keys;          // of the sections indexed so far, a range each
    mutable size_t m_lastSection = 0;         // where value() found its section: an index, checked by name
};
