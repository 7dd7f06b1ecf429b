/*
 * Forwards each ListTable question to the list control; rowsUtf8 hands the model the control's
 * current column count.
 */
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

void ListViewTable::rowsUtf8(const int* rows, int count, QByteArrayView* cells) const
{
    m_list.model()->rowsUtf8(rows, count, m_list.columnCount(), cells);
}
