#include "KeyStore.h"

#include "AppPaths.h"
#include "Files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

const QString subKeysField = QStringLiteral("keys");
const QString valuesField = QStringLiteral("values");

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

KeyStore::KeyStore() : m_path(files::joinPath(paths::configFolder(), QStringLiteral("keystore.json"))) {}

KeyStore::KeyStore(const QString& filePath) : m_path(filePath) {}

QJsonObject KeyStore::load() const
{
    QFile file(m_path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return QJsonObject();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    file.close();
    if (error.error == QJsonParseError::NoError && document.isObject())
        return document.object();
    // A damaged store is kept for inspection, never overwritten: the next save starts a fresh one.
    const QString aside = m_path + QStringLiteral(".corrupt-") +
                          QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss-zzz"));
    QFile::rename(m_path, aside);
    return QJsonObject();
}

bool KeyStore::save(const QJsonObject& root) const
{
    // A folder made here is private; one that already exists (it may be shared) keeps its rights.
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!QFileInfo::exists(folder) && QDir().mkpath(folder))
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return files::writeAtomically(m_path, QJsonDocument(root).toJson(QJsonDocument::Indented), nullptr, 0600);
}

bool KeyStore::keyExists(const QString& path) const
{
    QJsonObject key;
    return findKey(load(), splitPath(path), key);
}

bool KeyStore::createKey(const QString& path)
{
    QJsonObject root = load();
    changeKey(root, splitPath(path), 0, true, [](QJsonObject&) { return true; });
    return save(root);
}

bool KeyStore::deleteKey(const QString& path)
{
    QStringList names = splitPath(path);
    if (names.isEmpty())
        return false;
    const QString last = names.takeLast();
    QJsonObject root = load();
    const bool deleted = changeKey(root, names, 0, false, [&last](QJsonObject& parent) {
        QJsonObject children = parent.value(subKeysField).toObject();
        const QString stored = storedName(children, last);
        if (stored.isEmpty() || !children.value(stored).toObject().value(subKeysField).toObject().isEmpty())
            return false;
        children.remove(stored);
        parent.insert(subKeysField, children);
        return true;
    });
    return deleted && save(root);
}

QStringList KeyStore::subKeys(const QString& path) const
{
    QJsonObject key;
    return findKey(load(), splitPath(path), key) ? key.value(subKeysField).toObject().keys() : QStringList();
}

QStringList KeyStore::valueNames(const QString& path) const
{
    QJsonObject key;
    return findKey(load(), splitPath(path), key) ? key.value(valuesField).toObject().keys() : QStringList();
}

std::optional<KeyStore::Value> KeyStore::value(const QString& path, const QString& name) const
{
    QJsonObject key;
    if (!findKey(load(), splitPath(path), key))
        return std::nullopt;
    const QJsonObject values = key.value(valuesField).toObject();
    const QString stored = storedName(values, name);
    if (stored.isEmpty())
        return std::nullopt;
    return fromJson(values.value(stored).toObject());
}

bool KeyStore::setValue(const QString& path, const QString& name, const Value& value)
{
    QJsonObject root = load();
    changeKey(root, splitPath(path), 0, true, [&](QJsonObject& key) {
        QJsonObject values = key.value(valuesField).toObject();
        const QString stored = storedName(values, name);
        values.insert(stored.isEmpty() ? name : stored, toJson(value));
        key.insert(valuesField, values);
        return true;
    });
    return save(root);
}

bool KeyStore::deleteValue(const QString& path, const QString& name)
{
    QJsonObject root = load();
    const bool deleted = changeKey(root, splitPath(path), 0, false, [&name](QJsonObject& key) {
        QJsonObject values = key.value(valuesField).toObject();
        const QString stored = storedName(values, name);
        if (stored.isEmpty())
            return false;
        values.remove(stored);
        key.insert(valuesField, values);
        return true;
    });
    return deleted && save(root);
}
