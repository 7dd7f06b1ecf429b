#pragma once

#include <QString>
#include <functional>

struct ToolContext;

// Backup Database and Restore Database: the open database written into a ".zbk" archive, and the
// database of such an archive put in its place (or into a chosen folder when none is open). The
// database file in use is replaced only by a checked, complete copy; whatever fails, the previous
// database is opened again.
class DatabaseBackup
{
public:
    // Puts a file in the place of another without losing the old one on failure (files::replaceWithFile).
    using PlaceFile = std::function<bool(const QString& source, const QString& target, QString* error)>;

    explicit DatabaseBackup(ToolContext& context);

    void backup();  // mnuBackup_Click
    void restore(); // mnuRestore_Click

    // Removes the temporary folders of restores that a kill ended before they could remove them. Only
    // while no other console works on `dataFolder` (start-up, once the single instance is claimed).
    static void removeStaleRestoreFolders(const QString& dataFolder);

    // Tests replace the placing to make it fail.
    void setPlaceFile(PlaceFile place) { m_place = std::move(place); }

private:
    void restoreArchive(const QString& archive, const QString& folder, bool wasOpen);
    void restoreFailed(const QString& text, bool wasOpen);

    ToolContext& m_context;
    PlaceFile m_place;
};
