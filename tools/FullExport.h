#pragma once

#include "ComputerTarget.h"

#include <QByteArray>
#include <QStringList>
#include <QVariantList>
#include <functional>

class DatabaseConnection;
class QIODevice;
struct ToolContext;

// Full Export and Export To Text: everything the inventory holds about one computer or all of them,
// in fifteen titled sections, as comma-separated lines or as columns filled out with blanks.
// Files are Windows-1252 with CR LF.
class FullExport
{
public:
    enum class Form { Csv, Text };

    explicit FullExport(ToolContext& context);

    // The command: asks for the file, writes it for configuration `showConf` and reports.
    void run(Form form, const ComputerChooser& choose, int showConf);

    // Writes the fifteen sections to `out`. A section whose query fails is reported in its own box
    // and its title goes to `failed`; the next section follows. `afterSection` gets 1 to 15.
    // False when `out` could not be written.
    static bool writeSections(DatabaseConnection& db, Form form, const ComputerTarget& target, int showConf,
                              QIODevice& out, QStringList& failed, const std::function<void(int)>& afterSection = {});

    // The section tables of one query, appended to `out`; they throw AppError when the query fails,
    // leaving what was appended before.
    static void ExportQueryCsv(DatabaseConnection& db, const QString& sql, const QVariantList& params, QByteArray& out);
    static void ExportQueryText(DatabaseConnection& db, const QString& sql, const QVariantList& params,
                                QByteArray& out);
    static QByteArray spaces(int HowMany);

private:
    ToolContext& m_context;
};
