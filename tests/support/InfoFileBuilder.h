#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Builds an information file as the collectors write it: sections of key lines, CR LF, Windows-1252.
class InfoFileBuilder
{
public:
    InfoFileBuilder& section(const QString& name);
    InfoFileBuilder& key(const QString& name, const QString& value);
    // A record: each field followed by "|".
    InfoFileBuilder& record(const QString& name, const QStringList& fields);
    InfoFileBuilder& line(const QString& raw);
    QByteArray bytes() const;

    // A complete computer as a collector describes it (display, system board, network adapter with
    // two bound protocols, an event-log entry).
    static InfoFileBuilder completeComputer(const QString& computer);
    static InfoFileBuilder personal(const QStringList& values);

private:
    QStringList m_lines;
};
