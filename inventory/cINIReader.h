#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// Reads one information file (INI layout, Windows-1252, CR LF). The file is read once and indexed
// by section; a section's keys are indexed when it is first asked for.
class cINIReader
{
public:
    QString INIFilename() const { return m_filename; }
    // Stores the path and loads the file; a file that cannot be read leaves the reader empty.
    void setINIFilename(const QString& filename);
    // Loads text that did not come from a file (the path stays empty).
    void loadText(const QByteArray& bytes);
    void CloseINI();

    // The value of `key` in `section`, or `defaultValue`. Section and key names match exactly;
    // a key matches only at the start of its line, and the first occurrence wins.
    QString GetValue(const QString& section, const QString& key, const QString& defaultValue) const;

private:
    struct Section
    {
        qsizetype begin = 0; // first byte after the header line
        qsizetype end = 0;   // first byte of the next header line
        bool indexed = false;
        QHash<QString, QByteArrayView> keys; // names are ASCII in practice; held decoded for lookups
    };

    void indexSections();
    void indexKeys(Section& section) const;

    QString m_filename;
    QByteArray m_text;
    mutable QHash<QString, Section> m_sections;
};
