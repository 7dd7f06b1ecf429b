// The information-file reader and the record functions on text from outside. Section and key
// names come from the input itself so lookups hit, and a plain model of the format checks the
// values the reader finds.
#include "DeviceDate.h"
#include "DeviceEntry.h"
#include "FuzzSupport.h"
#include "ImportRows.h"
#include "StoredStamps.h"
#include "Text.h"
#include "cINIReader.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>

namespace {

constexpr qsizetype kMaxNames = 24; // keeps one input well under a millisecond

struct Model
{
    QMap<QByteArray, QMap<QByteArray, QByteArray>> sections;
    QList<QByteArray> sectionNames;
    QList<QByteArray> keyNames;
};

// A UTF-8 byte-order mark at the start is dropped; lines end at CR LF when the text holds one, else
// at LF; "[name]" opens a section, a repeated one is skipped with its lines; "key=value" with a key
// of at least one byte, the first one wins.
QList<QByteArray> modelLines(QByteArray text)
{
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    if (!text.contains("\r\n"))
        return text.split('\n');
    QList<QByteArray> lines;
    qsizetype start = 0;
    for (qsizetype end = text.indexOf("\r\n"); end >= 0; end = text.indexOf("\r\n", start)) {
        lines << text.mid(start, end - start);
        start = end + 2;
    }
    lines << text.mid(start);
    return lines;
}

Model readModel(const QByteArray& text)
{
    Model model;
    QMap<QByteArray, QByteArray>* current = nullptr;
    for (const QByteArray& line : modelLines(text)) {
        if (line.size() >= 2 && line.startsWith('[') && line.endsWith(']')) {
            const QByteArray name = line.mid(1, line.size() - 2);
            if (model.sections.contains(name)) {
                current = nullptr;
            } else {
                current = &model.sections[name];
                if (model.sectionNames.size() < kMaxNames)
                    model.sectionNames << name;
            }
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (equals <= 0)
            continue;
        const QByteArray key = line.left(equals);
        if (model.keyNames.size() < kMaxNames && !model.keyNames.contains(key))
            model.keyNames << key;
        if (current && !current->contains(key))
            current->insert(key, line.mid(equals + 1));
    }
    return model;
}

void exerciseRecord(const QString& record)
{
    // Fields in order, each the text between its "|" and the one before.
    qsizetype fieldEnd = 0;
    forEachField(record, kMaxNames, [&](qsizetype start, qsizetype length) {
        FUZZ_CHECK(start == fieldEnd && record.at(start + length) == u'|');
        fieldEnd = start + length + 1;
    });

    // Keys as a device entry names them: the text before "=" in each piece.
    const QByteArray recordBytes = text::toCp1252(record);
    const DeviceEntry entry(recordBytes);
    const QList<QByteArray> pieces = recordBytes.split('|');
    for (qsizetype i = 0; i < pieces.size() && i < kMaxNames; ++i) {
        const QByteArray key = pieces[i].split(';').first().split('=').first();
        for (const char terminator : {'|', ';'}) {
            const QByteArrayView value = entry.value(key, terminator);
            FUZZ_CHECK(value.isEmpty() || recordBytes.contains(value));
        }
    }

    // Bindings ascending, each named by a key the entry holds.
    for (size_t i = 0; i < entry.bindings().size(); ++i) {
        const int binding = entry.bindings()[i];
        FUZZ_CHECK(binding >= 0 && binding <= 32767 && (i == 0 || entry.bindings()[i - 1] < binding));
        FUZZ_CHECK(record.contains(QStringLiteral("PR%1=").arg(binding)));
    }

    const QString date = deviceDate(record);
    FUZZ_CHECK(date.isEmpty() || (date.size() == 8 && QDate::fromString(date, QStringLiteral("yyyyMMdd")).isValid()));

    text::leadingInt16Capped(record);
    // A stored stamp is text from a database file; it may hold anything.
    const QDateTime fileTime(QDate(2026, 12, 14), QTime(10, 30));
    isChangedSince(stampSeconds(record, record),
                   QDateTime(fileTime.date(), fileTime.time(), Qt::UTC).toSecsSinceEpoch(), ImportTimeFrame{1, 5});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzUi ui;
    Ui::install(&ui);

    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    cINIReader reader;
    reader.loadText(bytes);
    const Model model = readModel(bytes);

    const QString missing = QStringLiteral("\x01missing");
    for (const QByteArray& section : model.sectionNames) {
        const auto found = model.sections.constFind(section);
        for (const QByteArray& key : model.keyNames) {
            const QString value = reader.GetValue(text::fromCp1252(section), text::fromCp1252(key), missing);
            const auto expected = found->constFind(key);
            FUZZ_CHECK(value == (expected == found->constEnd() ? missing : text::fromCp1252(*expected)));
            if (value != missing)
                exerciseRecord(value);
        }
    }
    return 0;
}
