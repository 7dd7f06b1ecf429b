#pragma once

#include "ImportRows.h"
#include "RunFiles.h"
#include "StoredStamps.h"

#include <cstddef>
#include <vector>

class DatabaseConnection;

// What the readers of one import run share: the run's files in the folder as listed, the layout of
// their rows and the stamps as the run began. Made before the run and const from then on, so that
// reader threads, which only ever get it as const, touch nothing that changes while they read.
class ImportReading
{
public:
    // `files` stand on the entries of `folder`, which outlives the run. `stampsKnown`: a run over the
    // whole folder, which reads every computer's stamps once and reads an unchanged file only as far
    // as its computer name; else every file is read whole.
    ImportReading(DatabaseConnection& db, const files::FolderIndex& folder, std::vector<RunFile> files,
                  bool stampsKnown, ImportTimeFrame timeFrame);

    const files::FolderIndex& folder() const { return m_folder; }
    const std::vector<RunFile>& files() const { return m_files; }
    const RunFile& file(size_t index) const { return m_files[index]; }
    const ImportLayout& layout() const { return m_layout; }
    bool stampsKnown() const { return m_stampsKnown; }
    // The stamps as the run began; empty unless stampsKnown().
    const StoredStamps& knownStamps() const { return m_knownStamps; }
    ImportTimeFrame timeFrame() const { return m_timeFrame; }

    // Reads file `index` of the run into `parsed` and, unless the stamps as the run began say it is
    // unchanged or it changed moments ago, makes its rows. On any thread.
    void read(size_t index, ParsedFile& parsed) const;
    // Makes the rows of a configuration file read whole, keeping the text of an .org that serves both
    // configurations.
    void makeConfigurationRows(const RunFile& file, ParsedFile& parsed) const;

private:
    // Whether the stamps as the run began say that the configuration file at `index` is to be imported.
    bool isChangedAsKnown(const ParsedFile& parsed, size_t index) const;

    const files::FolderIndex& m_folder;
    const std::vector<RunFile> m_files;
    const size_t m_originalCount; // the files of the run's first pass
    const ImportLayout m_layout;
    const bool m_stampsKnown;
    const StoredStamps m_knownStamps;
    const ImportTimeFrame m_timeFrame;
};
