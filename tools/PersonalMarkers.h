#pragma once

#include "ComputerTarget.h"

#include <QStringList>
#include <functional>

namespace files {
class FolderIndex;
}
struct ToolContext;

// Mark and UnMark to Retrieve Personal Info: an empty "<computer>.pnf" in the import folder asks
// that computer's collector for its user's details; unmarking deletes the file.
class PersonalMarkers
{
public:
    // viewOptions: the Options dialog, offered when no import folder is set.
    PersonalMarkers(ToolContext& context, std::function<void()> viewOptions);

    // Index 0 marks, any other unmarks.
    void mnuPopPersonal_Click(int Index, const ComputerChooser& choose);

    // Marks (or unmarks) one computer: every letter-case variant of its ".pnf" goes, and marking
    // leaves one empty "<name>.pnf", never written through a link. False when that failed or the
    // name cannot be a file name.
    static bool setMarker(const files::FolderIndex& folder, const QString& computerName, bool mark);

private:
    ToolContext& m_context;
    std::function<void()> m_viewOptions;
};
