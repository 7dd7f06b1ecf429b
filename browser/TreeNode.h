#pragma once

#include <QString>
#include <vector>

// What a tree node stands for. The identity lives in the node itself, so a computer named "ALL",
// "MAIN" or "A?B" is still a computer: nothing cuts a key apart to find it.
enum class NodeKind {
    Root,         // "MAIN"
    AllComputers, // "ALL", and "ALL?" + code
    Computer,     // name + "?MAIN", and name + "?" + code
};

struct TreeNode
{
    QString text;
    QString imageKey; // key of the tree's image list
    int parent = -1;  // index of the parent node in the build order; -1 for the root
    bool expanded = false;

    NodeKind kind = NodeKind::Root;
    QString computerName; // Computer nodes: the stored COMPUTERNAME, untrimmed
    QString code;         // category code; empty for "ALL", "MAIN" for a computer's own node

    // The node key: "MAIN", "ALL", "ALL?CPU", name + "?MAIN", name + "?CPU" ... Made when asked: a tree
    // of ten thousand computers would otherwise allocate one per node for the few ever asked.
    QString key() const
    {
        switch (kind) {
        case NodeKind::Root:
            return QStringLiteral("MAIN");
        case NodeKind::AllComputers:
            return code.isEmpty() ? QStringLiteral("ALL") : QStringLiteral("ALL?") + code;
        case NodeKind::Computer:
            break;
        }
        return computerName + QLatin1Char('?') + code;
    }

    // Same node, as LastNodeKey compares them.
    bool sameNode(const TreeNode& other) const
    {
        return kind == other.kind && computerName == other.computerName && code == other.code;
    }
};

// One inventory category of the tree.
struct Category
{
    const char* code;
    const char* text;
    const char* imageKey;
    const char* parentCode; // nullptr for a top-level category
};

// The thirteen categories in the order their nodes are added.
const std::vector<Category>& categories();
const Category* findCategory(const QString& code);
