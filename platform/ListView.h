#pragma once

#include "ListViewModel.h"

#include <QWidget>
#include <vector>

class ImageList;
class QListView;
class QStackedWidget;
class QTreeView;

// The list control: items with keys, texts, sub-items and image keys over ListViewModel, shown in
// one of four modes. Rows are 0-based; sub-item 1 is the second column. Several rows can be selected;
// labels cannot be edited.
class ListView : public QWidget
{
    Q_OBJECT

public:
    enum Mode { Icon = 0, SmallIcon = 1, List = 2, Report = 3 };

    explicit ListView(QWidget* parent = nullptr);

    void setImageList(const ImageList* images);

    void addColumn(const QString& text, int widthTwips = 1440);
    int columnCount() const { return static_cast<int>(m_model->headers().size()); }
    QString columnText(int column) const;
    int columnWidth(int column) const; // twips
    void setColumnWidth(int column, int widthTwips);
    void clearColumns();

    // A key already in the list is an error (35602); an empty key is no key.
    int addItem(const QString& key, const QString& text, const QString& imageKey = QString());
    void setSubItem(int row, int index, const QString& text);
    QString subItem(int row, int index) const { return m_model->text(row, index); }
    QString text(int row) const { return m_model->text(row, 0); }
    QString key(int row) const { return m_model->key(row); }
    QString imageKey(int row) const { return m_model->imageKey(row); }
    int findKey(const QString& key) const { return m_model->findKey(key); }
    int count() const { return m_model->count(); }
    void clearItems();
    // Wrap many addItem calls in these so the views refresh once.
    void beginFill() { m_model->beginFill(); }
    void endFill();

    bool isSelected(int row) const;
    void setSelected(int row, bool selected);
    std::vector<int> selectedRows() const;
    bool hasSelectedRows() const;

    void setViewMode(int mode);
    int viewMode() const { return m_mode; }
    // Icons line up by themselves (true) or stay where they are put.
    void setAutoArrange(bool on);
    bool autoArrange() const { return m_autoArrange; }

    // Sorts by the texts of `column` and keeps the list sorted: every later fill (endFill) sorts
    // its rows the same way.
    void sortByColumn(int column, Qt::SortOrder order);
    bool isSorted() const { return m_sorted; }
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    int firstVisibleRow() const;
    // The row under `pos` (pixels from this control's top left) in the shown mode, or -1; `onHeader`
    // tells whether `pos` lies on the column headers of the report mode.
    int rowAt(const QPoint& pos, bool* onHeader = nullptr) const;
    // The focused item ("the selected item" of the commands), or -1.
    int currentRow() const;
    void setToolTipText(const QString& text);

    ListViewModel* model() const { return m_model; }
    QTreeView* reportView() const { return m_report; }
    QListView* iconView() const { return m_icons; }

signals:
    void itemClicked(int row);
    void itemDoubleClicked(int row);
    void columnClicked(int column);
    void contextMenuRequested(const QPoint& globalPos);
    // Mouse moves (any buttons) and presses over the rows or the headers; `pos` in pixels from this
    // control's top left.
    void mouseMoved(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, const QPoint& pos);
    void mousePressed(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint& pos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyWidths();

    ListViewModel* m_model;
    QStackedWidget* m_stack;
    QTreeView* m_report;
    QListView* m_icons;
    int m_mode = Report;
    bool m_autoArrange = true;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    bool m_sorted = false;
};
