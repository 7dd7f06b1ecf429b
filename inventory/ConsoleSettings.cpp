/*
 * Reads, holds and writes every console setting through one table indexed by Setting. A stored
 * text goes through parsed, which converts it by the entry's kind and checks its range; a text
 * that fails falls back to the entry's default, which passes through the same parse. The values in
 * force sit in m_values as QVariants. save writes its texts in one KeyStore batch and updates
 * m_values only after the commit succeeds, hold changes m_values alone, and storedText reads the
 * store afresh.
 */
#include "ConsoleSettings.h"

#include "KeyStore.h"
#include "Settings.h"
#include "Text.h"

#include <optional>

namespace {

using Kind = ConsoleSettings::Kind;

// Every value of section "Settings". The keys are those of the stores already written.
constexpr std::array<ConsoleSettings::Entry, ConsoleSettings::Count> entries{{
    {Setting::USER_LI, "USER_LI", Kind::Text, 0, 0, 0},
    {Setting::ImportDir, "ImportDir", Kind::Text, 0, 0, 0},
    {Setting::BackupDir, "BackupDir", Kind::Text, 0, 0, 0},
    {Setting::Database, "Database", Kind::Text, 0, 0, 0},
    {Setting::ImportTime, "ImportTime", Kind::Int16, 0, 0, 3},
    {Setting::ImportTimeNum, "ImportTimeNum", Kind::Int16, 0, 0, INT16_MAX},
    {Setting::MainLeft, "MainLeft", Kind::Single, 1000, -1000000, 1000000},
    {Setting::MainTop, "MainTop", Kind::Single, 1000, -1000000, 1000000},
    {Setting::MainWidth, "MainWidth", Kind::Single, 6500, 1, 1000000},
    {Setting::MainHeight, "MainHeight", Kind::Single, 6500, 1, 1000000},
    {Setting::ShowConf, "ShowConf", Kind::Int16, 0, 0, 1},
    {Setting::ViewProg, "ViewProg", Kind::Truth, 1, 0, 1},
    {Setting::ViewStatus, "ViewStatus", Kind::Truth, 1, 0, 1},
    {Setting::ViewTool, "ViewTool", Kind::Truth, 1, 0, 1},
    {Setting::ViewLineUp, "ViewLineUp", Kind::Truth, 1, 0, 1},
    {Setting::ViewMode, "ViewMode", Kind::Leading, 3, 0, 3},
    {Setting::APPPATH, "APPPATH", Kind::Text, 0, 0, 0},
}};

// entry() indexes entries by the enum value directly, so a row out of place fails the build here
// instead of returning another setting's entry.
constexpr bool inTableOrder()
{
    for (size_t i = 0; i < entries.size(); ++i) {
        if (size_t(entries[i].setting) != i)
            return false;
    }
    return true;
}
static_assert(inTableOrder(), "an entry stands at the place of its setting");

// The value a stored text reads as, when it converts and lies within the entry's range.
std::optional<QVariant> parsed(const ConsoleSettings::Entry& entry, const QString& stored)
{
    // Compares in double so both float and int16 values fit without narrowing; Text and Truth are
    // not range checked. Example: ImportTime is limited to 0..3, so a stored "5" yields nullopt
    // and reads as the default 0.
    auto inRange = [&entry](double value) { return value >= entry.min && value <= entry.max; };
    switch (entry.kind) {
    case Kind::Text:
        return stored;
    case Kind::Single: {
        float value = 0;
        return settings::toSingle(stored, value) && inRange(value) ? std::optional<QVariant>(value) : std::nullopt;
    }
    case Kind::Int16: {
        int16_t value = 0;
        return settings::toInt16Strict(stored, value) && inRange(value) ? std::optional<QVariant>(value) : std::nullopt;
    }
    case Kind::Leading: {
        int16_t value = 0;
        // Only the number the text begins with is converted, so trailing characters are ignored,
        // but that number must still lie in range, 0..3 for ViewMode.
        return text::toInt16(text::leadingNumber(stored), value) && inRange(value) ? std::optional<QVariant>(value)
                                                                                   : std::nullopt;
    }
    case Kind::Truth: {
        bool value = false;
        return settings::toTruth(stored, value) ? std::optional<QVariant>(value) : std::nullopt;
    }
    }
    // Reached only for a Kind value outside the enumerators.
    return std::nullopt;
}

// The text a value is stored as: numbers in decimal, truth values as "1" or "0".
QString toText(const ConsoleSettings::Entry& entry, const QVariant& value)
{
    switch (entry.kind) {
    case Kind::Text:
        return value.toString();
    case Kind::Single:
        return QString::number(value.toDouble());
    case Kind::Int16:
    case Kind::Leading:
        return QString::number(value.toInt());
    case Kind::Truth:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    }
    return {};
}

// What a missing value reads as.
QString defaultText(const ConsoleSettings::Entry& entry)
{
    // Numbers default to their decimal text so the default goes through the same parse as a stored
    // text; a Text entry's default is empty.
    return entry.kind == Kind::Text ? QString() : QString::number(entry.defaultValue);
}

// A stored text that does not convert, or lies outside the range, reads as the default.
QVariant fromText(const ConsoleSettings::Entry& entry, const QString& stored)
{
    // Every entry's default must convert and lie within its own range, because the fallback
    // optional is dereferenced without a check.
    return parsed(entry, stored).value_or(*parsed(entry, defaultText(entry)));
}

// The text a value is stored as; one that a load would not read back stores the default, so what is
// stored and what is in force agree.
QString textToStore(const ConsoleSettings::Entry& entry, const QVariant& value)
{
    const QString text = toText(entry, value);
    // Round trip: a MainWidth of 0 becomes "0", which fails the 1..1000000 range, so "6500" is
    // stored instead.
    return parsed(entry, text) ? text : defaultText(entry);
}

QVariant read(const ConsoleSettings::Entry& entry)
{
    // Passing the default text means a missing key reads exactly like a stored default.
    return fromText(entry, GetSetting(QLatin1String(entry.key), defaultText(entry)));
}

} // namespace

const std::array<ConsoleSettings::Entry, ConsoleSettings::Count>& ConsoleSettings::table()
{
    return entries;
}

const ConsoleSettings::Entry& ConsoleSettings::entry(Setting setting)
{
    return entries[size_t(setting)];
}

QString ConsoleSettings::key(Setting setting)
{
    return QLatin1String(entry(setting).key);
}

ConsoleSettings::ConsoleSettings()
{
    // Going through fromText gives m_values the same QVariant types a load would produce.
    for (const Entry& entry : entries)
        m_values[size_t(entry.setting)] = fromText(entry, defaultText(entry));
}

void ConsoleSettings::load()
{
    for (const Entry& entry : entries)
        m_values[size_t(entry.setting)] = read(entry);
}

QString ConsoleSettings::text(Setting setting) const
{
    return m_values[size_t(setting)].toString();
}

float ConsoleSettings::single(Setting setting) const
{
    return m_values[size_t(setting)].toFloat();
}

int16_t ConsoleSettings::int16(Setting setting) const
{
    return int16_t(m_values[size_t(setting)].toInt());
}

bool ConsoleSettings::truth(Setting setting) const
{
    return m_values[size_t(setting)].toBool();
}

bool ConsoleSettings::save(const std::vector<Change>& changes)
{
    std::vector<QString> texts;
    {
        // The texts are kept so the values put in force afterwards are exactly those written;
        // m_values is touched only after the commit succeeds.
        KeyStore::Batch batch;
        for (const Change& change : changes) {
            texts.push_back(textToStore(entry(change.setting), change.value));
            SaveSetting(key(change.setting), texts.back()); // a refused one fails the batch
        }
        if (!batch.commit())
            return false;
    }
    // changes and texts pair up by index; a setting that appears twice ends with its later value.
    for (size_t i = 0; i < changes.size(); ++i)
        m_values[size_t(changes[i].setting)] = fromText(entry(changes[i].setting), texts[i]);
    return true;
}

bool ConsoleSettings::save(Setting setting, const QVariant& value)
{
    return save({{setting, value}});
}

void ConsoleSettings::hold(Setting setting, const QVariant& value)
{
    // Uses the same store-then-read path as save, so a held value matches what saving it would put
    // in force.
    m_values[size_t(setting)] = fromText(entry(setting), textToStore(entry(setting), value));
}

QString ConsoleSettings::storedText(Setting setting) const
{
    // QVariant turns a truth value into "true" or "false" here, not the "1" or "0" that is stored.
    return read(entry(setting)).toString();
}
