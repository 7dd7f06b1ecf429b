#pragma once

#include "ListExport.h"

class ListView;

// A list control as copy and export read it: its headers, and each row's texts straight from the
// list's text store.
class ListViewTable : public ListTable
{
public:
    explicit ListViewTable(const ListView& list) : m_list(list) {}
    int columnCount() const override;
    QString header(int column) const override;
    int rowCount() const override;
    void rowsUtf8(const int* rows, int count, QByteArrayView* cells) const override;

private:
    const ListView& m_list;
};
