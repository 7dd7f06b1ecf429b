/*
 * Holds icons under unique keys and keeps the keys in order of addition.
 */
#include "ImageList.h"

#include "ControlErrors.h"

void ImageList::add(const QString& key, const QIcon& icon)
{
    if (m_icons.contains(key))
        throw controls::duplicateKey();
    m_icons.insert(key, icon);
    m_keys << key;
}
