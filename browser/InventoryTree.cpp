#include "InventoryTree.h"

#include "RecordSet.h"
#include "Text.h"


namespace {

double dateNumber(const QDate& date)
{
    return date.toString(QStringLiteral("yyyyMMdd")).toDouble();
}

// Adds the category nodes below `owner`, nesting the sub-categories under DEV and DRV.
void appendCategories(std::vector<TreeNode>& nodes, int owner)
{
    const TreeNode base = nodes[size_t(owner)];
    const QString prefix =
        base.kind == NodeKind::AllComputers ? QStringLiteral("ALL?") : base.computerName + QLatin1Char('?');
    int dev = owner;
    int drv = owner;
    for (const Category& category : categories()) {
        int parent = owner;
        if (category.parentCode)
            parent = QLatin1String(category.parentCode) == QLatin1String("DEV") ? dev : drv;
        TreeNode node;
        node.kind = base.kind;
        node.computerName = base.computerName;
        node.code = QString::fromLatin1(category.code);
        node.key = prefix + node.code;
        node.text = QString::fromLatin1(category.text);
        node.imageKey = QString::fromLatin1(category.imageKey);
        node.parent = parent;
        nodes.push_back(node);
        if (node.code == QLatin1String("DEV"))
            dev = int(nodes.size()) - 1;
        else if (node.code == QLatin1String("DRV"))
            drv = int(nodes.size()) - 1;
    }
}

} // namespace

int InventoryTree::ageClass(const QVariant& logonDate, const QDate& today)
{
    if (logonDate.isNull())
        return 1;
    QString text = logonDate.toString();
    if (text >= today.toString(QStringLiteral("yyyyMMdd")))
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
    root.key = QStringLiteral("MAIN");
    root.text = today.toString(QStringLiteral("dd MMM yyyy"));
    root.imageKey = QStringLiteral("PC_MAIN");
    root.expanded = true;
    return root;
}

void InventoryTree::appendAllComputers(std::vector<TreeNode>& nodes)
{
    TreeNode all;
    all.kind = NodeKind::AllComputers;
    all.key = QStringLiteral("ALL");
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
    computer.key = computerName + QStringLiteral("?MAIN");
    computer.text = computerName;
    computer.imageKey = QStringLiteral("PC_") + QString::number(ageClass);
    computer.parent = 0;
    nodes.push_back(computer);
    appendCategories(nodes, int(nodes.size()) - 1);
}

long InventoryTree::GetRecordCount(const RecordSet& rs)
{
    return rs.isOpen() ? long(rs.recordCount()) : 0;
}
