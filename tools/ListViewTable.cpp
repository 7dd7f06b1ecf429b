#include "ListViewTable.h"

#include "ListView.h"

int ListViewTable::columnCount() const
{
    return m_list.columnCount();
}

QString ListViewTable::header(int column) const
{
    return m_list.columnText(column);
}

int ListViewTable::rowCount() const
{
    return m_list.count();
}

void ListViewTable::rowUtf8(int row, QByteArrayView* cells) const
{
    m_list.model()->rowUtf8(row, m_list.columnCount(), cells);
}
