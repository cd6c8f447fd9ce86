#include "gui/platform/ui/TreeCtrlModel.h"

#include "gui/platform/ui/TreeCtrl.h"

#include <algorithm>
#include <unordered_map>

namespace kez::ui {

int TreeNode::Row() const
{
    if (!parent)
        return 0;
    const auto& siblings = parent->children;
    if (m_rowHint < siblings.size() && siblings[m_rowHint].get() == this)
        return static_cast<int>(m_rowHint);
    for (size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i].get() == this) {
            m_rowHint = i;
            return static_cast<int>(i);
        }
    }
    return 0;
}

TreeCtrlModel::TreeCtrlModel(CTreeCtrl* tree, TreeNode* root, QObject* parent)
    : QAbstractItemModel(parent), m_tree(tree), m_root(root)
{
}

TreeNode* TreeCtrlModel::NodeOf(const QModelIndex& index)
{
    return index.isValid() ? static_cast<TreeNode*>(index.internalPointer()) : nullptr;
}

QModelIndex TreeCtrlModel::IndexOf(const TreeNode* node) const
{
    if (!m_root || !node || node == m_root || !node->parent)
        return QModelIndex();
    return createIndex(node->Row(), 0, const_cast<TreeNode*>(node));
}

QModelIndex TreeCtrlModel::index(int row, int column, const QModelIndex& parent) const
{
    const TreeNode* node = parent.isValid() ? NodeOf(parent) : m_root;
    if (!node || column != 0 || row < 0 || row >= static_cast<int>(node->children.size()))
        return QModelIndex();
    return createIndex(row, 0, node->children[static_cast<size_t>(row)].get());
}

QModelIndex TreeCtrlModel::parent(const QModelIndex& child) const
{
    const TreeNode* node = m_root ? NodeOf(child) : nullptr;
    return node ? IndexOf(node->parent) : QModelIndex();
}

int TreeCtrlModel::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return 0;
    const TreeNode* node = parent.isValid() ? NodeOf(parent) : m_root;
    return node ? static_cast<int>(node->children.size()) : 0;
}

int TreeCtrlModel::columnCount(const QModelIndex& parent) const
{
    return parent.column() > 0 ? 0 : 1;
}

bool TreeCtrlModel::hasChildren(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return false;
    const TreeNode* node = parent.isValid() ? NodeOf(parent) : m_root;
    if (!node)
        return false;
    // An item may show its button before it has children; the model still has none.
    return node == m_root ? !node->children.empty() : node->HasChildrenShown();
}

QVariant TreeCtrlModel::data(const QModelIndex& index, int role) const
{
    const TreeNode* node = NodeOf(index);
    if (!node || !m_tree)
        return QVariant();
    return m_tree->NodeData(node, role);
}

bool TreeCtrlModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    TreeNode* node = NodeOf(index);
    if (!node || !m_tree)
        return false;
    return m_tree->SetNodeData(node, value, role);
}

Qt::ItemFlags TreeCtrlModel::flags(const QModelIndex& index) const
{
    const TreeNode* node = NodeOf(index);
    if (!node || !m_tree)
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_tree->GetStyle() & TVS_CHECKBOXES)
        result |= Qt::ItemIsUserCheckable;
    // Only an edit the control started opens an editor.
    if (m_tree->m_editing == node)
        result |= Qt::ItemIsEditable;
    return result;
}

void TreeCtrlModel::BeginInsert(TreeNode* parent, int row)
{
    beginInsertRows(parent == m_root ? QModelIndex() : IndexOf(parent), row, row);
}

void TreeCtrlModel::BeginRemove(TreeNode* parent, int row)
{
    beginRemoveRows(parent == m_root ? QModelIndex() : IndexOf(parent), row, row);
}

void TreeCtrlModel::Changed(const TreeNode* node)
{
    const QModelIndex index = IndexOf(node);
    if (index.isValid())
        emit dataChanged(index, index);
}

void TreeCtrlModel::SortChildren(TreeNode* parent, const std::function<bool(const TreeNode&, const TreeNode&)>& less)
{
    if (!parent || parent->children.size() < 2)
        return;
    const QModelIndex parentIndex = parent == m_root ? QModelIndex() : IndexOf(parent);
    emit layoutAboutToBeChanged({QPersistentModelIndex(parentIndex)}, QAbstractItemModel::VerticalSortHint);
    // The persistent indexes of the children, by node, to move them with their rows.
    QModelIndexList before;
    std::vector<const TreeNode*> nodes;
    for (const QModelIndex& index : persistentIndexList()) {
        if (index.parent() == parentIndex) {
            before.push_back(index);
            nodes.push_back(NodeOf(index));
        }
    }
    std::stable_sort(
        parent->children.begin(), parent->children.end(),
        [&less](const std::unique_ptr<TreeNode>& a, const std::unique_ptr<TreeNode>& b) { return less(*a, *b); });
    std::unordered_map<const TreeNode*, int> rows;
    for (std::size_t i = 0; i < parent->children.size(); ++i)
        rows.emplace(parent->children[i].get(), static_cast<int>(i));
    QModelIndexList after;
    for (std::size_t i = 0; i < nodes.size(); ++i)
        after.push_back(
            createIndex(rows[nodes[i]], before[static_cast<int>(i)].column(), const_cast<TreeNode*>(nodes[i])));
    changePersistentIndexList(before, after);
    emit layoutChanged({QPersistentModelIndex(parentIndex)}, QAbstractItemModel::VerticalSortHint);
}

} // namespace kez::ui
