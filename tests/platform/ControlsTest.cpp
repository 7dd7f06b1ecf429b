#include "AppError.h"
#include "ImageList.h"
#include "ListView.h"
#include "Twips.h"
#include "TreeView.h"

#include <QListView>
#include <QStackedWidget>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

int errorNumberOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const AppError& error) {
        return error.number();
    }
    return 0;
}

TEST(ListView, KeysAreUniqueAndItemsKeepTheirTextsAndSubItems)
{
    ListView list;
    list.addColumn(QStringLiteral("User Name"), 3000);
    list.addColumn(QStringLiteral("Logon Date"), 1000);
    const int row = list.addItem(QStringLiteral("PC1?MAIN"), QStringLiteral("PC1"), QStringLiteral("PC_1"));
    list.setSubItem(row, 1, QStringLiteral("2024-01-02"));
    list.addItem(QString(), QStringLiteral("no key"));
    list.addItem(QString(), QStringLiteral("no key either"));

    EXPECT_EQ(errorNumberOf([&] { list.addItem(QStringLiteral("PC1?MAIN"), QStringLiteral("again")); }), 35602);
    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(list.findKey(QStringLiteral("PC1?MAIN")), 0);
    EXPECT_EQ(list.subItem(0, 1), QStringLiteral("2024-01-02"));
    EXPECT_EQ(list.subItem(1, 1), QString());
    EXPECT_EQ(list.imageKey(0), QStringLiteral("PC_1"));
    EXPECT_EQ(list.columnWidth(0), 3000);
    EXPECT_EQ(list.reportView()->columnWidth(0), twips::toPixels(3000));
    EXPECT_EQ(list.reportView()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Logon Date"));

    list.clearItems();
    EXPECT_EQ(list.count(), 0);
    list.addItem(QStringLiteral("PC1?MAIN"), QStringLiteral("PC1")); // the key is free again
}

TEST(ListView, SortingByAColumnKeepsRowsTogetherAndTheSelection)
{
    ListView list;
    list.addColumn(QStringLiteral("Name"));
    list.addColumn(QStringLiteral("OS"));
    const char* rows[][2] = {{"pc2", "b"}, {"PC1", "c"}, {"pc3", "a"}};
    for (const auto& row : rows) {
        const int index = list.addItem(QString::fromLatin1(row[0]) + QStringLiteral("?OS"), QString::fromLatin1(row[0]));
        list.setSubItem(index, 1, QString::fromLatin1(row[1]));
    }
    list.setSelected(1, true); // PC1

    list.sortByColumn(0, Qt::AscendingOrder);
    EXPECT_EQ(list.text(0), QStringLiteral("PC1")); // without regard to case
    EXPECT_EQ(list.subItem(0, 1), QStringLiteral("c"));
    EXPECT_EQ(list.findKey(QStringLiteral("PC1?OS")), 0);
    EXPECT_EQ(list.selectedRows(), std::vector<int>{0});

    list.sortByColumn(1, Qt::DescendingOrder);
    EXPECT_EQ(list.text(0), QStringLiteral("PC1"));
    EXPECT_EQ(list.text(2), QStringLiteral("pc3"));
    EXPECT_TRUE(list.isSelected(0));
    EXPECT_FALSE(list.isSelected(2));
}

TEST(ListView, TheFourModesShowTheSameRowsAndSelection)
{
    ListView list;
    list.addItem(QStringLiteral("a"), QStringLiteral("A"));
    list.addItem(QStringLiteral("b"), QStringLiteral("B"));
    list.setSelected(1, true);
    auto* stack = list.findChild<QStackedWidget*>();
    const struct
    {
        int mode;
        QWidget* shown;
        QListView::ViewMode iconMode;
        QListView::Flow flow;
    } cases[] = {
        {ListView::Icon, list.iconView(), QListView::IconMode, QListView::LeftToRight},
        {ListView::SmallIcon, list.iconView(), QListView::ListMode, QListView::LeftToRight},
        {ListView::List, list.iconView(), QListView::ListMode, QListView::TopToBottom},
        {ListView::Report, list.reportView(), QListView::ListMode, QListView::TopToBottom},
    };
    for (const auto& c : cases) {
        list.setViewMode(c.mode);
        EXPECT_EQ(stack->currentWidget(), c.shown) << c.mode;
        if (c.mode != ListView::Report) {
            EXPECT_EQ(list.iconView()->viewMode(), c.iconMode) << c.mode;
            EXPECT_EQ(list.iconView()->flow(), c.flow) << c.mode;
            EXPECT_TRUE(list.iconView()->selectionModel()->isRowSelected(1, QModelIndex()));
        }
    }
    EXPECT_EQ(list.reportView()->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(list.reportView()->selectionMode(), QAbstractItemView::ExtendedSelection);
}

TEST(TreeView, NodesAreFoundByKeyUnderTheirParentsInTheOrderAdded)
{
    ImageList images;
    images.add(QStringLiteral("PC_MAIN"), QIcon());
    EXPECT_EQ(errorNumberOf([&] { images.add(QStringLiteral("PC_MAIN"), QIcon()); }), 35602);
    TreeView tree;
    tree.setImageList(&images);
    tree.addNode(QString(), QStringLiteral("MAIN"), QStringLiteral("Computers"), QStringLiteral("PC_MAIN"));
    tree.addNode(QStringLiteral("MAIN"), QStringLiteral("PC1?MAIN"), QStringLiteral("PC1"));
    tree.addNode(QStringLiteral("PC1?MAIN"), QStringLiteral("PC1?CPU"), QStringLiteral("CPU"));
    tree.addNode(QString(), QStringLiteral("ALL"), QStringLiteral("All"));

    EXPECT_EQ(errorNumberOf([&] { tree.addNode(QString(), QStringLiteral("pc1?MAIN"), QString()); }), 0);
    EXPECT_EQ(errorNumberOf([&] { tree.addNode(QStringLiteral("ALL"), QStringLiteral("PC1?CPU"), QString()); }), 35602);
    EXPECT_EQ(errorNumberOf([&] { tree.addNode(QStringLiteral("NOPE"), QStringLiteral("X"), QString()); }), 35601);
    EXPECT_EQ(tree.keys(), (QStringList{QStringLiteral("MAIN"), QStringLiteral("PC1?MAIN"), QStringLiteral("PC1?CPU"),
                                        QStringLiteral("ALL"), QStringLiteral("pc1?MAIN")}));
    EXPECT_EQ(tree.parentKey(QStringLiteral("PC1?CPU")), QStringLiteral("PC1?MAIN"));
    EXPECT_EQ(tree.children(QStringLiteral("MAIN")), QStringList{QStringLiteral("PC1?MAIN")});
    EXPECT_EQ(tree.imageKey(QStringLiteral("MAIN")), QStringLiteral("PC_MAIN"));

    EXPECT_EQ(tree.selectedKey(), QString());
    tree.setExpanded(QStringLiteral("PC1?MAIN"), true);
    tree.select(QStringLiteral("PC1?CPU"));
    EXPECT_TRUE(tree.isExpanded(QStringLiteral("PC1?MAIN")));
    EXPECT_EQ(tree.selectedKey(), QStringLiteral("PC1?CPU"));

    tree.clear();
    EXPECT_EQ(tree.count(), 0);
    EXPECT_EQ(tree.selectedKey(), QString());
}

} // namespace
