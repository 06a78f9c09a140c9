#pragma once

#include "navigator/NavTree.h"

#include <vector>

/**
 * Gives every node of the navigator tree its children, as opening every node would: the whole
 * tree, for tests of what follows on a complete tree. Every row gets its node.
 */
inline void FillWholeTree(TNavTree &tree)
{
    std::vector<TNavTreeNode *> stack;
    if (tree.RootNode)
        stack.push_back(tree.RootNode);
    while (!stack.empty()) {
        TNavTreeNode *node = stack.back();
        stack.pop_back();
        tree.FillNode(node);
        // Made in tree order, as a full build registers them, and then visited in that order.
        std::vector<TNavTreeNode *> children;
        for (int i = 0; i < node->childCount(); ++i)
            children.push_back(node->child(i));
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
}
