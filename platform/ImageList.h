#pragma once

#include <QHash>
#include <QIcon>
#include <QString>
#include <QStringList>

// Pictures shared by the tree and list controls, found by their keys.
class ImageList
{
public:
    // A key already in the list is an error (35602).
    void add(const QString& key, const QIcon& icon);
    // The picture of `key`, or a null icon when there is none.
    QIcon icon(const QString& key) const { return m_icons.value(key); }
    bool contains(const QString& key) const { return m_icons.contains(key); }
    const QStringList& keys() const { return m_keys; }

private:
    QHash<QString, QIcon> m_icons;
    QStringList m_keys;
};
