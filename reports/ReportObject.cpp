/*
 * Binds a report definition's fields to the columns of the rows it is given and answers field
 * lookups for records. setData must come before lookups: it rebuilds the binding, a cache from
 * comparable field name to column, and the fallback query columns. Subreports are built once, when
 * the report is made, each as its own ReportObject from its definition.
 */
#include "ReportObject.h"

#include "FieldBinding.h"

QString ReportRecord::text(const QString& field) const
{
    return m_report.text(m_row, field);
}

bool ReportRecord::isNull(const QString& field) const
{
    // A field that no column feeds counts as null.
    const int column = m_report.columnOf(field);
    return column < 0 || m_report.rows().isNull(m_row, column);
}

ReportObject::ReportObject(std::shared_ptr<const ReportDefinition> definition) : m_definition(std::move(definition))
{
    for (const ReportSubreport& sub : m_definition->subreports)
        m_subreports[sub.name] = std::make_unique<ReportObject>(sub.definition);
}

void ReportObject::setData(ReportRows rows)
{
    m_rows = std::move(rows);
    m_binding = bindFields(m_definition->fields, m_rows.columns());
    m_columnCache.clear();
    m_queryColumns.clear();
    // Query columns stand in only when the definition names no columns and no chart field; a chart
    // report without columns gets no detail columns.
    if (m_definition->columns.empty() && m_definition->chartField.isEmpty()) {
        for (const QString& name : m_rows.columns())
            m_queryColumns.push_back({name, name, 1});
    }
    // The binding holds one column per definition field, in field order.
    for (size_t i = 0; i < m_binding.size(); ++i)
        m_columnCache.insert(comparableColumnName(m_definition->fields[i].name), m_binding[i]);
}

const std::vector<ReportColumn>& ReportObject::columns() const
{
    return m_definition->columns.empty() ? m_queryColumns : m_definition->columns;
}

std::vector<QString> ReportObject::subreportNames() const
{
    std::vector<QString> names;
    for (const ReportSubreport& sub : m_definition->subreports)
        names.push_back(sub.name);
    return names;
}

ReportObject& ReportObject::subreport(const QString& name)
{
    // An unknown name throws std::out_of_range; findSubreport returns null instead.
    return *m_subreports.at(name);
}

const ReportObject* ReportObject::findSubreport(const QString& name) const
{
    const auto found = m_subreports.find(name);
    return found == m_subreports.end() ? nullptr : found->second.get();
}

int ReportObject::columnOf(const QString& field) const
{
    const QString key = comparableColumnName(field);
    const auto found = m_columnCache.constFind(key);
    if (found != m_columnCache.constEnd())
        return found.value();
    // A name the cache lacks is looked up among the rows' own columns, so further query columns
    // are found too.
    return m_rows.columnIndex(field);
}

QString ReportObject::text(qsizetype row, const QString& field) const
{
    return text(row, columnOf(field));
}

void ReportObject::SelectPrinter(const QString& driverName, const QString& printerName, const QString& portName)
{
    m_driverName = driverName;
    m_printerName = printerName;
    m_portName = portName;
}
