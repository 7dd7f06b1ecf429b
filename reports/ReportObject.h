#pragma once

#include "ReportDefinition.h"
#include "ReportRows.h"

#include <QColor>
#include <QHash>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class ReportObject;

// One row of a report or subreport as the record filter and the format hook read it.
class ReportRecord
{
public:
    ReportRecord(const ReportObject& report, qsizetype row) : m_report(report), m_row(row) {}

    // A field of the definition (bound by name, else position), or a further query column by name.
    QString text(const QString& field) const;
    bool isNull(const QString& field) const;
    qsizetype row() const { return m_row; }

private:
    const ReportObject& m_report;
    qsizetype m_row;
};

// Text colour and weight of one cell of a detail line.
struct CellStyle
{
    QColor color = Qt::black;
    bool bold = false;
};
// The styles the format hook gave the fields of one line; a field left out keeps the default.
using LineFormat = QHash<QString, CellStyle>;
using FormatHook = std::function<void(const ReportRecord&, LineFormat&)>;
using RecordFilter = std::function<bool(const ReportRecord&)>;

// A report: its definition and the rows bound to it, with its subreports, record filter, line format
// hook and the printer chosen for it.
class ReportObject
{
public:
    explicit ReportObject(std::shared_ptr<const ReportDefinition> definition);

    const ReportDefinition& definition() const { return *m_definition; }
    const std::shared_ptr<const ReportDefinition>& sharedDefinition() const { return m_definition; }
    // The detail columns: the definition's, or every query column when it names none.
    const std::vector<ReportColumn>& columns() const;

    // The rows of the report (the set-data-source operation).
    void setData(ReportRows rows);
    const ReportRows& rows() const { return m_rows; }
    // The subreports of the detail band, by name.
    std::vector<QString> subreportNames() const;
    ReportObject& subreport(const QString& name);
    const ReportObject* findSubreport(const QString& name) const;

    // Only the rows the filter accepts are printed (the selection formula).
    void setRecordFilter(RecordFilter filter) { m_filter = std::move(filter); }
    const RecordFilter& recordFilter() const { return m_filter; }
    // Called before each detail line; each line starts from the default style.
    void setFormatHook(FormatHook hook) { m_hook = std::move(hook); }
    const FormatHook& formatHook() const { return m_hook; }

    // The column that feeds a field or further query column; -1 when none does.
    int columnOf(const QString& field) const;
    QString text(qsizetype row, const QString& field) const;
    QString text(qsizetype row, int column) const { return column < 0 ? QString() : m_rows.text(row, column); }

    // The printer later printing uses; empty names keep the current printer.
    void SelectPrinter(const QString& driverName, const QString& printerName, const QString& portName);
    const QString& printerName() const { return m_printerName; }

private:
    std::shared_ptr<const ReportDefinition> m_definition;
    ReportRows m_rows;
    std::vector<int> m_binding;
    std::vector<ReportColumn> m_queryColumns;
    QHash<QString, int> m_columnCache;
    std::map<QString, std::unique_ptr<ReportObject>> m_subreports;
    RecordFilter m_filter;
    FormatHook m_hook;
    QString m_driverName, m_printerName, m_portName;
};
