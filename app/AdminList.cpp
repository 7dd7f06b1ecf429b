/*
 * Reads, edits and writes the administrator list held as one settings text. parse splits the text
 * on ';', then splits each piece at its first ':' into a name and a stored password form, and
 * keeps only valid entries. toText writes them back in order. load and save tie the text to
 * USER_LI. The lookups check passwords through PasswordHash against each entry in turn.
 */
#include "AdminList.h"

#include "ConsoleSettings.h"
#include "PasswordHash.h"

#include <QStringList>

AdminList AdminList::parse(const QString& text)
{
    AdminList list;
    // This is taken from the raw text before any piece is dropped, so a text whose pieces were all
    // refused still counts as having been there.
    list.m_hadText = !text.isEmpty();
    const QStringList pieces = text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString& piece : pieces) {
        // Only kept entries count toward the limit. For example, "a:x;b;c:y" with x and y valid
        // stored forms keeps a and c, because b has no colon.
        if (list.m_entries.size() == MaxEntries)
            break;
        const qsizetype colon = piece.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        // Names may not hold ':', so the first colon ends the name and all the rest is the stored
        // form.
        Entry entry{piece.left(colon), piece.mid(colon + 1)};
        if (isValidName(entry.name) && PasswordHash::isStoredForm(entry.stored))
            list.m_entries.push_back(entry);
    }
    return list;
}

AdminList AdminList::load(const ConsoleSettings& settings)
{
    return parse(settings.text(Setting::USER_LI));
}

QString AdminList::toText() const
{
    QString text;
    for (const Entry& entry : m_entries)
        text += entry.name + QLatin1Char(':') + entry.stored + QLatin1Char(';');
    return text;
}

bool AdminList::save(ConsoleSettings& settings) const
{
    return settings.save(Setting::USER_LI, toText());
}

bool AdminList::isValidName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char(':')) && !name.contains(QLatin1Char(';'));
}

QString AdminList::invalidNameText()
{
    return QStringLiteral("A logon name can not be empty or contain \":\" or \";\".");
}

QString AdminList::invalidNameTitle()
{
    return QStringLiteral("Invalid Logon Name");
}

bool AdminList::add(const QString& name, const QString& password)
{
    if (m_entries.size() >= MaxEntries || !isValidName(name))
        return false;
    m_entries.push_back({name, PasswordHash::make(password)});
    return true;
}

bool AdminList::addStored(const QString& name, const QString& stored)
{
    if (m_entries.size() >= MaxEntries || !isValidName(name))
        return false;
    m_entries.push_back({name, stored});
    return true;
}

void AdminList::setPassword(int index, const QString& password)
{
    // at() throws std::out_of_range for an index outside the list.
    m_entries.at(static_cast<size_t>(index)).stored = PasswordHash::make(password);
}

int AdminList::find(const QString& name, const QString& password) const
{
    for (size_t i = 0; i < m_entries.size(); ++i) {
        // The name is compared first, so the costly hash runs only for matching names. With
        // duplicate names, the first entry whose password passes wins.
        if (m_entries[i].name == name && PasswordHash::verify(password, m_entries[i].stored))
            return static_cast<int>(i);
    }
    return -1;
}

int AdminList::findByPassword(const QString& password) const
{
    for (size_t i = 0; i < m_entries.size(); ++i) {
        // Each entry's key is derived in turn until one passes, so a miss costs one derivation per
        // entry.
        if (PasswordHash::verify(password, m_entries[i].stored))
            return static_cast<int>(i);
    }
    return -1;
}
