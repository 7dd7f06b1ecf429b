#include "KeyStore.h"

#include "AppPaths.h"
#include "FileLock.h"
#include "FileNames.h"
#include "FileReplace.h"
#include "RegularFile.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <cstdio>
#include <sys/stat.h>
#include <vector>

namespace {
// Settings take some kilobytes; a store far larger is no store of ours and is never read whole.
constexpr qint64 MaxStoreSize = 1024 * 1024;
} // namespace

// The one tree in memory of a store file, with the changes not yet written.
struct KeyStoreState
{
    struct Stamp
    {
        bool exists = false;
        mode_t mode = 0;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        timespec modified{};
        bool operator==(const Stamp& o) const
        {
            return exists == o.exists && mode == o.mode && device == o.device && inode == o.inode && size == o.size &&
                   modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
        }
    };

    QString path;
    QJsonObject root;
    Stamp stamp;
    bool loaded = false;
    QString readError;
    QString setAsideNote;
    std::vector<std::function<bool(QJsonObject&)>> pending;
    int batchDepth = 0;
    bool batchFailed = false; // a change of the open batch was refused

    Stamp currentStamp() const
    {
        Stamp now;
        struct stat info
        {
        };
        // The name itself: a link is no store, whatever it points to.
        if (::lstat(files::encodeName(path).constData(), &info) == 0) {
            now.exists = true;
            now.mode = info.st_mode;
            now.device = info.st_dev;
            now.inode = info.st_ino;
            now.size = info.st_size;
            now.modified = info.st_mtim;
        }
        return now;
    }

    // Reads the file again when it is new to us or another process changed it; changes not yet
    // written are applied again on top of what was read.
    void refresh()
    {
        const Stamp now = currentStamp();
        if (loaded && now == stamp)
            return;
        load(now);
        for (const auto& change : pending)
            change(root);
    }

    void load(const Stamp& now)
    {
        loaded = true;
        stamp = now;
        root = QJsonObject();
        readError.clear();
        if (!now.exists)
            return;
        QByteArray content;
        QString why;
        if (files::readRegularFile(path, MaxStoreSize, content, &why)) {
            QJsonParseError error;
            const QJsonDocument document = QJsonDocument::fromJson(content, &error);
            if (error.error == QJsonParseError::NoError && document.isObject()) {
                root = document.object();
                return;
            }
            why = QStringLiteral("damaged: %1")
                      .arg(document.isNull() ? error.errorString() : QStringLiteral("not a key store"));
        } else {
            // A link, a FIFO or a device in the store's place, or a store far too large, goes aside like
            // a damaged one; a store that is there but cannot be read (no access, a folder) stays.
            const mode_t type = now.mode & S_IFMT;
            const bool setsAside =
                type == S_IFLNK || (type != S_IFREG && type != S_IFDIR) || (type == S_IFREG && now.size > MaxStoreSize);
            if (!setsAside) {
                readError = why;
                return;
            }
        }
        setAside(why);
    }

    // Keeps the file for inspection under another name, never overwritten: the next write starts a
    // fresh store. One that cannot be moved is left alone and never written over.
    void setAside(const QString& why)
    {
        const QString aside = path + QStringLiteral(".corrupt-") +
                              QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss-zzz"));
        if (std::rename(files::encodeName(path).constData(), files::encodeName(aside).constData()) != 0) {
            readError = why;
            return;
        }
        setAsideNote = QStringLiteral("The settings file '%1' was set aside as '%2': %3. The console starts with its "
                                      "default settings.")
                           .arg(files::shownName(path), files::shownName(QFileInfo(aside).fileName()), why);
        stamp = currentStamp();
    }

    bool flush()
    {
        if (pending.empty())
            return readError.isEmpty();
        // A folder made here is private; one that already exists (it may be shared) keeps its rights.
        files::makeFolder(QFileInfo(path).absolutePath());
        FileLock lock(path + QStringLiteral(".lock"));
        lock.tryLock(5000); // without the lock the write still merges with what it read
        refresh();
        bool written = false;
        if (readError.isEmpty())
            written = files::writeAtomically(path, QJsonDocument(root).toJson(QJsonDocument::Indented), nullptr, 0600);
        pending.clear();
        if (written)
            stamp = currentStamp();
        else
            loaded = false; // what is on disk holds; read it again
        return written;
    }

    static std::shared_ptr<KeyStoreState> forPath(const QString& path)
    {
        static QHash<QString, std::weak_ptr<KeyStoreState>> states;
        const QString key = QFileInfo(path).absoluteFilePath();
        std::shared_ptr<KeyStoreState> state = states.value(key).lock();
        if (!state) {
            state = std::make_shared<KeyStoreState>();
            state->path = path;
            states.insert(key, state);
        }
        return state;
    }
};

namespace {

const QString subKeysField = QStringLiteral("keys");
const QString valuesField = QStringLiteral("values");

QString userStorePath()
{
    return files::joinPath(paths::configFolder(), QStringLiteral("keystore.json"));
}

QStringList splitPath(const QString& path)
{
    return path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

// The stored spelling of `name` among the members of `object`, or an empty text.
QString storedName(const QJsonObject& object, const QString& name)
{
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.key();
    }
    return QString();
}

// Walks to the key of `names`; false when a level is missing.
bool findKey(QJsonObject key, const QStringList& names, QJsonObject& found)
{
    for (const QString& name : names) {
        const QJsonObject children = key.value(subKeysField).toObject();
        const QString stored = storedName(children, name);
        if (stored.isEmpty())
            return false;
        key = children.value(stored).toObject();
    }
    found = key;
    return true;
}

// Applies `change` to the key of `names` inside `key`, creating missing levels when `create`.
template <typename Change>
bool changeKey(QJsonObject& key, const QStringList& names, qsizetype level, bool create, Change change)
{
    if (level == names.size())
        return change(key);
    QJsonObject children = key.value(subKeysField).toObject();
    QString stored = storedName(children, names[level]);
    if (stored.isEmpty()) {
        if (!create)
            return false;
        stored = names[level];
    }
    QJsonObject child = children.value(stored).toObject();
    if (!changeKey(child, names, level + 1, create, change))
        return false;
    children.insert(stored, child);
    key.insert(subKeysField, children);
    return true;
}

QJsonObject toJson(const KeyStore::Value& value)
{
    QJsonObject json{{QStringLiteral("type"), value.type}};
    if (value.type == 1 || value.type == 2)
        json.insert(QStringLiteral("text"), value.text);
    else if (value.type == 7)
        json.insert(QStringLiteral("list"), QJsonArray::fromStringList(value.list));
    else
        json.insert(QStringLiteral("bytes"), QString::fromLatin1(value.bytes.toBase64()));
    return json;
}

KeyStore::Value fromJson(const QJsonObject& json)
{
    KeyStore::Value value;
    value.type = json.value(QStringLiteral("type")).toInt(1);
    value.text = json.value(QStringLiteral("text")).toString();
    for (const QJsonValue& entry : json.value(QStringLiteral("list")).toArray())
        value.list << entry.toString();
    value.bytes = QByteArray::fromBase64(json.value(QStringLiteral("bytes")).toString().toLatin1());
    return value;
}

} // namespace

KeyStore::Batch::Batch() : m_state(KeyStoreState::forPath(userStorePath()))
{
    ++m_state->batchDepth;
}

KeyStore::Batch::~Batch()
{
    commit();
}

bool KeyStore::Batch::commit()
{
    KeyStoreState& state = *m_state;
    if (!m_open)
        return state.readError.isEmpty();
    m_open = false;
    if (--state.batchDepth > 0)
        return !state.batchFailed;
    if (state.batchFailed) {
        // All or nothing: the changes that were taken are dropped, and what is on disk holds.
        state.batchFailed = false;
        state.pending.clear();
        state.loaded = false;
        return false;
    }
    return state.flush();
}

KeyStore::KeyStore() : KeyStore(userStorePath()) {}

KeyStore::KeyStore(const QString& filePath) : m_state(KeyStoreState::forPath(filePath)) {}

const QString& KeyStore::filePath() const
{
    return m_state->path;
}

QString KeyStore::readError() const
{
    m_state->refresh();
    return m_state->readError;
}

QString KeyStore::setAsideNote() const
{
    m_state->refresh();
    return m_state->setAsideNote;
}

const QJsonObject& KeyStore::root() const
{
    m_state->refresh();
    return m_state->root;
}

bool KeyStore::change(const Change& change)
{
    KeyStoreState& state = *m_state;
    state.refresh();
    if (!state.readError.isEmpty() || !change(state.root)) {
        if (state.batchDepth > 0)
            state.batchFailed = true;
        return false;
    }
    state.pending.push_back(change);
    return state.batchDepth > 0 || state.flush();
}

bool KeyStore::keyExists(const QString& path) const
{
    QJsonObject key;
    return findKey(root(), splitPath(path), key);
}

bool KeyStore::createKey(const QString& path)
{
    const QStringList names = splitPath(path);
    return change([names](QJsonObject& root) {
        changeKey(root, names, 0, true, [](QJsonObject&) { return true; });
        return true;
    });
}

bool KeyStore::deleteKey(const QString& path)
{
    QStringList names = splitPath(path);
    if (names.isEmpty())
        return false;
    const QString last = names.takeLast();
    return change([names, last](QJsonObject& root) {
        return changeKey(root, names, 0, false, [&last](QJsonObject& parent) {
            QJsonObject children = parent.value(subKeysField).toObject();
            const QString stored = storedName(children, last);
            if (stored.isEmpty() || !children.value(stored).toObject().value(subKeysField).toObject().isEmpty())
                return false;
            children.remove(stored);
            parent.insert(subKeysField, children);
            return true;
        });
    });
}

QStringList KeyStore::valueNames(const QString& path) const
{
    QJsonObject key;
    return findKey(root(), splitPath(path), key) ? key.value(valuesField).toObject().keys() : QStringList();
}

std::optional<KeyStore::Value> KeyStore::value(const QString& path, const QString& name) const
{
    QJsonObject key;
    if (!findKey(root(), splitPath(path), key))
        return std::nullopt;
    const QJsonObject values = key.value(valuesField).toObject();
    const QString stored = storedName(values, name);
    if (stored.isEmpty())
        return std::nullopt;
    return fromJson(values.value(stored).toObject());
}

bool KeyStore::setValue(const QString& path, const QString& name, const Value& value)
{
    const QStringList names = splitPath(path);
    const QJsonObject json = toJson(value);
    return change([names, name, json](QJsonObject& root) {
        changeKey(root, names, 0, true, [&](QJsonObject& key) {
            QJsonObject values = key.value(valuesField).toObject();
            const QString stored = storedName(values, name);
            values.insert(stored.isEmpty() ? name : stored, json);
            key.insert(valuesField, values);
            return true;
        });
        return true;
    });
}

bool KeyStore::deleteValue(const QString& path, const QString& name)
{
    const QStringList names = splitPath(path);
    return change([names, name](QJsonObject& root) {
        return changeKey(root, names, 0, false, [&name](QJsonObject& key) {
            QJsonObject values = key.value(valuesField).toObject();
            const QString stored = storedName(values, name);
            if (stored.isEmpty())
                return false;
            values.remove(stored);
            key.insert(valuesField, values);
            return true;
        });
    });
}
