#pragma once

#include "Files.h"

#include <QString>
#include <cstddef>
#include <optional>
#include <vector>

// A file of an import run, in import order: the originals, the current files, the personal files.
struct RunFile
{
    QString name;     // in the folder listed, where it is opened
    int confId = 0;   // 2 for a personal file
    double share = 0; // of its pass's files started once it starts
    QString computer; // personal files: the base name of the computer's .org file
    // A computer without an .inf: its .org serves both configurations, read once. The original's
    // entry keeps its text for the current's, which names the original's place in the run.
    bool servesCurrent = false;
    std::optional<size_t> original;
};

// The files of a run in `folder`: every computer's .org as its original configuration, then its
// current file (the .inf, or the .org again), then the .pnf files; or only those of `computerName`
// when it is not empty.
std::vector<RunFile> listRunFiles(const files::FolderIndex& folder, const QString& computerName);
