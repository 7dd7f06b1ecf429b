#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

// The per-user key store: a tree of keys holding named, typed values, kept in one file of the config
// folder. Key and value names compare without regard to case and keep the case they were created with.
// Nothing is cached: every call reads the file, every change rewrites it atomically with mode 0600.
class KeyStore
{
public:
    struct Value
    {
        int type = 1;         // 1 text, 2 expandable text, 3 binary, 4 32-bit number, 7 list of texts
        QString text;         // types 1 and 2
        QStringList list;     // type 7
        QByteArray bytes;     // every other type, and type 4 as 4 bytes, low byte first
    };

    // The store of the current user in the config folder.
    KeyStore();
    explicit KeyStore(const QString& filePath);

    const QString& filePath() const { return m_path; }

    // Paths are key names joined by "\"; the empty path is the root.
    bool keyExists(const QString& path) const;
    bool createKey(const QString& path);
    // Deletes a key without sub keys (with its values); false when missing or it has sub keys.
    bool deleteKey(const QString& path);
    QStringList subKeys(const QString& path) const;
    QStringList valueNames(const QString& path) const;
    std::optional<Value> value(const QString& path, const QString& name) const;
    // Creates the key path when missing.
    bool setValue(const QString& path, const QString& name, const Value& value);
    bool deleteValue(const QString& path, const QString& name);

private:
    QJsonObject load() const;
    bool save(const QJsonObject& root) const;

    QString m_path;
};
