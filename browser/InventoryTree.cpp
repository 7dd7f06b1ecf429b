#include "InventoryTree.h"

#include "Text.h"

#include <cstdio>

namespace {

// A date as the number its "yyyymmdd" text reads as.
int dateNumber(const QDate& date)
{
    return date.year() * 10000 + date.month() * 100 + date.day();
}

// The category nodes with the codes, texts and images every owner's share; `parent` is the place of
// the parent category in this list, or -1 for the owner.
struct CategoryNode
{
    TreeNode node;
    int parent;
};

const std::vector<CategoryNode>& categoryNodes()
{
    static const std::vector<CategoryNode> nodes = [] {
        std::vector<CategoryNode> built;
        for (const Category& category : categories()) {
            TreeNode node;
            node.code = QString::fromLatin1(category.code);
            node.text = QString::fromLatin1(category.text);
            node.imageKey = QString::fromLatin1(category.imageKey);
            int parent = -1;
            for (size_t i = 0; category.parentCode && i < built.size(); ++i)
                if (built[i].node.code == QLatin1String(category.parentCode))
                    parent = int(i);
            built.push_back({node, parent});
        }
        return built;
    }();
    return nodes;
}

// "PC_1" to "PC_4" without a text made per computer.
QString ageImageKey(int ageClass)
{
    switch (ageClass) {
    case 1:
        return QStringLiteral("PC_1");
    case 2:
        return QStringLiteral("PC_2");
    case 3:
        return QStringLiteral("PC_3");
    }
    return QStringLiteral("PC_4");
}

// Adds the category nodes below `owner`, nesting the sub-categories under DEV and DRV.
void appendCategories(std::vector<TreeNode>& nodes, int owner)
{
    const NodeKind kind = nodes[size_t(owner)].kind;
    const QString computerName = nodes[size_t(owner)].computerName;
    const int first = int(nodes.size());
    for (const CategoryNode& category : categoryNodes()) {
        TreeNode node = category.node;
        node.kind = kind;
        node.computerName = computerName;
        node.parent = category.parent < 0 ? owner : first + category.parent;
        nodes.push_back(std::move(node));
    }
}

} // namespace

int InventoryTree::ageClass(const QVariant& logonDate, const QDate& today)
{
    if (logonDate.isNull())
        return 1;
    QString text = logonDate.toString();
    char todayText[16];
    std::snprintf(todayText, sizeof todayText, "%04d%02d%02d", today.year(), today.month(), today.day());
    if (text >= QLatin1StringView(todayText))
        return 1;
    // The leading number ignores blanks anywhere in the text.
    text.remove(QLatin1Char(' ')).remove(QLatin1Char('\t'));
    const double value = text::leadingNumber(text);
    if (value >= dateNumber(today.addDays(-1)))
        return 2;
    if (value >= dateNumber(today.addDays(-7)))
        return 3;
    return 4;
}

TreeNode InventoryTree::rootNode(const QDate& today)
{
    TreeNode root;
    root.kind = NodeKind::Root;
    root.text = today.toString(QStringLiteral("dd MMM yyyy"));
    root.imageKey = QStringLiteral("PC_MAIN");
    root.expanded = true;
    return root;
}

void InventoryTree::appendAllComputers(std::vector<TreeNode>& nodes)
{
    TreeNode all;
    all.kind = NodeKind::AllComputers;
    all.text = QStringLiteral("ALL");
    all.imageKey = QStringLiteral("PC_MAIN");
    all.parent = 0;
    nodes.push_back(all);
    appendCategories(nodes, int(nodes.size()) - 1);
}

void InventoryTree::appendComputer(std::vector<TreeNode>& nodes, const QString& computerName, int ageClass)
{
    TreeNode computer;
    computer.kind = NodeKind::Computer;
    computer.computerName = computerName;
    computer.code = QStringLiteral("MAIN");
    computer.text = computerName;
    computer.imageKey = ageImageKey(ageClass);
    computer.parent = 0;
    nodes.push_back(std::move(computer));
    appendCategories(nodes, int(nodes.size()) - 1);
}
