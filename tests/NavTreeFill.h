#pragma once

#include "navigator/NavTree.h"

#include <vector>

/**
 * Gives every node of the navigator tree its children, as opening every node would: the whole
 * tree, for tests of what follows on a complete tree.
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
        for (int i = node->childCount() - 1; i >= 0; --i)
            stack.push_back(static_cast<TNavTreeNode *>(node->child(i)));
    }
}
