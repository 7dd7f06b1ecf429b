/*
 * Builds the component comparison report. One query pairs each computer's configuration 0 value
 * with its configuration 1 value for five components. rows() runs it, withStatus appends a Status
 * column computed by status(), and formatLine colours each line after that status. differs() is a
 * looser text test behind the mismatch filter and computersToFix, so a row whose status is empty
 * or Insignificant can still count as differing.
 */
#include "ComparisonReport.h"

#include <QColor>
#include <cmath>

namespace ComparisonReport {
namespace {

const QString kStatus = QStringLiteral("Status");

// RAM in kilobytes wobbles by shared video memory; a disk total by a few clusters.
double tolerance(const QString& type, double org)
{
    if (type == QLatin1String("RAM Size"))
        return 1024;
    if (type == QLatin1String("Hard Disk Size"))
        return std::abs(org) / 100;
    return 0;
}

} // namespace

QString query()
{
    // Each branch takes configuration 0 rows as Org and fetches the same computer's configuration
    // 1 value through a correlated subquery as Cur, so a computer absent from configuration 1 gets
    // a NULL Cur; the disk branch sums fixed drives on both sides.
    return QStringLiteral(
        "SELECT Drives.COMPUTERNAME, 'CD Rom' AS Type, Drives.CDRom AS Org, (SELECT CDRom FROM Drives as DRV1 WHERE "
        "DRV1.COMPUTERNAME=Drives.COMPUTERNAME AND ConfID=1) AS Cur From Drives Where (((Drives.ConfID) = 0)) "
        "Union "
        "SELECT PC.COMPUTERNAME, 'CPU' AS Type, PC.[CPU DLL Description] AS Org, (SELECT [CPU DLL Description] FROM "
        "PC as PC_1 WHERE PC_1.COMPUTERNAME = PC.COMPUTERNAME AND PC_1.ConfID=1) AS Cur From PC Where "
        "(((PC.ConfID) = 0)) "
        "Union "
        "SELECT Drives.COMPUTERNAME, 'Removable Drive' AS Type, Drives.Removable AS Org, (SELECT Removable FROM "
        "Drives as DRV1 WHERE DRV1.COMPUTERNAME=Drives.COMPUTERNAME AND ConfID=1) AS Cur From Drives Where "
        "(((Drives.ConfID) = 0)) "
        "Union "
        "SELECT PC.COMPUTERNAME, 'RAM Size' AS Type, PC.RAM AS Org, (SELECT [RAM] FROM PC as PC_1 WHERE "
        "PC_1.COMPUTERNAME = PC.COMPUTERNAME AND PC_1.ConfID=1) AS Cur From PC Where (((PC.ConfID) = 0)) "
        "UNION "
        "SELECT DrivesData.COMPUTERNAME, 'Hard Disk Size' AS Type, Sum(DrivesData.[Drive Size]) AS Org, "
        "(SELECT Sum(DD1.[Drive Size]) FROM DrivesData AS DD1 WHERE DD1.COMPUTERNAME = DrivesData.COMPUTERNAME "
        "AND DD1.ConfID = 1 AND DD1.[Drive Description] = 'Fixed drive') AS Cur "
        "FROM DrivesData WHERE DrivesData.ConfID = 0 AND DrivesData.[Drive Description] = 'Fixed drive' "
        "GROUP BY DrivesData.COMPUTERNAME");
}

std::shared_ptr<const ReportDefinition> definition()
{
    // Built once on first call and shared by every caller; Status is absent from the table's
    // fields because withStatus computes it.
    static const std::shared_ptr<const ReportDefinition> definition = [] {
        using T = ReportField::Type;
        auto d = std::make_shared<ReportDefinition>();
        d->name = QStringLiteral("CRPCompare");
        d->table = QStringLiteral("Comparison");
        d->fields = {{QStringLiteral("COMPUTERNAME"), T::Text, 50},
                     {QStringLiteral("Type"), T::Text, 20},
                     {QStringLiteral("Org"), T::Text, 100},
                     {QStringLiteral("Cur"), T::Text, 100}};
        d->title = QStringLiteral("Component Comparison Report");
        d->columns = {{QStringLiteral("Type"), QStringLiteral("Component"), 2},
                      {QStringLiteral("Org"), QStringLiteral("Original"), 4},
                      {QStringLiteral("Cur"), QStringLiteral("Current"), 4},
                      {kStatus, QStringLiteral("Status"), 2}};
        d->groupField = QStringLiteral("COMPUTERNAME");
        return std::shared_ptr<const ReportDefinition>(std::move(d));
    }();
    return definition;
}

QString status(const QString& type, const QString& org, bool orgNull, const QString& cur, bool curNull)
{
    // A missing side never gets a status, and equal texts need no number parsing.
    if (orgNull || curNull || org == cur)
        return QString();
    bool orgNumber = false, curNumber = false;
    const double o = org.toDouble(&orgNumber);
    const double c = cur.toDouble(&curNumber);
    // CPU descriptions are compared only as text, so any difference there is Changed, as is any
    // pair where either side does not read as a number.
    if (type == QLatin1String("CPU") || !orgNumber || !curNumber)
        return QStringLiteral("Changed");
    // Texts that differ but read as one number, such as 1024 and 1024.0, are no difference.
    if (o == c)
        return QString();
    // RAM 4194304 against 4195000 differs by 696, within 1024, so it is Insignificant; against
    // 8388608 it is Upgraded; a smaller value beyond the tolerance is Changed.
    if (std::abs(c - o) <= tolerance(type, o))
        return QStringLiteral("Insignificant");
    return c > o ? QStringLiteral("Upgraded") : QStringLiteral("Changed");
}

ReportRows withStatus(const ReportRows& rows)
{
    const int type = rows.columnIndex(QStringLiteral("Type"));
    const int org = rows.columnIndex(QStringLiteral("Org"));
    const int cur = rows.columnIndex(QStringLiteral("Cur"));
    return rows.withColumn(kStatus, [&](qsizetype row) {
        return status(rows.text(row, type), rows.text(row, org), rows.isNull(row, org), rows.text(row, cur),
                      rows.isNull(row, cur));
    });
}

ReportRows rows(DatabaseConnection& db)
{
    return withStatus(ReportRows::fromQuery(db, query()));
}

bool differs(const ReportRecord& record)
{
    const QString org = QStringLiteral("Org"), cur = QStringLiteral("Cur");
    // Compares texts only, unlike status(), so numbers that read equal or fall within tolerance
    // still differ here.
    return !record.isNull(org) && !record.isNull(cur) && record.text(org) != record.text(cur);
}

RecordFilter mismatchFilter()
{
    return [](const ReportRecord& record) { return differs(record); };
}

void formatLine(const ReportRecord& record, LineFormat& format)
{
    const QString status = record.text(kStatus);
    CellStyle style;
    // An unknown status returns below before the format is touched.
    if (status.isEmpty() || status == QLatin1String("Insignificant"))
        style = {QColor(0, 0, 0), false};
    else if (status == QLatin1String("Changed"))
        style = {QColor(255, 0, 0), true};
    else if (status == QLatin1String("Upgraded"))
        style = {QColor(0, 128, 0), true}; // 32768
    else
        return;
    // The status cell takes the colour without bold; the three value fields take both.
    format[kStatus] = {style.color, false};
    for (const char* field : {"Type", "Org", "Cur"})
        format[QString::fromLatin1(field)] = style;
}

QStringList computersToFix(const ReportObject& report)
{
    QStringList names;
    const QString computer = QStringLiteral("COMPUTERNAME");
    for (qsizetype row = 0; row < report.rows().rowCount(); ++row) {
        const ReportRecord record(report, row);
        // Goes by differs(), so a computer whose only differences are Insignificant is still
        // listed.
        if (!differs(record))
            continue;
        const QString name = record.text(computer);
        // Once per computer, also when its rows do not follow each other.
        if (!names.contains(name))
            names << name;
    }
    return names;
}

} // namespace ComparisonReport
