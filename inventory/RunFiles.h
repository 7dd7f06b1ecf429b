#pragma once

#include "Configuration.h"
#include "FolderIndex.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

// A file of an import run, in import order: the originals, the current files, the personal files.
// It stands on the entries of the folder's listing, which outlives the run's files: a run of
// thousands of files copies no name.
struct RunFile
{
    static constexpr std::uint32_t NoOriginal = UINT32_MAX;

    const files::FileEntry* entry = nullptr; // in the folder listed, where it is opened
    // Personal files: the computer's .org, whose base name is the computer's.
    const files::FileEntry* computerOrg = nullptr;
    double share = 0; // of its pass's files started once it starts
    // A computer without an .inf: its .org serves both configurations, read once. The original's
    // entry keeps its text for the current's, which names the original's place in the run.
    std::uint32_t original = NoOriginal;
    Configuration configuration = Configuration::Original;
    bool servesCurrent = false;

    const QString& name() const { return entry->name; }
    bool hasOriginal() const { return original != NoOriginal; }
    // Personal files: the computer's name, as the listing spells its .org.
    QString computer() const { return computerOrg->name.chopped(4); }
};

// The files of a run in `folder`: every computer's .org as its original configuration, then its
// current file (the .inf, or the .org again), then the .pnf files; or only those of `computerName`
// when it is not empty.
std::vector<RunFile> listRunFiles(const files::FolderIndex& folder, const QString& computerName);
