#pragma once

#include "ComputerTarget.h"

#include <QStringList>

namespace files {
class FolderIndex;
}
struct ToolContext;

// Delete and Remove Completely: computers leave the inventory (their rows of Net), and with Remove
// Completely also their information files (".ORG", ".INF", ".PNF") leave the import folder.
class ComputerRemoval
{
public:
    explicit ComputerRemoval(ToolContext& context);

    void mnuFileDelete_Click(const ComputerChooser& choose);
    void mnuFileRemoveComp_Click(const ComputerChooser& choose);

private:
    void deleteRows(const QString& computerName);
    // Deletes every letter-case variant of the computer's three files. A name that cannot be a file
    // name touches nothing and is noted in `skipped`.
    void removeFiles(const files::FolderIndex& folder, const QString& computerName, QStringList& skipped);
    void finish(const QStringList& skipped);

    ToolContext& m_context;
};
