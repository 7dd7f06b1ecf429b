#pragma once

#include <QString>
#include <vector>

class ConsoleSettings;

// The administrators of the console, kept in setting USER_LI as "name:stored;" for each entry in
// order, where stored is the password's stored form (PasswordHash). At most ten entries.
class AdminList
{
public:
    static constexpr int MaxEntries = 10;

    struct Entry
    {
        QString name;
        QString stored;
    };

    // The entries of a text form: pieces without a ":", with a name that is not allowed or with a
    // stored form that is not ours are left out; at most the first ten are taken.
    static AdminList parse(const QString& text);
    // The list in setting USER_LI.
    static AdminList load(const ConsoleSettings& settings);

    QString toText() const;
    // Stores the list in USER_LI; false when the settings store could not be written.
    bool save(ConsoleSettings& settings) const;

    // A name must not be empty nor hold ":" or ";", which would break the text form.
    static bool isValidName(const QString& name);
    // The refusal of a name that is not allowed, and its title.
    static QString invalidNameText();
    static QString invalidNameTitle();

    const std::vector<Entry>& entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.empty(); }
    // Whether the text it was read from held anything: a list that was there but held no entry is no
    // empty list.
    bool hadText() const { return m_hadText; }

    // Adds an entry with a new stored form of `password`; false when the list is full or the name is
    // not allowed.
    bool add(const QString& name, const QString& password);
    // Adds an entry whose password already has its stored form.
    bool addStored(const QString& name, const QString& stored);
    void setPassword(int index, const QString& password);

    // The first entry whose name is `name` (exact case) and whose password `password` passes; -1.
    int find(const QString& name, const QString& password) const;
    // The first entry whose password `password` passes; -1.
    int findByPassword(const QString& password) const;

private:
    std::vector<Entry> m_entries;
    bool m_hadText = false;
};

// The administrator who logged on through frmLogin; empty until then.
inline QString CurrentUser;
