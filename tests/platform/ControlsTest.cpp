/*
 * Tests the list, tree and image-list controls built on Qt's item views. They cover keys and their
 * uniqueness, sorting that carries subitems, keys and selection along, and numbered keys. They
 * also cover memory given back on clearing, the four display modes, and how tree nodes are
 * numbered, found and reported on a click or key. Each test builds its own control. Failures come
 * back as AppError exceptions, and errorNumberOf turns them into a number, so a case can expect
 * either an error number or 0.
 */
#include "AppError.h"
#include "ImageList.h"
#include "ListView.h"
#include "TreeView.h"
#include "Twips.h"

#include <QApplication>
#include <QListView>
#include <QStackedWidget>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// Runs the action and gives the number of the AppError it throws, or 0 when it returns normally;
// any other exception passes through to the test.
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
    // The arguments are key, text and image key, as the checks below read them back; the first row
    // added is row 0.
    const int row = list.addItem(QStringLiteral("PC1?MAIN"), QStringLiteral("PC1"), QStringLiteral("PC_1"));
    list.setSubItem(row, 1, QStringLiteral("2024-01-02"));
    // Rows without a key never clash with each other, so both keyless rows go in, while a second
    // "PC1?MAIN" throws 35602 and leaves the count at 3.
    list.addItem(QString(), QStringLiteral("no key"));
    list.addItem(QString(), QStringLiteral("no key either"));

    EXPECT_EQ(errorNumberOf([&] { list.addItem(QStringLiteral("PC1?MAIN"), QStringLiteral("again")); }), 35602);
    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(list.findKey(QStringLiteral("PC1?MAIN")), 0);
    EXPECT_EQ(list.subItem(0, 1), QStringLiteral("2024-01-02"));
    // A row given no subitem reads back an empty string in column 1.
    EXPECT_EQ(list.subItem(1, 1), QString());
    EXPECT_EQ(list.imageKey(0), QStringLiteral("PC_1"));
    EXPECT_EQ(list.columnWidth(0), 3000);
    // Widths are kept in twips, and the report view gets the pixel width that twips::toPixels
    // gives for them.
    EXPECT_EQ(list.reportView()->columnWidth(0), twips::toPixels(3000));
    EXPECT_EQ(list.reportView()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Logon Date"));

    // clearItems drops the keys with the rows, which is why adding "PC1?MAIN" again below raises
    // nothing.
    list.clearItems();
    EXPECT_EQ(list.count(), 0);
    list.addItem(QStringLiteral("PC1?MAIN"), QStringLiteral("PC1")); // the key is free again
}

TEST(ListView, SortingByAColumnKeepsRowsTogetherAndTheSelection)
{
    ListView list;
    list.addColumn(QStringLiteral("Name"));
    list.addColumn(QStringLiteral("OS"));
    // Each key is the name plus "?OS"; the second column holds a, b and c in an order that differs
    // from the names'.
    const char* rows[][2] = {{"pc2", "b"}, {"PC1", "c"}, {"pc3", "a"}};
    for (const auto& row : rows) {
        const int index =
            list.addItem(QString::fromLatin1(row[0]) + QStringLiteral("?OS"), QString::fromLatin1(row[0]));
        list.setSubItem(index, 1, QString::fromLatin1(row[1]));
    }
    list.setSelected(1, true); // PC1

    // Ascending by name without regard to case gives PC1, pc2, pc3: the selected row moves from 1
    // to 0, and its key and subitem move with it.
    list.sortByColumn(0, Qt::AscendingOrder);
    EXPECT_EQ(list.text(0), QStringLiteral("PC1")); // without regard to case
    EXPECT_EQ(list.subItem(0, 1), QStringLiteral("c"));
    EXPECT_EQ(list.findKey(QStringLiteral("PC1?OS")), 0);
    EXPECT_EQ(list.selectedRows(), std::vector<int>{0});

    // Descending by column 1 orders c, b, a, which again puts PC1 first and pc3, with subitem a,
    // last.
    list.sortByColumn(1, Qt::DescendingOrder);
    EXPECT_EQ(list.text(0), QStringLiteral("PC1"));
    EXPECT_EQ(list.text(2), QStringLiteral("pc3"));
    EXPECT_TRUE(list.isSelected(0));
    EXPECT_FALSE(list.isSelected(2));
}

TEST(ListView, NumberedRowsKeepTheirKeysThroughSortsAndTextChanges)
{
    ListView list;
    ListViewModel& model = *list.model();
    // One image index is looked up by its key and given to every numbered row.
    const int image = model.imageIndex(QStringLiteral("PC_UNINSTALL"));
    // After beginNumberedKeys, each numbered row's key is its stored name, then the suffix, then a
    // counter from 0, as the list below shows; the empty name gives a key that starts with the
    // suffix.
    model.beginNumberedKeys("?MULTI?UNI?");
    // Each row: the stored name, the item text; a row whose name is not its text (a missing name
    // shown as "n/a") keeps its own key.
    const char* rows[][2] = {{"pc2", "pc2"}, {"pc2", "pc2"}, {"", "n/a"}, {"PC1", "PC1"}, {"A?B", "A?B"}};
    for (const auto& row : rows)
        model.addNumberedRowUtf8(row[0], row[1], image);
    const QStringList added{"pc2?MULTI?UNI?0", "pc2?MULTI?UNI?1", "?MULTI?UNI?2", "PC1?MULTI?UNI?3", "A?B?MULTI?UNI?4"};
    const auto keys = [&] {
        QStringList result;
        for (int row = 0; row < list.count(); ++row)
            result << list.key(row);
        return result;
    };
    EXPECT_EQ(keys(), added);
    EXPECT_EQ(list.text(2), QStringLiteral("n/a"));
    for (int row = 0; row < list.count(); ++row)
        EXPECT_EQ(list.findKey(added[row]), row) << row;
    // findKey matches whole keys only: a counter past the last row, a leading zero, a counter on
    // another name, no counter or the bare name find nothing.
    for (const char* missing : {"pc2?MULTI?UNI?5", "pc2?MULTI?UNI?01", "PC1?MULTI?UNI?0", "pc2?MULTI?UNI?", "pc2"})
        EXPECT_EQ(list.findKey(QString::fromLatin1(missing)), -1) << missing;

    // Descending by text without regard to case gives pc2, pc2, PC1, n/a, A?B; the two pc2 rows
    // are expected in their first order, 0 then 1.
    list.sortByColumn(0, Qt::DescendingOrder);
    EXPECT_EQ(list.text(0), QStringLiteral("pc2"));
    EXPECT_EQ(keys(), (QStringList{"pc2?MULTI?UNI?0", "pc2?MULTI?UNI?1", "PC1?MULTI?UNI?3", "?MULTI?UNI?2",
                                   "A?B?MULTI?UNI?4"}));
    // findKey follows rows to their new places: the "n/a" row is now row 3.
    EXPECT_EQ(list.findKey(QStringLiteral("A?B?MULTI?UNI?4")), 4);
    EXPECT_EQ(list.findKey(QStringLiteral("?MULTI?UNI?2")), 3);

    // Two rows show the same text: a new text for one leaves the other, and keys stay.
    model.setText(1, 0, QStringLiteral("renamed"));
    EXPECT_EQ(list.text(0), QStringLiteral("pc2"));
    EXPECT_EQ(list.text(1), QStringLiteral("renamed"));
    EXPECT_EQ(list.key(1), QStringLiteral("pc2?MULTI?UNI?1"));
}

TEST(ListView, NumberedKeysAreUniqueWithTheOtherKeysOfTheList)
{
    // Each case fills a fresh list with before, then runs add and expects its error number; on an
    // error the row count must not change, and on 0 it grows by one.
    const struct
    {
        const char* name;
        std::function<void(ListViewModel&)> before; // rows already in the list
        std::function<void(ListViewModel&)> add;
        int error;
    } cases[] = {
        {"a plain key equal to a numbered one",
         [](ListViewModel& model) {
             model.beginNumberedKeys("?MULTI?DEV?");
             model.addNumberedRowUtf8("PC1", "PC1", 0);
         },
         [](ListViewModel& model) { model.addRowUtf8("PC1?MULTI?DEV?0", "x", 0); }, 35602},
        {"a numbered key equal to a plain one",
         [](ListViewModel& model) { model.addRowUtf8("PC1?MULTI?DEV?0", "x", 0); },
         [](ListViewModel& model) {
             model.beginNumberedKeys("?MULTI?DEV?");
             model.addNumberedRowUtf8("PC1", "PC1", 0);
         },
         35602},
        {"the same numbering twice on one list",
         [](ListViewModel& model) {
             model.beginNumberedKeys("?MULTI?DEV?");
             model.addNumberedRowUtf8("PC1", "PC1", 0);
         },
         [](ListViewModel& model) {
             // Beginning the same numbering again on this list must fail with 35602 rather than
             // add a second PC1 row.
             model.beginNumberedKeys("?MULTI?DEV?");
             model.addNumberedRowUtf8("PC1", "PC1", 0);
         },
         35602},
        {"numbering on after a plain row",
         [](ListViewModel& model) {
             model.beginNumberedKeys("?MULTI?DEV?");
             model.addNumberedRowUtf8("PC1", "PC1", 0);
             // The plain row in between does not end the numbering, so the next numbered PC1 gets
             // counter 1 and clashes with nothing.
             model.addRowUtf8("other", "x", 0);
         },
         [](ListViewModel& model) { model.addNumberedRowUtf8("PC1", "PC1", 0); }, 0},
        {"another numbering", [](ListViewModel& model) { model.addRowUtf8("PC1?MULTI?DEV?0", "x", 0); },
         [](ListViewModel& model) {
             // A different suffix gives a different key, so the plain key ending in "?DEV?0" is no
             // clash.
             model.beginNumberedKeys("?MULTI?PRN?");
             model.addNumberedRowUtf8("PC1", "PC1", 0);
         },
         0},
    };
    for (const auto& c : cases) {
        ListView list;
        c.before(*list.model());
        // The count before the add, so that a failing add can be shown to have added nothing.
        const int rows = list.count();
        EXPECT_EQ(errorNumberOf([&] { c.add(*list.model()); }), c.error) << c.name;
        EXPECT_EQ(list.count(), c.error ? rows : rows + 1) << c.name;
    }
    // The count goes on over rows added in between.
    ListView list;
    ListViewModel& model = *list.model();
    model.beginNumberedKeys("?MULTI?DEV?");
    model.addNumberedRowUtf8("PC1", "PC1", 0);
    model.addRowUtf8("other", "x", 0);
    model.addNumberedRowUtf8("PC2", "PC2", 0);
    EXPECT_EQ(list.key(0), QStringLiteral("PC1?MULTI?DEV?0"));
    EXPECT_EQ(list.key(2), QStringLiteral("PC2?MULTI?DEV?1"));
    EXPECT_EQ(list.findKey(QStringLiteral("PC2?MULTI?DEV?1")), 2);
    // Plain keys are found alongside numbered ones in the same list.
    EXPECT_EQ(list.findKey(QStringLiteral("other")), 1);
}

// A long list switched to a short one gives its rows' room back.
TEST(ListView, ClearedRowsGiveTheirRoomBack)
{
    ListView list;
    ListViewModel& model = *list.model();
    // Baseline of the model's own memory count, taken before any row.
    const qint64 empty = model.memoryUsed();
    for (int row = 0; row < 100000; ++row)
        model.addRowUtf8(QByteArray::number(row), "x", 0);
    std::vector<int> permutation;
    // The rows are sorted as well, so clearRows is checked after a sort and not only after adds.
    model.sortRows(0, Qt::DescendingOrder, permutation);
    // At least 8 bytes per row over the baseline: 100000 rows must count for more than 800000
    // bytes.
    EXPECT_GT(model.memoryUsed(), empty + 100000 * 8);
    model.clearRows();
    // After clearRows the count is back at or below the baseline, not merely the rows gone.
    EXPECT_LE(model.memoryUsed(), empty);
}

TEST(ListView, TheFourModesShowTheSameRowsAndSelection)
{
    ListView list;
    list.addItem(QStringLiteral("a"), QStringLiteral("A"));
    list.addItem(QStringLiteral("b"), QStringLiteral("B"));
    list.setSelected(1, true);
    // The control's own QStackedWidget switches between the icon view and the report view.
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
        // Icon, SmallIcon and List all show the one icon view, told apart only by its view mode
        // and flow; Report shows the report view.
        list.setViewMode(c.mode);
        EXPECT_EQ(stack->currentWidget(), c.shown) << c.mode;
        if (c.mode != ListView::Report) {
            EXPECT_EQ(list.iconView()->viewMode(), c.iconMode) << c.mode;
            EXPECT_EQ(list.iconView()->flow(), c.flow) << c.mode;
            // The selection of row 1, made before any mode was set, is seen on the icon view in
            // each of its modes.
            EXPECT_TRUE(list.iconView()->selectionModel()->isRowSelected(1, QModelIndex()));
        }
    }
    // The report view allows no editing and takes extended selections.
    EXPECT_EQ(list.reportView()->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(list.reportView()->selectionMode(), QAbstractItemView::ExtendedSelection);
}

TEST(TreeView, NodesAreNumberedInTheOrderAddedAndFoundByKey)
{
    ImageList images;
    images.add(QStringLiteral("PC_MAIN"), QIcon());
    // Image-list keys are unique too: a second PC_MAIN raises 35602.
    EXPECT_EQ(errorNumberOf([&] { images.add(QStringLiteral("PC_MAIN"), QIcon()); }), 35602);
    TreeView tree;
    tree.setImageList(&images);
    // addNode takes the parent (-1 for a top node), text, image key and key, and returns the new
    // node's number, counting up from 0 in the order added.
    EXPECT_EQ(tree.addNode(-1, QStringLiteral("Computers"), QStringLiteral("PC_MAIN"), QStringLiteral("MAIN")), 0);
    EXPECT_EQ(tree.addNode(0, QStringLiteral("PC1"), QString(), QStringLiteral("PC1?MAIN")), 1);
    EXPECT_EQ(tree.addNode(1, QStringLiteral("CPU"), QString(), QStringLiteral("PC1?CPU")), 2);
    EXPECT_EQ(tree.addNode(-1, QStringLiteral("All")), 3); // no key
    EXPECT_EQ(tree.addNode(0, QStringLiteral("PC1 again")), 4);

    // Keys differ by case: "pc1?MAIN" is a new key beside "PC1?MAIN" and becomes node 5.
    EXPECT_EQ(errorNumberOf([&] { tree.addNode(-1, QString(), QString(), QStringLiteral("pc1?MAIN")); }), 0);
    // A repeated key fails whatever the parent, and no node is added.
    EXPECT_EQ(errorNumberOf([&] { tree.addNode(3, QString(), QString(), QStringLiteral("PC1?CPU")); }), 35602);
    // With nodes 0 to 5, number 6 does not exist: both adding under it and reading it raise 35601.
    EXPECT_EQ(errorNumberOf([&] { tree.addNode(6, QStringLiteral("X")); }), 35601);
    EXPECT_EQ(errorNumberOf([&] { (void)tree.text(6); }), 35601);
    EXPECT_EQ(tree.count(), 6);
    EXPECT_EQ(tree.find(QStringLiteral("PC1?CPU")), 2);
    EXPECT_EQ(tree.find(QStringLiteral("pc1?MAIN")), 5);
    // An empty key finds nothing, even though node 3 has no key.
    EXPECT_EQ(tree.find(QString()), -1);
    EXPECT_EQ(tree.key(3), QString());
    EXPECT_EQ(tree.parent(2), 1);
    EXPECT_EQ(tree.parent(0), -1);
    // Node 0's children are listed in the order they were added.
    EXPECT_EQ(tree.children(0), (std::vector<int>{1, 4}));
    EXPECT_EQ(tree.text(4), QStringLiteral("PC1 again"));
    EXPECT_EQ(tree.imageKey(0), QStringLiteral("PC_MAIN"));
    EXPECT_EQ(tree.imageKey(1), QString());

    // What the view shows: the top nodes, their texts, and the icon of the node with an image.
    const QAbstractItemModel& shown = *tree.view()->model();
    // The view's model shows the top nodes 0, 3 and 5 as rows; node 0 has two child rows, nodes 1
    // and 4.
    ASSERT_EQ(shown.rowCount(), 3);
    EXPECT_EQ(shown.index(0, 0).data().toString(), QStringLiteral("Computers"));
    EXPECT_EQ(shown.rowCount(shown.index(0, 0)), 2);
    EXPECT_EQ(shown.index(1, 0, shown.index(0, 0)).data().toString(), QStringLiteral("PC1 again"));
    EXPECT_EQ(shown.index(0, 0, shown.index(0, 0)).parent(), shown.index(0, 0));
    // Only node 0, which has an image key, gets a decoration; node 3, at row 1, has none.
    EXPECT_TRUE(shown.index(0, 0).data(Qt::DecorationRole).canConvert<QIcon>());
    EXPECT_FALSE(shown.index(1, 0).data(Qt::DecorationRole).isValid());

    EXPECT_EQ(tree.selectedNode(), -1);
    // Expanding node 1 leaves its parent, node 0, collapsed.
    tree.setExpanded(1, true);
    tree.select(2);
    EXPECT_TRUE(tree.isExpanded(1));
    EXPECT_FALSE(tree.isExpanded(0));
    EXPECT_EQ(tree.selectedNode(), 2);

    // clear drops the nodes, the selection and the keys together.
    tree.clear();
    EXPECT_EQ(tree.count(), 0);
    EXPECT_EQ(tree.selectedNode(), -1);
    EXPECT_EQ(tree.find(QStringLiteral("MAIN")), -1);
}

TEST(TreeView, AClickOrAKeyReportsTheNodeAndARightClickSelectsNothing)
{
    TreeView tree;
    tree.addNode(-1, QStringLiteral("Computers"));
    tree.addNode(0, QStringLiteral("PC1"));
    tree.addNode(0, QStringLiteral("PC2"));
    tree.setExpanded(0, true);
    tree.resize(300, 200);
    std::vector<int> clicked;
    QObject::connect(&tree, &TreeView::nodeClicked, [&](int node) { clicked.push_back(node); });
    tree.show();
    // The window must be active for the focus and the input below to reach the view.
    QApplication::setActiveWindow(&tree);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tree));
    QTreeView& view = *tree.view();
    // Gives the middle of child row `row` under the top node, which is node 1 for row 0 and node 2
    // for row 1.
    const auto centre = [&](int row) {
        return view.visualRect(view.model()->index(row, 0, view.model()->index(0, 0))).center();
    };

    // Getting the focus, a tree without a current node takes one: no click.
    view.setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.currentIndex().isValid(); }, 1000));
    EXPECT_TRUE(clicked.empty());
    // A left click on PC1 selects node 1 and reports it.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, centre(0));
    EXPECT_EQ(tree.selectedNode(), 1);
    // A right click on PC2 changes the selection no more than it reports anything.
    QTest::mouseClick(view.viewport(), Qt::RightButton, {}, centre(1));
    EXPECT_EQ(tree.selectedNode(), 1);
    view.setFocus();
    // The Down key moves the selection to node 2 and reports it just as a click would.
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(tree.selectedNode(), 2);
    // Only the left click and the key were reported, nodes 1 and then 2.
    EXPECT_EQ(clicked, (std::vector<int>{1, 2}));
}

} // namespace
