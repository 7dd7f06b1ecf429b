#pragma once

#include "WindowRepainter.h"
#include "Zip.h"

struct ToolContext;

// The time an archive is written or read: the commands that would touch the database are disabled,
// the progress bar follows the work and the window repaints, but no input gets in, so no command or
// window can run or close in between. Ending it sets the menus for the database then open.
class ArchiveWork
{
public:
    explicit ArchiveWork(ToolContext& context);
    ~ArchiveWork();
    ArchiveWork(const ArchiveWork&) = delete;
    ArchiveWork& operator=(const ArchiveWork&) = delete;

    // The callback for ZipFiles and RunUnzip.
    const ZipProgress& progress() const { return m_progress; }

private:
    void advance(double done);

    ToolContext& m_context;
    ZipProgress m_progress;
    WindowRepainter m_repainter;
    int m_shown = -1;
};
