#pragma once

#include <QByteArray>
#include <QRandomGenerator>
#include <QString>

// Writes realistic information files (.org, .inf, .pnf) as the collectors do: Windows-1252, CR LF.
class InfoFileGenerator
{
public:
    struct Shape
    {
        int programs;
        int devices;
        int drives;
    };
    static constexpr Shape kTypical{100, 40, 4};

    explicit InfoFileGenerator(quint32 seed, Shape shape = kTypical);

    // The content of one configuration file for `computer`; `revision` 0 is the original.
    QByteArray configurationFile(const QString& computer, int revision);
    QByteArray personalFile(const QString& computer);

    // Writes the files of `count` computers named PC00001... into `dir`. Returns false on a write error.
    bool writeFolder(const QString& dir, int count);

private:
    int pick(int bound) { return int(m_random.bounded(bound)); }
    bool write(const QString& dir, const QString& name, const QByteArray& content);

    QRandomGenerator m_random;
    Shape m_shape;
};
