#pragma once

#include <QString>
#include <QVariant>
#include <array>
#include <cstdint>
#include <vector>

// Every setting the console keeps, by the name of its value in the store; APPPATH stays the last.
enum class Setting {
    USER_LI,
    ImportDir,
    BackupDir,
    Database,
    ImportTime,
    ImportTimeNum,
    MainLeft,
    MainTop,
    MainWidth,
    MainHeight,
    ShowConf,
    ViewProg,
    ViewStatus,
    ViewTool,
    ViewLineUp,
    ViewMode,
    APPPATH,
};

// The console's settings: one table of their keys, kinds, defaults and ranges, and the values in
// force, read from and saved to section "Settings" of the per-user key store. Code names an entry of
// the table; no key is written anywhere else.
class ConsoleSettings
{
public:
    // How a stored text reads.
    enum class Kind {
        Text,    // as stored
        Single,  // a single-precision number
        Int16,   // a 16-bit whole number, halves rounded to the even neighbour
        Leading, // the number the text begins with (0 when none), as a 16-bit whole number
        Truth,   // "True", "False" or a number, any number but 0 being true
    };

    struct Entry
    {
        Setting setting;
        const char* key; // as stored files know it
        Kind kind;
        int defaultValue; // of a number, or of a truth value as 1 or 0; a text's default is empty
        int min, max;     // a stored number outside reads as the default
    };

    static constexpr size_t Count = size_t(Setting::APPPATH) + 1;
    static const std::array<Entry, Count>& table();
    static const Entry& entry(Setting setting);
    static QString key(Setting setting);

    // Every setting at its default until `load`.
    ConsoleSettings();

    // Reads every setting from the store. A stored text that does not convert, or lies outside its
    // entry's range, reads as the entry's default, so one bad value never stops a load.
    void load();

    // The values in force.
    QString text(Setting setting) const;
    float single(Setting setting) const;
    int16_t int16(Setting setting) const;
    bool truth(Setting setting) const;

    struct Change
    {
        Setting setting;
        QVariant value;
    };
    // Stores the values in one write and puts them in force as the store now reads them back: all of
    // them, or when the store cannot be written none, and then nothing changes in force either. A value
    // outside its entry's range is stored and held as the default, as a load would read it.
    bool save(const std::vector<Change>& changes);
    bool save(Setting setting, const QVariant& value);
    // Puts a value in force without storing it.
    void hold(Setting setting, const QVariant& value);
    // What the store holds now, read by the entry's rule, whatever is in force.
    QString storedText(Setting setting) const;

private:
    std::array<QVariant, Count> m_values;
};
