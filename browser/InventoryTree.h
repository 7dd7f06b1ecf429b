#pragma once

#include "TreeNode.h"

#include <QDate>
#include <QVariant>

// The tree of computers and categories as plain node data.
namespace InventoryTree {

// Logon-age class 1 to 4 of a computer from its "Logon Date" ("yyyymmdd").
int ageClass(const QVariant& logonDate, const QDate& today);

TreeNode rootNode(const QDate& today);
// Adds "ALL" and its categories below the root (node 0).
void appendAllComputers(std::vector<TreeNode>& nodes);
// Adds a computer's node and its categories below the root.
void appendComputer(std::vector<TreeNode>& nodes, const QString& computerName, int ageClass);

} // namespace InventoryTree
