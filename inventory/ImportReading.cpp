#include "ImportReading.h"

#include "Database.h"
#include "FileNames.h"

#include <QCryptographicHash>
#include <algorithm>

namespace {
StoredStamps stampsOf(DatabaseConnection& db, bool known)
{
    StoredStamps stamps;
    if (known)
        stamps.load(db);
    return stamps;
}
} // namespace

ImportReading::ImportReading(DatabaseConnection& db, const files::FolderIndex& folder, std::vector<RunFile> files,
                             bool stampsKnown, ImportTimeFrame timeFrame)
    : m_folder(folder), m_files(std::move(files)),
      m_originalCount(
          size_t(std::count_if(m_files.begin(), m_files.end(),
                               [](const RunFile& file) { return file.configuration == Configuration::Original; }))),
      m_layout(db), m_stampsKnown(stampsKnown), m_knownStamps(stampsOf(db, stampsKnown)), m_timeFrame(timeFrame)
{
}

void ImportReading::read(size_t index, ParsedFile& parsed) const
{
    const RunFile& file = m_files[index];
    if (file.configuration == Configuration::Personal) {
        parsed.computer = file.computer();
        parsed.computerUtf8 = parsed.computer.toUtf8();
        parsed.reader.setINIFilename(m_folder.fd(), file.name());
        parsed.takeFileTime();
        if (parsed.reader.loadError().isEmpty() && parsed.reader.size() > 0 && parsed.restsAt == 0)
            parsed.makePersonalRows();
        return;
    }
    // An unchanged file is read only as far as its computer name; with no stamps held, none is unchanged.
    if (m_stampsKnown && !m_knownStamps.isEmpty())
        parsed.reader.loadUpTo(m_folder.fd(), file.name(), "NET", "INFO0");
    else
        parsed.reader.setINIFilename(m_folder.fd(), file.name());
    parsed.takeFileTime();
    parsed.takeComputerName();
    const bool readable = parsed.reader.loadError().isEmpty() && files::isSafeFileStem(parsed.computer);
    parsed.unchangedAsKnown = readable && m_stampsKnown && !isChangedAsKnown(parsed, index);
    if (!readable || parsed.unchangedAsKnown || parsed.restsAt != 0) {
        // Closed here rather than by the writer; opened again in the rare case that it needs the rest.
        parsed.reader.closeFile();
        return;
    }
    parsed.reader.readRest();
    if (parsed.reader.loadError().isEmpty())
        makeConfigurationRows(file, parsed);
}

void ImportReading::makeConfigurationRows(const RunFile& file, ParsedFile& parsed) const
{
    if (file.servesCurrent) {
        parsed.keptText = qCompress(parsed.reader.text(), 1);
        // It may be kept until the run ends: without the room for the whole text that qCompress made.
        parsed.keptText.squeeze();
        parsed.keptDigest = QCryptographicHash::hash(parsed.reader.text(), QCryptographicHash::Sha256);
    }
    parsed.makeConfigurationRows(m_layout, file.configuration);
}

bool ImportReading::isChangedAsKnown(const ParsedFile& parsed, size_t index) const
{
    // A computer's files are each at the computer's place in their pass, and its row mostly at that
    // place among the stamps: a first import wrote them in this order.
    const size_t place = index < m_originalCount ? index : index - m_originalCount;
    return m_knownStamps.isChanged(parsed.computerUtf8, m_files[index].configuration, parsed.wallClock, m_timeFrame,
                                   place);
}
