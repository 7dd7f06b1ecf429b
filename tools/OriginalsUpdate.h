#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;
struct ToolContext;

// Update Original Configurations: every computer's current configuration file (".INF") becomes its
// original (".ORG") after an optional ZIP of the old originals, and the import reads them all again.
class OriginalsUpdate
{
public:
    // quickImport: the Quick Import command; viewOptions: the Options dialog.
    OriginalsUpdate(ToolContext& context, std::function<void()> quickImport, std::function<void()> viewOptions);

    void commit(); // mnuCommit_Click

    // Archives the "*.ORG" files of `folder` into a ZIP file chosen in a save dialog owned by `owner`.
    // `archiveName` receives the chosen name: empty with false when none was chosen.
    bool BackupOrgFiles(const QString& folder, QWidget* owner, QString& archiveName);

    // Copies each ".INF" of `folder` over its ".ORG" (upper-case name), replacing every letter-case
    // variant; a link is replaced, and only a regular ".INF" is read. Returns a line per ".ORG" that
    // could not be replaced, naming the file that failed (".INF" or ".ORG") and why.
    static QStringList rewriteOriginals(const QString& folder);

private:
    ToolContext& m_context;
    std::function<void()> m_quickImport;
    std::function<void()> m_viewOptions;
};
