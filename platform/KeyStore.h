#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

// The per-user key store: a tree of keys holding named, typed values, kept in one file of the config
// folder. Key and value names compare without regard to case and keep the case they were created with.
//
// Every KeyStore of one file shares one tree in memory: the file is read once (and again only when
// another process has changed it) and written atomically with mode 0600 after each change, or once
// at the end of a Batch. A write merges with what another process wrote meanwhile, so two consoles
// never lose each other's settings. The file is read as a regular file of at most 1 MB: a damaged
// store, a link, a FIFO or a device in its place, or one far too large, is set aside under a new name,
// and the store starts afresh. A file that exists but cannot be read (no access, a folder) is never
// written over: the store then runs on its defaults and every change fails.
class KeyStore
{
public:
    struct Value
    {
        int type = 1;     // 1 text, 2 expandable text, 3 binary, 4 32-bit number, 7 list of texts
        QString text;     // types 1 and 2
        QStringList list; // type 7
        QByteArray bytes; // every other type, and type 4 as 4 bytes, low byte first
    };

    // Holds back the writes of the user's store until the last Batch ends, then writes once: every
    // change of the batch, or none when one of them was refused or the write failed.
    class Batch
    {
    public:
        Batch();
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        // Ends the batch early; false when a change was refused or the write failed.
        bool commit();

    private:
        std::shared_ptr<struct KeyStoreState> m_state;
        bool m_open = true;
    };

    // The store of the current user in the config folder.
    KeyStore();
    explicit KeyStore(const QString& filePath);

    const QString& filePath() const;
    // Why the file could not be read, or an empty text while it can.
    QString readError() const;
    // What was set aside, where to and why, in a sentence for the user; empty when nothing was.
    QString setAsideNote() const;

    // Paths are key names joined by "\"; the empty path is the root.
    bool keyExists(const QString& path) const;
    bool createKey(const QString& path);
    // Deletes a key without sub keys (with its values); false when missing or it has sub keys.
    bool deleteKey(const QString& path);
    QStringList valueNames(const QString& path) const;
    std::optional<Value> value(const QString& path, const QString& name) const;
    // Creates the key path when missing.
    bool setValue(const QString& path, const QString& name, const Value& value);
    bool deleteValue(const QString& path, const QString& name);

private:
    using Change = std::function<bool(QJsonObject& root)>;
    bool change(const Change& change);
    const QJsonObject& root() const;

    std::shared_ptr<KeyStoreState> m_state;
};
